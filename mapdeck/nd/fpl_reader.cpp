/*
 * Loads the exported flight plan into the gauge's waypoint, segment and pseudo waypoint arrays.
 * serveFlightPlanRead starts a read while one is pending; readFlightPlanFile then resets the old
 * records, copies the export and feeds it line by line to a PlanReader, which chooses the record
 * type by the first token. The record counts are globals, and the next reset needs them to know
 * how much to clear. Runway data is kept in a cache between reads, until the airports file changes
 * or the cache fills up.
 */
#include "mapdeck/nd/fpl_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mapdeck/nd/chronos.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nav_lists.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/settings.h"
#include "platform/os/paths.h"

namespace mapdeck {

std::wstring ndAppName;
// Starts true so that the first read begins with a cleared cache.
bool ndRunwayCacheReset = true;
int ndFplSequence = 0;

namespace {

// Enough for indexes 0 to 16, the last being the overlay colour of a waypoint line.
constexpr int kMaxTokens = 17;
constexpr int kBadLinesLogged = 5;

// The tokens of one line, split at every comma; a token past the end of the line is empty.
struct Tokens {
  // These are views into the line, so the file content must outlive them. Two commas in a row give
  // an empty token, and text after the seventeenth token is dropped.
  std::array<std::string_view, kMaxTokens> t{};
  int count = 0;
  explicit Tokens(std::string_view line) {
    size_t start = 0;
    while (count < kMaxTokens) {
      const size_t comma = line.find(',', start);
      t[count++] =
          line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  }
  // Number and Integer turn the empty token into 0, so a short line yields zeros and no read past
  // its end.
  std::string_view operator[](int i) const { return i < count ? t[i] : std::string_view(); }
};

// The leading decimal number of a token, 0 when there is none or it is not finite; the copy is bounded.
double Number(std::string_view s) {
  // strtod needs a terminating null, which a view into the file lacks, hence the copy. "12.5abc"
  // gives 12.5.
  char buf[64];
  const size_t n = std::min(s.size(), sizeof buf - 1);
  if (n > 0) std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
  char* end = nullptr;
  const double v = std::strtod(buf, &end);
  return end == buf || !std::isfinite(v) ? 0.0 : v;
}

// Takes the leading whole number: "7.9" gives 7 and a token without digits 0. Values beyond int
// stop at its limits, so "3000000000" gives 2147483647.
int Integer(std::string_view s) {
  char buf[32];
  const size_t n = std::min(s.size(), sizeof buf - 1);
  if (n > 0) std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
  errno = 0;
  const long long v = std::strtoll(buf, nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

std::wstring Text(std::string_view s) { return stringToWString(std::string(s)); }

// The whole token must match, in capitals. The tags containing a 2 are the ones not counted as
// primary.
bool IsWaypointTag(std::string_view tag) {
  static constexpr std::string_view kTags[] = {"APT",  "WPT",  "WPTMAP",  "WPTALT",  "WPTMAPALT", "WPT0",
                                               "APT2", "WPT2", "WPTMAP2", "WPTALT2", "WPTMAPALT2"};
  return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}
bool IsSegmentTag(std::string_view tag) {
  static constexpr std::string_view kTags[] = {"SEG",     "SEGMAP",  "SEGALT",     "SEGMAPALT", "SEG2",
                                               "SEGMAP2", "SEGALT2", "SEGMAPALT2", "SEG0"};
  return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}

// The text after the header's ':' up to the next ',' or the end of the line.
std::string_view HeaderValue(std::string_view line) {
  // Both callers have matched a prefix that ends in a colon, so one is found here.
  const size_t colon = line.find(':');
  std::string_view v = line.substr(colon + 1);
  return v.substr(0, v.find(','));
}

// The identity of "airports.txt": the runway cache is kept only while the file is the one it came from.
struct FileIdentity {
  bool present = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
// A file that cannot be examined gives the default identity. Two such results compare equal, so a
// file that stays missing does not clear the cache again and again, while its appearing or
// vanishing does.
FileIdentity IdentityOf(const std::string& modulePath) {
  FileIdentity id;
  struct stat st {};
  if (modulePath.empty() || ::stat(os::MapPath(modulePath).c_str(), &st) != 0) return id;
  id.present = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  // Nanoseconds let a rewrite of the same size within one second be noticed, where the file system
  // records them.
  id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}
FileIdentity g_airportsIdentity;

// On false the string may hold part of the file and must not be used. It is cleared at the start
// of a successful open, so the same string can serve for another attempt.
bool ReadWhole(const std::string& modulePath, std::string* out) {
  FILE* f = os::OpenFile(modulePath, "rb");
  if (!f) return false;
  out->clear();
  char buffer[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Checked before appending, so the string does not grow past the limit.
    if (out->size() + n > kFplMaxFileBytes) {
      ok = false;
      break;
    }
    out->append(buffer, n);
  }
  // fread returns 0 both at the end of the file and on an error; this tells them apart.
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

// The export file to its copy: read whole from one open (the writer renames a finished file into place, so
// one open sees one whole revision) and written under a temporary name renamed over the copy. The bytes
// copied are the copy's content.
bool CopyPlanFile(const std::string& from, const std::string& to, std::string* content) {
  // The write is tried only after a complete read, so a partial export cannot replace the copy.
  return ReadWhole(from, content) && os::WriteFileAtomically(to, *content);
}

// Serves one read: Line for each line, then Finish once for the summary of what was skipped. It
// keeps a reference to the file name, which must outlive it.
class PlanReader {
 public:
  PlanReader(mapdeck_Gauge& g, const std::string& fileName) : g_(g), file_(fileName) {}

  int revision = 0;

  void Line(std::string_view line) {
    // A line without a comma, or with one in first place, is checked only for the two headers.
    // Other lines go by their first token, and unknown tags are passed over without a log entry.
    const size_t c0 = line.find(',');
    if (c0 == std::string_view::npos || c0 == 0) {
      if (line.substr(0, 18) == "MCDUFlightPlanRev:") revision = Integer(HeaderValue(line));
      if (line.substr(0, 12) == "MCDUAppName:") ndAppName = Text(HeaderValue(line));
      return;
    }
    if (line.substr(0, 2) == "//") return;
    const std::string_view tag = line.substr(0, c0);
    if (IsWaypointTag(tag))
      Waypoint(tag, line);
    else if (IsSegmentTag(tag))
      Segment(tag, line);
    else if (tag == "PSD")
      Pseudo(line);
  }

  // Counts each bad line but logs the first five, cut to 60 characters. With eight bad lines,
  // Finish reports three more.
  void Bad(const char* what, std::string_view line) {
    if (++badLines_ > kBadLinesLogged) return;
    protoWarning(protoFormat("%s in file '%s': '%.60s'", what, file_.c_str(), std::string(line).c_str()));
  }

  void Finish() {
    if (badLines_ > kBadLinesLogged)
      protoWarning(protoFormat("%d more bad lines in file '%s' not logged", badLines_ - kBadLinesLogged,
                               file_.c_str()));
    if (segmentsSkipped_ > 0)
      protoWarning(protoFormat("More than %d segment lines in file, %d lines skipped! Filename '%s'",
                               kFplSegments, segmentsSkipped_, file_.c_str()));
    if (pseudoSkipped_ > 0)
      protoWarning(protoFormat("More than %d 'PSD' lines in file, %d lines skipped! Filename '%s'",
                               kFplPseudoWaypoints, pseudoSkipped_, file_.c_str()));
  }

 private:
  void Waypoint(std::string_view tag, std::string_view line) {
    if (MCDUFPLWaypointCounter >= sizeFlightPlanWaypointArray) {
      if (!warned_) {
        protoWarning(protoFormat(
            "More than %d waypoint lines ('APT' or 'WPT') in file, lines will be skipped! Filename '%s'",
            sizeFlightPlanWaypointArray, file_.c_str()));
        warned_ = true;
      }
      return;
    }
    const Tokens t(line);
    // A short line is logged but still stored, its absent fields read as 0 or empty. The two
    // fields after the label are optional and do not count as short.
    if (t.count < 15) Bad("Short waypoint line", line);
    ++MCDUFPLWaypointCounter;
    ++ndFplSequence;
    if (tag.find('2') == std::string_view::npos) ++ndFplPrimaryCount;
    const int k = MCDUFPLWaypointCounter - 1;
    NdFplWaypoint& w = g_.waypoints[k];
    w.tag = Text(tag);
    w.legType = legCodeFromString(t[1]);
    w.ident = Text(t[2]);
    // Points into the string of this same record, so it has to be set again whenever ident
    // changes, as Runway does.
    w.identText = w.ident.c_str();
    w.latitude = Number(t[3]);
    w.longitude = Number(t[4]);
    w.turnRadius = Number(t[5]);
    // A radius that is absent, unreadable or 0 is replaced by this default.
    if (w.turnRadius == 0.0) w.turnRadius = 1.7;
    w.holdTurn = Integer(t[6]);
    w.turnDirection = Integer(t[7]);
    const std::string_view eta = t[8];
    // Drops the first and last character of the token, so six characters leave the middle four.
    // The length test keeps the subtraction from wrapping below zero.
    w.eta = eta.size() >= 2 ? Text(eta.substr(1, eta.size() - 2)) : std::wstring();
    w.constraintType = Integer(t[9]);
    w.altitude = Integer(t[10]);
    w.altitude2 = Integer(t[11]);
    w.speedConstraint = Integer(t[12]);
    w.speed = Integer(t[13]);
    w.label = Text(t[14]);
    w.constraintState = Integer(t[15]);
    w.overlayColour = Integer(t[16]);
    // Pseudo waypoints draw from the same counter, so the order of both kinds in the file can be
    // restored from their sequence numbers.
    w.sequence = ndFplSequence;
    if ((tag == "APT" || tag == "APT2") && !w.label.empty()) Runway(k);
    // The first waypoint has nothing before it to measure from. For the others the previous record
    // is already filled, because lines are taken in file order.
    if (k == 0) {
      w.courseIn = w.turnCourse = w.distanceIn = 0;
    } else {
      const NdFplWaypoint& p = g_.waypoints[k - 1];
      w.courseIn = normalizeDegrees(trueBearingAsin(p.latitude, p.longitude, w.latitude, w.longitude));
      const double f1 = p.latitude * kDegToRad, f2 = w.latitude * kDegToRad;
      const double c = std::sin(f1) * std::sin(f2) +
                       std::cos(f1) * std::cos(f2) * std::cos((p.longitude - w.longitude) * kDegToRad);
      // Great-circle distance by the law of cosines; one degree along a meridian comes to about 60
      // NM. For two equal points rounding can push c slightly above 1, where acos would give NaN,
      // hence the clamp.
      w.distanceIn = std::acos(std::clamp(c, -1.0, 1.0)) * kEarthRadiusNm;
    }
  }

  // Fills the runway fields from the cache by the runway name in the label, or looks them up and
  // stores them. cacheFill_ counts the labelled airport lines of this read, hits included, and
  // names the slot for a miss: a miss on the third such line goes to slot 2.
  void Runway(int k) {
    NdFplWaypoint& w = g_.waypoints[k];
    ++cacheFill_;
    bool hit = false;
    for (const NdRunwayCacheEntry& e : g_.runwayCache) {
      // An empty name marks an unused slot.
      if (e.runwayName.empty() || e.runwayName != w.label) continue;
      w.ident = e.airportIdent;
      w.identText = w.ident.c_str();
      w.runwayValid = e.runwayValid;
      w.runwayIdent = e.runwayIdent;
      w.runwayCourse = e.runwayCourse;
      w.runwayLength = e.runwayLength;
      w.runwayWidth = e.runwayWidth;
      w.runwayLatitude = e.runwayLatitude;
      w.runwayLongitude = e.runwayLongitude;
      hit = true;
      break;
    }
    if (!hit) {
      // The outcome is cached with its runwayValid as it came, so the same name is not looked up
      // again while its entry stands.
      readRunwayInfo(g_.waypoints.data(), k);
      NdRunwayCacheEntry& e = g_.runwayCache[std::clamp(cacheFill_ - 1, 0, kRunwayCacheEntries - 1)];
      e.airportIdent = w.ident;
      e.runwayName = w.label;
      e.runwayValid = w.runwayValid;
      e.runwayIdent = w.runwayIdent;
      e.runwayCourse = w.runwayCourse;
      e.runwayLength = w.runwayLength;
      e.runwayWidth = w.runwayWidth;
      e.runwayLatitude = w.runwayLatitude;
      e.runwayLongitude = w.runwayLongitude;
    }
    // A full cache is cleared at the start of the next read, not now. Until then counting resumes
    // at 1, so a miss on the next airport line goes to slot 1.
    if (cacheFill_ >= kRunwayCacheEntries) {
      ndRunwayCacheReset = true;
      cacheFill_ = 1;
    }
  }

  void Segment(std::string_view tag, std::string_view line) {
    if (ndFplSegmentCount >= kFplSegments) {
      ++segmentsSkipped_;
      return;
    }
    const Tokens t(line);
    // Eleven tokens are the tag, the kind and nine values. A line failing the test is logged and
    // still stored.
    if (t.count < 11 || (t[1] != "STRAIGHT" && t[1] != "CURVE")) Bad("Bad segment line", line);
    NdFplSegment& s = g_.segments[ndFplSegmentCount++];
    s.tag = Text(tag);
    s.kind = Text(t[1]);
    for (int i = 0; i < 9; ++i) s.values[i] = Number(t[2 + i]);
    // Segments with this tag carry two more tokens, after the nine values.
    if (tag == "SEG0") {
      s.overlayColour = Integer(t[11]);
      s.overlayDash = Integer(t[12]);
    }
  }

  // Uses the same columns as a waypoint line for position, label and state; the rest are ignored.
  void Pseudo(std::string_view line) {
    if (ndFplPseudoCount >= kFplPseudoWaypoints) {
      ++pseudoSkipped_;
      return;
    }
    const Tokens t(line);
    if (t.count < 15) Bad("Short 'PSD' line", line);
    ++ndFplSequence;
    NdFplPseudoWaypoint& p = g_.pseudoWaypoints[ndFplPseudoCount++];
    p.latitude = Number(t[3]);
    p.longitude = Number(t[4]);
    p.label = Text(t[14]);
    p.state = Integer(t[15]);
    p.sequence = ndFplSequence;
  }

  mapdeck_Gauge& g_;
  const std::string& file_;
  int cacheFill_ = 0;
  int badLines_ = 0, segmentsSkipped_ = 0, pseudoSkipped_ = 0;
  bool warned_ = false;
};

// Must run before a read while the counts still describe the last one: they bound the loops, which
// is why they are set to zero at the very end.
void ResetRecords(mapdeck_Gauge& g) {
  ndAppName.clear();
  // Records past the last read's counts are still in their reset state.
  for (int i = 0; i < MCDUFPLWaypointCounter && i < sizeFlightPlanWaypointArray; ++i) {
    NdFplWaypoint& w = g.waypoints[i];
    const double distance = w.distanceIn;  // kept over a reset
    w = NdFplWaypoint{};
    w.distanceIn = distance;
  }
  for (int i = 0; i < ndFplSegmentCount && i < kFplSegments; ++i) g.segments[i] = NdFplSegment{};
  for (int i = 0; i < ndFplPseudoCount && i < kFplPseudoWaypoints; ++i) g.pseudoWaypoints[i] = {};
  // Cached runways came from this file, so a different identity makes them stale.
  const FileIdentity airports = IdentityOf(documentPaths().airportsFile);
  if (!(airports == g_airportsIdentity)) {
    g_airportsIdentity = airports;
    ndRunwayCacheReset = true;
  }
  if (ndRunwayCacheReset) {
    for (NdRunwayCacheEntry& e : g.runwayCache) e = NdRunwayCacheEntry{};
    ndRunwayCacheReset = false;
  }
  MCDUFPLWaypointCounter = ndFplPrimaryCount = ndFplSegmentCount = ndFplPseudoCount = ndFplSequence = 0;
}

}  // namespace

// The code is the position in the table: "IF" gives 12 and "TF" 15. Unknown or empty text gives 0,
// the same as "NO".
int legCodeFromString(std::string_view text) {
  static constexpr std::string_view kCodes[24] = {"NO", "AF", "CA", "CD", "CI", "CF", "CR", "DF",
                                                  "FA", "FC", "FD", "FM", "IF", "PI", "RF", "TF",
                                                  "VA", "VD", "VI", "VM", "VR", "HF", "HA", "HM"};
  for (int i = 0; i < 24; ++i)
    if (text == kCodes[i]) return i;
  return 0;
}

// Returns the revision from the file's header, or 0 when there is none or no file could be read.
// The old records are gone by then, so a failed read leaves an empty plan.
int readFlightPlanFile(mapdeck_Gauge& g) {
  const DocumentPaths& paths = documentPaths();
  ResetRecords(g);
  std::string content;
  const bool copied = CopyPlanFile(paths.fplFile, paths.fplCopy, &content);
  if (!copied) protoError(protoFormat("Copying file failed! Filename: '%s'", paths.fplFile.c_str()));
  // After a failed copy the older copy is read.
  if (!copied && !ReadWhole(paths.fplCopy, &content)) {
    protoError(protoFormat("Opening file failed! Filename: '%s'", paths.fplFile.c_str()));
    return 0;
  }
  PlanReader reader(g, paths.fplFile);
  // A view into content, which must stay unchanged during the loop. A last line without a newline
  // is still processed.
  std::string_view rest = content;
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    // Without this, the last token of a line with Windows line ends would keep the carriage
    // return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kFplMaxLineLength) {
      reader.Bad("Overlong line skipped", line);
      continue;
    }
    reader.Line(line);
  }
  reader.Finish();
  protoInfo(1, protoFormat("File read successfully! File revision = %d, waypoints = %d (filename:'%s')",
                           reader.revision, MCDUFPLWaypointCounter, paths.fplFile.c_str()));
  return reader.revision;
}

// The request stays pending until the revision in the file equals the announced one: with 8
// announced and 7 in the file, the next cycle reads again. Without power the request is kept and
// served later.
void serveFlightPlanRead(mapdeck_Gauge& g) {
  if (!g.fplReadPending || !ndInputs().ndPowered) return;
  startChrono(7);
  const int revision = readFlightPlanFile(g);
  g.fplReadPending = revision != saturatingInt(readLVar(LV_MCDUFlightPlanRev));
}

}  // namespace mapdeck
