#pragma once
// Number rules of the digital engine values, for the drawing and the tests.
namespace monitordeck::upper {

// The fuel on board in KG, rounded to the nearest 20, from the centre tank in gallons and the wing tanks in
// KG.
double FuelOnBoard(double centreGallons, double wingKg);

}  // namespace monitordeck::upper
