#pragma once
// The platform clock. Every sleep, wait and clock read of a module goes through it, so that the host can run
// the modules at real speed or on virtual time.
//
// Virtual time stands still while any attached thread runs and jumps to the earliest wake-up once every
// attached thread waits on the clock (a sleep, an event, a join or an idle scope). A one-hour flight then
// plays in seconds, and the same scenario gives the same passes every time.
#include <cstdint>

namespace os {

enum class ClockMode { Real, Virtual };

// Switches the mode and restarts the clock at 0. Only while no thread waits on the clock.
void SetClockMode(ClockMode mode);
ClockMode GetClockMode();

// Seconds since the clock was started (virtual or real).
double ClockSeconds();
// Milliseconds since the clock was started, as GetTickCount gives them.
uint32_t TickCount();

// Sleeps for the given milliseconds of platform time. Sleep(0) only yields.
void Sleep(uint32_t ms);

// The calling thread takes part in virtual time: while it runs, virtual time stands still. Threads started
// with os::Thread are attached from their creation; the host's gauge thread and tests attach themselves.
void AttachThread();
// Attaches the calling thread (the host's gauge thread) so that at every instant of virtual time it runs
// only after the other threads due then have gone back to waiting: it sees their work of that instant, and
// they see its own at their next wake-up, however the machine schedules them.
void AttachThreadRunningLast();
void DetachThread();
bool IsThreadAttached();

// Marks a blocking call outside the clock (a socket read, a pipe connect): virtual time may go on meanwhile.
class IdleScope {
 public:
  IdleScope();
  ~IdleScope();
  IdleScope(const IdleScope&) = delete;
  IdleScope& operator=(const IdleScope&) = delete;

 private:
  bool counted_;
};

// Virtual mode for the life of the scope, with the calling thread attached to run last at each instant, as the
// host's gauge thread does; real mode afterwards.
class VirtualClockScope {
 public:
  VirtualClockScope();
  ~VirtualClockScope();
  VirtualClockScope(const VirtualClockScope&) = delete;
  VirtualClockScope& operator=(const VirtualClockScope&) = delete;
};

}  // namespace os
