/*
 * Resolves unit names and converts values between units of one dimension. A fixed table gives each
 * name a dimension, a scale and an optional offset to the dimension's base unit. FindUnit looks a
 * name up there, and ConvertUnits does two such lookups, then goes from the first unit to the base
 * and from the base to the second. The table isn't modified after it is built, so lookups need no
 * lock.
 */
#include "platform/sim/units.h"

#include <cctype>
#include <cmath>
#include <unordered_map>

namespace sim {
namespace {

// Metres per foot and kilograms per pound, both exact by definition.
constexpr double kFoot = 0.3048;
constexpr double kPound = 0.45359237;
constexpr double kGallon = 3.785411784e-3;  // US gallon, m3
constexpr double kDegree = M_PI / 180.0;

// The table is built on the first call, so it is ready even for static initialisers in other
// files, and C++ makes that first call thread-safe. Keys must be in lower case: FindUnit folds the
// name it is given, and a key with a capital would never match.
const std::unordered_map<std::string, Unit>& Table() {
  using D = Dimension;
  // Each entry reads dimension, scale, offset, with the offset 0 when left out. A knot is 1852 /
  // 3600 = 0.5144 m/s. For fahrenheit the offset is 273.15 - 17.778 = 255.372, so 32 degrees gives
  // 17.778 + 255.372 = 273.15 K.
  static const std::unordered_map<std::string, Unit> table = {
      {"number", {D::Number, 1}},
      {"numbers", {D::Number, 1}},
      {"bool", {D::Number, 1}},
      {"enum", {D::Number, 1}},
      {"mask", {D::Number, 1}},
      {"flags", {D::Number, 1}},
      {"gforce", {D::Number, 1}},
      {"mach", {D::Number, 1}},
      {"machs", {D::Number, 1}},
      {"percent", {D::Ratio, 0.01}},
      {"percentage", {D::Ratio, 0.01}},
      {"percent over 100", {D::Ratio, 1}},
      {"position", {D::Ratio, 1}},
      {"part", {D::Ratio, 1}},
      {"meter", {D::Length, 1}},
      {"meters", {D::Length, 1}},
      {"metres", {D::Length, 1}},
      {"foot", {D::Length, kFoot}},
      {"feet", {D::Length, kFoot}},
      {"ft", {D::Length, kFoot}},
      {"kilometer", {D::Length, 1000}},
      {"kilometers", {D::Length, 1000}},
      {"nautical mile", {D::Length, 1852}},
      {"nautical miles", {D::Length, 1852}},
      {"nmile", {D::Length, 1852}},
      {"nmiles", {D::Length, 1852}},
      {"meters per second", {D::Speed, 1}},
      {"m/s", {D::Speed, 1}},
      {"meter per second", {D::Speed, 1}},
      {"feet per second", {D::Speed, kFoot}},
      {"foot per second", {D::Speed, kFoot}},
      {"feet per minute", {D::Speed, kFoot / 60}},
      {"knot", {D::Speed, 1852.0 / 3600}},
      {"knots", {D::Speed, 1852.0 / 3600}},
      {"kilometers per hour", {D::Speed, 1000.0 / 3600}},
      {"feet per second squared", {D::Acceleration, kFoot}},
      {"meters per second squared", {D::Acceleration, 1}},
      {"degree", {D::Angle, kDegree}},
      {"degrees", {D::Angle, kDegree}},
      {"radian", {D::Angle, 1}},
      {"radians", {D::Angle, 1}},
      {"degree per second", {D::AngularRate, kDegree}},
      {"degrees per second", {D::AngularRate, kDegree}},
      {"radian per second", {D::AngularRate, 1}},
      {"radians per second", {D::AngularRate, 1}},
      {"second", {D::Time, 1}},
      {"seconds", {D::Time, 1}},
      {"minute", {D::Time, 60}},
      {"minutes", {D::Time, 60}},
      {"hour", {D::Time, 3600}},
      {"hours", {D::Time, 3600}},
      {"day", {D::Time, 86400}},
      {"days", {D::Time, 86400}},
      {"kilogram", {D::Mass, 1}},
      {"kilograms", {D::Mass, 1}},
      {"kg", {D::Mass, 1}},
      {"pound", {D::Mass, kPound}},
      {"pounds", {D::Mass, kPound}},
      {"lbs", {D::Mass, kPound}},
      {"slug", {D::Mass, 14.59390294}},
      {"slugs", {D::Mass, 14.59390294}},
      {"pounds per hour", {D::MassFlow, kPound / 3600}},
      {"kilograms per hour", {D::MassFlow, 1.0 / 3600}},
      {"kilograms per second", {D::MassFlow, 1}},
      {"gallon", {D::Volume, kGallon}},
      {"gallons", {D::Volume, kGallon}},
      {"liter", {D::Volume, 1e-3}},
      {"liters", {D::Volume, 1e-3}},
      {"pascal", {D::Pressure, 1}},
      {"pascals", {D::Pressure, 1}},
      {"psi", {D::Pressure, 6894.757293168}},
      {"inhg", {D::Pressure, 3386.389}},
      {"inches of mercury", {D::Pressure, 3386.389}},
      {"millibar", {D::Pressure, 100}},
      {"millibars", {D::Pressure, 100}},
      {"hectopascal", {D::Pressure, 100}},
      {"hectopascals", {D::Pressure, 100}},
      {"kelvin", {D::Temperature, 1, 0}},
      {"celsius", {D::Temperature, 1, 273.15}},
      {"fahrenheit", {D::Temperature, 5.0 / 9.0, 273.15 - 32 * 5.0 / 9.0}},
      {"rankine", {D::Temperature, 5.0 / 9.0, 0}},
      {"hz", {D::Frequency, 1}},
      {"hertz", {D::Frequency, 1}},
      {"khz", {D::Frequency, 1e3}},
      {"mhz", {D::Frequency, 1e6}},
  };
  return table;
}

}  // namespace

Unit FindUnit(const std::string& name) {
  std::string key;
  key.reserve(name.size());
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // signed char can hold.
  for (char c : name) key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  auto it = Table().find(key);
  // The default Unit has scale 1 and offset 0, so a caller that converts with it regardless gets
  // the number back unchanged.
  return it == Table().end() ? Unit{} : it->second;
}

// For example, 100 knots to feet per second: 51.444 m/s in the base unit, divided by 0.3048, gives
// 168.78.
bool ConvertUnits(double value, const std::string& from, const std::string& to, double* out) {
  const Unit a = FindUnit(from), b = FindUnit(to);
  // Testing a for Unknown is enough: if just b is unknown, the dimensions differ.
  if (a.dimension == Dimension::Unknown || a.dimension != b.dimension) return false;
  *out = FromBase(b, ToBase(a, value));
  return true;
}

}  // namespace sim
