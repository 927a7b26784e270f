/*
 * Fills a folder with invented navigation data: waypoints, navaids, airways, airports, procedure
 * files and a fixed cycle note. GenerateNavData builds each kind in memory, formats it line by
 * line through Append and hands the text to WriteFile, which also counts the bytes. Airways and
 * procedures pick from the lists made before them, so the parts must keep their order. One Rng
 * serves them all, and a draw added or removed changes what is drawn after it. The first write
 * that fails ends the run with the error text set, and files already written stay.
 */
#include "tools/navdata_gen/navdata_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// splitmix64: the same numbers on every platform for a seed.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Both ends are included, and lo must not exceed hi. Tables indexed with it need hi to be their
  // length less one.
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  double Real(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(Next() >> 11) / 9007199254740992.0;
  }
  // Takes one draw whatever the outcome. As Real(0, 1) stays below 1, a p of 1 always holds and a
  // p of 0 never does.
  bool Chance(double p) { return Real(0.0, 1.0) < p; }

 private:
  uint64_t state_;
};

// Degrees, with the longitude kept from -180 up to but not including 180 by the functions below.
struct Point {
  double lat;
  double lon;
};

// Nothing stops the same text from coming twice. Where it must be unique, as for airport codes,
// the caller checks.
std::string Letters(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('A' + rng.Int(0, 25));
  return s;
}

// About 40 % of everything lies in two dense regions, as traffic does.
Point RandomPoint(Rng& rng) {
  // One number picks the region: below 0.25 the first box, up to 0.40 the second, otherwise most
  // of the globe, so 0.31 falls in the second.
  const double r = rng.Real(0.0, 1.0);
  if (r < 0.25) return {rng.Real(44.0, 56.0), rng.Real(-5.0, 20.0)};
  if (r < 0.40) return {rng.Real(28.0, 46.0), rng.Real(-95.0, -70.0)};
  return {rng.Real(-55.0, 70.0), rng.Real(-180.0, 179.99)};
}

// Draws from a square of the given half-width, not a circle. Longitude wraps once, which is enough
// for the small widths used here: 179.9 + 0.5 = 180.4 becomes -179.6. Latitude is held short of
// the poles.
Point Near(Rng& rng, Point p, double degrees) {
  Point q{p.lat + rng.Real(-degrees, degrees), p.lon + rng.Real(-degrees, degrees)};
  q.lat = std::clamp(q.lat, -89.9, 89.9);
  if (q.lon >= 180.0) q.lon -= 360.0;
  if (q.lon < -180.0) q.lon += 360.0;
  return q;
}

// Lets the compiler check the arguments against the format, with parameters counted from one.
void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* out, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // vsnprintf returns the length the full line would have had, so it is capped at the 511
  // characters that fit. A longer line is cut, and its newline is lost with it.
  out->append(line, static_cast<size_t>(std::min<int>(n, sizeof line - 1)));
}

// Needs both pointers set, which GenerateNavData sees to. The bytes are added only once the whole
// text was accepted.
bool WriteFile(const fs::path& path, const std::string& text, NavDataGenSummary* summary,
               std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // Binary mode keeps each newline as a single byte on every platform, so that the byte count
  // matches the file.
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    if (f) std::fclose(f);
    *error = "cannot write " + path.string();
    return false;
  }
  std::fclose(f);
  summary->bytes += static_cast<int64_t>(text.size());
  return true;
}

// One direction of a strip, so a strip makes two of these. The ILS frequency and ident are filled
// in even when ils is false, and the output leaves them out then.
struct Runway {
  std::string designator;
  int course;
  int length;
  bool ils;
  double ilsFrequency;
  std::string ilsIdent;
  Point threshold;
};

struct Airport {
  std::string icao;
  std::string name;
  Point position;
  int elevation;
  std::vector<Runway> runways;
};

struct Fix {
  std::string ident;
  Point position;
};

// AppendLeg's caller picks an index from 0 to 22, so a code added here needs that range widened,
// and a field group below if the general one does not suit it.
const char* const kLegCodes[] = {"AF", "CA", "CD", "CI", "CF", "CR", "DF", "FA", "FC", "FD", "FM", "IF",
                                 "PI", "RF", "TF", "VA", "VD", "VI", "VM", "VR", "HF", "HA", "HM"};

// One leg line of any type, in the field group of its type.
void AppendLeg(std::string* out, Rng& rng, const char* code, const Fix& fix, const Fix& navaid) {
  const std::string c = code;
  // Turn, course, theta, rho and dist are drawn for every type, though no type writes them all.
  const int turn = rng.Int(0, 2);
  const int course = rng.Int(1, 360);
  // Drawn as whole tenths, 0.0 to 359.9, so that printing one decimal loses nothing.
  const double theta = rng.Int(0, 3599) / 10.0;
  const double rho = rng.Int(0, 400) / 10.0;
  const double dist = rng.Int(0, 200) / 10.0;
  char fixpart[128];
  std::snprintf(fixpart, sizeof fixpart, "%s,%.6f,%.6f", fix.ident.c_str(), fix.position.lat,
                fix.position.lon);
  // These two put dist, at most 20.0, where the other types with a fix put rho, at most 40.0.
  if (c == "AF" || c == "FM") {
    Append(out, "%s,%s,%d,%s,%.1f,%.1f,%d", code, fixpart, turn, navaid.ident.c_str(), theta, dist, course);
  } else if (c == "CA" || c == "VA") {
    Append(out, "%s,%d,%d", code, turn, course);
  } else if (c == "CI" || c == "CR" || c == "VI" || c == "VR") {
    // These have no fix, only a navaid and a radial, which is drawn here and so costs one draw
    // more than the other groups.
    Append(out, "%s,%d,%s,%d,%d", code, turn, navaid.ident.c_str(), rng.Int(0, 359), course);
  } else if (c == "DF" || c == "RF") {
    Append(out, "%s,%s,%d,%s,%.1f,%.1f", code, fixpart, turn, navaid.ident.c_str(), theta, rho);
  } else if (c == "FA") {
    Append(out, "%s,%s,%d,%s,%.1f,%.1f,%d", code, fixpart, turn, navaid.ident.c_str(), theta, rho, course);
  } else if (c == "IF") {
    Append(out, "%s,%s,%s,%.1f,%.1f", code, fixpart, navaid.ident.c_str(), theta, rho);
  } else if (c == "VM") {
    Append(out, "%s,%.6f,%.6f,%d,%d", code, fix.position.lat, fix.position.lon, turn, course);
  } else {
    // The fullest group, for CD, CF, FC, FD, PI, TF, VD and the three holds.
    Append(out, "%s,%s,%d,%s,%.1f,%.1f,%d,%.1f", code, fixpart, turn, navaid.ident.c_str(), theta, rho,
           course, dist);
  }
  // Type 0 goes with altitude 0, the others with 1000 to 15000. One leg in five gets a speed of
  // 210 to 250.
  const int alt_type = rng.Int(0, 3);
  Append(out, ",%d,%d,%d,0,%d,0,0,%d", alt_type, alt_type ? rng.Int(10, 150) * 100 : 0, 0,
         rng.Chance(0.2) ? 210 + 10 * rng.Int(0, 4) : 0, rng.Chance(0.1) ? 1 : 0);
  if (c == "HF" || c == "HA" || c == "HM") Append(out, ",1");
  // About a third of the lines end with this extra number, so lines of the same type differ in
  // length, and readers have to cope with both.
  if (rng.Chance(0.3)) Append(out, ",%.1f", rng.Int(0, 50) / 10.0);
  out->push_back('\n');
}

}  // namespace

// Summary and error may both be null, in which case locals take their place. The summary is reset
// first and filled part by part, so after a failure it covers only what was done until then.
bool GenerateNavData(const std::string& folder, const NavDataGenOptions& options, NavDataGenSummary* summary,
                     std::string* error) {
  NavDataGenSummary local;
  if (!summary) summary = &local;
  *summary = NavDataGenSummary();
  std::string ignored;
  if (!error) error = &ignored;
  Rng rng(options.seed);
  // Never below 1, so that picks from the lists have something to pick: at scale 0.001, 13000
  // airports become 13 and 50 hubs become 1.
  const auto scaled = [&](double n) { return std::max(1, static_cast<int>(std::lround(n * options.scale))); };
  std::error_code ec;
  const fs::path root(folder);
  // Makes missing parent folders too, and an existing folder is no error. Nothing is cleared, so
  // procedure files of an earlier run stay unless a new one has the same name.
  fs::create_directories(root / "Proc", ec);
  if (ec) {
    *error = "cannot create " + (root / "Proc").string();
    return false;
  }

  // Waypoints: mostly five letters, some terminal fixes with digits, 15 % of idents used again far away.
  const int waypoint_count = scaled(250000);
  std::vector<Fix> waypoints;
  waypoints.reserve(static_cast<size_t>(waypoint_count));
  while (static_cast<int>(waypoints.size()) < waypoint_count) {
    Fix f;
    // The second chance applies to the 85 % left, so about 17 % of idents have digits and 68 % are
    // five letters. The empty check comes first because there is nothing to reuse for the first
    // waypoint.
    if (!waypoints.empty() && rng.Chance(0.15))
      f.ident = waypoints[static_cast<size_t>(rng.Int(0, static_cast<int>(waypoints.size()) - 1))].ident;
    else if (rng.Chance(0.2))
      f.ident = Letters(rng, 2) + std::to_string(rng.Int(100, 999));
    else
      f.ident = Letters(rng, 5);
    f.position = RandomPoint(rng);
    waypoints.push_back(f);
  }

  // Navaids: idents of two or three letters drawn from a pool, so that an ident recurs a few times.
  const int navaid_count = scaled(12000);
  std::vector<std::string> pool;
  // A quarter as many idents as navaids: 12000 navaids share 3000, about four to each. At least
  // one is made, so that the pick below has a choice.
  for (int i = 0; i < std::max(1, navaid_count / 4); ++i)
    pool.push_back(Letters(rng, rng.Chance(0.15) ? 2 : 3));
  struct Navaid {
    Fix fix;
    std::string name;
    double frequency;
    int vor, dme, range, elevation;
  };
  std::vector<Navaid> navaids;
  for (int i = 0; i < navaid_count; ++i) {
    Navaid n;
    n.fix.position = RandomPoint(rng);
    n.name = Letters(rng, rng.Int(4, 12));
    const double kind = rng.Real(0.0, 1.0);
    n.fix.ident = pool[static_cast<size_t>(rng.Int(0, static_cast<int>(pool.size()) - 1))];
    if (kind < 0.30) {  // NDB
      n.frequency = rng.Int(190, 1750);
      n.vor = n.dme = 0;
      n.range = 25;
      // Field elevations of a few hundred to a few thousand feet, as real NDBs have; taken from the position
      // rather than the generator, so that everything drawn after the navaids stays as it was.
      n.elevation =
          static_cast<int>(std::fabs(std::sin(n.fix.position.lat * 7.3 + n.fix.position.lon * 3.1)) * 3000);
    } else {
      n.frequency = 108.0 + 0.05 * rng.Int(0, 199);
      // Of the range above the NDBs, 0.30 to 0.70 is VOR with DME, up to 0.80 VOR alone, up to
      // 0.95 DME alone, and the rest neither. From 0.90 on, the ident from the pool gives way to
      // one starting with I.
      n.vor = kind < 0.80 ? 1 : 0;
      n.dme = (kind < 0.70 || kind >= 0.80) && kind < 0.95 ? 1 : 0;
      n.range = n.vor ? 130 : 40;
      n.elevation = rng.Int(0, 8000);
      if (kind >= 0.90) n.fix.ident = "I" + Letters(rng, 3);  // localisers
    }
    navaids.push_back(n);
  }
  // Sorts by ident and keeps equal ones in the order drawn. The procedures below pick from this
  // sorted list.
  std::stable_sort(navaids.begin(), navaids.end(),
                   [](const Navaid& a, const Navaid& b) { return a.fix.ident < b.fix.ident; });
  std::string text;
  for (const Navaid& n : navaids)
    Append(&text, "%s,%s,%.2f,%d,%d,%d,%.6f,%.6f,%d,%s,0\n", n.fix.ident.c_str(), n.name.c_str(), n.frequency,
           n.vor, n.dme, n.range, n.fix.position.lat, n.fix.position.lon, n.elevation,
           Letters(rng, 2).c_str());
  if (!WriteFile(root / "navaids.txt", text, summary, error)) return false;
  summary->navaids = navaid_count;

  // Sorts a copy, as airways and procedures pick from waypoints by index: sorting it in place
  // would change which ones they get.
  std::vector<Fix> sorted_waypoints = waypoints;
  std::stable_sort(sorted_waypoints.begin(), sorted_waypoints.end(),
                   [](const Fix& a, const Fix& b) { return a.ident < b.ident; });
  text.clear();
  for (const Fix& f : sorted_waypoints)
    Append(&text, "%s,%.6f,%.6f,%s\n", f.ident.c_str(), f.position.lat, f.position.lon,
           Letters(rng, 2).c_str());
  if (!WriteFile(root / "waypoints.txt", text, summary, error)) return false;
  summary->waypoints = waypoint_count;

  // Airways: blocks of chained segments; an ident may have up to three blocks in a row.
  static const char* const kPrefixes[] = {"A",  "B",  "G",  "H",  "J",  "L",  "M",  "N",  "P",
                                          "Q",  "R",  "T",  "UA", "UG", "UL", "UM", "UN", "UR",
                                          "UT", "UY", "UZ", "V",  "W",  "Y",  "Z"};
  const int segment_target = scaled(100000);
  // The map puts the idents in order for the file and keeps all blocks of one ident together, also
  // when the ident is drawn again later.
  std::map<std::string, std::vector<std::string>> blocks;
  int segments = 0;
  while (segments < segment_target) {
    const std::string ident = std::string(kPrefixes[rng.Int(0, 24)]) + std::to_string(rng.Int(1, 999));
    std::vector<std::string>& list = blocks[ident];
    const int block_count = rng.Chance(0.1) ? rng.Int(2, 3) : 1;
    for (int b = 0; b < block_count && segments < segment_target; ++b) {
      // The last block is cut so that the total meets the target exactly: with 99995 of 100000
      // done, it gets at most 5 segments. The header below needs this count before the segments
      // are drawn.
      const int n = std::min(rng.Int(2, 15), segment_target - segments);
      std::string block;
      Append(&block, "A,%s,%d\n", ident.c_str(), n);
      Fix from = waypoints[static_cast<size_t>(rng.Int(0, waypoint_count - 1))];
      for (int s = 0; s < n; ++s) {
        Fix to = waypoints[static_cast<size_t>(rng.Int(0, waypoint_count - 1))];
        // Only the ident comes from the waypoint drawn. The position is set within a degree of the
        // segment's start, which keeps segments short.
        to.position = Near(rng, from.position, 1.0);
        Append(&block, "S,%s,%.6f,%.6f,%s,%.6f,%.6f,%d,%d,%.1f\n", from.ident.c_str(), from.position.lat,
               from.position.lon, to.ident.c_str(), to.position.lat, to.position.lon, rng.Int(0, 1),
               rng.Int(0, 2), rng.Int(10, 900) / 10.0);
        from = to;
      }
      list.push_back(block);
      segments += n;
    }
  }
  text.clear();
  for (const auto& [ident, list] : blocks)
    for (const std::string& block : list) text += block;
  if (!WriteFile(root / "ats.txt", text, summary, error)) return false;
  summary->airwayLines = segments;

  // Airports with runways (and their ILS), a procedure file for the first 8,000 of them.
  const int airport_count = scaled(13000);
  std::set<std::string> used;
  std::vector<Airport> airports;
  while (static_cast<int>(airports.size()) < airport_count) {
    Airport a;
    a.icao = Letters(rng, 4);
    // A code already taken is thrown away and the loop tries again. Four letters give 456976
    // codes, so a count above that would never finish; the tool's limit of scale 10 asks for
    // 130000.
    if (!used.insert(a.icao).second) continue;
    a.name = Letters(rng, rng.Int(5, 20));
    a.position = RandomPoint(rng);
    a.elevation = rng.Int(0, 8000);
    const double r = rng.Real(0.0, 1.0);
    const int pairs = r < 0.70 ? 1 : (r < 0.95 ? 2 : 3);
    const int heading = rng.Int(1, 18);
    static const char* const kSides[3][3] = {{""}, {"L", "R"}, {"L", "C", "R"}};
    for (int p = 0; p < pairs; ++p) {
      const int length = rng.Int(30, 130) * 100;
      for (int end = 0; end < 2; ++end) {
        Runway rw;
        // Heading 7 gives runways 07 and 25, with courses 70 and 250. As heading stays within 1 to
        // 18, the opposite number stays within 19 to 36.
        const int number = end == 0 ? heading : heading + 18;
        // Parallel runways: L and R swap ends between the two directions.
        const char* side = kSides[pairs - 1][end == 0 ? p : pairs - 1 - p];
        char designator[8];
        std::snprintf(designator, sizeof designator, "%02d%s", number, pairs > 1 ? side : "");
        rw.designator = designator;
        rw.course = number * 10;
        rw.length = length;
        rw.ils = rng.Chance(0.5);
        // 108.1 to 111.9 in steps of 0.2.
        rw.ilsFrequency = 108.1 + 0.2 * rng.Int(0, 19);
        rw.ilsIdent = "I" + Letters(rng, 3);
        rw.threshold = Near(rng, a.position, 0.02);
        a.runways.push_back(rw);
      }
    }
    airports.push_back(a);
    summary->runways += static_cast<int>(a.runways.size());
  }
  summary->airports = airport_count;

  text.clear();
  // Sorts pointers, since the procedure files below go to the first airports in the order drawn.
  // The airports vector must not grow while these are in use.
  std::vector<const Airport*> by_icao;
  for (const Airport& a : airports) by_icao.push_back(&a);
  std::sort(by_icao.begin(), by_icao.end(),
            [](const Airport* x, const Airport* y) { return x->icao < y->icao; });
  auto airport_line = [](std::string* out, const Airport& a) {
    int longest = 0;
    for (const Runway& r : a.runways) longest = std::max(longest, r.length);
    Append(out, "A,%s,%s,%.6f,%.6f,%d,%d,%d,%d\n", a.icao.c_str(), a.name.c_str(), a.position.lat,
           a.position.lon, a.elevation, 5000, static_cast<int>(a.runways.size()), longest);
  };
  // Without an ILS, the frequency, its course and the last angle are written as 0, and the field
  // count stays the same.
  auto runway_line = [](std::string* out, const Airport& a, const Runway& r) {
    Append(out, "R,%s,%d,%d,148,%d,%.2f,%d,%.6f,%.6f,%d,%.1f,0,0,0\n", r.designator.c_str(), r.course,
           r.length, r.ils ? 1 : 0, r.ils ? r.ilsFrequency : 0.0, r.ils ? r.course : 0, r.threshold.lat,
           r.threshold.lon, a.elevation, r.ils ? 3.0 : 0.0);
  };
  for (const Airport* a : by_icao) {
    airport_line(&text, *a);
    for (const Runway& r : a->runways) {
      runway_line(&text, *a, r);
      // This extra line appears only here, not in the procedure files, which repeat just the
      // airport and runway lines.
      if (r.ils) Append(&text, "L,%.2f,%s,%d\n", r.ilsFrequency, r.ilsIdent.c_str(), r.course);
    }
  }
  if (!WriteFile(root / "airports.txt", text, summary, error)) return false;

  // Capped at the airport count, as each file belongs to one airport.
  const int proc_files = std::min(airport_count, scaled(8000));
  const int hubs = std::min(proc_files, scaled(50));
  for (int i = 0; i < proc_files; ++i) {
    const Airport& a = airports[static_cast<size_t>(i)];
    const bool hub = i < hubs;
    text.clear();
    airport_line(&text, a);
    for (const Runway& r : a.runways) runway_line(&text, a, r);
    // A hub has at least 200 procedures of 8 to 20 legs, against at most 40 of 2 to 10, so a few
    // files are far larger than the rest.
    const int headers = hub ? rng.Int(200, 600) : rng.Int(4, 40);
    // Procedures near the airport, on its fixes and navaids.
    std::vector<Fix> fixes;
    // The legs below pick by an index from 0 to 11, so this count and that range belong together.
    for (int k = 0; k < 12; ++k) {
      Fix f = waypoints[static_cast<size_t>(rng.Int(0, waypoint_count - 1))];
      f.position = Near(rng, a.position, 0.5);
      fixes.push_back(f);
    }
    const Fix& navaid = navaids[static_cast<size_t>(rng.Int(0, navaid_count - 1))].fix;
    for (int h = 0; h < headers; ++h) {
      // The four kinds take turns, and as there are at least 4 headers, every file has each of
      // them.
      const int kind = h % 4;
      const std::string name = Letters(rng, 4) + std::to_string(rng.Int(1, 9)) + Letters(rng, 1);
      const Runway& rw = a.runways[static_cast<size_t>(rng.Int(0, static_cast<int>(a.runways.size()) - 1))];
      const int route = rng.Int(1, 3);
      // Used by SID and STAR headers only: route 2 is for all runways, route 3 names the first
      // fix, and route 1 the runway.
      const std::string where =
          route == 2 ? "ALL" : (route == 3 && kind < 2 ? fixes[0].ident : rw.designator);
      if (kind == 0) Append(&text, "SID,%s,%s,%d\n", name.c_str(), where.c_str(), route);
      if (kind == 1) Append(&text, "STAR,%s,%s,%d\n", name.c_str(), where.c_str(), route);
      if (kind == 2) Append(&text, "APPTR,%s,%s,A\n", name.c_str(), fixes[1].ident.c_str());
      if (kind == 3) Append(&text, "FINAL,%s,%s,I,I\n", name.c_str(), rw.designator.c_str());
      const int legs = hub ? rng.Int(8, 20) : rng.Int(2, 10);
      for (int l = 0; l < legs; ++l) {
        // STARs, transitions and finals begin with an IF, while a SID may begin with any type.
        const char* code = (l == 0 && kind > 0) ? "IF" : kLegCodes[rng.Int(0, 22)];
        AppendLeg(&text, rng, code, fixes[static_cast<size_t>(rng.Int(0, 11))], navaid);
      }
    }
    if (!WriteFile(root / "Proc" / (a.icao + ".txt"), text, summary, error)) return false;
  }
  summary->procedureFiles = proc_files;

  text = "Generated navigation data\nAIRAC cycle    : 1505\nValid (from/to): 30/APR/2015 - 28/MAY/2015\n";
  return WriteFile(root / "cycle_info.txt", text, summary, error);
}
