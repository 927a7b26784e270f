/*
 * Drives the prediction code through a whole flight on a virtual clock and plots the descent
 * profile held in the plan. MakePlan and EnterPerf have to come before a FlightSim is constructed,
 * because its constructor reads the plan's distance and block fuel. FlightSim::Step then moves a
 * simple aircraft, writes its state to the panel store and the hub, drops passed waypoints and
 * calls PredWorld::Pass, which runs the predictions on those values. DrawRefProfilePng reads the
 * plan without changing it.
 */
#include "tools/predplot/pred_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fmgs/frame/module_frame.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/predictions.h"
#include "fmgs/plan/perf_init_data.h"
#include "platform/draw/canvas.h"
#include "platform/draw/png_image.h"
#include "platform/draw/text_format.h"
#include "platform/os/paths.h"

namespace pred_samples {

PredWorld::PredWorld(const std::string& documents) : panel_(ImportTable) {
  os::SetDocumentsFolder(documents);
  root_.frameTimer = &timer_;
  root_.adiru = &adiru_;
  hub_ = new cFMGC_Data(&root_);
  root_.fmgcData = hub_;
  hub_->adiruInUse = &adiru_;
  ctx_ = new cPerfContext(&root_);
  hub_->perfContext = ctx_;
  for (cFlightPlan* p : hub_->plans) ctx_->ResetISA(p);
  InstallPredictionHooks(hub_, ctx_);
  // The empty hook leaves hub->aircraft as FlightSim::Step writes it. It is set after
  // InstallPredictionHooks so that it is the one that stays.
  hub_->hooks.filterAircraftState = [](cFMGC_Data&) {};
  timer_.previous = 0.0;
}

PredWorld::~PredWorld() {
  hub_->perfContext = nullptr;
  delete ctx_;
  delete hub_;
  root_.fmgcData = nullptr;
  root_.frameTimer = nullptr;
  root_.adiru = nullptr;
}

cFlightPlan* PredWorld::MakePlan(int n, double totalNm, double lat, double lon,
                                 const std::vector<DescentCstr>& cstrs) {
  cFlightPlan* p = plan();
  p->ClearWpts();
  // n waypoints between the ends make n + 1 legs: n = 4 over 500 NM gives 100 NM each.
  const double step = totalNm / (n + 1);
  // One leg in degrees of longitude along the parallel: 100 NM at latitude 45 is 100 / 60 / 0.707,
  // about 2.36.
  const double dlon = step / 60.0 / std::cos(lat * M_PI / 180.0);
  char ident[16];
  for (int i = 0; i <= n + 1; ++i) {
    const int role = i == 0 ? kRoleOrigin : i == n + 1 ? kRoleDestination : kRoleEnRoute;
    std::snprintf(ident, sizeof ident, "%s%d", i == 0 ? "ORIG" : i == n + 1 ? "DEST" : "W", i);
    p->AddLegWpt(ident, cLatLon{lat, lon + i * dlon}, p->WptCount() + 1, i == 0 ? kLegIF : kLegTF, role, 0,
                 90.0);
  }
  p->NewMarkerWpt(p->WptCount() + 1, kRoleEndOfPlan);
  // Summed backwards from the destination, which gets 0. The lengths are measured between the
  // fixes, so the origin's figure can differ slightly from totalNm.
  double toGo = 0.0;
  for (int i = n + 1; i >= 0; --i) {
    p->WptAt(i)->distToGo = toGo;
    if (i > 0) toGo += GreatCircleDistance(p->WptAt(i - 1)->fix, p->WptAt(i)->fix);
  }
  p->distToDest = p->WptAt(0)->distToGo;
  // The strict comparison keeps the earlier waypoint on a tie: with waypoints 200 and 100 NM from
  // the destination, a constraint at 150 goes to the one at 200. At least one en-route waypoint is
  // needed here, and a later constraint nearest to the same waypoint replaces the earlier one.
  for (const DescentCstr& c : cstrs) {
    cFPWaypoint* best = nullptr;
    for (int i = 1; i <= n; ++i)
      if (!best || std::fabs(p->WptAt(i)->distToGo - c.distToGo) < std::fabs(best->distToGo - c.distToGo))
        best = p->WptAt(i);
    best->altCstrType = c.type;
    best->altCstr1.value = c.altitude;
    best->altCstr1.set = 1;
    best->vertSegment = 4;
  }
  p->origin->airportSet = p->destination->airportSet = 1;
  p->inUse = 1;
  p->toIndex = 1;
  SetPosition(p->WptAt(0)->fix);
  return p;
}

void PredWorld::EnterPerf(int crzAlt, int blockKg) {
  cPerfInitData* r = plan()->perf;
  auto enter = [](cValueSlot* s, int v) {
    s->value = v;
    s->set = 1;
    s->computed = 0;
  };
  enter(&r->zfw, 60000);
  enter(&r->block, blockKg);
  enter(&r->costIndex, 30);
  enter(&r->crzAlt, crzAlt);
  enter(&r->v2, 150);
  enter(&r->accHeight, 1500);
}

void PredWorld::SetPosition(const cLatLon& at) {
  for (cFMGC_Position& pos : hub_->positions) {
    pos.fmgcLat = at.lat;
    pos.fmgcLon = at.lon;
  }
}

void PredWorld::Pass(double dt) {
  // Saved before the clock moves, so now - previous equals dt for the pass that follows.
  timer_.previous = timer_.now;
  timer_.now += dt;
  ctx_->UpdatePredictions();
}

// total_ is read once and stays fixed, while Step keeps rewriting the plan's distToDest. phases
// starts with one entry, so Step can call back() on it.
FlightSim::FlightSim(PredWorld* world, double tocNm, double todNm)
    : w_(world), total_(world->plan()->distToDest), toc_(tocNm), tod_(todNm) {
  fuelKg_ = world->plan()->perf->block.value;
  gauge::PanelStore& st = world->store();
  st.SetToken(60, 1.0);
  for (int token : {406, 445}) st.SetToken(token, 1.0);
  for (int token : {626, 645}) st.SetToken(token, 95.0);
  st.SetLVar("FMA_Latmode_act", 1.0);
  phases.push_back(0);
}

// Clock, motion, gauges and sequencing come first so that Pass sees values of the same moment.
// Returns false once a go-around has reached phase 6, or when parked for over 90 s in phase 0,
// about 30 s after the engines are shut down.
bool FlightSim::Step(double dt) {
  gauge::PanelStore& st = w_->store();
  cFMGC_Data* hub = w_->hub();
  cFlightPlan* plan = w_->plan();
  const int crz = plan->perf->crzAlt.value;
  const double toGo = total_ - flownNm;
  elapsed += dt;
  // The simulator's UTC clock from midnight: hours, minutes, seconds.
  st.SetToken(6, std::floor(elapsed / 3600.0));
  st.SetToken(7, std::floor(std::fmod(elapsed, 3600.0) / 60.0));
  st.SetToken(5, std::fmod(elapsed, 60.0));

  // Speeds and the vertical path of a simple airliner.
  if (landed_) {
    gs_ = std::max(0.0, gs_ - 3.0 * dt);
    if (gs_ == 0.0) {
      parkedFor_ += dt;
      if (parkedFor_ > 60.0) {
        st.SetToken(406, 0.0);
        st.SetToken(445, 0.0);
        for (int token : {626, 645}) st.SetToken(token, 0.0);
      }
    }
  } else if (!airborne_) {
    gs_ = std::min(160.0, gs_ + 3.0 * dt);
    cas_ = gs_;
    if (gs_ >= 150.0) {
      airborne_ = true;
      st.SetToken(60, 0.0);
    }
  } else {
    double target;
    // The climb ends at the cruise altitude wherever that is reached; toc_ feeds just the distance
    // gauge. 2500 ft/min makes about 41.7 ft for a dt of 1 s.
    if (toGo > tod_ && altitudeFt < crz) {
      target = std::min<double>(crz, altitudeFt + 2500.0 / 60.0 * dt);
      cas_ = altitudeFt < 10000 ? 250 : 300;
    } else if (toGo > tod_) {
      target = crz;
      cas_ = 280;
    } else {
      // Down a straight line from the T/D to 50 ft at the threshold.
      target = std::max(50.0, std::min(altitudeFt, 50.0 + (crz - 50.0) * toGo / tod_));
      cas_ = toGo > 40 ? 280 : toGo > 12 ? 250 : 140;
      st.SetLVar("MCDU_Early_DES", 1.0);
    }
    altitudeFt = target;
    gs_ = CasToTas(w_->ctx(), cas_, altitudeFt * 0.3048);
    if (goAroundAtNm > 0.0 && !wentAround_ && toGo < goAroundAtNm && w_->ctx()->flightPhase == 5) {
      wentAround_ = true;
      hub->vertActive = 18;
    }
    if (toGo <= 0.0) {
      landed_ = true;
      altitudeFt = plan->destination->airport.elevation;
      st.SetToken(60, 1.0);
      st.SetLVar("MCDU_Early_DES", 0.0);
    }
  }
  // Capping at total_ makes the distance to go exactly 0, which triggers the landing. After a
  // go-around the distance stands still, so no further waypoint is passed while phase 6 is
  // awaited.
  if (!wentAround_) flownNm = std::min(total_, flownNm + gs_ * dt / 3600.0);

  // The aircraft's gauges.
  st.SetLVar("TS_AP_DIST2TOC", std::max(0.0, toc_ - flownNm));
  st.SetLVar("MCDU_TOD2DEST_DIST", tod_);
  fuelKg_ -= (airborne_ && !landed_ ? 0.7 : 0.1) * dt;
  st.SetToken(791, fuelKg_ * 2.20462262);
  cADIRU_Device& unit = w_->adiru();
  unit.tas = gs_;
  hub->aircraft.cas = cas_;
  hub->aircraft.pressureAlt = altitudeFt;

  // Position and sequencing.
  const double rest = std::max(0.0, total_ - flownNm);
  plan->distToDest = rest;
  const int dest = plan->IndexOfDestination();
  if (dest > 0) {
    const cFPWaypoint* d = plan->WptAt(dest);
    // MakePlan runs due east, so the aircraft is put on the destination's parallel, rest NM to the
    // west.
    const double dlon = rest / 60.0 / std::cos(d->fix.lat * M_PI / 180.0);
    w_->SetPosition({d->fix.lat, d->fix.lon - dlon});
  }
  // A long dt can pass several waypoints, hence the loop. With 295 NM left a waypoint at 300 is
  // dropped and one at 200 stays; the destination is never removed.
  for (;;) {
    int index = 1;
    cFPWaypoint* next = plan->LegWptAt(&index, '+');
    if (!next || next->role == kRoleDestination || next->distToGo < rest) break;
    plan->DeleteWpt(index, false);
    plan->profileBuilt = 0;
  }
  // Read after sequencing, so a rebuild that follows a waypoint dropped in this step is counted.
  const int before = plan->profileBuilt;
  w_->Pass(dt);
  if (!before && plan->profileBuilt) ++referenceRebuilds;
  const int phase = w_->ctx()->flightPhase;
  if (phase != phases.back()) phases.push_back(phase);
  if (wentAround_ && phase == 6) return false;
  return !(landed_ && phase == 0 && parkedFor_ > 90.0);
}

bool DrawRefProfilePng(const cFlightPlan& plan, const std::string& title, const std::string& hostPath) {
  const cList<cProfilePoint>& ref = plan.refProfile;
  if (ref.Count() < 2) return false;
  const int width = 1200, height = 600, left = 70, right = 30, top = 50, bottom = 60;
  double maxDist = 0.0, maxAlt = 0.0;
  for (const cProfilePoint& p : ref) {
    maxDist = std::max(maxDist, p.dist);
    maxAlt = std::max<double>(maxAlt, p.alt);
  }
  // Rounded up so the last grid line falls on the plot's edge: 123 NM becomes 130, and below 36100
  // ft becomes 40000.
  maxDist = std::ceil(maxDist / 10.0) * 10.0;
  maxAlt = std::ceil(maxAlt / 5000.0) * 5000.0;
  // Distance to go grows to the left, as the descent is flown from left to right.
  auto P = [&](double dist, double alt) {
    return draw::PointF{static_cast<float>(left + (maxDist - dist) / maxDist * (width - left - right)),
                        static_cast<float>(height - bottom - alt / maxAlt * (height - top - bottom))};
  };
  draw::Canvas canvas(width, height);
  if (!canvas.IsValid()) return false;
  canvas.BeginDraw();
  canvas.Clear(draw::Color::FromArgb(0xFF101820));
  const draw::Color grid = draw::Color::FromArgb(0xFF304050), white = draw::Color::FromArgb(0xFFFFFFFF);
  const draw::Color green = draw::Color::FromArgb(0xFF30E030), cyan = draw::Color::FromArgb(0xFF30D0FF);
  const draw::Color amber = draw::Color::FromArgb(0xFFFFB000), magenta = draw::Color::FromArgb(0xFFFF40FF);
  draw::TextFormat label("DejaVu Sans", 12.0f);
  for (double d = 0.0; d <= maxDist; d += 10.0) {
    canvas.DrawLine(P(d, 0), P(d, maxAlt), grid, 1.0f);
    const draw::PointF b = P(d, 0);
    canvas.DrawText(std::to_string(static_cast<int>(d)), label, {b.x - 20, b.y + 4, b.x + 20, b.y + 20},
                    white);
  }
  for (double a = 0.0; a <= maxAlt; a += 5000.0) {
    canvas.DrawLine(P(maxDist, a), P(0, a), grid, 1.0f);
    const draw::PointF l = P(maxDist, a);
    canvas.DrawText(std::to_string(static_cast<int>(a)), label,
                    {4, l.y - 8, static_cast<float>(left - 4), l.y + 8}, white);
  }
  // The reference -3 degree final for comparison.
  const double elev = ref.Last()->alt - 50.0;
  // Feet of height per NM on a 3 degree slope, about 318.4.
  const double nm3 = std::tan(3.0 * M_PI / 180.0) * 6076.11549;
  canvas.DrawLine(P(0, elev + 50), P(maxAlt / nm3, elev + 50 + maxAlt), grid, 1.0f);
  for (int i = 1; i < ref.Count(); ++i) {
    const cProfilePoint& a = *ref.At(i - 1);
    const cProfilePoint& b = *ref.At(i);
    canvas.DrawLine(P(a.dist, a.alt), P(b.dist, b.alt), a.segment == 4 ? green : cyan, 2.0f);
  }
  auto mark = [&](const cProfilePoint& p, const std::string& text, draw::Color c) {
    const draw::PointF q = P(p.dist, p.alt);
    canvas.DrawEllipse(q, 5.0f, 5.0f, c, 2.0f);
    canvas.DrawText(text, label, {q.x - 80, q.y - 34, q.x + 80, q.y - 8}, c);
  };
  for (const cProfilePoint& p : ref) {
    if (p.kind == 4) mark(p, "T/D", white);
    if (p.kind == 6) mark(p, "DECEL", magenta);
    // An exact match: with elev at 364, a point is marked at 1364 ft and not at 1365.
    if (p.alt == static_cast<int>(elev) + 1000 && p.fpaMode == 1) {
      char text[48];
      std::snprintf(text, sizeof text, "1000 ft at %.3f NM", p.dist);
      mark(p, text, amber);
    }
  }
  for (const cFPWaypoint* w : plan.wpts)
    if (w->altCstrType != 0 && w->vertSegment >= 4) {
      char text[32];
      std::snprintf(text, sizeof text, "%s%d",
                    w->altCstrType == 2   ? "+"
                    : w->altCstrType == 3 ? "-"
                                          : "",
                    static_cast<int>(w->altCstr1.value));
      // The mark sits at the constraint's own altitude, not the profile's, so a gap between the
      // two shows.
      const draw::PointF q = P(w->distToGo, w->altCstr1.value);
      canvas.DrawLine({q.x - 6, q.y}, {q.x + 6, q.y}, amber, 2.0f);
      canvas.DrawText(text, label, {q.x - 60, q.y + 4, q.x + 60, q.y + 20}, amber);
    }
  draw::TextFormat heading("DejaVu Sans", 16.0f, 700);
  canvas.DrawText(title, heading, {12.0f, 8.0f, static_cast<float>(width - 12), 40.0f}, white);
  canvas.DrawText("altitude (ft) against distance to go (NM); approach cyan, descent green", label,
                  {12.0f, static_cast<float>(height - 24), static_cast<float>(width - 12),
                   static_cast<float>(height - 6)},
                  white);
  canvas.EndDraw();
  return draw::WritePng(hostPath, canvas.Snapshot());
}

}  // namespace pred_samples
