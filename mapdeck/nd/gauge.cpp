/*
 * Turns panel service calls into the ND's work: post-install binds the graphics object to the
 * first element's surface, pre-update reads the inputs and pre-draw runs the draw cycle. Drawing
 * depends on post-install having stored an element with pixels; without one the pre-draw step does
 * nothing. Exceptions end here as log entries instead of unwinding into the calling panel code.
 */
#include "mapdeck/nd/gauge.h"

#include "mapdeck/nd/draw_cycle.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/symbol_images.h"

namespace mapdeck {

mapdeck_Gauge::mapdeck_Gauge() {
  ModulePalette& p = modulePalette();
  p.formatFar.SetAlignment(StringAlignment::Far);
  p.formatCentre.SetAlignment(StringAlignment::Center);
  p.formatNear.SetAlignment(StringAlignment::Near);
}

mapdeck_Gauge::~mapdeck_Gauge() = default;

void mapdeck_Gauge::DoCallback(gauge::GaugeHeader* header, int32_t service) {
  try {
    switch (service) {
      case gauge::PANEL_SERVICE_POST_INSTALL: {
        // Cleared first, so a repeated install without usable pixels leaves drawing off rather
        // than keeping the earlier element.
        drawElement = nullptr;
        gauge::ElementHeader* e = header && header->elements_list ? header->elements_list[0] : nullptr;
        if (e && e->surface.pixels) {
          drawElement = e;
          graphics = std::make_unique<NdGraphics>(e->surface);
        }
        // A zero width or height keeps the previous drawing size.
        if (e && e->surface.width != 0 && e->surface.height != 0) {
          drawWidth = e->surface.width;
          drawHeight = e->surface.height;
        }
        loadSymbolImages(*this);
        break;
      }
      case gauge::PANEL_SERVICE_PRE_INITIALIZE:
        registerNDLVars();
        break;
      case gauge::PANEL_SERVICE_PRE_UPDATE:
        readNDInputs(*this);
        break;
      case gauge::PANEL_SERVICE_PRE_DRAW:
        if (drawElement && header && header->elements_list && header->elements_list[0]) {
          runDrawCycle(*this);
          // Marks the element as not yet shown, so the panel copies the fresh picture to the
          // screen.
          header->elements_list[0]->image_flags &= ~gauge::IMAGE_ON_SCREEN;
        }
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    protoError(protoFormat("Exception (1) caught in DoCallback: '%s', ErrorStep: '%d'", e.what(), 0));
    flushProtocol();
  } catch (...) {
    protoError(protoFormat("Exception (2) caught in DoCallback: ErrorStep: '%d' ", 0));
    flushProtocol();
  }
}

}  // namespace mapdeck
