#pragma once
// cADIRU_Device: the module's inertial reference and air-data unit. Every update pass it takes position,
// altitude, heading and wind from the simulator and, while a fly-by-wire program is connected through the
// "FBW_DataExchange" pipe, the air data of that program's last record.
//
// Threads: the pipe thread hands each whole record over as a copy under the record lock; the update thread
// copies it out under the same lock, so the unit never reads a record that is being written.
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

#include "fmgs/equipment/electric_device.h"

struct cFMGS_Root;
class cEquipmentLink;

// The fly-by-wire program's record: 256 bytes, little-endian; the unit reads doubles at fixed offsets.
constexpr int kFbwRecordSize = 256;
constexpr int kFbwInterfaceFlagOffset = 184;  // 32-bit int: the program is active
struct cFbwRecord {
  uint8_t bytes[kFbwRecordSize] = {};
  double Double(int offset) const;
  int32_t Int(int offset) const;
  // The offset of the first field the module reads that is not a finite number, or that lies beyond what the
  // aircraft can have (altitude, speeds, Mach, vertical speed, bank, heading); -1 when the record is usable.
  int FirstRefused() const;
};

class cADIRU_Device {
 public:
  // Simulator tokens read by the unit.
  static constexpr int32_t kTokenAltitudeM = 73, kTokenOat = 800, kTokenHeading = 86, kToken70 = 70;
  static constexpr int32_t kTokenLatitudeM = 71, kTokenLongitude48 = 72, kToken344 = 344, kToken343 = 343;
  static constexpr int32_t kToken934 = 934;

  explicit cADIRU_Device(int unitNumber, const cEquipmentLink* link = nullptr);
  bool Init();
  void Update();

  // Pipe thread: a record is attached from the connection on; each whole record is taken as a copy.
  void AttachFbwRecord();
  void DetachFbwRecord();
  bool FbwRecordAttached() const;
  void TakeFbwRecord(const cFbwRecord& record);
  // A copy of the last record (zeros before the first); false when none is attached.
  bool CopyFbwRecord(cFbwRecord* out) const;

  // Track (degrees true, [0, 360)): the wind drift plus the simulator's heading, or plus the fly-by-wire
  // program's heading, plus the heading correction.
  double TrackFromHeading() const;
  double TrackFromFbwHeading() const;
  // Ground speed (kt): the true airspeed along the heading with the simulator's wind added, token 344 the
  // direction it blows from (degrees) and token 343 its speed (kt).
  double GroundSpeed() const;

  // Degrees from the simulator's tokens 71 (metres from the equator) and 72 (48-bit angle).
  static double LatitudeFromToken(double metres) { return metres / 4.0007e7 * 360.0; }
  static double LongitudeFromToken(double angle48) { return angle48 * 3.552713678800501e-15 * 360.0; }

  uint8_t initByte = 0;
  cElectricDeviceDC dcSupply;
  cElectricDeviceAC acSupply;
  double cas = 0.0, casCopy = 0.0;  // kt
  int32_t fbwAirData = 0;           // 1 once a valid record was taken
  double v160 = 0.0, v56 = 0.0, verticalSpeed = 0.0;
  double fbwAltitude = 0.0;  // ft
  double oatCopy1 = 0.0, oatCopy2 = 0.0, oat = 0.0;
  double mach = 0.0;
  double flightPathAngle = 0.0;  // degrees
  uint8_t powered = 1;
  int32_t failed = 0;
  double v32 = 0.0, bank = 0.0, fbwHeading = 0.0;
  double heading = 0.0;
  double v104 = 0.0;
  double windDrift = 0.0;
  double computedSpeed = 0.0;
  // The copies are the alignment position: the position at construction, then the one ALIGN IRS sends.
  double lat = 0.0, latCopy = 0.0, lon = 0.0, lonCopy = 0.0;
  uint8_t positionEntered = 0;  // ALIGN IRS sent an alignment position
  double v48 = 0.0, tas = 0.0;
  double token344 = 0.0, token343 = 0.0;
  int32_t int1 = 0, int2 = 0;
  double pressureAltitude = 0.0;  // ft
  double token70 = 0.0;
  double v176 = 0.0;
  double v48Copy = 0.0;
  int32_t int3 = 0;
  int32_t mode = 0;
  int32_t int30 = 30;
  int32_t int4 = 0, int5 = 0;
  uint8_t navigation = 1, byte2 = 0, aligned = 1, byte4 = 1;
  int32_t unitNumber;
  double spare = 0.0;
  int32_t state = 2;
  const cEquipmentLink* link;

 private:
  bool AlternateHeading();

  mutable std::mutex recordLock_;
  bool recordAttached_ = false;  // guarded by recordLock_
  cFbwRecord record_;            // guarded by recordLock_
  // "AlternateHeading" of "FMGS.ini", read again only when the file changes.
  std::string iniPath_;
  time_t iniMtime_ = -1;
  off_t iniSize_ = -1;
  bool alternateHeading_ = false;
};

// The first unit that is powered, not failed, in navigation mode (0, or 1 with state 3), with a state other
// than 0 and aligned; the unit of slot 0 when none qualifies. The root's one unit, or null without a root.
cADIRU_Device* SelectValidADIRU(cFMGS_Root* root);
cADIRU_Device* SelectValidADIRU();
