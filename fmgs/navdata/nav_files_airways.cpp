// Airways ("ats.txt"): blocks of one airway line and its segment lines, sorted by airway identifier. Both
// airway readers keep the file open and go on from where their previous call stopped.
#include <cctype>
#include <cstring>

#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_line_parsers.h"

namespace {
// Above this size a search for an identifier after "V" starts in the middle of the file.
constexpr int64_t kMidStartSize = 999000;

enum LineKind { kOther, kAirwayLine, kSegmentLine };

// An airway line that lacks its segment count counts as neither kind of line.
LineKind KindOf(const char* line, cNavAirway* airway) {
  if (line[0] == 'S') return kSegmentLine;
  if (line[0] != 'A') return kOther;
  if (ParseAirwayLine(line, airway)) return kAirwayLine;
  LogLine(g_fmgsLog, "ats.txt: malformed airway line skipped: [%.*s].\n", NavFieldLength(line), line);
  return kOther;
}

// The identifier field of an airway line, whole (the record keeps six characters).
bool AirwayIdentIs(const char* line, const char* ident) {
  cNavFields f(line);
  f.Next();
  return NavIdentEquals(f.Next(), ident);
}
}  // namespace

bool ParseAirwayLine(const char* line, cNavAirway* out) {
  cNavFields f(line);
  f.Next();
  const char* ident = f.Next();
  const char* count = f.Next();
  if (!count) return false;
  NavCopyText(out->ident, sizeof out->ident, ident);
  out->segmentCount = NavInt(count);
  out->spare = 0;
  return true;
}

bool ParseAirwaySegmentLine(const char* line, cNavAirwaySegment* out) {
  cNavFields f(line);
  const char* fields[10] = {};
  int count = 0;
  while (count < 10 && (fields[count] = f.Next()) != nullptr) ++count;
  if (count < 7 || !NavPositionValid(NavReal(fields[2]), NavReal(fields[3])) ||
      !NavPositionValid(NavReal(fields[5]), NavReal(fields[6])))
    return false;
  out->spare = 0;
  NavCopyText(out->firstIdent, sizeof out->firstIdent, fields[1]);
  out->firstLatitude = static_cast<float>(NavReal(fields[2]));
  out->firstLongitude = static_cast<float>(NavReal(fields[3]));
  NavCopyText(out->secondIdent, sizeof out->secondIdent, fields[4]);
  out->secondLatitude = static_cast<float>(NavReal(fields[5]));
  out->secondLongitude = static_cast<float>(NavReal(fields[6]));
  out->keptInt8 = NavInt(fields[7]);
  out->keptInt9 = NavInt(fields[8]);
  out->keptReal10 = static_cast<float>(NavReal(fields[9]));
  out->flag = 0;
  return true;
}

// Where a fresh search starts: the start of the file, or for identifiers after "V" in a large file the
// first line after the middle.
int64_t cNavDataReader::AirwayScanStart(const char* ident) {
  file_.Rewind();
  if (std::toupper(static_cast<unsigned char>(ident[0])) > 'V' && file_.Size() > kMidStartSize) {
    file_.Seek(file_.Size() / 2);
    char rest[cNavTextFile::kLineSize];
    file_.ReadLine(rest);
  }
  return file_.Tell();
}

cNavAirway* cNavDataReader::rte_v2(const char* ident) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  RefreshOpenFile();
  if (!ident) ident = "";
  if (kind_ != kReaderAirway || !file_.IsOpen()) {
    LogLine(g_fmgsLog, "rte_v2 error 01: %d in %s.\n", kind_, ident);
    return nullptr;
  }
  if (counterA == 0) {
    const int64_t start = AirwayScanStart(ident);
    const cAirwayFileIndex& index = shared_->airways;
    const int length = static_cast<int>(std::strlen(ident));
    if (UseIndex() && index.built && index.shape.shortLines && cNavIdentTable::Indexable(ident, length)) {
      // Airway lines of other identifiers do not stop a fresh search: go to the first one of this one.
      auto lines = index.airwayLines.Find(ident, length);
      const cNavIdentTable::Entry* first = lines.first;
      while (first != lines.second && first->offset < start) ++first;
      if (first == lines.second) {
        file_.Seek(file_.Size());
        return nullptr;
      }
      file_.Seek(first->offset);
    }
  }
  char line[cNavTextFile::kLineSize];
  cNavAirway found;
  while (file_.ReadLine(line)) {
    if (KindOf(line, &found) != kAirwayLine) continue;
    if (AirwayIdentIs(line, ident)) {
      airway = found;
      ++counterA;
      return &airway;
    }
    if (counterA != 0) {
      counterA = 0;
      return nullptr;
    }
  }
  counterA = 0;
  return nullptr;
}

bool cNavDataReader::SegmentBlockStart(const char* ident, int occurrence) {
  const int64_t start = AirwayScanStart(ident);
  const cAirwayFileIndex& index = shared_->airways;
  const int length = static_cast<int>(std::strlen(ident));
  if (UseIndex() && index.built && index.shape.shortLines && cNavIdentTable::Indexable(ident, length)) {
    auto lines = index.airwayLines.Find(ident, length);
    const cNavIdentTable::Entry* first = lines.first;
    while (first != lines.second && first->offset < start) ++first;
    if (occurrence < 0 || occurrence >= lines.second - first) {
      file_.Seek(file_.Size());
      return false;
    }
    // Past the airway line that starts the block.
    file_.Seek(first[occurrence].offset);
    char line[cNavTextFile::kLineSize];
    file_.ReadLine(line);
    return true;
  }
  char line[cNavTextFile::kLineSize];
  cNavAirway found;
  int count = 0;
  while (file_.ReadLine(line)) {
    if (KindOf(line, &found) != kAirwayLine || !AirwayIdentIs(line, ident)) continue;
    if (count++ == occurrence) return true;
  }
  return false;
}

cNavAirwaySegment* cNavDataReader::seg_v2(const char* ident, int occurrence, int segmentIndex, bool restart) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (restart) RefreshOpenFile();
  if (!ident) ident = "";
  if (kind_ != kReaderAirwaySegment || !file_.IsOpen()) {
    LogLine(g_fmgsLog, "seg_v2 error 01: %d in %s.\n", kind_, ident);
    return nullptr;
  }
  if (restart) {
    counterB = 0;
    inSegmentBlock_ = SegmentBlockStart(ident, occurrence);
  }
  // Without the restart flag the previous call must have left the stream inside a block.
  if (!inSegmentBlock_) return nullptr;
  char line[cNavTextFile::kLineSize];
  cNavAirway other;
  while (file_.ReadLine(line)) {
    const LineKind kind = KindOf(line, &other);
    if (kind == kOther) {
      counterB = 0;
      continue;
    }
    if (kind == kAirwayLine) break;  // the block ended before the segment asked for
    if (counterB++ != segmentIndex) continue;
    if (ParseAirwaySegmentLine(line, &segment)) return &segment;
    LogLine(g_fmgsLog, "seg_v2: malformed segment line %d of %s skipped.\n", segmentIndex, ident);
    return nullptr;
  }
  inSegmentBlock_ = false;
  return nullptr;
}
