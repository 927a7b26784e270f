#include "fmgs/frame/save_load_triggers.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/path/dump_files.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_page.h"

namespace {

struct Trigger {
  const char* lvar;
  const char* env;
  bool reset;  // the module resets it after acting
};
// In the order they are polled.
constexpr Trigger kTriggers[] = {
    {"VMC_SAVE_TRIGGER", "VMC_SAVE", true},
    {"VMC_AUTOSAVE_TRIGGER", "VMC_AUTOSAVE", true},
    {"VMC_LOAD_TRIGGER", "VMC_LOAD", true},
    {"VMC_AUTOLOAD_TRIGGER", "VMC_AUTOLOAD", false},
};
constexpr const char* kExcluded[] = {"Setup.fms", "Custom1.fms", "Custom2.fms", "Custom3.fms", "Custom4.fms"};
// The environment value is read into a buffer of this size; a longer one is not taken.
constexpr size_t kEnvBuffer = 4096;

// Each trigger's state at the previous poll; lives as long as the module.
uint8_t g_triggerStates[4] = {};

void RedrawCurrentPage(cFMGS_Root* root) {
  if (!root || !root->mcdu) return;
  cMcduPageWork work(root->mcdu);
  if (CMCDUPage* page = root->mcdu->CurrentPage()) page->Draw();
}

}  // namespace

std::string DumpFileName(const char* value) {
  if (!value) return {};
  const size_t len = std::strlen(value);
  if (len <= 4 || len >= kEnvBuffer || value[len - 4] != '.') return {};
  std::string path(value);
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return {};
  // The name must not leave the Documents folder: no component may climb out of its folder.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return {};
    start = end + 1;
  }
  path.replace(len - 3, 3, "fms");
  std::string name = path.substr(cut + 1);
  for (const char* excluded : kExcluded)
    if (name == excluded) return {};
  return name;
}

void SaveLoadTriggers(cFMGC_Data* hub) {
  if (!hub) return;
  for (size_t i = 0; i < std::size(kTriggers); ++i) {
    const Trigger& t = kTriggers[i];
    const uint8_t set = TruncateToInt(cNamedVar(t.lvar).Get()) != 0 ? 1 : 0;
    if (set == g_triggerStates[i]) continue;
    g_triggerStates[i] = set;
    if (!set) continue;  // the fall of a trigger does nothing

    const char* value = std::getenv(t.env);
    const std::string name = DumpFileName(value);
    if (!name.empty()) {
      LogLine(g_fmgsLog, "[DMPw] %s: %s.\n", t.lvar, name.c_str());
      cLNavServices* services = hub->root && hub->root->lnav ? hub->root->lnav->Services() : nullptr;
      if (std::strstr(t.env, "SAVE")) {
        std::lock_guard<os::CriticalSection> lock(hub->fpLock);
        WriteDump(*hub, hub->planInUse, name.c_str(), services);
      } else if (ReadDump(*hub, nullptr, name.c_str(), services)) {
        RedrawCurrentPage(hub->root);
      }
    } else if (value && *value) {
      LogLine(g_fmgsLog, "[DMPw] %s: no dump name in %s.\n", t.lvar, t.env);
    }
    if (t.reset) cNamedVar(t.lvar).SetInt(0);
  }
}
