#pragma once
// The ND's text messages (the change messages, the shared lower box, the terrain boxes) and the brightness
// overlays that close every frame.
namespace mapdeck {

class mapdeck_Gauge;

// Raised by the traffic picture in every frame their condition holds; drawMessages clears each after drawing.
extern bool msgTcasChangeModeTa, msgTcasChangeModeRa, msgTcasReduceRangeTa, msgTcasReduceRangeRa, msgTaOnly;

struct BrightnessAlphas {
  int dark = 0, blueGrey = 0;
};
// The knob's step 0..20; any other step darkens nothing.
BrightnessAlphas brightnessAlphas(int step);

void drawMessages(mapdeck_Gauge& gauge);
void applyBrightness(mapdeck_Gauge& gauge);

}  // namespace mapdeck
