/*
 * Holds the window's statements as lists of lines, with two builders for the receipt lookup and
 * the receipt check. The listing reads a table function for the company, receipt, period and
 * weight adjustment. The detail reads a header with one row per product of the receipt, the items
 * of one product, and the totals of the whole receipt. All of these use named bind parameters.
 * receiptLookup instead returns one finished text with its values written in.
 */
#pragma once

// The statements of the EST11 window, line by line, exactly as it sends them. Header-only and free of
// widgets, so the statement tests and the translation benchmark run the very texts the window owns.

#include <QStringList>

namespace report::statements {

/// Q_Empresa
inline QStringList qEmpresa()
{
    // Only companies for which the permission function returns 1. EMPRESA is the code through
    // TO_CHAR with the mask '09' (zero-padded to two digits) in parentheses, then the name, and
    // the list is sorted on that text.
    return {
        "SELECT *",
        "FROM (",
        "SELECT CODIGO_EMPRESA,",
        "CODIGO_EMPRESA||' - '||RAZAO_SOCIAL RAZAO_SOCIAL,",
        "'('||TO_CHAR(CODIGO_EMPRESA,'09')||') '||RAZAO_SOCIAL EMPRESA",
        "FROM VELDA_FIS.EMPRESA",
        "WHERE VELDA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1",
        ")",
        "ORDER BY EMPRESA",
    };
}

/// Q_Relatorio
inline QStringList qRelatorio()
{
    // P_PERIODO joins both dates as dd/mm/yyyy around " à ". The table function's fifth argument
    // is always the literal 0. Rows sort by invoice, series, receipt and material.
    return {
        "SELECT PPL.*,",
        "TO_CHAR(:P_DATA_INICIAL, 'DD/MM/YYYY') || ' à ' || TO_CHAR(:P_DATA_FINAL, 'DD/MM/YYYY') P_PERIODO",
        "FROM TABLE(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO(:P_CODIGO_EMPRESA,",
        ":P_ID_RECEPCAO_PRODUTO,",
        ":P_DATA_INICIAL,",
        ":P_DATA_FINAL,",
        "0,",
        ":PESO_AJUSTE)) PPL",
        "ORDER BY PPL.NOTA_ENTRADA,",
        "PPL.SERIE,",
        "PPL.ID_RECEPCAO_PRODUTO,",
        "PPL.CODIGO_MATERIAL",
    };
}

/// Q_RRecepcao
inline QStringList qRRecepcao()
{
    // Two branches with the same columns, joined by UNION ALL. The first takes the receipt's
    // product items; the second takes its material items, using the material code as
    // SEQUENCIAL_PRODUTO and a single blank as ESPECIE_VOLUME. Every column is either the
    // receipt's or the product's, so the outer DISTINCT collapses the item rows of one product
    // into one row. The (+) outer joins keep receipts that have no order, return reason or
    // carrier. Only :ID_RECEPCAO_PRODUTO is bound.
    return {
        "SELECT DISTINCT /*PRG #314*/",
        "X.*",
        ",X.codigo_almoxarifado||' - '||substr(velda_mat.descricao_almoxarifado(X.codigo_almoxarifado), 1, 40) ALMOXARIFADO",
        ", USER usuario",
        "FROM(",
        "SELECT recepcao_produto.ID_RECEPCAO_PRODUTO",
        ", '('||empresa.CODIGO_EMPRESA||') '||empresa.razao_social EMPRESA",
        ", DECODE(recepcao_produto.tipo_recepcao, 'E', 'Entrada Produtos', 'D', 'Devolução', 'M', 'Entrada Materiais') TIPO_RECEPCAO",
        ", entidade.codigo_entidade||' - '||entidade.nome ENTIDADE",
        ", pedido.NUMERO_PEDIDO",
        ", recepcao_produto.placa_veiculo",
        ", recepcao_produto.sequencial_transportadora ||' - '|| transportadora.razao_social transportadora",
        ", velda.retira_enter_final(substr(recepcao_produto.observacao,1,500)) OBSERVACAO",
        ", recepcao_produto.NUMERO_NOTA_ENTRADA",
        ", recepcao_produto.SERIE",
        ", recepcao_produto.ano_ordem_compra||'-'||recepcao_produto.numero_ordem_compra ORDEM_COMPRA",
        ", recepcao_produto.DATA_RECEPCAO",
        ", recepcao_produto.codigo_motivo_devolucao_venda||' - '||motivo_devolucao_venda.descricao MOTIVO_DEVOLUCAO",
        ", recepcao_produto.codigo_almoxarifado",
        ", produto.codigo_produto||' - '||produto.descricao PRODUTO",
        ", produto.SEQUENCIAL_PRODUTO",
        ", produto.ESPECIE_VOLUME",
        ", produto.CODIGO_UNIDADE_MEDIDA",
        "FROM velda_ven.item_recepcao_produto",
        ", velda_ven.pedido",
        ", velda_ven.entidade",
        ", velda_ven.produto",
        ", velda_ven.transportadora",
        ", velda_ven.motivo_devolucao_venda",
        ", velda_fis.empresa",
        ", velda_ven.recepcao_produto",
        "WHERE recepcao_produto.id_entidade                   = entidade.id_entidade",
        "AND recepcao_produto.codigo_motivo_devolucao_venda = motivo_devolucao_venda.codigo_motivo_devolucao_venda(+)",
        "AND recepcao_produto.sequencial_pedido             = pedido.sequencial_pedido(+)",
        "AND recepcao_produto.codigo_empresa                = empresa.codigo_empresa",
        "AND recepcao_produto.ID_RECEPCAO_PRODUTO           = :ID_RECEPCAO_PRODUTO",
        "AND recepcao_produto.ID_RECEPCAO_PRODUTO           = item_recepcao_produto.ID_RECEPCAO_PRODUTO",
        "AND item_recepcao_produto.sequencial_produto       = produto.sequencial_produto",
        "AND recepcao_produto.sequencial_transportadora     = transportadora.sequencial_transportadora(+)",
        "UNION ALL",
        "SELECT recepcao_produto.ID_RECEPCAO_PRODUTO",
        ", '('||empresa.CODIGO_EMPRESA||') '||empresa.razao_social EMPRESA",
        ", DECODE(recepcao_produto.tipo_recepcao, 'E', 'Entrada Produtos', 'D', 'Devolução', 'M', 'Entrada Materiais') TIPO_RECEPCAO",
        ", entidade.codigo_entidade||' - '||entidade.nome ENTIDADE",
        ", pedido.NUMERO_PEDIDO",
        ", recepcao_produto.placa_veiculo",
        ", recepcao_produto.sequencial_transportadora ||' - '|| transportadora.razao_social transportadora",
        ", Velda.Retira_Enter_Final(substr(recepcao_produto.observacao,1,500)) OBSERVACAO",
        ", recepcao_produto.NUMERO_NOTA_ENTRADA",
        ", recepcao_produto.SERIE",
        ", recepcao_produto.ano_ordem_compra||'-'||recepcao_produto.numero_ordem_compra ORDEM_COMPRA",
        ", recepcao_produto.DATA_RECEPCAO",
        ", recepcao_produto.codigo_motivo_devolucao_venda||' - '||motivo_devolucao_venda.descricao MOTIVO_DEVOLUCAO",
        ", recepcao_produto.codigo_almoxarifado",
        ", material.codigo_material||' - '||material.nome PRODUTO",
        ", material.codigo_material SEQUENCIAL_PRODUTO",
        ", ' ' ESPECIE_VOLUME",
        ", material.CODIGO_UNIDADE_MEDIDA",
        "FROM velda_ven.item_recepcao_material",
        ", velda_ven.pedido",
        ", velda_ven.entidade",
        ", velda_mat.material",
        ", velda_ven.transportadora",
        ", velda_ven.motivo_devolucao_venda",
        ", velda_fis.empresa",
        ", velda_ven.recepcao_produto",
        "WHERE recepcao_produto.id_entidade                   = entidade.id_entidade",
        "AND recepcao_produto.codigo_motivo_devolucao_venda = motivo_devolucao_venda.codigo_motivo_devolucao_venda(+)",
        "AND recepcao_produto.sequencial_pedido             = pedido.sequencial_pedido(+)",
        "AND recepcao_produto.codigo_empresa                = empresa.codigo_empresa",
        "AND recepcao_produto.ID_RECEPCAO_PRODUTO           = :ID_RECEPCAO_PRODUTO",
        "AND recepcao_produto.ID_RECEPCAO_PRODUTO           = item_recepcao_material.ID_RECEPCAO_PRODUTO",
        "AND item_recepcao_material.codigo_material         = material.codigo_material",
        "AND recepcao_produto.sequencial_transportadora     = transportadora.sequencial_transportadora(+)",
        ") X",
    };
}

/// Q_RItemRecepcao
inline QStringList qRItemRecepcao()
{
    // One row per product item of the receipt, for the product bound as :CHAVE_MATERIA. Each item
    // counts as one box. PESO is the item's weight minus the adjustment the table function gives,
    // or minus 0 when it gives none. A box lighter than the product's net weight puts its pieces
    // and weight in the ABAIXO columns; otherwise, and also when equal, they go in the ACIMA
    // columns. Example: net 10, weight 12, adjustment 0.5 gives PESO 11.5, which is at least 10,
    // so QTDE_ACIMA is the item's pieces, PESO_ACIMA is 11.5 and both ABAIXO columns are 0.
    return {
        "SELECT /*PRG #314*/",
        "QUANTIDADE_CAIXA QUANTIDADE_CAIXA,",
        "PESO PESO,",
        "QUANTIDADE_PECA QUANTIDADE_PECA,",
        "QTDE_ABAIXO QTDE_ABAIXO,",
        "PESO_ABAIXO PESO_ABAIXO,",
        "QTDE_ACIMA  QTDE_ACIMA,",
        "PESO_ACIMA  PESO_ACIMA",
        "FROM(",
        "SELECT  1 QUANTIDADE_CAIXA",
        ", NVL(IP.PESO,0)- nvl(AP.PESO_AJUSTE,0) PESO",
        ", NVL(IP.QUANTIDADE,0) QUANTIDADE_PECA",
        ", P.PESO_LIQUIDO",
        ", CASE WHEN NVL(IP.PESO,0)- nvl(AP.PESO_AJUSTE,0) < NVL(P.PESO_LIQUIDO,0) THEN",
        "NVL(IP.QUANTIDADE,0) ELSE 0 END QTDE_ABAIXO",
        ", CASE WHEN NVL(IP.PESO,0)- nvl(AP.PESO_AJUSTE,0) < NVL(P.PESO_LIQUIDO,0) THEN",
        "NVL(IP.PESO,0)- nvl(AP.PESO_AJUSTE,0)       ELSE 0 END PESO_ABAIXO",
        ", CASE WHEN NVL(IP.PESO,0)- nvl(AP.PESO_AJUSTE,0) >= NVL(P.PESO_LIQUIDO,0) THEN",
        "NVL(IP.QUANTIDADE,0) ELSE 0 END QTDE_ACIMA",
        ", CASE WHEN NVL(IP.PESO,0)- nvl(AP.PESO_AJUSTE,0) >= NVL(P.PESO_LIQUIDO,0) THEN",
        "NVL(IP.PESO,0)- nvl(AP.PESO_AJUSTE,0)       ELSE 0 END PESO_ACIMA",
        "FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO IP,",
        "VELDA_VEN.PRODUTO P,",
        "TABLE(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO(:ID_RECEPCAO_PRODUTO,:PESO_AJUSTE)) AP",
        "WHERE P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO",
        "AND IP.ID_ITEM_RECEPCAO_PRODUTO = AP.ID_ITEM_RECEPCAO_PRODUTO(+)",
        "AND IP.ID_RECEPCAO_PRODUTO  = :ID_RECEPCAO_PRODUTO",
        "AND IP.sequencial_produto   = :CHAVE_MATERIA",
        ") X",
    };
}

/// Q_TotalRecepcao
inline QStringList qTotalRecepcao()
{
    // Totals over all product items of the receipt, not per product: a box count, the adjusted
    // weight, the pieces and the average adjusted weight per box. Example: two items weighing 10
    // and 12 with no adjustment give t_quantidade_caixa 2, t_peso 22 and m_caixa 11. With no items
    // the aggregate still returns one row, with every column null.
    return {
        "SELECT /*PRG #314*/",
        "SUM(quantidade_caixa) t_quantidade_caixa,",
        "SUM(peso) t_peso,",
        "SUM(quantidade_peca) t_quantidade_peca,",
        "AVG(peso) m_caixa",
        "FROM(",
        "SELECT  1 QUANTIDADE_CAIXA",
        ", nvl(ir.PESO,0)-nvl(ap.peso_ajuste,0) PESO",
        ", nvl(ir.QUANTIDADE,0) QUANTIDADE_PECA",
        "FROM velda_ven.item_recepcao_produto ir",
        ",TABLE(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO(:ID_RECEPCAO_PRODUTO,:PESO_AJUSTE)) AP",
        "WHERE ir.ID_RECEPCAO_PRODUTO  = :ID_RECEPCAO_PRODUTO",
        "AND Ir.ID_ITEM_RECEPCAO_PRODUTO = AP.ID_ITEM_RECEPCAO_PRODUTO(+)",
        ") X",
    };
}

/// The lines joined as the database layer sends them.
inline QString joined(const QStringList &lines) { return lines.join(QLatin1Char('\n')); }

/// A text as an SQL string literal: enclosed in single quotes, inner single quotes doubled.
inline QString sqlLiteral(const QString &text)
{
    // Inner quotes are doubled first, then the whole text is enclosed: O'Neil becomes 'O''Neil'.
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

/// The receipt lookup offered by F3 and the lookup button: the company's receipts, newest first, and only
/// those of the period when both date texts (as the date edits show them) are filled in. Columns: the
/// receipt code (alias "Código"), DATA, ENTIDADE. The company code is a number, so it goes in as digits;
/// the date texts go in as literals.
inline QString receiptLookup(double companyCode, const QString &startText, const QString &endText)
{
    // The double-quoted alias keeps the header's case and accent. The company code is printed with
    // no decimals, so 12.0 becomes "12" and a fractional code is rounded.
    QStringList pieces = {
        QStringLiteral("SELECT R.ID_RECEPCAO_PRODUTO ") + QStringLiteral("\"Código\"")
            + QStringLiteral(", R.DATA_RECEPCAO DATA ,E.NOME ENTIDADE"),
        QStringLiteral("FROM VELDA_VEN.RECEPCAO_PRODUTO R,"),
        QStringLiteral("VELDA_VEN.ENTIDADE E"),
        QStringLiteral("WHERE R.ID_ENTIDADE = E.ID_ENTIDADE"),
        QStringLiteral("AND R.CODIGO_EMPRESA = ") + QString::number(companyCode, 'f', 0),
    };
    // The period filter applies only when both texts are filled in; with only one of them filled,
    // all of the company's receipts are listed.
    if (!startText.isEmpty() && !endText.isEmpty())
        pieces << QStringLiteral(" AND R.DATA_RECEPCAO BETWEEN ") + sqlLiteral(startText) + QStringLiteral(" AND ")
                      + sqlLiteral(endText);
    // Column 2, the date, sorts newest first, and column 1, the receipt code, breaks ties in
    // ascending order. The pieces are joined with spaces into one line, so the leading spaces in
    // these pieces are harmless.
    pieces << QStringLiteral("  ORDER BY 2 DESC, 1 ");
    return pieces.join(QLatin1Char(' '));
}

/// The receipt check run on leaving the receipt or adjustment edit: the entity of the receipt, for the
/// company (:CODIGO_EMPRESA, :ID_RECEPCAO_PRODUTO) and, with withPeriod, within :DATA_INICIAL and
/// :DATA_FINAL.
inline QStringList receiptCheck(bool withPeriod)
{
    // Returns the receipt's entity name only when the receipt belongs to the bound company. An
    // empty result means the receipt is refused.
    QStringList lines = {
        QStringLiteral("SELECT ENTIDADE"),
        QStringLiteral("  FROM("),
        QStringLiteral("    SELECT E.NOME ENTIDADE"),
        QStringLiteral("      FROM VELDA_VEN.RECEPCAO_PRODUTO R,"),
        QStringLiteral("           VELDA_VEN.ENTIDADE E"),
        QStringLiteral("     WHERE R.ID_ENTIDADE = E.ID_ENTIDADE"),
        QStringLiteral("       AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("       AND R.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO"),
    };
    // BETWEEN includes both ends, so a receipt dated on the start or the end date passes.
    if (withPeriod)
        lines << QStringLiteral("     AND R.DATA_RECEPCAO BETWEEN :DATA_INICIAL AND :DATA_FINAL");
    // Closes the subquery opened by "FROM(".
    lines << QStringLiteral(")");
    return lines;
}

} // namespace report::statements
