/*
 * Tests the format library's Delphi-style formatting and parsing of numbers and dates.
 * initTestCase makes pt_BR both the default QLocale and FormatSettings::current(), so every call
 * made without explicit settings expects comma decimals and dot grouping; only publishedExamples
 * passes its own settings. Each test is a data-driven pair: the _data slot builds named rows, and
 * the test slot fetches a row and compares the result of one call. QTEST_APPLESS_MAIN runs them
 * without an application object.
 */
#include "format/DateTime.h"
#include "format/DayCount.h"
#include "format/FormatFloat.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

using format::FormatSettings;

namespace {

// The separators of the Delphi documentation's examples (United States).
FormatSettings usSettings()
{
    FormatSettings fs;
    // Only the separators are set, as the published examples need no other field.
    fs.decimalSeparator = u'.';
    fs.thousandSeparator = u',';
    return fs;
}

FormatSettings brSettings()
{
    return FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

} // namespace

class tst_FormatFloat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This must run before any slot, because the later tests call without settings and so
        // depend on current() holding pt_BR.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        FormatSettings::current() = brSettings();
    }

    void settingsFromLocale()
    {
        const FormatSettings br = brSettings();
        QCOMPARE(br.decimalSeparator, QChar(u','));
        QCOMPARE(br.thousandSeparator, QChar(u'.'));
        // The short date format uses Delphi's notation, with lowercase mm for the month, rather
        // than Qt's.
        QCOMPARE(br.shortDateFormat, QStringLiteral("dd/mm/yyyy"));
        const FormatSettings us =
            FormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(us.decimalSeparator, QChar(u'.'));
        QCOMPARE(us.thousandSeparator, QChar(u','));
    }

    // The table of the Delphi documentation, with its United States separators.
    void publishedExamples_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        const struct
        {
            const char *format;
            // There is one expected result per entry of values[], in the same order, so each
            // format yields four rows and 36 in all.
            const char *results[4]; // 1234, -1234, 0.5, 0
        } table[] = {
            {"", {"1234", "-1234", "0.5", "0"}},
            {"0", {"1234", "-1234", "1", "0"}},
            {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
            {"#.##", {"1234", "-1234", ".5", ""}},
            {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
            {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
            {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
            {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
            {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
        };
        const double values[4] = {1234, -1234, 0.5, 0};
        for (const auto &row : table) {
            // Row names come from %g, for example "\"0.00\" of -1234".
            for (int k = 0; k < 4; ++k)
                QTest::addRow("\"%s\" of %g", row.format, values[k])
                    << QString::fromLatin1(row.format) << values[k] << QString::fromLatin1(row.results[k]);
        }
    }
    void publishedExamples()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // The US separators are passed explicitly, so these rows do not depend on the pt_BR
        // current settings.
        QCOMPARE(format::FormatFloat(format, value, usSettings()), expected);
    }

    // The formats the report layouts use, and the finer rules, with pt_BR separators.
    void rules_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("4 decimals grouped") << "#,0.0000;-#,0.0000" << 1234567.891 << "1.234.567,8910";
        QTest::newRow("4 decimals negative section") << "#,0.0000;-#,0.0000" << -0.5 << "-0,5000";
        // The percent sign is copied as text and the value is not multiplied by 100, so 2.5 shows
        // as 2,50% and not 250,00%.
        QTest::newRow("percent is a literal, no scaling") << "#,0.00%;-#,0.00%" << 2.5 << "2,50%";
        QTest::newRow("percent negative") << "#,0.00%;-#,0.00%" << -1234.567 << "-1.234,57%";
        // A comma anywhere in the format, even at the end with no digit after it, turns grouping
        // on: 1234567 groups to 1.234.567, and -1234.5 rounds half away from zero to -1235 and
        // shows as -1.235.
        QTest::newRow("comma at the end groups") << "0,;-0," << 1234567.0 << "1.234.567";
        QTest::newRow("comma at the end, negative, rounded") << "0,;-0," << -1234.5 << "-1.235";
        QTest::newRow("trailing literals in negative section")
            << "#,0.000;-#,0.000 -" << -1234.5 << "-1.234,500 -";
        QTest::newRow("trailing literals, positive") << "#,0.000;-#,0.000 -" << 1234.5 << "1.234,500";
        // 2.675 is stored as a double slightly below 2.675, so plain binary rounding would give
        // 2,67; these rows require the decimal to be rounded as written, away from zero.
        QTest::newRow("half away from zero, positive") << "0.00" << 2.675 << "2,68";
        QTest::newRow("half away from zero, negative") << "0.00" << -2.675 << "-2,68";
        QTest::newRow("half away from zero, integer") << "0" << 2.5 << "3";
        // Rounding 999999.995 to two places carries through every nine, which adds a digit and a
        // group separator.
        QTest::newRow("carry through nines") << "#,0.00" << 999999.995 << "1.000.000,00";
        // The section is chosen after rounding: -0.001 becomes 0.00, so the zero section wins over
        // the negative one, and with a single section the minus sign is dropped.
        QTest::newRow("rounding to zero uses zero section") << "0.00;(0.00);Zero" << -0.001 << "Zero";
        QTest::newRow("rounding to zero drops the sign") << "0.00" << -0.001 << "0,00";
        QTest::newRow("empty negative section uses positive with sign") << "0.0;;nada" << -3.25 << "-3,3";
        // Quoted text is copied as is, including a semicolon that would otherwise split the
        // sections.
        QTest::newRow("quoted text is literal") << "\"R$ \"#,0.00\";\"" << 1500.0 << "R$ 1.500,00;";
        QTest::newRow("single quotes, digits inside kept") << "'0#.,'0" << 7.0 << "0#.,7";
        QTest::newRow("literals between digits") << "00-00" << 1234.0 << "12-34";
        QTest::newRow("leading zeros from format") << "00000" << 42.0 << "00042";
        QTest::newRow("hashes drop trailing zeros") << "0.0##" << 1.5 << "1,5";
        QTest::newRow("zeros keep trailing zeros") << "0.000" << 1.5 << "1,500";
        // Integer digits beyond the placeholders are all printed at the first one and never cut.
        QTest::newRow("excess integer digits at the first place") << "0.0" << 123456.0 << "123456,0";
        QTest::newRow("no decimal point shown without decimals") << "0.##" << 3.0 << "3";
        QTest::newRow("exponent of small value") << "0.00E+00" << 0.000123 << "1,23E-04";
        QTest::newRow("general format for an empty section") << ";0" << 12.5 << "12,5";
        // Past 18 integer digits the format is ignored and the general form is used.
        QTest::newRow("general above 18 integer digits") << "0" << 1e20 << "1E20";
        // As a double, 0.1 + 0.2 is slightly above 0.3, yet ten decimals must still show
        // 0,3000000000.
        QTest::newRow("binary noise hidden") << "0.0000000000" << (0.1 + 0.2) << "0,3000000000";
    }
    void rules()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(format::FormatFloat(format, value), expected);
    }

    void floatToStr_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << 1234.0 << "1234";
        QTest::newRow("decimal comma") << -12.5 << "-12,5";
        // Output is limited to 15 significant digits, so 2/3 rounds its last shown digit up.
        QTest::newRow("15 significant digits") << (2.0 / 3.0) << "0,666666666666667";
        QTest::newRow("binary noise hidden") << (0.1 + 0.2) << "0,3";
        // Fixed notation holds down to 0.0001 and up to 15 integer digits; 0.00001 and 1e15 switch
        // to the E form with an unpadded exponent.
        QTest::newRow("0.0001 stays fixed") << 0.0001 << "0,0001";
        QTest::newRow("0.00001 goes scientific") << 0.00001 << "1E-5";
        QTest::newRow("small with decimals") << 1.5e-7 << "1,5E-7";
        QTest::newRow("15 integer digits fixed") << 999999999999999.0 << "999999999999999";
        QTest::newRow("16 integer digits scientific") << 1e15 << "1E15";
        // Negative zero prints without its sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "INF";
    }
    void floatToStr()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(format::FloatToStr(value), expected);
    }

    void floatToStrFixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2 decimals") << 1234.5 << 2 << false << "1234,50";
        QTest::newRow("2 decimals grouped") << 1234.5 << 2 << true << "1.234,50";
        QTest::newRow("zero") << 0.0 << 2 << false << "0,00";
        QTest::newRow("no decimals rounds half away") << -2.5 << 0 << false << "-3";
        QTest::newRow("typed decimal rounds as typed") << 2.675 << 2 << false << "2,68";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already
        // 9007199254740992; every one of those digits must be printed, not a 15-digit rounding.
        QTest::newRow("large integer keeps every digit")
            << 9007199254740993.0 << 0 << true << "9.007.199.254.740.992";
        // At two decimals -0.001 rounds to zero, and the sign goes with it.
        QTest::newRow("small negative rounds to unsigned zero") << -0.001 << 2 << false << "0,00";
        QTest::newRow("grouping of millions") << -1234567.891 << 3 << true << "-1.234.567,891";
    }
    void floatToStrFixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, thousands);
        QFETCH(QString, expected);
        QCOMPARE(format::FloatToStrFixed(value, decimals, thousands), expected);
    }

    void tryStrToFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal comma") << "1234,56" << true << 1234.56;
        QTest::newRow("sign and blanks") << "  -12,5 " << true << -12.5;
        QTest::newRow("separator last") << "0," << true << 0.0;
        QTest::newRow("separator first") << ",5" << true << 0.5;
        QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
        QTest::newRow("full stop is not the separator") << "1.5" << false << 0.0;
        // Grouping separators are refused on input, and under pt_BR the full stop is not the
        // decimal separator.
        QTest::newRow("thousands separator refused") << "1.234,5" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("exponent without digits") << "1E" << false << 0.0;
    }
    void tryStrToFloat()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        // The value -99 marks an untouched output, so a failed parse must leave out as it was.
        double out = -99;
        QCOMPARE(format::TryStrToFloat(text, out), ok);
        QCOMPARE(out, ok ? expected : -99.0);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        // The 45 ms here shows as "045" under zzz.
        const QDateTime afternoon(QDate(2026, 3, 5), QTime(14, 7, 9, 45));
        const QDateTime midnight(QDate(2026, 12, 16), QTime(0, 0));
        QTest::newRow("short date") << "dd/mm/yyyy" << afternoon << "05/03/2026";
        QTest::newRow("unpadded") << "d/m/yy" << afternoon << "5/3/26";
        QTest::newRow("time with n for minutes") << "hh:nn:ss" << afternoon << "14:07:09";
        // After an hour field, mm means minutes rather than the month.
        QTest::newRow("m after h means minutes") << "hh:mm" << afternoon << "14:07";
        QTest::newRow("milliseconds") << "ss.zzz" << afternoon << "09.045";
        QTest::newRow("12-hour clock") << "h:nn am/pm" << afternoon << "2:07 pm";
        QTest::newRow("quoted literal") << "'dia' dd" << afternoon << "dia 05";
        // "c" gives the short date plus the time, and it drops the time when that is exactly
        // midnight.
        QTest::newRow("c with time") << "c" << afternoon << "05/03/2026 14:07:09";
        QTest::newRow("c at midnight omits the time") << "c" << midnight << "16/12/2026";
        QTest::newRow("date and time") << "dd/mm/yyyy hh:nn" << midnight << "16/12/2026 00:00";
    }
    void dates()
    {
        QFETCH(QString, format);
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(format::FormatDateTime(format, value), expected);
    }

    void dateToStr()
    {
        QCOMPARE(format::DateToStr(QDate(2026, 1, 2)), QStringLiteral("02/01/2026"));
        QCOMPARE(format::DateTimeToStr(QDateTime(QDate(2026, 1, 2), QTime(0, 0))),
                 QStringLiteral("02/01/2026"));
        QCOMPARE(format::DateTimeToStr(QDateTime(QDate(2026, 1, 2), QTime(8, 30))),
                 QStringLiteral("02/01/2026 08:30:00"));
    }

    void readingDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDateTime>("expected");
        // The year is taken at run time, so the "no year" row follows the clock rather than a
        // fixed year.
        const int year = QDate::currentDate().year();
        QTest::newRow("short date") << "16/12/2026" << true
                                    << format::naiveDateTime(QDate(2026, 12, 16), QTime(0, 0));
        QTest::newRow("one-digit parts")
            << "5/3/2026" << true << format::naiveDateTime(QDate(2026, 3, 5), QTime(0, 0));
        // The two-digit 26 is expected to read as 2026.
        QTest::newRow("two-digit year near today")
            << "5/3/26" << true << format::naiveDateTime(QDate(2026, 3, 5), QTime(0, 0));
        QTest::newRow("no year is this year")
            << "5/3" << true << format::naiveDateTime(QDate(year, 3, 5), QTime(0, 0));
        QTest::newRow("with time") << "05/03/2026 14:07:09" << true
                                   << format::naiveDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
        QTest::newRow("with short time and pm")
            << "05/03/2026 2:07 PM" << true << format::naiveDateTime(QDate(2026, 3, 5), QTime(14, 7));
        // A time with no date lands on 1899-12-30, the zero day of the Delphi day count tested
        // below.
        QTest::newRow("time alone is on the zero day")
            << "08:30" << true << format::naiveDateTime(QDate(1899, 12, 30), QTime(8, 30));
        QTest::newRow("no such day") << "31/02/2026" << false << QDateTime();
        // Under dd/mm the 16 is read as a month and refused.
        QTest::newRow("month first is wrong") << "12/16/2026" << false << QDateTime();
        QTest::newRow("a number is not a date") << "1234,5" << false << QDateTime();
        QTest::newRow("letters") << "ab/cd/efgh" << false << QDateTime();
        QTest::newRow("bad time") << "05/03/2026 25:00" << false << QDateTime();
    }
    void readingDates()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDateTime, expected);
        QDateTime out;
        QCOMPARE(format::TryStrToDateTime(text, out), ok);
        // Failed rows expect an invalid QDateTime, so after a failed parse out must still be
        // invalid.
        QCOMPARE(out, expected);
        // Only rows that hold a date alone are also checked through TryStrToDate; rows with a time
        // and the zero-day row are skipped.
        if (ok && expected.time() == QTime(0, 0) && expected.date().year() > 1899) {
            QDate date;
            QVERIFY(format::TryStrToDate(text, date));
            QCOMPARE(date, expected.date());
        }
    }

    void delphiDateTime_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QDateTime>("value");
        // Days count from 1899-12-30, with the fraction as the time of day: 2.25 is two days on,
        // 1900-01-01, plus a quarter day, 06:00.
        QTest::newRow("epoch") << 0.0 << format::naiveDateTime(QDate(1899, 12, 30), QTime(0, 0));
        QTest::newRow("day 2 at 6 o'clock") << 2.25 << format::naiveDateTime(QDate(1900, 1, 1), QTime(6, 0));
        // For negative values the whole part picks the day and the fraction still counts forward:
        // -1.25 is one day back, 1899-12-29, at 06:00, and not 18:00 on the day before.
        QTest::newRow("before the epoch the time counts forward")
            << -1.25 << format::naiveDateTime(QDate(1899, 12, 29), QTime(6, 0));
        QTest::newRow("a recent noon") << 46007.5 << format::naiveDateTime(QDate(2025, 12, 16), QTime(12, 0));
    }
    void delphiDateTime()
    {
        QFETCH(double, days);
        QFETCH(QDateTime, value);
        // Both directions are checked, so each row is a round trip.
        QCOMPARE(format::toDelphiDateTime(value), days);
        QCOMPARE(format::fromDelphiDateTime(days), value);
    }
};

QTEST_APPLESS_MAIN(tst_FormatFloat)
#include "tst_formatfloat.moc"
