#include "fmgs/path/fpl_export.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/path/lnav.h"
#include "fmgs/path/profile_source.h"
#include "fmgs/path/pseudo_position.h"
#include "platform/os/paths.h"

namespace {

std::atomic<int> g_revision{0};

// What the last write put in the file (without its revision line): a pass that would write the same again
// leaves the file and the revision as they are, so that a flight writes a few files, not one every pass.
struct LastWrite {
  std::mutex mutex;
  std::string path, body;
};
LastWrite g_last;

void PublishAppType(cFMGC_Data& hub, const cFlightPlan* plan);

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

// "[HH:MM]" of a predicted time.
void AppendTime(std::string* out, double seconds) {
  const long t = static_cast<long>(seconds);
  const long hh = (t / 3600) % 24, mm = (t / 60) % 60;
  Append(out, "[%02ld:%02ld]", hh < 0 ? 0 : hh, mm < 0 ? 0 : mm);
}

int RoundTo10(double v) { return static_cast<int>(std::floor(v / 10.0 + 0.5) * 10.0); }

std::string WptTag(const cFPWaypoint& w, bool secondary, int overlay, bool alternate) {
  if (w.role == kRoleOrigin || w.role == kRoleDestination) return secondary ? "APT2," : "APT,";
  if (w.IsPseudo()) return "PSD,";
  if (w.role == kRoleMissedApproach)
    return std::string("WPTMAP") + (alternate ? "ALT" : "") + (secondary ? "2" : "") + ",";
  if (overlay != 0 && !secondary && !alternate) return "WPT0,";
  return std::string("WPT") + (alternate ? "ALT" : "") + (secondary ? "2" : "") + ",";
}

std::string SegTag(const cFPWaypoint& w, bool secondary, int overlay, bool alternate) {
  const bool map = w.role == kRoleMissedApproach;
  if (overlay != 0 && !secondary && !alternate && !map) return "SEG0,";
  return std::string("SEG") + (map ? "MAP" : "") + (alternate ? "ALT" : "") + (secondary ? "2" : "") + ",";
}

void AppendOverlayNumbers(std::string* out, int overlay) {
  if (overlay == 1) Append(out, ",%d,%d", 5, 2);
  if (overlay == 3) Append(out, ",%d,%d", 6, 2);
}

void AppendStraight(std::string* out, const std::string& tag, const cLatLon& a, const cLatLon& b, int overlay) {
  out->append(tag);
  Append(out, "STRAIGHT,%f,%f,%f,%f,0.000000,0.000000,", a.lat, a.lon, b.lat, b.lon);
  out->append("0.000000,");
  out->append("0.000000,0.000000");
  AppendOverlayNumbers(out, overlay);
  EndLine(out);
}

void AppendPiece(std::string* out, const std::string& tag, const cPathSegment& s, int overlay) {
  if (s.kind == cPathSegment::kStraight) {
    AppendStraight(out, tag, s.start, s.end, overlay);
    return;
  }
  out->append(tag);
  Append(out, "CURVE,%f,%f,%f,%f,%f,%f,", s.start.lat, s.start.lon, s.end.lat, s.end.lon, s.centre.lat,
         s.centre.lon);
  if (s.direction)
    Append(out, "%f,%f,", s.startBearing, s.endBearing);
  else
    Append(out, "%f,%f,", s.endBearing, s.startBearing);
  Append(out, "%f", s.radius);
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
void AppendPieceWith(std::string* out, const std::string& tag, const cPathSegment& s, const char* numbers) {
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
      const char* name = w.turnDir == 1 ? "(HPL)" : "(HPR)";
      Append(out, "PSD,NO,%s,%f,%f,%f,%d,%d,", name, w.fix.lat, w.fix.lon, w.radius, w.turnDir, w.arcSense);
      AppendTime(out, w.predTime);
      Append(out, ",%d,%d,%d,%d,%d", 0, RoundTo10(w.predAlt), 0, 0, static_cast<int>(w.predSpeed));
      Append(out, ",%s,3", w.turnDir == 1 ? "HPL" : "HPR");
      EndLine(out);
      return;
    }
    if (full) holdDecel = cNamedVar("MCDU_HOLD_DECEL_Dist").Get();
  }
  const bool skipLine = w.legType == kLegTF && std::strcmp(w.ident, "INTCPT") == 0 && w.interceptCount > 0 &&
                        static_cast<int>(cNamedVar("MCDU_DIR_RDL_NAVARM").Get()) == 0;
  if (!skipLine) {
    char name[48];
    if (w.legType == kLegFA)
      std::snprintf(name, sizeof name, "%d", static_cast<int>(w.altCstr1.value));
    else if (w.legType == kLegFC)
      std::snprintf(name, sizeof name, "%04d", static_cast<int>(w.legDist));
    else if (w.legType == kLegFD)
      std::snprintf(name, sizeof name, "%s/%02d", w.navaidIdent, static_cast<int>(w.dmeDist));
    else if (w.legType == 0 && w.pseudoType == 2)
      std::snprintf(name, sizeof name, "(SPD)");
    else if (w.legType == 0 && w.pseudoType == 6)
      std::snprintf(name, sizeof name, "(DEC)");
    else
      std::snprintf(name, sizeof name, "%s", w.ident);
    out->append(WptTag(w, secondary, overlay, alternate));
    Append(out, "%s,", legText);
    Append(out, "%s,%f,%f,%f,%d,%d,", name, w.fix.lat, w.fix.lon, w.radius, w.turnDir, w.arcSense);
    AppendTime(out, w.predTime);
    const int ctype = w.altCstrType > 0 && w.altCstr1.set ? w.altCstrType : 0;
    const int alt = ctype ? static_cast<int>(w.altCstr1.value) : RoundTo10(w.predAlt);
    const int alt2 = ctype ? static_cast<int>(w.altCstr2.value) : 0;
    const int speed = w.spdCstr.set ? w.spdCstr.value : static_cast<int>(w.predSpeed);
    Append(out, ",%d,%d,%d,%d,%d", ctype, alt, alt2, w.spdCstr.set ? 1 : 0, speed);
    Append(out, ",%s", Label(plan, w, altn, alternate).c_str());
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
    Append(out, ",%d", code);
    EndLine(out);
  }
  // Segments.
  const std::string tag = SegTag(w, secondary, overlay, alternate);
  const int segOverlay = tag == "SEG0," ? overlay : 0;
  if (w.legType == kLegVI) {
    out->append(tag);
    Append(out, "CURVE,0.000000,0.000000,0.000000,0.000000,%f,%f,", w.centre.lat, w.centre.lon);
    Append(out, "%f,%f,", w.angle1 * 180.0 / kPi, w.angle2 * 180.0 / kPi);
    Append(out, "%f", w.radius);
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
  Append(out, "DAT,%d,% .1f,% .1f,% .1f, %d. TR=[%d, %d, % .1f, % .1f] FL=0x%X, Idx=%d.", w.procFlag, w.legDist,
         w.distToGo, w.dmeDist, static_cast<int>(std::floor(w.course + 0.5)), w.transition.kind, w.transition.code,
         w.transition.values[3], w.transition.values[4], w.flags, w.id);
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

void WritePlan(std::string* out, cFMGC_Data& hub, cFlightPlan* plan, bool secondary, int overlay,
               cLNavServices* svc) {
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
    FormatWpt(out, *src, *w, secondary, overlay, alternate, altn, alternate ? i - own : i, phase,
              LegTypeText(w->legType), i == 0 ? radial : -1, svc, hub.tmpyOpen != 0);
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
    const std::string tag = secondary ? "SEG2," : "SEG,";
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
  std::string text;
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
    WritePlan(&text, hub, plan, false, 0, svc);
    if (plan->revMark == 5 && hub.secPlan() && hub.secPlan()->HasAirports()) {
      EndLine(&text);
      WritePlan(&text, hub, hub.secPlan(), true, 0, svc);
    }
    if (!hub.tmpyOpen && plan == hub.activePlan() && hub.offsetPlan()->predicted &&
        hub.offsetPlan()->WptCount() > 4 && offsetActive && off.sideFlag) {
      EndLine(&text);
      WritePlan(&text, hub, hub.offsetPlan(), false, 3, svc);
    }
  }

  const std::string path = os::MapPath(std::string(hub.documentsFolder) + "MCDUFPLData.txt");
  std::unique_lock<std::mutex> last(g_last.mutex);
  struct stat st {};
  if (text == g_last.body && path == g_last.path && ::stat(path.c_str(), &st) == 0) {
    last.unlock();
    PublishAppType(hub, plan);
    return;
  }
  g_last.body = text;
  g_last.path = path;
  int revision = 0;
  if (count > 0) {
    revision = g_revision.load() + 1;
    std::string head;
    Append(&head, "MCDUFlightPlanRev:%d", revision);
    EndLine(&head);
    text.insert(0, head);
  }
  const std::string temp = path + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr;
  if (ok) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = (std::fclose(f) == 0) && ok;
  }
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int err = errno;
    g_last.body.clear();
    g_last.path.clear();
    LogLine(g_fmgsLog, "File writing error: %s [%d;%s]!\n", path.c_str(), err, std::strerror(err));
    std::remove(temp.c_str());
    return;
  }
  if (count > 0) {
    g_revision.store(revision);
    cNamedVar("MCDUFlightPlanRev").SetInt(revision);
  }
  last.unlock();
  PublishAppType(hub, plan);
}

namespace {

void PublishAppType(cFMGC_Data& hub, const cFlightPlan* plan) {
  const int phase = hub.FlightPhase();
  if (hub.airborne5s && (phase >= 4 || (phase == 3 && plan->distToDest > 0.0 && plan->distToDest < 250.0)))
    cNamedVar("MCDUAppType").SetDouble(plan->approachType == 5 ? 1.5 : plan->approachType);
}

}  // namespace
