// Pseudo waypoints: the predicted points of the vertical profile (T/C, T/D, DECEL, speed limit, level-off,
// start of climb) as plan records of role 20 without a leg.
#include "fmgs/core/bounded.h"
#include "fmgs/plan/flight_plan.h"

namespace {

struct PseudoText {
  const char* ident;
  const char* proc;
};

// Pseudo types 2..8.
constexpr PseudoText kPseudoTexts[] = {
    {"(LIM)", "(SPD)"}, {"(T/C)", ""}, {"(T/D)", ""}, {"(LIM)", "(SPD)"},
    {"(DECEL)", ""},    {"[LVL]", ""}, {"[CLB]", ""},
};

}  // namespace

cFPWaypoint* cFlightPlan::NewPseudoWpt(int index, int pseudoType, bool insert) {
  cFPWaypoint* w = NewWpt();
  if (pseudoType < 2 || pseudoType > 8) {
    delete w;
    return nullptr;
  }
  w->pseudoType = pseudoType;
  w->legType = 0;
  w->role = kRolePseudo;
  CopyText(w->ident, sizeof w->ident, kPseudoTexts[pseudoType - 2].ident);
  CopyText(w->proc, sizeof w->proc, kPseudoTexts[pseudoType - 2].proc);
  if (insert) Place(w, index, false);
  return w;
}
