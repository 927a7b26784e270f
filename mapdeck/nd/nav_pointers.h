#pragma once
// What the ND shows of the radio receivers: bearing pointers 1 and 2 (VOR or ADF by the EFIS selectors), the
// tuned stations on the map, and in ROSE LS and ROSE VOR the course pointer with its deviation bar and dots
// and the glide-slope scale and index. Drawn in the frame the draw cycle centred on the map origin; each
// leaves the transform as it found it.
namespace mapdeck {

class mapdeck_Gauge;

void drawBearingPointers(mapdeck_Gauge& gauge);
void drawTunedNavaids(mapdeck_Gauge& gauge);
void drawDeviationScales(mapdeck_Gauge& gauge);

}  // namespace mapdeck
