/*
 * Times code sections and gathers statistics on samples, in two tables that share only their index
 * range. Starting a slot stores the clock, and reading it gives the milliseconds since then
 * without ending the measurement. Samples reach the statistics only through addChronoSample; the
 * stopwatches do not feed them.
 */
#include "mapdeck/nd/chronos.h"

#include <mutex>

#include "mapdeck/nd/nd_log.h"
#include "platform/os/clock.h"

namespace mapdeck {

namespace {

struct Chrono {
  double start = 0, stop = 0, lastMs = 0;  // platform seconds
};

// One mutex covers both tables. It is not recursive, so no function here may call another of them
// while holding it.
std::mutex g_mutex;
Chrono g_chronos[kChronoSlots];
ChronoStats g_stats[kChronoSlots];

bool Valid(int n) { return n >= 0 && n < kChronoSlots; }

}  // namespace

void startChrono(int n) {
  if (!Valid(n)) {
    protoError(protoFormat("Error: startChrono wrong index: %d", n));
    return;
  }
  // The clock is read before the lock is taken, so waiting for the lock does not shift the
  // measured time.
  const double now = os::ClockSeconds();
  std::lock_guard lock(g_mutex);
  g_chronos[n].start = now;
}

void stopChrono(int n) {
  if (!Valid(n)) return;
  const double now = os::ClockSeconds();
  std::lock_guard lock(g_mutex);
  g_chronos[n].stop = now;
}

double getChronoMs(int n) {
  if (!Valid(n)) return 0.0;
  const double now = os::ClockSeconds();
  std::lock_guard lock(g_mutex);
  g_chronos[n].lastMs = (now - g_chronos[n].start) * 1000.0;
  return g_chronos[n].lastMs;
}

double stopChronoMs(int n) {
  stopChrono(n);
  return getChronoMs(n);
}

void addChronoSample(unsigned char filter, double sample, int n) {
  if (!Valid(n)) return;
  std::lock_guard lock(g_mutex);
  ChronoStats& s = g_stats[n];
  auto accept = [&] {
    s.sum += sample;
    s.count += 1;
    if (s.count == 1) {
      s.min = s.max = sample;
    } else {
      if (sample < s.min) s.min = sample;
      if (sample > s.max) s.max = sample;
    }
  };
  // Unfiltered samples change only the sum and the count, not the extremes.
  if (filter != 1) {
    s.sum += sample;
    s.count += 1;
    return;
  }
  if (s.count < 6) {
    accept();
    return;
  }
  // The mean covers accepted samples only, so outliers cannot widen the window. With a mean of 10,
  // a sample of 18 passes and one of 20 is rejected.
  s.average = s.sum / s.count;
  if (sample > 0.1 * s.average && sample < 1.9 * s.average) {
    accept();
    return;
  }
  if (s.rejected == 0) s.rejectedMin = s.rejectedMax = sample;
  s.rejected += 1;
  if (sample < s.rejectedMin) s.rejectedMin = sample;
  if (sample > s.rejectedMax) s.rejectedMax = sample;
}

double getChronoAverage(int n) {
  if (!Valid(n)) return 0.0;
  std::lock_guard lock(g_mutex);
  ChronoStats& s = g_stats[n];
  s.average = s.count ? s.sum / s.count : 0.0;
  return s.average;
}

ChronoStats getChronoStats(int n) {
  if (!Valid(n)) return {};
  std::lock_guard lock(g_mutex);
  // A copy; its average is the one last computed, so call getChronoAverage first for a current
  // mean.
  return g_stats[n];
}

void resetChronoStats(int n) {
  if (!Valid(n)) return;
  std::lock_guard lock(g_mutex);
  g_stats[n] = ChronoStats{};
}

void resetAllChronoStats() {
  std::lock_guard lock(g_mutex);
  for (ChronoStats& s : g_stats) s = ChronoStats{};
}

}  // namespace mapdeck
