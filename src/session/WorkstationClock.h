#pragma once

#include <QDateTime>

#include <functional>

namespace est11 {

/// The workstation's clock, as the window routine compares it with the server's and the report window
/// dates its fields; tests replace it to pin the local time.
std::function<QDateTime()> &workstationClock();

} // namespace est11
