#pragma once
// Per-pass timing that the fmgs benchmarks collect themselves: a pass's wall time and the CPU time of the
// thread that ran it (which a shared machine's other work does not inflate), and percentiles of either.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

struct PassTime {
  double wall = 0.0, cpu = 0.0;  // s
};

template <class F>
PassTime TimePass(F&& f) {
  timespec c0, c1;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
  return {std::chrono::duration<double>(t1 - t0).count(),
          static_cast<double>(c1.tv_sec - c0.tv_sec) + (c1.tv_nsec - c0.tv_nsec) * 1e-9};
}

// p in 0..1: the value below which that share of the samples lies (nearest rank); 0 without samples.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1)))];
}
