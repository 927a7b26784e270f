// Terminal procedures: the procedure blocks of the per-airport files. Every operation opens the airport's
// file, finds its line and closes the file again; a procedure of n legs is read with n + 2 operations.
#include <strings.h>

#include <cerrno>
#include <cstring>

#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_line_parsers.h"
#include "platform/os/runtime.h"

namespace {

// Finds procedure headers in an airport's file and reads the legs below them. A caller gets the
// number of procedures, asks for one by index and receives its header line number, which then
// serves to count its legs and fetch them one by one; headers and legs need readers of different
// kinds. Each operation refuses to start while the file is open and closes it once it has opened
// it. Lines are found through the file's index when there is one and by reading from the top
// otherwise, except in the search by name, which reads the lines itself.
enum LegGroup { kGroupA, kGroupB, kGroupC, kGroupD, kGroupE, kGroupF, kGroupG, kGroupH };

// Leg types of one group have the same fields in the same order between the path terminator and
// the common tail. A type not listed is read with the layout of group C, so a new type with
// another layout needs its own case.
LegGroup GroupOf(int legType) {
  switch (legType) {
    case kLegAF:
    case kLegFM:
      return kGroupA;
    case kLegCA:
    case kLegVA:
      return kGroupB;
    case kLegCI:
    case kLegCR:
    case kLegVI:
    case kLegVR:
      return kGroupD;
    case kLegDF:
    case kLegRF:
      return kGroupE;
    case kLegFA:
      return kGroupF;
    case kLegIF:
      return kGroupG;
    case kLegVM:
      return kGroupH;
    default:
      return kGroupC;  // CD, CF, FC, FD, PI, TF, VD, HF, HA, HM
  }
}

// These three are read as group C but carry one more field after the common tail.
bool IsHold(int legType) { return legType == kLegHF || legType == kLegHA || legType == kLegHM; }

// A line for a log line: without its line end.
struct Trimmed {
  explicit Trimmed(const char* line) { NavCopyText(text, sizeof text, line); }
  char text[cNavTextFile::kLineSize];
};

}  // namespace

// The record is written only once all four required fields are there, so false leaves it
// unchanged.
bool ParseProcHeaderLine(const char* line, cNavProcedure* out) {
  int type = 0;
  if (!NavProcHeaderWord(line, &type)) return false;
  cNavFields f(line);
  f.Next();
  const char* name = f.Next();
  const char* runway = f.Next();
  const char* route = f.Next();
  if (!route) return false;
  out->type = type;
  NavCopyText(out->name, sizeof out->name, name);
  NavCopyText(out->runway, sizeof out->runway, runway);
  // The route type is the field without its line end (also on a last line that has none).
  NavCopyText(out->routeType, sizeof out->routeType, route);
  // The code stays "0" unless a final approach gives a fifth field that is not empty, and then
  // only its first character counts.
  std::strcpy(out->code, "0");
  if (type == kProcFinal) {
    const char* code = f.Next();
    if (code && NavFieldLength(code) > 0) {
      out->code[0] = code[0];
      out->code[1] = '\0';
    }
  }
  out->spare = 0;
  return true;
}

// Returns true on each path. A line that is rejected shows only in the leg, which is then left in
// its default state.
bool ParseProcLegLine(const char* pathTerminator, const char* delimiter, cNavProcLeg* leg, const char* line) {
  // Nothing of the previous leg may show through the fields this leg type does not give.
  *leg = cNavProcLeg{};
  // The length is tested along with the letters, so a longer word that merely begins with a known
  // code does not match. Case does not matter.
  int type = kLegNone;
  for (int t = 1; t <= 23 && pathTerminator; ++t)
    if (NavFieldLength(pathTerminator) == 2 && ::strncasecmp(pathTerminator, NavLegTypeCode(t), 2) == 0)
      type = t;
  if (type == kLegNone) {
    LogLine(g_fmgsLog, "General error #1005.\n");
    os::MessageBox("FMGS: General error #1008.", "Info", os::kMbIconInformation);
    return true;
  }
  cNavFields f(line, delimiter && delimiter[0] ? delimiter[0] : ',');
  f.Next();  // the path terminator
  bool complete = true;
  // A missing field only sets the mark and reading goes on, so one test after the last required
  // field covers them all. Each call moves one field ahead, which makes the order of the
  // statements below the order of the fields in the line.
  auto next = [&]() {
    const char* field = f.Next();
    if (!field) complete = false;
    return field;
  };
  auto fix = [&](int length) {
    // The size passed counts the terminator, so a length of 5 keeps five characters. Seven bytes
    // are copied into the leg, which has room for six characters and their terminator.
    char ident[8];
    NavCopyText(ident, length + 1, next());
    std::memcpy(leg->fixIdent, ident, sizeof ident - 1);
    leg->fixLatitude = static_cast<float>(NavReal(next()));
    leg->fixLongitude = static_cast<float>(NavReal(next()));
  };
  auto navaid = [&]() { NavCopyText(leg->navaidIdent, sizeof leg->navaidIdent, next()); };
  auto real = [&]() { return static_cast<float>(NavReal(next())); };
  auto integer = [&]() { return NavInt(next()); };

  // Each case must use up exactly the fields of its group, because the tail starts where the case
  // stops. One read too few or too many would shift the altitudes and the speed limit.
  switch (GroupOf(type)) {
    case kGroupA:  // fix, position, turn, navaid, theta, distance, course
      fix(5);
      leg->turnDirection = integer();
      navaid();
      leg->theta = real();
      // Distance comes before course here, the reverse of group C.
      leg->distance = real();
      leg->course = integer();
      break;
    case kGroupB:  // turn, course
      leg->turnDirection = integer();
      leg->course = integer();
      break;
    case kGroupC:  // fix, position, turn, navaid, theta, rho, course, distance
      fix(5);
      leg->turnDirection = integer();
      navaid();
      leg->theta = real();
      leg->rho = real();
      leg->course = integer();
      leg->distance = real();
      break;
    case kGroupD:  // turn, navaid, theta, course
      leg->turnDirection = integer();
      navaid();
      leg->theta = real();
      leg->course = integer();
      break;
    case kGroupE:  // fix, position, turn, navaid, theta, rho
      fix(5);
      leg->turnDirection = integer();
      navaid();
      leg->theta = real();
      leg->rho = real();
      break;
    case kGroupF:  // fix of up to six characters, position, turn, navaid, theta, rho, course
      fix(6);
      leg->turnDirection = integer();
      navaid();
      leg->theta = real();
      leg->rho = real();
      leg->course = integer();
      break;
    case kGroupG:  // fix, position, navaid, theta, rho
      fix(5);
      navaid();
      leg->theta = real();
      leg->rho = real();
      break;
    case kGroupH:  // position, turn, course
      // This group gives a position without an identifier, so the fix identifier stays as the
      // reset left it.
      leg->fixLatitude = real();
      leg->fixLongitude = real();
      leg->turnDirection = integer();
      leg->course = integer();
      break;
  }
  leg->altitudeType = integer();
  leg->altitude1 = integer();
  leg->altitude2 = integer();
  leg->tailInt4 = integer();
  leg->speedLimit = integer();
  leg->tailInt6 = integer();
  leg->tailInt7 = integer();
  leg->flag = integer() != 0;
  // Read for holds only; on other legs this would swallow the optional last field.
  if (IsHold(type)) leg->holdFlag = integer() != 0;
  if (!complete) {
    // A leg read with fields missing would be flown wrong: it is no leg.
    LogLine(g_fmgsLog, "ParseProcLegLine: leg line lacks fields: [%s].\n", Trimmed(line).text);
    *leg = cNavProcLeg{};
    return true;
  }
  // Taken directly from the line and not through the marking helper, because a line may end before
  // this field; the value is then 0.
  const char* last = f.Next();
  leg->finalReal = last ? NavReal(last) : 0.0;
  // Set last, so that a rejected leg does not carry the type of its line.
  leg->legType = type;
  return true;
}

// Lines count from 1, and smaller numbers are refused. On success the stream stands just after the
// line, by index or by scan, and the leg scans below go on from there.
bool cNavDataReader::ReadProcLine(const cProcFileIndex* index, int number, char* line) {
  if (number < 1) return false;
  if (index) {
    if (static_cast<size_t>(number) > index->lineOffsets.size()) return false;
    file_.Seek(index->lineOffsets[static_cast<size_t>(number) - 1]);
    return file_.ReadLine(line);
  }
  file_.Rewind();
  for (int n = 1; file_.ReadLine(line); ++n)
    if (n == number) return true;
  return false;
}

int cNavDataReader::proc_num(const char* icao) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (!icao) icao = "";
  if (kind_ != kReaderProcedure || file_.IsOpen()) {
    LogLine(g_fmgsLog, "proc_num error 01: %d in %s.\n", kind_, icao);
    return 0;
  }
  if (!OpenProcFile(icao)) {
    // Saved at once, since the calls that follow may change errno.
    const int error = errno;
    LogLine(g_fmgsLog, "proc_num error 02: %d [%d;%s].\n", kind_, error, std::strerror(error));
    return 0;
  }
  int count = 0;
  if (const cProcFileIndex* index = ProcIndex()) {
    count = static_cast<int>(index->headers.size());
  } else {
    char line[cNavTextFile::kLineSize];
    while (file_.ReadLine(line))
      if (NavProcHeaderWord(line, nullptr)) ++count;
  }
  file_.Close();
  return count;
}

// The index counts from 0 over the headers of all types in the file. The result points to the
// reader's own record, which the next successful call overwrites; the line number is given only on
// success.
cNavProcedure* cNavDataReader::proc_v2(const char* icao, int index, int* outLine) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (!icao) icao = "";
  if (kind_ != kReaderProcedure || file_.IsOpen()) {
    LogLine(g_fmgsLog, "proc_v2 error 01: in %s (%d, %d).\n", icao, index, kind_);
    return nullptr;
  }
  if (!OpenProcFile(icao)) {
    LogLine(g_fmgsLog, "proc_v2 error 02.\n");
    return nullptr;
  }
  char line[cNavTextFile::kLineSize];
  // 0 can mean "not found" because line numbers start at 1.
  int header_line = 0;
  if (const cProcFileIndex* procs = ProcIndex()) {
    if (index >= 0 && index < static_cast<int>(procs->headers.size())) {
      header_line = procs->headers[static_cast<size_t>(index)].line;
      if (!ReadProcLine(procs, header_line, line)) header_line = 0;
    }
  } else {
    int count = 0;
    for (int number = 1; index >= 0 && file_.ReadLine(line); ++number) {
      if (!NavProcHeaderWord(line, nullptr)) continue;
      if (count++ == index) {
        header_line = number;
        break;
      }
    }
  }
  file_.Close();
  if (header_line == 0) return nullptr;
  // The scan counts header words and not readable headers, so a header that lacks fields keeps its
  // index. Null therefore does not prove that the end of the list was reached.
  if (!ParseProcHeaderLine(line, &procedure)) {
    LogLine(g_fmgsLog, "proc_v2: malformed header line %d in %s: [%s].\n", header_line, icao,
            Trimmed(line).text);
    return nullptr;
  }
  if (outLine) *outLine = header_line;
  return &procedure;
}

// The procedure is picked by its header line number alone; the name serves only the log.
int cNavDataReader::num_items_3(const char* name, const char* icao, int headerLine) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (!icao) icao = "";
  if (!name) name = "";
  if (kind_ != kReaderProcLeg || file_.IsOpen()) {
    LogLine(g_fmgsLog, "num_items_3 error 01: %d in %s (%s).\n", kind_, icao, name);
    return 0;
  }
  if (!OpenProcFile(icao)) {
    LogLine(g_fmgsLog, "num_items_3 error 02.\n");
    return 0;
  }
  const cProcFileIndex* index = ProcIndex();
  // Starts empty because the read can fail without filling it, and the error line prints it.
  char line[cNavTextFile::kLineSize] = "";
  int count = 0;
  if (!ReadProcLine(index, headerLine, line) || !NavProcHeaderWord(line, nullptr)) {
    LogLine(g_fmgsLog, "item_v3 error 03: %s,%d,%s.\n", Trimmed(line).text, headerLine, icao);
  } else if (index) {
    // The result of HeaderAt is used without a test, on the strength of the header check just
    // above.
    count = static_cast<int>(index->HeaderAt(headerLine)->legLines.size());
  } else {
    // The next header or the end of the file closes the block; lines in between that are not legs
    // are not counted.
    while (file_.ReadLine(line) && !NavProcHeaderWord(line, nullptr))
      if (NavProcLegLine(line)) ++count;
  }
  file_.Close();
  return count;
}

cNavProcLeg* cNavDataReader::item_v3(int headerLine, const char* icao, int legIndex) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (!icao) icao = "";
  if (kind_ != kReaderProcLeg || file_.IsOpen() || headerLine < 0 || legIndex < 0) {
    LogLine(g_fmgsLog, "item_v3 error 01: %d,%d,%d,%s.\n", kind_, headerLine, legIndex, icao);
    return nullptr;
  }
  // Emptied before the file is opened, so a call that fails from here on does not show the
  // identifiers of the previous leg.
  leg.fixIdent[0] = '\0';
  leg.navaidIdent[0] = '\0';
  if (!OpenProcFile(icao)) {
    LogLine(g_fmgsLog, "item_v3 error 02: %d,%d,%s.\n", headerLine, legIndex, icao);
    return nullptr;
  }
  const cProcFileIndex* index = ProcIndex();
  char line[cNavTextFile::kLineSize] = "";
  bool found = false;
  if (!ReadProcLine(index, headerLine, line) || !NavProcHeaderWord(line, nullptr)) {
    LogLine(g_fmgsLog, "item_v3 error 03: %s,%d,%d,%s.\n", Trimmed(line).text, headerLine, legIndex, icao);
  } else if (index) {
    const std::vector<int32_t>& legs = index->HeaderAt(headerLine)->legLines;
    if (legIndex < static_cast<int>(legs.size()))
      found = ReadProcLine(index, legs[static_cast<size_t>(legIndex)], line);
  } else {
    int count = 0;
    // The found mark is tested before the read; the other way round, the next line would overwrite
    // the leg just found.
    while (!found && file_.ReadLine(line) && !NavProcHeaderWord(line, nullptr))
      if (NavProcLegLine(line) && count++ == legIndex) found = true;
  }
  file_.Close();
  if (!found) return nullptr;
  cNavFields f(line);
  // The first field goes in as the path terminator and the line goes in whole, because the parser
  // starts again from its beginning. A rejected line still yields a pointer, to a cleared leg.
  ParseProcLegLine(f.Next(), ",", &leg, line);
  return &leg;
}

// The result is a position among the headers that pass the tests of the chosen mode, counted from
// 0, or -1 when none fits. It is not an index over all headers such as proc_v2 takes.
int cNavDataReader::procidx(const char* headerWord, const char* runwayOrTransition, const char* icao,
                            const char* procName, int mode) {
  std::lock_guard<std::recursive_mutex> lock(shared_->mutex);
  if (!headerWord) headerWord = "";
  if (!runwayOrTransition) runwayOrTransition = "";
  if (!icao) icao = "";
  if (!procName) procName = "";
  if (kind_ != kReaderProcedure || file_.IsOpen()) {
    LogLine(g_fmgsLog, "procidx error 01: %d in %s; %s; %s; %s.\n", kind_, icao, procName, headerWord,
            runwayOrTransition);
    return -1;
  }
  if (!OpenProcFile(icao)) {
    LogLine(g_fmgsLog, "procidx error 02.\n");
    return -1;
  }
  // Mode 0 gets a runway name (EDDF25C): its designator follows the ICAO code.
  const char* designator = std::strlen(runwayOrTransition) > 4 ? runwayOrTransition + 4 : "";
  int result = -1;
  int count = 0;
  char line[cNavTextFile::kLineSize];
  cNavProcedure header;
  while (result < 0 && file_.ReadLine(line)) {
    cNavFields f(line);
    const char* word = f.Next();
    if (!word || NavFieldLength(word) != static_cast<int>(std::strlen(headerWord)) ||
        std::strncmp(word, headerWord, std::strlen(headerWord)) != 0)
      continue;
    // A header that cannot be read is left out of the count.
    if (!ParseProcHeaderLine(line, &header)) continue;
    const bool all = NavIdentEquals(header.runway, "ALL");
    if (mode == 0) {
      // EDDF25C gives 25C, which must equal the header's runway unless that is ALL. A name of four
      // characters or fewer gives no designator and lets each runway pass.
      if (!(all || designator[0] == '\0' || NavIdentEquals(header.runway, designator))) continue;
      if (NavIdentEquals(header.name, procName)) result = count;
      ++count;
    } else {
      // The other modes look for an enroute transition, whose name stands in the runway field and
      // is compared whole. Only enroute headers of this procedure count: if the second of three
      // fits, the result is 1.
      const bool enroute = std::strcmp(header.routeType, "3") == 0 || std::strcmp(header.routeType, "6") == 0;
      if (!NavIdentEquals(header.name, procName) || !enroute) continue;
      if (all || runwayOrTransition[0] == '\0' || NavIdentEquals(header.runway, runwayOrTransition))
        result = count;
      ++count;
    }
  }
  file_.Close();
  return result;
}
