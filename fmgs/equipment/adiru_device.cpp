/*
 * Gathers position, heading, wind and air data into one unit and derives track, ground speed and
 * flight path angle. Update reads the simulator first, then takes the air data from the attached
 * record. The track and ground speed methods take no lock and compute from the fields the last
 * Update left.
 */
#include "fmgs/equipment/adiru_device.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/equipment_link.h"
#include "platform/os/paths.h"

namespace {
// The offsets of the record fields the module reads or logs.
constexpr int kReadOffsets[] = {8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 104, 136, 152, 160, 168, 176};
}  // namespace

// Builds the value from the highest byte down, so the host's byte order and alignment do not
// matter. The offset is not checked: it must be 0 to 248.
double cFbwRecord::Double(int offset) const {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[offset + i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Bytes 01 02 00 00 give 513.
int32_t cFbwRecord::Int(int offset) const {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[offset + i];
  return static_cast<int32_t>(v);
}

int cFbwRecord::FirstRefused() const {
  // Far beyond any flight, yet a 1e300 altitude or speed never reaches the unit.
  static constexpr struct {
    int offset;
    double low, high;
  } kBounds[] = {
      {40, -360.0, 360.0},       // bank angle, degrees
      {64, -1000.0, 1000.0},     // calibrated airspeed, kt
      {72, -5.0, 5.0},           // Mach
      {80, -2000.0, 100000.0},   // altitude, ft
      {88, -2000.0, 2000.0},     // vertical speed, ft/s
      {152, -360.0, 720.0},      // heading, degrees
      {168, -2000.0, 2000.0},    // true airspeed, kt
  };
  // Finiteness is tested first, because a NaN compares false with both bounds and would pass the
  // range test below.
  for (int offset : kReadOffsets)
    if (!std::isfinite(Double(offset))) return offset;
  for (const auto& b : kBounds)
    if (Double(b.offset) < b.low || Double(b.offset) > b.high) return b.offset;
  return -1;
}

cADIRU_Device::cADIRU_Device(int unitNumber_, const cEquipmentLink* link_)
    : unitNumber(unitNumber_), link(link_) {
  Init();
  lat = latCopy = LatitudeFromToken(ReadModuleVar(kTokenLatitudeM));
  lon = lonCopy = LongitudeFromToken(ReadModuleVar(kTokenLongitude48));
  navigation = aligned = byte4 = 1;
  state = 2;
  mode = 0;
  int30 = 30;
  initByte = 0;
}

// Clears air data, headings and wind drift but leaves position, temperatures and pressure altitude
// as they are.
bool cADIRU_Device::Init() {
  initByte = 1;
  cas = casCopy = v160 = v56 = verticalSpeed = fbwAltitude = mach = flightPathAngle = 0.0;
  v32 = bank = fbwHeading = heading = v104 = windDrift = computedSpeed = v48 = tas = 0.0;
  fbwAirData = 0;
  return true;
}

void cADIRU_Device::AttachFbwRecord() {
  std::lock_guard<std::mutex> lock(recordLock_);
  recordAttached_ = true;
}

void cADIRU_Device::DetachFbwRecord() {
  std::lock_guard<std::mutex> lock(recordLock_);
  recordAttached_ = false;
  // Old data must not survive into the next connection: a zero record has altitude 0, which Update
  // skips until a new record arrives.
  record_ = cFbwRecord();
}

bool cADIRU_Device::FbwRecordAttached() const {
  std::lock_guard<std::mutex> lock(recordLock_);
  return recordAttached_;
}

void cADIRU_Device::TakeFbwRecord(const cFbwRecord& record) {
  std::lock_guard<std::mutex> lock(recordLock_);
  record_ = record;
}

bool cADIRU_Device::CopyFbwRecord(cFbwRecord* out) const {
  std::lock_guard<std::mutex> lock(recordLock_);
  if (!recordAttached_) return false;
  *out = record_;
  return true;
}

bool cADIRU_Device::AlternateHeading() {
  const char* folder = link ? link->SettingsFolderWhilePlanInUse() : nullptr;
  if (!folder) return false;
  const std::string ini = std::string(folder) + "FMGS.ini";
  struct stat st {};
  const bool exists = ::stat(os::MapPath(ini).c_str(), &st) == 0;
  const time_t mtime = exists ? st.st_mtime : 0;
  const off_t size = exists ? st.st_size : -1;
  // A missing file counts as time 0 and size -1, so its creation or removal also triggers a new
  // read. The first comparison differs in any case, since iniPath_ starts empty.
  if (ini != iniPath_ || mtime != iniMtime_ || size != iniSize_) {
    alternateHeading_ = ::AlternateHeading(ini);
    iniPath_ = ini;
    iniMtime_ = mtime;
    iniSize_ = size;
  }
  return alternateHeading_;
}

void cADIRU_Device::Update() {
  pressureAltitude = ReadModuleVar(kTokenAltitudeM) / 0.3048;
  oat = ReadModuleVar(kTokenOat);
  windDrift = cNamedVar("WindDriftVal").Get();
  heading = ReadModuleVar(kTokenHeading);
  if (AlternateHeading()) {
    heading = cNamedVar("TS_FMGS_HDGSRC").Get();
    // With the drift at 0, both track methods return their heading plus int1.
    windDrift = 0.0;
  }
  token70 = ReadModuleVar(kToken70);
  lat = LatitudeFromToken(ReadModuleVar(kTokenLatitudeM));
  lon = LongitudeFromToken(ReadModuleVar(kTokenLongitude48));
  token344 = ReadModuleVar(kToken344);
  token343 = ReadModuleVar(kToken343);

  cFbwRecord r;
  // Altitude exactly 0 marks a record not yet filled. Without a usable record the air-data fields
  // keep their last values.
  if (!CopyFbwRecord(&r) || r.Double(80) == 0.0) return;
  fbwAltitude = r.Double(80);
  cas = casCopy = r.Double(64);
  mach = r.Double(72);
  v56 = r.Double(56);
  fbwAirData = 1;
  oatCopy1 = oatCopy2 = oat;
  v32 = r.Double(32);
  bank = r.Double(40);
  int1 = 0;
  fbwHeading = r.Double(152);
  v104 = r.Double(104);
  v48 = v48Copy = r.Double(48);
  tas = r.Double(168);
  verticalSpeed = r.Double(88);
  // The factor turns ft/s into knots: 50 ft/s is 29.6 kt, which at 400 kt true airspeed gives
  // about 4.2 degrees. The clamp keeps asin within its domain, and the test avoids dividing by a
  // speed near 0.
  flightPathAngle = tas > 1.0 ? std::asin(std::clamp(verticalSpeed * 0.592483801 / tas, -1.0, 1.0)) * 180.0 /
                                    3.141592653589793
                              : 0.0;
  v160 = r.Double(160);
  // Scales token 934 by the ratio of calibrated to true airspeed: 280 and 400 kt turn 300 into
  // 210.
  computedSpeed = std::fabs(tas) > 0.1 ? cas * ReadModuleVar(kToken934) / tas : 0.0;
  v176 = r.Double(176);
}

double cADIRU_Device::TrackFromHeading() const { return Wrap360(windDrift + heading + int1); }

double cADIRU_Device::TrackFromFbwHeading() const { return Wrap360(windDrift + fbwHeading + int1); }

double cADIRU_Device::GroundSpeed() const {
  // Adding 180 turns the direction the wind blows from into the one it blows to. At 400 kt on
  // heading 090 with 50 kt from 270, both vectors point east and the result is 450 kt.
  const double h = DegToRad(heading), to = DegToRad(token344 + 180.0);
  const double east = tas * std::sin(h) + token343 * std::sin(to);
  const double north = tas * std::cos(h) + token343 * std::cos(to);
  const double gs = std::hypot(east, north);
  return std::isfinite(gs) ? gs : 0.0;
}

// Null when there is no root or the root has no unit, so callers must test for it.
cADIRU_Device* SelectValidADIRU(cFMGS_Root* root) {
  if (!root || !root->adiru) return nullptr;
  // The unit list holds this one unit: whether it qualifies or not, it is the answer.
  return root->adiru;
}

cADIRU_Device* SelectValidADIRU() { return SelectValidADIRU(g_fmgsRoot.load()); }
