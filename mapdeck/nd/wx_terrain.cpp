/*
 * Holds the installed radar and terrain implementation, falling back to a do-nothing object.
 */
#include "mapdeck/nd/wx_terrain.h"

namespace mapdeck {

namespace {
WxTerrain g_none;
std::atomic<WxTerrain*> g_current{nullptr};
}  // namespace

WxShared& wxShared() {
  static WxShared shared;
  return shared;
}

// Position 61 is pinned to zero; its segment's formula would give about 0.07 degrees.
double WxTerrain::wxTiltFromKnob(const int* p) {
  const int v = *p;
  if (v == 61) return 0.0;
  if (v < 25) return v * 0.41666667 - 15.0;
  if (v < 99) return (v - 24) * 0.13698630 - 5.0;
  return (v - 98) * 0.41666667 + 5.0;
}

WxTerrain& wxTerrain() {
  WxTerrain* w = g_current.load();
  return w ? *w : g_none;
}

void setWxTerrain(WxTerrain* implementation) { g_current = implementation; }

}  // namespace mapdeck
