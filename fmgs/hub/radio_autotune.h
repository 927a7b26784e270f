#pragma once
// Radio autotuning: the two VOR receivers to the nearest and second-nearest VOR around the aircraft, the ILS
// receiver to the departure runway's ILS before takeoff and to the arrival runway's in descent and approach.
// Runs every 24 s from the FMGC cycle (which holds the flight-plan lock), and from the RAD NAV and ARRIVAL
// pages.
#include "fmgs/navdata/nav_records.h"

class cFMGC_Data;

void RadNavAutotune(cFMGC_Data* hub);

// Navaid candidates from a query's result entry (key 0) and from a navaid record (its key).
void SetCandidateFromNavaid(cLookupCandidate* candidate, const cNavNavaidEntry& navaid);
void SetCandidateFromLookup(cLookupCandidate* candidate, const cNavNavaid& navaid);
