#include "mapdeck/nd/own_aircraft.h"

namespace mapdeck {

std::atomic<double> ownAltitude{0.0};
std::atomic<bool> simPaused{false};

OwnAircraftState* getOwnAircraftState() {
  static OwnAircraftState* state = new OwnAircraftState{};
  return state;
}

}  // namespace mapdeck
