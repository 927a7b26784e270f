// Random procedures for the flight matrix: for each airport of a navigation-data folder, SIDs from each
// runway, a STAR, an approach per runway with a missed approach, and an approach transition, whose legs
// take every path terminator the readers accept in turn, in random geometry around the airport's nearest
// DME. Their fixes are added to the waypoint file so that the pages find them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmgs/path/path_geometry.h"
#include "tools/flight_matrix/flight_matrix.h"

namespace flight_matrix {

namespace {

namespace fs = std::filesystem;
using guidance::Bearing;
using guidance::Distance;
using guidance::Move;

// Seeded generator whose whole state is the one counter s. Writers take it by pointer: a copy
// would repeat the same numbers, and a draw added or removed anywhere changes what every later
// draw gives.
struct Draw {
  uint64_t s;
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The shift keeps the top 53 bits, as many as a double holds exactly, and the last factor is
  // 1/2^53, so the fraction stays below 1.
  double Real(double lo, double hi) { return lo + (hi - lo) * (Next() >> 11) * (1.0 / 9007199254740992.0); }
  // Both ends are included: Int(0, 2) takes the remainder by 3 and gives 0, 1 or 2. hi must not
  // lie below lo, since hi = lo - 1 would divide by zero.
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
};

// An empty field in the middle is kept but one after a trailing comma is not: "a,,b" gives three
// fields, "a,b," gives two and an empty line none. Callers therefore check the size before they
// index.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  for (std::string f; std::getline(s, f, ',');) out.push_back(f);
  return out;
}

struct Navaid {
  std::string ident;
  cLatLon at;
};

struct Runway {
  std::string name;
  double course;
  cLatLon threshold;
};

// One procedure's text, written leg by leg; the aircraft's place and course as the legs leave it.
class Writer {
 public:
  // The writer keeps references only, so the generator, the DME and the fix list must outlive it.
  // Writers of one run share the same generator and list.
  Writer(Draw* d, const Navaid& dme, std::vector<std::pair<std::string, cLatLon>>* fixes)
      : d_(d), dme_(dme), fixes_(fixes) {}
  std::string text;
  // The caller sets place and course before the first Leg. Leg moves them on itself, whereas Line
  // leaves them alone, so code that writes a line directly must also set them.
  cLatLon at{};
  double course = 0.0;

  // Records the fix for the waypoint file and remembers it for FixHere. It does not move the
  // procedure, so a caller can still measure from the old place to the new fix.
  std::string NewFix(const cLatLon& p) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string ident = "Z";
    for (int i = 0; i < 4; ++i) ident += kLetters[d_->Int(0, 25)];
    fixes_->push_back({ident, p});
    lastFix_ = ident;
    lastAt_ = p;
    return ident;
  }
  // The fix where the procedure stands: the last one named, or a new one.
  std::string FixHere() { return lastFix_.empty() || Distance(lastAt_, at) > 0.01 ? NewFix(at) : lastFix_; }
  // Turns the course by up to turnMax either way and returns a point on it. The place itself
  // stays, so the caller has to move there once its leg is written.
  cLatLon Ahead(double turnMax, double lo, double hi) {
    course = Wrap(course + d_->Real(-turnMax, turnMax));
    return Move(at, course, d_->Real(lo, hi));
  }
  // fmod keeps the sign of its argument, hence the second round: -30 becomes 330, 370 becomes 10
  // and 360 becomes 0. The result is at least 0 and below 360.
  static double Wrap(double c) { return std::fmod(std::fmod(c, 360.0) + 360.0, 360.0); }
  std::string Pos(const cLatLon& p) {
    char s[48];
    std::snprintf(s, sizeof s, "%.6f,%.6f", p.lat, p.lon);
    return s;
  }
  // Bearing and distance of the point as seen from the DME, which fill the two fields after the
  // navaid ident.
  std::string Theta(const cLatLon& p) {
    char s[32];
    std::snprintf(s, sizeof s, "%.1f,%.1f", Bearing(dme_.at, p), Distance(dme_.at, p));
    return s;
  }
  // The tail defaults to eight zero fields. Legs with an altitude put its type and value in the
  // first two, and holds add a ninth.
  void Line(const std::string& leg, const std::string& fields, const std::string& tail = "0,0,0,0,0,0,0,0") {
    text += leg + "," + fields + "," + tail + "\n";
  }
  // 1 is left and 2 is right, as the arc legs use them. Arcs, holds and procedure turns need a
  // side and draw from 1 to 2 instead.
  int Turn() { return d_->Int(0, 2); }

  // A leg of the type, from where the procedure stands.
  void Leg(const std::string& t) {
    char b[256];
    // Drawn for every type, even those that write no turn. A type not handled below writes
    // nothing, IF among them, which callers write through Line.
    const int turn = Turn();
    if (t == "TF" || t == "DF" || t == "CF") {
      const cLatLon p = Ahead(100.0, 6.0, 18.0);
      const std::string f = NewFix(p);
      if (t == "DF")
        std::snprintf(b, sizeof b, "%s,%s,%d,%s,%s", f.c_str(), Pos(p).c_str(), turn, dme_.ident.c_str(),
                      Theta(p).c_str());
      else
        std::snprintf(b, sizeof b, "%s,%s,%d,%s,%s,%03.0f,%.1f", f.c_str(), Pos(p).c_str(),
                      t == "CF" ? turn : 0, dme_.ident.c_str(), Theta(p).c_str(), Bearing(at, p),
                      Distance(at, p));
      Line(t, b);
      // Must come before the move: once at equals p there is no bearing left to take.
      course = Bearing(at, p);
      at = p;
    } else if (t == "FC") {
      course = Wrap(course + d_->Real(-60.0, 60.0));
      const double nm = d_->Real(3.0, 9.0);
      // The leg's fix is its start, so it is named before the place moves on. The end gets no
      // name, and a following leg that needs a fix there makes a new one.
      const std::string f = FixHere();
      std::snprintf(b, sizeof b, "%s,%s,0,%s,%s,%03.0f,%.1f", f.c_str(), Pos(at).c_str(), dme_.ident.c_str(),
                    Theta(at).c_str(), course, nm);
      Line(t, b);
      at = Move(at, course, nm);
    } else if (t == "FD") {
      course = Wrap(course + d_->Real(-60.0, 60.0));
      const cLatLon end = Move(at, course, d_->Real(4.0, 12.0));
      const std::string f = FixHere();
      // The DME distance to end at is the rho field.
      std::snprintf(b, sizeof b, "%s,%s,0,%s,%.1f,%.1f,%03.0f,0.0", f.c_str(), Pos(at).c_str(),
                    dme_.ident.c_str(), Bearing(dme_.at, at), Distance(dme_.at, end), course);
      Line(t, b);
      at = end;
    } else if (t == "CD" || t == "VD") {
      course = Wrap(course + d_->Real(-45.0, 45.0));
      const cLatLon end = Move(at, course, d_->Real(3.0, 10.0));
      // The leg ends at a DME distance, so the DME stands in the fix fields too. The distance is
      // held to at least 1.0: an end 0.3 from the DME is written as 1.0, while the place still
      // moves to the drawn end.
      std::snprintf(b, sizeof b, "%s,%s,%d,%s,0.0,0.0,%03.0f,%.1f", dme_.ident.c_str(), Pos(dme_.at).c_str(),
                    turn, dme_.ident.c_str(), course, std::max(1.0, Distance(dme_.at, end)));
      Line(t, b);
      at = end;
    } else if (t == "CR" || t == "VR") {
      course = Wrap(course + d_->Real(-45.0, 45.0));
      const cLatLon end = Move(at, course, d_->Real(4.0, 12.0));
      // The leg ends on a radial of the DME, written in whole degrees. The course is padded to
      // three digits, so 7.4 becomes 007.
      std::snprintf(b, sizeof b, "%d,%s,%.0f,%03.0f", turn, dme_.ident.c_str(), Bearing(dme_.at, end),
                    course);
      Line(t, b);
      at = end;
    } else if (t == "CA" || t == "VA") {
      course = Wrap(course + d_->Real(-10.0, 10.0));
      std::snprintf(b, sizeof b, "%d,%03.0f", turn, course);
      Line(t, b, "2," + std::to_string(d_->Int(5, 30) * 100) + ",0,0,0,0,0,0");
      // A climb to an altitude has no fixed end on the ground, so the next leg is simply drawn
      // from 3 NM further along the course.
      at = Move(at, course, 3.0);
    } else if (t == "FA") {
      const std::string f = FixHere();
      std::snprintf(b, sizeof b, "%s,%s,0,%s,%s,%03.0f", f.c_str(), Pos(at).c_str(), dme_.ident.c_str(),
                    Theta(at).c_str(), course);
      Line(t, b, "2," + std::to_string(d_->Int(5, 30) * 100) + ",0,0,0,0,0,0");
      at = Move(at, course, 3.0);
    } else if (t == "CI" || t == "VI") {
      // Onto the next leg (a CF): its course crossed at 30 to 60 degrees.
      const double cf = course;
      const double off = d_->Real(30.0, 60.0) * (d_->Int(0, 1) ? 1.0 : -1.0);
      // The heading is the coming course plus or minus the crossing angle: 350 with an offset of
      // 40 is written as 030.
      std::snprintf(b, sizeof b, "%d,%s,0,%03.0f", turn, dme_.ident.c_str(), Wrap(cf + off));
      Line(t, b, "0,0,0,0,0,0,0,0");
      // Only the place moves along the crossing heading. The course stays as it was, so that the
      // CF is drawn from it.
      at = Move(at, Wrap(cf + off), 3.0);
      // An intercept needs a leg to meet, so this type writes two lines and the procedure gets one
      // leg more than its caller asked for.
      Leg("CF");
    } else if (t == "FM" || t == "VM") {
      course = Wrap(course + d_->Real(-30.0, 30.0));
      if (t == "FM") {
        const std::string f = FixHere();
        std::snprintf(b, sizeof b, "%s,%s,0,%s,0.0,0.0,%03.0f", f.c_str(), Pos(at).c_str(),
                      dme_.ident.c_str(), course);
      } else {
        std::snprintf(b, sizeof b, "%s,0,%03.0f", Pos(at).c_str(), course);
      }
      // The place is left where the leg began, as nothing here says where such a leg ends.
      Line(t, b, "0,0,0,0,0,0,0,0");
    } else if (t == "AF") {
      // A DME arc: in on its start radial, round to the fix on its end radial.
      const double r = d_->Real(6.0, 14.0);
      const int dir = d_->Int(1, 2);  // 1 left (radials decreasing), 2 right
      // The radial the aircraft stands on already, so the way in to the arc runs straight along
      // it, towards the DME or away from it.
      const double start = Bearing(dme_.at, at);
      const double sweep = d_->Real(40.0, 110.0);
      // From radial 350 with a sweep of 60, a right arc ends on 050 and a left one on 290.
      const double end = Wrap(dir == 2 ? start + sweep : start - sweep);
      const cLatLon in = Move(dme_.at, start, r);
      const std::string fin = NewFix(in);
      std::snprintf(b, sizeof b, "%s,%s,0,%s,%s,%03.0f,%.1f", fin.c_str(), Pos(in).c_str(),
                    dme_.ident.c_str(), Theta(in).c_str(), Bearing(at, in), Distance(at, in));
      // The arc has to be entered at its radius, so a TF to the entry point goes first and this
      // type writes two lines as well.
      Line("TF", b);
      const cLatLon p = Move(dme_.at, end, r);
      const std::string f = NewFix(p);
      std::snprintf(b, sizeof b, "%s,%s,%d,%s,%.1f,%.1f,%03.0f", f.c_str(), Pos(p).c_str(), dir,
                    dme_.ident.c_str(), end, r, start);
      Line(t, b);
      // Leaves along the tangent: at radial 050 the course is 140 after a right arc and 320 after
      // a left one.
      course = Wrap(dir == 2 ? end + 90.0 : end - 90.0);
      at = p;
    } else if (t == "RF") {
      // A constant-radius turn to a fix, tangent to the course flown.
      const int dir = d_->Int(1, 2);
      const double r = d_->Real(2.5, 6.0);
      const double sweep = d_->Real(30.0, 120.0);
      // The centre lies abeam on the side of the turn. Flying 000 and turning right, it is due
      // east, the aircraft is on bearing 270 from it, a sweep of 90 ends on 000, and the course
      // out is 090.
      const cLatLon centre = Move(at, Wrap(dir == 2 ? course + 90.0 : course - 90.0), r);
      const double from = Bearing(centre, at);
      const double to = Wrap(dir == 2 ? from + sweep : from - sweep);
      const cLatLon p = Move(centre, to, r);
      const std::string f = NewFix(p);
      // The two fields after the navaid are measured from the turn's centre here, not from the
      // DME: the bearing cut to whole degrees and the radius cut to four characters, so 3.456789
      // is written as 3.45.
      std::snprintf(
          b, sizeof b, "%s,%s,%d,%s,%s", f.c_str(), Pos(p).c_str(), dir, dme_.ident.c_str(),
          (std::to_string(static_cast<int>(Bearing(centre, p))) + ".0," + std::to_string(r).substr(0, 4))
              .c_str());
      Line(t, b);
      course = Wrap(dir == 2 ? to + 90.0 : to - 90.0);
      at = p;
    } else if (t == "HF" || t == "HA" || t == "HM") {
      // Standing on a fix just named, the hold reuses it. Place and course are left unchanged, so
      // the next leg starts from the hold's fix.
      const std::string f = FixHere();
      std::snprintf(b, sizeof b, "%s,%s,%d,%s,%s,%03.0f,1.0", f.c_str(), Pos(at).c_str(), d_->Int(1, 2),
                    dme_.ident.c_str(), Theta(at).c_str(), Wrap(course + d_->Real(-90.0, 90.0)));
      // HA alone carries an altitude, 4000 to 9000. The 1 at the end is a ninth field that the
      // other legs lack.
      Line(
          t, b,
          (t == "HA" ? "2," + std::to_string(d_->Int(40, 90) * 100) : std::string("0,0")) + ",0,0,0,0,0,0,1");
    } else if (t == "PI") {
      const std::string f = FixHere();
      // The course written is the reverse of the one flown, up to 45 degrees off: from 090 it lies
      // between 225 and 315.
      std::snprintf(b, sizeof b, "%s,%s,%d,%s,%s,%03.0f,1.0", f.c_str(), Pos(at).c_str(), d_->Int(1, 2),
                    dme_.ident.c_str(), Theta(at).c_str(), Wrap(course + 180.0 + d_->Real(-45.0, 45.0)));
      Line(t, b);
    }
  }

 private:
  Draw* d_;
  const Navaid& dme_;
  std::vector<std::pair<std::string, cLatLon>>* fixes_;
  // Empty until the first NewFix, which makes FixHere name a fix whatever the place.
  std::string lastFix_;
  cLatLon lastAt_{};
};

}  // namespace

// Appends to each procedure file that has runways and rewrites the waypoint file at the end, so a
// second run adds a second set. Returns the number of procedures, three per runway and one per
// airport: an airport with two runways counts seven.
int WriteRandomProcedures(const std::string& simFolder, uint64_t seed) {
  const fs::path data = fs::path(simFolder) / "navdata" / "Cartella";
  std::vector<Navaid> dmes;
  {
    std::ifstream in(data / "navaids.txt");
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> f = Split(line);
      // Field 4 is the DME flag and fields 6 and 7 the position, the layout navdata_gen writes.
      if (f.size() >= 9 && f[4] == "1")
        dmes.push_back({f[0], {std::atof(f[6].c_str()), std::atof(f[7].c_str())}});
    }
  }
  // The search for the nearest DME starts from dmes[0], so the list must not be empty. Nothing has
  // been written at this point.
  if (dmes.empty()) return 0;
  Draw d{seed * 0x2545F4914F6CDD1Dull + 7};
  std::vector<std::pair<std::string, cLatLon>> fixes;
  int written = 0;
  // The first legs of a departure and the legs that follow, taken in turn so that every type comes.
  static const char* const kFirst[] = {"CA", "VA", "FA", "CD", "VD", "CI", "VI", "CR", "VR", "FM", "VM"};
  static const char* const kMiddle[] = {"TF", "DF", "CF", "FC", "FD", "AF", "RF", "HF", "TF", "CF"};
  // The counters start at random and run on across airports without a reset, so any eleven runways
  // in a row take every first leg type once. The ranges must match the lengths of the two tables.
  int first = d.Int(0, 10), middle = d.Int(0, 9);
  // The file system decides the order of the files, so which airport gets which legs depends on it
  // as well as on the seed.
  for (const auto& entry : fs::directory_iterator(data / "Proc")) {
    if (entry.path().extension() != ".txt") continue;
    std::vector<Runway> runways;
    cLatLon airport{};
    {
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> f = Split(line);
        if (f.size() >= 5 && f[0] == "A") airport = {std::atof(f[3].c_str()), std::atof(f[4].c_str())};
        // Field 1 is the runway name, 2 its course, and 8 and 9 the threshold.
        if (f.size() >= 11 && f[0] == "R")
          runways.push_back(
              {f[1], std::atof(f[2].c_str()), {std::atof(f[8].c_str()), std::atof(f[9].c_str())}});
      }
    }
    if (runways.empty()) continue;
    const Navaid* dme = &dmes[0];
    for (const Navaid& n : dmes)
      if (Distance(n.at, airport) < Distance(dme->at, airport)) dme = &n;
    // The leading newline keeps the first header on a line of its own if the file does not end
    // with one.
    std::string out = "\n";
    const std::string tag =
        std::string(1, static_cast<char>('A' + d.Int(0, 25))) + static_cast<char>('A' + d.Int(0, 25));
    for (const Runway& rw : runways) {
      // A SID from the runway.
      Writer sid(&d, *dme, &fixes);
      sid.at = rw.threshold;
      sid.course = rw.course;
      // Only the two digits of the runway go into the name: with tag QK, both 25L and 25R give
      // ZQK251S, and the header's next field tells them apart.
      const std::string name = "Z" + tag + rw.name.substr(0, 2) + "1S";
      sid.Leg(kFirst[first++ % 11]);
      for (int i = 0; i < 3; ++i) sid.Leg(kMiddle[middle++ % 10]);
      // The leg before may end at an unnamed place, so a TF makes the procedure end on a fix.
      sid.Leg("TF");
      out += "SID," + name + "," + rw.name + ",1\n" + sid.text;
      ++written;
      // An approach to it with its missed approach: in from 15 NM out, the final, the climb out and a hold.
      Writer app(&d, *dme, &fixes);
      const double back = Writer::Wrap(rw.course + 180.0);
      // This 12 returns in the length of the final's CF and in fafAt below. Change them together.
      app.at = Move(rw.threshold, back, 12.0);
      app.course = rw.course;
      const std::string faf = app.NewFix(app.at);
      app.Line("IF", faf + "," + app.Pos(app.at) + "," + dme->ident + "," + app.Theta(app.at),
               "2,4000,0,0,0,0,0,0");
      char b[256];
      // The runway fix is not made with NewFix, so it does not reach the waypoint file. The leg
      // carries the threshold's position itself.
      std::snprintf(b, sizeof b, "RW%s,%s,0,%s,%s,%03.0f,12.0", rw.name.c_str(),
                    app.Pos(rw.threshold).c_str(), dme->ident.c_str(), app.Theta(rw.threshold).c_str(),
                    rw.course);
      app.Line("CF", b, "1,1500,0,0,0,0,0,0");
      app.at = rw.threshold;
      std::snprintf(b, sizeof b, "0,%03.0f", rw.course);
      app.Line("CA", b, "2,3000,0,0,0,0,0,1");
      app.at = Move(rw.threshold, rw.course, 4.0);
      // Either leg ends on a fresh fix, which the hold after it then takes as its own.
      app.Leg(d.Int(0, 1) ? "DF" : "TF");
      app.Leg(d.Int(0, 1) ? "HM" : "HA");
      out += "FINAL,RZ" + rw.name + "," + rw.name + ",R,R\n" + app.text;
      ++written;
      // A transition to the approach, with a procedure turn at its first fix.
      Writer via(&d, *dme, &fixes);
      via.at = Move(rw.threshold, back, 30.0);
      via.course = rw.course;
      const std::string entryFix = via.NewFix(via.at);
      via.Line("IF", entryFix + "," + via.Pos(via.at) + "," + dme->ident + "," + via.Theta(via.at),
               "0,0,0,0,0,0,0,0");
      const cLatLon fafAt = Move(rw.threshold, back, 12.0);
      // Names the approach's own first fix, so that the transition joins it. The length is what
      // lies between the two: 30 - 12 = 18.
      std::snprintf(b, sizeof b, "%s,%s,0,%s,%s,%03.0f,18.0", faf.c_str(), via.Pos(fafAt).c_str(),
                    dme->ident.c_str(), via.Theta(fafAt).c_str(), rw.course);
      via.Line("TF", b);
      via.at = fafAt;
      via.Leg("PI");
      out += "APPTR,RZ" + rw.name + "," + entryFix + ",A\n" + via.text;
      ++written;
    }
    // A STAR from 40 NM out to near the airport, its legs taken in turn.
    Writer star(&d, *dme, &fixes);
    star.at = Move(airport, d.Real(0.0, 360.0), 40.0);
    star.course = Bearing(star.at, airport);
    const std::string entryFix = star.NewFix(star.at);
    star.Line("IF", entryFix + "," + star.Pos(star.at) + "," + dme->ident + "," + star.Theta(star.at),
              "0,0,0,0,0,0,0,0");
    for (int i = 0; i < 3; ++i) star.Leg(kMiddle[middle++ % 10]);
    star.Leg("TF");
    out += "STAR,Z" + tag + "1A,ALL,2\n" + star.text;
    ++written;
    std::ofstream(entry.path(), std::ios::app | std::ios::binary) << out;
  }
  // The new fixes in the waypoint file, kept in the order of its idents.
  std::vector<std::string> lines;
  {
    // The block closes the file before it is opened again for writing, which empties it. All its
    // lines must be in memory by then.
    std::ifstream in(data / "waypoints.txt");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
  }
  for (const auto& [ident, p] : fixes) {
    char s[96];
    std::snprintf(s, sizeof s, "%s,%.6f,%.6f,ED", ident.c_str(), p.lat, p.lon);
    lines.push_back(s);
  }
  // Compares the text before the first comma only. Being stable, the sort leaves lines with equal
  // idents in their old order, with the new fixes behind them.
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, a.find(',')) < b.substr(0, b.find(','));
  });
  std::ofstream outFile(data / "waypoints.txt", std::ios::binary);
  for (const std::string& l : lines) outFile << l << "\n";
  return written;
}

}  // namespace flight_matrix
