#pragma once

#include <QApplication>
#include <QCursor>

namespace engine {

/// The hourglass for its lifetime (long layouts, sending pages); restored on every path out.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace engine
