/*
 * Builds a fixed-layout takeoff report from the plan, its performance data and simulator
 * variables, and writes it to disk. WriteTakeoffReport asks TakeoffReportText for the whole text
 * first and touches the file only when that text is not empty. Lines with two columns are padded
 * by AppendRightAligned, so that the right-hand text ends at the last column.
 */
#include "fmgs/hub/takeoff_report.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fmgs/core/bounded.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "platform/os/paths.h"

namespace {

constexpr size_t kLineWidth = 66;
// Includes the terminator, so Format cuts its result at 259 characters.
constexpr size_t kLineBuffer = 260;

// Simulator tokens the report reads.
constexpr int32_t kTokenDay = 745;
constexpr int32_t kTokenMonth = 746;
constexpr int32_t kTokenYear = 747;
constexpr int32_t kTokenHour = 3;
constexpr int32_t kTokenMinute = 4;
constexpr int32_t kTokenOat = 800;
constexpr int32_t kTokenWindDir = 344;
constexpr int32_t kTokenWindSpeed = 343;
constexpr int32_t kTokenQnh = 75;

// Indexed by month minus one.
constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

int Token(int32_t token) { return TruncateToInt(ReadModuleVar(token)); }
int Rounded(int32_t token) { return static_cast<int>(std::floor(ReadModuleVar(token) + 0.5)); }
// An unset slot prints as 0.
int SlotValue(const cValueSlot& s) { return s.set ? s.value : 0; }

// The format attribute needs a declaration apart from the definition; with it the compiler checks
// the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[kLineBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string Right(std::string left, const char* text) {
  AppendRightAligned(&left, text);
  return left;
}

}  // namespace

void AppendRightAligned(std::string* line, const char* text) {
  const size_t n = std::strlen(text);
  // A line of 20 characters and a text of 10 get 36 spaces between them. A line that is already
  // too long gets the text with no space before it.
  if (line->size() + n < kLineWidth) line->append(kLineWidth - line->size() - n, ' ');
  // The comparison comes before the subtraction because both sizes are unsigned and the difference
  // would wrap round.
  line->append(text, std::min(n, kLineBuffer - 1 > line->size() ? kLineBuffer - 1 - line->size() : 0));
}

// The plan's origin must not be null, as it is dereferenced before the checks. On an empty result
// *printTimeOut is left untouched.
std::string TakeoffReportText(const cFlightPlan& plan, const char* aircraftType, std::string* printTimeOut) {
  const cPlanAirport& origin = *plan.origin;
  if (!plan.mainPlan || !origin.airportSet || !origin.runwaySet) return {};
  const cPerfInitData& perf = *plan.perf;

  int month = Token(kTokenMonth) - 1;
  if (month < 0) month = 0;
  if (month > 11) month = 11;  // the table has twelve names
  int year = Token(kTokenYear);
  // 2015 becomes 15.
  if (year > 999) year %= 100;
  char date[32];
  std::snprintf(date, sizeof date, "%02d%s%02d", Token(kTokenDay), kMonths[month], year);
  // Skips the four-letter airport in front of the runway, so "EDDF25C" gives "25C".
  const char* designator = std::strlen(origin.runwayName) > 4 ? origin.runwayName + 4 : origin.runwayName;
  // The limit of 15 characters also keeps the centring below, 33 minus half the length, from going
  // under zero. "EDDF/25C" is indented by 29.
  const std::string placeText = (std::string(origin.ident) + "/" + designator).substr(0, 15);
  const char* place = placeText.c_str();
  char printTime[48];
  std::snprintf(printTime, sizeof printTime, "%s %02d%02d", date, Token(kTokenHour), Token(kTokenMinute));
  // Converts feet to metres and rounds to the nearest 50: 13123 ft is 3999.9 m and prints as 4000.
  const int tora = static_cast<int>(std::floor(origin.runway.length * 0.3048 / 50.0 + 0.5)) * 50;
  char flightNumber[sizeof perf.flightNumber + 1];
  CopyText(flightNumber, sizeof flightNumber, perf.flightNumber);

  // The elements are the printed lines in order. The runway condition, the OFF and ON settings and
  // the 1500 ft are constant text, not plan data. An unset weight prints "N/A", unlike the unset
  // speeds.
  const std::string lines[] = {
      "",
      Format("%s    %s", flightNumber, date),
      place,
      "",
      Format("%sACARS MSG", std::string(29, ' ').c_str()),
      "",
      Right(Format("FLIGHT NO. %s", flightNumber), "A/C-ID"),
      Right(Format("PRINTED %s", printTime), "FROM RRTSR 181326"),
      std::string(kLineWidth, '-'),
      std::string(33 - std::strlen(place) / 2, ' ') + place,
      "",
      Format("AIRCRAFT: %s", aircraftType ? aircraftType : ""),
      place,
      Format("TORA: %d M", tora),
      "",
      Right("RWY COND: DRY", Format("OAT: %d C", Rounded(kTokenOat)).c_str()),
      Right(Format("WIND: %03d/%02d KTS", Rounded(kTokenWindDir), Rounded(kTokenWindSpeed)),
            Format("QNH: %d", Rounded(kTokenQnh)).c_str()),
      "",
      perf.gw.set ? Format("TOGW: % .1f", perf.gw.value / 1000.0) : std::string("TOGW: N/A"),
      "",
      "A/I      PACKS/BLEED      FLAPS",
      Format("OFF         ON              %d", SlotValue(perf.flaps)),
      "",
      "",
      Format("ASSDT: %d", SlotValue(perf.flexTemp)),
      "",
      Format("V1: %d", SlotValue(perf.v1)),
      "",
      Format("VR: %d", SlotValue(perf.vr)),
      "",
      Format("V2: %d", SlotValue(perf.v2)),
      "",
      Right(Format("MIN ED ACC HT: %d FT", 1500), "NOT TO BE USED WITH MEL/COL"),
      "                                       PERF CALCULATION",
      "",
      "ENGINE FAILURE PROCEDURE:",
      "CLIMB OUT IN RUNWAY TRACK.",
      "",
      "END OF REPORT",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (printTimeOut) *printTimeOut = printTime;
  return text;
}

bool WriteTakeoffReport(cFMGC_Data& hub, const cFlightPlan& plan) {
  std::string printTime;
  const std::string text = TakeoffReportText(plan, hub.stored.aircraftType, &printTime);
  if (text.empty()) return false;
  // The folder must end with a separator, since the name is joined on directly.
  const std::string path = std::string(hub.documentsFolder) + "performance.prt";
  os::WriteFailure failure;
  if (!os::WriteFileAtomically(path, text, &failure)) {
    LogLine(g_fmgsLog, "File writing error: %s [%d;%s]!\n", path.c_str(), failure.error,
            std::strerror(failure.error));
    if (hub.hooks.showMessage) hub.hooks.showMessage(hub, 0, "NOT ALLOWED");
    return false;
  }
  LogLine(g_fmgsLog, "ACARS2Printer: %s.\n", printTime.c_str());
  return true;
}
