#pragma once

#include "oralite/LockWait.h"

namespace db {

// Waiting for another session's lock, as a program with a user in front of it drives it: the window
// shows the hourglass while a statement waits, and a user action waits once. The embedded database
// waits by itself; a server's lock waits are the server's (these then see nothing).
using oralite::LockWaitEvent;
using oralite::LockWaitObserver;
using oralite::newLockWaitAction;
using oralite::setLockWaitObserver;
using oralite::setOneLockWaitPerAction;

} // namespace db
