#pragma once
// What the procedure pages read of an airport's procedure file, once per draw: every header with its names
// cut to the record's sizes, and the airport's runways. The airport ident becomes a file name only after it
// has been checked as one.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "fmgs/navdata/nav_records.h"

class cFMGC_Data;

// Runway lengths (feet in the records) are shown in metres with this factor.
constexpr double kFeetToMetres = 0.305;

// An airport ident that may name a procedure file: four upper-case letters or digits.
bool IsAirportIdent(const char* text);

struct cProcHeader {
  bool ok = false;  // the header could be read
  int type = 0;
  char name[11] = {};
  char runway[21] = {};
  char routeType[6] = {};
};

// Headers 0..proc_num-1 in file order (by procedure index); false, nothing read, when the ident is no
// airport ident or there is no procedure reader.
bool LoadProcHeaders(cFMGC_Data* hub, const char* icao, std::vector<cProcHeader>* out);

// The headers of the procedure file last read, kept across draws: a large airport's file has hundreds of
// headers, each a file read. Read again when the airport or the database folder differ, or when the file
// no longer has the size and change time it had.
class cProcHeaderCache {
 public:
  // As LoadProcHeaders.
  bool Load(cFMGC_Data* hub, const char* icao, std::vector<cProcHeader>* out);
  int FilesRead() const { return filesRead_; }

 private:
  std::mutex mutex_;
  bool valid_ = false;
  std::string path_;
  int64_t size_ = 0;
  int64_t modifiedNs_ = 0;
  std::vector<cProcHeader> headers_;
  int filesRead_ = 0;
};

// The airport's runways by index, names terminated; an unreadable one has an empty name.
bool LoadRunways(cFMGC_Data* hub, const char* icao, std::vector<cNavRunway>* out);

// The runway ident of a runway record: its name after the airport code, "" when there is none.
const char* RunwayIdentOf(const cNavRunway& runway);
