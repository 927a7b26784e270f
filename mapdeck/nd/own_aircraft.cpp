#include "mapdeck/nd/own_aircraft.h"

namespace mapdeck {

std::atomic<double> ownAltitude{0.0};
std::atomic<bool> simPaused{false};

OwnAircraftState* getOwnAircraftState() {
  // An object, not a heap pointer: the module is unloaded, and a pointer-held record would leak with it.
  static OwnAircraftState state{};
  return &state;
}

}  // namespace mapdeck
