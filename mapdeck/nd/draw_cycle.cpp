#include "mapdeck/nd/draw_cycle.h"

#include "mapdeck/nd/chronos.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/settings.h"

namespace mapdeck {

namespace {
int g_cycles = 0;
}

void drawNDDisplay(mapdeck_Gauge& g) {
  NdGraphics& gr = *g.graphics;
  gr.BeginFrame();
  if (!ndInputs().ndPowered) {
    gr.FillRectangle(g.brushBlack, -1, -1, g.drawWidth + 2, g.drawHeight + 2);
  } else {
    gr.Clear(g.brushBackground.colour);
  }
  gr.EndFrame();
}

void runDrawCycle(mapdeck_Gauge& g) {
  if (++g_cycles % 51 == 0) readGaugeIni();
  if (!getOwnAircraftState()->ownDataArrived || !g.graphics) return;
  if (getChronoMs(2) >= 40.0) {
    startChrono(2);
    drawNDDisplay(g);
  }
}

}  // namespace mapdeck
