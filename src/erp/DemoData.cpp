// Deterministic demo data: believable Brazilian companies, partners, products and receipts whose
// invoices differ from what was weighed by varied amounts.
#include "ErpDatabase.h"
#include "Password.h"
#include "SqliteUtil.h"

#include <QDateTime>
#include <QList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace erp {

namespace {

/// splitmix64: the same seed gives the same numbers on every platform and library version.
class Random
{
public:
    // The seed is the whole state, so equal seeds replay the same sequence.
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        // The state advances on every call, so adding, removing or reordering any draw below
        // shifts every row generated after it.
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in 0..n-1 by remainder; n of zero or less returns 0 without consuming a draw.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    // The top 53 bits fill a double's mantissa exactly, giving a value in [0, 1) that never
    // reaches 1.
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    // A value in [a, b): between(0.4, 1.2) with a unit draw of 0.5 gives 0.8.
    double between(double a, double b) { return a + (b - a) * unit(); }
    // True with probability p, so chance(0.03) succeeds for about three calls in a hundred.
    bool chance(double p) { return unit() < p; }
    // N comes from the array's type, so a table can grow without touching its callers; each pick
    // consumes one draw.
    template <typename T, size_t N> const T &pick(const T (&items)[N]) { return items[below(int(N))]; }

private:
    quint64 m_state;
};

// Rounds to thousandths, halves away from zero: 2.34567 becomes 2.346.
double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

// Builds a formatted CNPJ: eight random base digits, branch digits fixed as 0001, then two check
// digits computed by modulus 11 over weighted sums.
QString cnpj(Random &rng)
{
    int d[14];
    for (int i = 0; i < 8; ++i)
        d[i] = rng.below(10);
    d[8] = 0, d[9] = 0, d[10] = 0, d[11] = 1;
    const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int s = 0;
    for (int i = 0; i < 12; ++i)
        s += d[i] * w1[i];
    // A remainder of 0 or 1 gives check digit 0, any other remainder r gives 11 - r; a remainder
    // of 7 gives 4.
    d[12] = s % 11 < 2 ? 0 : 11 - s % 11;
    s = 0;
    // The second check digit weighs the first twelve digits together with the first check digit.
    for (int i = 0; i < 13; ++i)
        s += d[i] * w2[i];
    d[13] = s % 11 < 2 ? 0 : 11 - s % 11;
    QString t;
    // Punctuation follows the 2nd, 5th, 8th and 12th digits, giving the pattern
    // NN.NNN.NNN/NNNN-NN.
    for (int i = 0; i < 14; ++i) {
        t += QChar(u'0' + d[i]);
        if (i == 1 || i == 4)
            t += QLatin1Char('.');
        else if (i == 7)
            t += QLatin1Char('/');
        else if (i == 11)
            t += QLatin1Char('-');
    }
    return t;
}

QString plate(Random &rng)
{
    // Mercosul plate: three letters, digit, letter, two digits.
    QString p;
    // Three letters from A to Z.
    for (int i = 0; i < 3; ++i)
        p += QChar(u'A' + rng.below(26));
    p += QChar(u'0' + rng.below(10));
    p += QChar(u'A' + rng.below(10));
    p += QChar(u'0' + rng.below(10));
    p += QChar(u'0' + rng.below(10));
    return p;
}

/// A small 24-bit Windows bitmap: the company's logo.
QByteArray bitmap(int width, int height, quint32 colour)
{
    // Each pixel row is padded up to a multiple of 4 bytes: width 96 gives 288 bytes as is, width
    // 5 gives 15 rounded up to 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int imageBytes = rowBytes * height;
    // The 14-byte file header and 40-byte info header precede the pixels; the array starts zeroed,
    // so header fields not written stay 0.
    QByteArray b(54 + imageBytes, '\0');
    // Writes a 32-bit value little-endian, lowest byte first, as the bitmap format stores it.
    auto put32 = [&b](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, quint32(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    b[26] = 1, b[28] = 24;
    put32(34, quint32(imageBytes));
    put32(38, 2835), put32(42, 2835);
    // With a positive height the format stores rows bottom-up, so y = 0 here is the image's bottom
    // row.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Diagonal checks of 6-pixel squares, plus solid 3-pixel bands along the first and
            // last rows, make the pattern.
            const bool band = (x / 6 + y / 6) % 2 == 0 || y < 3 || y >= height - 3;
            const quint32 c = band ? colour : 0xffffff;
            char *px = b.data() + 54 + y * rowBytes + x * 3;
            // Pixels are stored blue, green, red, so the colour's lowest byte goes first as blue.
            px[0] = char(c & 0xff), px[1] = char((c >> 8) & 0xff), px[2] = char((c >> 16) & 0xff);
        }
    return b;
}

struct CompanySeed
{
    const char *name;
    const char *tradeName;
    const char *city;
    const char *uf;
};

// Company codes take these seeds in order; codes beyond the table reuse them with a branch suffix.
const CompanySeed kCompanies[] = {
    {"Velda Alimentos Ltda", "Velda Alimentos", "Chapecó", "SC"},
    {"Frigorífico Serra Gaúcha S.A.", "Serra Gaúcha", "Caxias do Sul", "RS"},
    {"Indústria de Laticínios Jacuí Ltda", "Laticínios Jacuí", "Cachoeira do Sul", "RS"},
    {"Distribuidora Paraná Comércio de Alimentos Ltda", "Distribuidora Paraná", "Cascavel", "PR"},
    {"Comercial Agropecuária Cerrado Ltda", "Agro Cerrado", "Rio Verde", "GO"},
    {"Cooperativa Agroindustrial Vale do Iguaçu", "Coop Iguaçu", "Francisco Beltrão", "PR"},
    {"Avícola Três Fronteiras Ltda", "Três Fronteiras", "Dourados", "MS"},
    {"Alimentos Mantiqueira S.A.", "Mantiqueira", "Pouso Alegre", "MG"},
};

// City and state pairs, shared by partners; one draw picks the pair.
const char *const kCities[][2] = {
    {"Chapecó", "SC"},        {"Concórdia", "SC"},    {"Videira", "SC"},
    {"Toledo", "PR"},         {"Maringá", "PR"},      {"Londrina", "PR"},
    {"Passo Fundo", "RS"},    {"Lajeado", "RS"},      {"Uberlândia", "MG"},
    {"Patos de Minas", "MG"}, {"Jataí", "GO"},        {"São José do Rio Preto", "SP"},
    {"Ribeirão Preto", "SP"}, {"Campo Grande", "MS"}, {"Cuiabá", "MT"},
    {"Sorriso", "MT"},
};

const char *const kSupplierKinds[] = {"Agropecuária", "Frigorífico", "Granja",
                                      "Laticínios",   "Cooperativa", "Avícola",
                                      "Fazenda",      "Comercial",   "Indústria de Alimentos"};
const char *const kPlaceNames[] = {
    "Santa Helena", "Boa Vista",     "São José",       "Três Irmãos",   "Vale Verde", "Rio Claro",
    "Bom Jesus",    "Serra Negra",   "Nova Esperança", "Campo Belo",    "Ouro Fino",  "Pinheiral",
    "Água Doce",    "Santa Cecília", "Paraíso",        "São Cristóvão", "Capão Alto", "Lageado Grande"};
const char *const kSuffixes[] = {"Ltda", "S.A.", "Eireli", "Ltda ME"};
const char *const kCustomerKinds[] = {"Supermercado",          "Mercearia", "Atacadão", "Restaurante",
                                      "Padaria e Confeitaria", "Açougue"};
const char *const kPeople[] = {"João",         "Conceição",  "Antônio",        "Zé do Carmo",
                               "Irmãos Ávila", "Pôr do Sol", "Família Müller", "Dona Cícera",
                               "Bom Preço",    "Estrela",    "Ipê Amarelo"};

struct ProductSeed
{
    const char *description;
    const char *species;
    const char *unit;
    double netWeight; // kg per box
    int piecesPerBox;
    double tolerance; // percent
};

// Each row follows ProductSeed: description, volume species, unit, nominal net weight per box,
// pieces per box and weight tolerance in percent.
const ProductSeed kProducts[] = {
    {"Frango inteiro congelado", "CAIXA", "KG", 18.0, 8, 1.0},
    {"Coxa e sobrecoxa de frango", "CAIXA", "KG", 15.0, 15, 1.0},
    {"Filé de peito de frango", "CAIXA", "KG", 12.0, 12, 0.5},
    {"Asa de frango temperada", "CAIXA", "KG", 10.0, 10, 1.0},
    {"Coração de frango", "CAIXA", "KG", 6.0, 6, 2.0},
    {"Linguiça toscana", "CAIXA", "KG", 10.0, 20, 1.0},
    {"Linguiça calabresa defumada", "CAIXA", "KG", 12.0, 24, 1.0},
    {"Presunto cozido sem capa", "CAIXA", "KG", 14.0, 4, 0.5},
    {"Mortadela tradicional", "CAIXA", "KG", 20.0, 4, 0.5},
    {"Salame italiano", "CAIXA", "KG", 6.0, 12, 1.5},
    {"Bacon em manta", "CAIXA", "KG", 16.0, 8, 1.0},
    {"Lombo suíno temperado", "CAIXA", "KG", 15.0, 6, 1.0},
    {"Costela suína congelada", "CAIXA", "KG", 20.0, 10, 1.5},
    {"Pernil suíno com osso", "CAIXA", "KG", 22.0, 3, 1.5},
    {"Acém bovino resfriado", "CAIXA", "KG", 25.0, 5, 1.0},
    {"Patinho bovino", "CAIXA", "KG", 20.0, 4, 1.0},
    {"Carne moída de primeira", "CAIXA", "KG", 10.0, 20, 0.5},
    {"Queijo muçarela peça", "CAIXA", "KG", 16.0, 4, 0.5},
    {"Queijo prato lanche", "CAIXA", "KG", 12.0, 4, 0.5},
    {"Requeijão cremoso 200 g", "CAIXA", "UN", 4.8, 24, 2.0},
    {"Manteiga com sal 500 g", "CAIXA", "UN", 6.0, 12, 1.0},
    {"Leite UHT integral 1 L", "FARDO", "UN", 12.0, 12, 2.0},
    {"Iogurte de morango 170 g", "BANDEJA", "UN", 2.0, 12, 3.0},
    {"Ovos brancos tipo grande", "CAIXA", "DZ", 21.0, 30, 2.0},
    {"Batata pré-frita congelada", "SACO", "KG", 10.0, 4, 1.0},
    {"Pão de queijo congelado", "CAIXA", "KG", 8.0, 8, 1.0},
    {"Hambúrguer bovino 56 g", "CAIXA", "UN", 3.36, 60, 1.0},
    {"Almôndega de carne", "CAIXA", "KG", 6.0, 6, 1.0},
    {"Tilápia em filé congelado", "CAIXA", "KG", 10.0, 10, 1.0},
    {"Camarão cinza descascado", "CAIXA", "KG", 5.0, 10, 1.5},
};

struct MaterialSeed
{
    const char *name;
    const char *unit;
};

const MaterialSeed kMaterials[] = {
    {"Caixa de papelão ondulado 60x40x30", "UN"},
    {"Fita adesiva transparente 48 mm", "RL"},
    {"Etiqueta térmica 100x150 mm", "RL"},
    {"Filme stretch 500 mm", "RL"},
    {"Pallet PBR 1,00 x 1,20 m", "UN"},
    {"Saco plástico 40x60 cm", "MI"},
    {"Luva nitrílica descartável", "CX"},
    {"Bota de PVC branca", "PR"},
    {"Detergente alcalino clorado", "L"},
    {"Gelo em escama", "KG"},
    {"Bandeja de isopor B-4", "MI"},
    {"Lacre numerado plástico", "PC"},
};

const char *const kCarriers[] = {
    "Transportadora Vale do Sol Ltda",
    "TransCampos Logística Ltda",
    "Expresso Pinheirense Ltda",
    "Rodoviário Serra Azul Ltda",
    "Translitoral Cargas Ltda",
    "Frio Sul Transportes Refrigerados Ltda",
    "Logística Três Rios Eireli",
    "Transportes Irmãos Zanatta Ltda",
    "Cargas Gerais Mato Grosso Ltda",
    "Expresso Araucária Ltda",
    "Transportes Frigoríficos Iguaçu S.A.",
    "Rodocarga São Cristóvão Ltda",
};

const char *const kReturnReasons[] = {
    "Produto avariado no transporte", "Temperatura fora do padrão", "Pedido em duplicidade",
    "Produto com validade vencida",   "Divergência de peso",        "Recusa do cliente na entrega"};

const char *const kObservations[] = {
    "Mercadoria recebida às 7h com avaria na embalagem de duas caixas; conferência acompanhada pelo "
    "motorista.\r\n\r\n",
    "Caminhão chegou às 14h30; conferência acompanhada pelo motorista.\r\n",
    "Temperatura de recebimento: -18 °C. Sem observações.",
    "Lacre nº 004512 conferido e íntegro.\n",
    "Produto devolvido pelo cliente; conferir laudo da qualidade antes da liberação.\r\n\r\n\r\n",
    "Descarga feita por chapa terceirizado. Palete quebrado substituído.",
    "Recebimento parcial: restante do pedido virá na próxima entrega.\r\n",
};

// Series "1" appears three times, so pick() chooses it three times in five.
const char *const kSeries[] = {"1", "1", "1", "2", "U"};

} // namespace

// Inserts the demo user, then companies, catalogues, partners and receipts with their invoices,
// and returns DemoInfo naming the notable receipts so callers can find them; the same seed and the
// same today give the same rows.
DemoInfo fillDemoData(sqlite3 *db, const DemoSize &size)
{
    DemoInfo info;
    Random rng(size.seed);
    // An invalid today falls back to the current date, so dates then change from day to day even
    // with a fixed seed.
    const QDate today = size.today.isValid() ? size.today : QDate::currentDate();
    const int companies = std::max(1, size.companies);
    // Company 4 is left out of the demo user's permissions when it exists; with fewer than four
    // companies hiddenCompany is 0 and every company is granted.
    const int hidden = companies >= 4 ? 4 : 0;
    info.hiddenCompany = hidden;

    // Any exception below rolls the transaction back and is rethrown, so a failed fill leaves none
    // of its rows behind.
    execSql(db, QStringLiteral("BEGIN"));
    try {
        // The demo user and what it may see.
        {
            const PasswordHash h = hashPassword(demoPassword());
            Statement s(db,
                        QStringLiteral("INSERT INTO VELDA.USUARIO (USERNAME, NOME, SENHA_SALT, SENHA_HASH, "
                                       "SENHA_ITERACOES, ATIVO) VALUES (?, ?, ?, ?, ?, 1)"));
            s.bind(1, demoUser()).bind(2, QStringLiteral("Usuário de demonstração"));
            s.bind(3, h.salt).bind(4, h.hash).bind(5, h.iterations);
            s.run();
        }
        // With no receipts requested only the demo user is written: no companies, catalogues or
        // partners exist afterwards.
        if (size.receipts <= 0) {
            execSql(db, QStringLiteral("COMMIT"));
            return info;
        }

        Statement permission(db, QStringLiteral("INSERT INTO VELDA.PERMISSAO_USUARIO_EMPRESA VALUES (?, ?)"));
        Statement company(db, QStringLiteral("INSERT INTO VELDA_FIS.EMPRESA VALUES (?, ?, ?, ?, ?, ?, ?)"));
        Statement warehouse(db, QStringLiteral("INSERT INTO VELDA_MAT.ALMOXARIFADO VALUES (?, ?, ?)"));
        const char *const warehouses[] = {"Almoxarifado Central", "Câmara Fria 01 - Congelados",
                                          "Depósito de Embalagens e Insumos"};
        const quint32 colours[] = {0x1f4e9c, 0xb22222, 0x2e8b57, 0x8b4513, 0x6a1b9a};
        for (int c = 1; c <= companies; ++c) {
            // Seeds repeat past the table's end: company 9 reuses the first seed and is named with
            // " - Filial 9".
            const CompanySeed &seed = kCompanies[(c - 1) % std::size(kCompanies)];
            QString name = QString::fromUtf8(seed.name);
            if (c > int(std::size(kCompanies)))
                name += QStringLiteral(" - Filial %1").arg(c);
            company.bind(1, c).bind(2, name).bind(3, QString::fromUtf8(seed.tradeName)).bind(4, cnpj(rng));
            company.bind(5, QString::fromUtf8(seed.city)).bind(6, QString::fromUtf8(seed.uf));
            // Company 2 stores no logo and company 3 bytes that are not a bitmap; every other
            // company gets a 96 by 32 bitmap coloured by c modulo the five colours.
            if (c == 2)
                company.bindNull(7); // no logo
            else if (c == 3)
                company.bind(7, QVariant(QByteArray("GIF89a: this is not a Windows bitmap")));
            else
                company.bind(7, QVariant(bitmap(96, 32, colours[c % std::size(colours)])));
            company.run();
            // The hidden company still gets its rows and warehouses; only the permission is
            // skipped.
            if (c != hidden) {
                permission.bind(1, demoUser()).bind(2, c);
                permission.run();
            }
            for (int w = 0; w < 3; ++w) {
                // Warehouse codes are company * 100 plus 1 to 3, so company 2 owns 201, 202 and
                // 203; receipts later pick one by the same rule.
                warehouse.bind(1, c * 100 + w + 1).bind(2, c).bind(3, QString::fromUtf8(warehouses[w]));
                warehouse.run();
            }
        }

        execSql(db,
                QStringLiteral("INSERT INTO VELDA_MAT.UNIDADE_MEDIDA VALUES "
                               "('KG','Quilograma'),('UN','Unidade'),('DZ','Dúzia'),('CX','Caixa'),"
                               "('RL','Rolo'),('MI','Milheiro'),('PR','Par'),('L','Litro'),('PC','Peça')"));
        execSql(db, QStringLiteral("INSERT INTO VELDA_VEN.ESPECIE_VOLUME VALUES ('CAIXA','Caixa de papelão'),"
                                   "('FARDO','Fardo plástico'),('BANDEJA','Bandeja'),('SACO','Saco')"));
        {
            Statement s(db, QStringLiteral("INSERT INTO VELDA_VEN.MOTIVO_DEVOLUCAO_VENDA VALUES (?, ?)"));
            for (int i = 0; i < int(std::size(kReturnReasons)); ++i) {
                s.bind(1, i + 1).bind(2, QString::fromUtf8(kReturnReasons[i]));
                s.run();
            }
        }
        {
            Statement s(db, QStringLiteral("INSERT INTO VELDA_VEN.TRANSPORTADORA VALUES (?, ?, ?)"));
            for (int i = 0; i < int(std::size(kCarriers)); ++i) {
                // Carrier codes run from 10 to 21; each draws a CNPJ, so this loop's length
                // changes every later draw.
                s.bind(1, 10 + i).bind(2, QString::fromUtf8(kCarriers[i])).bind(3, cnpj(rng));
                s.run();
            }
        }
        // Product materials are numbered from 70001, apart from the packaging materials at 50001
        // to 50012, and column 8 of each product points back to its material.
        const int materialBase = 70000;
        {
            Statement s(db, QStringLiteral("INSERT INTO VELDA_MAT.MATERIAL VALUES (?, ?, ?)"));
            for (int i = 0; i < int(std::size(kMaterials)); ++i) {
                s.bind(1, 50001 + i).bind(2, QString::fromUtf8(kMaterials[i].name));
                s.bind(3, QString::fromLatin1(kMaterials[i].unit));
                s.run();
            }
            // Each product is also a material of the stock module.
            for (int i = 0; i < int(std::size(kProducts)); ++i) {
                s.bind(1, materialBase + i + 1).bind(2, QString::fromUtf8(kProducts[i].description));
                s.bind(3, QString::fromLatin1(kProducts[i].unit));
                s.run();
            }
        }
        const int productCount = int(std::size(kProducts));
        {
            Statement s(db, QStringLiteral("INSERT INTO VELDA_VEN.PRODUTO VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 0; i < productCount; ++i) {
                const ProductSeed &p = kProducts[i];
                // Product codes run 1001 to 1030; the text code groups ten products per prefix, so
                // i = 13 gives "11.191".
                s.bind(1, 1000 + i + 1).bind(2, QStringLiteral("%1.%2").arg(10 + i / 10).arg(100 + i * 7));
                s.bind(3, QString::fromUtf8(p.description)).bind(4, QString::fromLatin1(p.species));
                s.bind(5, QString::fromLatin1(p.unit)).bind(6, p.netWeight).bind(7, p.tolerance);
                s.bind(8, materialBase + i + 1);
                s.run();
            }
        }

        // Partners: suppliers first, then customers (who return goods).
        const int suppliers = 60, customers = 30;
        {
            Statement s(db, QStringLiteral("INSERT INTO VELDA_VEN.ENTIDADE VALUES (?, ?, ?, ?, ?, ?, ?)"));
            // Entities 1 to 60 are suppliers marked "F" and 61 to 90 customers marked "C"; the
            // split decides who a receipt can come from below.
            for (int i = 1; i <= suppliers + customers; ++i) {
                const bool supplier = i <= suppliers;
                // One draw per statement, so the order of draws never depends on the compiler.
                QString name;
                if (supplier) {
                    const QString kind = QString::fromUtf8(rng.pick(kSupplierKinds));
                    const QString place = QString::fromUtf8(rng.pick(kPlaceNames));
                    name = kind + QLatin1Char(' ') + place + QLatin1Char(' ') +
                           QString::fromUtf8(rng.pick(kSuffixes));
                } else {
                    const QString kind = QString::fromUtf8(rng.pick(kCustomerKinds));
                    name = kind + QLatin1Char(' ') + QString::fromUtf8(rng.pick(kPeople));
                }
                // The city draw comes after the name draws; column 2 is 2000 + i * 3, so entity 1
                // gets 2003 and entity 90 gets 2270.
                const auto &city = kCities[rng.below(int(std::size(kCities)))];
                s.bind(1, i).bind(2, 2000 + i * 3).bind(3, name).bind(4, cnpj(rng));
                s.bind(5, QString::fromUtf8(city[0])).bind(6, QString::fromLatin1(city[1]));
                s.bind(7, QString::fromLatin1(supplier ? "F" : "C"));
                s.run();
            }
        }

        Statement order(db, QStringLiteral("INSERT INTO VELDA_VEN.PEDIDO VALUES (?, ?, ?, ?, ?)"));
        Statement receipt(db, QStringLiteral("INSERT INTO VELDA_VEN.RECEPCAO_PRODUTO VALUES "
                                             "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Statement box(db,
                      QStringLiteral("INSERT INTO VELDA_VEN.ITEM_RECEPCAO_PRODUTO VALUES (?, ?, ?, ?, ?)"));
        Statement adjustment(
            db, QStringLiteral("INSERT INTO VELDA_VEN.AJUSTE_ITEM_RECEPCAO VALUES (?, ?, ?, ?, ?)"));
        Statement material(
            db, QStringLiteral("INSERT INTO VELDA_VEN.ITEM_RECEPCAO_MATERIAL VALUES (?, ?, ?, ?)"));
        Statement invoice(
            db, QStringLiteral("INSERT INTO VELDA_FIS.NOTA_FISCAL_ENTRADA VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        Statement invoiceItem(
            db, QStringLiteral("INSERT INTO VELDA_FIS.ITEM_NOTA_FISCAL_ENTRADA VALUES (?, ?, ?, ?, ?, ?)"));
        Statement pending(
            db, QStringLiteral("INSERT INTO VELDA_FIS.INCONSISTENCIA_PENDENTE VALUES (?, ?, ?, ?, ?, ?, ?)"));

        // These counters run across all receipts, so box, material line and invoice ids are unique
        // over the whole fill.
        qint64 nextItem = 1, nextMaterialItem = 1, nextInvoice = 1;
        // Products per receipt are clamped to 1..30 and boxes per product to at least 1, so a zero
        // or negative size still yields lines.
        const int perReceipt = std::clamp(size.productsPerReceipt, 1, productCount);
        const int boxesPerProduct = std::max(1, size.boxesPerProduct);
        // Four of the sixteen offsets are zero, so about a quarter of the later receipts fall on
        // today and the rest up to 30 days back.
        const int dayOffsets[] = {0, 0, 0, 0, -1, -1, -2, -3, -4, -5, -7, -9, -12, -15, -20, -30};

        info.receipts = size.receipts;
        info.firstReceipt = 1;
        for (int id = 1; id <= size.receipts; ++id) {
            // The first receipts are the notable ones, all of company 1 and dated today.
            int companyCode = (id <= 5) ? 1 : 1 + rng.below(companies);
            QDate day = (id <= 5) ? today : today.addDays(rng.pick(dayOffsets));
            QChar type = QLatin1Char('E');
            // The roll is drawn for every receipt, including ids 1 to 5 where it goes unused.
            const int roll = rng.below(100);
            // Ids 1, 2 and 5 stay 'E'; id 3 is materials only and id 4 a return; later ids are 'E'
            // for rolls 0..69, 'D' for 70..89 and 'M' for 90..99.
            if (id == 3)
                type = QLatin1Char('M');
            else if (id == 4)
                type = QLatin1Char('D');
            else if (id > 5)
                type = roll < 70 ? QLatin1Char('E') : roll < 90 ? QLatin1Char('D') : QLatin1Char('M');
            const bool accountingError = id == 2;
            // Short-circuiting draws the 3% chance only for later receipts that are not materials
            // only; id 5 always lacks an invoice.
            const bool missingInvoice = id == 5 || (id > 5 && type != QLatin1Char('M') && rng.chance(0.03));
            // Id 1 always has a plate and id 4 never; neither of them draws the chance.
            const bool withPlate = id == 1 || (id != 4 && rng.chance(0.85));
            // todayReceipts collects id 1 and each company-1 receipt dated today except id 2: ids
            // 1, 3, 4 and 5, plus later ones that land on company 1 with a zero offset.
            if (id == 1 || (companyCode == 1 && day == today && !accountingError))
                info.todayReceipts.append(id);
            if (accountingError)
                info.accountingErrorReceipt = id;
            // Each of these fields keeps the first receipt of its kind; 0 means none has appeared
            // yet.
            if (type == QLatin1Char('M') && !info.materialsOnlyReceipt)
                info.materialsOnlyReceipt = id;
            if (type == QLatin1Char('D') && !info.returnReceipt)
                info.returnReceipt = id;
            if (!withPlate && !info.withoutPlateReceipt)
                info.withoutPlateReceipt = id;

            const bool isReturn = type == QLatin1Char('D');
            // Returns come from customers 61 to 90, all other receipts from suppliers 1 to 60.
            const int entity = isReturn ? suppliers + 1 + rng.below(customers) : 1 + rng.below(suppliers);
            // Each id owns a block of seven numbers: id 10 gives 100070 to 100076, so numbers of
            // different receipts never collide.
            const int invoiceNumber = 100000 + id * 7 + rng.below(7);
            const QString series = QString::fromLatin1(rng.pick(kSeries));
            const QString date = dateText(day.startOfDay(Qt::UTC));

            receipt.bind(1, id).bind(2, companyCode).bind(3, entity);
            if (type == QLatin1Char('E')) {
                // Only 'E' receipts get a purchase order, sharing the receipt's id and dated 3 to
                // 22 days before the receipt.
                order.bind(1, id).bind(2, 5000 + id * 3).bind(3, companyCode).bind(4, entity);
                order.bind(5, dateText(day.addDays(-3 - rng.below(20)).startOfDay(Qt::UTC)));
                order.run();
                receipt.bind(4, id);
            } else {
                receipt.bindNull(4);
            }
            // Nine receipts in ten name a carrier, code 10 to 21; the rest store null.
            if (rng.chance(0.9))
                receipt.bind(5, 10 + rng.below(int(std::size(kCarriers))));
            else
                receipt.bindNull(5);
            if (isReturn)
                receipt.bind(6, 1 + rng.below(int(std::size(kReturnReasons))));
            else
                receipt.bindNull(6);
            receipt.bind(7, QString(type));
            if (withPlate)
                receipt.bind(8, plate(rng));
            else
                receipt.bindNull(8);
            if (id == 1)
                receipt.bind(9, QString::fromUtf8(kObservations[0]));
            else if (rng.chance(0.5))
                receipt.bind(9, QString::fromUtf8(rng.pick(kObservations)));
            else
                receipt.bindNull(9);
            // The receipt carries the same number and series its invoice gets below.
            receipt.bind(10, invoiceNumber).bind(11, series);
            // Year and 300 + id are filled only for 'E' receipts; the others store nulls.
            if (type == QLatin1Char('E'))
                receipt.bind(12, day.year()).bind(13, 300 + id);
            else
                receipt.bindNull(12).bindNull(13);
            // The warehouse is one of the receipt company's three, company * 100 plus 1 to 3.
            receipt.bind(14, date).bind(15, companyCode * 100 + 1 + rng.below(3));
            // Column 16 is "N" only for the accounting-error receipt.
            receipt.bind(16, QString::fromLatin1(accountingError ? "N" : "S"));
            receipt.run();

            // Materials-only receipts get 1 to 4 consecutive packaging materials from a random
            // start, wrapping at the table's end (start 11 with count 3 gives 50012, 50001,
            // 50002), and skip boxes and invoices.
            if (type == QLatin1Char('M')) {
                const int count = 1 + rng.below(4);
                const int first = rng.below(int(std::size(kMaterials)));
                for (int m = 0; m < count; ++m) {
                    material.bind(1, nextMaterialItem++).bind(2, id);
                    material.bind(3, 50001 + (first + m) % int(std::size(kMaterials)));
                    // Quantity from 1 to 50.
                    material.bind(4, 1 + rng.below(50));
                    material.run();
                }
                continue;
            }

            // 0 means no invoice; the counter is not consumed then, so invoice ids stay gapless.
            const qint64 invoiceId = missingInvoice ? 0 : nextInvoice++;
            if (invoiceId) {
                invoice.bind(1, invoiceId).bind(2, companyCode).bind(3, entity).bind(4, invoiceNumber);
                invoice.bind(5, series).bind(6, QStringLiteral("N"));
                invoice.bind(7, dateText(day.addDays(-rng.below(3)).startOfDay(Qt::UTC))).bind(8, id);
                invoice.run();
            }
            qint64 complementInvoice = 0, returnInvoice = 0;
            int invoiceLine = 0, complementLine = 0, returnLine = 0;
            const int firstProduct = rng.below(productCount);
            const int stride =
                1 + 2 * rng.below(4); // odd and small: distinct products while perReceipt <= count
            QList<int> chosen;
            // contains() skips repeats, and the bound on k ends the search once the stride cycles
            // back over chosen products; first 28 with stride 3 visits 28, 1, 4, 7 and so on.
            for (int k = 0; chosen.size() < perReceipt && k < productCount * 2; ++k) {
                const int p = (firstProduct + k * stride) % productCount;
                if (!chosen.contains(p))
                    chosen.append(p);
            }
            for (int p : chosen) {
                const ProductSeed &seed = kProducts[p];
                const int productKey = 1000 + p + 1;
                double pieces = 0, netWeight = 0;
                // Each box stores its gross weight, net plus a tare of 0.4 to 1.2, while the
                // totals kept for the invoice use net only; net varies by up to 3% around the
                // nominal and one box in twenty lacks a piece.
                for (int b = 0; b < boxesPerProduct; ++b) {
                    const double tare = rng.between(0.4, 1.2);
                    const double net = seed.netWeight * (1.0 + rng.between(-0.03, 0.03));
                    const int boxPieces = seed.piecesPerBox - (rng.chance(0.05) ? 1 : 0);
                    box.bind(1, nextItem).bind(2, id).bind(3, productKey);
                    box.bind(4, round3(net + tare)).bind(5, boxPieces);
                    box.run();
                    // About 3% of boxes get an adjustment: three in ten an exit "S" of 0.05 to
                    // 0.5, the rest an entry "E" of 0.1 to 0.8.
                    if (rng.chance(0.03)) {
                        const bool exit = rng.chance(0.3);
                        adjustment.bind(1, nextItem)
                            .bind(2, id)
                            .bind(3, QString::fromLatin1(exit ? "S" : "E"));
                        adjustment.bind(4, round3(exit ? rng.between(0.05, 0.5) : rng.between(0.1, 0.8)));
                        adjustment.bind(5, QString::fromUtf8(exit ? "Amostra retirada para análise"
                                                                  : "Gelo excedente na caixa"));
                        adjustment.run();
                    }
                    pieces += boxPieces;
                    netWeight += net;
                    ++nextItem;
                }
                // Without an invoice the boxes are still stored, but no invoice lines or extra
                // invoices are drawn for the product.
                if (!invoiceId)
                    continue;
                // What the invoice says: often right, sometimes off by pieces, by weight within or
                // beyond the tolerance.
                double invoicePieces = pieces;
                // About 15% of lines are off by 1 to 3 pieces, up or down with equal odds.
                if (rng.chance(0.15))
                    invoicePieces += rng.chance(0.5) ? 1 + rng.below(3) : -(1 + rng.below(3));
                double factor = 1.0;
                // Kinds 0..3 bill the weighed net exactly, 4..6 stay within half the tolerance
                // either way, 7..9 go 1.5 to 4 times the tolerance beyond it; with tolerance 1.0
                // and a draw of 2.0 the factor is 1.02 or 0.98, so 90 net is invoiced as 91.8 or
                // 88.2.
                const int kind = rng.below(10);
                if (kind >= 4 && kind < 7)
                    factor += rng.between(-0.5, 0.5) * seed.tolerance / 100.0;
                else if (kind >= 7)
                    factor += (rng.chance(0.5) ? 1 : -1) * rng.between(1.5, 4.0) * seed.tolerance / 100.0;
                invoiceItem.bind(1, invoiceId).bind(2, ++invoiceLine).bind(3, productKey);
                invoiceItem.bind(4, invoicePieces).bind(5, round3(netWeight * factor));
                // Unit price from 8 to 45, rounded to thousandths.
                invoiceItem.bind(6, round3(rng.between(8.0, 45.0)));
                invoiceItem.run();

                // About 8% of lines add to a complement invoice made once per receipt, type "C",
                // numbered invoiceNumber + 1; each bills 1 or 2 pieces at one piece's nominal
                // weight, such as 18 / 8 = 2.25.
                if (rng.chance(0.08)) {
                    if (!complementInvoice) {
                        complementInvoice = nextInvoice++;
                        invoice.bind(1, complementInvoice).bind(2, companyCode).bind(3, entity);
                        invoice.bind(4, invoiceNumber + 1).bind(5, series).bind(6, QStringLiteral("C"));
                        invoice.bind(7, date).bind(8, id);
                        invoice.run();
                    }
                    invoiceItem.bind(1, complementInvoice).bind(2, ++complementLine).bind(3, productKey);
                    invoiceItem.bind(4, 1 + rng.below(2)).bind(5, round3(seed.netWeight / seed.piecesPerBox));
                    invoiceItem.bind(6, round3(rng.between(8.0, 45.0)));
                    invoiceItem.run();
                } else if (rng.chance(0.06)) {
                    if (!returnInvoice) {
                        returnInvoice = nextInvoice++;
                        invoice.bind(1, returnInvoice).bind(2, companyCode).bind(3, entity);
                        invoice.bind(4, 900000 + id)
                            .bind(5, QStringLiteral("1"))
                            .bind(6, QStringLiteral("D"));
                        invoice.bind(7, date).bind(8, id);
                        invoice.run();
                    }
                    invoiceItem.bind(1, returnInvoice).bind(2, ++returnLine).bind(3, productKey);
                    invoiceItem.bind(4, 1).bind(5, round3(seed.netWeight / seed.piecesPerBox));
                    invoiceItem.bind(6, round3(rng.between(8.0, 45.0)));
                    invoiceItem.run();
                }
            }

            // Receipt 2 gets three pending inconsistencies, all on the document "NF number/series"
            // and keyed by the receipt's id.
            if (accountingError) {
                const QString document = QStringLiteral("NF %1/%2").arg(invoiceNumber).arg(series);
                const struct
                {
                    const char *kind;
                    const char *text;
                } problems[] = {
                    {"NF ENTRADA", "Conta contábil do fornecedor não cadastrada para a empresa. Cadastre a "
                                   "conta no plano de contas e reprocesse a integração."},
                    {"ESTOQUE", "Centro de custo do almoxarifado inativo na data do lançamento."},
                    {"RECEPCAO",
                     "Histórico padrão de recepção física sem conta de contrapartida. O lançamento de ajuste "
                     "de "
                     "peso da recepção não pôde ser gerado porque a regra de contabilização da operação de "
                     "entrada não define a conta de contrapartida para a natureza de operação informada na "
                     "nota "
                     "fiscal; revise a regra de contabilização, a natureza de operação e o cadastro do "
                     "produto "
                     "antes de reprocessar a integração contábil on-line desta recepção física."},
                };
                for (const auto &problem : problems) {
                    pending.bind(1, id).bind(2, companyCode).bind(3, date).bind(4, id);
                    pending.bind(5, QString::fromUtf8(problem.kind)).bind(6, document);
                    pending.bind(7, QString::fromUtf8(problem.text));
                    pending.run();
                }
            }
        }
        execSql(db, QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback's result is ignored, so the exception that stopped the fill is the one that
        // propagates.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return info;
}

} // namespace erp
