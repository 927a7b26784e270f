/*
 * Builds events and worker threads on the one clock lock: state changes under it, and waits go
 * through ClockWait with a predicate. Setting an event or ending a thread therefore notifies the
 * clock after changing the flag.
 */
#include "platform/os/sync.h"

#include <system_error>

#include "platform/os/clock_core.h"

namespace os {

Event::Event(bool manual_reset, bool initially_signalled)
    : manual_reset_(manual_reset), signalled_(initially_signalled) {}

void Event::Set() {
  auto lock = detail::LockClock();
  signalled_ = true;
  detail::ClockNotify();
}

void Event::Reset() {
  auto lock = detail::LockClock();
  signalled_ = false;
}

bool Event::Wait(int64_t timeout_ms) {
  auto lock = detail::LockClock();
  const bool got = detail::ClockWait(
      lock, [this] { return signalled_; }, timeout_ms);
  // An automatic-reset event is consumed while the lock is still held, so one Set lets only one
  // waiter through.
  if (got && !manual_reset_) signalled_ = false;
  return got;
}

Thread::~Thread() {
  if (thread_.joinable()) Join();
}

bool Thread::Start(std::function<void()> body) {
  // A finished thread stays joinable until Join, so it must be joined before the object can be
  // started again.
  if (thread_.joinable()) return false;
  auto lock = detail::LockClock();
  finished_ = false;
  // Announced before the thread exists; if creation throws, ThreadStartFailed is called in place
  // of the ThreadEnded the body would have reached.
  detail::ThreadStarting();
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      detail::MarkCurrentThreadCounted();
      body();
      auto end_lock = detail::LockClock();
      finished_ = true;
      detail::ThreadEnded();
      detail::ClockNotify();
    });
  } catch (const std::system_error&) {
    finished_ = true;
    detail::ThreadStartFailed();
    return false;
  }
  return true;
}

bool Thread::Running() const {
  auto lock = detail::LockClock();
  return thread_.joinable() && !finished_;
}

bool Thread::Join(int64_t timeout_ms) {
  if (!thread_.joinable()) return true;
  {
    auto lock = detail::LockClock();
    if (!detail::ClockWait(
            lock, [this] { return finished_; }, timeout_ms))
      return false;
  }
  // Reached with the clock lock released. The body has already set finished_, so only the thread's
  // last teardown remains to wait for.
  thread_.join();
  return true;
}

std::mutex& ProcessFontLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace os
