#pragma once

#include "est11db_export.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace oralite {

// Waiting for another session's lock. A statement that needs a lock another session holds waits for
// it, up to a timeout, then fails with ORA-00054. A program with a user in front of it says so while
// the window does not answer, and waits once per user action: the statements that follow a wait that
// timed out (an error's translation, the clean-up after it) give up at once instead of freezing the
// window again.

enum class LockWaitEvent {
    Begins,  // a statement starts waiting (once per wait)
    TimedOut // the wait ended without the lock
};
using LockWaitObserver = std::function<void(LockWaitEvent)>;

/// Installs the process-wide observer of lock waits (called on the waiting statement's thread) and
/// returns the previous one; an empty one observes nothing.
EST11DB_EXPORT LockWaitObserver setLockWaitObserver(LockWaitObserver observer);

/// Off by default: every statement waits its full time. On: after a connection's wait timed out, its
/// next waits give up at once until newLockWaitAction().
EST11DB_EXPORT void setOneLockWaitPerAction(bool on);
/// A new user action begins: every connection waits again.
EST11DB_EXPORT void newLockWaitAction();

/// How long a statement waits for a lock, in milliseconds (10 s unless changed).
EST11DB_EXPORT int lockWaitTimeoutMs();
EST11DB_EXPORT void setLockWaitTimeoutMs(int ms);

/// A connection's part in the rules above.
struct LockWaitState
{
    std::uint64_t spentInAction = 0; // the action in which its wait timed out; 0: none
};

/// SQLite's busy handler for a connection (its argument is the connection's LockWaitState).
EST11DB_EXPORT int lockWaitBusyHandler(void *state, int count);

} // namespace oralite
