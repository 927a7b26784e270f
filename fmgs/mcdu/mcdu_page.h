#pragma once
// CMCDUPage: the base of every MCDU page. It holds the page's screen as text items, reaches the device's
// scratchpad, types into it (OnKey) and serves the L:var entries of outside gauges (Update).
#include <cstdint>

#include "fmgs/mcdu/mcdu_text_item.h"

class cFMGC_Data;
class cPerfContext;
class cMCDU_Device;

// Flags value the device passes with every key.
constexpr uint32_t kMcduKeyFlags = 0x20000000;

// Column codes of SetTextItem.
constexpr int kColumnLeft = 24;
constexpr int kColumnRight = 25;
constexpr int kColumnCentre = 26;

class CMCDUPage {
 public:
  explicit CMCDUPage(cMCDU_Device* device);
  // Virtual because the device owns its pages through base pointers.
  virtual ~CMCDUPage();
  CMCDUPage(const CMCDUPage&) = delete;
  CMCDUPage& operator=(const CMCDUPage&) = delete;

  // The six page operations, in slot order.
  virtual void Update();
  virtual void OnKey(int key, uint32_t flags);
  virtual void Activate(int argument);
  virtual void Deactivate();
  virtual void Draw();
  virtual void AirportKey(int value) = 0;

  // Writes item `item` (0-99). Nothing is written for a negative column, row or colour or an item outside
  // the page. A text of more than 24 characters leaves the item empty; the text is cut at the screen's right
  // edge. Column codes: kColumnLeft, kColumnRight (right-aligned), kColumnCentre.
  void SetTextItem(int column, int item, int row, int colour, bool small, const char* text);
  // The same with printf formatting; the result is cut at 27 characters.
  void SetTextItemF(int column, int item, int row, int colour, bool small, const char* format, ...)
      __attribute__((format(printf, 7, 8)));

  cFMGC_Data* fmgc;
  cPerfContext* perf;
  cMCDU_Device* device;
  McduTextItem items[kMcduItemsPerPage];  // item 0 is the scratchpad line
  char* scratchpad;                       // the device's char[25]
  uint8_t* clrFlag;                       // the device's CLR flag
  uint8_t weightInLb;
  // Results of an identifier entry.
  int32_t entryBrg1 = 0;
  int32_t entryBrg2 = 0;
  double entryDist = 0.0;
  double entryLat = 0.0;
  double entryLon = 0.0;

 private:
  void BuildScratchpadLine();
  void ServeExternalEntries();
  void ServeRequests();
};

// Degrees as whole degrees, whole minutes and tenths of a minute, for "%02d%02d.%d%c" and "%03d%02d.%d%c".
struct cDegMinTenths {
  int32_t degrees;
  int32_t minutes;
  int32_t tenths;
  uint8_t positive;  // x > 0 (0 counts as not positive)
};
void ToDegMinTenths(cDegMinTenths* out, double degrees);
