#pragma once
// Units of simulation variables: each unit name belongs to a dimension and converts to that dimension's base
// unit (metres, seconds, radians, kilograms, kelvin...). Names match without regard to case.
#include <string>

namespace sim {

enum class Dimension {
  Unknown,
  Number,  // number, bool, enum, GForce, machs...
  Ratio,   // percent, percent over 100, position
  Length,
  Speed,
  Acceleration,
  Angle,
  AngularRate,
  Time,
  Mass,
  MassFlow,
  Volume,
  Pressure,
  Temperature,
  Frequency,
};

struct Unit {
  Dimension dimension = Dimension::Unknown;
  double scale = 1.0;   // base = value * scale + offset
  double offset = 0.0;  // temperatures only
};

// Unknown names give Dimension::Unknown.
Unit FindUnit(const std::string& name);

// Converts between two units of one dimension; false (and *out untouched) when they differ or are unknown.
bool ConvertUnits(double value, const std::string& from, const std::string& to, double* out);

inline double ToBase(const Unit& u, double value) { return value * u.scale + u.offset; }
inline double FromBase(const Unit& u, double base) { return (base - u.offset) / u.scale; }

}  // namespace sim
