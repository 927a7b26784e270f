/*
 * Gives the module its panel-service access, a log sink that discards its lines, and a settings
 * lookup that reads the file afresh on each call.
 */
#include "monitordeck/ecam/module_services.h"

#include <cstdio>

#include "platform/os/paths.h"

gauge::ImportTableData ImportTable = {{gauge::IMPORT_ID_PANELS, nullptr}, {0, nullptr}};

namespace monitordeck {

gauge::PanelServices* Panel() { return ImportTable.panels.services; }

void WriteLog(const std::string&) {}

bool ReadDisplaySetting(int query) {
  const char* wanted = query == 0 ? "SOFTWARE_RENDER=1" : "GROUND_FDE=0";
  FILE* f = os::OpenFile(os::DocumentsFolder() + "\\Kestrane\\Tessaro\\ECAM_D2DLog.ini", "rb");
  if (!f) return false;
  std::string line;
  bool found = false;
  int c;
  // Lines of any length: the texts are searched inside each whole line.
  while (!found) {
    c = std::fgetc(f);
    // End of file also closes a line, so a last line without a newline is still searched. A
    // missing file reads as false, like an absent text.
    if (c == EOF || c == '\n') {
      found = line.find(wanted) != std::string::npos;
      line.clear();
      if (c == EOF) break;
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  std::fclose(f);
  return found;
}

}  // namespace monitordeck
