#pragma once

#include <QApplication>
#include <QCursor>

/// Shows the hourglass for its lifetime; the cursor comes back on every path out of the scope.
class Hourglass
{
public:
    Hourglass() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};
