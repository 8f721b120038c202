#pragma once

// A multi-page report with an outline for the preview window's tests and pictures: the engine's
// grouped fixture over rows held in memory.

#include "engine/DataPipeline.h"
#include "engine/Report.h"

#include <memory>

namespace previewtest {

/// About 50 rows fit a page; `rows` rows in groups of 60 ("A", "B", ...).
struct GroupedReport
{
    explicit GroupedReport(int rows = 400)
        : report(QStringLiteral(EST11_SOURCE_DIR "/tests/engine/fixtures/grouped.json")),
          pipeline({QStringLiteral("GRUPO"), QStringLiteral("CODIGO"), QStringLiteral("NOME"),
                    QStringLiteral("VALOR"), QStringLiteral("PESO")},
                   rows, [](qint64 row, int column) -> QVariant {
                       switch (column) {
                       case 0:
                           return QString(QChar(char16_t(u'A' + row / 60)));
                       case 1:
                           return double(row + 1);
                       case 2:
                           return QStringLiteral("Item%1").arg(row + 1);
                       default:
                           return 1.5 * double(row % 7);
                       }
                   })
    {
        report.setPipeline(QStringLiteral("rows"), &pipeline);
    }

    engine::Report report;
    engine::MemoryPipeline pipeline;
};

} // namespace previewtest
