/*
 * Gives all pages their shared behaviour: it fills the item array that is painted, edits the
 * scratchpad from key codes and serves L:vars written by outside gauges. OnKey changes only the
 * device's message lists, scratchpad and CLR flag; what it did becomes visible when the next
 * Update rebuilds item 0 from them. Scratchpad and flag are pointers into the device, so all pages
 * work on the same text and it outlives a page change. Update then polls the L:vars, which needs
 * the device's link.
 */
#include "fmgs/mcdu/mcdu_page.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fmgs/core/bounded.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/mcdu_fmgc_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"

CMCDUPage::CMCDUPage(cMCDU_Device* dev)
    : fmgc(dev->fmgc),
      perf(dev->perf),
      device(dev),
      items(),
      scratchpad(dev->scratchpad),
      clrFlag(&dev->clrFlag),
      weightInLb(dev->link && dev->link->WeightInPounds() ? 1 : 0) {
  // The buffer belongs to the device, so constructing any page empties whatever is typed there.
  scratchpad[0] = '\0';
  // An empty list until the page draws: the first item ends it.
  items[0].row = kMcduEndRow;
}

CMCDUPage::~CMCDUPage() = default;

void CMCDUPage::Activate(int) {}

void CMCDUPage::Deactivate() {}

void CMCDUPage::Draw() {}

void CMCDUPage::SetTextItem(int column, int item, int row, int colour, bool small, const char* text) {
  // Row has no upper limit here: a row of 14 or more is stored as given and ends the list for the
  // painter.
  if (column < 0 || row < 0 || colour < 0 || column > kColumnCentre) return;
  if (item < 0 || item >= kMcduItemsPerPage || !text) return;
  McduTextItem& it = items[item];
  const int length = static_cast<int>(std::strlen(text));
  if (length <= kMcduColumns)
    std::memcpy(it.text, text, static_cast<size_t>(length) + 1);
  else
    it.text[0] = '\0';
  // For "CLR" (3 characters) right-aligned gives column 21, and centred gives 12 - 2 = 10. The
  // codes start at 24, just past the last real column, so 0-23 pass through unchanged.
  if (column == kColumnLeft)
    column = 0;
  else if (column == kColumnRight)
    column = kMcduColumns - length;
  else if (column == kColumnCentre)
    column = 12 - (length + 1) / 2;
  // Only an over-long (and so emptied) text can place its start left of the screen.
  if (column < 0) column = 0;
  // Cuts at the right edge: a text at column 20 keeps 4 characters. The index stays within 0-24,
  // inside text[28].
  it.text[kMcduColumns - column] = '\0';
  it.column = column;
  it.row = row;
  it.colour = colour;
  it.small = small ? 1 : 0;
}

void CMCDUPage::SetTextItemF(int column, int item, int row, int colour, bool small, const char* format, ...) {
  char buffer[28];
  va_list args;
  va_start(args, format);
  // A result of 25 to 27 characters still fits the buffer, but SetTextItem then empties the item
  // instead of cutting it to 24.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  SetTextItem(column, item, row, colour, small, buffer);
}

void ToDegMinTenths(cDegMinTenths* out, double x) {
  // The sign comes from the unrounded value, so a tiny positive x still counts as positive when
  // all its fields read 0.
  out->positive = x > 0.0 ? 1 : 0;
  // Rounding to 1/600 degree, a tenth of a minute, comes before the split, so minutes can't come
  // out as 60.0: 9.99999 becomes 10 degrees 00.0. The 5e-7 below keeps a quotient that lands just
  // under a whole number from losing one.
  const double a = std::fabs(std::floor(x * 600.0 + 0.5) / 600.0);
  const double degrees = std::floor(a + 5e-7);
  const double m = (a - degrees) * 60.0;
  const double minutes = std::floor(m + 5e-7);
  // A position from outside may be garbage (1e300, NaN): its fields read 0, never an undefined conversion.
  out->degrees = os::TruncateToInt(degrees);
  out->minutes = os::TruncateToInt(minutes);
  out->tenths = os::TruncateToInt(std::floor((m - minutes) * 10.0 + 5e-7));
}

void CMCDUPage::OnKey(int key, uint32_t) {
  // A pending message goes first.
  if (device->DismissOldestMessage()) {
    *clrFlag = 0;
    // Only CLR is used up by the message; any other key goes on and is typed as well.
    if (key == kKeyClr) return;
  }
  // While "CLR" is displayed, other keys are swallowed and the flag stays set; a second CLR
  // removes it.
  if (*clrFlag) {
    if (key == kKeyClr) *clrFlag = 0;
    return;
  }
  const size_t length = std::strlen(scratchpad);
  char typed = 0;
  if (key >= kKey0 && key <= kKey9) {
    typed = static_cast<char>('0' + key - kKey0);
  } else if (key == kKeyPoint) {
    typed = '.';
  } else if (key == kKeySlash) {
    typed = '/';
  } else if (key >= kKeyA && key <= kKeyZ) {
    typed = static_cast<char>('A' + key - kKeyA);
  } else if (key == kKeyPlusMinus) {
    // A repeated key flips the last sign instead of adding one. This comes before the length
    // check, so it also works on a full scratchpad.
    if (length > 0 && scratchpad[length - 1] == '-') {
      scratchpad[length - 1] = '+';
      return;
    }
    if (length > 0 && scratchpad[length - 1] == '+') {
      scratchpad[length - 1] = '-';
      return;
    }
    typed = '-';
  } else if (key == kKeySpace) {
    typed = ' ';
  } else if (key == kKeyOverfly) {
    typed = 31;  // the overfly triangle of the font
  } else if (key == kKeyClr) {
    if (length > 0)
      scratchpad[length - 1] = '\0';
    else
      *clrFlag = 1;
    return;
  } else {
    return;
  }
  // A full scratchpad takes no more characters.
  if (length >= static_cast<size_t>(kMcduColumns)) return;
  // Length is at most 23 here, so the terminator lands at index 24 at the latest, the last byte of
  // the device's char[25].
  scratchpad[length] = typed;
  scratchpad[length + 1] = '\0';
}

void CMCDUPage::Update() {
  BuildScratchpadLine();
  if (!device->link) return;  // no hub yet: nothing can take an outside entry or request
  ServeExternalEntries();
  ServeRequests();
}

// A message takes precedence over the CLR flag, and both only hide the typed text, which reappears
// once they are gone.
void CMCDUPage::BuildScratchpadLine() {
  const char* text = scratchpad;
  int colour = kMcduWhite;
  McduMessage shown;
  if (device->ShownMessage(&shown)) {
    text = shown.text;
    colour = shown.amber ? kMcduAmber : kMcduWhite;
  } else if (*clrFlag) {
    text = "CLR";
  }
  // Row 13 is on the screen, so this write also lifts the end mark that the constructor put on
  // item 0.
  SetTextItem(0, 0, 13, colour, false, text);
}

namespace {

struct ExternalEntryVars {
  const char* request;
  const char* value;
  const char* acknowledgement;
  McduExternalEntry entry;
};

// One row per handshake: the gauge sets the request, the value is read and stored, the
// acknowledgement is set and the request cleared.
constexpr ExternalEntryVars kExternalEntries[] = {
    {"MCDUX_BLOCK_ENT", "MCDU_BLOCK", "MCDU_BLOCK_ENT", McduExternalEntry::BlockFuelKg},
    {"MCDUX_FLAPS_ENT", "MCDU_FLAPS", "MCDU_FLAPS_ENT", McduExternalEntry::TakeoffFlaps},
    {"MCDUX_APP_QNH_ENT", "MCDU_APP_QNH", "MCDU_APP_QNH_ENT", McduExternalEntry::ApproachQnh},
    {"MCDUX_APP_MDA_ENT", "MCDU_APP_MDA", "MCDU_APP_MDA_ENT", McduExternalEntry::ApproachMda},
    {"MCDUX_V1_ENT", "MCDU_V1", "MCDU_V1_ENT", McduExternalEntry::V1},
    {"MCDUX_VR_ENT", "MCDU_VR", "MCDU_VR_ENT", McduExternalEntry::VR},
    {"MCDUX_V2_ENT", "MCDU_V2", "MCDU_V2_ENT", McduExternalEntry::V2},
    {"MCDUX_APP_DH_ENT", "MCDU_APP_DH", "MCDU_APP_DH_ENT", McduExternalEntry::ApproachDh},
    {"MCDUX_APP_Trans_alt_ENT", "MCDU_APP_Trans_alt", "MCDU_APP_Trans_alt_ENT",
     McduExternalEntry::ApproachTransAlt},
};

}  // namespace

void CMCDUPage::ServeExternalEntries() {
  for (const ExternalEntryVars& e : kExternalEntries) {
    cNamedVar request(e.request);
    if (!request.IsTrue()) continue;
    double value = cNamedVar(e.value).Get();
    switch (e.entry) {
      case McduExternalEntry::BlockFuelKg:
        // The L:var counts thousands, of pounds when weightInLb is set; the result is kilograms to
        // the nearest 20. 12.35 gives 12350 and then 12360; 20 thousand pounds give 9071.8 and
        // then 9080.
        value *= 1000.0;
        if (weightInLb) value *= 0.45359237;
        value = std::floor(value / 20.0 + 0.5) * 20.0;
        break;
      // QNH keeps its decimals; the entries under default are cut toward zero, 135.9 to 135.
      case McduExternalEntry::ApproachQnh:
        break;
      default:
        value = std::trunc(value);
        break;
    }
    device->link->StoreExternalEntry(e.entry, value);
    // The acknowledgement is set before the request is cleared, so a gauge that sees its request
    // gone finds the answer already there.
    cNamedVar(e.acknowledgement).SetBool(true);
    request.SetBool(false);
  }
}

void CMCDUPage::ServeRequests() {
  cMcduFmgcLink* link = device->link;
  if (cNamedVar("Reset_MCDU").IsTrue() && link->ResetAllData(0)) device->SelectPage(kPageAircraftData, 0);

  cNamedVar printer("TS_PRINTER_BT");
  if (printer.IsTrue()) {
    link->WriteTakeoffReport();
    printer.SetBool(false);
  }

  const double refDist = cNamedVar("FMGS_REQ_CRS_AT_REFDIST").Get();
  if (refDist > 0.0) {
    const double course = link->CourseAtRefDist(refDist);
    // A course of 0 is an answer; a negative one means there is none, and both output variables
    // stay untouched.
    if (course >= 0.0) {
      cNamedVar("FMGS_CRS_AT_REFDIST").SetDouble(course);
      cNamedVar("FMGS_CRS_Outputed").SetBool(true);
    }
  }

  cNamedVar newCrzAlt("MCDU_NEWCRZALT");
  const double altValue = newCrzAlt.Get();
  int32_t alt = 0;
  // Zero or less is no request at all. A value such as 0.5 passes the first test but truncates to
  // 0, and is refused.
  if (altValue > 0.0 && (!TruncateToInt(altValue, &alt) || alt < 1)) {
    // No altitude in feet: refused, and the request is done with.
    LogLine(g_fmgsLog, "Cruisealt (MCDU_NEWCRZALT): %g refused.\n", altValue);
    newCrzAlt.SetBool(false);
  } else if (altValue > 0.0) {
    // Removal goes by text, so it has to run while the buffer still holds the previous
    // announcement; after the snprintf the old entry could no longer be found.
    device->RemoveMessage(1, device->newCrzAltMessage);
    std::snprintf(device->newCrzAltMessage, sizeof device->newCrzAltMessage, "%s%d", "NEW CRZ ALT-", alt);
    device->ShowMessage(1, device->newCrzAltMessage);
    link->SetCruiseAltitude(alt);
    LogLine(g_fmgsLog, "Cruisealt (MCDU_NEWCRZALT): %d.\n", alt);
    // The redraw follows SetCruiseAltitude, so Draw runs when the link already has the new
    // altitude.
    const int current = device->CurrentPageId();
    if ((current == kPageInitA || current == kPageProgTakeOff) && device->CurrentPage())
      device->CurrentPage()->Draw();
    newCrzAlt.SetBool(false);
  }
}
