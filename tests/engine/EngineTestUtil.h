/*
 * Test helpers locate fixture files, pin number and date formatting to Brazilian Portuguese, and
 * turn a rendered PDF back into positioned words. renderToPdf builds a ReportDocument, writes it
 * with writePdf and passes the file to readPdf. readPdf runs pdftotext -bbox and parses its XML
 * into a PdfText. PdfText keeps the words in pdftotext's order, each with its page index, plus
 * each page's size in millimetres. Its queries filter that list by text or by page.
 */
#pragma once

#include "engine/Devices.h"
#include "engine/Report.h"
#include "engine/ReportDocument.h"
#include "format/FormatSettings.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <vector>

// Helpers shared by the engine's tests: fixtures, PDFs read back with pdftotext -bbox.
namespace enginetest {

inline QString fixture(const QString &name)
{
    // ENGINE_FIXTURES must be a string literal for this concatenation to compile; the file is not
    // checked to exist.
    return QStringLiteral(ENGINE_FIXTURES "/") + name;
}

/// Numbers and dates as a Brazilian workstation writes them.
inline void pinLocale()
{
    // Both the Qt default locale and the engine's current format settings are set, so both use the
    // same separators.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    format::FormatSettings::current() =
        format::FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

/// A word as pdftotext -bbox reports it, converted to millimetres from the page's top-left corner.
struct Word
{
    int page = 0; // 0-based
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PdfText
{
    std::vector<Word> words;
    std::vector<QSizeF> pagesMm;

    // A negative page matches every page; text must equal a whole word, so a phrase spanning words
    // never matches.
    std::vector<Word> find(const QString &text, int page = -1) const
    {
        std::vector<Word> out;
        for (const Word &w : words)
            if (w.text == text && (page < 0 || w.page == page))
                out.push_back(w);
        return out;
    }
    std::vector<Word> onPage(int page) const
    {
        std::vector<Word> out;
        for (const Word &w : words)
            if (w.page == page)
                out.push_back(w);
        return out;
    }
    // Words are joined with single spaces, so line breaks are lost.
    QString pageText(int page) const
    {
        QStringList parts;
        for (const Word &w : words)
            if (w.page == page)
                parts << w.text;
        return parts.join(QLatin1Char(' '));
    }
};

inline PdfText readPdf(const QString &pdfFile)
{
    PdfText out;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    // A timeout or a non-zero exit aborts the whole test run through qFatal, not just the current
    // test.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(pdfFile));
    QXmlStreamReader xml(p.readAllStandardOutput());
    // A 595.28 pt A4 width becomes 595.28 × 25.4 / 72 ≈ 210 mm.
    const double mmPerPt = 25.4 / 72.0;
    // A word seen before any page element would keep page -1.
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            ++page;
            out.pagesMm.push_back(QSizeF(a.value(QLatin1String("width")).toDouble() * mmPerPt,
                                         a.value(QLatin1String("height")).toDouble() * mmPerPt));
        } else if (xml.name() == QLatin1String("word")) {
            Word w;
            w.page = page;
            w.xMin = a.value(QLatin1String("xMin")).toDouble() * mmPerPt;
            w.yMin = a.value(QLatin1String("yMin")).toDouble() * mmPerPt;
            w.xMax = a.value(QLatin1String("xMax")).toDouble() * mmPerPt;
            w.yMax = a.value(QLatin1String("yMax")).toDouble() * mmPerPt;
            // readElementText consumes the word's end element, so the attributes are read first.
            w.text = xml.readElementText();
            out.words.push_back(w);
        }
    }
    return out;
}

/// Generates the report and writes it to a PDF in `dir`, returning what pdftotext reads in it.
inline PdfText renderToPdf(engine::Report &report, const QTemporaryDir &dir,
                           const QString &name = QStringLiteral("out.pdf"))
{
    engine::ReportDocument document(report);
    const QString file = dir.filePath(name);
    engine::writePdf(document, file);
    return readPdf(file);
}

} // namespace enginetest
