/*
 * Plays the refusal beep through one replaceable handler kept in a function-local static, and uses
 * QApplication::beep while that handler is empty.
 */
#include "controls/Beep.h"

#include <QApplication>

namespace controls {

namespace {

BeepHandler &handler()
{
    static BeepHandler h;
    return h;
}

} // namespace

void Beep()
{
    if (handler())
        handler()();
    else
        QApplication::beep();
}

BeepHandler setBeepHandler(BeepHandler h)
{
    BeepHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace controls
