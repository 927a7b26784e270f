/*
 * Answers C-gauge property calls with nearest-station searches over a navaid text file. Fs9Gps
 * hands out an aircraft callback, which creates gauge callbacks that each hold their own VOR and
 * NDB search. Property writes only fill in a search; the first read after a change runs it through
 * RunSearch, and later reads pick from the stored result. The parsed station list is shared by all
 * callbacks under a mutex and is replaced as a whole when the file changes, while each search
 * holds on to the list its results point into.
 */
#include "host/fs9gps.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/os/paths.h"
#include "platform/os/profile.h"

namespace host {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kNmPerDegree = 60.0;
constexpr size_t kMaxLine = 512;

double Rad(double d) { return d * kPi / 180.0; }

// Haversine distance, with the central angle in degrees times 60. One degree along a meridian
// gives 60 NM. The min keeps rounding from pushing the asin argument above 1, which would yield
// NaN.
double DistanceNm(double lat1, double lon1, double lat2, double lon2) {
  const double a = std::sin(Rad(lat2 - lat1) / 2), b = std::sin(Rad(lon2 - lon1) / 2);
  const double h = a * a + std::cos(Rad(lat1)) * std::cos(Rad(lat2)) * b * b;
  return 2.0 * std::asin(std::sqrt(std::min(1.0, h))) * 180.0 / kPi * kNmPerDegree;
}

// Initial great-circle bearing. atan2 gives -180 to 180, so negative results are shifted: a point
// due west on the equator comes out as -90 and is returned as 270.
double BearingDeg(double lat1, double lon1, double lat2, double lon2) {
  const double dlon = Rad(lon2 - lon1);
  const double y = std::sin(dlon) * std::cos(Rad(lat2));
  const double x =
      std::cos(Rad(lat1)) * std::sin(Rad(lat2)) - std::sin(Rad(lat1)) * std::cos(Rad(lat2)) * std::cos(dlon);
  const double b = std::atan2(y, x) * 180.0 / kPi;
  return b < 0 ? b + 360.0 : b;
}

// One "navaids.txt" line: ident, name, frequency (MHz; kHz for an NDB), VOR flag, DME flag, range, latitude,
// longitude, elevation, region, 0.
bool ParseStation(const std::string& line, Fs9GpsStation* s) {
  std::vector<std::string> f;
  size_t start = 0;
  while (f.size() < 12) {
    const size_t comma = line.find(',', start);
    f.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Eight fields reach as far as the longitude; anything after it is optional and unused.
  if (f.size() < 8 || f[0].empty() || f[0].size() > 8) return false;
  char* end;
  const double freq = std::strtod(f[2].c_str(), &end);
  // The negated comparison also rejects NaN, as do the latitude and longitude checks below.
  if (*end || !(freq > 0)) return false;
  const int vor = std::atoi(f[3].c_str()), dme = std::atoi(f[4].c_str());
  s->lat = std::strtod(f[6].c_str(), &end);
  if (*end || !(std::fabs(s->lat) <= 90)) return false;
  s->lon = std::strtod(f[7].c_str(), &end);
  if (*end || !(std::fabs(s->lon) <= 180)) return false;
  s->ident = f[0];
  s->name = f[1].substr(0, 40);
  // The unit is told from the size of the number: 350 is read as kHz and stored as 350000 Hz,
  // 113.9 as MHz and stored as 113900000 Hz. Rounding drops the binary residue of the decimal
  // value.
  if (freq >= 190.0) {  // kHz: an NDB
    s->type = 0;
    s->frequencyHz = std::round(freq * 1000.0);
  } else {
    s->frequencyHz = std::round(freq * 1e6);
    // Flags 1,1 give type 2, 1,0 give 1, 0,1 give 3 and 0,0 give 4.
    s->type = vor ? (dme ? 2 : 1) : (dme ? 3 : 4);
  }
  return true;
}

class GaugeCallback : public gauge::IGaugeCCallback {
 public:
  explicit GaugeCallback(Fs9Gps* gps) : gps_(gps) {}

  bool SetPropertyValue(int32_t id, double v) override {
    switch (id) {
      case 65654:
        // The reset also clears longitude, limits, index and results, so latitude has to be
        // written first. The station limit returns to 0, which yields no stations until it is set
        // again.
        vor_ = {};
        vor_.lat = v;
        return true;
      case 65655:
        vor_.lon = v;
        vor_.done = false;
        return true;
      case 65656:
        vor_.maxCount = v;
        vor_.done = false;
        return true;
      case 65657:
        vor_.rangeMilliNm = v;
        vor_.done = false;
        return true;
      case 65659:
        vor_.take.push_back(static_cast<int>(v));
        vor_.done = false;
        return true;
      case 65660:
        vor_.leave.push_back(static_cast<int>(v));
        vor_.done = false;
        return true;
      case 65663:
        // A negative index becomes one that no result list reaches, so reads fail. The index
        // leaves done alone, so stepping through the stations does not repeat the search.
        vor_.index = v >= 0 ? static_cast<size_t>(v) : SIZE_MAX;
        return true;
      case 65670:
        ndb_ = {};
        // The reset has just cleared this flag, and without it RunSearch would look for VORs.
        ndb_.ndb = true;
        ndb_.lat = v;
        return true;
      case 65671:
        ndb_.lon = v;
        ndb_.done = false;
        return true;
      case 65672:
        ndb_.maxCount = v;
        ndb_.done = false;
        return true;
      case 65673:
        ndb_.rangeMilliNm = v;
        ndb_.done = false;
        return true;
      case 65675:
        ndb_.index = v >= 0 ? static_cast<size_t>(v) : SIZE_MAX;
        return true;
      default:
        return false;
    }
  }

  bool GetPropertyValue(int32_t id, double* v) override {
    if (id == 65662 || id == 65674) {
      Fs9Gps::Search& s = id == 65662 ? vor_ : ndb_;
      if (!s.done) gps_->RunSearch(&s);
      *v = static_cast<double>(s.found.size());
      return true;
    }
    // Ids from 65670 up belong to the NDB search, lower ones to the VOR search.
    const Fs9Gps::Search::Found* f = Current(id >= 65670 ? ndb_ : vor_);
    if (!f) return false;
    switch (id) {
      case 65666:
        *v = f->station->type;
        return true;
      case 65667:
      case 65679:
        *v = f->station->frequencyHz;
        return true;
      case 65668:
      case 65680:
        *v = std::round(f->distanceNm * 1000.0);
        return true;
      case 65669:
        *v = f->bearingDeg;
        return true;
      default:
        return false;
    }
  }

  bool GetPropertyValue(int32_t id, const char** text) override {
    const Fs9Gps::Search::Found* f = Current(id >= 65670 ? ndb_ : vor_);
    if (!f) return false;
    switch (id) {
      case 65664:
      case 65676:
        // The text is copied into the callback, so the returned pointer holds only until the next
        // text read or Release.
        text_ = f->station->name;
        break;
      case 65665:
      case 65677:
        text_ = f->station->ident;
        break;
      default:
        return false;
    }
    *text = text_.c_str();
    return true;
  }

  void Release() override { delete this; }

 private:
  // Runs a pending search first. The result is null when the index is past the end, and the
  // pointer lasts only until the search is run or reset again.
  const Fs9Gps::Search::Found* Current(Fs9Gps::Search& s) {
    if (!s.done) gps_->RunSearch(&s);
    return s.index < s.found.size() ? &s.found[s.index] : nullptr;
  }

  // Not owned; the Fs9Gps must outlive its callbacks.
  Fs9Gps* gps_;
  Fs9Gps::Search vor_, ndb_;
  std::string text_;
};

class AircraftCallback : public gauge::IAircraftCCallback {
 public:
  explicit AircraftCallback(Fs9Gps* gps) : gps_(gps) {}
  gauge::IGaugeCCallback* CreateGaugeCCallback() override { return new GaugeCallback(gps_); }
  void Release() override { delete this; }

 private:
  Fs9Gps* gps_;
};

}  // namespace

Fs9Gps::Fs9Gps() = default;

Fs9Gps::Fs9Gps(const std::string& navaid_file_host_path) : fixed_file_(navaid_file_host_path) {}

gauge::IAircraftCCallback* Fs9Gps::CreateAircraftCCallback(uint32_t container) {
  return container == 0 ? new AircraftCallback(this) : nullptr;
}

size_t Fs9Gps::StationCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  Reload();
  return stations_ ? stations_->size() : 0;
}

void Fs9Gps::Reload() {
  std::string path = fixed_file_;
  // The path is worked out on every call, so a changed ini setting takes effect at the next
  // search.
  if (path.empty()) {
    const std::string ini = os::DocumentsFolder() + "\\Kestrane\\Tessaro\\NavData.ini";
    const bool cartella = os::GetPrivateProfileInt("NavData", "useCartella", 1, ini) != 0;
    const std::string folder =
        cartella
            ? os::GetPrivateProfileString("NavData", "pathCartella", "Kestrane\\Orbelline\\Cartella\\", ini)
            : os::GetPrivateProfileString("NavData", "pathNavigraph", "Navigraph\\NavData\\", ini);
    path = os::MapPath(os::SimulatorFolder() + "\\" + folder + "\\navaids.txt");
  }
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  // A missing file never matches, so it is looked for again on each call.
  if (stations_ && path == loaded_path_ && exists && st.st_mtime == loaded_mtime_ &&
      st.st_size == loaded_size_)
    return;
  // A fresh list is built rather than editing the old one, because earlier searches may still
  // point into that.
  auto stations = std::make_shared<std::vector<Fs9GpsStation>>();
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int bad = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    Fs9GpsStation s;
    if (line.size() <= kMaxLine && ParseStation(line, &s))
      stations->push_back(std::move(s));
    else
      ++bad;
  }
  if (!exists)
    std::fprintf(stderr, "FS9GPS: no navaid file %s\n", path.c_str());
  else if (bad > 0)
    std::fprintf(stderr, "FS9GPS: %d bad line(s) left out of %s\n", bad, path.c_str());
  stations_ = std::move(stations);
  loaded_path_ = path;
  loaded_mtime_ = exists ? st.st_mtime : 0;
  loaded_size_ = exists ? st.st_size : -1;
}

void Fs9Gps::RunSearch(Search* search) {
  {
    // The lock covers only the reload and taking the shared pointer. The scan needs no lock, as a
    // published list is never modified.
    std::lock_guard<std::mutex> lock(mutex_);
    Reload();
    search->stations = stations_;
  }
  search->found.clear();
  search->done = true;
  const double range = search->rangeMilliNm / 1000.0;
  for (const Fs9GpsStation& s : *search->stations) {
    // An NDB search keeps only type 0, the other search only the remaining types.
    if (search->ndb != (s.type == 0)) continue;
    if (!search->ndb) {
      // An empty take list admits every type; a type in both lists is left out.
      if (!search->take.empty() &&
          std::find(search->take.begin(), search->take.end(), s.type) == search->take.end())
        continue;
      if (std::find(search->leave.begin(), search->leave.end(), s.type) != search->leave.end()) continue;
    }
    // A cheap box first: a degree of latitude is 60 NM.
    if (std::fabs(s.lat - search->lat) * kNmPerDegree > range) continue;
    const double d = DistanceNm(search->lat, search->lon, s.lat, s.lon);
    if (d > range) continue;
    search->found.push_back({&s, d, BearingDeg(search->lat, search->lon, s.lat, s.lon)});
  }
  // Stations at equal distance stay in file order.
  std::stable_sort(search->found.begin(), search->found.end(),
                   [](const auto& a, const auto& b) { return a.distanceNm < b.distanceNm; });
  // Zero or a negative limit returns nothing. Cutting after the sort keeps the nearest stations.
  const size_t most = search->maxCount > 0 ? static_cast<size_t>(search->maxCount) : 0;
  if (search->found.size() > most) search->found.resize(most);
}

}  // namespace host
