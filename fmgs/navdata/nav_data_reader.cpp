/*
 * Opens and refreshes the data files behind a reader and turns leg-type and navaid-class numbers
 * into text. The constructor picks a file by kind: navaid, waypoint and airway readers keep theirs
 * open, while the other kinds start with file_ closed and go through OpenProcFile. The line
 * indexes live in shared_, so their offsets have to match the file a reader has open;
 * RefreshOpenFile restores that match after a change on disk.
 */
#include "fmgs/navdata/nav_data_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "fmgs/core/log.h"
#include "platform/os/paths.h"

namespace {
// Indexed by leg type; slot 0 is the empty code, so types 1 to 23 need no shift.
const char* const kLegCodes[24] = {"",   "AF", "CA", "CD", "CI", "CF", "CR", "DF", "FA", "FC", "FD", "FM",
                                   "IF", "PI", "RF", "TF", "VA", "VD", "VI", "VM", "VR", "HF", "HA", "HM"};
const char* const kNavaidClassNames[8] = {"VOR", "DME", "VORDME", "VORTAC", "NDB", "LOC", "ILS", "ILSDME"};
}  // namespace

const char* NavLegTypeCode(int legType) { return (legType >= 1 && legType <= 23) ? kLegCodes[legType] : ""; }

const char* NavaidClassName(int navaidClass) {
  return (navaidClass >= 0 && navaidClass <= 7) ? kNavaidClassNames[navaidClass] : "";
}

int NavaidClassOf(bool vorFlag, bool dmeFlag, double frequency) {
  if (vorFlag) {
    if (dmeFlag) return frequency > 115.0 ? kNavaidVorTac : kNavaidVorDme;
    return kNavaidVor;
  }
  if (frequency > 150.0) return kNavaidNdb;
  return dmeFlag ? kNavaidDme : kNavaidLoc;
}

cNavDataReader::cNavDataReader(int kind, const std::string& folder, const char* dataFolder,
                               cNavDataShared* shared)
    : kind_(kind), folder_(folder), dataFolder_(dataFolder), shared_(shared) {
  const char* name = nullptr;
  switch (kind) {
    case kReaderNavaid:
      name = "navaids.txt";
      break;
    case kReaderWaypoint:
      name = "waypoints.txt";
      break;
    case kReaderAirway:
    case kReaderAirwaySegment:
      name = "ats.txt";
      break;
    default:
      return;
  }
  if (!file_.Open(FilePath(name))) {
    LogLine(g_fmgsLog, "FMGS error: Navigation database file not opened: [%d].\n", kind);
    return;
  }
  if (!shared_->useLineIndex) return;
  // One reader builds each index; the segment reader shares the airway reader's.
  if (kind == kReaderNavaid) shared_->navaids.Build(&file_);
  if (kind == kReaderWaypoint) shared_->waypoints.Build(&file_);
  if (kind == kReaderAirway) shared_->airways.Build(&file_);
}

cNavDataReader::~cNavDataReader() { file_.Close(); }

void cNavDataReader::RefreshOpenFile() {
  if (!file_.IsOpen() || !file_.ChangedOnDisk()) return;
  const std::string path = file_.ModulePath();
  LogLine(g_fmgsLog, "Navdata: %s changed on disk, read again.\n", path.c_str());
  if (!file_.Open(path)) {
    LogLine(g_fmgsLog, "FMGS error: Navigation database file not opened: [%d].\n", kind_);
    return;
  }
  if (!shared_->useLineIndex) return;
  // Two readers share the airway index. The first to notice the change rebuilds it; the second
  // then finds size and change time equal and keeps it.
  auto rebuild = [this](auto& index) {
    if (!index.built || index.shape.size != file_.Size() || index.shape.modifiedNs != file_.ModifiedNs())
      index.Build(&file_);
  };
  if (kind_ == kReaderNavaid) rebuild(shared_->navaids);
  if (kind_ == kReaderWaypoint) rebuild(shared_->waypoints);
  if (kind_ == kReaderAirway || kind_ == kReaderAirwaySegment) rebuild(shared_->airways);
}

// Looks at the first four characters only, so a runway name such as "EDDF25L" opens the file of
// EDDF. A shorter identifier fails with ENOENT, as a missing file would.
bool cNavDataReader::OpenProcFile(const char* ident) {
  char icao[5] = {};
  const int n = static_cast<int>(strnlen(ident ? ident : "", 4));
  if (n > 0) std::memcpy(icao, ident, static_cast<size_t>(n));
  // The identifier becomes part of a path: only letters and digits may reach it.
  if (n < 4 || !NavIdentIsFileSafe(icao, 4)) {
    errno = ENOENT;
    return false;
  }
  procPath_ = FilePath("Proc\\") + icao + ".txt";
  return file_.Open(procPath_);
}

bool cNavDataReader::ProcFileStamp(const char* ident, std::string* modulePath, int64_t* size,
                                   int64_t* modifiedNs) const {
  char icao[5] = {};
  const int n = static_cast<int>(strnlen(ident ? ident : "", 5));
  // Unlike OpenProcFile, this takes an identifier of exactly four characters.
  if (n != 4 || !NavIdentIsFileSafe(ident, 4)) return false;
  std::memcpy(icao, ident, 4);
  const std::string path = FilePath("Proc\\") + icao + ".txt";
  struct stat st;
  if (::stat(os::MapPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *modulePath = path;
  *size = st.st_size;
  *modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

const cProcFileIndex* cNavDataReader::ProcIndex() {
  // The index is looked up by procPath_, so OpenProcFile has to succeed first.
  if (!UseIndex() || !file_.IsOpen()) return nullptr;
  return shared_->procFiles.Get(procPath_, &file_);
}
