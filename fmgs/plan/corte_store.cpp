/*
 * Collects the airways and direct waypoints entered for a company route, writes them with the
 * bound plan's airports as one route file, and lists the route files in the folder. The entry
 * lists fill in entry order, and saving merges the two into a single numbered sequence by matching
 * where one item ends with where the next begins. Deleting a waypoint therefore has to re-link the
 * remaining entries, or that matching breaks. Saving and the existence check build their path
 * through the name check, while the listing works from the file names it finds. The listing keeps
 * its position in the object between calls.
 */
#include "fmgs/plan/corte_store.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "fmgs/core/bounded.h"
#include "fmgs/core/log.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/os/paths.h"
#include "platform/os/profile.h"

namespace {

// Applies to each list separately when saving: a 41st airway or direct stays in memory but is not
// written.
constexpr int kMaxEntriesConsidered = 40;
constexpr int kLastListIndex = 998;

bool EndsWithFlp(const std::string& file) {
  // The size test keeps the pointer arithmetic inside the string and refuses a file called just
  // ".flp".
  return file.size() > 4 && ::strcasecmp(file.c_str() + file.size() - 4, ".flp") == 0;
}

void AddKey(std::string* out, const char* key, const char* value) {
  *out += key;
  *out += '=';
  *out += value;
  *out += "\r\n";
}

}  // namespace

// A null folder counts as empty text, which leaves both paths relative.
cCoRte_Store::cCoRte_Store(bool altnStore, cFlightPlan* boundPlan, const char* documentsFolder)
    : plan(boundPlan),
      folder(std::string(documentsFolder ? documentsFolder : "") + "FlightPlans\\"),
      settings(std::string(documentsFolder ? documentsFolder : "") + "FMGS.ini"),
      altn(altnStore) {}

void cCoRte_Store::SetName(const char* text) { CopyText(name, sizeof name, text); }

// The arguments come in the order to, airway, from, the reverse of the way the entry reads.
void cCoRte_Store::MemorizeAirway(const char* toIdent, const char* airway, const char* fromIdent) {
  Airway a{};
  CopyText(a.airway, sizeof a.airway, airway);
  CopyText(a.from, sizeof a.from, fromIdent);
  CopyText(a.to, sizeof a.to, toIdent);
  airways.push_back(a);
  LogLine(g_fmgsLog, "Airway memorized: [%s->%s->%s].\n", a.from, a.airway, a.to);
}

void cCoRte_Store::MemorizeDirect(double latitude, double longitude, const char* ident,
                                  const char* previousIdent) {
  if (!ident || !ident[0]) return;
  Direct d{};
  CopyText(d.ident, sizeof d.ident, ident);
  CopyText(d.previous, sizeof d.previous, previousIdent);
  d.latitude = latitude;
  d.longitude = longitude;
  directs.push_back(d);
  LogLine(g_fmgsLog, "DctWptC memorized: [%s->%s].\n", d.previous, d.ident);
}

bool cCoRte_Store::ForgetWaypoint(const char* ident, const cFlightPlan* inPlan) {
  if (!ident || !ident[0]) return false;
  const cFlightPlan* p = inPlan ? inPlan : plan;
  // The waypoint before the deleted one takes over as the link of the entries entered after it. Idents are
  // compared whole: "LAM" is not "LAMSO".
  char before[20] = {};
  if (p) {
    // With no waypoint before the deleted one, or the ident not in the plan, the link stays empty.
    const int at = p->IndexOfIdent(ident, 0);
    int index = at - 1;
    if (at > 0)
      if (const cFPWaypoint* w = p->RealWptAt(&index, 0, '-')) CopyText(before, sizeof before, w->ident);
  }
  // Example: the plan runs AAA, LAM, BBB and the directs are LAM after AAA and BBB after LAM.
  // Forgetting LAM removes the first entry and leaves BBB after AAA, which the save can still
  // chain.
  directs.erase(std::remove_if(directs.begin(), directs.end(),
                               [&](const Direct& d) { return std::strcmp(d.ident, ident) == 0; }),
                directs.end());
  for (Direct& d : directs)
    if (std::strcmp(d.previous, ident) == 0) CopyText(d.previous, sizeof d.previous, before);
  return false;
}

bool cCoRte_Store::ValidName(const char* text) {
  if (!text || !text[0]) return false;
  const size_t n = std::strlen(text);
  if (n > kNameSize - 1) return false;
  for (size_t i = 0; i < n; ++i) {
    // The cast matters because isalnum is undefined for negative char values. Dots and separators
    // fail the test, so an accepted name cannot lead out of the route folder.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != ' ' && c != '_') return false;
  }
  return true;
}

std::string cCoRte_Store::PathOf(const char* routeName) const {
  if (!ValidName(routeName)) return {};
  return folder + routeName + ".flp";
}

bool cCoRte_Store::FullRouteMode() const {
  return os::GetPrivateProfileInt("CoRte", "FullRoute", 0, settings) != 0;
}

bool cCoRte_Store::Exists() const {
  const std::string path = Path();
  struct stat st;
  // An invalid name gives an empty path and ends the test before stat; a directory with the
  // route's name does not count.
  const bool exists = !path.empty() && ::stat(os::MapPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  LogLine(g_fmgsLog, "CoRte [%s], exists: [%d].\n", name, exists ? 1 : 0);
  return exists;
}

bool cCoRte_Store::Save() {
  if (!plan || !plan->origin->ident[0] || !plan->destination->ident[0]) return false;
  const std::string path = Path();
  if (path.empty()) {
    LogLine(g_fmgsLog, "CoRte saved: [0, %s]: no valid route name.\n", name);
    return false;
  }
  std::string text = "[CoRte]\r\n";
  AddKey(&text, "ArptDep", plan->origin->ident);
  AddKey(&text, "ArptArr", plan->destination->ident);
  if (FullRouteMode()) {
    const cPlanAirport& o = *plan->origin;
    const cPlanAirport& d = *plan->destination;
    const std::pair<const char*, const char*> keys[] = {
        {"RwyDep", o.runwayName}, {"RwyArr", d.runwayName},  {"RwyArrFINAL", d.approach}, {"SID", o.sid},
        {"STAR", d.star},         {"SID_Trans", o.sidTrans}, {"APPR_Trans", d.appVia}};
    for (const auto& [key, value] : keys)
      if (value[0]) AddKey(&text, key, value);
  }

  // One running item number for airways and directs. An airway that leaves from a direct not yet written
  // waits until that direct is.
  const size_t airwayCount = std::min<size_t>(airways.size(), kMaxEntriesConsidered);
  const size_t directCount = std::min<size_t>(directs.size(), kMaxEntriesConsidered);
  // Tracks directs by index, so two entries with the same ident are written separately. The
  // pointers set aside point into the airway list, which must not change during the save.
  std::vector<bool> written(directCount, false);
  std::vector<const Airway*> aside;
  int n = 1;
  std::string last;
  char key[32], value[64];
  auto writeAirway = [&](const Airway& a) {
    std::snprintf(key, sizeof key, "Airway%d", n);
    AddKey(&text, key, a.airway);
    std::snprintf(key, sizeof key, "Airway%dFROM", n);
    AddKey(&text, key, a.from);
    std::snprintf(key, sizeof key, "Airway%dTO", n);
    AddKey(&text, key, a.to);
    ++n;
    last = a.to;
  };
  // One pass more than there are airways: the last one handles directs alone, and is the only pass
  // when no airway was entered.
  for (size_t pass = 0; pass <= airwayCount; ++pass) {
    if (pass < airwayCount) {
      const Airway& a = airways[pass];
      bool waits = false;
      // Example: the airway CCC to DDD is waiting for the direct CCC. Nothing is written yet, so
      // CCC goes out as DctWpt1, then the airway as Airway2, and the chain ends at DDD.
      for (size_t k = 0; k < directCount && !waits; ++k)
        waits = !written[k] && std::strcmp(directs[k].ident, a.from) == 0;
      if (waits)
        aside.push_back(&a);
      else
        writeAirway(a);
    }
    for (size_t k = 0; k < directCount; ++k) {
      const Direct& d = directs[k];
      // A direct is due when it continues from the end of the last item, when nothing has been
      // written yet, or when there are no airways to interleave with.
      if (written[k] || !(last.empty() || last == d.previous || airways.empty())) continue;
      std::snprintf(key, sizeof key, "DctWpt%d", n);
      AddKey(&text, key, d.ident);
      std::snprintf(key, sizeof key, "DctWpt%dCoordinates", n);
      // Latitude first, with six decimals: 48.5 and 2.25 become "48.500000,2.250000".
      std::snprintf(value, sizeof value, "%f,%f", d.latitude, d.longitude);
      AddKey(&text, key, value);
      written[k] = true;
      ++n;
      last = d.ident;
      for (auto it = aside.begin(); it != aside.end(); ++it)
        if (std::strcmp((*it)->from, d.ident) == 0) {
          writeAirway(**it);
          // Erasing invalidates the iterator, so the loop must stop here; each direct releases at
          // most one waiting airway.
          aside.erase(it);
          break;
        }
    }
  }

  // A fresh installation has no route folder: it is made, rather than every save failing unseen.
  const std::string host = os::MapPath(folder);
  // The file is attempted only once the folder is there, and the folder path is passed without its
  // trailing slash.
  const bool ok =
      os::MakeFolders(host.empty() || host.back() != '/' ? host : host.substr(0, host.size() - 1)) &&
      os::WriteFileAtomically(path, text);
  LogLine(g_fmgsLog, "CoRte saved: [%d, %s].\n", ok ? 1 : 0, name);
  return ok;
}

bool cCoRte_Store::ListNext(ListEntry* out, int index) {
  *out = ListEntry{};
  // After the end has been reported, a further call with any index reads the folder again and
  // starts over, so the caller must stop at the first false.
  if (index == 1 || !listOpen_) {
    listing_.clear();
    listPos_ = 0;
    listOpen_ = true;
    if (DIR* dir = ::opendir(os::MapPath(folder).c_str())) {
      while (const dirent* e = ::readdir(dir))
        if (EndsWithFlp(e->d_name)) listing_.emplace_back(e->d_name);
      ::closedir(dir);
    }
    // In the order the pilot expects from the folder: by name, without regard to case.
    std::sort(listing_.begin(), listing_.end(), [](const std::string& a, const std::string& b) {
      return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    });
  }
  if (index > kLastListIndex) {
    listOpen_ = false;
    return false;
  }
  while (listPos_ < listing_.size()) {
    // The position advances before the file is read, so a skipped file is not tried again.
    const std::string file = listing_[listPos_++];
    CopyText(out->name, sizeof out->name, file.c_str());
    if (char* dot = std::strchr(out->name, '.')) *dot = '\0';
    const std::string path = folder + file;
    os::GetPrivateProfileString("CoRte", "ArptDep", "", out->departure, sizeof out->departure, path);
    // Only a missing or empty arrival excludes a file; a route without a departure is still
    // listed, with that field empty.
    if (os::GetPrivateProfileString("CoRte", "ArptArr", "", out->arrival, sizeof out->arrival, path) > 0)
      return true;
    // One unreadable file must not hide the routes listed after it.
    LogLine(g_fmgsLog, "CoRte [%s]: no arrival airport, not listed.\n", out->name);
    *out = ListEntry{};
  }
  listOpen_ = false;
  return false;
}
