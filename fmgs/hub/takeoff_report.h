#pragma once
// The takeoff data report "performance.prt" in the module's Documents folder: a printed data-link message
// of 66 columns for the plan in use (airfield, weather, takeoff settings and speeds). The navigation
// display prints the file and deletes it; it is written under a temporary name and renamed, so that the
// printer never reads half a report.
#include <string>

class cFMGC_Data;
class cFlightPlan;

// Appends spaces to the line until its length plus the text's is 66 (none when already that long), then
// the text; the line never grows past 259 characters.
void AppendRightAligned(std::string* line, const char* text);

// The report's text, with the print time ("07MAR15 1432") in *printTime; empty unless the plan is a main
// plan whose origin has its airport and runway set.
std::string TakeoffReportText(const cFlightPlan& plan, const char* aircraftType, std::string* printTime);

// Writes the report of the plan (the caller holds the flight-plan lock) and logs "ACARS2Printer: <time>.";
// false, without a word, when there is nothing to report. A file that cannot be written is logged and told to
// the pilot ("NOT ALLOWED"); the report of before stays as it was.
bool WriteTakeoffReport(cFMGC_Data& hub, const cFlightPlan& plan);
