#pragma once
// The FMGC's own magnetic-variation model: a static one-degree grid of variation values (degrees, east
// positive), interpolated bilinearly within the hemisphere a position lies in. Latitude 0 counts as south
// and longitude 0 as west.

constexpr float kMagVarInvalid = -99999.0f;

// Variation at a position (degrees, north and east positive), degrees east positive; kMagVarInvalid for an
// invalid cell.
double GetMagVar(double latitude, double longitude);

// The grid value at whole degrees: eastWest 'E' or 'W', northSouth 'N' or 'S', latitude index 0..90 and
// longitude index 0..180 within that hemisphere; kMagVarInvalid for another letter or an index outside.
float MagVarGridValue(char eastWest, int latitudeIndex, int longitudeIndex, char northSouth);

// Bilinear interpolation at |latitude| a and |longitude| o within the hemisphere the letters name.
double MagVarInterpolate(char eastWest, char northSouth, double a, double o);

// The raw grid: 360 columns (longitude 0..359 east) of 181 values (latitude -90..90).
constexpr int kMagVarColumns = 360;
constexpr int kMagVarRows = 181;
const float* MagVarGrid();
