#pragma once
// The simulator stand-in: loads gauge modules, fills their ImportTable, installs gauge instances with their
// surfaces, and drives their life with the panel-service numbers while it advances simulated time.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/fs9gps.h"
#include "platform/draw/png_image.h"
#include "platform/gauge/gauge.h"
#include "platform/gauge/panel_store.h"
#include "platform/os/window.h"
#include "platform/sim/world.h"

namespace host {

struct LoadedModule {
  std::string name;
  std::string path;
  void* handle = nullptr;
  gauge::ImportTableData* import_table = nullptr;
  gauge::LinkageData* linkage = nullptr;
};

struct GaugeInstanceHost {
  std::string name;  // the scenario's name for the instance
  LoadedModule* module = nullptr;
  gauge::GaugeHeader header{};
  std::string parameters;
  bool has_parameters = false;
  std::vector<std::unique_ptr<gauge::ElementHeader>> elements;
  std::vector<gauge::ElementHeader*> element_list;
  std::vector<uint8_t> pixels;
  int pictures_taken = 0;

  // Every frame the module publishes a picture it is taken; it is made RGBA only when a scenario reads it.
  // Before the first one, the surface as it is now.
  const draw::RgbaImage& Picture();
  void TakePicture(const gauge::Surface& surface);

 private:
  gauge::Surface taken_{};             // the surface as the module published it, over taken_pixels_
  std::vector<uint8_t> taken_pixels_;
  draw::RgbaImage picture_;
  bool picture_stale_ = true;
};

struct GaugeSpec {
  std::string name;
  std::string module;
  std::string gauge_name;
  bool has_parameters = false;
  std::string parameters;
  int width = 0;
  int height = 0;
  gauge::PixelFormat format = gauge::PixelFormat::Argb32;
};

class SimHost {
 public:
  SimHost();
  ~SimHost();

  void SetModuleFolder(const std::string& folder) { module_folder_ = folder; }
  // Loads lib<name>.so from the module folder and calls its module init; false with a message on failure.
  bool LoadModule(const std::string& name, std::string* error);
  bool InstallGauge(const GaugeSpec& spec, std::string* error);
  bool KillGauge(const std::string& name, std::string* error);
  // Kills every gauge (last installed first) and unloads the modules.
  void Shutdown();

  // Simulation rate: simulated seconds per platform second, as asked; the simulation runs at most at the rate
  // that keeps each frame within the step bound.
  void SetRate(double rate);
  double Rate() const { return rate_; }
  double AskedRate() const { return asked_rate_; }
  void SetFrameRate(double frames_per_second);
  // The longest simulated time a frame may cover, s (0: no bound). The modules' threads pass on platform time,
  // a pass about a frame: at a rate where their passes lie further apart in simulated time, a closed loop
  // through them (the guidance flying the host's aircraft) would fly another track.
  static constexpr double kDefaultMaxStep = 0.25;
  void SetMaxStep(double seconds);
  double MaxStep() const { return max_step_; }
  // Runs frames until the given simulated time has passed.
  void Run(double simulated_seconds);
  double SimTime() const;

  gauge::PanelStore& panel() { return panel_; }
  // The simulated world the modules' simulator connections talk to: the user aircraft's variables and events.
  sim::World& world() { return world_; }
  GaugeInstanceHost* FindGauge(const std::string& name);
  const std::vector<std::unique_ptr<LoadedModule>>& modules() const { return modules_; }

  // Places the user aircraft: every view of its position (tokens, aircraft variables, the world) at once.
  void PlaceAircraft(double lat_deg, double lon_deg, double altitude_ft, double heading_deg);
  // A scenario moves the user aircraft: every view, and the aircraft model that flies it (the move hooks).
  void MoveAircraft(double lat_deg, double lon_deg, double altitude_ft, double heading_deg);
  void AddMoveHook(
      std::function<void(double lat_deg, double lon_deg, double altitude_ft, double heading_deg)> hook) {
    move_hooks_.push_back(std::move(hook));
  }
  // The world's variables that stand for the aircraft's place; a scenario that sets one moves the aircraft.
  static bool IsPlacementVariable(const std::string& name);
  // The simulator's main window ("FS98MAIN"); its messages are delivered at the start of every frame.
  os::WindowHandle main_window() const { return main_window_; }
  // Tokens the host serves from simulated time and the world's clocks (604, the times of day, the date);
  // a scenario sets the world's clock variables instead.
  static bool IsWorldClockToken(int32_t token);
  // Keys that reached the simulator's own window procedure.
  static int KeysSeenBySimulator();
  Fs9Gps& fs9gps() { return fs9gps_; }

  // Called once per frame after the gauges' draw services (the scenario's panel logic hooks in here).
  void AddFrameHook(std::function<void()> hook) { frame_hooks_.push_back(std::move(hook)); }

 private:
  void Frame();
  void CallGauge(GaugeInstanceHost& g, int32_t service);

  gauge::PanelStore panel_;
  sim::World world_;
  Fs9Gps fs9gps_;
  os::WindowHandle main_window_ = 0;
  double world_time_ = 0.0;  // simulated time of the world's last step
  std::string module_folder_;
  std::vector<std::unique_ptr<LoadedModule>> modules_;
  std::vector<std::unique_ptr<GaugeInstanceHost>> gauges_;
  std::vector<std::function<void()>> frame_hooks_;
  std::vector<std::function<void(double, double, double, double)>> move_hooks_;
  void ApplyRate();

  double asked_rate_ = 1.0;
  double rate_ = 1.0;                 // the rate the simulation runs at
  double frame_period_ = 1.0 / 18.0;  // platform seconds between gauge frames
  double max_step_ = kDefaultMaxStep;
  // Simulated time is sim_base_ + rate_ * (platform clock - clock_base_).
  double sim_base_ = 0.0;
  double clock_base_ = 0.0;
};

}  // namespace host
