/*
 * Draws the flight plan in screen pixels around the map origin: route lines, waypoint and airport
 * symbols with their labels, and pseudo waypoints. drawRoute chooses between path pieces taken
 * from the segment records and a path that drawPlanFromWaypoints computes from the waypoint
 * records. That computation runs in plan order, because each record leaves its exit point and the
 * next record's turnCourse for the following step. The route lines are turned heading-up through
 * the graphics transform, whereas symbols and labels have their positions rotated in projectToND
 * so that text stays upright. Several palette pens are shared and are recoloured or dashed just
 * before use.
 */
#include "mapdeck/nd/nd_route.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mapdeck/nd/chronos.h"
#include "mapdeck/nd/draw_cycle.h"
#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/settings.h"

namespace mapdeck {

namespace {

struct Vec {
  double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
// Unit vector of a bearing on the screen, north up: x right, y down.
Vec U(double bearingDeg) {
  // Bearing 0 gives (0, -1), straight up, and bearing 90 gives (1, 0). The minus on the cosine is
  // what makes up negative y.
  return {std::sin(bearingDeg * kDegToRadFull), -std::cos(bearingDeg * kDegToRadFull)};
}
double Mod360(double a) {
  // fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become 330.
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

bool ValidPosition(double lat, double lon) {
  // Longitudes up to 360 pass, so both the -180..180 and the 0..360 form are accepted. A -201
  // marker fails on the latitude test.
  return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 360.0;
}

Vec Project(double refLat, double refLon, double lat, double lon, bool rotate) {
  const ScreenOffset s = projectToND(refLat, lat, lon, refLon, rotate);
  return {s.x, s.y};
}

void SetDashed(Pen& pen, bool dashed) {
  if (dashed) {
    pen.SetDashPattern({4.5f, 4.5f});
    pen.SetDashStyle(DashStyle::Custom);
  } else {
    // The solid branch is needed because the pens outlive the frame: without it a pen once dashed
    // would stay dashed.
    pen.SetDashStyle(DashStyle::Solid);
  }
}

void Line(NdGraphics& gr, const Pen* pen, Vec a, Vec b) {
  if (pen)
    gr.DrawLine(*pen, static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                static_cast<float>(b.y));
}

void Arc(NdGraphics& gr, const Pen* pen, Vec centre, double r, double start, double sweep) {
  // Angles are in degrees clockwise from the x axis, so an angle here is a bearing minus 90. A
  // null pen means hidden, and a zero or negative radius draws nothing.
  if (pen && r > 0)
    gr.DrawArc(*pen, static_cast<float>(centre.x - r), static_cast<float>(centre.y - r),
               static_cast<float>(2 * r), static_cast<float>(2 * r), static_cast<float>(start),
               static_cast<float>(sweep));
}

// These legs get a turn that cuts the corner: it starts before the waypoint and ends after it.
bool IsFlyBy(int leg) { return leg == 7 || leg == 12 || leg == 15; }  // DF, IF, TF
// For these legs the turn starts at the waypoint itself and ends where the tangent leads to the
// next waypoint.
bool IsCourseLeg(int leg) {
  return (leg >= 2 && leg <= 6) || (leg >= 8 && leg <= 11) || (leg >= 16 && leg <= 20);
}
// Only the line into such a waypoint is left out. Its entry and exit points are still stored, so
// the line to the following record has a start.
bool IsNoLineLeg(int leg) { return leg == 1 || leg == 13 || leg == 14 || leg >= 21; }  // AF PI RF HF HA HM

// The pen of the route into a waypoint record (waypoint drawer).
const Pen* RecordPen(const NdFplWaypoint& w) {
  ModulePalette& p = modulePalette();
  if (w.tag == L"WPTMAP") return showMissedApproach ? &p.penRouteCyan1 : nullptr;
  if (w.tag == L"WPTALT") return showAlternate ? &p.penRouteCyanDash1 : nullptr;
  // Every tag not tested above gets the green pen, so an unknown tag is drawn rather than hidden.
  return &p.penRouteGreen1;
}

std::string Narrow(const std::wstring& w) { return narrowText(w); }

}  // namespace

uint32_t routeOverlayColour(int code) {
  static constexpr uint32_t kColours[7] = {0xFFFFFFFF, 0xFFE43DE4, 0xE1FF7E00, 0xFFC8C8C8,
                                           0xFF00E3E3, 0xFFFFFF00, 0xFF16CF02};
  return code >= 1 && code <= 6 ? kColours[code] : 0xFFFFFFFF;
}

uint32_t labelOverlayColour(int code) {
  // A code outside 1..6 gives the same green as code 6, where routeOverlayColour would give white.
  return code >= 1 && code <= 6 ? routeOverlayColour(code) : 0xFF16CF02;
}

// Weighs the two end points as vectors on the unit sphere, with f the fraction of the way: f = 0
// gives weights 1 and 0, f = 1 gives 0 and 1. The result lists longitude first, unlike the
// parameters.
GeoPoint greatCircleIntermediatePoint(double lat1, double lon1, double lat2, double lon2, double f) {
  const double delta = distanceNmLatLon(lat1, lon1, lat2, lon2) / 60.0 * kDegToRadFull;
  const double s = std::sin(delta);
  // Coincident ends have a zero sine, which the weights divide by; the first end is returned
  // instead. A distance that is not finite ends here too.
  if (s == 0.0 || !std::isfinite(s)) return {lon1, lat1};
  const double a = std::sin((1 - f) * delta) / s, b = std::sin(f * delta) / s;
  const double p1 = lat1 * kDegToRadFull, l1 = lon1 * kDegToRadFull;
  const double p2 = lat2 * kDegToRadFull, l2 = lon2 * kDegToRadFull;
  const double x = a * std::cos(p1) * std::cos(l1) + b * std::cos(p2) * std::cos(l2);
  const double y = a * std::cos(p1) * std::sin(l1) + b * std::cos(p2) * std::sin(l2);
  const double z = a * std::sin(p1) + b * std::sin(p2);
  return {std::atan2(y, x) / kDegToRadFull, std::atan2(z, std::sqrt(x * x + y * y)) / kDegToRadFull};
}

int drawGreatCircleLine(mapdeck_Gauge& g, const Pen& pen, double lat1, double lon1, double lat2, double lon2,
                        double refLat, double refLon) {
  const double P = pxPerNm.load();
  // Rounds 20 NM up to a whole multiple of 9 px, the sum of the dash pattern in SetDashed. At 2 px
  // per NM, 40 px becomes 45 px, so K is 22.5 NM.
  const double chordPx = 9.0 * (1.0 + std::floor(20.0 * P / 9.0));
  const double K = chordPx / P;
  const double d = distanceNmLatLon(lat1, lon1, lat2, lon2);
  const double chords = std::floor(d / K);
  auto point = [&](double lat, double lon) {
    // Projected without rotation, since the caller has already put the heading on the graphics
    // transform; rotating here as well would turn the line twice.
    const ScreenOffset s = projectToND(refLat, lat, lon, refLon, false);
    return draw::PointF{s.x, s.y};
  };
  // A leg never needs more chords than half the earth's circumference gives.
  const int n = std::isfinite(chords) ? static_cast<int>(std::clamp(chords, 0.0, 20000.0)) : 0;
  std::vector<draw::PointF> line;
  line.reserve(static_cast<size_t>(n) + 2);
  line.push_back(point(lat1, lon1));
  for (int i = 1; i <= n; ++i) {
    // Interior points lie K apart from the first end, and the last chord takes the remainder. A
    // 100 NM leg with K = 22.5 has points at 22.5, 45, 67.5 and 90 NM, hence five chords. The
    // division is sound because n is at least 1 only when d is at least K.
    const GeoPoint m = greatCircleIntermediatePoint(lat1, lon1, lat2, lon2, i * K / d);
    line.push_back(point(m.lat, m.lon));
  }
  line.push_back(point(lat2, lon2));
  g.graphics->DrawLines(pen, line);
  return n <= 0 ? 1 : n + 1;
}

Pen* segmentPen(mapdeck_Gauge& g, const NdFplSegment& s, bool arc, int useFPLSegments) {
  (void)g;
  ModulePalette& p = modulePalette();
  const std::wstring& t = s.tag;
  // In this mode the waypoint route is drawn as well, so the pieces get colours of their own. The
  // show flags are not consulted, and no tag gives null.
  if (useFPLSegments == 99)
    return t == L"SEGMAP" || t == L"SEGALT" || t == L"SEGMAP2" || t == L"SEGALT2" ? &p.penRouteMagenta1
                                                                                  : &p.penRouteAmber1;
  if (arc && useFPLSegments == 98) return &p.penBoxWhite1;
  if (t == L"SEG") return &p.penRouteGreen1;
  if (t == L"SEG2") return !arc || ndInputs().secActive ? &p.penBoxWhite1 : nullptr;
  if (t == L"SEGMAP") return showMissedApproach ? &p.penRouteCyan1 : nullptr;
  if (t == L"SEGALT") return showAlternate ? &p.penRouteCyanDash1 : nullptr;
  if (t == L"SEGMAPALT") return showMissedApproachAlt ? &p.penRouteCyan1 : nullptr;
  if (t == L"SEGMAP2") return showMissedApproach2 ? &p.penBoxWhite1 : nullptr;
  if (t == L"SEGALT2") return showAlternate2 ? &p.penBoxWhite1 : nullptr;
  if (t == L"SEGMAPALT2") return showMissedApproachAlt2 ? &p.penBoxWhite1 : nullptr;
  if (t == L"SEG0") {
    // One pen serves every SEG0 piece. The returned pointer has the right colour and dash only
    // until the next SEG0 request, so draw with it at once.
    p.penRouteBright2.SetColor(routeOverlayColour(s.overlayColour));
    SetDashed(p.penRouteBright2, s.overlayDash == 2);
    return &p.penRouteBright2;
  }
  return nullptr;
}

void drawPlanSegments(mapdeck_Gauge& g, double refLat, double refLon) {
  ModulePalette& p = modulePalette();
  // Set on every call in both directions, because these pens keep their style between frames. The
  // cyan and white pens are not touched.
  const bool dashed = ndInputs().hdgModeSetDisp == -1;
  SetDashed(p.penRouteGreen1, dashed);
  SetDashed(p.penRouteAmber1, dashed);
  SetDashed(p.penRouteMagenta1, dashed);
  const int use = gaugeSettings().useFPLSegments;
  const double P = pxPerNm.load();
  for (int i = 0; i < ndFplSegmentCount && i < kFplSegments; ++i) {
    const NdFplSegment& s = g.segments[i];
    const double* v = s.values;
    if (s.kind == L"STRAIGHT") {
      Pen* pen = segmentPen(g, s, false, use);
      // The writer marks a piece without a position with -201; such a piece has nothing to draw.
      if (pen && ValidPosition(v[0], v[1]) && ValidPosition(v[2], v[3]))
        drawGreatCircleLine(g, *pen, v[0], v[1], v[2], v[3], refLat, refLon);
    } else if (s.kind == L"CURVE") {
      Pen* pen = segmentPen(g, s, true, use);
      if (!pen || !ValidPosition(v[4], v[5])) continue;
      const Vec c = Project(refLat, refLon, v[4], v[5], false);
      const double r = std::min(v[8] * P, kMaxArcRadiusPx);
      double start, sweep;
      // The curve's angles come in two forms. Here v[6] is the course at the start of the turn and
      // v[7] a signed sweep: course 90 turning right starts at 270, the top of the circle.
      // Otherwise both are bearings from the centre, run clockwise: 350 to 20 sweeps 30 degrees.
      if (use == 98 || use == 99) {
        start = v[7] >= 0 ? v[6] + 180.0 : v[6];
        sweep = v[7];
      } else {
        start = normalizeDegrees(v[6] - 90.0);
        sweep = normalizeDegrees(v[7] - v[6]);
      }
      Arc(*g.graphics, pen, c, r, start, sweep);
    }
  }
}

// Works in three steps: the inner records in plan order, then the line into the last record, then
// the line out of the first. With fewer than three records nothing is drawn. The heading rotation
// stays on the graphics afterwards, and drawRoute relies on that when the path pieces follow.
void drawPlanFromWaypoints(mapdeck_Gauge& g, double refLat, double refLon, bool rotate) {
  startChrono(kChronoRouteFromWaypoints);
  ModulePalette& pal = modulePalette();
  SetDashed(pal.penRouteGreen1, ndInputs().hdgModeSetDisp == -1);
  NdGraphics& gr = *g.graphics;
  const float heading = ndHeadingTrue.load();
  if (rotate && heading != 0) gr.RotateTransform(-heading);
  const int count = std::min(MCDUFPLWaypointCounter, sizeFlightPlanWaypointArray);
  const double P = pxPerNm.load();
  auto W = [&](const NdFplWaypoint& w) { return Project(refLat, refLon, w.latitude, w.longitude, false); };
  // The entry point is stored as y, x but the exit point as x, y. entryOf and exitOf undo this, so
  // change all three together with the direct writes to the first and last records below.
  auto store = [](NdFplWaypoint& w, Vec entry, Vec exit) {
    w.screenPoints[0] = static_cast<float>(entry.y);
    w.screenPoints[1] = static_cast<float>(entry.x);
    w.screenPoints[2] = static_cast<float>(exit.x);
    w.screenPoints[3] = static_cast<float>(exit.y);
  };
  auto entryOf = [](const NdFplWaypoint& w) { return Vec{w.screenPoints[1], w.screenPoints[0]}; };
  auto exitOf = [](const NdFplWaypoint& w) { return Vec{w.screenPoints[2], w.screenPoints[3]}; };
  if (count >= 3) {
    for (int k = 1; k <= count - 2; ++k) {
      NdFplWaypoint& cur = g.waypoints[k];
      NdFplWaypoint& next = g.waypoints[k + 1];
      const NdFplWaypoint& prev = g.waypoints[k - 1];
      // A record without a usable position (outside input) takes no part in the picture.
      if (!ValidPosition(cur.latitude, cur.longitude)) continue;
      const bool clockwise = next.turnDirection == 1;
      // The sign follows the turn direction, even the long way round: from course 350 to 20 is +30
      // clockwise but -330 anticlockwise. The direction is read from the next record, as is the
      // course turned to.
      const double delta =
          clockwise ? Mod360(next.courseIn - cur.courseIn) : -Mod360(cur.courseIn - next.courseIn);
      const double a = std::fabs(delta);
      // A fly-by turn needs r * tan(a / 2) of each leg, which grows fast towards a reversal, so
      // the radius may use an ever smaller share of the shorter leg. With 10 NM legs the limit is
      // 5 NM at 90 degrees and about 1.4 NM at 130.
      const double q = a > 150 && a < 210 ? 15 : a > 120 && a < 240 ? 7 : a > 90 && a < 270 ? 3 : 2;
      const double r = std::min({cur.turnRadius, cur.distanceIn / q, next.distanceIn / q});
      const double rp = r * P;
      const Vec w = W(cur);
      Vec entry = w, exit = w;
      const Pen* pen = RecordPen(cur);
      if (IsFlyBy(cur.legType)) {
        if (k == 1) {
          cur.turnCourse = cur.courseIn;
          next.turnCourse = next.courseIn;
        } else {
          next.turnCourse = next.courseIn;
        }
        // Half the angle between the two legs at the waypoint. A turn of more than 180 degrees
        // makes it negative, so it fails the sine test below and gets no arc either.
        const double h = (180.0 - a) / 2.0;
        const double sinH = std::sin(h * kDegToRadFull);
        // A full reversal has no fly-by turn: the legs meet at the waypoint.
        if (sinH > 1e-9 && rp > 0) {
          // L is the distance from the waypoint to the turn centre, T from the waypoint to each
          // tangent point. A 90-degree turn with a 10 px radius gives L = 14.1 and T = 10.
          const double L = rp / sinH, T = L * std::cos(h * kDegToRadFull);
          Vec offset = T * U(cur.courseIn + 180.0);
          const double side = delta > 0 ? 1.0 : delta < 0 ? -1.0 : 0.0;
          // The centre lies on the inner side, on the line halving the corner. Flying north and
          // turning right by 90 puts it at bearing 135 from the waypoint.
          Vec centre = w + L * U(cur.courseIn + side * 90.0 + delta / 2.0);
          exit = w + T * U(next.courseIn);
          // True for turns sharper than 120 degrees, where the tangent points would lie far from
          // the waypoint. The whole turn slides forward along the inbound leg: with radius 10 and
          // a 150-degree turn, the entry moves from 37.3 px before the waypoint to 19.3 px, and
          // centre and exit move by the same 18 px.
          if (2 * rp < L) {
            const Vec moved = (1.0 / (L / (2 * rp))) * offset;
            const Vec shift = moved - offset;
            offset = moved;
            centre = centre + shift;
            exit = exit + shift;
          }
          entry = w + offset;
          Arc(gr, pen, centre, rp, clockwise ? cur.courseIn + 180.0 : cur.courseIn, delta);
        }
      } else if (IsCourseLeg(cur.legType)) {
        // No earlier step has set a turnCourse for record 1, so it starts from its own inbound
        // course. Later records use what the step before them left.
        if (k == 1) cur.turnCourse = cur.courseIn;
        const double tc = cur.turnCourse;
        const Vec c = w + rp * U(clockwise ? tc + 90.0 : tc - 90.0);
        // Without a usable next position the distance D becomes 0, which leads to the branch that
        // keeps the course and draws no arc.
        const Vec n = ValidPosition(next.latitude, next.longitude) ? W(next) : c;
        const Vec cn = n - c;
        const double D = std::hypot(cn.x, cn.y);
        if (D > rp && rp > 0) {
          // Beta is the bearing from the turn centre to the next waypoint, and tau the angle the
          // tangent makes with that line. With radius 10, D = 20 and beta = 90, tau is 30, so a
          // clockwise turn leaves on course 120. D > rp keeps the square root above zero.
          const double beta = std::atan2(cn.x, -cn.y) / kDegToRadFull;
          const double tau = std::atan(rp / std::sqrt(D * D - rp * rp)) / kDegToRadFull;
          const double course = normalizeDegrees(clockwise ? beta + tau : beta - tau);
          // Hands the course actually flown to the next step; a course leg there begins its turn
          // from it rather than from its courseIn.
          next.turnCourse = course;
          const double sweep = clockwise ? Mod360(course - tc) : -Mod360(tc - course);
          Arc(gr, pen, c, rp, clockwise ? tc + 180.0 : tc, sweep);
          exit = c + rp * U(clockwise ? course - 90.0 : course + 90.0);
        } else {
          // The next waypoint lies inside the turn circle: no tangent; the route goes straight on.
          next.turnCourse = tc;
        }
      }
      // Has to come before the line, which reads the entry point back from the record. The line
      // into record 1 waits until after the loop, when the first record's exit point is known.
      store(cur, entry, exit);
      if (k >= 2 && !IsNoLineLeg(cur.legType)) Line(gr, pen, exitOf(prev), entryOf(cur));
    }
    NdFplWaypoint& last = g.waypoints[count - 1];
    NdFplWaypoint& first = g.waypoints[0];
    // A last record without a position falls back to the exit before it, so the closing line has
    // no length instead of running to a bad point.
    const Vec lastPos =
        ValidPosition(last.latitude, last.longitude) ? W(last) : exitOf(g.waypoints[count - 2]);
    const Vec firstPos = ValidPosition(first.latitude, first.longitude) ? W(first) : entryOf(g.waypoints[1]);
    last.screenPoints[0] = static_cast<float>(lastPos.y);
    last.screenPoints[1] = static_cast<float>(lastPos.x);
    Line(gr, RecordPen(last), exitOf(g.waypoints[count - 2]), lastPos);
    first.screenPoints[2] = static_cast<float>(firstPos.x);
    first.screenPoints[3] = static_cast<float>(firstPos.y);
    Line(gr, RecordPen(g.waypoints[1]), firstPos, entryOf(g.waypoints[1]));
  }
  addChronoSample(1, stopChronoMs(kChronoRouteFromWaypoints), kChronoRouteFromWaypoints);
  // Starting over after 1000 samples keeps the statistics to recent frames.
  if (getChronoStats(kChronoRouteFromWaypoints).count >= 1000) resetChronoStats(kChronoRouteFromWaypoints);
}

// Setting 0 draws from the waypoints alone, 99 draws both paths on top of each other, and other
// values draw the path pieces alone.
void drawRoute(mapdeck_Gauge& g, double refLat, double refLon, bool headingUp) {
  const int use = gaugeSettings().useFPLSegments;
  if (use == 0 || use == 99) drawPlanFromWaypoints(g, refLat, refLon, headingUp);
  if (use == 0) return;
  const float heading = ndHeadingTrue.load();
  // With 99, drawPlanFromWaypoints has already turned the graphics; a second rotation would add
  // up.
  if (use != 99 && headingUp && heading != 0) g.graphics->RotateTransform(-heading);
  drawPlanSegments(g, refLat, refLon);
}

// ---- waypoint symbols, labels and constraints

const Pen* constraintCirclePen(int state) {
  ModulePalette& p = modulePalette();
  if (state == 1) return &p.penSymbolMagentaSoft1;
  if (state == 2) return &p.penLabelAmber1;
  if (state == 3) return &p.penSymbolWhite1;
  return nullptr;
}

std::vector<std::string> constraintLines(const NdFplWaypoint& w, int k) {
  const NdInputs& in = ndInputs();
  // Records from transAltStartIndex on use transAlt. Earlier ones use depTransAlt, or transAlt
  // when no positive departure value is set.
  const int T = k >= in.transAltStartIndex ? in.transAlt : in.depTransAlt > 0 ? in.depTransAlt : in.transAlt;
  std::vector<std::string> out;
  char text[32];
  // Strictly above: with T = 5000, an altitude of 5000 prints as "5000" and 7000 as "FL070".
  const bool flightLevel = w.altitude > T;
  const int type = w.constraintType;
  if (type >= 1 && type <= 3) {
    static const char* kSign[4] = {"", "", "+", "-"};
    if (flightLevel)
      std::snprintf(text, sizeof text, "%sFL%03.0f", kSign[type], w.altitude * 0.01);
    else
      std::snprintf(text, sizeof text, "%s%d", kSign[type], w.altitude);
    out.push_back(text);
  } else if (type == 4) {
    // A window gives two lines with the higher altitude on top, whichever field holds it.
    for (int v : {std::max(w.altitude, w.altitude2), std::min(w.altitude, w.altitude2)}) {
      if (flightLevel)
        std::snprintf(text, sizeof text, "FL%03.0f", v * 0.01);
      else
        std::snprintf(text, sizeof text, "%d", v);
      out.push_back(text);
    }
  }
  if (w.speedConstraint == 1) {
    std::snprintf(text, sizeof text, "%dKT", w.speed);
    out.push_back(text);
  }
  return out;
}

// Two passes over the same records: the first projects positions and collects diamonds by pen, the
// second draws airports, idents and constraints from the stored positions. Both use the same shown
// test, so a hidden record's default position is never drawn.
void drawWaypointLabels(mapdeck_Gauge& g, double refLat, double refLon, bool rotate) {
  NdGraphics& gr = *g.graphics;
  ModulePalette& pal = modulePalette();
  const NdInputs& in = ndInputs();
  const int count = std::min(MCDUFPLWaypointCounter, sizeFlightPlanWaypointArray);
  auto shown = [&](const NdFplWaypoint& w) {
    if (w.legType == 0 || !ValidPosition(w.latitude, w.longitude)) return false;
    return !((w.tag == L"WPTMAP" && !showMissedApproach) || (w.tag == L"WPTALT" && !showAlternate) ||
             (w.tag == L"WPTMAPALT" && !showMissedApproachAlt));
  };
  auto isAirport = [&](const NdFplWaypoint& w) {
    return w.tag == L"APT" || (w.tag == L"APT2" && in.secActive);
  };
  // The diamonds first, one fill per colour (a plan of hundreds of waypoints stroked them one by one), then
  // the labels over them.
  static thread_local std::vector<ScreenOffset> at;
  // Kept between calls to reuse the memory. Only the centres are cleared each time, not the pens,
  // so a batch can be empty in a frame that lacks its colour.
  static thread_local std::vector<std::pair<Pen, std::vector<draw::PointF>>> diamonds;  // centres by pen
  // A negative count would turn into a huge size, hence the floor at 0.
  at.assign(std::max(count, 0), ScreenOffset{});
  for (auto& [pen, points] : diamonds) points.clear();
  for (int k = 0; k < count; ++k) {
    const NdFplWaypoint& w = g.waypoints[k];
    if (!shown(w)) continue;
    at[k] = projectToND(refLat, w.latitude, w.longitude, refLon, rotate);
    if (isAirport(w)) continue;
    const Pen& pen = k == in.nextToIndex ? pal.penLabelWhite2
                     : w.tag == L"WPT0"  ? Pen(labelOverlayColour(w.overlayColour), pal.penLabelBright2.width)
                                         : pal.penLabelGreen2;
    auto batch = std::find_if(diamonds.begin(), diamonds.end(), [&](const auto& d) {
      return d.first.colour == pen.colour && d.first.width == pen.width;
    });
    if (batch == diamonds.end()) batch = diamonds.insert(diamonds.end(), {pen, {}});
    batch->second.push_back({at[k].x, at[k].y});
  }
  for (const auto& [pen, centres] : diamonds) gr.DrawDiamonds(pen, centres, 4);
  for (int k = 0; k < count; ++k) {
    const NdFplWaypoint& w = g.waypoints[k];
    if (!shown(w)) continue;
    const float x = at[k].x, y = at[k].y;
    const bool to = k == in.nextToIndex;
    if (isAirport(w)) {
      if (w.runwayValid && ValidPosition(w.runwayLatitude, w.runwayLongitude)) {
        const ScreenOffset t = projectToND(refLat, w.runwayLatitude, w.runwayLongitude, refLon, rotate);
        const float a = rotate ? normalizeDegreesF(static_cast<float>(w.runwayCourse) - in.headingGyro)
                               : normalizeDegreesF(static_cast<float>(w.runwayCourse) + in.magVar);
        // The transform is put back before the idents are drawn, so they stay upright and are
        // placed from the airport's position, not the runway's.
        const draw::Matrix saved = gr.Transform();
        gr.TranslateTransform(t.x, t.y);
        gr.RotateTransform(a);
        if (ndRangeNm.load() > 40) {
          gr.DrawRectangle(pal.penLabelWhite2, -3.3333f, -19.3333f, 6.6667f, 20.0f);
        } else {
          // Runway length in feet to pixels: 10000 ft is 3050 m or 1.65 NM, about 16 px at 10 px
          // per NM. The box is a sixth as wide as long and reaches ahead along the runway course,
          // with L / 60 behind the threshold.
          const float L = static_cast<float>(w.runwayLength * 0.305 / 1852.0 * pxPerNm.load());
          gr.DrawRectangle(pal.penLabelWhite2, -L / 12, L / 60 - L, L / 6, L);
        }
        gr.SetTransform(saved);
        gr.DrawString(Narrow(w.ident), g.fontGlass12, x + 7, y - 12, nullptr, g.brushLabelWhite);
        gr.DrawString(Narrow(w.runwayIdent), g.fontGlass12, x + 7, y, nullptr, g.brushLabelWhite);
      } else {
        gr.DrawLine(g.penWhite1, x, y + 6, x, y - 6);
        gr.DrawLine(g.penWhite1, x - 6, y, x + 6, y);
        gr.DrawLine(g.penWhite1, x - 5, y - 5, x + 5, y + 5);
        gr.DrawLine(g.penWhite1, x - 5, y + 5, x + 5, y - 5);
        gr.DrawString(Narrow(w.ident), g.fontGlass12, x + 6, y, nullptr,
                      to || w.tag == L"APT" ? g.brushLabelWhite : g.brushLabelGreen);
      }
      continue;
    }
    const SolidBrush* identBrush = &g.brushLabelGreen;
    if (to) {
      identBrush = &g.brushLabelWhite;
    } else if (w.tag == L"WPT0") {
      pal.penLabelBright2.SetColor(labelOverlayColour(w.overlayColour));
      // The brush is shared, so it takes this record's colour right before the ident is drawn and
      // keeps it afterwards.
      g.brushWhiteBright.SetColor(labelOverlayColour(w.overlayColour));
      identBrush = &g.brushWhiteBright;
    }
    gr.DrawString(Narrow(w.ident), g.fontGlass12, x + 5, y - 2, nullptr, *identBrush);
    if (in.efisCstr == 1) {
      float line = y + 8;
      for (const std::string& text : constraintLines(w, k)) {
        gr.DrawString(text, g.fontGlass12, x + 5, line, nullptr, g.brushMagentaSoft);
        line += 10;
      }
    }
    // Circles appear only from the next waypoint onwards and, unlike the text lines above, do not
    // depend on efisCstr.
    if (w.constraintType > 0 && in.latModeActive != 3 && k >= in.nextToIndex) {
      if (const Pen* pen = constraintCirclePen(w.constraintState))
        gr.DrawArc(*pen, x - 8, y - 8, 16, 16, 0, 360);
    }
  }
}

// ---- pseudo waypoints

const Pen* pseudoWaypointPen(mapdeck_Gauge& g, const std::wstring& label, int state) {
  const bool climbLevel = label == L"TOC" || label == L"TOD" || label == L"LVL";
  const bool climb = label == L"CLB" || label == L"ICP";
  // Null here sends drawPseudoWaypoints on to the symbols that are not lines: SPD, DEC, HPL and
  // HPR.
  if (!climbLevel && !climb) return nullptr;
  switch (state) {
    // State 0 is the only one where the two label groups differ.
    case 0:
      return climbLevel ? &g.penMagenta2 : &g.penWhite2;
    case 1:
      return &g.penMagenta2;
    case 2:
      return &g.penAmber2;
    case 3:
      return &g.penWhite2;
    case 4:
      return &g.penCyan2;
    default:
      return nullptr;
  }
}

void drawPseudoWaypoints(mapdeck_Gauge& g, double refLat, double refLon, bool rotate) {
  NdGraphics& gr = *g.graphics;
  const int count = std::min(ndFplPseudoCount, kFplPseudoWaypoints);
  using P = draw::PointF;
  for (int i = 0; i < count; ++i) {
    const NdFplPseudoWaypoint& w = g.pseudoWaypoints[i];
    if (!ValidPosition(w.latitude, w.longitude)) continue;
    const ScreenOffset s = projectToND(refLat, w.latitude, w.longitude, refLon, rotate);
    const float x = s.x, y = s.y;
    const std::wstring& l = w.label;
    // A chain of points, then an arrowhead at its last point.
    auto arrow = [&](const Pen& pen, std::vector<P> chain, P head1, P head2) {
      gr.DrawLines(pen, chain);
      // The arrowhead goes on the last point, so the order of the chain sets the direction; the
      // chain must not be empty.
      const P tip = chain.back();
      gr.DrawLine(pen, tip.x, tip.y, head1.x, head1.y);
      gr.DrawLine(pen, tip.x, tip.y, head2.x, head2.y);
    };
    // A line label with a state outside 0..4 gets no pen, matches none of the later labels and so
    // draws nothing.
    if (const Pen* pen = pseudoWaypointPen(g, l, w.state)) {
      if (l == L"TOC")
        arrow(*pen, {{x - 26, y + 9}, {x - 16, y - 1}, {x - 1, y - 1}}, {x - 4, y - 4}, {x - 4, y + 2});
      else if (l == L"TOD")
        arrow(*pen, {{x + 1, y - 1}, {x + 16, y - 1}, {x + 28, y + 11}}, {x + 24, y + 11}, {x + 28, y + 7});
      else if (l == L"LVL")
        arrow(*pen, {{x - 24, y - 11}, {x - 14, y - 1}, {x + 1, y - 1}}, {x - 2, y - 4}, {x - 2, y + 2});
      else if (l == L"CLB")
        arrow(*pen, {{x + 1, y - 1}, {x + 16, y - 1}, {x + 28, y - 13}}, {x + 24, y - 13}, {x + 28, y - 9});
      else if (l == L"ICP")
        arrow(*pen, {{x - 21, y - 1}, {x - 17, y - 8}, {x - 13, y + 6}, {x - 9, y - 1}, {x + 1, y - 1}},
              {x - 3, y + 3}, {x - 3, y - 5});
    } else if (l == L"SPD") {
      gr.FillEllipse(g.brushMagentaBright, x - 5, y - 5, 10, 10);
    } else if (l == L"DEC") {
      const bool magenta = w.state == 1;
      gr.DrawArc(magenta ? modulePalette().penSymbolMagentaSoft1 : modulePalette().penSymbolWhite1, x - 8,
                 y - 8, 16, 16, 0, 360);
      gr.DrawString("D", g.fontDisp14b, x - 6, y - 5, nullptr, magenta ? g.brushMagentaSoft : g.brushWhite);
    } else if (l == L"HPL") {
      // The upper half of a circle lying left of the point, with the arrowhead at its far left
      // end. HPR mirrors it to the right.
      gr.DrawArc(g.penWhite2, x - 16, y - 8, 16, 16, 180, 180);
      gr.DrawLine(g.penWhite2, x - 16, y, x - 12.1895f, y - 2.2f);
      gr.DrawLine(g.penWhite2, x - 16, y, x - 18.8283f, y - 3.3706f);
    } else if (l == L"HPR") {
      gr.DrawArc(g.penWhite2, x, y - 8, 16, 16, 180, 180);
      gr.DrawLine(g.penWhite2, x + 16, y, x + 18.8283f, y - 3.3706f);
      gr.DrawLine(g.penWhite2, x + 16, y, x + 12.1895f, y - 2.2f);
    }
  }
}

}  // namespace mapdeck
