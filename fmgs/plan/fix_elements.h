#pragma once
// The FIX INFO path elements that the MCDU device keeps for the flight-plan export file: one record per drawn
// element (0..4) of each of the four reference fixes (0..3) of the FIX INFO page. The device holds the list
// (its SetFixElement, FindFixElement and RemoveFixElement work on it through these).
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/plan/path_segment.h"

struct cFixElement {
  cPathSegment segment;
  int32_t element = 0;    // 0..4
  int32_t reference = 0;  // 0..3
};

// List position of the record of that element and reference fix; -1 when absent or out of range.
int FindFixElement(const cList<cFixElement>& list, int element, int reference);
// Replaces the record of that element and reference fix (appended at the end).
void SetFixElement(cList<cFixElement>* list, int element, int reference, const cPathSegment& segment);
// True when a record was removed.
bool RemoveFixElement(cList<cFixElement>* list, int element, int reference);

// What the export file writes of the FIX INFO page: the element records and, per reference fix, its ident,
// position and the names of its elements' crossing points. Read and changed under the flight-plan lock.
struct cFixInfoDisplay {
  struct Reference {
    char ident[11] = {};
    cLatLon pos = {kUnsetPosition, kUnsetPosition};
    char names[5][11] = {};  // by display element 0..4
  };
  cList<cFixElement> elements;
  Reference refs[4];
};
