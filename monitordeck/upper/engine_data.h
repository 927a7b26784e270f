#pragma once
// Number rules of the digital engine values, for the drawing and the tests.
namespace monitordeck::upper {

// The fuel on board in KG, rounded to the nearest 20, from the centre tank in gallons and the wing tanks in
// KG.
double FuelOnBoard(double centreGallons, double wingKg);
// Integer part (toward zero) and first decimal digit of a read-out.
double IntegerPart(double v);
double FirstDecimal(double v);

}  // namespace monitordeck::upper
