/*
 * Turns a flight plan with its performance data into a byte image and back. EncodeDump() writes a
 * version, the plan body, the performance block and then optional blocks; DecodeDump() reads them
 * in the same order into a separate content object and checks them on the way. Only ApplyDump()
 * changes a plan, so a file that fails to decode leaves it untouched. It must follow a successful
 * decode and can be used once per content, because it hands the waypoints over. Writer and Reader
 * share the layout templates, which keeps both directions in step.
 */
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
// The order of this table and of the one above is the file order: inserting or moving an entry
// changes what existing dumps mean.
constexpr cFlaggedValue cPerfInitData::*kPerfDoubles[kDumpPerfDoubles] = {
    &cPerfInitData::zfwCg,   &cPerfInitData::ths,     &cPerfInitData::qnh,
    &cPerfInitData::clbMach, &cPerfInitData::crzMach, &cPerfInitData::desMach,
};
// Index of ths in kPerfDoubles; it has to move with that entry.
constexpr int kThsIndex = 1;
// Stands in the file for a trim that is set to exactly 0, because a plain 0 is read back as an
// empty slot.
constexpr double kThsSetZero = 999.0;

// Same order as the lists arrays in EncodeBody() and ApplyBody() and as the cstrs index in
// DecodeBody(): altitude, speed, time.
const char* const kCstrNames[3] = {"CSTRALT", "CSTRSPD", "CSTRTME"};

// The character after a waypoint's ident in the per-waypoint log line.
char WptMark(const cFPWaypoint& w) { return w.ident[0] != '\0' ? '*' : static_cast<char>(48 + w.role); }

// The two directions of the layout. Each layout below is written once as a template over these: Field is
// one counted field, Raw a part of a counted record, Unused bytes that carry nothing (zeros when written).
class Writer {
 public:
  std::vector<uint8_t> bytes;
  // Counts logical fields, not bytes. The Reader counts by the same rules, so the item numbers
  // logged on writing and on reading can be compared.
  int items = 0;

  template <class T>
  void Raw(const T& v) {
    // Copies the object's bytes as they are, so the width of a member's type is part of the
    // format: changing an int32_t to an int64_t would shift everything after it.
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  }
  template <class T>
  void Field(const T& v) {
    Raw(v);
    ++items;
  }
  void Count() { ++items; }
  void Unused(size_t n) { bytes.insert(bytes.end(), n, 0); }
  // A text field up to its terminator, zero-filled: the last byte is always a terminator.
  void Text(const char* s, size_t size) {
    // At most size - 1 characters are kept. In a field of 20, LFPG is written as 4 characters and
    // 16 zeros, and a text of 20 or more is cut to 19.
    const size_t n = strnlen(s, size - 1);
    bytes.insert(bytes.end(), s, s + n);
    Unused(size - n);
    ++items;
  }
};

class Reader {
 public:
  // Borrows the buffer without copying it, so the data must outlive the reader.
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Left() const { return size_ - pos_; }
  // Left() is unsigned and correct only while pos_ has not passed size_. The read methods do not
  // test this themselves, so each variable part needs its Has() check first.
  bool Has(size_t n) const { return Left() >= n; }
  int items = 0;
  bool unterminated = false;  // a text field without its terminator was read

  // The caller checks with Has() that the whole record is present before it reads any of it.
  template <class T>
  void Raw(T& v) {
    // memcpy because the position in the buffer need not be aligned for T.
    std::memcpy(&v, data_ + pos_, sizeof v);
    pos_ += sizeof v;
  }
  template <class T>
  void Field(T& v) {
    Raw(v);
    ++items;
  }
  template <class T>
  T Get() {
    T v;
    Field(v);
    return v;
  }
  void Count() { ++items; }
  void Unused(size_t n) { pos_ += n; }
  // Puts back bytes just read; DecodeBody() uses it when the next four bytes turn out not to be a
  // waypoint marker.
  void Back(size_t n) { pos_ -= n; }
  void Text(char* to, size_t size) {
    const uint8_t* s = data_ + pos_;
    pos_ += size;
    ++items;
    // A field without a zero byte is skipped and its target keeps its old contents. The flag is
    // not cleared again, so one test after a whole record covers all its texts.
    if (std::memchr(s, 0, size))
      std::memcpy(to, s, size);
    else
      unterminated = true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

template <class Io, class P>
void Position(Io& io, P& p) {
  // Latitude and longitude together count as one item.
  io.Raw(p.lat);
  io.Raw(p.lon);
  io.Count();
}

// A constraint slot: set, computed, unused bytes up to the value's alignment, value.
template <class Io, class S>
void Slot(Io& io, S& s) {
  io.Raw(s.set);
  io.Raw(s.computed);
  // Two bytes for a four-byte value and six for an eight-byte one, so a slot takes twice the size
  // of its value.
  io.Unused(sizeof s.value - 2);
  io.Raw(s.value);
  io.Count();
}

// ---- Airport block ----

template <class Io, class A>
void AirportLayout(Io& io, A& a) {
  // The sequence of calls is the file format, and it differs from the order of the struct members.
  // The widths must match both the member arrays and kDumpAirportBlockSize, which DecodeBody()
  // uses for its length check.
  io.Text(a.appVia, 20);
  io.Field(a.airportSet);
  io.Text(a.approach, 20);
  io.Text(a.ident, 20);
  io.Text(a.ilsIdent, 20);
  io.Field(a.ilsSet);
  io.Text(a.runwayName, 20);
  io.Field(a.runwaySet);
  io.Text(a.sid, 20);
  io.Text(a.sidTrans, 20);
  io.Text(a.star, 20);
  io.Text(a.starTrans, 20);
  auto& ap = a.airport;
  io.Field(ap.elevation);
  io.Field(ap.key);
  io.Field(ap.latitude);
  io.Field(ap.longitude);
  io.Field(ap.keptInt9);
  io.Field(ap.transitionAltitude);
  io.Field(ap.keptInt8);
  auto& r = a.runway;
  io.Field(r.elevation);
  io.Field(r.glideSlope);
  io.Field(r.ilsFlag);
  io.Field(r.ilsCourse);
  io.Field(r.ilsFrequency);
  io.Field(r.key);
  io.Field(r.latitude);
  io.Field(r.longitude);
  io.Field(r.keptInt13);
  io.Field(r.course);
  io.Field(r.length);
  io.Field(r.keptInt5);
  io.Field(r.keptInt15);
  io.Field(r.keptInt14);
  auto& n = a.ils;
  io.Field(n.furtherInt);
  io.Field(n.course);
  io.Field(n.dmeFlag);
  io.Field(n.elevation);
  io.Field(n.frequency);
  io.Field(n.key);
  io.Field(n.latitude);
  io.Field(n.longitude);
  io.Field(n.declination);
  io.Field(n.range);
  io.Field(n.vorFlag);
}

bool ReadAirport(Reader& r, cPlanAirport* a) {
  // An unterminated text leaves its member as it was, empty in a fresh record, so the copies below
  // still read terminated strings before the failure is reported.
  AirportLayout(r, *a);
  // The records' own names are not in the file: they follow the airport's texts.
  CopyText(a->airport.ident, sizeof a->airport.ident, a->ident);
  CopyText(a->runway.name, sizeof a->runway.name, a->runwayName);
  CopyText(a->ils.ident, sizeof a->ils.ident, a->ilsIdent);
  return !r.unterminated;
}

// ---- Path segments ----

template <class Io, class S>
void SegmentLayout(Io& io, S& s) {
  io.Raw(s.kind);
  // Fills up the four-byte kind so that the values after it start on a multiple of eight within
  // the record; the gap after direction does the same for course.
  io.Unused(4);
  io.Raw(s.centre.lat);
  io.Raw(s.centre.lon);
  io.Raw(s.startBearing);
  io.Raw(s.endBearing);
  io.Raw(s.radius);
  io.Raw(s.start.lat);
  io.Raw(s.start.lon);
  io.Raw(s.end.lat);
  io.Raw(s.end.lon);
  io.Raw(s.length);
  io.Raw(s.direction);
  io.Unused(4);
  io.Raw(s.course);
  // A whole segment is one item. Its byte length must equal kDumpSegmentSize, on which
  // ReadSegments() bases its check.
  io.Count();
}

void WriteSegments(Writer& w, const cList<cPathSegment>& segs) {
  w.Field(static_cast<int32_t>(segs.Count()));
  for (const cPathSegment& s : segs) SegmentLayout(w, s);
}

bool ReadSegments(Reader& r, cList<cPathSegment>* segs, std::string* error) {
  // The comma expression stores the message and then yields false. The other readers report
  // failures in the same way.
  if (!r.Has(4)) return *error = "truncated segment count", false;
  const auto n = r.Get<int32_t>();
  // The sign is tested before the cast, since a negative count would become a huge size_t, and the
  // upper limit keeps the product small. After this check the loop can read without further tests.
  if (n < 0 || n > kDumpMaxSegments || !r.Has(static_cast<size_t>(n) * kDumpSegmentSize))
    return *error = "segment count " + std::to_string(n) + " out of range", false;
  for (int32_t i = 0; i < n; ++i) {
    cPathSegment s;
    SegmentLayout(r, s);
    // Checked before the segment is added, so only arcs and straights reach the list. Segments
    // added before a failure stay there; the caller gives up the whole waypoint.
    if (s.kind != cPathSegment::kArc && s.kind != cPathSegment::kStraight)
      return *error = "bad segment kind " + std::to_string(s.kind), false;
    segs->Add(s);
  }
  return true;
}

// ---- Waypoint fixed part ----

template <class Io, class W>
void WptFixedLayout(Io& io, W& p) {
  // The part of a waypoint whose length does not vary. Its total must equal kDumpWptFixedSize:
  // EncodeBody() asserts this, and DecodeBody() tests for that many bytes before reading.
  io.Field(p.copyMark);
  io.Text(p.ident, 20);
  io.Text(p.proc, 20);
  io.Text(p.navaidIdent, 10);
  io.Field(p.id);
  io.Field(p.dbKey);
  io.Field(p.role);
  io.Field(p.legType);
  io.Field(p.pseudoType);
  Position(io, p.fix);
  Position(io, p.pathPoint);
  Position(io, p.centre);
  Position(io, p.refFix);
  io.Field(p.course);
  io.Field(p.refCourse);
  io.Field(p.legDist);
  io.Field(p.radius);
  io.Field(p.turnDir);
  io.Field(p.arcSense);
  io.Field(p.predSpeed);
  io.Field(p.predMach);
  io.Field(p.predTas);
  io.Field(p.predGs);
  Slot(io, p.spdCstr);
  io.Field(p.procValue);
  io.Field(p.spdCstrMet);
  io.Field(p.predFuel);
  io.Field(p.predGw);
  Slot(io, p.timeCstr);
  io.Field(p.predState);
  io.Field(p.predAlt);
  Slot(io, p.altCstr1);
  Slot(io, p.altCstr2);
  for (auto& s : p.moreCstrs) Slot(io, s);
  io.Field(p.altCstrType);
  io.Field(p.cstrState);
  io.Field(p.procValue2);
  io.Field(p.procFlag);
  io.Field(p.sequenced);
  Position(io, p.navaidPos);
  io.Field(p.dmeDist);
  io.Field(p.radial);
  io.Field(p.distToGo);
  io.Field(p.vertSegment);
  io.Field(p.angle1);
  io.Field(p.angle2);
  io.Field(p.pathState);
  io.Field(p.pseudoValue);
  auto& t = p.transition;
  io.Field(t.kind);
  // The transition's values are not stored in index order: 0, 1, 6, 3, 4, 5, 2 is the sequence,
  // with other fields in between. Its segments follow separately after the fixed part.
  io.Field(t.values[0]);
  io.Field(t.values[1]);
  io.Field(t.values[6]);
  io.Field(t.values[3]);
  io.Field(t.tail);
  io.Field(t.values[4]);
  Position(io, t.point1);
  io.Field(t.radius);
  Position(io, t.point2);
  io.Field(t.values[5]);
  io.Field(t.values[2]);
  io.Field(t.direction);
  io.Field(t.code);
}

// The pilot's overfly mark and hold exit or resume request live beside the flags word in memory; the file
// has no field of its own for them, so they ride in bits of the flags word that nothing else uses.
constexpr uint32_t kFileFlagOverfly = 0x40000;
// The exit state takes bits 19 and 20, directly above the overfly bit 18.
constexpr int kFileHoldExitShift = 19;
constexpr uint32_t kFileFlagsHoldExit = 0x3u << kFileHoldExitShift;

uint32_t FileFlags(const cFPWaypoint& p) {
  // Cleared first, so that stray bits in the flags word are not read back as marks. Overfly with
  // an exit state of 2 adds 0x40000 and 0x100000, together 0x140000.
  uint32_t flags = p.flags & ~(kFileFlagOverfly | kFileFlagsHoldExit);
  if (p.overfly) flags |= kFileFlagOverfly;
  flags |= (static_cast<uint32_t>(p.holdExit) << kFileHoldExitShift) & kFileFlagsHoldExit;
  return flags;
}

// Reverses FileFlags() and must run after the flags word has been read. Two bits can hold 3, but
// only 0 to 2 are states, so 3 fails.
bool TakeFileFlags(cFPWaypoint* p, std::string* error) {
  const uint32_t holdExit = (p->flags & kFileFlagsHoldExit) >> kFileHoldExitShift;
  if (holdExit > 2) return *error = "bad hold exit state " + std::to_string(holdExit), false;
  p->holdExit = static_cast<uint8_t>(holdExit);
  p->overfly = (p->flags & kFileFlagOverfly) ? 1 : 0;
  // The bits are removed again so that in memory the two marks exist only in their own members.
  p->flags &= ~(kFileFlagOverfly | kFileFlagsHoldExit);
  return true;
}

bool ValidRole(int32_t role) {
  return (role >= kRoleSid && role <= kRoleMissedApproach) || role == kRoleApproachVia ||
         role == kRoleApproach || role == kRolePseudo;
}

bool ReadWptFixed(Reader& r, cFPWaypoint* p, std::string* error) {
  // All fields are read first and tested afterwards; the caller has already made sure that the
  // bytes are there.
  WptFixedLayout(r, *p);
  if (r.unterminated) return *error = "unterminated waypoint text", false;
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

// ---- Constraint records, performance block, radio block ----

template <class Io, class C>
void CstrLayout(Io& io, C& c) {
  // Fields are written without gaps and the record counts as one item. Its length must match
  // kDumpCstrSize, the unit of the count check in DecodeBody().
  io.Raw(c.kind);
  io.Raw(c.type);
  io.Raw(c.value);
  io.Raw(c.secondAlt);
  io.Raw(c.climbDescent);
  io.Raw(c.wptIndex);
  io.Raw(c.distance);
  io.Count();
}

template <class Io, class P>
void PerfLayout(Io& io, P& p) {
  io.Text(p.flightNumber, sizeof p.flightNumber);
  io.Field(p.flightPhase);
  io.Field(p.ldgConf);
  io.Field(p.clbSpeedMode);
  io.Field(p.crzSpeedMode);
  io.Field(p.desSpeedMode);
  // Works on the flat cDumpPerf, not on the record itself: only values are stored here, and
  // whether a slot is set is derived from the value being other than 0.
  for (auto& v : p.ints) io.Field(v);
  for (auto& v : p.doubles) io.Field(v);
}

cDumpPerf PerfValues(const cPerfInitData& perf) {
  cDumpPerf p;
  CopyText(p.flightNumber, sizeof p.flightNumber, perf.flightNumber);
  p.flightPhase = perf.flightPhase;
  p.ldgConf = perf.ldgConf;
  p.clbSpeedMode = perf.clbSpeedMode;
  p.crzSpeedMode = perf.crzSpeedMode;
  p.desSpeedMode = perf.desSpeedMode;
  for (int i = 0; i < kDumpPerfInts; ++i) p.ints[i] = (perf.*kPerfInts[i]).value;
  for (int i = 0; i < kDumpPerfDoubles; ++i) {
    const cFlaggedValue& s = perf.*kPerfDoubles[i];
    // A trim of 0 that is set becomes 999; an unset trim stays 0 and is read back as empty.
    p.doubles[i] = i == kThsIndex && s.value == 0.0 && s.set == 1 ? kThsSetZero : s.value;
  }
  return p;
}

template <class Io, class M>
void EntryMarksLayout(Io& io, M& m) {
  // The marks are raw bytes and do not add to the item count; only the two values below do.
  for (auto& b : m.intsComputed) io.Raw(b);
  for (auto& b : m.doublesComputed) io.Raw(b);
  io.Field(m.finalTime.value);
  io.Raw(m.finalTime.set);
  io.Raw(m.finalTime.computed);
  io.Field(m.rteRsvPct.value);
  io.Raw(m.rteRsvPct.set);
  io.Raw(m.rteRsvPct.computed);
}

cDumpEntryMarks EntryMarks(const cPerfInitData& perf) {
  cDumpEntryMarks m;
  // A value of 0 is read back as an empty slot: its mark says nothing and is 0.
  const cDumpPerf stored = PerfValues(perf);
  for (int i = 0; i < kDumpPerfInts; ++i)
    m.intsComputed[i] = stored.ints[i] != 0 && (perf.*kPerfInts[i]).computed ? 1 : 0;
  // Compares the stored value, not the slot's: a set trim of 0 is stored as 999 and so keeps its
  // mark.
  for (int i = 0; i < kDumpPerfDoubles; ++i)
    m.doublesComputed[i] = stored.doubles[i] != 0.0 && (perf.*kPerfDoubles[i]).computed ? 1 : 0;
  // These two are in neither value table. They are carried as whole slots, so a set 0 and an empty
  // slot remain distinct.
  m.finalTime = perf.finalTime;
  m.rteRsvPct = perf.rteRsvPct;
  return m;
}

template <class Io, class R>
void RadioLayout(Io& io, R& r) {
  for (auto* f : {&r.vor1, &r.vor2, &r.ils, &r.adf1, &r.adf2}) io.Field(*f);
  for (auto* c : {&r.vor1Course, &r.vor2Course, &r.ilsCourse}) io.Field(*c);
}

}  // namespace

namespace {

// From the airport blocks to the constraint lists: the part of the file a plan is, the alternate's too.
void EncodeBody(Writer& w, const cFlightPlan& plan) {
  // Both airports are dereferenced without a test, so the plan must have them.
  AirportLayout(w, *plan.origin);
  AirportLayout(w, *plan.destination);
  w.Field(plan.approachType);
  w.Field(plan.inUse);
  w.Field(plan.distToDest);

  LogLine(g_fmgsLog, "[DMPw] Wpts: %d.\n", plan.WptCount());
  w.Field(static_cast<int32_t>(plan.WptCount()));
  for (const cFPWaypoint* p : plan.wpts) {
    // The marker before each waypoint lets the reader notice when the list ends before its count
    // is reached.
    w.Field(kDumpWptMarker);
    WriteSegments(w, p->segs);
    const size_t fixed = w.bytes.size();
    WptFixedLayout(w, *p);
    assert(w.bytes.size() - fixed == kDumpWptFixedSize);  // the layout is the format
    (void)fixed;
    WriteSegments(w, p->transition.segs);
    // The flags and procAngle come after the transition's segments, outside the fixed part, and
    // DecodeBody() checks their 12 bytes separately.
    w.Field(FileFlags(*p));
    w.Field(p->procAngle);
    LogLine(g_fmgsLog, "[DMPw] %d items written so far, last WPT: %s%c.\n", w.items, p->ident, WptMark(*p));
  }

  const cList<cCstrEntry>* lists[3] = {&plan.altCstrs, &plan.spdCstrs, &plan.timeCstrs};
  for (int k = 0; k < 3; ++k) {
    LogLine(g_fmgsLog, "[DMPw] %s: %d.\n", kCstrNames[k], lists[k]->Count());
    w.Field(static_cast<int32_t>(lists[k]->Count()));
    for (const cCstrEntry& c : *lists[k]) CstrLayout(w, c);
  }
}

}  // namespace

std::vector<uint8_t> EncodeDump(const cFlightPlan& plan, const cDumpExtras& extras, int* items) {
  Writer w;
  w.Field(kDumpVersion);
  EncodeBody(w, plan);

  const cDumpPerf perf = PerfValues(*plan.perf);
  PerfLayout(w, perf);
  // The radio block and the radial carry no tag; the reader recognises them by the number of bytes
  // left.
  if (extras.hasRadios) RadioLayout(w, extras.radios);
  if (extras.hasDirRadial) w.Field(extras.dirRadial);
  // The tagged blocks are written only when both untagged ones precede them, because the reader
  // looks for the first tag just after the radial. The alternate in turn needs the entry marks
  // before it.
  if (extras.hasRadios && extras.hasDirRadial && extras.hasEntryMarks) {
    w.Field(kDumpEntryMarksTag);
    cDumpEntryMarks marks = EntryMarks(*plan.perf);
    EntryMarksLayout(w, marks);
    if (extras.altn && extras.altn->HasAirports()) {
      w.Field(kDumpAltnTag);
      // Writes only the alternate's plan body; its performance data is not stored.
      EncodeBody(w, *extras.altn);
    }
  }
  if (items) *items = w.items;
  // A member of a local object is not moved implicitly on return; without std::move the whole
  // buffer would be copied.
  return std::move(w.bytes);
}

namespace {

bool DecodeBody(Reader& r, cDumpPlanBody* out, std::string* error) {
  // Two airports, approach type (4), in-use flag (1), distance (8) and waypoint count (4). One
  // test covers all the reads up to the waypoint loop.
  if (!r.Has(2 * kDumpAirportBlockSize + 4 + 1 + 8 + 4)) return *error = "truncated header", false;
  if (!ReadAirport(r, &out->origin) || !ReadAirport(r, &out->destination))
    return *error = "unterminated airport text", false;
  r.Field(out->approachType);
  r.Field(out->inUse);
  r.Field(out->distToDest);
  if (out->approachType < 0 || out->approachType > 5)
    return *error = "bad approach type " + std::to_string(out->approachType), false;

  r.Field(out->fileWptCount);
  if (out->fileWptCount < 0 || out->fileWptCount > kDumpMaxWpts)
    return *error = "waypoint count " + std::to_string(out->fileWptCount) + " out of range", false;
  for (int32_t i = 0; i < out->fileWptCount; ++i) {
    if (!r.Has(4)) return *error = "truncated waypoint " + std::to_string(i), false;
    int32_t marker;
    // Read with Raw so that a value that is put back is not counted; the item is added only once
    // the marker has matched.
    r.Raw(marker);
    if (marker != kDumpWptMarker) {
      // A count larger than the entries present: the list ends at the first entry without its marker.
      r.Back(4);
      break;
    }
    ++r.items;
    auto w = std::make_unique<cFPWaypoint>();
    if (!ReadSegments(r, &w->segs, error)) return false;
    // Checked here and not earlier because the segment list before it varies in length.
    if (!r.Has(kDumpWptFixedSize)) return *error = "truncated waypoint " + std::to_string(i), false;
    if (!ReadWptFixed(r, w.get(), error)) return false;
    if (!ReadSegments(r, &w->transition.segs, error)) return false;
    if (!r.Has(4 + 8)) return *error = "truncated waypoint " + std::to_string(i), false;
    r.Field(w->flags);
    if (!TakeFileFlags(w.get(), error)) return false;
    r.Field(w->procAngle);
    if (w->id > out->maxId) out->maxId = w->id;
    // Kept for the log in ApplyBody(), which can then show the count after each waypoint although
    // the reading is long finished.
    out->itemsAfterWpt.push_back(r.items);
    out->wpts.push_back(std::move(w));
  }

  for (int k = 0; k < 3; ++k) {
    if (!r.Has(4)) return *error = std::string("truncated ") + kCstrNames[k], false;
    const auto n = r.Get<int32_t>();
    // As with segments, the count is bounded and the bytes for all records are confirmed before
    // the first is read.
    if (n < 0 || n > kDumpMaxCstrs || !r.Has(static_cast<size_t>(n) * kDumpCstrSize))
      return *error = std::string(kCstrNames[k]) + " count " + std::to_string(n) + " out of range", false;
    for (int32_t i = 0; i < n; ++i) {
      cCstrEntry c;
      CstrLayout(r, c);
      if (c.kind < 0 || c.kind > 3) return *error = "bad constraint kind " + std::to_string(c.kind), false;
      out->cstrs[k].push_back(c);
    }
  }

  return true;
}

}  // namespace

// On failure the content may be partly filled and must not be applied; error then holds the
// reason.
bool DecodeDump(const uint8_t* data, size_t size, cDumpContent* out, std::string* error) {
  Reader r(data, size);
  if (!r.Has(4)) return *error = "file of " + std::to_string(size) + " bytes", false;
  r.Field(out->version);
  // Only an exact match is accepted, since the layouts hold no version cases.
  if (out->version != kDumpVersion) return *error = "version " + std::to_string(out->version), false;
  if (!DecodeBody(r, out, error)) return false;

  if (!r.Has(kDumpPerfBlockSize)) return *error = "truncated performance block", false;
  PerfLayout(r, out->perf);
  if (r.unterminated) return *error = "unterminated flight number", false;

  // The radio block and the radial follow when the writer had them: nothing else may follow.
  if (r.Left() >= kDumpRadioBlockSize) {
    RadioLayout(r, out->extras.radios);
    out->extras.hasRadios = true;
    if (r.Left() >= 4) {
      r.Field(out->extras.dirRadial);
      out->extras.hasDirRadial = true;
    }
    // The blocks of this module's dumps: the entry marks, then the alternate (older dumps end before).
    if (r.Left() >= kDumpEntryMarksSize) {
      // Enough bytes for the marks block are not proof of it, so the tag decides. Fewer bytes than
      // that fall through to the test for leftovers.
      if (r.Get<int32_t>() != kDumpEntryMarksTag) return *error = "unknown block after the radial", false;
      EntryMarksLayout(r, out->marks);
      out->extras.hasEntryMarks = true;
      if (r.Left() >= 4) {
        if (r.Get<int32_t>() != kDumpAltnTag) return *error = "unknown block after the entry marks", false;
        out->altn = std::make_unique<cDumpPlanBody>();
        // Uses the same decoder as the main plan, with the same limits; the prefix tells which of
        // the two failed.
        if (!DecodeBody(r, out->altn.get(), error)) return *error = "alternate: " + *error, false;
      }
    }
  }
  // The file must be used up exactly: with 3 bytes after the radio block no further block fits,
  // and the decode fails here.
  if (r.Left() != 0) return *error = std::to_string(r.Left()) + " bytes left over", false;
  out->items = r.items;
  return true;
}

namespace {

void ApplyBody(cDumpPlanBody* content, cFlightPlan* plan) {
  plan->origin->CopyFrom(content->origin);
  plan->destination->CopyFrom(content->destination);
  plan->approachType = content->approachType;
  plan->inUse = content->inUse;
  plan->distToDest = content->distToDest;

  cLegTransition& t = plan->transition;
  // The file holds the transitions of the waypoints but not the plan's own, so that one is emptied
  // here and nothing of the former plan remains in it.
  t.kind = 0;
  t.code = 0;
  t.point1 = t.point2 = {0.0, 0.0};
  t.radius = 0.0;
  t.direction = 0;
  for (double& v : t.values) v = 0.0;
  t.tail = 0;
  t.segs.Clear();
  plan->ClearWpts();

  // Logs the count given in the file, which may exceed the number of waypoints actually added
  // below.
  LogLine(g_fmgsLog, "[DMPr] Wpts: %d.\n", content->fileWptCount);
  for (size_t i = 0; i < content->wpts.size(); ++i) {
    // From here the plan's list holds the waypoint and the content only a null pointer, which is
    // why a content cannot be applied twice.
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
  // Takes the larger figure, so lastId is not below the id of a waypoint just read: 12 waypoints
  // with highest id 15 give 15, with highest id 9 they give 12.
  plan->lastId = content->maxId > content->fileWptCount ? content->maxId : content->fileWptCount;
}

}  // namespace

void ApplyDump(cDumpContent* content, cFlightPlan* plan, cFlightPlan* altn) {
  ApplyBody(content, plan);
  // Without a target or without an alternate in the file, the alternate plan is left as it is.
  if (altn && content->altn) ApplyBody(content->altn.get(), altn);

  cPerfInitData& perf = *plan->perf;
  const cDumpPerf& p = content->perf;
  // Copies the full array; the text is terminated because DecodeDump() rejects a flight number
  // without its end.
  std::memcpy(perf.flightNumber, p.flightNumber, sizeof perf.flightNumber);
  perf.flightPhase = p.flightPhase;
  perf.ldgConf = p.ldgConf;
  perf.clbSpeedMode = p.clbSpeedMode;
  perf.crzSpeedMode = p.crzSpeedMode;
  perf.desSpeedMode = p.desSpeedMode;
  // A 0 is an empty slot. A value the pilot entered stays the pilot's when the file carries the entry marks
  // (a default computation would overwrite a computed one); in an older file every value counts as computed.
  const bool marks = content->extras.hasEntryMarks;
  for (int i = 0; i < kDumpPerfInts; ++i) {
    cValueSlot& s = perf.*kPerfInts[i];
    s.value = p.ints[i];
    s.set = p.ints[i] != 0;
    // An empty slot is not marked as computed, whatever the file says.
    s.computed = s.set && (!marks || content->marks.intsComputed[i]);
  }
  for (int i = 0; i < kDumpPerfDoubles; ++i) {
    cFlaggedValue& s = perf.*kPerfDoubles[i];
    const double v = p.doubles[i];
    // Turns the 999 written by PerfValues() back into a trim of 0. The set flag below is taken
    // from v, not from the converted value, so this 0 still counts as set.
    const bool thsZero = i == kThsIndex && v >= kThsSetZero;
    s.value = thsZero ? 0.0 : v;
    s.set = v != 0.0;
    s.computed = s.set && (!marks || content->marks.doublesComputed[i]);
  }
  if (marks) {
    const cDumpEntryMarks& m = content->marks;
    // Comparing with 0 reduces whatever byte the file holds to 0 or 1. Files without the marks
    // block leave both slots at the values the record already has.
    perf.finalTime = {m.finalTime.set != 0, m.finalTime.computed != 0, m.finalTime.value};
    perf.rteRsvPct = {m.rteRsvPct.set != 0, m.rteRsvPct.computed != 0, m.rteRsvPct.value};
  }
}
