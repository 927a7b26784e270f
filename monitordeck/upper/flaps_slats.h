#pragma once
// The flaps and slats indication's rules, for the drawing and the tests.
#include <string>

namespace monitordeck::upper {

// Slat progress in units of 33.3 per detent, and the travel of the slat and flap symbols in design units.
double SlatProgress(double slatPercent);
double SlatTravel(double slatPercent);
double FlapTravel(double flapPercent);
std::string FlapsLeverText(double lever, double slatPercent, double flapPercent);
// The lever position counts as reached (text green) when the surfaces are within 0.2 of it.
bool FlapsLeverReached(double lever, double slatProgress, double flapPercent);

}  // namespace monitordeck::upper
