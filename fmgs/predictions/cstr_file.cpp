// The constraint file "MCDUFPLNCSTRData.txt": another component of the aircraft publishes its own
// per-waypoint predictions ("CSTR" lines) and pseudo-waypoint positions ("PSD" lines) there and announces
// each version through "MCDUCSTRRev". The module only reads it.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/perf_model.h"
#include "fmgs/predictions/predictions.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/os/paths.h"

namespace {

constexpr const char* kFileName = "MCDUFPLNCSTRData.txt";
constexpr size_t kLineMax = 256;  // at most 255 characters of a line are read

// Returns null without a log line when there is no hub or its documents folder is empty. The file
// name is appended directly, so the folder text must end with its separator. The caller closes the
// file.
FILE* OpenCstrFile(const cPerfContext* ctx, std::string* path) {
  const cFMGC_Data* hub = ctx->Hub();
  if (!hub || !hub->documentsFolder[0]) return nullptr;
  *path = std::string(hub->documentsFolder) + kFileName;
  FILE* f = os::OpenFile(*path, "r");
  if (!f) {
    // errno is saved first because later calls may overwrite it.
    const int err = errno;
    LogLine(g_fmgsLog, "File open error: %s [%d;%s]!\n", path->c_str(), err, std::strerror(err));
  }
  return f;
}

// The buffer must hold kLineMax characters. A longer line arrives in pieces, each returned as a
// line of its own.
bool ReadLine(FILE* f, char* buf) {
  if (!std::fgets(buf, kLineMax, f)) return false;
  buf[std::strcspn(buf, "\r\n")] = 0;
  return true;
}

// One integer field: digits with an optional sign, in the int32 range; the parse position moves past it and
// its comma.
bool IntField(const char** p, int32_t* out) {
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
  // field. On failure neither the position nor the output changes.
  errno = 0;
  const long long v = std::strtoll(*p, &end, 10);
  if (end == *p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  *p = *end == ',' ? end + 1 : end;
  return true;
}

}  // namespace

// Returns true only if a new revision yields at least one entry and the checksum of the entries
// differs from the stored one. The profile points are rebuilt even when the checksum is unchanged.
bool PredictFJC(cPerfContext* ctx, cFlightPlan* plan, bool logPsd) {
  const double revValue = cNamedVar("MCDUCSTRRev").Get();
  // Converting a non-finite or too large double to an integer is undefined, so such values count
  // as revision 0.
  const int64_t rev =
      std::isfinite(revValue) && std::fabs(revValue) < 9.2e18 ? static_cast<int64_t>(revValue) : 0;
  if (rev == ctx->cstrFileRev) return false;
  // The revision is stored before the file is opened, so a failed read is not repeated until the
  // number changes; the predictions stay empty meanwhile.
  ctx->cstrFileRev = rev;
  ctx->cstrPredictions->Clear();

  std::string path;
  FILE* f = OpenCstrFile(ctx, &path);
  if (!f) return false;
  char line[kLineMax];
  // The first line is read but not parsed, hence lineNo starts at 1.
  if (!ReadLine(f, line)) {
    std::fclose(f);
    return false;
  }
  // The whole file is read before anything changes.
  std::vector<cCstrPrediction> entries;
  int32_t deletedId = -1;
  bool haveDeleted = false;
  int64_t sum = 0;
  int lineNo = 1;
  while (ReadLine(f, line)) {
    ++lineNo;
    if (!std::strstr(line, "CSTR") || std::strstr(line, "DEBUG")) continue;
    // Fields start at offset 5, after "CSTR,". "CSTR,12,250,10000" gives waypoint 12, speed 250
    // and altitude 10000, and adds 10250 to the sum. A shorter line leaves an empty text, which
    // IntField rejects.
    const char* p = std::strlen(line) > 5 ? line + 5 : line + std::strlen(line);
    cCstrPrediction e;
    if (!IntField(&p, &e.wptId) || !IntField(&p, &e.speed) || !IntField(&p, &e.altitude)) {
      LogLine(g_fmgsLog, "PredictFJC: line %d skipped: [%s].\n", lineNo, line);
      continue;
    }
    entries.push_back(e);
    // An altitude of 99999 marks a deleted constraint. The entry is still kept and summed; with
    // several, the last id is logged.
    if (e.altitude == 99999) {
      deletedId = e.wptId;
      haveDeleted = true;
    }
    sum += static_cast<int64_t>(e.speed) + e.altitude;
  }
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    LogLine(g_fmgsLog, "File read error: %s!\n", path.c_str());
    return false;
  }
  for (const cCstrPrediction& e : entries) ctx->cstrPredictions->Add(e);

  bool result = false;
  if (entries.empty()) {
    LogLine(g_fmgsLog, "PredictFJC error: nothing found in %s.\n", line);
  } else if (haveDeleted) {
    LogLine(g_fmgsLog, "PredictFJC CSTR_DEL_ABOVE_CRZALT: %d.\n", deletedId);
    cFMGC_Data* hub = ctx->Hub();
    if (hub && hub->hooks.showMessage) hub->hooks.showMessage(*hub, 0, "CSTR DEL ABOVE CRZ FL");
  }
  // Only the total is compared, so a file with the same sum counts as unchanged.
  if (sum != ctx->memory.cstrSum) {
    ctx->memory.cstrSum = sum;
    result = !entries.empty();
  }

  ctx->profilePoints->Clear();
  if (logPsd) LogLine(g_fmgsLog, "PSDs - ");
  static constexpr struct {
    const char* name;
    int kind;
  } kPsd[] = {{"LVLDES", 7}, {"SOC", 8}, {"TOD", 4}, {"LVLCLB", 3}};
  // Each call reads the file again from the start and adds at most one point, so the points are
  // added in table order.
  for (const auto& psd : kPsd) ReadPseudoWaypoint(psd.name, plan, ctx, psd.kind, logPsd);
  if (logPsd) {
    int index = 1;
    if (const cFPWaypoint* first = plan->LegWptAt(&index, '+'))
      LogLine(g_fmgsLog, "Active: [%s #%d,%d]; totaldst: %d.\n", first->ident, first->id, plan->toIndex,
              TruncInt(std::floor(plan->distToDest)));
  }
  return result;
}

// Uses the first PSD line that matches the name and passes all checks; a rejected line lets a
// later one be tried.
bool ReadPseudoWaypoint(const char* name, cFlightPlan* plan, cPerfContext* ctx, int kind, bool logPsd) {
  std::string path;
  FILE* f = OpenCstrFile(ctx, &path);
  if (!f) return false;
  char line[kLineMax];
  bool appended = false;
  double lastX = 1.0;
  while (ReadLine(f, line)) {
    const char* psd = std::strstr(line, "PSD");
    // The minimum length keeps the step past "PSD," inside the text.
    if (!psd || std::strlen(psd) < 11 || !std::strncmp(psd, "PSD,NO", 6)) continue;
    const char* p = psd + 4;
    const char* comma = std::strchr(p, ',');
    if (!comma) continue;
    const std::string field(p, static_cast<size_t>(comma - p));
    if (field.find(name) == std::string::npos) continue;
    p = comma + 1;
    int32_t v = 0;
    if (!IntField(&p, &v)) continue;
    char* end = nullptr;
    const double d = std::strtod(p, &end);
    if (end == p || !std::isfinite(d)) continue;
    if (!(d > 0.0) || v <= 0) continue;
    // The file's distance is subtracted from the plan's total: with distToDest 500,
    // "PSD,TOD,2,120.5" gives v = 2 and x = 379.5.
    const double x = plan->distToDest - d;
    lastX = x;
    const cProfilePoint* a = ProfilePointAt(plan, true, x);
    const cProfilePoint* b = ProfilePointAt(plan, false, x);
    // Two points at the same distance leave no span to interpolate over.
    if (!a || !b || a->dist == b->dist || !(a->dist > 0.0)) continue;
    // Members not set below keep the values of b. Altitude and CAS must come before TAS, and TAS
    // before Mach, as each is computed from the earlier ones.
    cProfilePoint point = *b;
    point.dist = x;
    point.alt = InterpProfileAlt(*b, *a, x);
    point.cas = InterpProfileCas(*b, *a, x);
    // The altitude is in feet, while CasToTas takes metres; TasToMach below takes feet.
    point.tas = TruncInt(CasToTas(ctx, point.cas, point.alt * 0.3048));
    point.mach = TasToMach(point.tas, point.alt);
    point.fob = FuelPred(*a, *b, x);
    point.time = TruncInt(InterpProfileTime(*b, *a, x));
    point.fpaMode = v;
    point.kind = kind;
    if (logPsd)
      LogText(g_fmgsLog, "%s ALT: %d; Dist: % .2f, [% .2f], % .2f.\t", name, point.alt, b->dist, x, a->dist);
    ctx->profilePoints->Add(point);
    appended = true;
    break;
  }
  std::fclose(f);
  // A point at x of 0 or less is still added, but the result is then false.
  return appended && lastX > 0.0;
}
