// Navaids ("navaids.txt") and waypoints ("waypoints.txt"): both files are sorted so that the lines of one
// identifier follow each other, and every scan stops after the block of the identifier it wants.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_line_parsers.h"

// Turns the lines of both files into records and gathers those that match a request in lists held
// by the reader. Each load call takes the shared lock, refreshes the open file, checks the
// reader's kind and then goes through the index or through a plain scan. Both ways pass their
// lines to the same parsing and filter code and stop by the same rule, so that they give the same
// records in the same order. A navaid's key is its line number, counted from 1, which a later load
// by key turns back into that line.
bool ParseNavaidLine(const char* line, int key, cNavaidLine* out) {
  cNavFields f(line);
  const char* fields[10] = {};
  int count = 0;
  while (count < 10 && (fields[count] = f.Next()) != nullptr) ++count;
  if (count < 8) return false;  // the position is needed
  cNavNavaidEntry& e = out->entry;
  NavCopyText(e.ident, sizeof e.ident, fields[0]);
  NavCopyText(e.name, sizeof e.name, fields[1]);
  // The frequency and the position are also kept as doubles, because the filters compare against
  // those and not against the rounded floats of the entry.
  out->frequency = NavReal(fields[2]);
  e.frequency = static_cast<float>(out->frequency);
  e.vorFlag = NavInt(fields[3]) != 0;
  e.dmeFlag = NavInt(fields[4]) != 0;
  e.range = NavInt(fields[5]);
  out->latitude = NavReal(fields[6]);
  out->longitude = NavReal(fields[7]);
  // The entry is already partly filled here, so a caller must not use it after false.
  if (!NavPositionValid(out->latitude, out->longitude)) return false;
  e.latitude = static_cast<float>(out->latitude);
  e.longitude = static_cast<float>(out->longitude);
  // A line of eight or nine fields gets this far too; the pointers of the fields it lacks are
  // null.
  e.elevation = NavInt(fields[8]);
  NavCopyText(e.region, sizeof e.region, fields[9]);
  e.key = key;
  return true;
}

// Both checks come before the first write, so a rejected line leaves the record as it was.
bool ParseWaypointLine(const char* line, cNavWaypoint* out) {
  cNavFields f(line);
  const char* ident = f.Next();
  const char* lat = f.Next();
  const char* lon = f.Next();
  if (!lon || !NavPositionValid(NavReal(lat), NavReal(lon))) return false;
  NavCopyText(out->ident, sizeof out->ident, ident);
  out->latitude = static_cast<float>(NavReal(lat));
  out->longitude = static_cast<float>(NavReal(lon));
  return true;
}

// Applies the filters to one line of the identifier (or of any identifier) and appends it when it passes.
// False for a line that cannot be read.
bool cNavDataReader::TakeNavaidLine(const char* line, int number, int vorFilter, double latFilter,
                                    double lonFilter, double freqFilter, bool* taken) {
  *taken = false;
  cNavaidLine parsed;
  if (!ParseNavaidLine(line, number, &parsed)) {
    LogLine(g_fmgsLog, "load_nav_: malformed line %d of navaids.txt skipped.\n", number);
    return false;
  }
  // A negative frequency filter is off. The comparison is strict: with 113.10, a line on 113.105
  // passes and one on 113.12 does not. True with nothing taken means that the line was readable
  // but filtered out.
  if (freqFilter >= 0.0 && !(std::fabs(parsed.frequency - freqFilter) < 0.01)) return true;
  // -1 accepts both kinds, 0 wants the VOR flag clear and other values want it set.
  if (vorFilter != -1 && (parsed.entry.vorFlag != 0) != (vorFilter != 0)) return true;
  // 0.0 switches a position filter off. Otherwise the limits belong to the range: a latitude
  // filter of 50.0 takes 47.5 to 52.5.
  if (latFilter != 0.0 && !(std::fabs(parsed.latitude - latFilter) <= 2.5)) return true;
  if (lonFilter != 0.0 && !(std::fabs(parsed.longitude - lonFilter) <= 2.5)) return true;
  navaidList.Add(parsed.entry);
  *taken = true;
  return true;
}

// Needs an empty list at the start, since a navaid already in it would end the search at the first
// line of another identifier.
int cNavDataReader::ScanNavaids(const char* ident, int vorFilter, double latFilter, double lonFilter,
                                double freqFilter) {
  const bool by_ident = ident[0] != '\0';
  char line[cNavTextFile::kLineSize];
  file_.Rewind();
  // The number goes up for skipped lines too, because it becomes the key of the navaid.
  for (int number = 1; file_.ReadLine(line); ++number) {
    if (by_ident) {
      cNavFields f(line);
      if (!NavIdentEquals(f.Next(), ident)) {
        // Only a navaid that passed the filters ends the scan here. When a whole run was filtered
        // out, the search goes on to a later run of the same identifier.
        if (navaidList.Count() > 0) break;
        continue;
      }
    }
    bool taken;
    TakeNavaidLine(line, number, vorFilter, latFilter, lonFilter, freqFilter, &taken);
  }
  return navaidList.Count();
}

// Needs a built index and either an identifier the table can hold or a frequency filter that is
// not negative; without an identifier the frequency is the only way in.
int cNavDataReader::IndexedNavaids(const char* ident, int vorFilter, double latFilter, double lonFilter,
                                   double freqFilter) {
  const cNavaidFileIndex& index = shared_->navaids;
  char line[cNavTextFile::kLineSize];
  bool taken;
  if (ident[0] != '\0') {
    // The scan skips everything up to the identifier's first run and ends with the first run that gave a
    // navaid; a run whose lines all fail the filters lets it go on to the next run.
    const int length = static_cast<int>(std::strlen(ident));
    auto runs = index.runs.Find(ident, length);
    for (auto* run = runs.first; run != runs.second && navaidList.Count() == 0; ++run) {
      file_.Seek(run->offset);
      // Counting starts at the run's own line number, so the keys equal those of a scan from the
      // top.
      for (int number = run->line; file_.ReadLine(line); ++number) {
        cNavFields f(line);
        if (!NavIdentEquals(f.Next(), ident)) break;
        TakeNavaidLine(line, number, vorFilter, latFilter, lonFilter, freqFilter, &taken);
      }
    }
    return navaidList.Count();
  }
  // Every identifier, on one frequency: only lines within 0.01 of it can pass, taken in file order.
  auto lo = std::lower_bound(index.byFrequency.begin(), index.byFrequency.end(),
                             std::make_pair(freqFilter - 0.011, 0));
  std::vector<int32_t> lines;
  // The window is a little wider than the tolerance, so rounding at its edges loses no line; the
  // exact test then decides. For 110.30 it spans 110.289 to 110.311.
  for (auto it = lo; it != index.byFrequency.end() && it->first <= freqFilter + 0.011; ++it)
    if (std::fabs(it->first - freqFilter) < 0.01) lines.push_back(it->second);
  // The matches come in order of frequency; sorting the line numbers brings back the file order
  // that a scan would give.
  std::sort(lines.begin(), lines.end());
  for (int32_t number : lines) {
    file_.Seek(index.lineOffsets[static_cast<size_t>(number) - 1]);
    if (file_.ReadLine(line))
      TakeNavaidLine(line, number, vorFilter, latFilter, lonFilter, freqFilter, &taken);
  }
  return navaidList.Count();
}

int cNavDataReader::load_nav_ById(const char* ident, int vorFilter, double latFilter, double lonFilter,
                                  double freqFilter) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  RefreshOpenFile();
  if (!ident) ident = "";
  // Cleared before the checks, so a refused call leaves an empty list and not the result of the
  // previous one.
  navaidList.Clear();
  navaidCursor = 0;
  if (kind_ != kReaderNavaid || !file_.IsOpen()) {
    LogLine(g_fmgsLog, "load_nav_ error 01: %s (%d).\n", ident, file_.IsOpen() ? 1 : 0);
    return 0;
  }
  const cNavaidFileIndex& index = shared_->navaids;
  const int length = static_cast<int>(std::strlen(ident));
  // With neither an identifier nor a frequency, or with an identifier the table cannot hold, the
  // whole file is scanned.
  const bool indexed = UseIndex() && index.built &&
                       (length > 0 ? cNavIdentTable::Indexable(ident, length) : freqFilter >= 0.0);
  return indexed ? IndexedNavaids(ident, vorFilter, latFilter, lonFilter, freqFilter)
                 : ScanNavaids(ident, vorFilter, latFilter, lonFilter, freqFilter);
}

// Fills the single navaid record and leaves the list alone. The record changes only on success
// (1); after 0 it still holds the navaid loaded before.
int cNavDataReader::load_nav_ByKey(int key) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  RefreshOpenFile();
  navaidCursor = 0;
  if (kind_ != kReaderNavaid || !file_.IsOpen() || key <= 0) {
    LogLine(g_fmgsLog, "load_nav_ error 02: %d (%d).\n", key, file_.IsOpen() ? 1 : 0);
    return 0;
  }
  char line[cNavTextFile::kLineSize];
  bool read = false;
  const cNavaidFileIndex& index = shared_->navaids;
  if (UseIndex() && index.built) {
    if (static_cast<size_t>(key) <= index.lineOffsets.size()) {
      file_.Seek(index.lineOffsets[static_cast<size_t>(key) - 1]);
      read = file_.ReadLine(line);
    }
  } else {
    file_.Rewind();
    int number = 0;
    while (number < key && file_.ReadLine(line)) ++number;
    // In a file of three lines, key 5 stops with number at 3, so the last line read is not
    // mistaken for the one wanted.
    read = number == key;
  }
  // A key names a line; a key past the last line names no navaid (not the last one).
  if (!read) {
    LogLine(g_fmgsLog, "load_nav_ error 03: key %d is past the end of navaids.txt.\n", key);
    return 0;
  }
  cNavaidLine parsed;
  if (!ParseNavaidLine(line, key, &parsed)) {
    LogLine(g_fmgsLog, "load_nav_: malformed line %d of navaids.txt skipped.\n", key);
    return 0;
  }
  const cNavNavaidEntry& e = parsed.entry;
  navaid = cNavNavaid{};
  // The copies are sized by the target, so the entry's text fields must be at least as large as
  // those of the navaid.
  std::memcpy(navaid.ident, e.ident, sizeof navaid.ident);
  std::memcpy(navaid.name, e.name, sizeof navaid.name);
  std::memcpy(navaid.region, e.region, sizeof navaid.region);
  navaid.latitude = e.latitude;
  navaid.longitude = e.longitude;
  navaid.elevation = e.elevation;
  navaid.frequency = e.frequency;
  navaid.vorFlag = e.vorFlag;
  navaid.dmeFlag = e.dmeFlag;
  navaid.range = e.range;
  navaid.key = key;
  return 1;
}

int cNavDataReader::load_wpt_(const char* ident) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  RefreshOpenFile();
  if (!ident) ident = "";
  waypointList.Clear();
  waypointCursor = 0;
  if (kind_ != kReaderWaypoint || !file_.IsOpen()) {
    LogLine(g_fmgsLog, "load_wpt_ error 01: %s.\n", ident);
    return 0;
  }
  char line[cNavTextFile::kLineSize];
  // Takes a line of the identifier; false when the line is of another identifier.
  auto take = [&](const char* text, int number) {
    cNavFields f(text);
    if (!NavIdentEquals(f.Next(), ident)) return false;
    cNavWaypoint w;
    // A malformed line still belongs to the identifier: it is logged and the run goes on.
    if (ParseWaypointLine(text, &w))
      waypointList.Add(w);
    else
      LogLine(g_fmgsLog, "load_wpt_: malformed line %d of waypoints.txt skipped.\n", number);
    return true;
  };
  const int length = static_cast<int>(std::strlen(ident));
  if (UseIndex() && shared_->waypoints.built && cNavIdentTable::Indexable(ident, length)) {
    auto runs = shared_->waypoints.runs.Find(ident, length);
    // A further run is tried only while no waypoint was found, as in the scan below.
    for (auto* run = runs.first; run != runs.second && waypointList.Count() == 0; ++run) {
      file_.Seek(run->offset);
      for (int number = run->line; file_.ReadLine(line) && take(line, number); ++number) {
      }
    }
    return waypointList.Count();
  }
  file_.Rewind();
  for (int number = 1; file_.ReadLine(line); ++number) {
    // Lines of other identifiers are passed over until the first waypoint is in the list; after
    // that, the first such line ends the block.
    if (!take(line, number) && waypointList.Count() > 0) break;
  }
  return waypointList.Count();
}
