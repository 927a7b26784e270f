#pragma once
// The full-size generated navigation data set that the benchmarks share (<build>/navdata_full). It is made on
// first use, and made again when its stamp says it came from other options or an older generator.
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/navdata_gen/navdata_generator.h"

#ifndef NAVDATA_FULL_DIR
#define NAVDATA_FULL_DIR "/tmp/navdata_full"
#endif

inline bool EnsureFullNavData(std::filesystem::path* set, std::string* error) {
  constexpr const char* kStamp = "seed 1 scale 1 v2";
  *set = NAVDATA_FULL_DIR;
  std::string have;
  if (std::ifstream in(*set / "stamp.txt"); in) std::getline(in, have);
  if (have == kStamp) return true;
  if (!GenerateNavData(set->string(), NavDataGenOptions{}, nullptr, error)) return false;
  std::ofstream(*set / "stamp.txt") << kStamp << "\n";
  return true;
}
