#include "mapdeck/nd/report_printing.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "mapdeck/nd/nd_graphics.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/settings.h"
#include "platform/draw/printer.h"
#include "platform/os/paths.h"
#include "platform/os/runtime.h"

namespace mapdeck {

namespace {

constexpr size_t kMaxLine = 4096;

// The report refused last (modification time and size), so that the same file is not tried every 6th cycle.
struct Refused {
  bool set = false;
  long long mtime = 0, size = 0;
} g_refused;

bool Identity(const std::string& hostPath, long long* mtime, long long* size) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return false;
  *mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  *size = st.st_size;
  return true;
}

// One line of the report, cut at kMaxLine bytes (the rest of a longer line is skipped), without its break.
std::string ReadLine(FILE* f) {
  std::string line;
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n')
    if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

bool checkFilesToPrint() {
  try {
    const std::string& base = documentPaths().baseFolder;
    // Without a base folder the path would be the drive's root: there is no report to look for.
    if (base.empty()) return false;
    const std::string modulePath = base + "\\performance.prt";
    const std::string hostPath = os::MapPath(modulePath);
    long long mtime = 0, size = 0;
    if (!Identity(hostPath, &mtime, &size)) {
      g_refused.set = false;
      return false;
    }
    if (g_refused.set && g_refused.mtime == mtime && g_refused.size == size) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(hostPath.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    std::unique_ptr<draw::PrinterDc> dc = draw::PrinterDc::Open(gaugeSettings().useDefaultPrinter == 1);
    if (!dc) {
      // The report stays until it is printed; it is offered again once it changes.
      os::MessageBox("Printer dialog aborted! Message will not be printed!", "Info", 0x10);
      protoInfo(0, "Printer: Printer dialog aborted!");
      g_refused = {true, mtime, size};
      return false;
    }
    bool ok = dc->StartDoc() && dc->StartPage();
    dc->SelectFont("Lucida Console", 80, 700);
    const int h = dc->TextHeight();
    dc->SetViewportOrg(130, 190);
    // The end test comes before the read: a final line break gives one empty line more.
    for (int n = 1; ok && !std::feof(file.get()) && !std::ferror(file.get()); ++n) {
      const std::string line = ReadLine(file.get());
      dc->TextOut(1, static_cast<int>(static_cast<double>(h * n) * 1.2), utf8FromCp1252(line));
    }
    file.reset();
    ok = dc->EndPage() && ok;
    ok = dc->EndDoc() && ok;
    if (!ok) {
      protoError("Printer: the performance report could not be printed, it stays for the next try");
      g_refused = {true, mtime, size};
      return false;
    }
    if (std::remove(hostPath.c_str()) != 0)
      protoWarning(protoFormat("Printer: printed performance report not deleted: %s", std::strerror(errno)));
    g_refused.set = false;
    protoInfo(0, "Printer: Performance report printed!");
    return true;
  } catch (const std::exception& e) {
    protoError(protoFormat("Exception (1) caught in checkFilesToPrint: '%s', ErrorStep: '%d'", e.what(), 0));
    flushProtocol();
  } catch (...) {
    protoError(protoFormat("Exception (2) caught in checkFilesToPrint: ErrorStep: '%d' ", 0));
    flushProtocol();
  }
  return false;
}

}  // namespace mapdeck
