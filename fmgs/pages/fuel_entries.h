#pragma once
// The fuel and weight entries that INIT B and FUEL PRED share (route reserve, final reserve, ZFWCG/ZFW) and
// the forms both pages show weights and durations in.
#include <cstdint>

class CMCDUPage;
class cPerfInitData;
struct cPerfDefaults;
struct cValueSlot;

namespace fuel_entries {

// kg as the page shows it: tonnes, or thousands of pounds (a few kg below zero as 0, never "-0.0").
double ShownWeight(const CMCDUPage* page, double kg);
// Tonnes as shown to 0.1: a few kg below zero as 0, never "-0.0".
double ShownTenths(double tonnes);
// The colour of a fuel predicted at an arrival: amber, a shortfall, below the fuel that must be left there
// (an unset minimum: nothing to fall short of), else `normal`.
int ArrivalFuelColour(double efobKg, const cValueSlot& minimumKg, int normal);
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
