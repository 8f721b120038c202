// The spreadsheet files of the export, read back with openpyxl: the writer export (cells typed by the
// field's data type) and the program export (cells typed by what their text reads as).

#include "DbTestSupport.h"
#include "XlsxReadBack.h"

#include "db/Database.h"
#include "db/Query.h"
#include "format/FormatSettings.h"
#include "framework/ExportCells.h"
#include "framework/ExportXlsx.h"

#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>

#include <clocale>
#include <cstdio>
#include <memory>

using xlsxtest::Cell;

namespace {

// ORDER BY CODIGO fixes the row order, so sheet rows 1 to 3 always hold codes 7, 8 and 9, and the
// tests can check the cells by position.
const QString itemsSql = QStringLiteral(
    "SELECT CODIGO, PESO, DATA, NOME, TEXTO FROM VELDA.ITENS /* Clausula ORDER BY */ ORDER BY CODIGO");

// Joins the reader's type letter and the cell's value with a colon, so that a whole row compares
// as one QStringList. A cell with no type and no value gives ":".
QString cellText(const Cell &cell)
{
    return cell.type + QLatin1Char(':') + cell.value.toString();
}

// Returns an empty list when the sheet has fewer rows than asked for. A short workbook then fails
// the QCOMPARE instead of failing on an out-of-range at().
QStringList rowTexts(const xlsxtest::Workbook &book, int row)
{
    QStringList texts;
    if (row < book.rows.size()) {
        for (const Cell &cell : book.rows.at(row))
            texts << cellText(cell);
    }
    return texts;
}

// Settings built from the pt_BR locale, with a decimal comma and a point between thousands. They
// are used as the process default and passed straight to programCell.
format::FormatSettings brazil()
{
    return format::FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

} // namespace

class tst_ExportXlsx : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test. The Qt default locale and the global FormatSettings both become
    // Brazilian, so the program export reads "1,5" as 1.5 in every test that does not pass its own
    // settings.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        format::FormatSettings::current() = brazil();
    }
    // Runs before each test function and before each data row. Every test therefore starts with an
    // empty VELDA.ITENS and a fresh query. The alias adopts the fixture's handle before the query
    // is created.
    void init()
    {
        m_db = std::make_unique<DbFixture>();
        m_alias = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_alias->adopt(m_db->handle);
        m_db->exec(QStringLiteral("CREATE TABLE VELDA.ITENS (CODIGO NUMBER, PESO NUMBER, DATA DATE, NOME "
                                  "VARCHAR2(40), TEXTO VARCHAR2(20))"));
        m_query = std::make_unique<db::Query>();
        m_query->setSql(itemsSql);
    }
    // Releases in the reverse order of init, so the query goes before the alias and the alias
    // before the fixture that owns the connection.
    void cleanup()
    {
        m_query.reset();
        m_alias.reset();
        m_db.reset();
    }

    void writerTypesCellsByFieldType();
    void writerEmptyQueryGivesHeaderOnly();
    void writerAppendsEmptySheets_data();
    void writerAppendsEmptySheets();
    void programTypesCellsByText();
    void programEmptyQueryGivesEmptySheet();
    void programTakesFirstColumns_data();
    void programTakesFirstColumns();
    void unwritableFileThrows();
    void numbersKeepDecimalPointUnderAnyLocale_data();
    void numbersKeepDecimalPointUnderAnyLocale();
    void writerCellByDataType_data();
    void writerCellByDataType();
    void programCellByText_data();
    void programCellByText();
    void dateColumnsFitTheirText_data();
    void dateColumnsFitTheirText();
    void exportFileName_data();
    void exportFileName();

private:
    // The three rows cover a fraction and a whole number, a date with a time and one without, and
    // a null in each of PESO, DATA and NOME. TEXTO holds a decimal-comma number ("1,5"), a whole
    // number ("3") and plain text ("abc").
    void insertRows()
    {
        m_db->exec(QStringLiteral("INSERT INTO VELDA.ITENS VALUES (7, 12.5, TO_DATE('16/12/2026 13:45:10', "
                                  "'DD/MM/YYYY HH24:MI:SS'), 'Parafuso sextavado M8', '1,5')"));
        m_db->exec(
            QStringLiteral("INSERT INTO VELDA.ITENS VALUES (8, NULL, TO_DATE('05/01/2026', 'DD/MM/YYYY'), "
                           "NULL, '3')"));
        m_db->exec(QStringLiteral("INSERT INTO VELDA.ITENS VALUES (9, -0.25, NULL, 'Arruela', 'abc')"));
    }
    // Output files go into m_dir, which lives as long as the test object. Tests that reuse a name,
    // such as "empty.xlsx", write over the earlier file.
    QString file(const QString &name) const { return m_dir.filePath(name); }

    std::unique_ptr<DbFixture> m_db;
    std::unique_ptr<db::Database> m_alias;
    std::unique_ptr<db::Query> m_query;
    QTemporaryDir m_dir;
};

void tst_ExportXlsx::writerTypesCellsByFieldType()
{
    // GIVEN a query with a whole number, a number, a date-time and two texts, one labelled column
    insertRows();
    m_query->open();
    // Only column 0 gets a display label, so the header expected below mixes the label "Código"
    // with raw field names for the other columns.
    m_query->field(0).setDisplayLabel(QStringLiteral("Código"));
    m_query->next(); // the export starts at the first row whatever the current one

    // WHEN it goes through the writer
    writeQueryWorkbook(*m_query, file(QStringLiteral("writer.xlsx")));

    // THEN the sheet holds the display names, then cells typed by the field's type
    const xlsxtest::Workbook book = xlsxtest::read(file(QStringLiteral("writer.xlsx")));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.sheetNames, QStringList{QStringLiteral("Relatório")});
    QCOMPARE(book.rows.size(), 4);
    QCOMPARE(rowTexts(book, 0), (QStringList{"s:Código", "s:PESO", "s:DATA", "s:NOME", "s:TEXTO"}));
    QCOMPARE(rowTexts(book, 1),
             (QStringList{"i:7", "n:12.5", "d:2026-12-16T13:45:10", "s:Parafuso sextavado M8", "s:1,5"}));
    // a null number is 0; a null text writes nothing; a text that reads as a number stays text
    QCOMPARE(rowTexts(book, 2), (QStringList{"i:8", "i:0", "d:2026-01-05T00:00:00", ":", "s:3"}));
    // a null date is the zero day, serial 0
    QCOMPARE(rowTexts(book, 3), (QStringList{"i:9", "n:-0.25", "t:00:00:00", "s:Arruela", "s:abc"}));
    // C2 holds a date with a time and C3 a date at midnight, so the expected number format follows
    // whether the cell's time part is zero.
    QCOMPARE(book.numberFormats.value(QStringLiteral("C2")), QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    QCOMPARE(book.numberFormats.value(QStringLiteral("C3")), QStringLiteral("dd/mm/yyyy"));
    // only the date column is given a width
    QCOMPARE(book.columnWidths.keys(), QStringList{QStringLiteral("C")});
    // The writer walks every row, so it leaves the query at its end.
    QVERIFY(m_query->eof());
}

// The writer still writes the header row when the query returns no rows. The third argument is the
// same empty-sheet count that writerAppendsEmptySheets varies.
void tst_ExportXlsx::writerEmptyQueryGivesHeaderOnly()
{
    m_query->open();
    writeQueryWorkbook(*m_query, file(QStringLiteral("empty.xlsx")), 1);
    const xlsxtest::Workbook book = xlsxtest::read(file(QStringLiteral("empty.xlsx")));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.rows.size(), 1);
    QCOMPARE(rowTexts(book, 0), (QStringList{"s:CODIGO", "s:PESO", "s:DATA", "s:NOME", "s:TEXTO"}));
}

// emptySheets is the number of blank sheets added after "Relatório". They are named Sheet2, Sheet3
// and so on, by position.
void tst_ExportXlsx::writerAppendsEmptySheets_data()
{
    QTest::addColumn<int>("emptySheets");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("first export of a carrier") << 1 << QStringList{"Relatório", "Sheet2"};
    QTest::newRow("second export of a carrier") << 2 << QStringList{"Relatório", "Sheet2", "Sheet3"};
}

void tst_ExportXlsx::writerAppendsEmptySheets()
{
    QFETCH(int, emptySheets);
    QFETCH(QStringList, names);
    insertRows();
    m_query->open();
    writeQueryWorkbook(*m_query, file(QStringLiteral("sheets.xlsx")), emptySheets);
    const xlsxtest::Workbook book = xlsxtest::read(file(QStringLiteral("sheets.xlsx")));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.sheetNames, names);
    QCOMPARE(book.rows.size(), 4); // the data stay on the first sheet
}

// PESO is labelled so that its header is wider than its values. The label is 17 characters, so the
// expected width is 17 + 3 = 20.
void tst_ExportXlsx::programTypesCellsByText()
{
    insertRows();
    m_query->open();
    m_query->field(1).setDisplayLabel(QStringLiteral("Peso líquido (kg)"));
    // A column count of 0 exports every column, as programTakesFirstColumns checks.
    writeProgramWorkbook(*m_query, file(QStringLiteral("program.xlsx")), 0);
    const xlsxtest::Workbook book = xlsxtest::read(file(QStringLiteral("program.xlsx")));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.sheetNames.size(), 1);
    QCOMPARE(rowTexts(book, 0),
             (QStringList{"s:CODIGO", "s:Peso líquido (kg)", "s:DATA", "s:NOME", "s:TEXTO"}));
    // "1,5" reads as a number under the Brazilian format, "3" too
    QCOMPARE(rowTexts(book, 1),
             (QStringList{"i:7", "n:12.5", "d:2026-12-16T13:45:10", "s:Parafuso sextavado M8", "n:1.5"}));
    // null fields write nothing
    QCOMPARE(rowTexts(book, 2), (QStringList{"i:8", ":", "d:2026-01-05T00:00:00", ":", "i:3"}));
    QCOMPARE(rowTexts(book, 3), (QStringList{"i:9", "n:-0.25", ":", "s:Arruela", "s:abc"}));
    // widths: a value's length + 10 where it is wider than the column ("16/12/2026 13:45:10",
    // "Parafuso sextavado M8"); narrow columns keep Excel's default
    QCOMPARE(int(book.columnWidths.value(QStringLiteral("B"))), 20); // the header's length + 3
    // "16/12/2026 13:45:10" is 19 characters, 19 + 10 = 29; "Parafuso sextavado M8" in D is 21
    // characters, 21 + 10 = 31. Column A holds only "CODIGO" and single digits, so it gets no
    // width.
    QCOMPARE(int(book.columnWidths.value(QStringLiteral("C"))), 29);
    QCOMPARE(int(book.columnWidths.value(QStringLiteral("D"))), 31);
    QVERIFY(!book.columnWidths.contains(QStringLiteral("A")));
    QVERIFY(m_query->eof());
}

// Unlike the writer, the program export writes no header for an empty query. The sheet exists but
// has no rows at all.
void tst_ExportXlsx::programEmptyQueryGivesEmptySheet()
{
    m_query->open();
    writeProgramWorkbook(*m_query, file(QStringLiteral("empty.xlsx")), 0);
    const xlsxtest::Workbook book = xlsxtest::read(file(QStringLiteral("empty.xlsx")));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.sheetNames.size(), 1);
    QVERIFY(book.rows.isEmpty());
}

// columnCount is the number of leading columns taken. Both 0 and any count above the query's five
// mean all columns.
void tst_ExportXlsx::programTakesFirstColumns_data()
{
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<QStringList>("header");
    QTest::newRow("0 takes every column")
        << 0 << QStringList{"s:CODIGO", "s:PESO", "s:DATA", "s:NOME", "s:TEXTO"};
    QTest::newRow("2 takes the first two") << 2 << QStringList{"s:CODIGO", "s:PESO"};
    QTest::newRow("more than the query has takes every column")
        << 9 << QStringList{"s:CODIGO", "s:PESO", "s:DATA", "s:NOME", "s:TEXTO"};
}

void tst_ExportXlsx::programTakesFirstColumns()
{
    QFETCH(int, columnCount);
    QFETCH(QStringList, header);
    insertRows();
    // TEXTO is given a long alias and then relabelled "TEXTO" on field 4. The header therefore
    // shows the display label, not the field name.
    m_query->setSql(
        QStringLiteral("SELECT CODIGO, PESO, DATA, NOME, TEXTO AS TEXTO_DO_ITEM_LONGO FROM VELDA.ITENS"));
    m_query->open();
    m_query->field(4).setDisplayLabel(QStringLiteral("TEXTO"));
    writeProgramWorkbook(*m_query, file(QStringLiteral("columns.xlsx")), columnCount);
    const xlsxtest::Workbook book = xlsxtest::read(file(QStringLiteral("columns.xlsx")));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(rowTexts(book, 0), header);
    QCOMPARE(book.rows.size(), 4);
    // Data rows are cut to the same number of columns as the header, not only the header row.
    QCOMPARE(book.rows.at(1).size(), header.size());
}

// The output folder does not exist, so opening the file fails. Each export must report this as
// ExportError and leave no file at the path.
void tst_ExportXlsx::unwritableFileThrows()
{
    m_query->open();
    const QString missingFolder = file(QStringLiteral("no such folder/x.xlsx"));
    QVERIFY_THROWS_EXCEPTION(ExportError, writeQueryWorkbook(*m_query, missingFolder));
    QVERIFY_THROWS_EXCEPTION(ExportError, writeProgramWorkbook(*m_query, missingFolder));
    QVERIFY(!QFileInfo::exists(missingFolder));
}

// Each row names a C library locale, with the decimal separator that printf writes under it. The
// pt_BR row needs that locale to be installed on the machine.
void tst_ExportXlsx::numbersKeepDecimalPointUnderAnyLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("decimalPoint");
    QTest::newRow("C") << "C.UTF-8"
                       << ".";
    QTest::newRow("Brazilian session: the C library writes a decimal comma") << "pt_BR.UTF-8"
                                                                             << ",";
}

void tst_ExportXlsx::numbersKeepDecimalPointUnderAnyLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, decimalPoint);
    // GIVEN the process locale of a session, as QApplication applies it from LANG
    const QByteArray previous = std::setlocale(LC_ALL, nullptr);
    const auto restore = qScopeGuard([&] { std::setlocale(LC_ALL, previous.constData()); });
    QVERIFY2(std::setlocale(LC_ALL, locale.toLatin1().constData()),
             qPrintable(locale + QStringLiteral(" is not installed: scripts/setup generates it")));
    char formatted[32];
    // This checks that the locale really took effect. Under pt_BR, "%g" of 1.5 gives "1,5", so the
    // export runs where the C library writes decimal commas.
    std::snprintf(formatted, sizeof formatted, "%g", 1.5);
    QCOMPARE(QString::fromLatin1(formatted), QStringLiteral("1") + decimalPoint + QStringLiteral("5"));

    // WHEN numbers with fractions go through both exports
    m_db->exec(QStringLiteral(
        "INSERT INTO VELDA.ITENS VALUES (14627, 35.94, NULL, 'Parafuso sextavado M8', '1796,893')"));
    // With ORDER BY CODIGO, row 1 is code 2 (PESO -14627.5) and row 2 is code 14627 (PESO 35.94).
    // The TEXTO values are decimal-comma texts that the program export turns into numbers.
    m_db->exec(QStringLiteral("INSERT INTO VELDA.ITENS VALUES (2, -14627.5, NULL, NULL, '0,001')"));
    m_query->open();
    writeQueryWorkbook(*m_query, file(QStringLiteral("writer-locale.xlsx")));
    writeProgramWorkbook(*m_query, file(QStringLiteral("program-locale.xlsx")));

    // THEN a strict reader reads every number whole, margins and widths included
    for (const QString &name :
         {QStringLiteral("writer-locale.xlsx"), QStringLiteral("program-locale.xlsx")}) {
        const xlsxtest::Workbook book = xlsxtest::read(file(name));
        QVERIFY2(book.ok, qPrintable(name + QLatin1Char(' ') + book.error));
        QCOMPARE(book.rows.size(), 3);
        QCOMPARE(book.rows.at(1).at(1).value.toDouble(), -14627.5); // rows by CODIGO
        QCOMPARE(book.rows.at(2).at(0).value.toDouble(), 14627.0);
        QCOMPARE(book.rows.at(2).at(1).value.toDouble(), 35.94);
        const QString sheet = xlsxtest::part(file(name), QStringLiteral("xl/worksheets/sheet1.xml"));
        // The page margins are fractions, so they must be written with a point. The regex rejects
        // any attribute value or <v> element with digits followed by a comma.
        QVERIFY(sheet.contains(QStringLiteral("<pageMargins left=\"0.7\"")));
        QVERIFY2(!sheet.contains(QRegularExpression(QStringLiteral("=\"-?[0-9]+,[0-9]|<v>-?[0-9]+,"))),
                 qPrintable(sheet));
    }
    const xlsxtest::Workbook program = xlsxtest::read(file(QStringLiteral("program-locale.xlsx")));
    // Only the program export reads TEXTO as a number, so only its workbook is checked here.
    // "0,001" becomes 0.001 and "1796,893" becomes 1796.893.
    QCOMPARE(program.rows.at(1).at(4).value.toDouble(), 0.001);
    QCOMPARE(program.rows.at(2).at(4).value.toDouble(), 1796.893);
    // Column D is "Parafuso sextavado M8", 21 + 10 = 31. The width is read back whole, so it was
    // written with a point.
    QCOMPARE(int(program.columnWidths.value(QStringLiteral("D"))), 31); // a fraction in the file

    // AND the session's own number formatting is back after the export
    std::snprintf(formatted, sizeof formatted, "%g", 1.5);
    QCOMPARE(QString::fromLatin1(formatted), QStringLiteral("1") + decimalPoint + QStringLiteral("5"));
}

// Types and kinds are stored as ints because the QTest data columns are declared as int. The
// expected value is the number, the date text or the cell text, whichever the kind carries.
void tst_ExportXlsx::writerCellByDataType_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    const int number = int(ExportCell::Kind::Number), date = int(ExportCell::Kind::DateTime),
              text = int(ExportCell::Kind::Text), empty = int(ExportCell::Kind::Empty);
    QTest::newRow("float keeps its fraction") << "12.75" << int(db::DataType::Float) << number << "12.75";
    // Half to even sends 7.5 up to 8; 8.5 would also give 8.
    QTest::newRow("32-bit integer is rounded half to even")
        << "7.5" << int(db::DataType::Integer) << number << "8";
    QTest::newRow("null integer is 0") << "NULL" << int(db::DataType::Integer) << number << "0";
    QTest::newRow("date-time") << "TO_DATE('16/12/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS')"
                               << int(db::DataType::DateTime) << date << "2026-12-16T13:45:10.000";
    // An invalid QDateTime formats as an empty string, which is where the empty expected value
    // comes from.
    QTest::newRow("null date-time is invalid (the zero day)")
        << "NULL" << int(db::DataType::DateTime) << date << "";
    QTest::newRow("text that reads as a number stays text")
        << "'1,5'" << int(db::DataType::String) << text << "1,5";
    QTest::newRow("null text writes nothing") << "NULL" << int(db::DataType::String) << empty << "";
}

void tst_ExportXlsx::writerCellByDataType()
{
    QFETCH(QString, expression);
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    m_query->setSql(QStringLiteral("SELECT %1 AS V FROM dual").arg(expression));
    m_query->open();
    // the field as a dataset declaring this type sees the value
    const db::Field field(m_query.get(), 0, QStringLiteral("V"), db::DataType(type));
    const ExportCell cell = writerCell(field);
    QCOMPARE(int(cell.kind), kind);
    // Turns whichever member the kind fills into one string. One expected column can then cover
    // numbers, dates and text, for example 12.75 gives "12.75" and 8 gives "8".
    const QString got = cell.kind == ExportCell::Kind::Number     ? QString::number(cell.number)
                        : cell.kind == ExportCell::Kind::DateTime ? cell.dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                                                  : cell.text;
    QCOMPARE(got, expected);
}

// brazilian chooses between the pt_BR settings and the same settings with the separators swapped.
void tst_ExportXlsx::programCellByText_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("brazilian");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    const int number = int(ExportCell::Kind::Number), date = int(ExportCell::Kind::DateTime),
              text = int(ExportCell::Kind::Text), empty = int(ExportCell::Kind::Empty);
    QTest::newRow("decimal comma under the Brazilian format is a number")
        << "'1,5'" << true << number << "1.5";
    QTest::newRow("decimal comma under a decimal point format is text") << "'1,5'" << false << text << "1,5";
    QTest::newRow("thousands separator is not read") << "'1.234,5'" << true << text << "1.234,5";
    QTest::newRow("number field keeps its value") << "2.125" << true << number << "2.125";
    QTest::newRow("date text is a date") << "'05/01/2026'" << true << date << "2026-01-05T00:00:00.000";
    QTest::newRow("date-time field keeps its time")
        << "TO_DATE('16/12/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS')" << true << date
        << "2026-12-16T13:45:10.000";
    QTest::newRow("time alone stays text") << "'13:45'" << true << text << "13:45";
    QTest::newRow("impossible date stays text") << "'31/02/2026'" << true << text << "31/02/2026";
    QTest::newRow("plain text") << "'Parafuso'" << true << text << "Parafuso";
    QTest::newRow("null writes nothing") << "NULL" << true << empty << "";
}

void tst_ExportXlsx::programCellByText()
{
    QFETCH(QString, expression);
    QFETCH(bool, brazilian);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    m_query->setSql(QStringLiteral("SELECT %1 AS V FROM dual").arg(expression));
    m_query->open();
    format::FormatSettings fs = brazil();
    // Setting a point for decimals and a comma for thousands makes "1,5" stop reading as a number,
    // which the second data row expects.
    if (!brazilian) {
        fs.decimalSeparator = QLatin1Char('.');
        fs.thousandSeparator = QLatin1Char(',');
    }
    const ExportCell cell = programCell(m_query->field(0), fs);
    QCOMPARE(int(cell.kind), kind);
    const QString got = cell.kind == ExportCell::Kind::Number     ? QString::number(cell.number)
                        : cell.kind == ExportCell::Kind::DateTime ? cell.dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                                                  : cell.text;
    QCOMPARE(got, expected);
}

// shown is the widest text the DATA column displays. In the writer a null date displays as the
// zero day, 30/12/1899.
void tst_ExportXlsx::dateColumnsFitTheirText_data()
{
    QTest::addColumn<bool>("program");    // the program export, else the writer's
    QTest::addColumn<QStringList>("rows"); // DATA values as the database takes them ('' = null)
    QTest::addColumn<QString>("shown");    // the widest text the column shows
    QTest::newRow("writer, dates") << false << QStringList{"16/12/2026", "05/01/2026"} << "16/12/2026";
    QTest::newRow("writer, a date-time") << false << QStringList{"16/12/2026 13:45:10"}
                                         << "16/12/2026 13:45:10";
    QTest::newRow("writer, a date-time below dates") << false
                                                     << QStringList{"16/12/2026", "01/01/2027",
                                                                    "31/12/2026 23:59:59"}
                                                     << "31/12/2026 23:59:59";
    QTest::newRow("writer, a null date (the zero day)") << false << QStringList{""} << "30/12/1899";
    QTest::newRow("program, dates") << true << QStringList{"16/12/2026"} << "16/12/2026";
    QTest::newRow("program, a date-time") << true << QStringList{"16/12/2026 13:45:10"}
                                          << "16/12/2026 13:45:10";
}

void tst_ExportXlsx::dateColumnsFitTheirText()
{
    QFETCH(bool, program);
    QFETCH(QStringList, rows);
    QFETCH(QString, shown);
    // GIVEN dates in the DATA column, with a short header (the column's own header does not widen it)
    for (int i = 0; i < rows.size(); ++i) {
        const QString &value = rows.at(i);
        const QString format = value.contains(QLatin1Char(' ')) ? QStringLiteral("DD/MM/YYYY HH24:MI:SS")
                                                                : QStringLiteral("DD/MM/YYYY");
        m_db->exec(QStringLiteral("INSERT INTO VELDA.ITENS VALUES (%1, 1, %2, 'x', 'y')")
                       .arg(i)
                       .arg(value.isEmpty() ? QStringLiteral("NULL")
                                            : QStringLiteral("TO_DATE('%1', '%2')").arg(value, format)));
    }
    m_query->setSql(QStringLiteral("SELECT CODIGO, DATA FROM VELDA.ITENS ORDER BY CODIGO"));
    m_query->open();

    // WHEN the rows are written
    const QString name = file(QStringLiteral("dates.xlsx"));
    if (program)
        writeProgramWorkbook(*m_query, name, 0);
    else
        writeQueryWorkbook(*m_query, name);

    // THEN the date column has room for the text its format shows, a character either side; the
    // other column keeps the default width
    const xlsxtest::Workbook book = xlsxtest::read(name);
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.rows.size(), rows.size() + 1);
    const double width = book.columnWidths.value(QStringLiteral("B"));
    // The lower bound is the shown text plus one character on each side. The upper bound allows up
    // to 3 extra for the writer and 11 for the program export, which adds 10 to a value's length.
    // For example, "16/12/2026 13:45:10" is 19 characters, so the program's 29 lies between 21 and
    // 30.
    QVERIFY2(width >= shown.size() + 2, qPrintable(QStringLiteral("width %1 for \"%2\"").arg(width).arg(shown)));
    QVERIFY2(width <= shown.size() + (program ? 11 : 3), qPrintable(QString::number(width)));
    // Column A holds only the small CODIGO values, so neither export gives it a width.
    QVERIFY(!book.columnWidths.contains(QStringLiteral("A")));
}

// The rows fix these rules. The suffix is compared without regard to case, and only the file
// name's last suffix counts. A .pdf or .xlsx suffix is swapped for the target one, while any other
// suffix stays and the target suffix is added after it.
void tst_ExportXlsx::exportFileName_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pdf: no extension gets one") << true << "/tmp/divergencias"
                                                << "/tmp/divergencias.pdf";
    QTest::newRow("pdf: .pdf is kept") << true << "/tmp/d.pdf"
                                       << "/tmp/d.pdf";
    QTest::newRow("pdf: any case of .pdf is kept") << true << "/tmp/d.PdF"
                                                   << "/tmp/d.PdF";
    QTest::newRow("pdf: .xlsx is replaced") << true << "/tmp/d.xlsx"
                                            << "/tmp/d.pdf";
    QTest::newRow("pdf: .XLSX is replaced") << true << "/tmp/d.XLSX"
                                            << "/tmp/d.pdf";
    QTest::newRow("pdf: an unknown extension is kept") << true << "/tmp/d.2026"
                                                       << "/tmp/d.2026.pdf";
    QTest::newRow("pdf: .pdf inside the name is not an extension") << true << "/tmp/d.pdf.bak"
                                                                   << "/tmp/d.pdf.bak.pdf";
    QTest::newRow("pdf: .xlsx in a folder's name stays") << true << "/tmp/x.xlsx/d"
                                                         << "/tmp/x.xlsx/d.pdf";
    QTest::newRow("excel: no extension gets one") << false << "/tmp/divergencias"
                                                  << "/tmp/divergencias.xlsx";
    QTest::newRow("excel: .xlsx is kept") << false << "/tmp/d.xlsx"
                                          << "/tmp/d.xlsx";
    QTest::newRow("excel: .Xlsx is kept") << false << "/tmp/d.Xlsx"
                                          << "/tmp/d.Xlsx";
    QTest::newRow("excel: .pdf is replaced") << false << "/tmp/d.pdf"
                                             << "/tmp/d.xlsx";
    // A name made only of an extension is still replaced, so "/tmp/.pdf" becomes "/tmp/.xlsx".
    QTest::newRow("excel: a name that is all extension") << false << "/tmp/.pdf"
                                                         << "/tmp/.xlsx";
}

void tst_ExportXlsx::exportFileName()
{
    QFETCH(bool, pdf);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The :: prefix calls the free function exportFileName rather than this test slot of the same
    // name.
    QCOMPARE(::exportFileName(path, pdf ? ExportFormat::Pdf : ExportFormat::Spreadsheet), expected);
}

// The test runs with a core application only. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_ExportXlsx)
#include "tst_exportxlsx.moc"
