#pragma once
// Small accessors of the core shared by the plan code, the guidance and the pages.

// The simulator's magnetic variation at the aircraft in degrees (module variable 82); its users subtract it
// from true bearings.
double GetSimMagVar();
