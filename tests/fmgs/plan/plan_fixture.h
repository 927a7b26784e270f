#pragma once
// Plans under test: a bound panel, a temporary Documents folder with a captured "FMGS.log", and short texts
// of a plan's legs for table comparisons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmgs/core/log.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"

namespace plan_test {

namespace fs = std::filesystem;

// A temporary Documents folder (and optionally the sample navigation data as the simulator's folder) with
// the log open on it.
class Folders {
 public:
  explicit Folders(bool sampleNavData = false) {
    static int counter = 0;
    root_ = fs::temp_directory_path() /
            ("fmgs_plan_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // A killed run may have left a folder of this name under a pid now used again.
    fs::remove_all(root_);
    fs::create_directories(tessaro());
    os::SetDocumentsFolder((root_ / "docs").string());
    if (sampleNavData) {
      // A copy of the sample data, so that a test may add airports of its own.
      fs::create_directories(root_ / "sim");
      fs::copy(fs::path(TEST_DATA_DIR) / "navdata", cartella().parent_path(), fs::copy_options::recursive);
      os::SetSimulatorFolder((root_ / "sim").string());
      fs::copy_file(fs::path(TEST_DATA_DIR) / "navdata" / "NavData.ini", tessaro() / "NavData.ini");
    }
    log_ = root_ / "FMGS.log";
    g_fmgsLog = std::fopen(log_.c_str(), "w+");
  }
  ~Folders() {
    if (g_fmgsLog) std::fclose(g_fmgsLog);
    g_fmgsLog = nullptr;
    fs::remove_all(root_);
  }
  fs::path tessaro() const { return root_ / "docs" / "Kestrane" / "Tessaro"; }
  fs::path cartella() const { return root_ / "sim" / "navdata" / "Cartella"; }
  void WriteProcFile(const std::string& icao, const std::string& text) const {
    std::ofstream(cartella() / "Proc" / (icao + ".txt"), std::ios::binary) << text;
  }

  // The lines logged since the last call, without their time stamps.
  std::vector<std::string> Log() {
    std::fflush(g_fmgsLog);
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      const size_t stamp = line.find("]: ");
      lines.push_back(line[0] == '[' && stamp != std::string::npos ? line.substr(stamp + 3) : line);
    }
    std::fclose(g_fmgsLog);
    g_fmgsLog = std::fopen(log_.c_str(), "w+");
    return lines;
  }
  // The logged lines that begin with a prefix.
  std::vector<std::string> Log(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : Log())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

 private:
  fs::path root_;
  fs::path log_;
};

// One leg as text: markers by role, else the ident with the leg type ("KOMIB/TF"); the role follows when
// asked ("KOMIB/TF:0").
inline std::string LegText(const cFPWaypoint& w, bool withRole) {
  std::string s;
  if (w.ident[0] == '\0' && w.legType == 0) {
    switch (w.role) {
      case kRoleOrigin:
        return "[ORIG]";
      case kRoleDiscontinuity:
        return "[DISC]";
      case kRoleEndOfPlan:
        return "[END]";
      case kRoleEndOfAltn:
        return "[NOALTN]";
      default:
        s = "[" + std::to_string(w.role) + "]";
    }
    return s;
  }
  s = w.ident;
  if (w.role == kRoleDiscontinuity) return "[DISC]";
  s += "/";
  s += LegTypeText(w.legType);
  if (withRole) s += ":" + std::to_string(w.role);
  return s;
}

inline std::string PlanText(const cFlightPlan& plan, bool withRoles = false) {
  std::string s;
  for (const cFPWaypoint* w : plan.wpts) {
    if (!s.empty()) s += " ";
    s += LegText(*w, withRoles);
  }
  return s;
}

// Appends a TF leg of a role at a position.
inline int AddLeg(cFlightPlan* plan, const char* ident, int role = kRoleEnRoute, int legType = 15,
                  double lat = 50.0, double lon = 8.0) {
  return plan->AddLegWpt(ident, cLatLon{lat, lon}, plan->WptCount() + 1, legType, role, 0, 0.0);
}

}  // namespace plan_test
