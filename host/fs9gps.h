#pragma once
// The simulator's GPS module "FS9GPS" as a C-gauge callback: nearest-station searches over the navaids of the
// navigation data the modules use (the folder that "NavData.ini" names, under the simulator's folder).
//
// Properties, by id (set with SetPropertyValue, read with GetPropertyValue):
//   VOR and DME search: 65654 latitude, 65655 longitude (degrees), 65656 most stations, 65657 range
//     (thousandths of a nautical mile), 65659 a station type to take, 65660 a station type to leave out
//     (writing the latitude starts a new search and clears both type lists); 65662 the number found
//     (reading it runs the search); 65663 the index of the station to read; 65664 name, 65665 ident (text);
//     65666 type, 65667 frequency (Hz), 65668 distance (thousandths of a nautical mile), 65669 bearing from
//     the position (degrees true).
//   NDB search: 65670 latitude, 65671 longitude, 65672 most stations, 65673 range, 65674 the number found,
//     65675 index; 65676 name, 65677 ident (text), 65679 frequency (Hz), 65680 distance.
// Station types: 1 VOR, 2 VOR with DME, 3 DME, 4 localizer; NDBs are searched apart. Stations come nearest
// first.
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gauge/c_callback.h"

namespace host {

struct Fs9GpsStation {
  std::string ident;
  std::string name;
  double lat = 0.0, lon = 0.0;  // degrees
  double frequencyHz = 0.0;
  int type = 0;  // 1-4 as above; 0 an NDB
};

class Fs9Gps : public gauge::IPanelCCallback {
 public:
  // Stations from "navaids.txt" of the data folder the host's Documents folder's "NavData.ini" names; the
  // file is read again when it changes.
  Fs9Gps();
  // Stations from this navaid file only (tests, benchmarks).
  explicit Fs9Gps(const std::string& navaid_file_host_path);

  gauge::IAircraftCCallback* CreateAircraftCCallback(uint32_t container) override;

  // The stations now loaded (reads the file when needed).
  size_t StationCount();

  struct Search {
    double lat = 0.0, lon = 0.0;
    double maxCount = 0.0;
    double rangeMilliNm = 0.0;
    std::vector<int> take, leave;
    bool ndb = false;
    bool done = false;
    struct Found {
      const Fs9GpsStation* station;
      double distanceNm, bearingDeg;
    };
    std::vector<Found> found;
    std::shared_ptr<const std::vector<Fs9GpsStation>> stations;  // keeps the found stations alive
    size_t index = 0;
  };
  void RunSearch(Search* search);

 private:
  void Reload();  // with mutex_ held

  std::mutex mutex_;
  std::string fixed_file_;  // empty: from "NavData.ini"
  std::string loaded_path_;
  time_t loaded_mtime_ = 0;
  off_t loaded_size_ = -1;
  std::shared_ptr<const std::vector<Fs9GpsStation>> stations_;
};

}  // namespace host
