/*
 * Draws the position, GPS and IRS monitor pages from data reached through fmgc and its root. The
 * common base class redraws the page when it is opened and at intervals while it is shown, so a
 * key handler need only change state. Links on the way to the data may be null, and the draws then
 * fall back to dashes, zeros or an invalid state. Only the position monitor keeps data of its own
 * between draws: a frozen copy of both positions with its time.
 */
#include "fmgs/pages/page_monitors.h"

#include <cstdio>
#include <cstring>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/fmgs_clock.h"
#include "fmgs/equipment/gps_receiver.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"

namespace {

constexpr char kNoPosition[] = "---.--/----.--";

cFMGS_Root* RootOf(const CMCDUPage* page) { return page->fmgc ? page->fmgc->root : nullptr; }

// "%02d%02d.%d%c/%03d%02d.%d%c", or with degree signs after the degrees.
void FormatPosition(char* out, int size, double lat, double lon, bool degreeSigns) {
  // Latitude 48.5 and longitude -2.25 give "4830.0N/00215.0W". The sign goes into the letter. With
  // degreeSigns the apostrophe in the format stands where the degree sign is shown.
  cDegMinTenths a, b;
  ToDegMinTenths(&a, lat);
  ToDegMinTenths(&b, lon);
  std::snprintf(out, size, degreeSigns ? "%02d'%02d.%d%c/%03d'%02d.%d%c" : "%02d%02d.%d%c/%03d%02d.%d%c",
                a.degrees, a.minutes, a.tenths, a.positive ? 'N' : 'S', b.degrees, b.minutes, b.tenths,
                b.positive ? 'E' : 'W');
}


}  // namespace

// Names the sensors behind a position. Three valid IRS with source 2 give "3IRS/VOR/DME"; one
// valid IRS with GPS primary gives "IRS/GPS", whatever the source. With no valid IRS the text is
// empty, which callers test before drawing it.
void PositionSourceText(char* out, int size, const cFMGC_Position& p) {
  static constexpr const char* kSuffix[] = {" ",    "/DME/DME",     "/VOR/DME",
                                            "/LOC", "/DME/DME/LOC", "/VOR/DME/LOC"};
  out[0] = '\0';
  if (p.irsValidCount <= 0) return;
  const bool three = p.irsValidCount == 3;
  if (p.gpsPrimary)
    std::snprintf(out, size, "%s", three ? "3IRS/GPS" : "IRS/GPS");
  else if (p.source > 0 && p.source <= 5)
    std::snprintf(out, size, three ? "3IRS%s" : "IRS%s", kSuffix[p.source]);
  else
    std::snprintf(out, size, "IRS ONLY");
}

// ---- the three monitors ----

void cMCDUPage_Monitor::Update() {
  // Counts 0 to 29 and draws on the wrap to 0, only for the page being shown. Activate draws at
  // once and restarts the count.
  ticks = (ticks + 1) % 30;
  if (ticks == 0 && device->CurrentPage() == this) Draw();
  CMCDUPage::Update();
}

void cMCDUPage_Monitor::Activate(int) {
  ticks = 0;
  Draw();
}

// ---- POSITION MONITOR ----

cMCDUPage_PositionMonitor::cMCDUPage_PositionMonitor(cMCDU_Device* device) : cMCDUPage_Monitor(device) {
  // Gives the frozen copies a defined content before the first freeze.
  ZeroPosition(&frozenOwn);
  ZeroPosition(&frozenOther);
}

void cMCDUPage_PositionMonitor::OnKey(int key, uint32_t) {
  if (key == kKeyLsk1L + 5) {
    frozen = frozen ? 0 : 1;
    // The copy is taken only on the way into the frozen state; unfreezing just makes Draw use the
    // live data again.
    if (frozen) {
      const cFMGS_Root* root = RootOf(this);
      const cFMGS_Clock* clock = root ? root->clock : nullptr;
      // Kept as minutes of the day: 14:35 is stored as 875, and Draw splits it back into 14 and
      // 35. Without a clock it is 0.
      freezeTime = clock ? clock->hours * 60 + clock->minutes : 0;
      if (fmgc) {
        frozenOwn = fmgc->positions[0];
        frozenOther = fmgc->positions[1];
      }
    }
  } else if (key == kKeyLsk1R + 5) {
    device->PushPage(kPageSelectedNavaids, 0);
  }
  // The periodic draw shows the change.
}

void cMCDUPage_PositionMonitor::Draw() {
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  cFMGC_Position live[2];
  if (fmgc) {
    live[0] = fmgc->positions[0];
    live[1] = fmgc->positions[1];
  } else {
    ZeroPosition(&live[0]);
    ZeroPosition(&live[1]);
  }
  // From here on the drawing code need not know whether it shows live or frozen data.
  const cFMGC_Position& own = frozen ? frozenOwn : live[0];
  const cFMGC_Position& other = frozen ? frozenOther : live[1];
  char text[32];
  int item = 1;
  // Draws one position line, in green at the right edge, or white dashes when there is nothing
  // valid to show.
  auto position = [&](int row, bool shown, double lat, double lon) {
    if (!shown) {
      SetTextItem(10, item++, row, kMcduWhite, false, kNoPosition);
      return;
    }
    FormatPosition(text, sizeof text, lat, lon, false);
    SetTextItem(kColumnRight, item++, row, kMcduGreen, false, text);
  };
  if (!frozen) {
    SetTextItem(4, item++, 0, kMcduWhite, false, "POSITION MONITOR");
  } else {
    SetTextItem(0, item++, 0, kMcduWhite, false, " POSITION FROZEN");
    SetTextItem(16, item++, 0, kMcduWhite, true, " AT ");
    SetTextItemF(kColumnRight, item++, 0, kMcduGreen, false, "%02d%02d", freezeTime / 60, freezeTime % 60);
  }
  SetTextItem(kColumnLeft, item++, 2, kMcduWhite, true, "FMGC1");
  // The own position also counts as present on GPS alone; the other side's needs its valid flag.
  position(2, own.valid || own.gpsPrimary, own.fmgcLat, own.fmgcLon);
  PositionSourceText(text, sizeof text, own);
  if (text[0]) SetTextItem(6, item++, 3, kMcduWhite, true, text);
  SetTextItem(kColumnLeft, item++, 4, kMcduWhite, true, "FMGC2");
  position(4, other.valid, other.fmgcLat, other.fmgcLon);
  PositionSourceText(text, sizeof text, other);
  if (text[0]) SetTextItem(6, item++, 5, kMcduWhite, true, text);
  // The order decides which sensor position is shown: GPS with at least one IRS, then radio, then
  // GPS alone. With GPS primary, no valid IRS and source 0 the line reads GPS; with none of them
  // it reads RADIO with dashes.
  if (own.irsValidCount >= 1 && own.gpsPrimary) {
    SetTextItem(0, item++, 6, kMcduWhite, true, "GPIRS");
    position(6, true, own.gpsUsedLat, own.gpsUsedLon);
  } else if (own.source > 0) {
    SetTextItem(0, item++, 6, kMcduWhite, true, "RADIO");
    position(6, true, own.trueLat, own.trueLon);
  } else if (own.gpsPrimary) {
    SetTextItem(0, item++, 6, kMcduWhite, true, "GPS");
    position(6, true, own.gpsLat, own.gpsLon);
  } else {
    SetTextItem(0, item++, 6, kMcduWhite, true, "RADIO");
    position(6, false, 0.0, 0.0);
  }
  SetTextItem(0, item++, 8, kMcduWhite, true, "MIX IRS");
  // The average is shown only when all three IRS are valid.
  position(8, own.irsValidCount == 3, own.irsAvgLat, own.irsAvgLon);
  SetTextItem(0, item++, 9, kMcduWhite, true, "  IRS1    IRS2    IRS3");
  const cFMGS_Root* root = RootOf(this);
  // A missing unit reads as state 0, which falls to the default case and shows INVAL.
  const int state = root && root->adiru ? root->adiru->state : 0;
  switch (state) {
    case 1:
    case 7:
      std::snprintf(text, sizeof text, " ALIGN  ");
      break;
    case 2:
    case 6:
      // Shows how far the IRS position lies from the averaged one. The value is padded on the
      // right to four characters, so 0.3 keeps the text eight characters long like the other
      // states.
      std::snprintf(
          text, sizeof text, "NAV %-4.1lf",
          SphericalDistance(cLatLon{own.irsLat, own.irsLon}, cLatLon{own.irsAvgLat, own.irsAvgLon}));
      break;
    case 3:
    case 8:
      std::snprintf(text, sizeof text, "  ATT   ");
      break;
    default:
      std::snprintf(text, sizeof text, " INVAL  ");
      break;
  }
  SetTextItem(0, item++, 10, kMcduGreen, true, text);
  SetTextItem(20, item++, 11, kMcduWhite, true, "SEL ");
  // Freezing is offered once there is some position to freeze. While frozen the test looks at the
  // copies, so the UNFREEZE prompt does not vanish when the live data does.
  if (own.valid || other.valid || own.gpsPrimary)
    SetTextItem(0, item++, 12, kMcduCyan, false, frozen ? "<UNFREEZE" : "<FREEZE");
  SetTextItem(16, item++, 12, kMcduWhite, false, "NAVAIDS>");
  items[item].row = kMcduEndRow;
}

// ---- GPS MONITOR ----

void cMCDUPage_GpsMonitor::Draw() {
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  static constexpr const char* kMode[] = {"OFF", "INIT", "ACQ", "NAV", "ALTAID", "FAULT"};
  const cFMGS_Root* root = RootOf(this);
  const cGPSReceiv* gps = root ? root->gps : nullptr;
  const int state = gps ? gps->state : cGPSReceiv::kOff;
  // A null receiver was given the state kOff above, so this being true also means that gps and
  // root are not null. The drawing below relies on it.
  const bool navigating = state == cGPSReceiv::kNavigating || state == cGPSReceiv::kNavigatingReduced;
  int item = 1;
  SetTextItem(6, item++, 0, kMcduWhite, false, "GPS MONITOR");
  char text[32];
  for (int receiver = 0; receiver < 2; ++receiver) {
    // The two blocks start at rows 1 and 7, each six rows high, and both are filled from the same
    // receiver object.
    const int row = 1 + 6 * receiver;
    SetTextItem(0, item++, row, kMcduWhite, true, receiver == 0 ? "GPS1 POSITION" : "GPS2 POSITION");
    SetTextItem(0, item++, row + 2, kMcduWhite, true, "TTRK    GPS ALT       GS");
    SetTextItem(0, item++, row + 4, kMcduWhite, true, "MERIT               MODE");
    if (navigating) {
      FormatPosition(text, sizeof text, gps->latitude, gps->longitude, true);
      SetTextItem(kColumnLeft, item++, row + 1, kMcduGreen, false, text);
      // In the reduced mode the altitude comes from the fly-by-wire program's air data.
      const double altitude =
          state == cGPSReceiv::kNavigatingReduced && root->adiru ? root->adiru->fbwAltitude : gps->altitude;
      SetTextItemF(kColumnLeft, item++, row + 3, kMcduGreen, false, "%03.1lf", gps->track);
      SetTextItemF(9, item++, row + 3, kMcduGreen, false, "%05d", static_cast<int>(altitude));
      SetTextItemF(kColumnRight, item++, row + 3, kMcduGreen, false, "%03d",
                   static_cast<int>(gps->groundSpeed));
      SetTextItemF(kColumnLeft, item++, row + 5, kMcduGreen, false, "%dM", static_cast<int>(gps->merit));
    } else {
      SetTextItem(0, item++, row + 1, kMcduGreen, false, "--'--.- /---'--.-");
      SetTextItem(0, item++, row + 3, kMcduGreen, false,
                  receiver == 0 ? "---.-    -----       ---" : "---.-    ----       ---");
      SetTextItem(0, item++, row + 5, kMcduGreen, false, "---M");
    }
    // The range check guards the kMode table; any other state prints an empty mode before the
    // satellite count.
    SetTextItemF(kColumnRight, item++, row + 5, kMcduGreen, false, "%s/%d",
                 state >= 0 && state <= 5 ? kMode[state] : "", gps ? gps->satellites : 0);
  }
  items[item].row = kMcduEndRow;
}

// ---- IRS MONITOR ----

void cMCDUPage_IRSMonitor::Draw() {
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  const cFMGS_Root* root = RootOf(this);
  const cADIRU_Device* unit = root ? root->adiru : nullptr;
  int item = 1;
  SetTextItem(6, item++, 0, kMcduWhite, false, "IRS MONITOR");
  char text[32] = "";
  // No unit counts as state 0 and shows INVAL. A state not listed leaves the text empty, as it was
  // initialised.
  switch (unit ? unit->state : 0) {
    case 0:
    case 4:
      std::snprintf(text, sizeof text, "  INVAL");
      break;
    case 1:
      std::snprintf(text, sizeof text, "%s%2d", "  ALIGN TTN", unit->int30);
      break;
    case 2:
      std::snprintf(text, sizeof text, "  NAV");
      break;
    case 3:
      std::snprintf(text, sizeof text, "  ATT");
      break;
    default:
      break;
  }
  SetTextItem(0, item++, 2, kMcduGreen, true, text);
  const char* fault = "";
  // The whole value is compared, not single bits: 4 shows SELECT ATT, while a sum such as 3
  // matches no case and shows nothing.
  switch (unit ? unit->int4 : 0) {
    case 1:
      fault = "      IR FAULT";
      break;
    case 2:
      fault = "      ENTER PPOS";
      break;
    case 4:
      fault = "      SELECT ATT";
      break;
    case 8:
      fault = "      EXCESS MOTION";
      break;
    case 16:
      fault = "      SWITCH ADR";
      break;
    case 32:
      fault = "      ENTER HEADING";
      break;
    default:
      break;
  }
  // Written even when empty, so a message that no longer applies disappears at the next draw.
  SetTextItem(0, item++, 3, kMcduGreen, true, fault);
  items[item].row = kMcduEndRow;
}
