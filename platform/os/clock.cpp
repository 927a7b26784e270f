#include "platform/os/clock.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <list>
#include <thread>

#include "platform/os/clock_core.h"

namespace os {
namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

struct Waiter {
  const std::function<bool()>* ready;
  int64_t deadline_ns;
  bool counted;
  bool last;           // due at an instant, woken only once the others due then wait again
  bool woken = false;  // made runnable by the thread that advanced time; already counted as running
};

struct Core {
  std::mutex mutex;
  std::condition_variable cv;
  ClockMode mode = ClockMode::Real;
  std::chrono::steady_clock::time_point real_start = std::chrono::steady_clock::now();
  int64_t virtual_ns = 0;
  int running = 0;  // attached threads that are not waiting on the clock
  std::list<Waiter*> waiters;
};

Core& core() {
  static Core c;
  return c;
}

thread_local bool t_counted = false;
thread_local bool t_last = false;

int64_t NowNs(Core& c) {
  if (c.mode == ClockMode::Virtual) return c.virtual_ns;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - c.real_start)
      .count();
}

// Virtual mode, lock held, nobody running: wake whoever can run, else move time to the earliest deadline.
void AdvanceIfIdle(Core& c) {
  if (c.running > 0) return;
  for (Waiter* w : c.waiters) {
    if (!w->woken && (*w->ready)()) {
      w->woken = true;
      if (w->counted) ++c.running;
      c.cv.notify_all();
      return;
    }
  }
  int64_t next = kNever;
  for (Waiter* w : c.waiters)
    if (!w->woken && w->deadline_ns < next) next = w->deadline_ns;
  if (next == kNever) return;  // everybody waits on something only another waiter could give
  if (next > c.virtual_ns) c.virtual_ns = next;
  // Threads due at the same instant would otherwise race, and which of them sees the other's work of that
  // instant would depend on the machine's load.
  bool any = false;
  for (bool last : {false, true}) {
    for (Waiter* w : c.waiters) {
      if (!w->woken && w->last == last && w->deadline_ns <= c.virtual_ns) {
        w->woken = true;
        any = true;
        if (w->counted) ++c.running;
      }
    }
    if (any) break;
  }
  c.cv.notify_all();
}

}  // namespace

namespace detail {

std::unique_lock<std::mutex> LockClock() { return std::unique_lock<std::mutex>(core().mutex); }

bool ClockWait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready, int64_t timeout_ms) {
  Core& c = core();
  if (ready()) return true;
  if (timeout_ms == 0) return false;
  const int64_t now = NowNs(c);
  const int64_t deadline = timeout_ms < 0 ? kNever : now + timeout_ms * 1'000'000;

  if (c.mode == ClockMode::Real) {
    while (!ready()) {
      if (deadline == kNever) {
        c.cv.wait(lock);
      } else {
        if (NowNs(c) >= deadline) break;
        c.cv.wait_until(lock, c.real_start + std::chrono::nanoseconds(deadline));
      }
    }
    return ready();
  }

  Waiter self{&ready, deadline, t_counted, t_last};
  c.waiters.push_back(&self);
  if (self.counted) --c.running;
  bool result = false;
  for (;;) {
    if (ready()) {
      result = true;
      break;
    }
    // A waiter whose time has come waits on until it is woken: the others due at that instant go first.
    AdvanceIfIdle(c);
    if (self.woken) {
      result = ready();
      break;
    }
    c.cv.wait(lock);
  }
  c.waiters.remove(&self);
  if (self.counted && !self.woken) ++c.running;
  c.cv.notify_all();
  return result;
}

void ClockNotify() {
  Core& c = core();
  if (c.mode == ClockMode::Virtual) AdvanceIfIdle(c);
  c.cv.notify_all();
}

void ThreadStarting() {
  if (core().mode == ClockMode::Virtual) ++core().running;
}

void ThreadEnded() {
  Core& c = core();
  if (t_counted) {
    t_counted = false;
    --c.running;
    ClockNotify();
  }
}

void ThreadStartFailed() {
  if (core().mode == ClockMode::Virtual) --core().running;
  ClockNotify();
}

void MarkCurrentThreadCounted() { t_counted = core().mode == ClockMode::Virtual; }

}  // namespace detail

void SetClockMode(ClockMode mode) {
  auto lock = detail::LockClock();
  Core& c = core();
  c.mode = mode;
  c.virtual_ns = 0;
  c.running = 0;
  c.real_start = std::chrono::steady_clock::now();
  t_counted = false;
  t_last = false;
}

ClockMode GetClockMode() {
  auto lock = detail::LockClock();
  return core().mode;
}

double ClockSeconds() {
  auto lock = detail::LockClock();
  return static_cast<double>(NowNs(core())) * 1e-9;
}

uint32_t TickCount() {
  auto lock = detail::LockClock();
  return static_cast<uint32_t>(NowNs(core()) / 1'000'000);
}

void Sleep(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  auto lock = detail::LockClock();
  static const std::function<bool()> never = [] { return false; };
  detail::ClockWait(lock, never, ms);
}

void AttachThread() {
  auto lock = detail::LockClock();
  if (t_counted || core().mode != ClockMode::Virtual) return;
  t_counted = true;
  ++core().running;
}

void AttachThreadRunningLast() {
  AttachThread();
  auto lock = detail::LockClock();
  t_last = t_counted;
}

void DetachThread() {
  auto lock = detail::LockClock();
  t_last = false;
  detail::ThreadEnded();
}

bool IsThreadAttached() { return t_counted; }

IdleScope::IdleScope() : counted_(false) {
  auto lock = detail::LockClock();
  if (t_counted) {
    counted_ = true;
    t_counted = false;
    --core().running;
    detail::ClockNotify();
  }
}

IdleScope::~IdleScope() {
  if (!counted_) return;
  auto lock = detail::LockClock();
  t_counted = true;
  ++core().running;
}

VirtualClockScope::VirtualClockScope() {
  SetClockMode(ClockMode::Virtual);
  AttachThreadRunningLast();
}

VirtualClockScope::~VirtualClockScope() {
  DetachThread();
  SetClockMode(ClockMode::Real);
}

}  // namespace os
