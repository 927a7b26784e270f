#pragma once
// Threads, events and critical sections with the Windows semantics the modules rely on; every wait goes
// through the platform clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace os {

constexpr int64_t kInfinite = -1;

// A Windows-style event: manual or automatic reset, waited on with a timeout in platform milliseconds.
class Event {
 public:
  Event(bool manual_reset, bool initially_signalled);
  void Set();
  void Reset();
  // True when the event was signalled within the timeout (0: a test that does not block).
  bool Wait(int64_t timeout_ms);
  bool IsSignalled() { return Wait(0); }

 private:
  const bool manual_reset_;
  bool signalled_;  // guarded by the clock lock
};

// A re-entrant critical section (the owning thread may enter it again).
class CriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  bool TryEnter() { return mutex_.try_lock(); }
  // For std::lock_guard and std::unique_lock.
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex mutex_;
};

// A worker thread. It counts as running in virtual time from its start to its end; Join waits on the clock.
class Thread {
 public:
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the body; false when the thread could not be created.
  bool Start(std::function<void()> body);
  bool Running() const;
  // Waits for the body to return (at most timeout_ms of platform time); true when it has.
  bool Join(int64_t timeout_ms = kInfinite);
  bool Joinable() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  bool finished_ = true;  // guarded by the clock lock
};

// One lock for the whole process, whichever module calls: the drawing layer holds it around all that touches
// its font library's shared glyph caches, which the modules' drawing threads would otherwise use at once. It
// lives here, in the platform's one shared library, because each module links a drawing layer of its own.
std::mutex& ProcessFontLock();

}  // namespace os
