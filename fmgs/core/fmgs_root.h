#pragma once
// cFMGS_Root: the root object of the module, built at the main instance's install and deleted at its kill.
// It owns every long-lived object; the threads reach them through it.
#include <atomic>
#include <cstdint>

#include "fmgs/core/list.h"
#include "platform/os/sync.h"

class cADIRU_Device;
class cFrameTimer;
class cFMGC_Data;
class cMCDU_Device;
class cMCDUPainter;
class cGPSReceiv;
class cFCU_Selection;
class cRadioSet;
class cFMGS_Clock;
class cLNav;

// One installed gauge instance, main or 2-D.
struct GaugeInstance {
  int32_t id = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowPitch = 0;
  uint8_t ready = 1;  // set at every PRE_UPDATE; POST_DRAW paints only when set
  uint8_t* pixels = nullptr;
};

// The distance-unit setting the PERF TAKE OFF page reads: 2 is metres, never changed.
struct UnitRecord {
  int32_t distanceUnit = 2;
};

struct cFMGS_Root {
  ~cFMGS_Root();

  UnitRecord* unitRecord = nullptr;
  cADIRU_Device* adiru = nullptr;          // slot 0
  cFrameTimer* frameTimer = nullptr;       // slot 1
  cFMGC_Data* fmgcData = nullptr;          // slot 2
  cMCDU_Device* mcdu = nullptr;            // slot 3
  cMCDUPainter* painter = nullptr;         // slot 4
  cGPSReceiv* gps = nullptr;               // slot 5
  cFCU_Selection* fcuSelection = nullptr;  // slot 6
  cRadioSet* radioSet = nullptr;           // slot 7
  cFMGS_Clock* clock = nullptr;            // slot 8
  std::atomic<void*> savedWindowProc{nullptr};  // slot 9: the simulator window's own procedure
  os::Thread* updateThread = nullptr;      // slot 10
  cLNav* lnav = nullptr;                   // the path builder of the hub's plans

  std::atomic<uint8_t> busy{0};     // set by the company-route loader while it rebuilds pages and plans
  os::Event* frameEvent = nullptr;  // manual reset; null until created
  cList<GaugeInstance*> instances;  // does not own the records
  int32_t lastInstanceId = 1;       // so that the first id given is 2
};

// The root while the main instance lives; null otherwise.
extern std::atomic<cFMGS_Root*> g_fmgsRoot;

int32_t RegisterGaugeInstance(cFMGS_Root* root, GaugeInstance* instance);
GaugeInstance* FindGaugeInstance(cFMGS_Root* root, int32_t id);
bool UnregisterGaugeInstance(cFMGS_Root* root, int32_t id);
