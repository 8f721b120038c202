// Line breaking of memos on the reference metrics.

#include "engine/TextMetrics.h"

#include <QGuiApplication>
#include <QTest>

using namespace engine;

class TestTextMetrics : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a text, a line width in mm and the lines expected from Arial 8.
    void wrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("mmWidth");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("short text stays on one line")
            << QStringLiteral("um dois") << 50.0 << QStringList{"um dois"};
        QTest::newRow("breaks at blanks")
            << QStringLiteral("um dois tres") << 12.0 << QStringList{"um dois", "tres"};
        QTest::newRow("empty lines are kept")
            << QStringLiteral("um\n\ndois") << 50.0 << QStringList{"um", "", "dois"};
        QTest::newRow("CR LF counts as one break")
            << QStringLiteral("um\r\ndois") << 50.0 << QStringList{"um", "dois"};
        QTest::newRow("a trailing break adds no line") << QStringLiteral("um\n") << 50.0 << QStringList{"um"};
        // 8 pt: "a" "p" "e" "d" "o" are 1.57 mm wide, "r" 0.94, "l" "i" 0.63, "x" 1.41, a blank 0.78
        QTest::newRow("a word wider than the line breaks between characters")
            << QStringLiteral("a paralelepipedo b") << 5.0
            << QStringList{"a", "par", "alel", "epi", "ped", "o b"};
        // An x is 1.41 mm wide: 35 of them take 49.35 mm, which fits in 50, and 36 would take
        // 50.76; so 17 lines of 35 hold 595 characters and the last 5 go on an 18th line.
        QTest::newRow("a 600-character word loses nothing")
            << QString(600, QLatin1Char('x')) << 50.0
            << (QStringList(17, QString(35, QLatin1Char('x'))) << QString(5, QLatin1Char('x')));
        // The break falls inside the word, and its last piece of three x's shares its line with
        // the word that follows instead of starting a line of its own.
        QTest::newRow("a long word's last piece goes on with the words after it")
            << QStringLiteral("xxxxxxxxxx um") << 10.0 << QStringList{"xxxxxxx", "xxx um"};
        // An x is 1.41 mm, wider than the 1 mm line, yet each line still takes one character.
        QTest::newRow("a character wider than the line still prints, one to a line")
            << QStringLiteral("xx") << 1.0 << QStringList{"x", "x"};
        // Each a is 1.57 mm, so two take 3.14 mm and fit in 3.5; every combining accent stays with
        // its letter.
        QTest::newRow("accented letters stay whole when a word breaks")
            << QStringLiteral("a\u0301a\u0301a\u0301") << 3.5 << QStringList{"a\u0301a\u0301", "a\u0301"};
        QTest::newRow("runs of blanks are kept")
            << QStringLiteral("um   dois") << 50.0 << QStringList{"um   dois"};
        // The two blanks at the start of the paragraph stay; the three at the break are dropped.
        QTest::newRow("blanks that open a paragraph are kept, those at a break go")
            << QStringLiteral("  um dois   tres") << 12.0 << QStringList{"  um dois", "tres"};
    }

    void wrap()
    {
        QFETCH(QString, text);
        QFETCH(double, mmWidth);
        QFETCH(QStringList, lines);
        // fontId turns the font spec into the id that wrap and width take.
        TextMetrics &metrics = TextMetrics::instance();
        const int font = metrics.fontId(FontSpec{QStringLiteral("Arial"), 8});
        QStringList got;
        for (const TextMetrics::Line &line : metrics.wrap(font, text, mmWidth))
            got << line.text;
        QCOMPARE(got, lines);
    }

    void arialHasItsDesignMetrics()
    {
        // Liberation Sans stands in for Arial with the same advance widths: "0" is 0.556 em (the
        // reference size is whole pixels at 1200 dpi, which moves advances by a few thousandths)
        TextMetrics &metrics = TextMetrics::instance();
        const int font = metrics.fontId(FontSpec{QStringLiteral("Arial"), 10});
        // One em of a 10 pt font in mm: 10 × 25.4 / 72 ≈ 3.528.
        const double em = 10 * 25.4 / 72;
        const double width = metrics.width(font, QStringLiteral("0000000000"));
        // Ten zeros should measure 10 × 0.5562 em ≈ 19.62 mm, to within 0.5%.
        QVERIFY2(qAbs(width / (10 * 0.5562 * em) - 1) < 0.005, qPrintable(QString::number(width / em)));
        // The ascent should be 0.905 em ≈ 3.19 mm, to within 0.02 mm.
        QVERIFY(qAbs(metrics.metrics(font).ascent - 0.905 * em) < 0.02);
    }
};

QTEST_MAIN(TestTextMetrics)
#include "tst_textmetrics.moc"
