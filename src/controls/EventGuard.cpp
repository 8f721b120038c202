/*
 * Runs the controls' event handlers through one replaceable guard. While no guard is installed,
 * the default catches any exception, logs a warning naming the sender and returns false.
 */
#include "controls/EventGuard.h"

#include <QDebug>
#include <QObject>

#include <exception>

namespace controls {

namespace {

EventGuard &installed()
{
    static EventGuard guard;
    return guard;
}

} // namespace

bool runGuarded(QObject *sender, const std::function<void()> &handler)
{
    // An installed guard's result is returned unchanged, so the guard alone decides how a thrown
    // error is handled.
    if (installed())
        return installed()(sender, handler);
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        qWarning() << "unhandled error in a control's handler of" << sender << ":" << e.what();
    } catch (...) {
        qWarning() << "unhandled error in a control's handler of" << sender;
    }
    return false;
}

EventGuard setEventGuard(EventGuard guard)
{
    EventGuard previous = std::move(installed());
    installed() = std::move(guard);
    return previous;
}

} // namespace controls
