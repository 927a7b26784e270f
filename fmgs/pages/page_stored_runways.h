#pragma once
// The pilot's own runways on the MCDU: RUNWAY (page 24) looks up a database or stored runway, NEW RUNWAY (25)
// defines one field by field and stores it, STORED RUNWAYS (26) browses and deletes them.
//
// A runway names its ILS. When the ILS is not known yet, NEW RUNWAY opens NEW NAVAID in its runway-ILS mode
// (argument 100), which stores the navaid and comes back with its slot (1 to 20); NEW NAVAID defining an ILS
// for an unknown runway opens this page the same way (navaid-linked mode) and gets the runway's slot back.
// Each page reads the element being defined from the other page, never from a half-written store slot.
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/navdata/pilot_stored.h"
#include "fmgs/pages/page_stored_list.h"

class cMCDUPage_RunwayLookup : public CMCDUPage {
 public:
  explicit cMCDUPage_RunwayLookup(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  cList<cLookupCandidate> found;  // the candidates of the last lookup
  cNavRunway runway{};            // the runway shown
  bool showing = false;

 private:
  void Show(const cLookupCandidate& candidate);
};

class cMCDUPage_NewRunway : public CMCDUPage {
 public:
  static constexpr int kNavaidLinkedArgument = 100;

  explicit cMCDUPage_NewRunway(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  // Name, threshold, length, elevation and course are set.
  bool Complete() const;

  cStoredRunway work;  // the runway being defined (NEW NAVAID reads its name in runway-ILS mode)
  bool navaidLinked = false;
  cList<cLookupCandidate> ilsCandidates;  // of an ILS IDENT entry waiting for DUPLICATE NAMES

 private:
  // Stores work in the free slot and returns with the slot number plus 1 (0 when the store is full).
  void Store();
  // The ident of the linked ILS; empty when there is none.
  void IlsIdent(char* out, int size);
  void EnterIls();
};

class cMCDUPage_StoredRunways : public cMCDUPage_StoredList {
 public:
  explicit cMCDUPage_StoredRunways(cMCDU_Device* device);

 protected:
  int DrawEntry(const cStoredData& store, int index, int item) override;
};
