// Airports and runways: the airport and runway lines of the per-airport procedure files, and the ILS
// identifiers of "airports.txt".
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_line_parsers.h"

namespace {

bool IsRunwayLine(const char* line) { return line[0] == 'R' && line[1] == ','; }
bool IsAirportLine(const char* line) { return line[0] == 'A' && line[1] == ','; }

// The designator field of a runway line.
const char* RunwayDesignator(cNavFields* fields) {
  // The first field is the letter of the line type: "R,25L,..." gives "25L".
  fields->Next();
  return fields->Next();
}

}  // namespace

// Expects the two characters "A," at the start and copies at most five after them, so icao needs 6
// bytes. "A,EDDF,..." gives "EDDF" and returns 4.
int AirportLineIcao(const char* line, char* icao) {
  int n = 0;
  while (n < 5 && line[2 + n] != '\0' && line[2 + n] != ',' && line[2 + n] != '\n' && line[2 + n] != '\r') {
    icao[n] = line[2 + n];
    ++n;
  }
  icao[n] = '\0';
  return n;
}

// Takes a two-character designator off the end, and a third character when the one before those
// two is no letter. "EDDF07" has 6 characters and an F there, so 4 remain; "EDDF25L" has 7 and a 2
// there, so 5 becomes 4. Names shorter than three characters give 0 or less, which slct rejects.
int RunwayNameIcaoLength(const char* name) {
  const int length = static_cast<int>(strnlen(name, 10));
  int icaoLength = length - 2;
  if (length >= 3 && !std::isalpha(static_cast<unsigned char>(name[length - 3]))) --icaoLength;
  return icaoLength;
}

bool ParseAirportLine(const char* line, cNavAirport* out) {
  cNavFields f(line);
  const char* kind = f.Next();
  const char* ident = f.Next();
  const char* name = f.Next();
  const char* lat = f.Next();
  const char* lon = f.Next();
  // Nothing is written to out before this test passes, so a malformed line leaves the current
  // airport record as it was.
  if (!kind || !lon || !NavPositionValid(NavReal(lat), NavReal(lon))) return false;
  NavCopyText(out->ident, sizeof out->ident, ident);
  NavCopyText(out->name, sizeof out->name, name);
  out->latitude = static_cast<float>(NavReal(lat));
  out->longitude = static_cast<float>(NavReal(lon));
  out->elevation = NavInt(f.Next());
  out->transitionAltitude = NavInt(f.Next());
  out->keptInt8 = NavInt(f.Next());
  out->keptInt9 = NavInt(f.Next());
  out->key = 0;
  return true;
}

bool ParseRunwayLine(const char* line, const char* icao, cNavRunway* out) {
  cNavFields f(line);
  const char* fields[15] = {};
  int count = 0;
  while (count < 15 && (fields[count] = f.Next()) != nullptr) ++count;
  // The threshold position is needed.
  if (count < 10 || !NavPositionValid(NavReal(fields[8]), NavReal(fields[9]))) return false;
  char designator[8];
  NavCopyText(designator, sizeof designator, fields[1]);
  // The airport code comes from the "A" line above, as the runway line holds only the designator:
  // "EDDF" and "25L" make "EDDF25L".
  std::snprintf(out->name, sizeof out->name, "%.5s%.5s", icao, designator);
  out->course = NavInt(fields[2]);
  out->length = NavInt(fields[3]);
  out->keptInt5 = NavInt(fields[4]);
  out->ilsFlag = NavInt(fields[5]);
  out->ilsFrequency = static_cast<float>(NavReal(fields[6]));
  out->ilsCourse = NavInt(fields[7]);
  out->latitude = static_cast<float>(NavReal(fields[8]));
  out->longitude = static_cast<float>(NavReal(fields[9]));
  out->elevation = NavInt(fields[10]);
  out->glideSlope = static_cast<float>(NavReal(fields[11]));
  out->keptInt13 = NavInt(fields[12]);
  out->keptInt14 = NavInt(fields[13]);
  out->keptInt15 = NavInt(fields[14]);
  out->key = 0;
  out->storedInt1 = out->storedInt2 = 0;
  return true;
}

// Waypoint readers search the file they keep open, by index where possible; airport and runway
// readers open the airport's procedure file, read the lines at its head and close it again. In
// each case the first line that matches and parses fills the current record, and malformed matches
// are logged and passed over.
bool cNavDataReader::slct(const char* ident) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (!ident) ident = "";
  if (kind_ == kReaderWaypoint) {
    // Has to come before the index is used, since a file changed on disk makes the stored offsets
    // point at the wrong lines.
    RefreshOpenFile();
    if (!file_.IsOpen()) {
      LogLine(g_fmgsLog, "slct error 01: %d in %s.\n", kind_, ident);
      return false;
    }
    char line[cNavTextFile::kLineSize];
    auto take = [&](const char* text, int number) {
      cNavFields f(text);
      if (!NavIdentEquals(f.Next(), ident)) return false;
      if (!ParseWaypointLine(text, &waypoint)) {
        LogLine(g_fmgsLog, "slct: malformed line %d of waypoints.txt skipped.\n", number);
        return false;
      }
      return true;
    };
    // An identifier the index can't hold falls through to the scan from the start.
    const int length = static_cast<int>(std::strlen(ident));
    if (UseIndex() && shared_->waypoints.built && cNavIdentTable::Indexable(ident, length)) {
      // The scan from the start takes the first line of the identifier that reads: look only at its runs.
      auto runs = shared_->waypoints.runs.Find(ident, length);
      for (auto* run = runs.first; run != runs.second; ++run) {
        file_.Seek(run->offset);
        // A run is a block of neighbouring lines with the same identifier, so the first different
        // one ends it. Counting from run->line keeps the line numbers in the log equal to those of
        // a full scan.
        for (int number = run->line; file_.ReadLine(line); ++number) {
          cNavFields f(line);
          if (!NavIdentEquals(f.Next(), ident)) break;
          if (take(line, number)) return true;
        }
      }
      // The index covers the whole file, so no run with a readable line means no such waypoint,
      // and a full scan would add nothing.
      return false;
    }
    file_.Rewind();
    for (int number = 1; file_.ReadLine(line); ++number)
      if (take(line, number)) return true;
    return false;
  }

  if (kind_ != kReaderAirport && kind_ != kReaderRunway) {
    LogLine(g_fmgsLog, "slct error 01: %d in %s.\n", kind_, ident);
    return false;
  }
  // A runway name is the ICAO code and a designator of two or three characters (EDDF25L, EDDF07).
  char icao[12] = {};
  const char* designator = "";
  if (kind_ == kReaderRunway) {
    const int icao_length = RunwayNameIcaoLength(ident);
    if (icao_length < 1) {
      LogLine(g_fmgsLog, "slct error 01: %d in %s.\n", kind_, ident);
      return false;
    }
    // The name length is capped at 10, so at most 8 characters are copied and the zeroed array
    // keeps its terminator.
    std::memcpy(icao, ident, static_cast<size_t>(icao_length));
    designator = ident + icao_length;
  }
  // These kinds hold a file only during one operation, so an open one here is an error. For a
  // runway the whole name is passed, of which OpenProcFile uses the first four characters.
  if (file_.IsOpen() || !OpenProcFile(ident)) {
    LogLine(g_fmgsLog, "slct error 01: %d in %s.\n", kind_, ident);
    return false;
  }
  bool found = false;
  char line[cNavTextFile::kLineSize];
  // The airport of the latest "A" line. Runway lines don't name their airport, so they belong to
  // the one in current.
  char current[6] = {};
  for (int number = 1; !found && file_.ReadLine(line); ++number) {
    if (kind_ == kReaderAirport) {
      // An airport search passes over other lines and may read to the end of the file, while a
      // runway search stops at the first line that is neither kind.
      if (!IsAirportLine(line)) continue;
      cNavFields f(line);
      f.Next();
      if (!NavIdentEquals(f.Next(), ident)) continue;
      if (ParseAirportLine(line, &airport))
        found = true;
      else
        LogLine(g_fmgsLog, "slct: malformed airport line %d in %s skipped.\n", number, ident);
    } else if (line[0] == 'A') {
      AirportLineIcao(line, current);
    } else if (IsRunwayLine(line)) {
      cNavFields f(line);
      if (!NavIdentEquals(RunwayDesignator(&f), designator) || !NavIdentEquals(current, icao)) continue;
      if (ParseRunwayLine(line, current, &runway))
        found = true;
      else
        LogLine(g_fmgsLog, "slct: malformed runway line %d in %s skipped.\n", number, ident);
    } else {
      break;
    }
  }
  // Without this the next operation on the reader would fail at its test for an open file.
  file_.Close();
  return found;
}

// Counts the runways that rwy_v2 can return, so valid indexes run from 0 to the result less one. 0
// also stands for an error or an airport without a file.
int cNavDataReader::NumRWYs(const char* icao) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (!icao) icao = "";
  if (kind_ != kReaderRunway || file_.IsOpen()) {
    LogLine(g_fmgsLog, "NumRWYs error 01: %d,%d in %s.\n", kind_, file_.IsOpen() ? 1 : 0, icao);
    return 0;
  }
  if (!OpenProcFile(icao)) {
    // Saved at once, because later library calls may change errno.
    const int error = errno;
    LogLine(g_fmgsLog, "NumRWYs error 02 [%d;%s].\n", error, std::strerror(error));
    return 0;
  }
  int count = 0;
  char line[cNavTextFile::kLineSize];
  char current[6] = {};
  // Parsing into a scratch record keeps the reader's current runway unchanged while counting.
  cNavRunway scratch;
  while (file_.ReadLine(line)) {
    if (line[0] == 'A') {
      AirportLineIcao(line, current);
    } else if (IsRunwayLine(line)) {
      if (NavIdentEquals(current, icao)) {
        // A runway line that cannot be read is not a runway anywhere (count, index and lookup agree).
        if (ParseRunwayLine(line, current, &scratch)) ++count;
      } else if (count > 0) {
        // Once runways of the airport have been counted, a runway line of another airport ends the
        // search.
        break;
      }
    } else {
      break;
    }
  }
  file_.Close();
  return count;
}

// The index starts at 0 and counts only readable lines: with index 1 the first such line moves
// count from 0 to 1 and the second matches. An index below 0 or past the last runway gives null.
// The pointer leads to the reader's own runway record, so the next call that finds a runway
// overwrites what it shows.
cNavRunway* cNavDataReader::rwy_v2(const char* icao, int index) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (!icao) icao = "";
  if (file_.IsOpen()) {
    LogLine(g_fmgsLog, "rwy_v2 error 01: %d in %s.\n", index, icao);
    return nullptr;
  }
  if (kind_ != kReaderRunway) {
    LogLine(g_fmgsLog, "rwy_v2 error 02: %d.\n", kind_);
    return nullptr;
  }
  if (!OpenProcFile(icao)) {
    LogLine(g_fmgsLog, "rwy_v2 error 03.\n");
    return nullptr;
  }
  cNavRunway* result = nullptr;
  int count = 0;
  bool seen = false;
  char line[cNavTextFile::kLineSize];
  char current[6] = {};
  cNavRunway scratch;
  for (int number = 1; !result && file_.ReadLine(line); ++number) {
    if (line[0] == 'A') {
      AirportLineIcao(line, current);
      // Another airport ends the search only after runways of the wanted one were seen; before
      // that its block may still follow.
      if (seen && !NavIdentEquals(current, icao)) break;
    } else if (IsRunwayLine(line)) {
      if (!NavIdentEquals(current, icao)) continue;
      seen = true;
      if (!ParseRunwayLine(line, current, &scratch)) {
        LogLine(g_fmgsLog, "rwy_v2: malformed runway line %d in %s skipped.\n", number, icao);
        continue;
      }
      if (count++ == index) {
        runway = scratch;
        result = &runway;
      }
    } else {
      break;
    }
  }
  file_.Close();
  return result;
}

// Gives the index under which rwy_v2 returns the runway, or -1.
int cNavDataReader::RWYidx(const char* runwayName, const char* icao) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (!icao) icao = "";
  if (!runwayName) runwayName = "";
  if (kind_ != kReaderRunway || file_.IsOpen()) {
    LogLine(g_fmgsLog, "RWYidx error 01: %d,%d in %s (%s).\n", kind_, file_.IsOpen() ? 1 : 0, icao,
            runwayName);
    return -1;
  }
  if (!OpenProcFile(icao)) {
    LogLine(g_fmgsLog, "RWYidx error 02.\n");
    return -1;
  }
  // The airport part is taken as four characters, the length OpenProcFile needs: "EDDF25L" gives
  // "25L". A name without a designator gives an empty one.
  const char* designator = std::strlen(runwayName) > 4 ? runwayName + 4 : "";
  int result = -1;
  int count = 0;
  char line[cNavTextFile::kLineSize];
  char current[6] = {};
  cNavRunway scratch;
  while (result < 0 && file_.ReadLine(line)) {
    if (line[0] == 'A') {
      AirportLineIcao(line, current);
    } else if (IsRunwayLine(line)) {
      // Unreadable lines are skipped before counting, as in rwy_v2; counting them would shift each
      // later index.
      if (!NavIdentEquals(current, icao) || !ParseRunwayLine(line, current, &scratch)) continue;
      cNavFields f(line);
      if (NavIdentEquals(RunwayDesignator(&f), designator)) result = count;
      ++count;
    } else {
      break;
    }
  }
  file_.Close();
  return result;
}

// Reads "airports.txt" through a file object of its own, so file_ is not involved. It finds the
// airport, then the runway, then the line right after it. outIdent is emptied before the other
// checks, so it holds an empty text whenever they or the search fail.
bool cNavDataReader::rwyILS(const char* runwayName, char* outIdent) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (!outIdent) {
    LogLine(g_fmgsLog, "rwyILS error 01: in %s.\n", runwayName ? runwayName : "");
    return false;
  }
  outIdent[0] = '\0';
  if (!runwayName || std::strlen(runwayName) <= 4 || kind_ != kReaderRunway) {
    LogLine(g_fmgsLog, "rwyILS error 02: %d.\n", kind_);
    return false;
  }
  cNavTextFile file;
  const std::string path = FilePath("airports.txt");
  if (!file.Open(path)) {
    LogLine(g_fmgsLog, "rwyILS error 03 %s.\n", path.c_str());
    return false;
  }
  char icao[12] = {};
  const int icaoLength = RunwayNameIcaoLength(runwayName);
  // The size passed limits the copy to the airport part: for "EDDF25L" it is 4 + 1, which leaves
  // "EDDF".
  NavCopyText(icao, icaoLength + 1 < static_cast<int>(sizeof icao) ? icaoLength + 1 : sizeof icao,
              runwayName);
  char designator[8];
  NavCopyText(designator, sizeof designator, runwayName + (icaoLength > 0 ? icaoLength : 0));

  cAirportsFileIndex& index = shared_->airportsTxt;
  if (UseIndex()) {
    // The file may have been replaced since Open, and stale offsets would lead into the middle of
    // other lines.
    if (!index.built || index.shape.size != file.Size() || index.shape.modifiedNs != file.ModifiedNs())
      index.Build(&file);
    // Lines before the airport's first "A," line cannot change the answer.
    auto lines = index.airportLines.Find(icao, static_cast<int>(std::strlen(icao)));
    // With no "A" line for the airport there is nothing to search.
    if (!lines.first) return false;
    file.Seek(lines.first->offset);
  }
  char line[cNavTextFile::kLineSize];
  char current[6] = {};
  bool runway_seen = false;
  while (file.ReadLine(line)) {
    if (IsAirportLine(line)) {
      AirportLineIcao(line, current);
      if (runway_seen && !NavIdentEquals(current, icao)) break;
      continue;
    }
    if (!IsRunwayLine(line) || !NavIdentEquals(current, icao)) continue;
    runway_seen = true;
    // The designator is at most four characters, cut at a comma.
    char candidate[5] = {};
    for (int i = 0; i < 4 && line[2 + i] != '\0' && line[2 + i] != ',' && line[2 + i] != '\n'; ++i)
      candidate[i] = line[2 + i];
    if (!NavIdentEquals(candidate, designator)) continue;
    // The ILS belongs to a runway only when its "L" line follows directly; its identifier is the
    // third field.
    if (file.ReadLine(line) && line[0] == 'L' && line[1] == ',') {
      cNavFields f(line);
      f.Skip(2);
      const char* ils = f.Next();
      if (ils) {
        NavCopyText(outIdent, 6, ils);
        return true;
      }
      LogLine(g_fmgsLog, "rwyILS: malformed ILS line after %s.\n", runwayName);
    }
    // The runway was found but has no usable ILS line, so the search ends here instead of trying
    // later lines.
    return false;
  }
  return false;
}
