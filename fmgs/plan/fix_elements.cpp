/*
 * Looks up, replaces and removes fix-element records by a linear search on the pair of element and
 * reference; a replacement goes to the end, so a found position holds only until the next set or
 * removal.
 */
#include "fmgs/plan/fix_elements.h"

int FindFixElement(const cList<cFixElement>& list, int element, int reference) {
  if (element > 4 || reference > 3) return -1;
  for (int i = 0; i < list.Count(); ++i) {
    const cFixElement* e = list.At(i);
    if (e->element == element && e->reference == reference) return i;
  }
  return -1;
}

void SetFixElement(cList<cFixElement>* list, int element, int reference, const cPathSegment& segment) {
  RemoveFixElement(list, element, reference);
  list->Add(cFixElement{segment, element, reference});
}

bool RemoveFixElement(cList<cFixElement>* list, int element, int reference) {
  const int at = FindFixElement(*list, element, reference);
  if (at < 0) return false;
  list->RemoveAt(at);
  return true;
}
