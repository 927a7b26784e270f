#pragma once
// The ND gauge object: created at connect-to-window, deleted at disconnect. It owns the graphics object on
// the element's surface, the drawing size, the flight-plan records, the layer pictures and its part of the
// palette; the panel services other than connect and disconnect reach it through DoCallback.
#include <array>
#include <cstdint>
#include <memory>

#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/nd_graphics.h"
#include "mapdeck/nd/palette.h"
#include "platform/draw/png_image.h"
#include "platform/gauge/gauge.h"

namespace mapdeck {

class mapdeck_Gauge {
 public:
  mapdeck_Gauge();
  virtual ~mapdeck_Gauge();
  mapdeck_Gauge(const mapdeck_Gauge&) = delete;
  mapdeck_Gauge& operator=(const mapdeck_Gauge&) = delete;

  virtual void DoCallback(gauge::GaugeHeader* header, int32_t service);

  bool fplReadPending = false;
  bool rangeChanged = false, modeChanged = false;
  std::array<NdFplWaypoint, sizeFlightPlanWaypointArray> waypoints;
  std::array<NdRunwayCacheEntry, kRunwayCacheEntries> runwayCache;
  std::array<NdFplSegment, kFplSegments> segments;
  std::array<NdFplPseudoWaypoint, kFplPseudoWaypoints> pseudoWaypoints;
  int32_t drawWidth = 0, drawHeight = 0;

  SolidBrush brushBlack{0xFF000000}, brushDimDark{0xFF060606}, brushDimBlueGrey{0xFF7C8AAF},
      brushLayerDim{0xFF000000}, brushDarkGrey{0xFF2C2C38}, brushGreen{0xFF16CF02},
      brushLabelGreen{0xFF16CF02}, brushLabelWhite{0xFFFFFFFF}, brushMagenta{0xFFE43DE4},
      brushYellow{0xFFFFC800}, brushRed{0xFFE40000}, brushYellowSoft{0xE1F5CE3E}, brushAmber{0xFFFF7E00},
      brushCyan{0xFF00E3E3}, brushMagentaBright{0xFFE400E4}, brushMagentaSoft{0xE1E43DE4},
      brushWhite{0xFFC8C8C8}, brushGreenText{0xFF02CF16}, brushBackground{0xFF000000},
      brushWhiteBright{0xFFFFFFFF};
  Pen penMagentaSoft1{0xE1E43DE4, 1}, penYellow2{0xE1F5CE3E, 2}, penRed1{0xFFFF0000, 1},
      penYellow1{0xE1F5CE3E, 1}, penYellowDev2{0xE1F5CE3E, 2}, penGreen1{0xFF02CF16, 1},
      penGreen2{0xFF02CF16, 2}, penWhite1{0xFFC8C8C8, 1}, penWhite2{0xFFC8C8C8, 2}, penCyan2{0xFF00E3E3, 2},
      penMagenta2{0xFFE43DE4, 2}, penAmber2{0xE1FF7E00, 2};
  Font fontGlass12{"Zezir Odora", 12, false}, fontGlass16{"Zezir Odora", 16, false},
      fontDisp10{"TessaroDisp2", 10, true}, fontDisp11{"TessaroDisp2", 11, true},
      fontDisp12{"TessaroDisp2", 12, true}, fontDisp14{"TessaroDisp2", 14, true},
      fontDisp14b{"TessaroDisp2", 14, true}, fontDisp16{"TessaroDisp2", 16, true},
      fontDisp18{"TessaroDisp2", 18, true}, fontDisp20{"TessaroDisp2", 20, true};

  std::unique_ptr<NdGraphics> graphics;
  gauge::ElementHeader* drawElement = nullptr;
  // The layer and mask pictures; the terrain and weather ones are 340 x 340 ARGB working bitmaps.
  std::unique_ptr<draw::RgbaImage> arcMaskBitmap, roseMaskBitmap, terrainBitmap, wxBitmapA, wxBitmapB,
      mapNotAvailableImage;
};

class TS_ND_Gauge : public mapdeck_Gauge {
 public:
  TS_ND_Gauge() = default;
  ~TS_ND_Gauge() override = default;
};

}  // namespace mapdeck
