#pragma once
// The ND's scale and projection: pixels per NM from the range and mode, and an azimuthal equidistant
// projection about the display centre on a sphere of 6367435.522329535 m, turned heading-up when asked.
// Every point is drawn at its true great-circle distance and bearing from the centre, so the range marks
// hold at every latitude and range, across the poles and the 180-degree line alike (1 NM = one minute of
// arc of that sphere = 1852.216 m, the scale's own metres per NM). Screen offsets are pixels from the
// display centre, x right, y down. Gauge thread and radar worker alike: the scale values are atomics.
#include <atomic>
#include <cstdint>

namespace mapdeck {

extern std::atomic<int> ndModeActive;   // 0 ROSE LS, 1 ROSE VOR, 2 ROSE NAV, 3 ARC, 4 PLAN
extern std::atomic<int> ndRangeActive;  // 0..5
extern std::atomic<double> ndRangeNm, pxPerNm, nmPerPx, pxPerMetre;
// The map's rotation: true heading in degrees.
extern std::atomic<float> ndHeadingTrue;

constexpr double kProjectionRadiusM = 6367435.522329535;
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
// Reference latitude, point latitude, point longitude, reference longitude (degrees). At a pole the
// reference longitude's meridian leads away from the pole straight down the picture (north-up: the
// opposite meridian is up), as a heading measured against that meridian expects.
ScreenOffset projectToND(double refLat, double lat, double lon, double refLon, bool rotate);
// A display pixel back to {longitude, latitude} around the own position, heading-up: the exact inverse of
// projectToND (refine is kept for its callers and changes nothing).
GeoPoint unprojectFromND(int16_t x, int16_t y, bool refine);
ScreenOffset projectToND(const ProjectionFrame& f, double refLat, double lat, double lon, double refLon,
                         bool rotate);
GeoPoint unprojectFromND(const ProjectionFrame& f, int16_t x, int16_t y, bool refine);
// The same from an offset right of and above the display centre in pixels, not rounded to a pixel.
GeoPoint unprojectOffset(const ProjectionFrame& f, double right, double up);

}  // namespace mapdeck
