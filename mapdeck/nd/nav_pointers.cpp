/*
 * Draws the radio-navigation layer of the display: needles towards stations, symbols and idents of
 * the tuned stations, and the course, deviation and glide-slope marks. The current NdInputs supply
 * the values, and their selector and validity fields decide what appears. Needles and the course
 * pointer are defined pointing straight up, with negative y ahead, and are turned into place
 * through the transform, which is then turned back. Station symbols are instead projected one by
 * one from the own position.
 */
#include "mapdeck/nd/nav_pointers.h"

#include <cmath>
#include <string>
#include <vector>

#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/symbol_images.h"

namespace mapdeck {

namespace {

using Points = std::vector<draw::PointF>;

// Head and tail are separate open polylines, so no stroke crosses the middle of the display.
// Points repeat where the pen goes back over its own line.
struct PointerShape {
  Points head, tail;
};

// [VOR, ADF][pointer 1, 2][ROSE, ARC]; y points at the station.
const PointerShape kShapes[2][2][2] = {
    {{{{{0, -114}, {0, -105}, {-7, -97}, {7, -97}, {0, -105}, {-7, -97}, {0, -97}, {0, -56}},
       {{0, 56}, {0, 97}, {-7, 105}, {7, 105}, {0, 97}, {-7, 105}, {0, 105}, {0, 114}}},
      {{{0, -223}, {0, -204}, {-7, -194}, {7, -194}, {0, -204}, {-7, -194}, {0, -194}, {0, -160}},
       {{0, 160}, {0, 194}, {-7, 204}, {7, 204}, {0, 194}, {-7, 204}, {0, 204}, {0, 223}}}},
     {{{{-3, -56}, {-3, -85}, {-7, -85}, {0, -95}, {0, -114}, {0, -95}, {7, -85}, {3, -85}, {3, -56}},
       {{-3, 56}, {-3, 85}, {0, 85}, {0, 114}, {0, 85}, {3, 85}, {3, 56}}},
      {{{-3, -160}, {-3, -176}, {-7, -176}, {0, -186}, {0, -223}, {0, -186}, {7, -176}, {3, -176}, {3, -160}},
       {{-3, 160}, {-3, 186}, {0, 186}, {0, 223}, {0, 186}, {3, 186}, {3, 160}}}}},
    {{{{{0, -56}, {0, -75}, {-10, -75}, {0, -85}, {0, -114}, {0, -85}, {10, -75}, {0, -75}},
       {{0, 56}, {0, 80}, {-10, 90}, {0, 90}, {0, 114}, {0, 90}, {10, 90}, {0, 80}}},
      {{{0, -160}, {0, -185}, {-9, -185}, {0, -194}, {0, -223}, {0, -194}, {9, -185}, {0, -185}},
       {{0, 160}, {0, 185}, {-9, 194}, {0, 194}, {0, 223}, {0, 194}, {9, 194}, {0, 185}}}},
     {{{{-10, -56}, {-10, -75}, {0, -85}, {0, -114}, {0, -85}, {10, -75}, {10, -56}},
       {{-10, 56}, {-10, 90}, {0, 80}, {0, 114}, {0, 80}, {10, 90}, {10, 56}}},
      {{{-9, -160}, {-9, -185}, {0, -194}, {0, -223}, {0, -194}, {9, -185}, {9, -160}},
       {{-9, 160}, {-9, 194}, {0, 185}, {0, 223}, {0, 185}, {9, 194}, {9, 160}}}}}};

// Turns the transform, strokes both parts and turns back by the same angle; without the last step
// the next needle would start from this one's direction. Any angle in degrees will do, with no
// wrapping to 0..360.
void Pointer(NdGraphics& gr, const Pen& pen, int kind, int pointer, bool arc, double angle) {
  const PointerShape& s = kShapes[kind][pointer][arc ? 1 : 0];
  const float a = static_cast<float>(angle);
  gr.RotateTransform(a);
  gr.DrawLines(pen, s.head);
  gr.DrawLines(pen, s.tail);
  gr.RotateTransform(-a);
}

double DisplayedHeading(const NdInputs& in) { return in.trueNorthRef ? in.headingTrue : in.headingGyro; }

void Station(mapdeck_Gauge& g, double lat, double lon, const std::string& ident, SymbolId symbol) {
  const ScreenOffset s = projectToND(ownLatitude.load(), lat, lon, ownLongitude.load(), true);
  // A non-finite offset has to stop here, because converting it to int below would be undefined.
  if (!std::isfinite(s.x) || !std::isfinite(s.y)) return;
  g.graphics->DrawString(ident, g.fontGlass12, s.x + 5, s.y - 2, nullptr, g.brushCyan);
  // Adding a half and flooring finds the nearest pixel on both sides of the origin: 2.6 gives 3
  // and -2.6 gives -3, where a plain cast would give 2 and -2.
  const int xr = static_cast<int>(std::floor(s.x + 0.5f)), yr = static_cast<int>(std::floor(s.y + 0.5f));
  const draw::RgbaImage& image = symbolImage(symbol);
  if (image.width > 0) g.graphics->DrawCachedBitmap(image, xr - (symbol == kDmeBlue ? 5 : 6), yr - 6);
}

}  // namespace

void drawBearingPointers(mapdeck_Gauge& g) {
  const int mode = ndModeActive.load();
  if (mode < 0 || mode > 3) return;
  const NdInputs& in = ndInputs();
  NdGraphics& gr = *g.graphics;
  const bool arc = mode == 3;
  const double H = DisplayedHeading(in), MV = in.magVar;
  if (in.mcduVor1 > 0 && in.nav2HasNav && in.selector1 == 0) {
    // A radial runs from the station outwards, so its reciprocal points at the station; taking off
    // the heading makes it relative to the top of the display. Radial 90 with heading 30 gives 240
    // before the variation.
    double a = in.nav2Radial + 180.0 - H;
    if (!in.trueNorthRef) a -= MV + in.nav2MagVar;
    Pointer(gr, g.penWhite1, 0, 0, arc, a);
  }
  if (in.mcduVor2 > 0 && !in.vor2Invalid && in.selector2 == 0) {
    double a = in.vor2Brg - H;
    if (!in.trueNorthRef) a -= MV + in.vor2MagVar;
    Pointer(gr, g.penWhite1, 0, 1, arc, a);
  }
  // The ADF value is used as the turn itself, with no heading or variation taken off, so it must
  // already be relative to the nose.
  if (in.mcduAdf1 > 0 && in.selector1 == 2 && in.adf1Signal > 0)
    Pointer(gr, g.penGreen2, 1, 0, arc, in.adf1Radial);
  if (in.mcduAdf2 > 0 && in.selector2 == 2 && in.adf2Signal > 0)
    Pointer(gr, g.penGreen2, 1, 1, arc, in.adf2Radial);
}

void drawTunedNavaids(mapdeck_Gauge& g) {
  const NdInputs& in = ndInputs();
  if (in.selector1 == 0) {
    const int codes = in.nav2Codes;
    // With bit 0 clear the symbol is the plain VOR, whatever the other bits. With it set, bit 1 or
    // bit 3 selects the DME symbol: 1 is VOR/DME, 3 and 9 are DME, 2 is VOR.
    const SymbolId symbol = !(codes & 1) ? kVorBlue : (codes & 0x2) || (codes & 0x8) ? kDmeBlue : kVorDmeBlue;
    Station(g, in.vor2Position.latitude, in.vor2Position.longitude, in.nav2Ident, symbol);
  } else if (in.selector1 == 2) {
    Station(g, in.adf1Position.latitude, in.adf1Position.longitude, in.adf1Ident, kNdbBlue);
  }
  if (in.selector2 == 0) {
    const SymbolId symbol = in.vor2Type == 2 ? kVorDmeBlue : in.vor2Type == 3 ? kDmeBlue : kVorBlue;
    Station(g, in.vor2Lat, in.vor2Lon, in.vor2Ident, symbol);
  } else if (in.selector2 == 2) {
    Station(g, in.adf2Position.latitude, in.adf2Position.longitude, in.adf2Ident, kNdbBlue);
  }
}

void drawDeviationScales(mapdeck_Gauge& g) {
  const int mode = ndModeActive.load();
  if (mode != 0 && mode != 1) return;
  const NdInputs& in = ndInputs();
  NdGraphics& gr = *g.graphics;
  const bool ls = mode == 0;
  const float turn = static_cast<float>((ls ? in.nav1Obs : in.nav2Obs) - DisplayedHeading(in));
  const Pen& pen = ls ? g.penMagenta2 : g.penCyan2;
  gr.RotateTransform(turn);
  gr.DrawLine(pen, 0, -114, 0, -28);
  gr.DrawLine(pen, -12, -60, 12, -60);
  gr.DrawLine(pen, 0, 28, 0, 114);
  if (ls && in.nav1HasLocalizer) {
    // A deflection of 127 moves the bar 50 units sideways in the turned frame, so 64 moves it
    // about 25.
    const float x = in.nav1Cdi / 127.0f * 50;
    gr.DrawLine(pen, x, -28, x, 28);
  } else if (!ls && in.nav2HasNav) {
    const float x = in.nav2Cdi / 127.0f * 50;
    gr.DrawLine(pen, x - 5, -23, x, -28);
    gr.DrawLine(pen, x, -28, x + 5, -23);
    gr.DrawLine(pen, x, -28, x, 28);
  }
  for (float x : {-49.0f, -25.0f, 25.0f, 50.0f}) gr.DrawEllipse(g.penWhite1, x, -2, 4, 4);
  // The glide-slope scale stands upright at the right, so the course rotation has to be undone
  // before it.
  gr.RotateTransform(-turn);
  if (!ls) return;
  // Hidden only on a localizer without glide slope.
  if (in.nav1HasGlideSlope || !in.nav1HasLocalizer) {
    for (float y : {-61.0f, -31.0f, 29.0f, 59.0f}) gr.DrawEllipse(g.penWhite1, 146, y, 4, 4);
    gr.DrawLine(g.penYellowDev2, 144, 0, 160, 0);
  }
  if (!in.nav1HasGlideSlope) return;
  const float e = in.nav1GsError;
  // An error of 0.8 either way spans 60 units, so 0.4 puts the diamond at y 30. Beyond that the
  // index stays at the end of the scale as half a diamond, the half towards the middle.
  if (e > -0.8f && e < 0.8f) {
    const float y = std::trunc(e * 60 / 0.8f);
    gr.DrawLines(g.penMagenta2, {{143, y}, {148, y + 6}, {153, y}, {148, y - 6}, {143, y}});
  } else if (e < -0.8f) {
    gr.DrawLines(g.penMagenta2, {{153, -60}, {148, -54}, {143, -60}});
  } else if (e > 0.8f) {
    gr.DrawLines(g.penMagenta2, {{153, 60}, {148, 54}, {143, 60}});
  }
}

}  // namespace mapdeck
