#pragma once
// The wire records of the link, written and read field by field in little-endian order. Peers running the
// original module read and write these bytes as they stand: no header, no version, nothing added.
//
// LinkRecord (24 bytes): i32 type, i32 index, f64 value, f64 value2.
// FlightRecord (136 bytes): i32 type (23), i32 0, 15 x f64 flight values, i32 flag (0: apply), i32 0.
#include <cstddef>
#include <cstdint>

namespace crewlink {

constexpr size_t kLinkRecordSize = 24;
constexpr size_t kFlightRecordSize = 136;
constexpr int kFlightValueCount = 15;

enum RecordType : int32_t {
  kTypeGreeting = 0,
  kTypeTableValue = 1,
  kTypeRole = 2,
  kTypeGear = 8,
  kTypeFlight = 23,
  kTypeKeyEvent = 24,
};

struct LinkRecord {
  int32_t type = 0;
  int32_t index = 0;
  double value = 0.0;
  double value2 = 0.0;
};

// The flight values, in wire order: 1 latitude, 2 longitude, 3 heading true (degrees), 4 pitch, 5 bank
// (degrees), 6-8 acceleration body Z, X, Y (ft/s2), 9 velocity body Z, 10 velocity body Y (ft/s), 11 altitude
// (ft), 12 elevator trim (rad), 13 vertical speed (ft/s), 14 velocity body X (ft/s), 15 indicated airspeed
// (kt).
struct FlightRecord {
  int32_t type = kTypeFlight;
  double values[kFlightValueCount] = {};
  int32_t flag = 0;
};

void EncodeLinkRecord(const LinkRecord& r, uint8_t out[kLinkRecordSize]);
LinkRecord DecodeLinkRecord(const uint8_t* in);
void EncodeFlightRecord(const FlightRecord& r, uint8_t out[kFlightRecordSize]);
FlightRecord DecodeFlightRecord(const uint8_t* in);
// The type word at the start of a record.
int32_t ReadRecordType(const uint8_t* in);

// A client end's first record on a connection: {0, 0, its ABSOLUTE TIME, 0}.
bool IsGreeting(const LinkRecord& r);
// Whether a stream record is one the format has: a known type with the index it allows. A stream whose
// record does not parse is out of step (a stray byte puts every later record out of it): it is closed.
bool StreamRecordParses(const LinkRecord& r);

}  // namespace crewlink
