#pragma once
// Internal: the one lock and condition every clock-aware wait of the platform shares.
#include <cstdint>
#include <functional>
#include <mutex>

namespace os::detail {

std::unique_lock<std::mutex> LockClock();

// With the clock lock held: waits until ready() holds or timeout_ms of platform time passed (a negative
// timeout waits without limit). ready() is evaluated under the lock. Returns ready()'s last value.
bool ClockWait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready, int64_t timeout_ms);

// With the clock lock held: the state behind some ready() changed.
void ClockNotify();

// With the clock lock held: a thread that will count as running in virtual time starts (before it exists, so
// that time cannot jump between its creation and its first instruction), or a counted thread ends.
void ThreadStarting();
void ThreadEnded();
// With the clock lock held: a ThreadStarting whose thread could not be created.
void ThreadStartFailed();
// Marks the calling thread as counted (called first thing on the new thread).
void MarkCurrentThreadCounted();

}  // namespace os::detail
