#pragma once
// cFCU_Selection: the four values selected on the panel's flight control unit (speed or Mach, heading or
// track, altitude, vertical speed or flight-path angle), each with the L:var of its knob's mode (1.0 pushed,
// -1.0 pulled, compared exactly). The panel's gauges own these L:vars: the module only mirrors them, every
// tenth pass, and the target selection reads the previous values.
#include <cstdint>

#include "fmgs/core/named_var.h"

struct cFMGS_Root;

struct cFcuValue {
  cFcuValue(const char* lvar, bool wrapsAround);
  cNamedVar var;  // looked up once: not owned
  double current = 0.0;
  double start = 0.0;
  double previous = 0.0;
  double minimum = 0.0;
  double maximum = 100000.0;
  uint8_t wraps = 0;  // the heading channel
};

struct cFcuChannel {
  cFcuChannel(const char* valueLVar, const char* modeLVar, bool wraps);
  bool ModeIsOne() const { return mode.Get() == 1.0; }
  bool ModeIsMinusOne() const { return mode.Get() == -1.0; }
  double Previous() const { return value.previous; }

  cFcuValue value;
  cNamedVar mode;
  double spare = 0.0;
};

class cFCU_Selection {
 public:
  explicit cFCU_Selection(cFMGS_Root* root = nullptr);
  // current := previous := each value L:var.
  void Refresh();

  cFcuChannel speed{"TS_AP_SPEED_Select", "TS_AP_SPDmode_set", false};
  cFcuChannel heading{"TS_AP_HDG_Select", "TS_AP_HDGmode_set", true};
  cFcuChannel altitude{"TS_AP_ALT_Selected", "TS_AP_ALTmode", false};
  cFcuChannel verticalSpeed{"TS_AP_VS_Select2", "TS_AP_VSlevel", false};
  cFMGS_Root* root;
};
