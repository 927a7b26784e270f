/*
 * Lays out small flight plans leg by leg, runs the lateral path builder over them and draws the
 * resulting pieces as a picture. Build resets the world, appends legs with Add, closes the plan
 * with Finish and calls FPUpdate, which fills in the straight and arc pieces. DistanceToPiece,
 * PiecePoints and DrawPlanPng then read those pieces without changing them. Successive samples
 * share the hub and its active plan, so a returned active plan is refilled by the next Build.
 */
#include "tools/pathplot/sample_plans.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fmgs/path/path_geometry.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/navdata/nav_records.h"
#include "platform/draw/canvas.h"
#include "platform/draw/png_image.h"
#include "platform/draw/text_format.h"
#include "fmgs/frame/module_frame.h"
#include "platform/os/paths.h"

using guidance::Bearing;
using guidance::Move;

namespace path_samples {

namespace {
const cLatLon kOrigin = {50.0333, 8.5706};
const cLatLon kNavaid = {50.0536, 8.6375};
const cLatLon kUnset = {kUnsetPosition, kUnsetPosition};

// The returned pointer relies on the new leg being the last one: the insert position counts from 1
// and WptAt from 0, so the third leg goes in at 3 and is read back at 2.
cFPWaypoint* Add(cFlightPlan* p, const char* ident, const cLatLon& at, int type, int role, double course = 0.0) {
  p->AddLegWpt(ident, at, p->WptCount() + 1, type, role, 0, course);
  cFPWaypoint* w = p->WptAt(p->WptCount() - 1);
  w->course = course;
  return w;
}
// Call this once, after the last leg, because the end marker is appended behind whatever is there.
// It also resets toIndex to the leg after the origin.
void Finish(cFlightPlan* p) {
  p->NewMarkerWpt(p->WptCount() + 1, kRoleEndOfPlan);
  p->origin->airportSet = 1;
  p->destination->airportSet = 1;
  p->inUse = 1;
  p->toIndex = 1;
}
double Var(const cLatLon& p) { return GetMagVar(p.lat, p.lon); }
}  // namespace

const std::vector<Sample>& AllSamples() {
  static const std::vector<Sample> all = {Sample::kDeparture,      Sample::kHold,     Sample::kDmeArc,
                                          Sample::kProcedureTurn, Sample::kDirectTo, Sample::kOffset,
                                          Sample::kRoute,         Sample::kOverfly};
  return all;
}

const char* Name(Sample s) {
  switch (s) {
    case Sample::kDeparture:
      return "departure";
    case Sample::kHold:
      return "hold";
    case Sample::kDmeArc:
      return "dme_arc";
    case Sample::kProcedureTurn:
      return "procedure_turn";
    case Sample::kDirectTo:
      return "direct_to";
    case Sample::kOffset:
      return "offset";
    case Sample::kRoute:
      return "route";
    case Sample::kOverfly:
      return "overfly";
  }
  return "?";
}

// The folder and frame timer are set before the hub is created, so both are in place for its
// constructor. The phase hook reads the member at call time and nav_ gets the address of services,
// so later changes to either need no rebinding.
SampleWorld::SampleWorld(const std::string& documents) : panel_(ImportTable) {
  os::SetDocumentsFolder(documents);
  root_.frameTimer = &timer_;
  hub_ = new cFMGC_Data(&root_);
  hub_->hooks.flightPhase = [this](const cFMGC_Data&) { return phase; };
  nav_ = std::make_unique<cLNav>(hub_, &services);
}

SampleWorld::~SampleWorld() {
  nav_.reset();
  delete hub_;
  root_.frameTimer = nullptr;
}

void SampleWorld::SetAircraft(const cLatLon& p) {
  for (cFMGC_Position& pos : hub_->positions) {
    pos.fmgcLat = p.lat;
    pos.fmgcLon = p.lon;
  }
}

// Replaces whatever the plan held and closes it with Finish, but does not run FPUpdate; that is
// left to the caller. The origin test comes first, so a single point becomes an origin without a
// destination.
cFlightPlan* SampleWorld::BuildRoute(const std::vector<cLatLon>& points, cFlightPlan* p) {
  if (!p) p = hub_->activePlan();
  p->ClearWpts();
  char name[24];
  for (size_t i = 0; i < points.size(); ++i) {
    std::snprintf(name, sizeof name, "R%03zu", i);
    const int role = i == 0 ? kRoleOrigin : i + 1 == points.size() ? kRoleDestination : kRoleEnRoute;
    Add(p, name, points[i], i == 0 ? kLegIF : kLegTF, role);
  }
  Finish(p);
  return p;
}

cFlightPlan* SampleWorld::Build(Sample s) {
  cFlightPlan* p = hub_->activePlan();
  p->ClearWpts();
  // Assigning in place keeps the address nav_ was given and wipes the settings of a previous
  // sample, offset included.
  services = Services();
  phase = 3;
  services.speed = 250.0;
  SetAircraft(Move(kOrigin, 0.0, 3.0));
  switch (s) {
    case Sample::kDeparture: {
      phase = 2;
      services.speed = 220.0;
      SetAircraft(kOrigin);
      p->origin->runwaySet = 1;
      p->origin->runway.latitude = 50.0405f;
      p->origin->runway.longitude = 8.5865f;
      p->origin->runway.course = 249;
      p->origin->runway.length = 13123;
      p->origin->runway.elevation = 364;
      Add(p, "EDDF", kOrigin, kLegIF, kRoleOrigin);
      Add(p, "1500", kUnset, kLegCA, kRoleSid, 249.0)->altCstr1 = cFlaggedValue{1, 0, 1500.0};
      cFPWaypoint* vd = Add(p, "FFM/06", kUnset, kLegVD, kRoleSid, 200.0);
      vd->navaidPos = kNavaid;
      vd->dmeDist = 6.0;
      cFPWaypoint* cr = Add(p, "FFM150", kUnset, kLegCR, kRoleSid, 130.0);
      cr->navaidPos = kNavaid;
      cr->radial = 150.0;
      // Ends where it meets the course line of the next leg, so the CF leg has to follow directly.
      Add(p, "INTCPT", kUnset, kLegVI, kRoleSid, 70.0);
      Add(p, "CFX", Move(kNavaid, 120.0, 9.0), kLegCF, kRoleSid, 40.0);
      // CFX lies 9 NM from the navaid on bearing 120 and this course is at right angles to that,
      // so 14 NM is reached after about 10.7 NM (root of 196 - 81), variation aside.
      cFPWaypoint* cd = Add(p, "FFM/14", kUnset, kLegCD, kRoleSid, 30.0);
      cd->navaidPos = kNavaid;
      cd->dmeDist = 14.0;
      cFPWaypoint* vr = Add(p, "FFM040", kUnset, kLegVR, kRoleSid, 300.0);
      vr->navaidPos = kNavaid;
      vr->radial = 40.0;
      Add(p, "INTCPT", kUnset, kLegCI, kRoleSid, 250.0);
      Add(p, "CFY", Move(kNavaid, 330.0, 14.0), kLegCF, kRoleSid, 300.0);
      Add(p, "NORTH", Move(kNavaid, 330.0, 30.0), kLegTF, kRoleEnRoute);
      Add(p, "DEST", Move(kNavaid, 330.0, 60.0), kLegTF, kRoleDestination);
      break;
    }
    case Sample::kHold: {
      Add(p, "ORIG", kOrigin, kLegIF, kRoleOrigin);
      const cLatLon a = Move(kOrigin, 0.0, 12.0);
      Add(p, "HOLDF", a, kLegTF, kRoleEnRoute);
      cFPWaypoint* h = Add(p, "HOLDF", a, kLegHF, kRoleEnRoute, 0.0);
      h->dmeDist = 4.0;
      Add(p, "EAST", Move(a, 60.0, 15.0), kLegTF, kRoleEnRoute);
      Add(p, "DEST", Move(a, 60.0, 40.0), kLegTF, kRoleDestination);
      break;
    }
    case Sample::kDmeArc: {
      Add(p, "ORIG", kOrigin, kLegIF, kRoleOrigin);
      // The arc's fixes are placed by true bearing, but angle1 and angle2 are magnetic. With a
      // variation of 3, ARCST would sit at true 93 while angle1 stays 90.
      const double v = Var(kNavaid);
      Add(p, "ARCST", Move(kNavaid, 90.0 + v, 10.0), kLegTF, kRoleEnRoute);
      cFPWaypoint* af = Add(p, "ARCEND", Move(kNavaid, 180.0 + v, 10.0), kLegAF, kRoleEnRoute);
      af->centre = kNavaid;
      af->radius = 10.0;
      af->arcSense = 1;
      af->angle1 = 90.0;
      af->angle2 = 180.0;
      Add(p, "WEST", Move(kNavaid, 240.0, 25.0), kLegTF, kRoleEnRoute);
      Add(p, "DEST", Move(kNavaid, 240.0, 50.0), kLegTF, kRoleDestination);
      SetAircraft(Move(kOrigin, Bearing(kOrigin, Move(kNavaid, 90.0 + v, 10.0)), 2.0));
      break;
    }
    case Sample::kProcedureTurn: {
      Add(p, "ORIG", kOrigin, kLegIF, kRoleOrigin);
      const cLatLon fix = Move(kOrigin, 90.0, 15.0);
      Add(p, "PTFIX", fix, kLegTF, kRoleEnRoute);
      cFPWaypoint* pi = Add(p, "PTFIX", fix, kLegPI, kRoleApproach, 45.0);
      pi->radius = 2.0;
      Add(p, "FINAL", Move(fix, 270.0, 8.0), kLegCF, kRoleApproach, 270.0);
      Add(p, "DEST", Move(fix, 270.0, 12.0), kLegTF, kRoleDestination);
      break;
    }
    case Sample::kDirectTo: {
      const cLatLon tp = Move(kOrigin, 0.0, 20.0);
      Add(p, "ORIG", kOrigin, kLegIF, kRoleOrigin);
      Add(p, "T-P", tp, kLegIF, kRoleEnRoute, 0.0);
      Add(p, "TARGT", Move(tp, 120.0, 6.0), kLegDF, kRoleEnRoute);
      Add(p, "SOUTH", Move(tp, 150.0, 25.0), kLegTF, kRoleEnRoute);
      Add(p, "DEST", Move(tp, 150.0, 50.0), kLegTF, kRoleDestination);
      p->toIndex = 2;
      SetAircraft(tp);
      break;
    }
    case Sample::kOverfly: {
      // The TO waypoint flown over: the turn starts at the fix and joins the next leg's line.
      Add(p, "ORIG", kOrigin, kLegIF, kRoleOrigin);
      const cLatLon fix = Move(kOrigin, 0.0, 8.0);
      Add(p, "OVFLY", fix, kLegTF, kRoleEnRoute)->overfly = 1;
      Add(p, "EAST", Move(fix, 70.0, 8.0), kLegTF, kRoleEnRoute);
      Add(p, "DEST", Move(fix, 70.0, 14.0), kLegTF, kRoleDestination);
      break;
    }
    case Sample::kOffset:
    case Sample::kRoute: {
      std::vector<cLatLon> pts = {kOrigin};
      // Ten courses of 12 NM give eleven points, R000 to R010. Repeated courses leave fixes
      // without a turn between those with one, and the offset below needs indexes 2 and 9 to
      // exist.
      const double courses[] = {0.0, 20.0, 20.0, 50.0, 50.0, 30.0, 30.0, 80.0, 80.0, 60.0};
      for (double c : courses) pts.push_back(Move(pts.back(), c, 12.0));
      BuildRoute(pts, p);
      break;
    }
  }
  // Predicted speeds as the predictions would give them, so that the turns have their real size.
  const double speed = s == Sample::kDeparture ? 200.0 : 250.0;
  for (cFPWaypoint* w : p->wpts) w->predTas = w->predGs = speed;
  // BuildRoute has already finished the offset and route samples; a second Finish would append
  // another end marker.
  if (s != Sample::kHold && s != Sample::kOffset && s != Sample::kRoute && s != Sample::kDirectTo) Finish(p);
  if (s == Sample::kHold) Finish(p);
  if (s == Sample::kDirectTo) {
    Finish(p);
    // Finish has just set this to 1; index 2 is TARGT, behind ORIG and T-P.
    p->toIndex = 2;
  }
  nav_->FPUpdate(p, false);
  nav_->FPUpdate(p, false);
  // The offset plan starts as a copy of the finished route. tmpyOpen, planInUse and offsetOn are
  // switched for its one update and then put back, so later updates of the active plan run without
  // the offset.
  if (s == Sample::kOffset) {
    cFlightPlan* off = hub_->offsetPlan();
    off->CopyFrom(*p);
    services.offsetOn = true;
    services.offset = {2, 30, false, p->WptAt(2)->id, p->WptAt(9)->id};
    hub_->tmpyOpen = 1;
    hub_->planInUse = off;
    nav_->FPUpdate(off, false);
    hub_->tmpyOpen = 0;
    hub_->planInUse = p;
    services.offsetOn = false;
    return off;
  }
  return p;
}

// A point is abeam an arc when turning from the start to its bearing takes no more than the arc's
// sweep. For a right arc from 350 to 020 the sweep is 30: bearing 010 needs 20 and is abeam, while
// 040 needs 50 and falls through to the ends, as does a point before or beyond a straight piece.
double DistanceToPiece(const cPathSegment& s, const cLatLon& p) {
  using namespace guidance;
  if (s.kind == cPathSegment::kStraight) {
    const double along = AlongTrack(p, s.start, s.course);
    if (along >= 0.0 && along <= s.length) return std::fabs(CrossTrack(p, s.start, s.course));
  } else if (TurnAngle(s.startBearing, Bearing(s.centre, p), s.direction) <=
             TurnAngle(s.startBearing, s.endBearing, s.direction)) {
    return std::fabs(Distance(s.centre, p) - s.radius);
  }
  return std::min(Distance(p, s.start), Distance(p, s.end));
}

std::vector<cLatLon> PiecePoints(const cPathSegment& s) {
  if (s.kind == cPathSegment::kStraight) return {s.start, s.end};
  const double sweep = guidance::TurnAngle(s.startBearing, s.endBearing, s.direction);
  // A sweep of 100 gives 33 steps of 3.03 degrees; a sweep of 4 would give one, and the minimum of
  // 2 keeps it from being drawn as a bare chord.
  const int steps = std::max(2, static_cast<int>(sweep / 3.0));
  std::vector<cLatLon> points = {s.start};
  for (int i = 1; i <= steps; ++i) {
    const double b = s.direction ? s.startBearing + sweep * i / steps : s.startBearing - sweep * i / steps;
    // The last point is the stored end, not a computed one, so rounding leaves no gap to the next
    // piece.
    points.push_back(i == steps ? s.end : Move(s.centre, b, s.radius));
  }
  return points;
}

// Returns false when no waypoint has a usable fix, the canvas is not valid or the file cannot be
// written. Bounds are gathered first because the scale depends on them; names are drawn after the
// lines so they stay on top.
bool DrawPlanPng(const cFlightPlan& plan, const std::string& title, const std::string& hostPath, int size) {
  // Local plane in NM around the plan's pieces.
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  const cLatLon* ref = nullptr;
  for (const cFPWaypoint* w : plan.wpts)
    if (w->fix.lat > -200.0) {
      ref = &w->fix;
      break;
    }
  if (!ref) return false;
  // k shortens degrees of longitude to the latitude of the reference fix: at 50 degrees north it
  // is 0.643, so one degree is 38.6 NM instead of 60.
  const double lat0 = ref->lat, lon0 = ref->lon, k = std::cos(lat0 * kPi / 180.0);
  auto X = [&](const cLatLon& p) { return (p.lon - lon0) * 60.0 * k; };
  auto Y = [&](const cLatLon& p) { return (p.lat - lat0) * 60.0; };
  auto grow = [&](const cLatLon& p) {
    if (p.lat < -200.0 || !std::isfinite(p.lat)) return;
    minX = std::min(minX, X(p)), maxX = std::max(maxX, X(p));
    minY = std::min(minY, Y(p)), maxY = std::max(maxY, Y(p));
  };
  for (const cFPWaypoint* w : plan.wpts) {
    grow(w->fix);
    for (const cPathSegment& s : w->segs) grow(s.start), grow(s.end);
    for (const cPathSegment& s : w->transition.segs) grow(s.start), grow(s.end);
  }
  // At least 1 NM, so coinciding points do not cause a division by zero.
  const double span = std::max({maxX - minX, maxY - minY, 1.0});
  // Leaves 40 pixels on each side: size 900 and a span of 82 NM give 10 pixels per NM.
  const double scale = (size - 80) / span;
  auto P = [&](const cLatLon& p) {
    return draw::PointF{static_cast<float>(40 + (X(p) - minX) * scale + ((span - (maxX - minX)) * scale) / 2),
                        static_cast<float>(size - 40 - (Y(p) - minY) * scale - ((span - (maxY - minY)) * scale) / 2)};
  };
  draw::Canvas canvas(size, size);
  if (!canvas.IsValid()) return false;
  canvas.BeginDraw();
  canvas.Clear(draw::Color::FromArgb(0xFF101820));
  const draw::Color legColour = draw::Color::FromArgb(0xFF30E030);
  const draw::Color turnColour = draw::Color::FromArgb(0xFFFF40FF);
  const draw::Color fixColour = draw::Color::FromArgb(0xFFFFFFFF);
  auto piece = [&](const cPathSegment& s, draw::Color c) {
    const std::vector<cLatLon> points = PiecePoints(s);
    for (size_t i = 1; i < points.size(); ++i) canvas.DrawLine(P(points[i - 1]), P(points[i]), c, 2.0f);
  };
  for (const cFPWaypoint* w : plan.wpts) {
    for (const cPathSegment& s : w->segs) piece(s, legColour);
    if (w->transition.kind)
      for (const cPathSegment& s : w->transition.segs) piece(s, turnColour);
  }
  draw::TextFormat label("DejaVu Sans", 13.0f);
  for (const cFPWaypoint* w : plan.wpts) {
    if (w->legType == 0 || w->fix.lat < -200.0) continue;
    const draw::PointF c = P(w->fix);
    canvas.DrawEllipse(c, 4.0f, 4.0f, fixColour, 1.5f);
    canvas.DrawText(w->ident, label, {c.x + 6.0f, c.y - 18.0f, c.x + 166.0f, c.y + 2.0f}, fixColour);
  }
  draw::TextFormat heading("DejaVu Sans", 18.0f, 700);
  canvas.DrawText(title, heading, {12.0f, 8.0f, static_cast<float>(size - 12), 38.0f}, fixColour);
  canvas.DrawText("leg paths green, transitions magenta; scale " + std::to_string(static_cast<int>(span)) + " NM",
                  label, {12.0f, static_cast<float>(size - 26), static_cast<float>(size - 12), static_cast<float>(size - 4)}, fixColour);
  canvas.EndDraw();
  return draw::WritePng(hostPath, canvas.Snapshot());
}

}  // namespace path_samples
