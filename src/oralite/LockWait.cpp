/*
 * Implements SQLite's busy handler for lock waits. For each retry, SQLite passes a count; the
 * handler adds up the back-off already slept, then either sleeps the next delay or gives up at the
 * timeout, telling the observer when a wait begins or times out. Shared atomics hold the timeout,
 * the one-per-action switch and the current action number.
 */
#include "LockWait.h"

#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

#include <algorithm>

namespace oralite {

namespace {

std::atomic<int> g_timeoutMs{10000};
std::atomic<bool> g_onePerAction{false};
// Starts at 1 so that a LockWaitState's 0 can mean no timed-out action.
std::atomic<std::uint64_t> g_action{1};

QMutex g_observerMutex;
LockWaitObserver &observer()
{
    static auto *current = new LockWaitObserver; // outlives static teardown
    return *current;
}

// Copies the observer under the lock and calls the copy after unlocking, so an observer may call
// setLockWaitObserver without deadlocking on the non-recursive mutex.
void notify(LockWaitEvent event)
{
    LockWaitObserver copy;
    {
        QMutexLocker lock(&g_observerMutex);
        copy = observer();
    }
    if (copy)
        copy(event);
}

// SQLite's own back-off: short sleeps first, so a lock held for a moment costs a moment.
constexpr int delaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int delayCount = int(sizeof delaysMs / sizeof delaysMs[0]);

// Count 3 gives 1+2+5 = 8 ms; count 14 gives the table's 328 ms plus 2×100 = 528 ms.
int waitedBeforeMs(int count)
{
    int total = 0;
    for (int i = 0; i < count && i < delayCount; ++i)
        total += delaysMs[i];
    if (count > delayCount)
        total += (count - delayCount) * delaysMs[delayCount - 1];
    return total;
}

} // namespace

LockWaitObserver setLockWaitObserver(LockWaitObserver next)
{
    QMutexLocker lock(&g_observerMutex);
    LockWaitObserver previous = std::move(observer());
    observer() = std::move(next);
    return previous;
}

void setOneLockWaitPerAction(bool on)
{
    g_onePerAction = on;
}

void newLockWaitAction()
{
    ++g_action;
}

int lockWaitTimeoutMs()
{
    return g_timeoutMs;
}

void setLockWaitTimeoutMs(int ms)
{
    g_timeoutMs = ms < 0 ? 0 : ms;
}

int lockWaitBusyHandler(void *arg, int count)
{
    auto *state = static_cast<LockWaitState *>(arg);
    const std::uint64_t action = g_action;
    if (g_onePerAction && state->spentInAction == action)
        return 0;
    if (count == 0)
        notify(LockWaitEvent::Begins);
    const int timeoutMs = g_timeoutMs;
    const int waitedMs = waitedBeforeMs(count);
    if (waitedMs >= timeoutMs) {
        state->spentInAction = action;
        notify(LockWaitEvent::TimedOut);
        return 0;
    }
    // Capping by the time left makes the last sleep end at the timeout.
    const int delayMs = std::min(count < delayCount ? delaysMs[count] : delaysMs[delayCount - 1],
                                 timeoutMs - waitedMs);
    sqlite3_sleep(delayMs);
    return 1;
}

} // namespace oralite
