/*
 * Turns successive readings of simulated time into intervals; the first pass stores one reading
 * twice, giving 0.
 */
#include "fmgs/core/frame_timer.h"

#include "fmgs/core/named_var.h"

void cFrameTimer::Update() {
  const double value = ReadModuleVar(kElapsedSimTimeToken);
  if (previous == -1.0) {
    now = value;
    previous = value;
  } else {
    previous = now;
    now = value;
  }
  lastInterval = Elapsed();
}

double cFrameTimer::Elapsed() const { return previous == -1.0 ? 0.0 : now - previous; }
