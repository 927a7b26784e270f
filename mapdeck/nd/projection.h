#pragma once
// The ND's scale and projection: pixels per NM from the range and mode, and a tangent Lambert conformal
// conic about the display centre (sphere of 6367435.522329535 m) whose scale uses the cosine of a second
// parallel a little poleward of the reference, turned heading-up when asked. Screen offsets are pixels from
// the display centre, x right, y down. Gauge thread and radar worker alike: the scale values are atomics.
#include <atomic>
#include <cstdint>

namespace mapdeck {

extern std::atomic<int> ndModeActive;   // 0 ROSE LS, 1 ROSE VOR, 2 ROSE NAV, 3 ARC, 4 PLAN
extern std::atomic<int> ndRangeActive;  // 0..5
extern std::atomic<double> ndRangeNm, pxPerNm, nmPerPx, pxPerMetre;
// The map's rotation: true heading in degrees.
extern std::atomic<float> ndHeadingTrue;

constexpr double kProjectionRadiusM = 6367435.522329535;
// The cone stays off the equator and the poles by these latitudes (degrees).
constexpr double kMinConeLatitude = 1e-9, kMaxConeLatitude = 90.0 - 1e-6;
// The scale at the reference, cos(second parallel) / cos(reference latitude), is kept within 10 % of true:
// beyond that, near a pole and at long ranges, it would shrink the map to nothing, turn it over (a second
// parallel past the pole) or blow it up (towards the south pole).
constexpr double kMinScaleFactor = 0.9;
constexpr double kMetresPerNmScale = 1852.216;

struct ScreenOffset {
  float x = 0, y = 0;
};
struct GeoPoint {
  double lon = 0, lat = 0;
};

// The values a projection reads: the current ones (currentProjection) or, for the radar worker, those of
// a snapshot taken with the frame's inputs.
struct ProjectionFrame {
  int mode = 0;
  double rangeNm = 20, pxPerNm = 11.4, nmPerPx = 1 / 11.4, pxPerMetre = 11.4 / kMetresPerNmScale;
  double headingTrue = 0, ownLatitude = 0, ownLongitude = 0;
};
ProjectionFrame currentProjection();
// The scale values for a mode and range selector, as calcNDScale sets them (selector outside 0..5: 20 NM).
ProjectionFrame projectionFor(int mode, int rangeSelector);

void calcNDScale();
// The scale factor at the reference latitude of a projection whose second parallel lies shift degrees
// north of it (bounded as above).
double projectionScaleFactor(double refLat, double shift);
// Reference latitude, point latitude, point longitude, reference longitude (degrees).
ScreenOffset projectToND(double refLat, double lat, double lon, double refLon, bool rotate);
ScreenOffset projectLatLon(double refLat, double lat, double lon, double refLon, bool rotate);
// A display pixel back to {longitude, latitude} around the own position.
GeoPoint unprojectFromND(int16_t x, int16_t y, bool refine);
ScreenOffset projectToND(const ProjectionFrame& f, double refLat, double lat, double lon, double refLon,
                         bool rotate);
GeoPoint unprojectFromND(const ProjectionFrame& f, int16_t x, int16_t y, bool refine);

}  // namespace mapdeck
