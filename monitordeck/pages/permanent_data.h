#pragma once
// The read-outs of the permanent data line, as texts ("," is the display's plus sign).
#include <string>

namespace monitordeck::pages {

std::string TemperatureText(double celsius);
// SAT against the standard atmosphere at the altitude, truncated toward zero.
double IsaDeviation(double sat, double altitudeFeet);
std::string IsaDeviationText(double sat, double altitudeFeet);
// Kilograms rounded to 100, or "--" while both engines are off.
std::string GrossWeightText(double pounds, double combustion1, double combustion2);
// A whole number below 10 gets a leading "0".
std::string TwoDigits(double v);

}  // namespace monitordeck::pages
