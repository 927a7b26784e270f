/*
 * Reads an airport's procedure headers and runways from the navigation database and keeps the last
 * header list for repeated draws. Each loader empties its output, checks the ident and holds the
 * database lock for as long as it uses a reader. The cache compares a file stamp first and falls
 * back to LoadProcHeaders, which takes the database lock itself.
 */
#include "fmgs/pages/proc_headers.h"

#include <cstring>

#include "fmgs/core/bounded.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_database.h"

bool IsAirportIdent(const char* text) {
  if (!text) return false;
  // A short text fails at its terminator, so text[4] is read only after four valid characters:
  // "EGLL" passes, "EGL" and "EGLL1" do not.
  for (int i = 0; i < 4; ++i)
    if (!((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= '0' && text[i] <= '9'))) return false;
  return text[4] == '\0';
}

bool LoadProcHeaders(cFMGC_Data* hub, const char* icao, std::vector<cProcHeader>* out) {
  out->clear();
  if (!IsAirportIdent(icao)) return false;
  auto dbLock = hub->navDb.Lock();
  cNavDataReader* reader = hub->navDb.Reader(kReaderProcedure);
  if (!reader) return false;
  const int n = reader->proc_num(icao);
  out->resize(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) {
    int line = 0;
    const cNavProcedure* p = reader->proc_v2(icao, i, &line);
    // An unreadable header keeps its slot with ok false, so positions in the list still equal
    // procedure indexes.
    if (!p) continue;
    cProcHeader& h = (*out)[i];
    h.ok = true;
    h.type = p->type;
    CopyText(h.name, sizeof h.name, p->name);
    CopyText(h.runway, sizeof h.runway, p->runway);
    CopyText(h.routeType, sizeof h.routeType, p->routeType);
  }
  return true;
}

bool cProcHeaderCache::Load(cFMGC_Data* hub, const char* icao, std::vector<cProcHeader>* out) {
  std::lock_guard lock(mutex_);
  out->clear();
  if (!IsAirportIdent(icao)) return false;
  std::string path;
  int64_t size = 0, modified = 0;
  bool stamped = false;
  {
    auto dbLock = hub->navDb.Lock();
    cNavDataReader* reader = hub->navDb.Reader(kReaderProcedure);
    if (!reader) return false;
    stamped = reader->ProcFileStamp(icao, &path, &size, &modified);
  }
  if (stamped && valid_ && path == path_ && size == size_ && modified == modifiedNs_) {
    *out = headers_;
    return true;
  }
  // Stamped before the read: a change during the read leaves a stamp that the next draw finds stale.
  const bool ok = LoadProcHeaders(hub, icao, out);
  ++filesRead_;
  // Without a stamp the list is still returned but not kept, so the next call reads the file
  // again.
  valid_ = ok && stamped;
  if (valid_) {
    path_ = path;
    size_ = size;
    modifiedNs_ = modified;
    headers_ = *out;
  }
  return ok;
}

bool LoadRunways(cFMGC_Data* hub, const char* icao, std::vector<cNavRunway>* out) {
  out->clear();
  if (!IsAirportIdent(icao)) return false;
  auto dbLock = hub->navDb.Lock();
  cNavDataReader* reader = hub->navDb.Reader(kReaderRunway);
  if (!reader) return false;
  const int m = reader->NumRWYs(icao);
  out->resize(m > 0 ? m : 0);
  for (int i = 0; i < m; ++i) {
    cNavRunway& r = (*out)[i];
    r = cNavRunway{};
    if (const cNavRunway* read = reader->rwy_v2(icao, i)) r = *read;
    r.name[sizeof r.name - 1] = '\0';
  }
  return true;
}

const char* RunwayIdentOf(const cNavRunway& runway) {
  // "EGLL27R" gives "27R"; a name of four characters or fewer gives "", so the pointer stays
  // inside the text.
  return std::strlen(runway.name) > 4 ? runway.name + 4 : "";
}
