/*
 * Runs gauge modules outside the simulator: it loads them as shared objects, gives each installed
 * gauge its own header, elements and pixels, and drives them through the panel service calls.
 * Simulated time is derived from the platform clock, and the clock tokens and the world both
 * follow it. A module must be loaded before its gauges are installed; after that Run repeats
 * Frame, which steps the world, calls the gauges, keeps a copy of each newly published picture and
 * then runs the frame hooks. Shutdown goes the other way, gauges first and modules after, because
 * the gauge callbacks are code inside the modules.
 */
#include "host/sim_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/os/clock.h"

namespace host {

namespace {
constexpr int32_t kElapsedSimTimeToken = 604;

// Shared by the whole process, not kept per SimHost: the window procedure is a plain function with
// no host object to count in.
std::atomic<int> g_keys_seen{0};

intptr_t SimulatorWindowProc(os::WindowHandle, uint32_t message, uintptr_t, intptr_t) {
  if (message == os::kWmKeyDown) ++g_keys_seen;
  return 0;
}
}  // namespace

int SimHost::KeysSeenBySimulator() { return g_keys_seen.load(); }

// These are the tokens that the constructor binds to a source computed from simulated time or the
// world's clocks. A token added there belongs here too.
bool SimHost::IsWorldClockToken(int32_t token) {
  return token == kElapsedSimTimeToken || (token >= 3 && token <= 7) || (token >= 745 && token <= 747);
}

// Writes one position in three forms that must agree: panel tokens, aircraft variables and world
// variables. It does not run the move hooks; MoveAircraft does.
void SimHost::PlaceAircraft(double lat_deg, double lon_deg, double altitude_ft, double heading_deg) {
  // The simulator's own scales: latitude as metres from the equator, longitude as a 48-bit angle, altitude
  // in metres.
  panel_.SetToken(71, lat_deg / 360.0 * 4.0007e7);
  // A full circle is 2^48, so 90 degrees east gives 2^46 = 70368744177664, and west longitudes
  // stay negative.
  panel_.SetToken(72, lon_deg / 360.0 * 281474976710656.0);
  panel_.SetToken(73, altitude_ft * 0.3048);
  panel_.SetToken(86, heading_deg);
  // The aircraft's heading-source gauge, which the inertial unit reads in place of token 86 by default.
  panel_.SetLVar("TS_FMGS_HDGSRC", heading_deg);
  panel_.SetAircraftVar(48, 0, lat_deg, "degrees");
  panel_.SetAircraftVar(49, 0, lon_deg, "degrees");
  panel_.SetAircraftVar(583, 0, altitude_ft, "feet");
  world_.SetVariable("PLANE LATITUDE", lat_deg, "degrees");
  world_.SetVariable("PLANE LONGITUDE", lon_deg, "degrees");
  world_.SetVariable("PLANE ALTITUDE", altitude_ft, "feet");
  world_.SetVariable("PLANE HEADING DEGREES TRUE", heading_deg, "degrees");
}

// The hooks run after the new position is stored, so a hook that reads the panel or the world
// already sees it.
void SimHost::MoveAircraft(double lat_deg, double lon_deg, double altitude_ft, double heading_deg) {
  PlaceAircraft(lat_deg, lon_deg, altitude_ft, heading_deg);
  for (auto& hook : move_hooks_) hook(lat_deg, lon_deg, altitude_ft, heading_deg);
}

// Matches, in any letter case, the four world variables that PlaceAircraft writes.
bool SimHost::IsPlacementVariable(const std::string& name) {
  std::string upper = name;
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "PLANE LATITUDE" || upper == "PLANE LONGITUDE" || upper == "PLANE ALTITUDE" ||
         upper == "PLANE HEADING DEGREES TRUE";
}

SimHost::SimHost() {
  panel_.Bind();
  world_.Bind();
  world_.SetVariable("SIMULATION RATE", rate_, "number");
  // The world starts on a real day (a scenario's "simvar" sets another), not on day 0 of month 0.
  for (const char* zone : {"LOCAL", "ZULU"}) {
    world_.SetVariable(std::string(zone) + " DAY OF MONTH", 15, "number");
    world_.SetVariable(std::string(zone) + " MONTH OF YEAR", 6, "number");
    world_.SetVariable(std::string(zone) + " YEAR", 2026, "number");
  }
  // Simulated time counts from here; it is set before the token sources that call SimTime are
  // registered.
  clock_base_ = os::ClockSeconds();
  panel_.SetTokenSource(kElapsedSimTimeToken, [this] { return SimTime(); });
  // The clock tokens follow the world's clocks, which move with simulated time.
  auto time_of_day = [this](const char* clock) { return world_.GetVariable(clock, "seconds"); };
  // The sources split seconds since midnight: 48305.5 gives hour 13, minute 25 and second 5.5,
  // only the seconds keeping their fraction. Each lambda copies time_of_day, which holds this, so
  // the host must stay at its address while the sources are in use.
  panel_.SetTokenSource(3, [=] { return std::floor(time_of_day("LOCAL TIME") / 3600.0); });
  panel_.SetTokenSource(4, [=] { return std::floor(std::fmod(time_of_day("LOCAL TIME"), 3600.0) / 60.0); });
  panel_.SetTokenSource(5, [=] { return std::fmod(time_of_day("ZULU TIME"), 60.0); });
  panel_.SetTokenSource(6, [=] { return std::floor(time_of_day("ZULU TIME") / 3600.0); });
  panel_.SetTokenSource(7, [=] { return std::floor(std::fmod(time_of_day("ZULU TIME"), 3600.0) / 60.0); });
  panel_.SetTokenSource(745, [this] { return world_.GetVariable("LOCAL DAY OF MONTH", "number"); });
  panel_.SetTokenSource(746, [this] { return world_.GetVariable("LOCAL MONTH OF YEAR", "number"); });
  panel_.SetTokenSource(747, [this] { return world_.GetVariable("LOCAL YEAR", "number"); });
  panel_.RegisterCCallback("FS9GPS", static_cast<gauge::IPanelCCallback*>(&fs9gps_));
  main_window_ = os::CreateWindow("FS98MAIN", SimulatorWindowProc);
}

// The gauges get their closing service calls while the main window still exists.
SimHost::~SimHost() {
  Shutdown();
  os::DestroyWindow(main_window_);
}

// A straight line from the last rate change: the simulated time reached then, plus the platform
// time since then multiplied by the rate.
double SimHost::SimTime() const { return sim_base_ + rate_ * (os::ClockSeconds() - clock_base_); }

void SimHost::SetRate(double rate) {
  asked_rate_ = rate;
  ApplyRate();
}

void SimHost::SetFrameRate(double frames_per_second) {
  frame_period_ = 1.0 / frames_per_second;
  ApplyRate();
}

// Zero or less lifts the limit. The asked rate is kept apart from the effective one, so it returns
// in full once the limit allows it.
void SimHost::SetMaxStep(double seconds) {
  max_step_ = seconds;
  ApplyRate();
}

// Rebases the clock so that a new rate counts only from now on. At rate 1 for 10 s and then rate 4
// for 2 s, time reads 10 + 8 = 18, not 48.
void SimHost::ApplyRate() {
  // Must come before rate_ changes, since SimTime still has to use the old rate for the time
  // already past.
  sim_base_ = SimTime();
  clock_base_ = os::ClockSeconds();
  // Keeps the simulated time per frame within max_step_: at 20 frames a second and a step of 0.1
  // s, an asked rate of 16 becomes 0.1 / 0.05 = 2.
  rate_ = max_step_ > 0 ? std::min(asked_rate_, max_step_ / frame_period_) : asked_rate_;
  world_.SetVariable("SIMULATION RATE", rate_, "number");
}

// Loading a name a second time succeeds without running its module_init again.
bool SimHost::LoadModule(const std::string& name, std::string* error) {
  for (const auto& m : modules_)
    if (m->name == name) return true;
  auto m = std::make_unique<LoadedModule>();
  m->name = name;
  m->path = module_folder_ + "/lib" + name + ".so";
  // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a frame; RTLD_LOCAL
  // keeps the equally named exports of different modules apart.
  m->handle = ::dlopen(m->path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m->handle) {
    *error = std::string("cannot load ") + m->path + ": " + ::dlerror();
    return false;
  }
  m->import_table = static_cast<gauge::ImportTableData*>(::dlsym(m->handle, "ImportTable"));
  m->linkage = static_cast<gauge::LinkageData*>(::dlsym(m->handle, "Linkage"));
  if (!m->import_table || !m->linkage) {
    *error = m->path + " does not export ImportTable and Linkage";
    ::dlclose(m->handle);
    return false;
  }
  // The services table goes in before module init, as the simulator does it.
  m->import_table->panels.services = panel_.Bind();
  if (m->linkage->module_init) m->linkage->module_init();
  // Gauges keep raw pointers to the LoadedModule; these survive growth of the vector because it
  // holds unique_ptrs.
  modules_.push_back(std::move(m));
  return true;
}

GaugeInstanceHost* SimHost::FindGauge(const std::string& name) {
  for (auto& g : gauges_)
    if (g->name == name) return g.get();
  return nullptr;
}

// All checks come before anything is created, so a failed install leaves the host unchanged.
bool SimHost::InstallGauge(const GaugeSpec& spec, std::string* error) {
  if (FindGauge(spec.name)) {
    *error = "gauge " + spec.name + " is installed already";
    return false;
  }
  LoadedModule* module = nullptr;
  for (auto& m : modules_)
    if (m->name == spec.module) module = m.get();
  if (!module) {
    *error = "module " + spec.module + " is not loaded";
    return false;
  }
  const gauge::GaugeHeader* declared = nullptr;
  // The table ends at its first null entry. The search goes on after a match, so the last of
  // several equal names is taken.
  for (gauge::GaugeHeader* h : module->linkage->gauge_table) {
    if (!h) break;
    if (h->gauge_name && spec.gauge_name == h->gauge_name) declared = h;
  }
  if (!declared) {
    *error = "module " + spec.module + " has no gauge " + spec.gauge_name;
    return false;
  }
  // The upper bound also limits the buffer: 8192 x 8192 at 4 bytes a pixel is 268435456 bytes.
  if (spec.width <= 0 || spec.height <= 0 || spec.width > 8192 || spec.height > 8192) {
    *error = "bad surface size for " + spec.name;
    return false;
  }

  // Each instance gets its own copy of the header and its elements, as the simulator makes them.
  auto g = std::make_unique<GaugeInstanceHost>();
  g->name = spec.name;
  g->module = module;
  g->header = *declared;
  g->parameters = spec.parameters;
  g->has_parameters = spec.has_parameters;
  // Points into the string owned by this instance, so it lives as long as the gauge. Null means no
  // parameters were given, which differs from an empty string.
  g->header.parameters = g->has_parameters ? g->parameters.c_str() : nullptr;
  g->header.user_data = 0;
  const int bytes_per_pixel = spec.format == gauge::PixelFormat::Rgb555 ? 2 : 4;
  // Rows are padded to a multiple of 4 bytes: 101 pixels at 2 bytes are 202, giving a pitch of
  // 204.
  const int pitch = (spec.width * bytes_per_pixel + 3) & ~3;
  // One buffer serves all elements of the gauge, so they draw over each other on the same surface.
  g->pixels.assign(static_cast<size_t>(pitch) * spec.height, 0);
  for (gauge::ElementHeader** e = declared->elements_list; e && *e; ++e) {
    auto copy = std::make_unique<gauge::ElementHeader>(**e);
    copy->surface.width = spec.width;
    copy->surface.height = spec.height;
    copy->surface.row_pitch = pitch;
    copy->surface.format = spec.format;
    copy->surface.pixels = g->pixels.data();
    copy->surface.bitmap = g->pixels.data();
    // Starts as already shown, so Frame takes no picture until the module clears the flag.
    std::atomic_ref<uint32_t>(copy->image_flags).fetch_or(gauge::IMAGE_ON_SCREEN, std::memory_order_relaxed);
    g->element_list.push_back(copy.get());
    g->elements.push_back(std::move(copy));
  }
  // The null ends the list for the module. The data pointer is taken only after this last push,
  // because growth could move the array.
  g->element_list.push_back(nullptr);
  g->header.elements_list = g->element_list.data();

  GaugeInstanceHost& ref = *g;
  gauges_.push_back(std::move(g));
  for (int32_t s :
       {gauge::PANEL_SERVICE_PRE_QUERY, gauge::PANEL_SERVICE_POST_QUERY, gauge::PANEL_SERVICE_PRE_INSTALL,
        gauge::PANEL_SERVICE_POST_INSTALL, gauge::PANEL_SERVICE_PRE_INITIALIZE,
        gauge::PANEL_SERVICE_POST_INITIALIZE, gauge::PANEL_SERVICE_CONNECT_TO_WINDOW})
    CallGauge(ref, s);
  return true;
}

bool SimHost::KillGauge(const std::string& name, std::string* error) {
  auto it = std::find_if(gauges_.begin(), gauges_.end(), [&](const auto& g) { return g->name == name; });
  if (it == gauges_.end()) {
    *error = "no gauge " + name;
    return false;
  }
  // The gauge stays in the list until these calls return, so its header, elements and pixels are
  // still valid during them.
  for (int32_t s :
       {gauge::PANEL_SERVICE_DISCONNECT, gauge::PANEL_SERVICE_PRE_KILL, gauge::PANEL_SERVICE_POST_KILL})
    CallGauge(**it, s);
  gauges_.erase(it);
  return true;
}

// Safe to repeat: the destructor calls it again, and with both lists empty it does nothing.
void SimHost::Shutdown() {
  std::string ignored;
  while (!gauges_.empty()) KillGauge(gauges_.back()->name, &ignored);
  while (!modules_.empty()) {
    LoadedModule& m = *modules_.back();
    // The services table is still in place for module_deinit; it is cleared only afterwards,
    // before the library is unloaded.
    if (m.linkage->module_deinit) m.linkage->module_deinit();
    m.import_table->panels.services = nullptr;
    ::dlclose(m.handle);
    modules_.pop_back();
  }
}

void SimHost::CallGauge(GaugeInstanceHost& g, int32_t service) {
  if (g.header.gauge_callback) g.header.gauge_callback(&g.header, service, 0);
}

void GaugeInstanceHost::TakePicture(const gauge::Surface& surface) {
  // A copy of the pixels: the conversion costs more than the frame's drawing and is seldom read.
  taken_ = surface;
  const size_t bytes = static_cast<size_t>(surface.row_pitch) * std::max(surface.height, 0);
  taken_pixels_.resize(bytes);
  if (surface.pixels && bytes) std::memcpy(taken_pixels_.data(), surface.pixels, bytes);
  // The saved surface must refer to the copy, since the gauge goes on drawing into the original
  // buffer.
  taken_.pixels = surface.pixels ? taken_pixels_.data() : nullptr;
  picture_stale_ = true;
  ++pictures_taken;
}

// Until a first picture is taken it converts the live surface on each call, which needs at least
// one element. Later it converts once per taken picture. The reference is to a member that a later
// conversion overwrites.
const draw::RgbaImage& GaugeInstanceHost::Picture() {
  if (pictures_taken == 0) {
    draw::SurfaceToRgba(elements.front()->surface, &picture_);
  } else if (picture_stale_) {
    draw::SurfaceToRgba(taken_, &picture_);
    picture_stale_ = false;
  }
  return picture_;
}

void SimHost::Frame() {
  // The simulation frame first: the world moves on and every connection gets its messages on this thread.
  const double now = SimTime();
  // The step is the simulated time since the previous frame, so it already includes the rate.
  world_.Step(now - world_time_);
  world_time_ = now;
  world_.Dispatch();
  os::PumpWindowMessages(main_window_);
  for (auto& g : gauges_) {
    for (int32_t s : {gauge::PANEL_SERVICE_PRE_UPDATE, gauge::PANEL_SERVICE_POST_UPDATE,
                      gauge::PANEL_SERVICE_PRE_GENERATE, gauge::PANEL_SERVICE_POST_GENERATE})
      CallGauge(*g, s);
    // An element that asks for it is erased before its gauge draws, so that nothing drawn outside the area a
    // gauge repaints is left over from the frame before.
    for (auto& e : g->elements)
      if (std::atomic_ref<uint32_t>(e->image_flags).load(std::memory_order_acquire) & gauge::IMAGE_USE_ERASE)
        std::memset(e->surface.pixels, 0, static_cast<size_t>(e->surface.row_pitch) * e->surface.height);
    for (int32_t s : {gauge::PANEL_SERVICE_PRE_DRAW, gauge::PANEL_SERVICE_POST_DRAW}) CallGauge(*g, s);
    // A cleared on-screen flag is a new picture: take it and mark it as shown.
    if (!g->elements.empty()) {
      // Only the first element decides when a picture is taken and supplies its pixels.
      gauge::ElementHeader& e = *g->elements.front();
      // A module may publish from its own render thread: the flag is the hand-over of the pixels.
      std::atomic_ref<uint32_t> flags(e.image_flags);
      // The acquire makes pixels written before a releasing clear visible here. The flag is set
      // again only after the copy, so a module that waits for it does not draw into pixels being
      // copied.
      if (!(flags.load(std::memory_order_acquire) & gauge::IMAGE_ON_SCREEN)) {
        g->TakePicture(e.surface);
        flags.fetch_or(gauge::IMAGE_ON_SCREEN, std::memory_order_release);
      }
    }
  }
  for (auto& hook : frame_hooks_) hook();
}

// The length is in simulated seconds: 10 at rate 4 pass in about 2.5 seconds of platform time.
void SimHost::Run(double simulated_seconds) {
  if (simulated_seconds <= 0) return;
  const double end = SimTime() + simulated_seconds;
  while (SimTime() < end - 1e-9) {
    Frame();
    // Sleep to the next frame, but not past the end of the run.
    const double left_platform = (end - SimTime()) / std::max(rate_, 1e-6);
    const double step = std::min(frame_period_, left_platform);
    // Rounds up to whole milliseconds, at least 1, so 16.67 becomes 17. The small subtraction
    // keeps a floating-point 50.0000000001 from becoming 51.
    os::Sleep(static_cast<uint32_t>(std::max(1.0, std::ceil(step * 1000.0 - 1e-6))));
  }
}

}  // namespace host
