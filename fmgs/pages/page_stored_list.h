#pragma once
// What STORED WAYPOINT, STORED NAVAID and STORED RUNWAYS share: one of the pilot's stored lists shown an
// entry at a time with its number and slew marks, slew up and down through it (no wrap), CLR on LSK1L
// deleting the shown entry, LSK4R opening the page that defines a new one and DELETE ALL on LSK5R. An entry
// a plan uses stays ("F-PLN ELEMENT RETAINED"); with none left the defining page is pushed.
//
// The list changes under the flight-plan lock: plans name stored elements by key, and a deletion renumbers
// the keys.
//
// Below the class, the entry and display pieces the pages that define and look up stored elements share.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/pilot_stored.h"

class cMCDUPage_StoredList : public CMCDUPage {
 public:
  struct Kind {
    int32_t cStoredData::*count;
    bool (cStoredData::*erase)(int slot);  // false when a plan uses the element
    int newPage;                           // the page that defines a new element
    // Activate with an entry number out of range keeps the entry shown; else the first is shown.
    bool keepsEntryOutOfRange;
    const char* title;
    int titleColumn;
    const char* newPrompt;  // right of "NEW ", on LSK4R
  };

  cMCDUPage_StoredList(cMCDU_Device* device, const Kind& kind) : CMCDUPage(device), kind_(kind) {}

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() final;
  void AirportKey(int) override {}

  int shownIndex = 0;

 protected:
  // Under the flight-plan lock: the page's own items for entry `index`, from `item` on; returns the next
  // free item.
  virtual int DrawEntry(const cStoredData& store, int index, int item) = 0;

 private:
  int Count(const cStoredData& store) const { return store.*kind_.count; }

  const Kind kind_;
};

// A LAT/LON entry from the scratchpad of a NEW page; false, with the message shown, when it is not one.
bool ParseLatLonEntry(CMCDUPage* page, double* lat, double* lon);

// A position as "DDMM.MX/DDDMM.MX" on the left of a row.
void PutLatLon(CMCDUPage* page, int item, int row, int colour, bool small, double lat, double lon);

// An elevation as shown: to the nearest 10 ft.
int RoundedElevation(int feet);
