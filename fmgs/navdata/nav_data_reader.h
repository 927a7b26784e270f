#pragma once
// cNavDataReader: one reader per kind of navigation record. Readers of kinds 3 to 6 keep their file open
// from the database's Open to its Close; the others open the airport's procedure file for one operation.
// Every operation overwrites the reader's current record or result list; the operations' names are also the
// subjects of their log lines.
#include <cstdint>
#include <mutex>
#include <string>

#include "fmgs/core/list.h"
#include "fmgs/navdata/nav_line_index.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/navdata/nav_text_file.h"

// What the readers of one database share: the lock that makes each operation whole, and the indexes.
struct cNavDataShared {
  std::recursive_mutex mutex;
  bool useLineIndex = true;
  cNavaidFileIndex navaids;
  cWaypointFileIndex waypoints;
  cAirwayFileIndex airways;
  cAirportsFileIndex airportsTxt;
  cProcIndexCache procFiles;
};

enum cNavReaderKind : int32_t {
  kReaderAirport = 1,
  kReaderRunway,
  kReaderNavaid,
  kReaderWaypoint,
  kReaderAirway,
  kReaderAirwaySegment,
  kReaderProcedure,
  kReaderProcLeg,
};

class cNavDataReader {
 public:
  // folder: the data folder as a module path ending in a separator; dataFolder: its text as "NavData.ini"
  // gives it (for log lines). Kinds 3 to 6 open their file here.
  cNavDataReader(int kind, const std::string& folder, const char* dataFolder, cNavDataShared* shared);
  ~cNavDataReader();
  cNavDataReader(const cNavDataReader&) = delete;
  cNavDataReader& operator=(const cNavDataReader&) = delete;

  int Kind() const { return kind_; }
  bool IsOpen() const { return file_.IsOpen(); }

  // Airports, runways, navaids and waypoints.
  // Kind 1 selects an airport (ICAO), kind 2 a runway (ICAO and designator), kind 4 the first waypoint of
  // an identifier into the current record.
  bool slct(const char* ident);
  int NumRWYs(const char* icao);
  cNavRunway* rwy_v2(const char* icao, int index);
  int RWYidx(const char* runwayName, const char* icao);
  // The ILS identifier of a runway ("EDDF25C") from "airports.txt"; out holds 6 bytes.
  bool rwyILS(const char* runwayName, char* outIdent);
  // Filters: vorFilter -1 none, else the VOR flag must be set exactly when it is not 0; latitude and
  // longitude 0 none, else within 2.5 degrees; frequency below 0 none, else within 0.01.
  int load_nav_ById(const char* ident, int vorFilter, double latFilter, double lonFilter, double freqFilter);
  int load_nav_ByKey(int key);
  int load_wpt_(const char* ident);

  // Airways and procedures.
  cNavAirway* rte_v2(const char* ident);
  cNavAirwaySegment* seg_v2(const char* ident, int occurrence, int segmentIndex, bool restart);
  int proc_num(const char* icao);
  cNavProcedure* proc_v2(const char* icao, int index, int* outLine);
  // The airport's procedure file as it is on disk now, for caches of what was read from it: its module
  // path, size and change time. False when the ident names no file or there is none.
  bool ProcFileStamp(const char* icao, std::string* modulePath, int64_t* size, int64_t* modifiedNs) const;
  int num_items_3(const char* name, const char* icao, int headerLine);
  cNavProcLeg* item_v3(int headerLine, const char* icao, int legIndex);
  // mode 0: STARs for an arrival runway name; mode 1: SID en-route transitions by transition name.
  int procidx(const char* headerWord, const char* runwayOrTransition, const char* icao, const char* procName,
              int mode);

  // Current records and result lists.
  cNavAirport airport{};
  cNavRunway runway{};
  cNavNavaid navaid{};
  cNavWaypoint waypoint{};
  cNavAirway airway{};
  cNavAirwaySegment segment{};
  cNavProcedure procedure{};
  cNavProcLeg leg{};
  int navaidCursor = 0;
  cList<cNavNavaidEntry> navaidList;
  int waypointCursor = 0;
  cList<cNavWaypoint> waypointList;
  int counterA = 0;  // airway search state of rte_v2
  int counterB = 0;  // segment counter of seg_v2

 private:
  std::string FilePath(const char* name) const { return folder_ + name; }
  // Opens "Proc\" + the first four characters of ident + ".txt"; false (errno set) when it does not open.
  bool OpenProcFile(const char* ident);
  const cProcFileIndex* ProcIndex();
  bool UseIndex() const { return shared_->useLineIndex; }
  // A kept-open data file rewritten since it was opened is opened again and its index rebuilt.
  void RefreshOpenFile();
  int ScanNavaids(const char* ident, int vorFilter, double latFilter, double lonFilter, double freqFilter);
  int IndexedNavaids(const char* ident, int vorFilter, double latFilter, double lonFilter, double freqFilter);
  bool TakeNavaidLine(const char* line, int number, int vorFilter, double latFilter, double lonFilter,
                      double freqFilter, bool* taken);
  int64_t AirwayScanStart(const char* ident);
  bool SegmentBlockStart(const char* ident, int occurrence);
  // Reads line `number` (from 1) of the open procedure file into line; false past the end.
  bool ReadProcLine(const cProcFileIndex* index, int number, char* line);

  const int kind_;
  const std::string folder_;
  const char* const dataFolder_;
  cNavDataShared* const shared_;
  cNavTextFile file_;
  std::string procPath_;         // the procedure file open for the current operation
  bool inSegmentBlock_ = false;  // seg_v2 reads the segments of a block found before
};

// Parses one leg line into the leg record (item_v3). A path terminator outside the 23 codes, or a line that
// lacks the fields of its leg type, gives leg type 0 with a log line. Always true.
bool ParseProcLegLine(const char* pathTerminator, const char* delimiter, cNavProcLeg* leg, const char* line);

// The cycle file's line parser for one slot: true when the line was the validity line and was taken.
bool ParseCycleInfoLine(char* validity /* 64 bytes */, int* cycle, const char* line);
