#include "fmgs/plan/plan_dump.h"

#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

static_assert(std::endian::native == std::endian::little, "the dump is written in the machine's order");

namespace {

// The performance block's slots in file order.
constexpr cValueSlot cPerfInitData::*kPerfInts[kDumpPerfInts] = {
    &cPerfInitData::costIndex,
    &cPerfInitData::crzAlt,
    &cPerfInitData::flaps,
    &cPerfInitData::crzTemp,
    &cPerfInitData::tropo,
    &cPerfInitData::taxiFuel,
    &cPerfInitData::zfw,
    &cPerfInitData::block,
    &cPerfInitData::tow,
    &cPerfInitData::lw,
    &cPerfInitData::v1,
    &cPerfInitData::v2,
    &cPerfInitData::vr,
    &cPerfInitData::depTransAlt,
    &cPerfInitData::accHeight,
    &cPerfInitData::engOutAccHeight,
    &cPerfInitData::thrRedHeight,
    &cPerfInitData::flexTemp,
    &cPerfInitData::arrTransAlt,
    &cPerfInitData::vapp,
    &cPerfInitData::mda,
    &cPerfInitData::dh,
    &cPerfInitData::destTemp,
    &cPerfInitData::destWindDir,
    &cPerfInitData::destWindSpd,
    &cPerfInitData::clbPredToAlt,
    &cPerfInitData::selDesSpeed,
    &cPerfInitData::cabinRate,
    &cPerfInitData::toShift,
    &cPerfInitData::rteRsvFuel,
    &cPerfInitData::altnFuel,
    &cPerfInitData::clbSpeed,
    &cPerfInitData::preselClbSpeed,
    &cPerfInitData::crzSpeed,
    &cPerfInitData::desSpeed,
};
constexpr cFlaggedValue cPerfInitData::*kPerfDoubles[kDumpPerfDoubles] = {
    &cPerfInitData::zfwCg,   &cPerfInitData::ths,     &cPerfInitData::qnh,
    &cPerfInitData::clbMach, &cPerfInitData::crzMach, &cPerfInitData::desMach,
};
constexpr int kThsIndex = 1;
constexpr double kThsSetZero = 999.0;

const char* const kCstrNames[3] = {"CSTRALT", "CSTRSPD", "CSTRTME"};

// The character after a waypoint's ident in the per-waypoint log line.
char WptMark(const cFPWaypoint& w) { return w.ident[0] != '\0' ? '*' : static_cast<char>(48 + w.role); }

class Writer {
 public:
  std::vector<uint8_t> bytes;
  int items = 0;

  template <class T>
  void Raw(const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  }
  void I32(int32_t v) { Field(v); }
  void U8(uint8_t v) { Field(v); }
  void F32(float v) { Field(v); }
  void F64(double v) { Field(v); }
  void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
  // A text field: up to the terminator, zero-filled; the last byte is always a terminator.
  void Text(const char* s, size_t size) {
    const size_t n = strnlen(s, size - 1);
    bytes.insert(bytes.end(), s, s + n);
    Zeros(size - n);
    ++items;
  }
  void Pos(const cLatLon& p) {
    Raw(p.lat);
    Raw(p.lon);
    ++items;
  }
  // A constraint slot: set, computed, zeros up to the value's alignment, value.
  void Slot(const cValueSlot& s) {
    Raw(s.set);
    Raw(s.computed);
    Zeros(2);
    Raw(s.value);
    ++items;
  }
  void Slot(const cFlaggedValue& s) {
    Raw(s.set);
    Raw(s.computed);
    Zeros(6);
    Raw(s.value);
    ++items;
  }

 private:
  template <class T>
  void Field(T v) {
    Raw(v);
    ++items;
  }
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Left() const { return size_ - pos_; }
  size_t Pos() const { return pos_; }
  bool Has(size_t n) const { return Left() >= n; }
  int items = 0;

  // Each read is checked by the caller through Has() for the whole record it belongs to.
  template <class T>
  T Raw() {
    T v;
    std::memcpy(&v, data_ + pos_, sizeof v);
    pos_ += sizeof v;
    return v;
  }
  int32_t I32() { return Field<int32_t>(); }
  uint8_t U8() { return Field<uint8_t>(); }
  float F32() { return Field<float>(); }
  double F64() { return Field<double>(); }
  void Skip(size_t n) { pos_ += n; }
  void Back(size_t n) { pos_ -= n; }
  // A text field into a buffer of at least `size` bytes; false when the field holds no terminator.
  bool Text(char* to, size_t size) {
    const uint8_t* s = data_ + pos_;
    pos_ += size;
    ++items;
    if (!std::memchr(s, 0, size)) return false;
    std::memcpy(to, s, size);
    return true;
  }
  cLatLon LatLon() {
    cLatLon p;
    p.lat = Raw<double>();
    p.lon = Raw<double>();
    ++items;
    return p;
  }
  void Slot(cValueSlot* s) {
    s->set = Raw<uint8_t>();
    s->computed = Raw<uint8_t>();
    Skip(2);
    s->value = Raw<int32_t>();
    ++items;
  }
  void Slot(cFlaggedValue* s) {
    s->set = Raw<uint8_t>();
    s->computed = Raw<uint8_t>();
    Skip(6);
    s->value = Raw<double>();
    ++items;
  }

 private:
  template <class T>
  T Field() {
    ++items;
    return Raw<T>();
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// ---- Airport block ----

void WriteAirport(Writer& w, const cPlanAirport& a) {
  w.Text(a.appVia, 20);
  w.U8(a.airportSet);
  w.Text(a.approach, 20);
  w.Text(a.ident, 20);
  w.Text(a.ilsIdent, 20);
  w.U8(a.ilsSet);
  w.Text(a.runwayName, 20);
  w.U8(a.runwaySet);
  w.Text(a.sid, 20);
  w.Text(a.sidTrans, 20);
  w.Text(a.star, 20);
  w.Text(a.starTrans, 20);
  const cNavAirport& ap = a.airport;
  w.I32(ap.elevation);
  w.I32(ap.key);
  w.F32(ap.latitude);
  w.F32(ap.longitude);
  w.I32(ap.keptInt9);
  w.I32(ap.transitionAltitude);
  w.I32(ap.keptInt8);
  const cNavRunway& r = a.runway;
  w.I32(r.elevation);
  w.F32(r.glideSlope);
  w.I32(r.ilsFlag);
  w.I32(r.ilsCourse);
  w.F32(r.ilsFrequency);
  w.I32(r.key);
  w.F32(r.latitude);
  w.F32(r.longitude);
  w.I32(r.keptInt13);
  w.I32(r.course);
  w.I32(r.length);
  w.I32(r.keptInt5);
  w.I32(r.keptInt15);
  w.I32(r.keptInt14);
  const cNavNavaid& n = a.ils;
  w.I32(n.furtherInt);
  w.I32(n.course);
  w.U8(n.dmeFlag);
  w.I32(n.elevation);
  w.F32(n.frequency);
  w.I32(n.key);
  w.F32(n.latitude);
  w.F32(n.longitude);
  w.I32(n.declination);
  w.I32(n.range);
  w.U8(n.vorFlag);
}

bool ReadAirport(Reader& r, cPlanAirport* a) {
  bool texts = r.Text(a->appVia, 20);
  a->airportSet = r.U8();
  texts &= r.Text(a->approach, 20);
  texts &= r.Text(a->ident, 20);
  texts &= r.Text(a->ilsIdent, 20);
  a->ilsSet = r.U8();
  texts &= r.Text(a->runwayName, 20);
  a->runwaySet = r.U8();
  texts &= r.Text(a->sid, 20);
  texts &= r.Text(a->sidTrans, 20);
  texts &= r.Text(a->star, 20);
  texts &= r.Text(a->starTrans, 20);
  cNavAirport& ap = a->airport;
  ap.elevation = r.I32();
  ap.key = r.I32();
  ap.latitude = r.F32();
  ap.longitude = r.F32();
  ap.keptInt9 = r.I32();
  ap.transitionAltitude = r.I32();
  ap.keptInt8 = r.I32();
  cNavRunway& rw = a->runway;
  rw.elevation = r.I32();
  rw.glideSlope = r.F32();
  rw.ilsFlag = r.I32();
  rw.ilsCourse = r.I32();
  rw.ilsFrequency = r.F32();
  rw.key = r.I32();
  rw.latitude = r.F32();
  rw.longitude = r.F32();
  rw.keptInt13 = r.I32();
  rw.course = r.I32();
  rw.length = r.I32();
  rw.keptInt5 = r.I32();
  rw.keptInt15 = r.I32();
  rw.keptInt14 = r.I32();
  cNavNavaid& n = a->ils;
  n.furtherInt = r.I32();
  n.course = r.I32();
  n.dmeFlag = r.U8();
  n.elevation = r.I32();
  n.frequency = r.F32();
  n.key = r.I32();
  n.latitude = r.F32();
  n.longitude = r.F32();
  n.declination = r.I32();
  n.range = r.I32();
  n.vorFlag = r.U8();
  // The records' own names are not in the file: they follow the airport's texts.
  CopyText(ap.ident, sizeof ap.ident, a->ident);
  CopyText(rw.name, sizeof rw.name, a->runwayName);
  CopyText(n.ident, sizeof n.ident, a->ilsIdent);
  return texts;
}

// ---- Path segments ----

void WriteSegment(Writer& w, const cPathSegment& s) {
  w.Raw(s.kind);
  w.Zeros(4);
  w.Raw(s.centre.lat);
  w.Raw(s.centre.lon);
  w.Raw(s.startBearing);
  w.Raw(s.endBearing);
  w.Raw(s.radius);
  w.Raw(s.start.lat);
  w.Raw(s.start.lon);
  w.Raw(s.end.lat);
  w.Raw(s.end.lon);
  w.Raw(s.length);
  w.Raw(s.direction);
  w.Zeros(4);
  w.Raw(s.course);
  ++w.items;
}

bool ReadSegment(Reader& r, cPathSegment* s) {
  s->kind = r.Raw<int32_t>();
  r.Skip(4);
  s->centre.lat = r.Raw<double>();
  s->centre.lon = r.Raw<double>();
  s->startBearing = r.Raw<double>();
  s->endBearing = r.Raw<double>();
  s->radius = r.Raw<double>();
  s->start.lat = r.Raw<double>();
  s->start.lon = r.Raw<double>();
  s->end.lat = r.Raw<double>();
  s->end.lon = r.Raw<double>();
  s->length = r.Raw<double>();
  s->direction = r.Raw<int32_t>();
  r.Skip(4);
  s->course = r.Raw<double>();
  ++r.items;
  return s->kind == cPathSegment::kArc || s->kind == cPathSegment::kStraight;
}

void WriteSegments(Writer& w, const cList<cPathSegment>& segs) {
  w.I32(segs.Count());
  for (const cPathSegment& s : segs) WriteSegment(w, s);
}

bool ReadSegments(Reader& r, cList<cPathSegment>* segs, std::string* error) {
  if (!r.Has(4)) return *error = "truncated segment count", false;
  const int32_t n = r.I32();
  if (n < 0 || n > kDumpMaxSegments || !r.Has(static_cast<size_t>(n) * kDumpSegmentSize))
    return *error = "segment count " + std::to_string(n) + " out of range", false;
  for (int32_t i = 0; i < n; ++i) {
    cPathSegment s;
    if (!ReadSegment(r, &s)) return *error = "bad segment kind " + std::to_string(s.kind), false;
    segs->Add(s);
  }
  return true;
}

// ---- Waypoint fixed part ----

void WriteWptFixed(Writer& w, const cFPWaypoint& p) {
  const size_t start = w.bytes.size();
  w.U8(p.copyMark);
  w.Text(p.ident, 20);
  w.Text(p.proc, 20);
  w.Text(p.navaidIdent, 10);
  w.I32(p.id);
  w.I32(p.dbKey);
  w.I32(p.role);
  w.I32(p.legType);
  w.I32(p.pseudoType);
  w.Pos(p.fix);
  w.Pos(p.pathPoint);
  w.Pos(p.centre);
  w.Pos(p.refFix);
  w.F64(p.course);
  w.F64(p.refCourse);
  w.F64(p.legDist);
  w.F64(p.radius);
  w.I32(p.turnDir);
  w.I32(p.arcSense);
  w.F64(p.predSpeed);
  w.F64(p.predMach);
  w.F64(p.predTas);
  w.F64(p.predGs);
  w.Slot(p.spdCstr);
  w.I32(p.procValue);
  w.U8(p.spdCstrMet);
  w.F64(p.predFuel);
  w.F64(p.predGw);
  w.Slot(p.timeCstr);
  w.U8(p.predState);
  w.F64(p.predAlt);
  w.Slot(p.altCstr1);
  w.Slot(p.altCstr2);
  for (const cValueSlot& s : p.moreCstrs) w.Slot(s);
  w.I32(p.altCstrType);
  w.U8(p.cstrState);
  w.I32(p.procValue2);
  w.U8(p.procFlag);
  w.U8(p.sequenced);
  w.Pos(p.navaidPos);
  w.F64(p.dmeDist);
  w.F64(p.radial);
  w.F64(p.distToGo);
  w.I32(p.vertSegment);
  w.F64(p.angle1);
  w.F64(p.angle2);
  w.U8(p.pathState);
  w.I32(p.pseudoValue);
  const cLegTransition& t = p.transition;
  w.U8(t.kind);
  w.F64(t.values[0]);
  w.F64(t.values[1]);
  w.F64(t.values[6]);
  w.F64(t.values[3]);
  w.I32(t.tail);
  w.F64(t.values[4]);
  w.Pos(t.point1);
  w.F64(t.radius);
  w.Pos(t.point2);
  w.F64(t.values[5]);
  w.F64(t.values[2]);
  w.I32(t.direction);
  w.I32(t.code);
  assert(w.bytes.size() - start == kDumpWptFixedSize);  // the layout above is the format
  (void)start;
}

bool ValidRole(int32_t role) {
  return (role >= kRoleSid && role <= kRoleMissedApproach) || role == kRoleApproachVia ||
         role == kRoleApproach || role == kRolePseudo;
}

bool ReadWptFixed(Reader& r, cFPWaypoint* p, std::string* error) {
  p->copyMark = r.U8();
  bool texts = r.Text(p->ident, 20);
  texts &= r.Text(p->proc, 20);
  texts &= r.Text(p->navaidIdent, 10);
  p->id = r.I32();
  p->dbKey = r.I32();
  p->role = r.I32();
  p->legType = r.I32();
  p->pseudoType = r.I32();
  p->fix = r.LatLon();
  p->pathPoint = r.LatLon();
  p->centre = r.LatLon();
  p->refFix = r.LatLon();
  p->course = r.F64();
  p->refCourse = r.F64();
  p->legDist = r.F64();
  p->radius = r.F64();
  p->turnDir = r.I32();
  p->arcSense = r.I32();
  p->predSpeed = r.F64();
  p->predMach = r.F64();
  p->predTas = r.F64();
  p->predGs = r.F64();
  r.Slot(&p->spdCstr);
  p->procValue = r.I32();
  p->spdCstrMet = r.U8();
  p->predFuel = r.F64();
  p->predGw = r.F64();
  r.Slot(&p->timeCstr);
  p->predState = r.U8();
  p->predAlt = r.F64();
  r.Slot(&p->altCstr1);
  r.Slot(&p->altCstr2);
  for (cValueSlot& s : p->moreCstrs) r.Slot(&s);
  p->altCstrType = r.I32();
  p->cstrState = r.U8();
  p->procValue2 = r.I32();
  p->procFlag = r.U8();
  p->sequenced = r.U8();
  p->navaidPos = r.LatLon();
  p->dmeDist = r.F64();
  p->radial = r.F64();
  p->distToGo = r.F64();
  p->vertSegment = r.I32();
  p->angle1 = r.F64();
  p->angle2 = r.F64();
  p->pathState = r.U8();
  p->pseudoValue = r.I32();
  cLegTransition& t = p->transition;
  t.kind = r.U8();
  t.values[0] = r.F64();
  t.values[1] = r.F64();
  t.values[6] = r.F64();
  t.values[3] = r.F64();
  t.tail = r.I32();
  t.values[4] = r.F64();
  t.point1 = r.LatLon();
  t.radius = r.F64();
  t.point2 = r.LatLon();
  t.values[5] = r.F64();
  t.values[2] = r.F64();
  t.direction = r.I32();
  t.code = r.I32();
  if (!texts) return *error = "unterminated waypoint text", false;
  // The pages and the export index tables by these.
  if (!ValidRole(p->role)) return *error = "bad waypoint role " + std::to_string(p->role), false;
  if (p->legType < kLegNone || p->legType > kLegHM)
    return *error = "bad leg type " + std::to_string(p->legType), false;
  if (p->pseudoType < 0 || p->pseudoType > 8)
    return *error = "bad pseudo type " + std::to_string(p->pseudoType), false;
  if (p->altCstrType < 0 || p->altCstrType > 4)
    return *error = "bad constraint type " + std::to_string(p->altCstrType), false;
  return true;
}

// ---- Constraint records ----

void WriteCstr(Writer& w, const cCstrEntry& c) {
  w.Raw(c.kind);
  w.Raw(c.type);
  w.Raw(c.value);
  w.Raw(c.secondAlt);
  w.Raw(c.climbDescent);
  w.Raw(c.wptIndex);
  w.Raw(c.distance);
  ++w.items;
}

cCstrEntry ReadCstr(Reader& r) {
  cCstrEntry c;
  c.kind = r.Raw<int32_t>();
  c.type = r.Raw<int32_t>();
  c.value = r.Raw<int32_t>();
  c.secondAlt = r.Raw<int32_t>();
  c.climbDescent = r.Raw<int32_t>();
  c.wptIndex = r.Raw<int32_t>();
  c.distance = r.Raw<double>();
  ++r.items;
  return c;
}

// ---- Performance block ----

void WritePerf(Writer& w, const cPerfInitData& perf) {
  w.Text(perf.flightNumber, sizeof perf.flightNumber);
  w.I32(perf.flightPhase);
  w.U8(perf.ldgConf);
  w.I32(perf.clbSpeedMode);
  w.I32(perf.crzSpeedMode);
  w.I32(perf.desSpeedMode);
  for (auto m : kPerfInts) w.I32((perf.*m).value);
  for (int i = 0; i < kDumpPerfDoubles; ++i) {
    const cFlaggedValue& s = perf.*kPerfDoubles[i];
    w.F64(i == kThsIndex && s.value == 0.0 && s.set == 1 ? kThsSetZero : s.value);
  }
}

bool ReadPerf(Reader& r, cDumpPerf* p) {
  const bool text = r.Text(p->flightNumber, sizeof p->flightNumber);
  p->flightPhase = r.I32();
  p->ldgConf = r.U8();
  p->clbSpeedMode = r.I32();
  p->crzSpeedMode = r.I32();
  p->desSpeedMode = r.I32();
  for (int32_t& v : p->ints) v = r.I32();
  for (double& v : p->doubles) v = r.F64();
  return text;
}

}  // namespace

std::vector<uint8_t> EncodeDump(const cFlightPlan& plan, const cDumpExtras& extras, int* items) {
  Writer w;
  w.I32(kDumpVersion);
  WriteAirport(w, *plan.origin);
  WriteAirport(w, *plan.destination);
  w.I32(plan.approachType);
  w.U8(plan.inUse);
  w.F64(plan.distToDest);

  LogLine(g_fmgsLog, "[DMPw] Wpts: %d.\n", plan.WptCount());
  w.I32(plan.WptCount());
  for (const cFPWaypoint* p : plan.wpts) {
    w.I32(kDumpWptMarker);
    WriteSegments(w, p->segs);
    WriteWptFixed(w, *p);
    WriteSegments(w, p->transition.segs);
    w.I32(static_cast<int32_t>(p->flags));
    w.F64(p->procAngle);
    LogLine(g_fmgsLog, "[DMPw] %d items written so far, last WPT: %s%c.\n", w.items, p->ident, WptMark(*p));
  }

  const cList<cCstrEntry>* lists[3] = {&plan.altCstrs, &plan.spdCstrs, &plan.timeCstrs};
  for (int k = 0; k < 3; ++k) {
    LogLine(g_fmgsLog, "[DMPw] %s: %d.\n", kCstrNames[k], lists[k]->Count());
    w.I32(lists[k]->Count());
    for (const cCstrEntry& c : *lists[k]) WriteCstr(w, c);
  }

  WritePerf(w, *plan.perf);
  if (extras.hasRadios) {
    const cDumpRadios& r = extras.radios;
    for (double f : {r.vor1, r.vor2, r.ils, r.adf1, r.adf2}) w.F64(f);
    for (int32_t c : {r.vor1Course, r.vor2Course, r.ilsCourse}) w.I32(c);
  }
  if (extras.hasDirRadial) w.I32(extras.dirRadial);
  if (items) *items = w.items;
  return std::move(w.bytes);
}

bool DecodeDump(const uint8_t* data, size_t size, cDumpContent* out, std::string* error) {
  Reader r(data, size);
  if (!r.Has(4)) return *error = "file of " + std::to_string(size) + " bytes", false;
  out->version = r.I32();
  if (out->version != kDumpVersion) return *error = "version " + std::to_string(out->version), false;

  if (!r.Has(2 * kDumpAirportBlockSize + 4 + 1 + 8 + 4)) return *error = "truncated header", false;
  if (!ReadAirport(r, &out->origin) || !ReadAirport(r, &out->destination))
    return *error = "unterminated airport text", false;
  out->approachType = r.I32();
  out->inUse = r.U8();
  out->distToDest = r.F64();
  if (out->approachType < 0 || out->approachType > 5)
    return *error = "bad approach type " + std::to_string(out->approachType), false;

  out->fileWptCount = r.I32();
  if (out->fileWptCount < 0 || out->fileWptCount > kDumpMaxWpts)
    return *error = "waypoint count " + std::to_string(out->fileWptCount) + " out of range", false;
  for (int32_t i = 0; i < out->fileWptCount; ++i) {
    if (!r.Has(4)) return *error = "truncated waypoint " + std::to_string(i), false;
    if (r.Raw<int32_t>() != kDumpWptMarker) {
      // A count larger than the entries present: the list ends at the first entry without its marker.
      r.Back(4);
      break;
    }
    ++r.items;
    auto w = std::make_unique<cFPWaypoint>();
    if (!ReadSegments(r, &w->segs, error)) return false;
    if (!r.Has(kDumpWptFixedSize)) return *error = "truncated waypoint " + std::to_string(i), false;
    if (!ReadWptFixed(r, w.get(), error)) return false;
    if (!ReadSegments(r, &w->transition.segs, error)) return false;
    if (!r.Has(4 + 8)) return *error = "truncated waypoint " + std::to_string(i), false;
    w->flags = static_cast<uint32_t>(r.I32());
    w->procAngle = r.F64();
    if (w->id > out->maxId) out->maxId = w->id;
    out->itemsAfterWpt.push_back(r.items);
    out->wpts.push_back(std::move(w));
  }

  for (int k = 0; k < 3; ++k) {
    if (!r.Has(4)) return *error = std::string("truncated ") + kCstrNames[k], false;
    const int32_t n = r.I32();
    if (n < 0 || n > kDumpMaxCstrs || !r.Has(static_cast<size_t>(n) * kDumpCstrSize))
      return *error = std::string(kCstrNames[k]) + " count " + std::to_string(n) + " out of range", false;
    for (int32_t i = 0; i < n; ++i) {
      const cCstrEntry c = ReadCstr(r);
      if (c.kind < 0 || c.kind > 3) return *error = "bad constraint kind " + std::to_string(c.kind), false;
      out->cstrs[k].push_back(c);
    }
  }

  if (!r.Has(kDumpPerfBlockSize)) return *error = "truncated performance block", false;
  if (!ReadPerf(r, &out->perf)) return *error = "unterminated flight number", false;

  // The radio block and the radial follow when the writer had them: nothing else may follow.
  if (r.Left() >= kDumpRadioBlockSize) {
    cDumpRadios& radios = out->extras.radios;
    for (double* f : {&radios.vor1, &radios.vor2, &radios.ils, &radios.adf1, &radios.adf2}) *f = r.F64();
    for (int32_t* c : {&radios.vor1Course, &radios.vor2Course, &radios.ilsCourse}) *c = r.I32();
    out->extras.hasRadios = true;
    if (r.Left() >= 4) {
      out->extras.dirRadial = r.I32();
      out->extras.hasDirRadial = true;
    }
  }
  if (r.Left() != 0) return *error = std::to_string(r.Left()) + " bytes left over", false;
  out->items = r.items;
  return true;
}

void ApplyDump(cDumpContent* content, cFlightPlan* plan) {
  plan->origin->CopyFrom(content->origin);
  plan->destination->CopyFrom(content->destination);
  plan->approachType = content->approachType;
  plan->inUse = content->inUse;
  plan->distToDest = content->distToDest;

  cLegTransition& t = plan->transition;
  t.kind = 0;
  t.code = 0;
  t.point1 = t.point2 = {0.0, 0.0};
  t.radius = 0.0;
  t.direction = 0;
  for (double& v : t.values) v = 0.0;
  t.tail = 0;
  t.segs.Clear();
  plan->ClearWpts();

  LogLine(g_fmgsLog, "[DMPr] Wpts: %d.\n", content->fileWptCount);
  for (size_t i = 0; i < content->wpts.size(); ++i) {
    cFPWaypoint* w = content->wpts[i].release();
    plan->wpts.Add(w);
    LogLine(g_fmgsLog, "[DMPr] %d items read so far, last WPT: %s%c.\n", content->itemsAfterWpt[i], w->ident,
            WptMark(*w));
  }
  content->wpts.clear();

  cList<cCstrEntry>* lists[3] = {&plan->altCstrs, &plan->spdCstrs, &plan->timeCstrs};
  for (int k = 0; k < 3; ++k) {
    LogLine(g_fmgsLog, "[DMPr] %s: %d.\n", kCstrNames[k], static_cast<int>(content->cstrs[k].size()));
    for (const cCstrEntry& c : content->cstrs[k]) lists[k]->Add(c);
  }
  plan->lastId = content->maxId > content->fileWptCount ? content->maxId : content->fileWptCount;

  cPerfInitData& perf = *plan->perf;
  const cDumpPerf& p = content->perf;
  std::memcpy(perf.flightNumber, p.flightNumber, sizeof perf.flightNumber);
  perf.flightPhase = p.flightPhase;
  perf.ldgConf = p.ldgConf;
  perf.clbSpeedMode = p.clbSpeedMode;
  perf.crzSpeedMode = p.crzSpeedMode;
  perf.desSpeedMode = p.desSpeedMode;
  // Every restored value counts as computed; a 0 is an empty slot.
  for (int i = 0; i < kDumpPerfInts; ++i) {
    cValueSlot& s = perf.*kPerfInts[i];
    s.value = p.ints[i];
    s.set = s.computed = p.ints[i] != 0;
  }
  for (int i = 0; i < kDumpPerfDoubles; ++i) {
    cFlaggedValue& s = perf.*kPerfDoubles[i];
    const double v = p.doubles[i];
    const bool thsZero = i == kThsIndex && v >= kThsSetZero;
    s.value = thsZero ? 0.0 : v;
    s.set = s.computed = v != 0.0;
  }
}
