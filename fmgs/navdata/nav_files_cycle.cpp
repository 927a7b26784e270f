// "cycle_info.txt": the AIRAC cycle and the validity period of a data source.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_data_reader.h"

namespace {

// The text after the first colon, less one character when that one is not a digit.
const char* AfterColon(const char* line) {
  const char* colon = std::strchr(line, ':');
  if (!colon) return nullptr;
  const char* p = colon + 1;
  if (*p != '\0' && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return p;
}

void RemoveChar(char* at) { std::memmove(at, at + 1, std::strlen(at + 1) + 1); }

}  // namespace

bool ParseCycleInfoLine(char* validity, int* cycle, const char* line) {
  if (!line) return false;
  if (std::strstr(line, "AIRAC cycle")) {
    if (const char* p = AfterColon(line)) *cycle = std::atoi(p);
    return false;
  }
  if (!std::strstr(line, "Valid (from/to)")) return false;
  const char* p = AfterColon(line);
  if (!p) return false;
  NavCopyText(validity, 64, p);
  // 30/APR/2015 - 28/MAY/2015 becomes 30APR28MAY/15.
  char* slash = std::strchr(validity, '/');
  if (!slash) return false;
  RemoveChar(slash);
  char* dash = std::strchr(validity, '-');
  if (!dash || std::strlen(validity) < 5) return false;
  // The second date moves down to follow the first day and month ("30APR"); a dash before that point
  // leaves no room for it.
  if (dash - validity < 5) {
    LogLine(g_fmgsLog, "Navdata info: validity line skipped, no date before the dash: [%s].\n", validity);
    return false;
  }
  const char* second = dash + 1;
  if (*second != '\0' && !std::isdigit(static_cast<unsigned char>(*second))) ++second;
  std::memmove(validity + 5, second, std::strlen(second) + 1);
  slash = std::strchr(validity, '/');
  if (!slash) return false;
  RemoveChar(slash);
  slash = std::strchr(validity, '/');
  if (!slash || std::strlen(slash + 1) < 4) return false;
  slash[1] = slash[3];
  slash[2] = slash[4];
  slash[3] = '\0';
  return true;
}
