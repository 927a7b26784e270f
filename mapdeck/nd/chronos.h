#pragma once
// 100 stopwatches on the platform clock and 100 sample statistics with an outlier filter, used to time the
// drawing and the background work. Each index belongs to one user; a slot is guarded by a lock of its own, so
// the gauge thread and the weather worker may share the table. Indices outside 0..99 are refused.
namespace mapdeck {

constexpr int kChronoSlots = 100;

void startChrono(int n);
void stopChrono(int n);
// Milliseconds from the slot's start to now (the stop value takes no part).
double getChronoMs(int n);
double stopChronoMs(int n);

struct ChronoStats {
  double sum = 0, average = 0;
  int count = 0, rejected = 0;
  double min = 0, max = 0, rejectedMin = 0, rejectedMax = 0;
};
// filter == 1 drops samples outside (0.1, 1.9) x average from the 7th accepted sample on.
void addChronoSample(unsigned char filter, double sample, int n);
// sum / count; 0 for a slot without samples.
double getChronoAverage(int n);
ChronoStats getChronoStats(int n);
void resetChronoStats(int n);
void resetAllChronoStats();

}  // namespace mapdeck
