/*
 * A replaceable local clock; by default, QDateTime::currentDateTime, created on first call.
 */
#include "session/WorkstationClock.h"

namespace est11 {

std::function<QDateTime()> &workstationClock()
{
    static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

} // namespace est11
