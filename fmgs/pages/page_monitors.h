#pragma once
// The sensor monitors: POSITION MONITOR (page 28) shows both FMGC sides' positions with their sources, the
// radio or GPS position, the mixed inertial position and the inertial unit's status, and freezes them on
// request; GPS MONITOR (30) shows the one receiver as GPS1 and GPS2; IRS MONITOR (36) the inertial unit's
// alignment. They redraw every 30 update passes while shown, and run the base update too, so that the
// scratchpad and the outside entries keep working while a monitor is up.
#include <cstdint>

#include "fmgs/hub/fmgc_position.h"
#include "fmgs/mcdu/mcdu_page.h"

// The position sources of a side's record as the monitors name them ("IRS ONLY", "3IRS/VOR/DME", ...);
// empty without a valid inertial unit.
void PositionSourceText(char* out, int size, const cFMGC_Position& p);

// The tick shared by the three monitors: a redraw every 30 passes while the page is shown.
class cMCDUPage_Monitor : public CMCDUPage {
 public:
  explicit cMCDUPage_Monitor(cMCDU_Device* device) : CMCDUPage(device) {}

  void Update() override;
  void Activate(int argument) override;
  void AirportKey(int) override {}

  int32_t ticks = 0;
};

class cMCDUPage_PositionMonitor : public cMCDUPage_Monitor {
 public:
  explicit cMCDUPage_PositionMonitor(cMCDU_Device* device);

  // LSK6L freezes and unfreezes, LSK6R opens SELECTED NAVAIDS; nothing is typed on this page.
  void OnKey(int key, uint32_t flags) override;
  void Draw() override;

  uint8_t frozen = 0;
  int32_t freezeTime = 0;  // minutes of the day
  cFMGC_Position frozenOwn;
  cFMGC_Position frozenOther;
};

class cMCDUPage_GpsMonitor : public cMCDUPage_Monitor {
 public:
  explicit cMCDUPage_GpsMonitor(cMCDU_Device* device) : cMCDUPage_Monitor(device) {}

  void Draw() override;
};

class cMCDUPage_IRSMonitor : public cMCDUPage_Monitor {
 public:
  explicit cMCDUPage_IRSMonitor(cMCDU_Device* device) : cMCDUPage_Monitor(device) {}

  // Takes no key at all, not even typing.
  void OnKey(int, uint32_t) override {}
  void Draw() override;
};
