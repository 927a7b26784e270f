#pragma once
// The ND chronometer: whole seconds of simulator time under the chronometer switch (0 reset, 1 run, 2 stop)
// with a preset that is taken once; published in "TS_MPL_CHRONO_VALUE" and read by the data fields.
namespace mapdeck {

extern int chronoSeconds;

void updateChrono();
// Back to the state of a freshly loaded module.
void resetChronometer();

}  // namespace mapdeck
