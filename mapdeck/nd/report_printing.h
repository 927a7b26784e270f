#pragma once
// The takeoff report the flight-management module leaves as "performance.prt" in the base folder, printed
// as one page (the printer stand-in writes a PDF) and deleted once the page is out. A report that could not
// be printed stays; an unchanged one is not tried again, so the log and the crew see one refusal.
namespace mapdeck {

// True when a report was printed and deleted.
bool checkFilesToPrint();

}  // namespace mapdeck
