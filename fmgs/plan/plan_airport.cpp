/*
 * Finds the runway designator within the combined name: with ident LFPG, LFPG26L gives 26L; if the
 * ident does not match, four characters are skipped.
 */
#include "fmgs/plan/plan_airport.h"

#include <cstring>

const char* cPlanAirport::RunwayDesignator() const {
  const size_t n = std::strlen(ident);
  if (n > 0 && std::strncmp(runwayName, ident, n) == 0) return runwayName + n;
  return std::strlen(runwayName) > 4 ? runwayName + 4 : runwayName + std::strlen(runwayName);
}
