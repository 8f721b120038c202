#pragma once

class QWidget;

namespace controls {

/// Puts a window (and every window opened from it: its lists, file and print dialogs) under the
/// desktop's keyboard rules that Qt leaves to each widget:
/// - an Alt combination never types: it fires the window's accelerator for that letter, or nothing,
///   whatever control has the focus (a numeric edit would take Alt+E as an exponent);
/// - Esc with a drop-down list open closes the list only; the window's own Esc waits for the next one.
/// The rules are one filter on the application, installed on the first call; windows of the host
/// that were not put under them are left alone.
void followDesktopKeys(QWidget *window);

/// Removes the application's filter (the library's code is about to be unloaded while the host's
/// application object lives on); the next followDesktopKeys() installs it again.
void endDesktopKeys();

} // namespace controls
