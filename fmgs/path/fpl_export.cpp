#include "fmgs/path/fpl_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/path/lnav.h"
#include "fmgs/path/profile_source.h"
#include "fmgs/path/pseudo_position.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/os/paths.h"

namespace {

std::atomic<int> g_revision{0};

// What the last write put in the file (without its revision line): a pass that would write the same again
// leaves the file and the revision as they are, so that a flight writes a few files, not one every pass.
struct LastWrite {
  std::mutex mutex;
  std::string modulePath, path, body;  // the file as the module names it and as the host found it
  // The display numbers the waypoint lines of the file, not the plan's list: the plan written and the ids
  // of its own waypoints in the order of their lines, after `recordBase` lines of a plan written ahead.
  const cFlightPlan* recordPlan = nullptr;
  int recordBase = 0;
  std::vector<int> recordIds;
  std::vector<std::pair<const cFlightPlan*, int>> toIds;  // each plan's TO waypoint, last published
};
LastWrite g_last;

void PublishAppType(cFMGC_Data& hub, const cFlightPlan* plan);

// Whether the text at `at` begins a line the display keeps as a waypoint record: the airport and waypoint
// tags, where pseudo waypoints, hold symbols, segments and data lines have none.
bool RecordLineAt(const std::string& text, size_t at) {
  return text.compare(at, 3, "APT") == 0 || text.compare(at, 3, "WPT") == 0;
}

int CountRecordLines(const std::string& text) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    if (RecordLineAt(text, at)) ++n;
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return n;
}

// "MCDUFlightPlanNextToIndex" := the record of the plan's TO waypoint in the file last written; a plan not
// in the file, or a TO waypoint without a line of its own, leaves it as it is. g_last.mutex held.
void PublishToRecord(const cFlightPlan* plan) {
  if (plan != g_last.recordPlan) return;
  for (const auto& [p, id] : g_last.toIds) {
    if (p != plan) continue;
    for (size_t k = 0; k < g_last.recordIds.size(); ++k)
      if (g_last.recordIds[k] == id) {
        cNamedVar("MCDUFlightPlanNextToIndex").SetInt(g_last.recordBase + static_cast<int>(k));
        return;
      }
    return;
  }
}

void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* out, const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n > 0) out->append(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
}
void EndLine(std::string* out) { out->append("\r\n"); }

// The numbers of the many lines as printf writes them in the C locale ("%f", "% .1f", "%d", "%X"), without
// its format parsing and arbitrary-precision digits: they were most of the cost of an export, which the
// passes after a reference rebuild make one a pass.
//
// A finite double is m * 2^-shift exactly; below 1e12 its digits come from 128-bit integers, rounded half to
// even on that exact value as printf rounds it. Larger values, infinities and NaN go the long way.
template <int kDecimals = 6>
void AppendFixed(std::string* out, double v) {
  static_assert(kDecimals == 1 || kDecimals == 6);
  constexpr uint64_t kScale = kDecimals == 1 ? 10 : 1000000;
  if (!(std::fabs(v) < 1e12)) {
    char buf[400];  // the longest double in "%f"
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, kDecimals);
    if (r.ec == std::errc()) out->append(buf, r.ptr);
    return;
  }
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased) mantissa |= uint64_t{1} << 52;
  const int shift = 1075 - (biased ? biased : 1);  // above 12, as the value is below 2^40
  uint64_t q = 0;                                   // the value times kScale, rounded
  if (shift < 100) {  // beyond, the value lies far below half a unit of the last place
    const unsigned __int128 n = static_cast<unsigned __int128>(mantissa) * kScale;
    q = static_cast<uint64_t>(n >> shift);
    const unsigned __int128 rest = n - (static_cast<unsigned __int128>(q) << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;
  }
  char buf[32];
  char* p = buf + sizeof buf;
  uint64_t decimals = q % kScale, whole = q / kScale;
  for (int i = 0; i < kDecimals; ++i, decimals /= 10) *--p = static_cast<char>('0' + decimals % 10);
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole);
  if (bits >> 63) *--p = '-';
  out->append(p, buf + sizeof buf);
}
// "% .1f": a space where the minus sign would stand.
void AppendSigned1(std::string* out, double v) {
  if (!std::signbit(v)) out->push_back(' ');
  AppendFixed<1>(out, v);
}
void AppendInt(std::string* out, long v, int base = 10) {
  char buf[24];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, base);
  for (char* c = buf; c < r.ptr; ++c)
    if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
  out->append(buf, r.ptr);
}
// Numbers each after a comma.
void AppendFixedList(std::string* out, std::initializer_list<double> values) {
  for (double v : values) {
    out->push_back(',');
    AppendFixed(out, v);
  }
}
void AppendIntList(std::string* out, std::initializer_list<long> values) {
  for (long v : values) {
    out->push_back(',');
    AppendInt(out, v);
  }
}

// "[HH:MM]" of a predicted time.
void AppendTime(std::string* out, double seconds) {
  const long t = static_cast<long>(seconds);
  const long hh = (t / 3600) % 24, mm = (t / 60) % 60;
  const auto two = [out](long v) {
    out->push_back(static_cast<char>('0' + v / 10));
    out->push_back(static_cast<char>('0' + v % 10));
  };
  out->push_back('[');
  two(hh < 0 ? 0 : hh);
  out->push_back(':');
  two(mm < 0 ? 0 : mm);
  out->push_back(']');
}

// "NAME,lat,lon,radius,turnDir,arcSense," of a waypoint or symbol line.
void AppendPlace(std::string* out, const char* name, const cFPWaypoint& w) {
  out->append(name);
  AppendFixedList(out, {w.fix.lat, w.fix.lon, w.radius});
  AppendIntList(out, {w.turnDir, w.arcSense});
  out->push_back(',');
}

int RoundTo10(double v) { return static_cast<int>(std::floor(v / 10.0 + 0.5) * 10.0); }

const char* WptTag(const cFPWaypoint& w, bool secondary, int overlay, bool alternate) {
  static const char* const kMap[] = {"WPTMAP,", "WPTMAP2,", "WPTMAPALT,", "WPTMAPALT2,"};
  static const char* const kWpt[] = {"WPT,", "WPT2,", "WPTALT,", "WPTALT2,"};
  if (w.role == kRoleOrigin || w.role == kRoleDestination) return secondary ? "APT2," : "APT,";
  if (w.IsPseudo()) return "PSD,";
  const int k = (alternate ? 2 : 0) + (secondary ? 1 : 0);
  if (w.role == kRoleMissedApproach) return kMap[k];
  if (overlay != 0 && !secondary && !alternate) return "WPT0,";
  return kWpt[k];
}

const char* SegTag(const cFPWaypoint& w, bool secondary, int overlay, bool alternate) {
  static const char* const kSeg[] = {"SEG,",    "SEG2,",    "SEGALT,",    "SEGALT2,",
                                     "SEGMAP,", "SEGMAP2,", "SEGMAPALT,", "SEGMAPALT2,"};
  const bool map = w.role == kRoleMissedApproach;
  if (overlay != 0 && !secondary && !alternate && !map) return "SEG0,";
  return kSeg[(map ? 4 : 0) + (alternate ? 2 : 0) + (secondary ? 1 : 0)];
}

void AppendOverlayNumbers(std::string* out, int overlay) {
  if (overlay == 1) out->append(",5,2");
  if (overlay == 3) out->append(",6,2");
}

void AppendStraight(std::string* out, const char* tag, const cLatLon& a, const cLatLon& b, int overlay) {
  out->append(tag);
  out->append("STRAIGHT");
  AppendFixedList(out, {a.lat, a.lon, b.lat, b.lon});
  out->append(",0.000000,0.000000,0.000000,0.000000,0.000000");
  AppendOverlayNumbers(out, overlay);
  EndLine(out);
}

void AppendPiece(std::string* out, const char* tag, const cPathSegment& s, int overlay) {
  if (s.kind == cPathSegment::kStraight) {
    AppendStraight(out, tag, s.start, s.end, overlay);
    return;
  }
  out->append(tag);
  out->append("CURVE");
  AppendFixedList(out, {s.start.lat, s.start.lon, s.end.lat, s.end.lon, s.centre.lat, s.centre.lon});
  if (s.direction)
    AppendFixedList(out, {s.startBearing, s.endBearing});
  else
    AppendFixedList(out, {s.endBearing, s.startBearing});
  AppendFixedList(out, {s.radius});
  AppendOverlayNumbers(out, overlay);
  EndLine(out);
}

std::string Label(const cFlightPlan& plan, const cFPWaypoint& w, const cFlightPlan* altn, bool alternate) {
  if (w.role == kRoleOrigin || w.role == kRoleDestination) {
    const cFlightPlan& src = alternate && altn ? *altn : plan;
    const cPlanAirport* a = w.role == kRoleOrigin ? src.origin : src.destination;
    return a->runwaySet ? a->runwayName : "";
  }
  if (!w.IsPseudo()) return "";
  switch (w.pseudoType) {
    case 2:
    case 5:
      return "SPD";
    case 3:
      return "TOC";
    case 4:
      return "TOD";
    case 6:
      return "DEC";
    case 7:
      return "LVL";
    case 8:
      return "CLB";
    default:
      return "#" + std::to_string(w.pseudoType);
  }
}

}  // namespace

int FplDataRevision() { return g_revision.load(); }

namespace {

// A piece followed by the given numbers instead of the overlay numbers.
void AppendPieceWith(std::string* out, const char* tag, const cPathSegment& s, const char* numbers) {
  std::string line;
  AppendPiece(&line, tag, s, 0);
  line.insert(line.size() - 2, numbers);
  out->append(line);
}

// The radial a DIR TO flies inbound to its target, drawn from the target outwards.
void AppendInboundRadial(std::string* out, const cFlightPlan& plan, const cFPWaypoint& w, int overlay,
                         int radial, cLNavServices* svc, bool tmpyOpen) {
  if (radial < 0 || !svc || std::strcmp(w.ident, "IN-BND") != 0) return;
  const int navarm = static_cast<int>(cNamedVar("MCDU_DIR_RDL_NAVARM").Get());
  if (navarm != 1 && navarm != -1) return;
  if (tmpyOpen && overlay == 0) return;
  cLatLon target;
  if (!svc->DirTargetPosition(&plan, &target) || (svc->DirRadialOutbound() && navarm != -1)) return;
  cPathSegment s;
  s.kind = cPathSegment::kStraight;
  s.start = target;
  PointFromCourseDistance(&s.end, target, Wrap360(radial + 180.0), 320.0);
  AppendPieceWith(out, "SEG,", s, overlay ? ",5" : ",6");
}

void FormatWpt(std::string* out, cFlightPlan& plan, const cFPWaypoint& w, bool secondary, int overlay,
               bool alternate, const cFlightPlan* altn, int index, int flightPhase, const char* legText,
               int radial = -1, cLNavServices* svc = nullptr, bool tmpyOpen = false) {
  double holdDecel = 0.0;
  if (IsRacetrackHold(w.legType)) {
    const int range = static_cast<int>(cNamedVar("TS_MPL_ND_Range").Get());
    int i1 = 1;
    i1 = plan.SkipPseudo(i1, '+');
    const cFPWaypoint* a = i1 >= 0 ? plan.RealWptAt(&i1, 0, '+') : nullptr;
    int i2 = i1 + 1;
    const cFPWaypoint* b = a ? plan.RealWptAt(&i2, 0, '+') : nullptr;
    const bool full = range < 4 && a && b && a->id != b->id && (a == &w || b == &w);
    if (!full && (range >= 4 || index > 1)) {
      out->append("PSD,NO,");
      AppendPlace(out, w.turnDir == 1 ? "(HPL)" : "(HPR)", w);
      AppendTime(out, w.predTime);
      AppendIntList(out, {0, RoundTo10(w.predAlt), 0, 0, static_cast<int>(w.predSpeed)});
      out->append(w.turnDir == 1 ? ",HPL,3" : ",HPR,3");
      EndLine(out);
      return;
    }
    if (full) holdDecel = cNamedVar("MCDU_HOLD_DECEL_Dist").Get();
  }
  const bool skipLine = w.legType == kLegTF && std::strcmp(w.ident, "INTCPT") == 0 && w.interceptCount > 0 &&
                        static_cast<int>(cNamedVar("MCDU_DIR_RDL_NAVARM").Get()) == 0;
  if (!skipLine) {
    char buf[48];
    const char* name = buf;
    if (w.legType == kLegFA)
      std::snprintf(buf, sizeof buf, "%d", static_cast<int>(w.altCstr1.value));
    else if (w.legType == kLegFC)
      std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(w.legDist));
    else if (w.legType == kLegFD)
      std::snprintf(buf, sizeof buf, "%s/%02d", w.navaidIdent, static_cast<int>(w.dmeDist));
    else if (w.legType == 0 && w.pseudoType == 2)
      name = "(SPD)";
    else if (w.legType == 0 && w.pseudoType == 6)
      name = "(DEC)";
    else
      name = w.ident;
    out->append(WptTag(w, secondary, overlay, alternate));
    out->append(legText);
    out->push_back(',');
    AppendPlace(out, name, w);
    AppendTime(out, w.predTime);
    const int ctype = w.altCstrType > 0 && w.altCstr1.set ? w.altCstrType : 0;
    const int alt = ctype ? static_cast<int>(w.altCstr1.value) : RoundTo10(w.predAlt);
    const int alt2 = ctype ? static_cast<int>(w.altCstr2.value) : 0;
    const int speed = w.spdCstr.set ? w.spdCstr.value : static_cast<int>(w.predSpeed);
    AppendIntList(out, {ctype, alt, alt2, w.spdCstr.set ? 1 : 0, speed});
    out->push_back(',');
    out->append(Label(plan, w, altn, alternate));
    int code = 0;
    if (w.IsPseudo()) {
      if (w.pseudoType == 2 || w.pseudoType == 5)
        code = 1;
      else if (w.pseudoType == 6)
        code = (static_cast<int>(std::floor(cNamedVar("FMA_Latmode_act").Get() * 10.0)) == 30 ||
                static_cast<int>(std::floor(cNamedVar("FMA_Latmode_act").Get() * 10.0)) == 35)
                   ? 3
                   : 1;
      else
        code = w.pseudoValue;
    } else if (ctype != 0 && flightPhase != 6) {
      code = w.cstrState ? 1 : 2;
    }
    AppendIntList(out, {code});
    EndLine(out);
  }
  // Segments.
  const char* tag = SegTag(w, secondary, overlay, alternate);
  const int segOverlay = std::strcmp(tag, "SEG0,") == 0 ? overlay : 0;
  if (w.legType == kLegVI) {
    out->append(tag);
    out->append("CURVE,0.000000,0.000000,0.000000,0.000000");
    AppendFixedList(out, {w.centre.lat, w.centre.lon, w.angle1 * 180.0 / kPi, w.angle2 * 180.0 / kPi, w.radius});
    AppendOverlayNumbers(out, segOverlay);
    EndLine(out);
    AppendStraight(out, tag, w.refFix, w.pathPoint, segOverlay);
  } else {
    int count = w.segs.Count();
    const cFPWaypoint* before = index >= 1 ? plan.WptAt(index - 1) : nullptr;
    if ((w.legType == kLegTF || w.legType == kLegCF || w.legType == kLegFA || w.legType == kLegFC ||
         w.legType == kLegFD) &&
        count > 1 && before && before->legType != kLegAF && w.role != kRoleDestination)
      count = 1;
    for (int i = 0; i < count; ++i) AppendPiece(out, tag, *w.segs.At(i), segOverlay);
    if (w.transition.kind)
      for (const cPathSegment& s : w.transition.segs) AppendPiece(out, tag, s, segOverlay);
  }
  AppendInboundRadial(out, plan, w, overlay, radial, svc, tmpyOpen);
  out->append("DAT,");
  AppendInt(out, w.procFlag);
  for (double v : {w.legDist, w.distToGo, w.dmeDist}) {
    out->push_back(',');
    AppendSigned1(out, v);
  }
  out->append(", ");
  AppendInt(out, static_cast<int>(std::floor(w.course + 0.5)));
  out->append(". TR=[");
  AppendInt(out, w.transition.kind);
  out->append(", ");
  AppendInt(out, w.transition.code);
  out->append(", ");
  AppendSigned1(out, w.transition.values[3]);
  out->append(", ");
  AppendSigned1(out, w.transition.values[4]);
  out->append("] FL=0x");
  AppendInt(out, w.flags, 16);
  out->append(", Idx=");
  AppendInt(out, w.id);
  out->append(".");
  EndLine(out);
  // The point where the aircraft slows down to the holding speed before the hold.
  if (holdDecel > 0.0) {
    cProfilePoint point;
    point.dist = w.distToGo + (w.pseudoValue > 0 ? 0.0 : holdDecel);
    point.alt = static_cast<int32_t>(w.predAlt);
    point.cas = cNamedVar("MCDU_TO_0").Get();
    point.kind = 2;
    if (cFPWaypoint* decel = MakePseudoWptAt(&plan, point, point.kind)) {
      FormatWpt(out, plan, *decel, secondary, overlay, false, altn, 0, flightPhase, legText);
      delete decel;
    }
  }
}

// The lines of a waypoint whose text comes from nothing but the waypoint's own bytes, its path pieces, the
// leg type before it and the call's arguments, kept for each place in the file: after a reference rebuild the
// passes export an unchanged plan one a pass, and formatting its numbers was most of their cost. A waypoint
// whose bytes are those of the last call at that place gets the text made then, byte for byte; any other
// (holds, pseudo waypoints, airports, intercepts, a DIR TO radial: text that reads more than the waypoint)
// is formatted anew.
struct WptText {
  std::vector<unsigned char> key;
  std::string text;
};
struct WptTextMemo {
  std::vector<WptText> entries;
  size_t next = 0;
  std::vector<unsigned char> key;
};
thread_local WptTextMemo g_wptTexts;

template <class T>
void AppendBytes(std::vector<unsigned char>* key, const T* data, size_t count) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  key->insert(key->end(), bytes, bytes + count * sizeof(T));
}

void FormatWptKept(std::string* out, cFlightPlan& plan, const cFPWaypoint& w, bool secondary, int overlay,
                   bool alternate, const cFlightPlan* altn, int index, int flightPhase, const char* legText,
                   int radial, cLNavServices* svc, bool tmpyOpen) {
  const bool own = !IsRacetrackHold(w.legType) && !w.IsPseudo() && w.role != kRoleOrigin &&
                   w.role != kRoleDestination && std::strcmp(w.ident, "INTCPT") != 0 && radial < 0;
  if (!own) {
    FormatWpt(out, plan, w, secondary, overlay, alternate, altn, index, flightPhase, legText, radial, svc,
              tmpyOpen);
    return;
  }
  WptTextMemo& memo = g_wptTexts;
  const cFPWaypoint* before = index >= 1 ? plan.WptAt(index - 1) : nullptr;
  const int32_t args[] = {secondary, overlay, alternate, index, flightPhase, before ? before->legType : -1};
  memo.key.clear();
  AppendBytes(&memo.key, args, std::size(args));
  AppendBytes(&memo.key, &legText, 1);
  AppendBytes(&memo.key, &w, 1);
  AppendBytes(&memo.key, w.segs.begin(), static_cast<size_t>(w.segs.Count()));
  AppendBytes(&memo.key, w.transition.segs.begin(), static_cast<size_t>(w.transition.segs.Count()));
  if (memo.next == memo.entries.size()) memo.entries.emplace_back();
  WptText& kept = memo.entries[memo.next++];
  if (kept.key != memo.key) {
    kept.text.clear();
    FormatWpt(&kept.text, plan, w, secondary, overlay, alternate, altn, index, flightPhase, legText, radial, svc,
              tmpyOpen);
    kept.key.swap(memo.key);
  }
  out->append(kept.text);
}

}  // namespace

void FormatFplWpt(std::string* out, cFlightPlan& plan, const cFPWaypoint& w, bool secondary, int overlay,
                  bool alternate, const cFlightPlan* altn, int index, int flightPhase) {
  FormatWpt(out, plan, w, secondary, overlay, alternate, altn, index, flightPhase, LegTypeText(w.legType));
}

namespace {

// A FIX INFO point: a reference fix or the end of one of its lines.
void AppendFixPoint(std::string* out, const char* name, const cLatLon& at) {
  Append(out, "WPT0,TF,%s,%f,%f,%f,%d,%d,[%02d:%02d]", name, at.lat, at.lon, 0.0, 0, 0, 0, 0);
  Append(out, ",%d,%d,%d,%d,%d,", 0, 0, 0, 0, 0);
  Append(out, ",%d", 0);
  EndLine(out);
}

// The FIX INFO page's lines and circles, each after the points it joins.
void AppendFixInfo(std::string* out, const cFixInfoDisplay& fix) {
  for (int r = 0; r < 4; ++r) {
    const cFixInfoDisplay::Reference& ref = fix.refs[r];
    bool first = true;
    for (int e = 0; e <= 4; ++e) {
      const int at = FindFixElement(fix.elements, e, r);
      if (at < 0) continue;
      const cPathSegment& s = fix.elements.At(at)->segment;
      if (!(s.length > 0.0) || s.start.lat <= -200.0) {
        LogLine(g_fmgsLog, "SFP error.\n");
        continue;
      }
      if (s.kind != cPathSegment::kStraight) {
        AppendPieceWith(out, "SEG0,", s, ",4,2");
        first = false;
      } else {
        if (ref.ident[0]) {
          AppendFixPoint(out, ref.ident, s.start);
          AppendFixPoint(out, ref.names[e], s.end);
        }
        AppendPieceWith(out, "SEG0,", s, ",4,2");
        first = false;
      }
    }
    if (FindFixElement(fix.elements, 4, r) < 0 && first && ref.ident[0] && ref.pos.lat > -200.0)
      AppendFixPoint(out, ref.ident, ref.pos);
  }
}

// recordIds, when given, gets the ids of the plan's own waypoints that got a waypoint line, in file order.
void WritePlan(std::string* out, cFMGC_Data& hub, cFlightPlan* plan, bool secondary, int overlay,
               cLNavServices* svc, std::vector<int>* recordIds = nullptr) {
  const int phase = hub.FlightPhase();
  cFlightPlan* altn = plan == hub.secPlan() ? hub.secAltnPlan() : hub.altnPlanInUse ? hub.altnPlanInUse : hub.altnPlan();
  const int own = plan->WptCount();
  const int count = own + (altn && altn != plan && altn->HasAirports() ? altn->WptCount() : 0);
  bool radialSeen = false;
  int radial = -1;
  for (int i = 0; i < count; ++i) {
    const bool alternate = i >= own;
    cFlightPlan* src = alternate ? altn : plan;
    const cFPWaypoint* w = src->WptAt(alternate ? i - own : i);
    if (!w) continue;
    if (w->pseudoType == 3 || w->pseudoType == 4 || w->legType == kLegVM || w->legType == kLegFM || !w->ident[0])
      continue;
    if (i == 0 && w->legType == kLegIF && w->role != kRoleOrigin && w->role != kRoleDestination &&
        (!std::strcmp(w->ident, "T-P") || !std::strcmp(w->ident, "OUT-BND") || !std::strcmp(w->ident, "IN-BND")) &&
        svc && svc->DirPageExists()) {
      radial = svc->DirRadial();
      radialSeen = true;
    }
    if (w->legType == kLegDF) radial = -1;
    if (radial >= 0 && i > 0 && !w->IsPseudo() &&
        !(static_cast<int>(cNamedVar("MCDU_DIR_RDL_NAVARM").Get()) == 1 && svc->DirRadialOutbound()))
      continue;
    const size_t at = out->size();
    FormatWptKept(out, *src, *w, secondary, overlay, alternate, altn, alternate ? i - own : i, phase,
                  LegTypeText(w->legType), i == 0 ? radial : -1, svc, hub.tmpyOpen != 0);
    if (recordIds && !alternate && RecordLineAt(*out, at)) recordIds->push_back(w->id);
  }
  // Profile points of the predictions (T/C, T/D, level-offs, start of climb) belong to the plan in use, so
  // only the outer plan carries them.
  bool profileTod = false;
  const cList<cProfilePoint>* points = hub.perfContext ? PredictionProfilePoints(hub.perfContext) : nullptr;
  if (points && !secondary && overlay == 0) {
    for (const cProfilePoint& p : *points) {
      if (p.kind == 0) continue;
      cFPWaypoint* w = MakePseudoWptAt(plan, p, p.kind);
      if (!w) continue;
      FormatWpt(out, *plan, *w, secondary, overlay, false, altn, 0, phase, "NO");
      if (w->pseudoType == 4) profileTod = true;
      delete w;
    }
  }
  if (plan->fromWpt && plan->fromWpt->legType != kLegNone && !radialSeen) {
    const char* tag = secondary ? "SEG2," : "SEG,";
    for (const cPathSegment& s : plan->fromWpt->segs) AppendPiece(out, tag, s, 0);
    if (plan->fromWpt->transition.kind)
      for (const cPathSegment& s : plan->fromWpt->transition.segs) AppendPiece(out, tag, s, 0);
  }
  if (!secondary && overlay == 0) AppendFixInfo(out, hub.fixInfo);
  if (plan->tod.lat > -200.0 && phase >= 4) {
    if (phase >= 6) {
      plan->tod = {kUnsetPosition, kUnsetPosition};
    } else if (!profileTod) {
      Append(out, "PSD,NO,(T/D),%f,%f,%f,%d,%d,[00:00]", plan->tod.lat, plan->tod.lon, 0.0, 0, 0);
      Append(out, ",%d,%d,%d,%d,%d", 0, 0, 0, 0, 0);
      out->append(",TOD");
      Append(out, ",%d", 3);
      EndLine(out);
    }
  }
}

}  // namespace

namespace {

// The route an inserted offset is flown beside, for the display to draw: the active plan with the pieces its
// path had before the offset moved them.
void AppendRouteBesideOffset(std::string* out, cFMGC_Data& hub, const cFlightPlan& active,
                             cLNavServices* svc) {
  cLNav* nav = hub.root ? hub.root->lnav : nullptr;
  if (!nav) return;
  const std::vector<cLNav::PerPlan::OffsetPieces>& pieces = nav->StateOf(&active).offsetPieces;
  if (pieces.empty()) return;
  cFlightPlan route(&hub, false);
  route.CopyFrom(active);
  for (const cLNav::PerPlan::OffsetPieces& p : pieces) {
    cFPWaypoint* w = route.WptOfId(p.id);
    if (!w) continue;
    w->segs.Clear();
    for (const cPathSegment& s : p.segs) w->segs.Add(s);
    w->transition.segs.Clear();
    for (const cPathSegment& s : p.transSegs) w->transition.segs.Add(s);
    w->flags &= ~kFlagOffsetEnd;
  }
  EndLine(out);
  WritePlan(out, hub, &route, false, 3, svc);
}

}  // namespace

void WriteFplData(cFMGC_Data& hub, cFlightPlan* plan, bool redraw, cLNavServices* svc) {
  if (!plan || !hub.offsetPlan()) return;
  if (!plan->mainPlan) return;
  if (redraw && hub.hooks.publishFplnIndex) hub.hooks.publishFplnIndex(hub);
  cOffsetSettings off;
  const bool offsetActive = svc && svc->OffsetPage(&off) && off.distance != 0 && off.distance >= -50 &&
                            off.distance <= 50 && off.interceptAngle >= 10 && off.interceptAngle <= 50;
  if (plan == hub.offsetPlan() && offsetActive && off.sideFlag) plan = hub.activePlan();

  cFlightPlan* altn = hub.altnPlanInUse ? hub.altnPlanInUse : hub.altnPlan();
  const int count = plan->WptCount() + (altn && altn->HasAirports() ? altn->WptCount() : 0);
  // Made on every call, mostly to be found unchanged: the buffer keeps its size from call to call, and the
  // waypoints that did not change keep their text (FormatWptKept).
  static thread_local std::string text;
  static thread_local std::vector<int> recordIds;
  int recordBase = 0;
  text.clear();
  recordIds.clear();
  g_wptTexts.next = 0;
  if (count > 0) {
    if (plan->destination->approach[0]) {
      Append(&text, "MCDUAppName:%s", plan->destination->approach);
      EndLine(&text);
    }
  }
  if (hub.tmpyOpen && plan->revMark == 5 && plan == hub.activePlan() && hub.secPlan() && hub.secPlan()->HasAirports()) {
    WritePlan(&text, hub, hub.secPlan(), true, 0, svc);
  } else {
    if (hub.tmpyOpen && plan != hub.tmpyPlan() && plan != hub.offsetPlan() &&
        (hub.planInUse == hub.tmpyPlan() || hub.planInUse == hub.offsetPlan())) {
      // The revision under way: the offset's copy only while the offset revision is open (an inserted
      // offset keeps its source there).
      cFlightPlan* overlay = hub.planInUse;
      WritePlan(&text, hub, overlay, false, 1, svc);
      EndLine(&text);
    }
    recordBase = CountRecordLines(text);
    WritePlan(&text, hub, plan, false, 0, svc, &recordIds);
    if (plan->revMark == 5 && hub.secPlan() && hub.secPlan()->HasAirports()) {
      EndLine(&text);
      WritePlan(&text, hub, hub.secPlan(), true, 0, svc);
    }
    if (!hub.tmpyOpen && plan == hub.activePlan() && plan->predicted && plan->WptCount() > 4 &&
        offsetActive && off.sideFlag)
      AppendRouteBesideOffset(&text, hub, *plan, svc);
  }

  const std::string modulePath = std::string(hub.documentsFolder) + "MCDUFPLData.txt";
  std::unique_lock<std::mutex> last(g_last.mutex);
  struct stat st {};
  const auto keepRecords = [&] {
    g_last.recordPlan = plan;
    g_last.recordBase = recordBase;
    g_last.recordIds.swap(recordIds);
    PublishToRecord(plan);
  };
  if (text == g_last.body && modulePath == g_last.modulePath && ::stat(g_last.path.c_str(), &st) == 0) {
    keepRecords();
    last.unlock();
    PublishAppType(hub, plan);
    return;
  }
  const std::string path = os::MapPath(modulePath);
  g_last.body = text;
  g_last.modulePath = modulePath;
  g_last.path = path;
  int revision = 0;
  if (count > 0) {
    revision = g_revision.load() + 1;
    std::string head;
    Append(&head, "MCDUFlightPlanRev:%d", revision);
    EndLine(&head);
    text.insert(0, head);
  }
  os::WriteFailure failure;
  if (!os::WriteHostFileAtomically(path, text.data(), text.size(), &failure)) {
    const int err = failure.error;
    g_last.body.clear();
    g_last.modulePath.clear();
    g_last.path.clear();
    LogLine(g_fmgsLog, "File writing error: %s [%d;%s]!\n", path.c_str(), err, std::strerror(err));
    return;
  }
  if (count > 0) {
    g_revision.store(revision);
    cNamedVar("MCDUFlightPlanRev").SetInt(revision);
  }
  keepRecords();
  last.unlock();
  PublishAppType(hub, plan);
}

void PublishNextToIndex(const cFlightPlan& plan, int toIndex) {
  const cFPWaypoint* w = plan.WptAt(toIndex);
  if (!w) return;
  std::lock_guard<std::mutex> last(g_last.mutex);
  auto kept =
      std::find_if(g_last.toIds.begin(), g_last.toIds.end(), [&](const auto& e) { return e.first == &plan; });
  if (kept == g_last.toIds.end())
    g_last.toIds.emplace_back(&plan, w->id);
  else
    kept->second = w->id;
  PublishToRecord(&plan);
}

namespace {

void PublishAppType(cFMGC_Data& hub, const cFlightPlan* plan) {
  const int phase = hub.FlightPhase();
  if (hub.airborne5s && (phase >= 4 || (phase == 3 && plan->distToDest > 0.0 && plan->distToDest < 250.0)))
    cNamedVar("MCDUAppType").SetDouble(plan->approachType == 5 ? 1.5 : plan->approachType);
}

}  // namespace
