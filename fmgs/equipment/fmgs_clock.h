#pragma once
// cFMGS_Clock: the FMGC's UTC clock. While the DC essential bus is powered it takes the simulator's UTC on
// every pass of the update thread; without power it runs on by itself from the simulated time step, and it
// jumps back to the simulator's time when power returns.
#include <cstdint>

struct cFMGS_Root;

class cFMGS_Clock {
 public:
  // Simulator tokens of the UTC time.
  static constexpr int32_t kTokenSeconds = 5;
  static constexpr int32_t kTokenHour = 6;
  static constexpr int32_t kTokenMinute = 7;

  // The root is the module's (g_fmgsRoot) unless one is given.
  explicit cFMGS_Clock(cFMGS_Root* root = nullptr);

  // Every pass of the update thread: the time step from the root's frame timer, power from "DC_ESS_Avail".
  void Update();
  // One pass with a given time step (simulated seconds) and power state.
  void Advance(double dt, bool isPowered);

  cFMGS_Root* root;
  double seconds = 0.0;
  int32_t minutes = 0;
  int32_t hours = 0;
  uint8_t powered = 0;
};
