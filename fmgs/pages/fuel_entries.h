#pragma once
// The fuel and weight entries that INIT B and FUEL PRED share (route reserve, final reserve, ZFWCG/ZFW) and
// the forms both pages show weights and durations in.
#include <cstdint>

class CMCDUPage;
class cPerfInitData;
struct cPerfDefaults;

namespace fuel_entries {

// kg as the page shows it: tonnes, or thousands of pounds.
double ShownWeight(const CMCDUPage* page, double kg);
// An entered weight (tonnes or thousands of pounds) as kg on a multiple of 20.
int32_t EnteredWeightKg(const CMCDUPage* page, double entered);
// A duration in seconds as HHMM (hours wrap at 24).
int DurationHhmm(int32_t seconds);

// The reserve rows both pages show on their left (rows 5 to 12: RTE RSV/%, ALTN/TIME, FINAL/TIME and
// EXTRA/TIME) from item `item` on; weights `width` characters wide at least, the route reserve in its colour.
// Returns the next free item.
int DrawReserves(CMCDUPage* page, int item, const cPerfInitData& r, int width, int reserveColour);

// Each answers true when the page should draw again. A refused entry leaves the record and the scratchpad
// as they were (ZFWCG/ZFW clears the scratchpad whatever it took).
bool RouteReserveKey(CMCDUPage* page, cPerfInitData* rec, const cPerfDefaults& limits);
bool FinalReserveKey(CMCDUPage* page, cPerfInitData* rec, const cPerfDefaults& limits);
// The ZFWCG/ZFW entry; writeLVars: INIT B's "MCDU_ZFW_ENT"/"MCDU_ZFW" and its gross-weight clear. With an
// empty scratchpad the CLR refusal; false when nothing was to be done.
bool ZfwKey(CMCDUPage* page, cPerfInitData* rec, bool writeLVars);

}  // namespace fuel_entries
