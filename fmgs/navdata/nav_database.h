#pragma once
// cNavDatabase: read access to a folder of navigation-data text files, chosen by "NavData.ini" between the
// maker's own data (Cartella) and Navigraph data. Nothing is loaded: each query scans its file, helped by the
// line-offset indexes built at Open.
//
// Threads: every query and reader operation holds the database lock while it runs. A query's result stays
// in the database (current records, result lists, cursors, found flags) until the next query of its kind,
// so a caller that shares the database with another thread holds Lock() across the query and its use of
// the result. The lock is re-entrant.
#include <cstdarg>
#include <cstdint>
#include <mutex>

#include "fmgs/core/list.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_records.h"

class cNavDatabase {
 public:
  static constexpr int kReaderCount = 8;
  // Kind masks of CollectCandidates.
  static constexpr int kMaskWaypoints = 1;
  static constexpr int kMaskNavaids = 2;
  static constexpr int kMaskRunways = 4;
  static constexpr int kMaskAirports = 8;

  cNavDatabase() = default;
  ~cNavDatabase() { Close(); }
  cNavDatabase(const cNavDatabase&) = delete;
  cNavDatabase& operator=(const cNavDatabase&) = delete;

  // documentsFolder: the module's Documents folder as a module path ending in a separator (TessaroFolder()).
  // toggle: open the source the active-source flag names (the A/C STATUS swap) instead of "useCartella".
  void Open(const char* documentsFolder, bool toggle);
  void Close();
  bool IsOpen() const { return readers[0] != nullptr; }

  [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(shared_.mutex); }

  // Queries: a printf-style text, "id='%s'" (or "key_id=%d" for navaids).
  bool QueryAirport(const char* format, ...) __attribute__((format(printf, 2, 3)));
  cNavAirport* TakeAirport();
  bool QueryRunway(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool QueryWaypoint(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool QueryWaypointList(const char* ident);
  cNavWaypoint* NextWaypointResult();
  bool QueryNavaid(const char* format, ...) __attribute__((format(printf, 2, 3)));
  cNavNavaidEntry* NavaidResultAt(int index);
  cNavNavaidEntry* NextNavaidResult();
  // Index in the navaid result list of the navaid on that frequency nearest to the position; -1 for none.
  int NearestNavaid(int vorFilter, double frequency, double latitude, double longitude);
  bool CollectCandidates(cList<cLookupCandidate>* candidates, const char* ident, int kindMask);

  // The reader of a kind (1 to 8); null while the database is not open.
  cNavDataReader* Reader(int kind) const {
    return (kind >= 1 && kind <= kReaderCount) ? readers[kind - 1] : nullptr;
  }

  // Whether Open builds the line-offset indexes (on by default; off answers from plain scans).
  void SetUseLineIndex(bool use) { shared_.useLineIndex = use; }
  // Memory held by the indexes, bytes.
  size_t IndexMemoryBytes();

  cNavDataReader* readers[kReaderCount] = {};
  char validity[2][64] = {};  // slot 0: the active source, slot 1: the other one
  int32_t cycle[2] = {};
  uint8_t activeSource = 0;  // 0 Cartella, 1 Navigraph
  uint8_t airportFound = 0;
  uint8_t runwayFound = 0;
  uint8_t waypointFound = 0;
  uint8_t navaidFound = 0;
  char dataFolder[40] = {};

 private:
  void ReadCycleInfo(int slot, const char* folder);
  // The identifier of an "id='...'" query text, at most maxLength characters; false when not of that form.
  static bool QueryIdent(const char* text, int maxLength, char* ident);
  // The identifier of a query given as a printf-style text.
  static bool FormatQueryIdent(const char* format, va_list args, int maxLength, char* ident);

  cNavDataShared shared_;
};
