/*
 * Mirrors the FCU's value L:vars into the module. Each refresh stores one reading as both current
 * and previous, so the target selection, which reads previous, sees the knob as of the latest
 * refresh.
 */
#include "fmgs/autopilot/fcu_selection.h"

#include <algorithm>

cFcuValue::cFcuValue(const char* lvar, bool wrapsAround) : var(lvar), wraps(wrapsAround ? 1 : 0) {
  current = var.Get();
}

cFcuChannel::cFcuChannel(const char* valueLVar, const char* modeLVar, bool wraps)
    : value(valueLVar, wraps), mode(modeLVar) {}

cFCU_Selection::cFCU_Selection(cFMGS_Root* r) : root(r) {
  // The speed starts from 100 kt until the first refresh.
  speed.value.start = speed.value.previous = std::clamp(100.0, speed.value.minimum, speed.value.maximum);
  speed.value.current = speed.value.var.Get();
}

void cFCU_Selection::Refresh() {
  for (cFcuChannel* c : {&speed, &heading, &altitude, &verticalSpeed})
    c->value.current = c->value.previous = c->value.var.Get();
}
