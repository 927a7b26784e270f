#pragma once
// cPlanAirport: the origin or destination of a flight plan: the airport, its selected runway and ILS as
// copies of the navigation database's records, and the names of the chosen procedures.
#include <cstdint>

#include "fmgs/core/bounded.h"
#include "fmgs/navdata/nav_records.h"

struct cPlanAirport {
  char ident[20] = {};
  char ilsIdent[20] = {};
  char runwayName[20] = {};  // airport code followed by the runway designator
  cNavAirport airport{};
  cNavRunway runway{};
  cNavNavaid ils{};
  uint8_t airportSet = 0;
  uint8_t runwaySet = 0;
  uint8_t ilsSet = 0;
  // Procedure names. "NONE" stands in the SID after NO SID, "NO TRANS" in the STAR transition, "NO VIA" in
  // the approach via.
  char sid[20] = {};
  char sidTrans[20] = {};
  char approach[20] = {};
  char star[20] = {};
  char starTrans[20] = {};
  char appVia[20] = {};

  void Reset() { *this = cPlanAirport(); }
  void CopyFrom(const cPlanAirport& src) {
    if (this != &src) *this = src;
  }
  // The runway designator (the part of the runway name after the airport code).
  const char* RunwayDesignator() const;
};
