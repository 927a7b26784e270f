#pragma once
// The pilot's own navaids on the MCDU: NEW NAVAID (page 22) defines one field by field and stores it, STORED
// NAVAID (23) browses and deletes them (NAVAID, page 21, looks them up). An ILS names the runway it serves:
// a known runway by its key; a runway that is not known yet is defined on NEW RUNWAY, which opens this page
// in its runway-ILS mode (argument 100) and comes back with the runway's slot (1 to 10).
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/navdata/pilot_stored.h"
#include "fmgs/pages/page_stored_list.h"

class cMCDUPage_NewNavaid : public CMCDUPage {
 public:
  explicit cMCDUPage_NewNavaid(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  // Every required field of the class is set (no amber item on the page).
  bool Complete() const;

  cStoredNavaid work;  // the navaid being defined (NEW RUNWAY reads it in runway-ILS mode)
  bool runwayIls = false;
  cList<cLookupCandidate> runwayCandidates;  // of a RWY IDENT entry waiting for DUPLICATE NAMES

 private:
  bool Has(int field) const;
  // Stores work in the free slot and returns with the slot number plus 1 (0 when the store is full).
  void Store();
};

class cMCDUPage_StoredNavaids : public cMCDUPage_StoredList {
 public:
  explicit cMCDUPage_StoredNavaids(cMCDU_Device* device);

 protected:
  int DrawEntry(const cStoredData& store, int index, int item) override;
};
