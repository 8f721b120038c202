#pragma once

#include <functional>

namespace controls {

/// The system's default beep, made by the library's controls when they refuse input. Goes through
/// one replaceable handler so tests can count beeps instead of hearing them.
void Beep();

using BeepHandler = std::function<void()>;

/// Installs `handler` (an empty one restores QApplication::beep) and returns the previous one.
BeepHandler setBeepHandler(BeepHandler handler);

} // namespace controls
