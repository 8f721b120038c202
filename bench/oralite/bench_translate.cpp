// Time to translate the receipt-detail statement (the longest the report sends): the first time,
// and again from the cache. Prints its figures; not a test.
#include "oralite/Routines.h"
#include "oralite/Translator.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

using namespace oralite;

namespace {

QString receiptStatement()
{
    QStringList lines{"SELECT DISTINCT /*PRG #314*/", "X.*",
                      ",X.codigo_almoxarifado||' - "
                      "'||substr(velda_mat.descricao_almoxarifado(X.codigo_almoxarifado), 1, 40) "
                      "ALMOXARIFADO",
                      ", USER usuario", "FROM("};
    for (int branch = 0; branch < 2; ++branch) {
        const bool products = branch == 0;
        if (!products)
            lines << "UNION ALL";
        lines << "SELECT recepcao_produto.ID_RECEPCAO_PRODUTO"
              << ", '('||empresa.CODIGO_EMPRESA||') '||empresa.razao_social EMPRESA"
              << ", DECODE(recepcao_produto.tipo_recepcao, 'E', 'Entrada Produtos', 'D', 'Devolução', 'M', "
                 "'Entrada "
                 "Materiais') TIPO_RECEPCAO"
              << ", entidade.codigo_entidade||' - '||entidade.nome ENTIDADE"
              << ", pedido.NUMERO_PEDIDO"
              << ", recepcao_produto.placa_veiculo"
              << ", recepcao_produto.sequencial_transportadora ||' - '|| transportadora.razao_social "
                 "transportadora"
              << ", velda.retira_enter_final(substr(recepcao_produto.observacao,1,500)) OBSERVACAO"
              << ", recepcao_produto.NUMERO_NOTA_ENTRADA"
              << ", recepcao_produto.SERIE"
              << ", recepcao_produto.ano_ordem_compra||'-'||recepcao_produto.numero_ordem_compra ORDEM_COMPRA"
              << ", recepcao_produto.DATA_RECEPCAO"
              << ", recepcao_produto.codigo_motivo_devolucao_venda||' - '||motivo_devolucao_venda.descricao "
                 "MOTIVO_DEVOLUCAO"
              << ", recepcao_produto.codigo_almoxarifado";
        if (products)
            lines << ", produto.codigo_produto||' - '||produto.descricao PRODUTO"
                  << ", produto.SEQUENCIAL_PRODUTO"
                  << ", produto.ESPECIE_VOLUME"
                  << ", produto.CODIGO_UNIDADE_MEDIDA"
                  << "FROM velda_ven.item_recepcao_produto";
        else
            lines << ", material.codigo_material||' - '||material.nome PRODUTO"
                  << ", material.codigo_material SEQUENCIAL_PRODUTO"
                  << ", ' ' ESPECIE_VOLUME"
                  << ", material.CODIGO_UNIDADE_MEDIDA"
                  << "FROM velda_ven.item_recepcao_material";
        lines << ", velda_ven.pedido"
              << ", velda_ven.entidade" << (products ? ", velda_ven.produto" : ", velda_mat.material")
              << ", velda_ven.transportadora"
              << ", velda_ven.motivo_devolucao_venda"
              << ", velda_fis.empresa"
              << ", velda_ven.recepcao_produto"
              << "WHERE recepcao_produto.id_entidade                   = entidade.id_entidade"
              << "AND recepcao_produto.codigo_motivo_devolucao_venda = "
                 "motivo_devolucao_venda.codigo_motivo_devolucao_venda(+)"
              << "AND recepcao_produto.sequencial_pedido             = pedido.sequencial_pedido(+)"
              << "AND recepcao_produto.codigo_empresa                = empresa.codigo_empresa"
              << "AND recepcao_produto.ID_RECEPCAO_PRODUTO           = :ID_RECEPCAO_PRODUTO";
        if (products)
            lines << "AND recepcao_produto.ID_RECEPCAO_PRODUTO           = "
                     "item_recepcao_produto.ID_RECEPCAO_PRODUTO"
                  << "AND item_recepcao_produto.sequencial_produto       = produto.sequencial_produto";
        else
            lines << "AND recepcao_produto.ID_RECEPCAO_PRODUTO           = "
                     "item_recepcao_material.ID_RECEPCAO_PRODUTO"
                  << "AND item_recepcao_material.codigo_material         = material.codigo_material";
        lines << "AND recepcao_produto.sequencial_transportadora     = "
                 "transportadora.sequencial_transportadora(+)";
    }
    lines << ") X";
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int main()
{
    RoutineCatalog &catalog = RoutineCatalog::instance();
    for (const char *name : {"VELDA.RETIRA_ENTER_FINAL", "VELDA_MAT.DESCRICAO_ALMOXARIFADO"}) {
        ScalarFunction f;
        f.name = QString::fromLatin1(name);
        catalog.add(f);
    }
    const QString sql = receiptStatement();

    constexpr int uncachedRuns = 2000;
    QElapsedTimer timer;
    timer.start();
    qsizetype length = 0;
    for (int n = 0; n < uncachedRuns; ++n) {
        const Translator fresh(catalog); // an empty cache every time
        length += fresh.translate(sql).statements.value(0).sql.size();
    }
    const double uncachedUs = double(timer.nsecsElapsed()) / 1000.0 / uncachedRuns;

    constexpr int cachedRuns = 200000;
    const Translator translator(catalog);
    translator.translate(sql);
    timer.restart();
    for (int n = 0; n < cachedRuns; ++n)
        length += translator.translate(sql).statements.size();
    const double cachedUs = double(timer.nsecsElapsed()) / 1000.0 / cachedRuns;

    std::printf("Q_RRecepcao: %lld characters of Oracle text, %lld of SQLite text\n", (long long)sql.size(),
                (long long)translator.translate(sql).statements.value(0).sql.size());
    std::printf("uncached translation: %.1f us (mean of %d)\n", uncachedUs, uncachedRuns);
    std::printf("cached translation:   %.3f us (mean of %d)\n", cachedUs, cachedRuns);
    return length > 0 ? 0 : 1;
}
