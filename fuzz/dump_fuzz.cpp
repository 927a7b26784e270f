// Dump files (".dmp" snapshots, ".fms" saves of an outside program) and the trigger's file-name rule: the
// input is checked as a dump and, when the check passes, put into a plan and dumped again; the same bytes are
// also the flight-file path an outside program puts in the trigger's environment variable.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fmgs/frame/module_frame.h"
#include "fmgs/frame/save_load_triggers.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/plan_dump.h"
#include "platform/gauge/testing/test_panel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static gauge::testing::TestPanel panel(ImportTable);
  cDumpContent content;
  std::string error;
  if (DecodeDump(data, size, &content, &error)) {
    cFlightPlan plan(nullptr, true);
    cFlightPlan altn(nullptr, false);
    ApplyDump(&content, &plan, &altn);
    cDumpExtras extras = content.extras;
    extras.altn = &altn;
    int items = 0;
    const std::vector<uint8_t> again = EncodeDump(plan, extras, &items);
    cDumpContent back;
    if (!DecodeDump(again.data(), again.size(), &back, &error)) std::abort();
  }
  const std::string path(reinterpret_cast<const char*>(data), size);
  const std::string name = DumpFileName(path.c_str());
  if (name.find_first_of("\\/") != std::string::npos || name == "." || name == "..") std::abort();
  return 0;
}
