#pragma once
// The two gauges' classes. Either may draw either display (the lower one draws the upper display while that
// one is switched off), so both carry every display's drawing.
#include "monitordeck/ecam/d2d_gauge.h"

namespace monitordeck {

class TS_ECAMU : public D2DGauge {};
class TS_ECAML : public D2DGauge {};

}  // namespace monitordeck
