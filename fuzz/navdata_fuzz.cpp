// Navigation data files: the first byte picks the file of the sample data that the rest replaces (navaids,
// waypoints, airways, airports, an airport's procedures, the cycle file); the database is opened on it, with
// and without the line indexes, and asked what the pages ask, for fixed identifiers and for the file's first
// field. The file is put back afterwards.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_database.h"
#include "tests/fmgs/navdata/navdata_fixture.h"

namespace {

void Ask(cNavDatabase& db, const char* ident) {
  db.QueryAirport("id='%s'", ident);
  db.QueryRunway("id='%s'", ident);
  db.QueryWaypoint("id='%s'", ident);
  if (db.QueryWaypointList(ident))
    while (db.NextWaypointResult()) {
    }
  if (db.QueryNavaid("id='%s'", ident))
    while (db.NextNavaidResult()) {
    }
  db.QueryNavaid("key_id=%d", 3);
  db.NearestNavaid(-1, 114.2, 50.0, 8.6);
  if (cNavDataReader* airways = db.Reader(kReaderAirway)) airways->rte_v2(ident);
  if (cNavDataReader* segments = db.Reader(kReaderAirwaySegment))
    for (int i = 0; i < 4 && segments->seg_v2(ident, 1, i, i == 0); ++i) {
    }
  cNavDataReader* procs = db.Reader(kReaderProcedure);
  cNavDataReader* legs = db.Reader(kReaderProcLeg);
  if (!procs || !legs) return;
  const int count = procs->proc_num(ident);
  for (int p = 0; p < count && p < 40; ++p) {
    int line = 0;
    const cNavProcedure* proc = procs->proc_v2(ident, p, &line);
    if (!proc) continue;
    const int n = legs->num_items_3(proc->name, ident, line);
    for (int k = 0; k < n && k < 40; ++k) legs->item_v3(line, ident, k);
  }
  procs->procidx("SID", "25C", ident, "ANEK1L", 0);
  procs->procidx("SID", "KERAX", ident, "OBOK1S", 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static navdata_test::NavDataFolders folders;
  static const char* const kFiles[] = {"navaids.txt", "waypoints.txt", "ats.txt",
                                       "airports.txt", "Proc/EDDF.txt", "cycle_info.txt"};
  if (size == 0) return 0;
  const navdata_test::fs::path file = folders.cartella() / kFiles[data[0] % 6];
  const std::string original = navdata_test::ReadText(file);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  navdata_test::WriteText(file, text);
  std::string first = text.substr(0, std::min<size_t>(text.find_first_of(",\r\n"), 12));
  first.erase(std::find(first.begin(), first.end(), '\0'), first.end());
  for (bool indexed : {true, false}) {
    cNavDatabase db;
    db.SetUseLineIndex(indexed);
    db.Open(folders.DocumentsPath().c_str(), false);
    for (const char* ident : {"EDDF", "FFM", "ANEKI", "UL607", "KERAX", first.c_str()}) Ask(db, ident);
  }
  navdata_test::WriteText(file, original);
  static int runs = 0;
  if (++runs % 1000 == 0) folders.Log();  // the log is forgotten now and then, so that it stays small
  return 0;
}
