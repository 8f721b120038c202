#pragma once

#include <functional>

class QObject;

namespace controls {

/// Runs a handler of user code reached from one of the controls' events (key, focus, range) under
/// the application's guard: nothing may escape into Qt's event loop. Returns true when the handler
/// ended normally, false when it raised (the guard then reported or swallowed the error).
///
/// The library installs its application object's guard at start-up; until then, and in programs
/// without one, errors are logged as warnings and dropped.
bool runGuarded(QObject *sender, const std::function<void()> &handler);

using EventGuard = std::function<bool(QObject *sender, const std::function<void()> &handler)>;

/// Installs `guard` (an empty one restores the logging default) and returns the previous one.
EventGuard setEventGuard(EventGuard guard);

} // namespace controls
