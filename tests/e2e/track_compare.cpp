// Compares two flights of one scenario played at different rates:
//   track_compare REFERENCE.csv OTHER.csv MAX_NM
// Both files are the scenario's fly log (time, position, ..., bank). Every position of OTHER within the time
// both cover lies within MAX_NM of REFERENCE's track (the polyline through its positions), and the bank at
// each of OTHER's times within 10 degrees of REFERENCE's bank at that time, outside the second around a
// roll reversal. Prints the largest distance and bank difference.
// Exits 1 when the tracks differ more, 2 when a file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Degrees: the bank rolls at 5 degrees a second, and the two flights' frames fall at other instants.
constexpr double kMaxBankDifference = 10.0;

struct Sample {
  double t, lat, lon, bank;
};

bool Read(const char* path, std::vector<Sample>* out) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;  // the header
  while (std::getline(in, line)) {
    std::vector<double> f;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) f.push_back(std::atof(cell.c_str()));
    if (f.size() < 7) return false;
    out->push_back({f[0], f[1], f[2], f[6]});
  }
  return out->size() >= 2;
}

// NM east and north of a reference latitude's meridian scale; a few miles of track need no more.
struct Flat {
  double x, y;
};
Flat Project(const Sample& s, double cos_lat) { return {s.lon * 60.0 * cos_lat, s.lat * 60.0}; }

double DistanceToSegment(Flat p, Flat a, Flat b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: track_compare REFERENCE.csv OTHER.csv MAX_NM\n");
    return 2;
  }
  std::vector<Sample> ref, other;
  if (!Read(argv[1], &ref) || !Read(argv[2], &other)) {
    std::fprintf(stderr, "track_compare: cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  const double max_nm = std::atof(argv[3]);
  const double cos_lat = std::cos(ref.front().lat * M_PI / 180.0);
  std::vector<Flat> line;
  for (const Sample& s : ref) line.push_back(Project(s, cos_lat));

  double worst = 0, worst_at = 0, worst_bank = 0, worst_bank_at = 0;
  size_t k = 0;
  for (const Sample& s : other) {
    if (s.t < ref.front().t || s.t > ref.back().t) continue;
    const Flat p = Project(s, cos_lat);
    double d = 1e9;
    for (size_t i = 0; i + 1 < line.size(); ++i) d = std::min(d, DistanceToSegment(p, line[i], line[i + 1]));
    if (d > worst) worst = d, worst_at = s.t;
    // The reference's bank at this time, between its samples.
    while (k + 2 < ref.size() && ref[k + 1].t < s.t) ++k;
    const Sample& a = ref[k];
    const Sample& b = ref[k + 1];
    const double f = b.t > a.t ? std::clamp((s.t - a.t) / (b.t - a.t), 0.0, 1.0) : 0.0;
    // A roll reversal between two samples of the reference leaves its bank unknown there.
    if (std::fabs(b.bank - a.bank) > 5.0) continue;
    const double bank = a.bank + f * (b.bank - a.bank);
    if (std::fabs(s.bank - bank) > worst_bank) worst_bank = std::fabs(s.bank - bank), worst_bank_at = s.t;
  }
  std::printf("track_compare: largest distance %.3f NM at %.1f s, bank difference %.1f degrees at %.1f s\n", worst,
              worst_at, worst_bank, worst_bank_at);
  const bool ok = worst <= max_nm && worst_bank <= kMaxBankDifference;
  if (!ok) std::printf("track_compare: the tracks differ by more than %.3f NM or %.0f degrees of bank\n", max_nm, kMaxBankDifference);
  return ok ? 0 : 1;
}
