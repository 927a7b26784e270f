/*
 * Turns link and flight records into fixed-size byte arrays and back, field by field through
 * shifting helpers, so that neither the host's byte order nor struct padding reaches the wire. The
 * decoders check no length: the caller must hold a whole record's bytes. Whether the contents make
 * sense is judged afterwards, on the decoded record, by the two predicates at the end.
 */
#include "crewlink/records.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace crewlink {
namespace {

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}
uint64_t GetU64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}
// The cast to unsigned keeps the bit pattern: -1 goes out as four 0xFF bytes and GetI32 gives -1
// again.
void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }
void PutF64(uint8_t* p, double v) { PutU64(p, std::bit_cast<uint64_t>(v)); }
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
double GetF64(const uint8_t* p) { return std::bit_cast<double>(GetU64(p)); }

}  // namespace

void EncodeLinkRecord(const LinkRecord& r, uint8_t out[kLinkRecordSize]) {
  PutI32(out, r.type);
  PutI32(out + 4, r.index);
  PutF64(out + 8, r.value);
  PutF64(out + 16, r.value2);
}

LinkRecord DecodeLinkRecord(const uint8_t* in) {
  return {GetI32(in), GetI32(in + 4), GetF64(in + 8), GetF64(in + 16)};
}

void EncodeFlightRecord(const FlightRecord& r, uint8_t out[kFlightRecordSize]) {
  // Bytes 4-7 and 132-135 belong to no field written below; without this they would send whatever
  // the caller's buffer held.
  std::memset(out, 0, kFlightRecordSize);
  PutI32(out, r.type);
  for (int i = 0; i < kFlightValueCount; ++i) PutF64(out + 8 + 8 * i, r.values[i]);
  PutI32(out + 128, r.flag);
}

FlightRecord DecodeFlightRecord(const uint8_t* in) {
  FlightRecord r;
  r.type = GetI32(in);
  for (int i = 0; i < kFlightValueCount; ++i) r.values[i] = GetF64(in + 8 + 8 * i);
  r.flag = GetI32(in + 128);
  return r;
}

int32_t ReadRecordType(const uint8_t* in) { return GetI32(in); }

bool IsGreeting(const LinkRecord& r) {
  return r.type == kTypeGreeting && r.index == 0 && r.value2 == 0 && std::isfinite(r.value) && r.value >= 0;
}

bool StreamRecordParses(const LinkRecord& r) {
  switch (r.type) {
    case kTypeTableValue:
      return true;  // an index beyond this side's table is refused, not out of step
    case kTypeGreeting:
    case kTypeRole:
    case kTypeGear:
    case kTypeKeyEvent:
      return r.index == 0;
    // A flight record's type ends here too: it is not accepted on the stream.
    default:
      return false;
  }
}

}  // namespace crewlink
