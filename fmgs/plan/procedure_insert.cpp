// Terminal procedures from the airports' "Proc\" files into a flight plan: SIDs with their runway and
// en-route transitions, STARs with their transitions, approaches with their missed approaches, and approach
// vias. Callers hold the flight-plan lock; the database lock is held while a procedure is read.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "fmgs/core/core_accessors.h"
#include "fmgs/core/log.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/plan_owner.h"

namespace {

// Insertion modes of IndexForProcLeg.
enum : int { kModeSid = 0, kModeApproach = 1, kModeStar = 2, kModeMissed = 3, kModeStarTrans = 4 };

// Within this of the approach runway's threshold (degrees of latitude and of longitude) a leg ends where the
// missed approach begins.
constexpr double kThresholdMatch = 0.004;

// One procedure read whole, so that the database's records may be overwritten afterwards.
struct ProcRead {
  cNavProcedure header{};
  int line = 0;
  std::vector<cNavProcLeg> legs;
  int unreadable = 0;  // legs that could not be read
};

bool IsSidLeg(int role) { return role == kRoleSid || role == kRoleSidTrans; }

// Legs whose path ends at the fix the file gives. The others end at an altitude, a distance, an intercept,
// a radial or a manual termination that the path builder computes; the fix of FA, FC, FD and FM is where they
// start from.
bool EndsAtFix(int legType) {
  switch (legType) {
    case kLegAF:
    case kLegCF:
    case kLegDF:
    case kLegIF:
    case kLegRF:
    case kLegTF:
    case kLegHF:
    case kLegHM:
      return true;
    default:
      return false;
  }
}

bool StartsFromFix(int legType) {
  return legType == kLegFA || legType == kLegFC || legType == kLegFD || legType == kLegFM;
}

// The procedure header at an index of an airport's file, or false.
bool ReadHeader(cNavDatabase* db, const char* icao, int index, ProcRead* out) {
  cNavDataReader* reader = db ? db->Reader(kReaderProcedure) : nullptr;
  if (!reader) return false;
  int line = 0;
  const cNavProcedure* h = reader->proc_v2(icao, index, &line);
  if (!h) return false;
  out->header = *h;
  out->line = line;
  return true;
}

// The legs of a procedure whose header was read; unreadable legs are counted and logged by the caller.
void ReadLegs(cNavDatabase* db, const char* icao, ProcRead* proc, const char* unreadableLog) {
  cNavDataReader* reader = db->Reader(kReaderProcLeg);
  if (!reader) return;
  const int count = reader->num_items_3(proc->header.name, icao, proc->line);
  for (int i = 0; i < count; ++i) {
    const cNavProcLeg* leg = reader->item_v3(proc->line, icao, i);
    if (!leg) {
      ++proc->unreadable;
      if (unreadableLog) LogLine(g_fmgsLog, "%s", unreadableLog);
      continue;
    }
    proc->legs.push_back(*leg);
  }
}

// Finds the part that completes a procedure: the same name and type, route type `partType`, runway field
// equal to the designator (or "ALL" when allowed). 0 found, 1 none, 2 a header could not be read.
int FindPart(cNavDatabase* db, const char* icao, const cNavProcedure& of, char partType,
             const char* designator, bool allowAll, ProcRead* out) {
  cNavDataReader* reader = db->Reader(kReaderProcedure);
  const int count = reader ? reader->proc_num(icao) : 0;
  for (int i = 0; i < count; ++i) {
    ProcRead candidate;
    if (!ReadHeader(db, icao, i, &candidate)) return 2;
    const cNavProcedure& h = candidate.header;
    if (h.type != of.type || std::strcmp(h.name, of.name) != 0 || h.routeType[0] != partType) continue;
    if (std::strcmp(h.runway, designator) != 0 && !(allowAll && std::strcmp(h.runway, "ALL") == 0)) continue;
    *out = candidate;
    return 0;
  }
  return 1;
}

const char* AirportIdent(const cPlanAirport* airport) {
  return airport->ident[0] ? airport->ident : airport->airport.ident;
}

// The threshold of an approach's runway: the destination's selected runway when it is that one, else the
// airport's runway of that designator, else the destination waypoint's position.
cLatLon ApproachThreshold(cNavDatabase* db, const char* icao, const cPlanAirport& destination,
                          const char* designator, const cFPWaypoint* destinationWpt) {
  if (destination.runwaySet && std::strcmp(destination.RunwayDesignator(), designator) == 0)
    return {destination.runway.latitude, destination.runway.longitude};
  cNavDataReader* reader = db ? db->Reader(kReaderRunway) : nullptr;
  const size_t icaoLength = std::strlen(icao);
  for (int i = 0; reader && i < reader->NumRWYs(icao); ++i) {
    const cNavRunway* r = reader->rwy_v2(icao, i);
    if (r && std::strncmp(r->name, icao, icaoLength) == 0 &&
        std::strcmp(r->name + icaoLength, designator) == 0)
      return {r->latitude, r->longitude};
  }
  return destinationWpt ? destinationWpt->fix : cLatLon{kUnsetPosition, kUnsetPosition};
}

}  // namespace

int cFlightPlan::IndexForProcLeg(int role, int mode) const {
  switch (mode) {
    case kModeSid: {
      int last = -1;
      for (int i = 0; i < wpts.Count(); ++i)
        if (IsSidLeg(wpts.At(i)->role)) last = i;
      return last >= 0 ? last + 1 : 1;
    }
    case kModeApproach: {
      const int dest = IndexOfDestination();
      return dest >= 0 ? dest : 1;
    }
    case kModeStar: {
      const int approach = IndexOfRole(kRoleApproach, false);
      if (approach > 0) return approach;
      const int via = IndexOfRole(kRoleApproachVia, false);
      if (via >= 0) return via;
      return IndexOfDestination();
    }
    case kModeMissed: {
      int missed = 0;
      for (const cFPWaypoint* w : wpts)
        if (w->role == kRoleMissedApproach) ++missed;
      const int index = IndexOfDestination() + 1 + missed;
      return index == 0 ? 1 : index;
    }
    case kModeStarTrans: {
      const int star = IndexOfRole(kRoleStar, false);
      if (star > 0) return star;
      const int via = IndexOfRole(kRoleApproachVia, false);
      if (via >= 0) return via;
      return IndexOfRole(kRoleApproach, false);
    }
    default:
      return role == kRoleApproachVia ? mode : -1;
  }
}

int cFlightPlan::FindJoin(const char* ident, int last, const char* pastEndLog) const {
  int from = last;
  if (from >= wpts.Count()) {
    from = wpts.Count() - 1;
  }
  for (int j = from; j >= 1; --j) {
    const cFPWaypoint* w = wpts.At(j);
    if (w->legType != 0 && std::strcmp(w->ident, ident) == 0) return j;
  }
  if (last >= wpts.Count() && pastEndLog) LogLine(g_fmgsLog, "%s", pastEndLog);
  return -1;
}

int cFlightPlan::AddProcLeg(const cNavProcLeg& leg, const char* code, int role, int mode, const char* text) {
  int legType = 0;
  for (int t = 1; t <= 23; ++t)
    if (std::strcmp(NavLegTypeCode(t), code) == 0) legType = t;
  if (legType == 0) return 0;
  // Of the holds only the missed approach's own goes in: the aircraft waits there after a go-around.
  if (legType == kLegHA || legType == kLegPI || (legType == kLegHM && role != kRoleMissedApproach)) {
    LogLine(g_fmgsLog, "Problem with WPT1 creation: %d, [%s] proc [%s]. %d,%d.\n", role, leg.fixIdent, text,
            legType, mode);
    return 0;
  }
  const int index = role == kRoleApproachVia ? mode : IndexForProcLeg(role, mode);

  cFPWaypoint* w = NewWpt();
  w->dbKey = leg.key;
  w->role = role;
  w->legType = legType == kLegVI ? kLegCI : legType;
  w->procFlag = leg.flag;
  w->procValue2 = leg.tailInt7;
  w->turnDir = leg.turnDirection;
  w->vertSegment = IsSidLeg(role) ? 2 : 4;
  if (leg.altitude1 != 0) {
    w->altCstr1 = cFlaggedValue{1, 0, static_cast<double>(leg.altitude1)};
    w->predAlt = leg.altitude1;
  }
  if (leg.altitude2 != 0) w->altCstr2 = cFlaggedValue{1, 0, static_cast<double>(leg.altitude2)};
  w->altCstrType = leg.altitudeType;
  if (leg.speedLimit != 0) w->spdCstr = cValueSlot{1, 0, leg.speedLimit};
  w->procValue = leg.tailInt4;
  w->procAngle = leg.finalReal;
  const cLatLon legFix = {leg.fixLatitude, leg.fixLongitude};
  // A leg that ends at its fix is placed there; one that starts from it keeps it as its reference and gets
  // its end from the path builder.
  if (EndsAtFix(legType)) w->fix = legFix;
  if (StartsFromFix(legType)) w->refFix = legFix;
  const double course = leg.course;
  auto atFix = [&](double magnetic) { return AddAngle360(magnetic, GetMagVar(legFix.lat, legFix.lon)); };
  auto navaidPosition = [&] {
    CopyText(w->navaidIdent, sizeof w->navaidIdent, leg.navaidIdent);
    NavaidPosNear(index < 0 ? wpts.Count() : index, &w->navaidPos, leg.navaidIdent);
  };

  switch (legType) {
    case kLegAF:
      CopyText(w->ident, sizeof w->ident, leg.fixIdent);
      CopyText(w->navaidIdent, sizeof w->navaidIdent, leg.navaidIdent);
      w->radius = leg.distance;
      w->legDist = leg.rho;
      w->arcSense = (leg.turnDirection == 1 || leg.theta < 0.0) ? 0 : 1;
      w->angle1 = course;
      w->angle2 = leg.theta;
      break;
    case kLegCA:
    case kLegVA:
      std::snprintf(w->ident, sizeof w->ident, "%d", leg.altitude1);
      w->course = AddAngle360(course, GetSimMagVar());
      break;
    case kLegCD:
    case kLegVD: {
      char ident[48];
      std::snprintf(ident, sizeof ident, "%s/%02d", leg.navaidIdent, static_cast<int>(leg.distance));
      CopyText(w->ident, sizeof w->ident, ident);
      navaidPosition();
      w->dmeDist = leg.distance;
      if ((legType == kLegCD && IsSidLeg(role)) || mode != kModeSid)
        w->course = course;
      else
        w->course = AddAngle360(course, GetMagVar(w->navaidPos.lat, w->navaidPos.lon));
      break;
    }
    case kLegCF:
    case kLegFA:
    case kLegFM:
      CopyText(w->ident, sizeof w->ident, legType == kLegFM ? "MANUAL" : leg.fixIdent);
      w->course = atFix(course);
      break;
    case kLegCI:
    case kLegVI:
      CopyText(w->ident, sizeof w->ident, "INTCPT");
      w->course = course >= 360 ? 0.0 : course;
      break;
    case kLegCR:
    case kLegVR: {
      const int theta = static_cast<int>(leg.theta);
      std::snprintf(w->ident, sizeof w->ident, "%.10s%03d", leg.fixIdent[0] ? leg.fixIdent : leg.navaidIdent,
                    theta);
      navaidPosition();
      if (legType == kLegCR) {
        w->course = course;
        w->radial = leg.theta;
      } else {
        const double variation = GetMagVar(w->navaidPos.lat, w->navaidPos.lon);
        w->refCourse = leg.theta;
        w->course = AddAngle360(course, variation);
        w->radial = AddAngle360(leg.theta, variation);
      }
      break;
    }
    case kLegDF:
    case kLegTF:
      CopyText(w->ident, sizeof w->ident, leg.fixIdent);
      CopyText(w->proc, sizeof w->proc, text);
      w->course = atFix(course);
      break;
    case kLegFC:
      CopyText(w->ident, sizeof w->ident, leg.fixIdent);
      w->refCourse = atFix(course);
      w->dmeDist = leg.distance;
      break;
    case kLegFD:
      CopyText(w->ident, sizeof w->ident, leg.fixIdent);
      w->dmeDist = leg.rho;
      w->refCourse = atFix(course);
      navaidPosition();
      break;
    case kLegHF:
    case kLegHM:
      // A racetrack on its inbound course, flown until the pilot leaves it; the HM is the missed approach's.
      CopyText(w->ident, sizeof w->ident, leg.fixIdent);
      w->dmeDist = leg.distance;
      w->course = atFix(course);
      break;
    case kLegIF:
      CopyText(w->ident, sizeof w->ident, leg.fixIdent);
      CopyText(w->proc, sizeof w->proc, text);
      break;
    case kLegRF:
      CopyText(w->ident, sizeof w->ident, leg.fixIdent);
      CopyText(w->navaidIdent, sizeof w->navaidIdent, leg.navaidIdent);
      w->radius = leg.rho;
      break;
    case kLegVM:
      CopyText(w->ident, sizeof w->ident, "MANUAL");
      w->course = AddAngle360(course, GetSimMagVar());
      break;
    default:
      break;
  }
  Place(w, index, false);
  LogLine(g_fmgsLog, "FP change: WPT1 added: %d, [%s] proc [%s].\n", role, w->ident, text);
  return 0;
}

void cFlightPlan::InsertDiscontinuitiesAfterManualLegs() {
  for (int i = 0; i < wpts.Count(); ++i) {
    const int type = wpts.At(i)->legType;
    if (type != kLegFM && type != kLegVM) continue;
    int next = i + 1;
    const cFPWaypoint* w = RealWptAt(&next, 0, '+');
    if (!w || w->role == kRoleDiscontinuity) continue;
    cFPWaypoint* disc = NewWpt();
    disc->role = kRoleDiscontinuity;
    wpts.InsertAt(disc, next);
    i = next;
  }
}

bool cFlightPlan::InsertSid(cFlightPlan* source, int sidIndex, int transIndex) {
  cNavDatabase* db = owner ? &owner->NavDb() : nullptr;
  const bool transition = sidIndex == -1;
  const char* icao = AirportIdent(origin);
  ProcRead proc;
  std::unique_lock<std::recursive_mutex> dbLock;
  if (db) dbLock = db->Lock();
  if (!ReadHeader(db, icao, transition ? transIndex : sidIndex, &proc)) {
    LogLine(g_fmgsLog, "next_proc error 2.\n");
    return false;
  }
  const cNavProcedure& h = proc.header;
  if (transition) {
    if (std::strcmp(origin->sidTrans, h.runway) == 0) return false;
  } else {
    if (std::strcmp(origin->sid, h.name) == 0) return false;
    DeleteRole(kRoleSid);
    origin->sid[0] = '\0';
  }
  DeleteRole(kRoleSidTrans);
  origin->sidTrans[0] = '\0';
  const char* name = transition ? h.runway : h.name;
  CopyText(transition ? source->origin->sidTrans : source->origin->sid, 20, name);
  const char* text = std::strcmp(name, "NONE") == 0 ? "" : name;

  std::vector<ProcRead> parts;
  parts.push_back(proc);
  const char type = h.routeType[0];
  if (!transition && (type == '1' || type == '4')) {
    ProcRead common;
    const int found =
        FindPart(db, icao, h, type == '1' ? '2' : '5', origin->RunwayDesignator(), true, &common);
    if (found == 2) {
      LogLine(g_fmgsLog, type == '1' ? "next_proc error 3.\n" : "next_proc error 4.\n");
      return false;
    }
    if (found == 0) parts.push_back(common);
  }
  for (ProcRead& part : parts) ReadLegs(db, icao, &part, nullptr);
  const int role = transition ? kRoleSidTrans : kRoleSid;

  for (const ProcRead& part : parts) {
    const int n = static_cast<int>(part.legs.size());
    for (int i = 0; i < n; ++i) {
      const cNavProcLeg& leg = part.legs[i];
      if (i == 0 && leg.legType == kLegIF) continue;
      if (transition && i == 0) {
        const int lastSid = IndexOfRole(kRoleSid, true);
        if (lastSid >= 0 && std::strcmp(wpts.At(lastSid)->ident, leg.fixIdent) == 0) continue;
      }
      const char* code = NavLegTypeCode(leg.legType);
      if (i == n - 1 && leg.fixIdent[0]) {
        // The part ends where the plan already goes: at a waypoint of the en-route part.
        int end = IndexOfRole(kRoleApproach, false);
        if (end < 0) end = IndexOfDestination();
        if (end < 0) end = wpts.Count() + 1;
        // Only where the route goes on right after the part: the same fix further along is another visit
        // (a transition starts from the SID's last fix, whatever the route does later).
        const int join = FindJoin(leg.fixIdent, end - 1, "sav error 02.\n");
        int next = IndexForProcLeg(role, kModeSid);
        if (join >= 0 && LegWptAt(&next, '+') && next == join) continue;
        if (transition) code = "TF";
      }
      AddProcLeg(leg, code, role, kModeSid, text);
    }
  }
  InsertDiscontinuitiesAfterManualLegs();
  LogLine(g_fmgsLog, "FP change: SID added: [%s] @ [%s].\n", h.name, h.runway);
  ResetWptFlags();
  return true;
}

bool cFlightPlan::SelectNoSid(cFlightPlan* source) {
  if (!source->origin->runwaySet) return false;
  DeleteRole(kRoleSid);
  DeleteRole(kRoleSidTrans);
  origin->sid[0] = '\0';
  origin->sidTrans[0] = '\0';
  CopyText(source->origin->sid, sizeof source->origin->sid, "NONE");
  ResetWptFlags();
  return true;
}

bool cFlightPlan::InsertArrivalProc(cFlightPlan* source, int procIndex, int role, const char* text) {
  cNavDatabase* db = owner ? &owner->NavDb() : nullptr;
  const char* icao = AirportIdent(destination);
  if (!text) text = "";
  ProcRead proc;
  std::unique_lock<std::recursive_mutex> dbLock;
  if (db) dbLock = db->Lock();
  if (!ReadHeader(db, icao, procIndex, &proc)) {
    LogLine(g_fmgsLog, "next_proc error 5.\n");
    return false;
  }
  const cNavProcedure& h = proc.header;
  // A STAR goes in front of the destination, a transition in front of the STAR or the approach: without
  // them there is nothing to join and the plan stays as it is.
  const bool noPlace = role == kRoleStar ? IndexOfDestination() < 0
                       : role == kRoleStarTrans
                           ? IndexOfRole(kRoleStar, false) <= 0 && IndexOfRole(kRoleApproach, false) < 0
                           : false;
  if (noPlace) {
    LogLine(g_fmgsLog, "No place to join [%s/%s]: %d refused.\n", h.name, h.runway, role);
    return false;
  }
  DeleteRole(kRoleApproachVia);
  source->destination->appVia[0] = '\0';
  if (cFPWaypoint* dest = DestinationWpt()) dest->legType = kLegTF;

  std::vector<ProcRead> parts;
  parts.push_back(proc);
  if (role == kRoleApproach) {
    DeleteRole(kRoleApproach);
    DeleteRole(kRoleMissedApproach);
    CopyText(source->destination->approach, sizeof source->destination->approach, text);
  } else if (role == kRoleStar) {
    DeleteRole(kRoleStar);
    DeleteRole(kRoleStarTrans);
    source->destination->starTrans[0] = '\0';
    CopyText(source->destination->star, sizeof source->destination->star, h.name);
    const char type = h.routeType[0];
    if (type == '2' || type == '5') {
      ProcRead runwayPart;
      const int found =
          FindPart(db, icao, h, type == '2' ? '3' : '6', destination->RunwayDesignator(), false, &runwayPart);
      if (found == 2) {
        LogLine(g_fmgsLog, type == '2' ? "next_proc error 6.\n" : "next_proc error 7.\n");
        return false;
      }
      if (found == 0) parts.push_back(runwayPart);
    }
  } else if (role == kRoleStarTrans) {
    DeleteRole(kRoleStarTrans);
    CopyText(source->destination->starTrans, sizeof source->destination->starTrans, text);
  }
  for (ProcRead& part : parts) ReadLegs(db, icao, &part, "next_item error 21.\n");

  std::vector<const cNavProcLeg*> legs;
  for (const ProcRead& part : parts)
    for (const cNavProcLeg& leg : part.legs) legs.push_back(&leg);
  size_t first = 0;

  if (role == kRoleStarTrans) {
    if (legs.empty()) {
      LogLine(g_fmgsLog, "next_item error 01.\n");
      return false;
    }
    // Joined to the en-route part where its first fix already stands; otherwise it follows a discontinuity.
    const int at = IndexForProcLeg(role, kModeStarTrans);
    const int join = FindJoin(legs[0]->fixIdent, at - 1, nullptr);
    if (join >= 0) {
      for (int k = at - 1; k > join; --k) DeleteWpt(k, false);
      first = 1;
    } else if (at == 0 || wpts.At(at - 1)->role != kRoleDiscontinuity) {
      NewMarkerWpt(at, kRoleDiscontinuity);
    }
    // The last leg that reaches the STAR's first fix is the STAR's own.
    const cFPWaypoint* star = WptAt(IndexOfRole(kRoleStar, false));
    if (star && legs.size() > first && std::strcmp(legs.back()->fixIdent, star->ident) == 0) legs.pop_back();
  } else if (role == kRoleStar && !legs.empty()) {
    const int end = IndexForProcLeg(role, kModeStar);
    // A STAR that ends at the approach's first fix joins the approach there: the fix is not added twice.
    const cFPWaypoint* approach = WptAt(end);
    if (approach && approach->role == kRoleApproach && legs.size() > 1 &&
        std::strcmp(legs.back()->fixIdent, approach->ident) == 0)
      legs.pop_back();
    const int join = FindJoin(legs[0]->fixIdent, end - 1, nullptr);
    if (join >= 0) {
      for (int k = end - 1; k > join; --k) DeleteWpt(k, false);
      first = 1;
    } else if (IndexOfRole(kRoleStarTrans, false) < 0 &&
               (end == 0 || wpts.At(end - 1)->role != kRoleDiscontinuity)) {
      NewMarkerWpt(end, kRoleDiscontinuity);
    }
  }

  if (role == kRoleApproach && !legs.empty()) {
    // An approach that starts at the fix where the STAR ends keeps that fix once, as its own first one.
    const int at = IndexForProcLeg(role, kModeApproach);
    const cFPWaypoint* before = WptAt(at - 1);
    if (before && (before->role == kRoleStar || before->role == kRoleStarTrans) &&
        std::strcmp(before->ident, legs[0]->fixIdent) == 0)
      DeleteWpt(at - 1, false);
  }
  const cLatLon threshold = role == kRoleApproach
                                ? ApproachThreshold(db, icao, *destination, h.runway, DestinationWpt())
                                : cLatLon{kUnsetPosition, kUnsetPosition};
  bool missed = false;
  for (size_t i = first; i < legs.size(); ++i) {
    const cNavProcLeg& leg = *legs[i];
    int legRole = role;
    int mode = role == kRoleApproach ? kModeApproach : role == kRoleStar ? kModeStar : kModeStarTrans;
    if (role == kRoleApproach && !missed) {
      const int t = leg.legType;
      if (EndsAtFix(t) && std::fabs(leg.fixLatitude - threshold.lat) < kThresholdMatch &&
          std::fabs(leg.fixLongitude - threshold.lon) < kThresholdMatch) {
        missed = true;
        continue;
      }
    }
    if (missed) {
      legRole = kRoleMissedApproach;
      mode = kModeMissed;
    }
    AddProcLeg(leg, NavLegTypeCode(leg.legType), legRole, mode, text);
  }
  InsertDiscontinuitiesAfterManualLegs();
  LogLine(g_fmgsLog, "FP change: STAR added: [%s] @ [%s/%s]; %d. %d.\n", h.name, text, h.runway, role,
          procIndex);
  ResetWptFlags();
  return true;
}

bool cFlightPlan::InsertApproachVia(bool reinsert, cFlightPlan* source, int viaIndex) {
  if (viaIndex == -1 && !reinsert) return false;
  DeleteRole(kRoleApproachVia);
  if (reinsert) {
    CopyText(source->destination->appVia, sizeof source->destination->appVia, "NO VIA");
    return true;
  }
  cNavDatabase* db = owner ? &owner->NavDb() : nullptr;
  const char* icao = AirportIdent(destination);
  ProcRead proc;
  std::unique_lock<std::recursive_mutex> dbLock;
  if (db) dbLock = db->Lock();
  const bool header = ReadHeader(db, icao, viaIndex, &proc);
  if (header) ReadLegs(db, icao, &proc, "next_item error 22.\n");
  if (!header || proc.legs.empty()) {
    LogLine(g_fmgsLog, "Error setting appr_via: [%s,%d].\n", header ? proc.header.runway : "", viaIndex);
    return false;
  }
  const cNavProcLeg& firstLeg = proc.legs.front();

  // Where the via starts: the last waypoint with its first fix, searching back from the last STAR leg
  // (before the go-around phase, from the last en-route waypoint when there is no STAR).
  // A STAR whose fixes all merged into the route and the approach keeps no leg: its transition, which
  // lies after the en-route part, is then where the arrival ends.
  int from = IndexOfRole(kRoleStar, true);
  if (from < 0) from = IndexOfRole(kRoleStarTrans, true);
  if (from < 0 && FlightPhaseOf() < 6) from = IndexOfRole(kRoleEnRoute, true);
  const int join = FindJoin(firstLeg.fixIdent, from, "sav error 01.\n");
  const int approach = IndexOfRole(kRoleApproach, false);
  int end = approach >= 0 ? approach : IndexOfDestination();
  if (end < 0) end = wpts.Count();
  size_t first = 0;
  int index;
  if (join >= 0) {
    for (int k = end - 1; k > join; --k) DeleteWpt(k, false);
    index = join + 1;
    first = 1;
  } else {
    // Not on the route: the via goes in front of the approach, after a discontinuity.
    index = end;
    if (index == 0 || wpts.At(index - 1)->role != kRoleDiscontinuity) {
      NewMarkerWpt(index, kRoleDiscontinuity);
      ++index;
    }
  }
  const cFPWaypoint* approachWpt = FirstApproachWpt();
  const char* approachFix = approachWpt ? approachWpt->ident : "";
  bool joinsApproach = false;
  for (size_t i = first; i < proc.legs.size(); ++i) {
    const cNavProcLeg& leg = proc.legs[i];
    if (approachWpt && std::strcmp(leg.fixIdent, approachFix) == 0) {
      joinsApproach = true;  // the approach's own first fix ends the via
      break;
    }
    const int before = wpts.Count();
    AddProcLeg(leg, NavLegTypeCode(leg.legType), kRoleApproachVia, index, proc.header.runway);
    if (wpts.Count() > before) ++index;
  }
  if (!joinsApproach && approachWpt) NewMarkerWpt(index, kRoleDiscontinuity);
  CopyText(source->destination->appVia, sizeof source->destination->appVia, proc.header.runway);
  InsertDiscontinuitiesAfterManualLegs();
  LogLine(g_fmgsLog, "FP change: APPR added: [%s] #%d at [%s].\n", proc.header.runway, viaIndex,
          join >= 0 ? wpts.At(join)->ident : "");
  ResetWptFlags();
  return true;
}

bool cFlightPlan::ClearArrival(cFlightPlan* source) {
  for (int role : {kRoleApproach, kRoleMissedApproach, kRoleStar, kRoleStarTrans, kRoleApproachVia})
    DeleteRole(role);
  destination->approach[0] = '\0';
  destination->star[0] = '\0';
  destination->starTrans[0] = '\0';
  source->destination->appVia[0] = '\0';
  ResetWptFlags();
  return true;
}
