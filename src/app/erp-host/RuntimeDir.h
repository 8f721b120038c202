#pragma once

#include <QString>

/// Gives Qt a runtime folder when the session has none (a headless run, a service, su): Qt wants
/// XDG_RUNTIME_DIR, a folder of the user's own with mode 0700, and warns on every start without it.
/// When XDG_RUNTIME_DIR is unset or empty, uses (creating it) "est11-runtime-<uid>" in the temporary
/// folder (TMPDIR, else /tmp) and sets XDG_RUNTIME_DIR to it; a folder of that name that is not the
/// user's own, not a folder, or a link is never used: a new private one is made beside it instead.
/// Returns the folder set, or an empty string when the variable was already set or nothing could be made.
/// Call before the application object is created.
QString provideRuntimeDir();
