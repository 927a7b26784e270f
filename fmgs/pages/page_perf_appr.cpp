/*
 * Draws the approach and go-around performance pages and turns their line-select keys into changes
 * of the plan's performance record. Draw takes the flight-plan lock, fetches the plan shown and
 * writes its text with one running item index that End closes. PerfKey runs with that lock already
 * held by the base class; it edits the record, copies entries to named variables for the rest of
 * the system, and either stays on the page with -1 or returns the page to open. The conditions for
 * the prompts in Draw and for the matching keys in PerfKey have to be changed together.
 */
#include "fmgs/pages/page_perf_appr.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

// ShownQnh uses this factor in both directions: 29.92 * 33.863 = 1013.18, shown as 1013.
constexpr double kHpaPerInHg = 33.863;

// The unit is read afresh at each call, so a change of the variable takes effect at the next
// redraw or key. Anything other than 0 counts as inches of mercury.
int BaroUnit() { return cNamedVar("TS_MPL_Baro_Unit").Get() != 0.0 ? 1 : 0; }

// Rows 1-6 (and 10 for VLS) of the speeds the predictions computed: "F=", "S=", "O=".
void ApproachSpeeds(CMCDUPage* page, int* i, const cPerfInitData* r) {
  // Each row number is that of the label; the name and value go on the row below. The value starts
  // in the same column as its name, and its two leading spaces put the digits just after "F=".
  const struct {
    int row;
    const char* label;
    const char* name;
    const cValueSlot* speed;
  } rows[3] = {{1, "FLP RETR", "F=", &r->appFlapRetr},
               {3, "SLT RETR", "S=", &r->appSlatRetr},
               {5, "   CLEAN", "O=", &r->appGreenDot}};
  // Set or not, a speed takes exactly one item, so the items drawn after this block keep their
  // numbers when the predictions arrive.
  for (const auto& s : rows) {
    page->SetTextItem(9, (*i)++, s.row, kMcduWhite, true, s.label);
    page->SetTextItem(10, (*i)++, s.row + 1, kMcduWhite, false, s.name);
    if (s.speed->set)
      page->SetTextItemF(10, (*i)++, s.row + 1, kMcduGreen, false, "  %d", s.speed->value);
    else
      page->SetTextItem(10, (*i)++, s.row + 1, kMcduWhite, false, "  ---");
  }
  // Column 9 with three leading spaces puts the VLS digits under those of the other speeds, which
  // start at column 10 with two.
  page->SetTextItem(9, (*i)++, 9, kMcduWhite, true, "   VLS");
  if (r->vls.set)
    page->SetTextItemF(9, (*i)++, 10, kMcduGreen, false, "   %d", r->vls.value);
  else
    page->SetTextItem(9, (*i)++, 10, kMcduWhite, false, "   ---");
}

}  // namespace

// --------------------------------------------------------------------------------------------- APPR

cMCDUPage_ApprPerf::cMCDUPage_ApprPerf(cMCDU_Device* device) : cMCDUPage_Perf(device, kPageApprPerf) {}

// The slot does not record the unit of entry, so the size of the number tells it. For hectopascals
// a value below 950 is taken as inches and multiplied: 29.92 becomes 1013. For inches a value
// above 32 is divided: 1013 / 33.863 = 29.9147, shown as 29.91.
double cMCDUPage_ApprPerf::ShownQnh(double stored, int unit) {
  if (unit == 0) return std::floor((stored < 950.0 ? stored * kHpaPerInHg : stored) + 0.5);
  const double inches = stored > 32.0 ? stored / kHpaPerInHg : stored;
  // Half a hundredth is added before the floor, so this rounds to nearest; without it an entry
  // held slightly below its decimal value in binary could show one hundredth low.
  return std::floor((inches + 0.005) * 100.0) / 100.0;
}

// Takes the most specific elevation available, runway before airport. The result is the lower
// bound PerfKey hands to the parser of the BARO entry.
int cMCDUPage_ApprPerf::MinimumBaro(const cFlightPlan* plan) {
  const cPlanAirport* dest = plan->destination;
  if (dest->runwaySet) return dest->runway.elevation;
  if (dest->airportSet) return dest->airport.elevation;
  // With neither a runway nor an airport, the first altitude constraint of the destination
  // waypoint stands in. It must be finite because converting NaN or infinity to int is undefined;
  // a fraction is cut off.
  const cFPWaypoint* w = plan->DestinationWpt();
  if (w && w->altCstr1.set && std::isfinite(w->altCstr1.value)) return static_cast<int>(w->altCstr1.value);
  return 0;
}

void cMCDUPage_ApprPerf::Draw() {
  if (!fmgc) return;
  // PerfKey calls Draw while OnKey already holds this mutex, so the same thread locks it twice and
  // fpLock has to be recursive.
  std::lock_guard lock(fmgc->fpLock);
  int mode = 0;
  const cFlightPlan* plan = Plan(&mode);
  int i = Begin(mode);
  const int phase = Phase();
  SetTextItem(10, i++, 0, phase == 5 ? kMcduGreen : kMcduWhite, false, "APPR");
  SetTextItem(0, i++, 0, kMcduWhite, true, "DEST");
  // Without a plan there is no record to read, so the page ends after its title and "DEST".
  if (!plan) {
    End(i);
    return;
  }
  const cPerfInitData* r = plan->perf;
  const int unit = BaroUnit();
  SetTextItem(0, i++, 1, kMcduWhite, true, " QNH");
  // A QNH needs airports in the plan as well as a set slot, the same condition PerfKey puts on the
  // entry.
  if (plan->HasAirports() && r->qnh.set) {
    const double shown = ShownQnh(r->qnh.value, unit);
    if (unit == 0)
      SetTextItemF(kColumnLeft, i++, 2, kMcduCyan, r->qnh.computed, "%d", static_cast<int>(shown));
    else
      SetTextItemF(kColumnLeft, i++, 2, kMcduCyan, r->qnh.computed, "%.2f", shown);
    // The variable follows the display: after a change of unit the next redraw writes the
    // converted, rounded QNH, so its readers get the number in the unit now shown.
    cNamedVar("MCDU_APP_QNH").SetDouble(shown);
  } else {
    // The placeholder has a decimal point only for inches with airports in the plan; without
    // airports the plain form is used in both units.
    SetTextItem(0, i++, 2, kMcduAmber, false, plan->HasAirports() && unit != 0 ? "\\\\.\\\\" : "\\\\\\\\");
  }
  SetTextItem(0, i++, 3, kMcduWhite, true, " TEMP");
  if (r->destTemp.set)
    SetTextItemF(kColumnLeft, i++, 4, kMcduCyan, r->destTemp.computed, "%d'", r->destTemp.value);
  else
    SetTextItem(0, i++, 4, kMcduAmber, false, "\\\\\\'");
  // Direction and speed are two items on the same row, so each has its own font and placeholder.
  // The spaces before the slash leave room for a three-digit direction and its mark.
  SetTextItem(0, i++, 5, kMcduWhite, true, "MAG WIND");
  if (r->destWindDir.set)
    SetTextItemF(kColumnLeft, i++, 6, kMcduCyan, r->destWindDir.computed, "%d'", r->destWindDir.value);
  else
    SetTextItem(0, i++, 6, kMcduCyan, false, "[ ]'");
  if (r->destWindSpd.set)
    SetTextItemF(kColumnLeft, i++, 6, kMcduCyan, r->destWindSpd.computed, "     /%d", r->destWindSpd.value);
  else
    SetTextItem(0, i++, 6, kMcduCyan, false, "    /[ ]");
  SetTextItem(0, i++, 7, kMcduWhite, true, "TRANS ALT");
  if (r->arrTransAlt.set)
    SetTextItemF(kColumnLeft, i++, 8, kMcduCyan, r->arrTransAlt.computed, "%d", r->arrTransAlt.value);
  else
    SetTextItem(0, i++, 8, kMcduCyan, false, "----");
  SetTextItem(0, i++, 9, kMcduWhite, true, " VAPP");
  if (r->vapp.set)
    SetTextItemF(kColumnLeft, i++, 10, kMcduCyan, r->vapp.computed, "%d", r->vapp.value);
  else
    SetTextItem(0, i++, 10, kMcduWhite, false, "---");
  const cPlanAirport* dest = plan->destination;
  SetTextItem(19, i++, 1, kMcduWhite, true, "FINAL");
  // The approach name wins over the runway name; an empty name counts as no approach.
  if (dest->approach[0])
    SetTextItem(kColumnRight, i++, 2, kMcduGreen, false, dest->approach);
  else if (dest->runwaySet)
    SetTextItem(kColumnRight, i++, 2, kMcduGreen, false, dest->runwayName);
  else
    SetTextItem(18, i++, 2, kMcduWhite, false, "------");
  SetTextItem(20, i++, 3, kMcduWhite, true, "BARO");
  if (r->mda.set)
    SetTextItemF(kColumnRight, i++, 4, kMcduCyan, r->mda.computed, "%d", r->mda.value);
  else
    SetTextItem(20, i++, 4, kMcduCyan, false, "[  ]");
  SetTextItem(19, i++, 5, kMcduWhite, true, "RADIO");
  // A negative height is the stored form of "NO", so it is tested before the numeric case and does
  // not appear as a negative number.
  if (r->dh.set && r->dh.value < 0)
    SetTextItem(22, i++, 6, kMcduCyan, r->dh.computed, "NO");
  else if (r->dh.set)
    SetTextItemF(kColumnRight, i++, 6, kMcduCyan, r->dh.computed, "%d", r->dh.value);
  else
    SetTextItem(21, i++, 6, kMcduCyan, false, "[ ]");
  SetTextItem(16, i++, 7, kMcduWhite, true, "LDG CONF");
  // Nonzero means CONF3 is chosen. The active configuration is drawn large, and the star stands
  // beside the other one, which its key would select.
  if (r->ldgConf) {
    SetTextItem(19, i++, 8, kMcduCyan, false, "CONF3");
    SetTextItem(19, i++, 10, kMcduCyan, true, "FULL ");
    SetTextItem(23, i++, 10, kMcduCyan, false, "*");
  } else {
    SetTextItem(18, i++, 8, kMcduCyan, true, "CONF3 ");
    SetTextItem(23, i++, 8, kMcduCyan, false, "*");
    SetTextItem(20, i++, 10, kMcduCyan, false, "FULL");
  }
  ApproachSpeeds(this, &i, r);
  // In phases 5 and 6 there is no way back from this page; the key below tests the same phases.
  if (phase < 5 || phase == 7) {
    SetTextItem(0, i++, 11, kMcduWhite, true, " PREV");
    SetTextItem(0, i++, 12, kMcduWhite, false, "<PHASE");
  }
  SetTextItem(19, i++, 11, kMcduWhite, true, "NEXT ");
  SetTextItem(18, i++, 12, kMcduWhite, false, "PHASE>");
  End(i);
}

// A return of -1 keeps the page. In each field CLR is looked at before the scratchpad is parsed,
// and a parser's refusal leaves the record as it was.
int cMCDUPage_ApprPerf::PerfKey(int key, cFlightPlan* plan, cPerfInitData* r, int mode, int phase) {
  int next = -1;
  // An accepted entry: the scratchpad is cleared and the page redrawn.
  auto done = [this] {
    Taken();
    Draw();
  };
  switch (key) {
    case kKeyLsk1L: {  // QNH
      if (!plan->HasAirports()) {
        NotAllowed();
        return -1;
      }
      if (TakeClr()) {
        r->qnh.Clear();
        Draw();
        return -1;
      }
      // The number is stored in the unit selected at the time of entry, for example 1013 or 29.92;
      // ShownQnh sorts it out later, so no conversion is made here.
      double qnh = 0.0;
      if (BaroUnit() == 0) {
        int hpa = 0;
        if (!ParseQnhHpa(this, &hpa)) return -1;
        qnh = hpa;
      } else if (!ParseQnhInHg(this, &qnh)) {
        return -1;
      }
      // Written as set, not computed and the value, because EnterSlot takes integer slots and
      // would lose the hundredths of 29.92.
      r->qnh = {1, 0, qnh};
      cNamedVar("MCDU_APP_QNH_ENT").SetInt(1);
      cNamedVar("MCDU_APP_QNH").SetDouble(qnh);
      done();
      return -1;
    }
    case kKeyLsk1L + 1: {  // TEMP
      // CLR counts here only with an empty scratchpad. With text present TakeClr is not called,
      // the flag stays as it is, and the text is parsed as a temperature.
      if (!scratchpad[0] && TakeClr()) {
        r->destTemp.Clear();
        Draw();
        return -1;
      }
      int temp = 0;
      if (!ParseTemperature(this, &temp)) return -1;
      EnterSlot(r->destTemp, temp);
      done();
      return -1;
    }
    case kKeyLsk1L + 2: {  // MAG WIND
      if (TakeClr()) {
        r->destWindDir.Clear();
        r->destWindSpd.Clear();
        Draw();
        return -1;
      }
      if (!scratchpad[0]) return -1;
      char first[25] = {};
      char second[25] = {};
      // Bit 1 of the result stands for the part before the slash, bit 2 for the part after it.
      // "270/15" gives both, "/15" only the speed.
      const int parts = SplitParts(first, second);
      if (!parts) return -1;
      int value = 0;
      // The speed is stored before the direction is examined, since the direction is accepted only
      // when a speed is set. For "270/15" on an empty field, the other order would refuse the 270.
      if ((parts & 2) && ParseWindSpeed(this, &value, second)) EnterSlot(r->destWindSpd, value);
      if (parts & 1) {
        // A direction alone means nothing without a wind speed: say so rather than drop it.
        if (!r->destWindSpd.set) {
          if (!(parts & 2)) NotAllowed();  // a refused speed has said why already
        } else if (ParseCourse(this, &value, first))
          EnterSlot(r->destWindDir, value);
      }
      // Reached even when one part was refused: the scratchpad is cleared and whatever was
      // accepted is shown.
      done();
      return -1;
    }
    case kKeyLsk1L + 3: {  // TRANS ALT
      if (TakeClr()) {
        r->arrTransAlt.Clear();
        Draw();
        return -1;
      }
      int feet = 0;
      if (!ParseFeet(this, &feet, 39000)) return -1;
      EnterSlot(r->arrTransAlt, feet);
      cNamedVar("MCDU_Trans_alt_ENT").SetInt(1);
      cNamedVar("MCDU_Trans_alt").SetInt(feet);
      done();
      return -1;
    }
    case kKeyLsk1L + 4: {  // VAPP
      if (!scratchpad[0] && TakeClr()) {
        // The cleared slot is not set but marked computed, and the variable goes to 0; Draw then
        // shows dashes.
        r->vapp = {0, 1, 0};
        cNamedVar("MCDU_APP_VAPP").SetInt(0);
        Draw();
        return -1;
      }
      int speed = 0;
      if (ParseSpeed(this, &speed)) {
        EnterSlot(r->vapp, speed);
        cNamedVar("MCDU_APP_VAPP").SetInt(speed);
        Taken();
      }
      // A refused speed also gets a redraw, but its text stays in the scratchpad because Taken is
      // called only on success.
      Draw();
      return -1;
    }
    case kKeyLsk1L + 5:
      if (phase < 5 || phase == 7) next = kPageDescentPerf;
      break;
    case kKeyLsk1R + 1: {  // BARO
      // The barometric and radio minimum exclude each other. This publishes the removal of the
      // decision height: a 0 together with the entry flag, so readers see a change and not just an
      // old value.
      auto cancelDh = [] {
        cNamedVar("MCDU_APP_DH_ENT").SetInt(1);
        cNamedVar("MCDU_APP_DH").SetInt(0);
      };
      // Clearing the MDA leaves the decision height alone; only a new entry in one field removes
      // the other.
      if (TakeClr()) {
        r->mda.Clear();
        cNamedVar("MCDU_APP_MDA_ENT").SetInt(1);
        cNamedVar("MCDU_APP_MDA").SetInt(0);
        Draw();
        return -1;
      }
      int feet = 0;
      // The bound depends on the destination: with a runway at 392 ft the parser is given 392.
      if (!ParseMinimumAltitude(this, &feet, MinimumBaro(plan))) return -1;
      EnterSlot(r->mda, feet);
      cNamedVar("MCDU_APP_MDA_ENT").SetInt(1);
      cNamedVar("MCDU_APP_MDA").SetInt(feet);
      // An entry of 600 leaves mda at 600, dh cleared and the DH variable at 0, so one minimum at
      // most is in force.
      r->dh.Clear();
      cancelDh();
      done();
      return -1;
    }
    case kKeyLsk1R + 2: {  // RADIO
      if (TakeClr()) {
        r->dh.Clear();
        cNamedVar("MCDU_APP_DH_ENT").SetInt(1);
        cNamedVar("MCDU_APP_DH").SetInt(0);
        Draw();
        return -1;
      }
      int feet = 0;
      if (!ParseDecisionHeight(this, &feet)) return -1;
      EnterSlot(r->dh, feet);
      cNamedVar("MCDU_APP_DH_ENT").SetInt(1);
      cNamedVar("MCDU_APP_DH").SetInt(feet);
      r->mda.Clear();
      cNamedVar("MCDU_APP_MDA_ENT").SetInt(1);
      cNamedVar("MCDU_APP_MDA").SetInt(0);
      done();
      return -1;
    }
    case kKeyLsk1R + 3:  // CONF3
    case kKeyLsk1R + 4:  // FULL
      // The two keys set the state outright and do not toggle, so pressing the active one again
      // changes nothing.
      r->ldgConf = key == kKeyLsk1R + 3 ? 1 : 0;
      cNamedVar("MCDU_APP_LDGCONF").SetInt(r->ldgConf);
      Draw();
      return -1;
    case kKeyLsk1R + 5:
      next = kPageGoAroundPerf;
      break;
    default:
      return -1;
  }
  return next;
}

// ----------------------------------------------------------------------------------------- GO AROUND

cMCDUPage_GoAroundPerf::cMCDUPage_GoAroundPerf(cMCDU_Device* device)
    : cMCDUPage_Perf(device, kPageGoAroundPerf) {}

void cMCDUPage_GoAroundPerf::Draw() {
  if (!fmgc) return;
  std::lock_guard lock(fmgc->fpLock);
  int mode = 0;
  const cFlightPlan* plan = Plan(&mode);
  int i = Begin(mode);
  const int phase = Phase();
  SetTextItem(7, i++, 0, phase == 6 ? kMcduGreen : kMcduWhite, false, "GO AROUND");
  if (!plan) {
    End(i);
    return;
  }
  const cPerfInitData* r = plan->perf;
  // The same three predicted speeds as on the approach page. The label column varies per row
  // because the last label carries its own padding.
  const struct {
    int row;
    int labelColumn;
    const char* label;
    const char* name;
    const cValueSlot* speed;
  } rows[3] = {{1, 8, "FLP RETR", "F=", &r->appFlapRetr},
               {3, 8, "STL RETR", "S=", &r->appSlatRetr},
               {5, 6, "      CLEAN", "O=", &r->appGreenDot}};
  for (const auto& s : rows) {
    SetTextItem(s.labelColumn, i++, s.row, kMcduWhite, true, s.label);
    SetTextItem(11, i++, s.row + 1, kMcduWhite, false, s.name);
    if (s.speed->set)
      SetTextItemF(kColumnCentre, i++, s.row + 1, kMcduGreen, false, "     %d", s.speed->value);
    else
      SetTextItem(8, i++, s.row + 1, kMcduGreen, false, "     ---");
  }
  // Green marks the heights as fixed in phase 1, when PerfKey refuses to change them.
  const int colour = phase == 1 ? kMcduGreen : kMcduCyan;
  SetTextItem(0, i++, 9, kMcduWhite, true, "THR RED/ACC");
  i = HeightsRow(i, r->gaThrRedHeight, r->gaAccHeight, colour);
  SetTextItem(13, i++, 9, kMcduWhite, true, "ENG OUT ACC");
  if (r->gaEngOutAccHeight.set)
    SetTextItemF(kColumnRight, i++, 10, colour, r->gaEngOutAccHeight.computed, "%d ",
                 r->gaEngOutAccHeight.value);
  else
    SetTextItem(18, i++, 10, kMcduWhite, false, "----- ");
  // Outside phase 6 the left prompt leads back. In phase 6 it follows the activation count: 0
  // offers the activation, 1 asks for confirmation, and from 2 on nothing is shown, as the key
  // then does nothing.
  if (phase != 6) {
    SetTextItem(0, i++, 11, kMcduWhite, true, " PREV");
    SetTextItem(0, i++, 12, kMcduWhite, false, "<PHASE");
  } else if (r->apprActivated == 0) {
    SetTextItem(0, i++, 11, kMcduCyan, true, " ACTIVATE");
    SetTextItem(0, i++, 12, kMcduCyan, false, "!APPR PHASE");
  } else if (r->apprActivated == 1) {
    SetTextItem(0, i++, 11, kMcduAmber, true, " CONFIRM");
    SetTextItem(0, i++, 12, kMcduAmber, false, "*APPR PHASE");
  }
  End(i);
}

int cMCDUPage_GoAroundPerf::PerfKey(int key, cFlightPlan* plan, cPerfInitData* r, int mode, int phase) {
  int next = -1;
  switch (key) {
    case kKeyLsk1L + 4:  // THR RED/ACC
      // The phase is checked before HeightsKey looks at CLR, so in phases 1 and 6 the heights can
      // be neither changed nor cleared.
      if (phase == 1 || phase == 6) {
        NotAllowed();
        return -1;
      }
      HeightsKey(r->gaThrRedHeight, r->gaAccHeight);
      return -1;
    case kKeyLsk1L + 5:
      if (phase != 6) {
        next = kPageApprPerf;
        break;
      }
      if (r->apprActivated >= 2) return -1;
      // Two presses are needed. The first takes the count from 0 to 1 and redraws for the
      // confirmation; the second takes it to 2, removes mode 18 below and opens the approach page.
      r->apprActivated += 1;
      cNamedVar("MCDU_ApprActivated").SetInt(r->apprActivated);
      if (r->apprActivated < 2) {
        Draw();
        return -1;
      }
      // The approach again: the go-around mode leaves the vertical modes.
      if (fmgc->vertActive == 18) {
        fmgc->vertActive = 0;
        fmgc->vertChanged = 0;
      }
      // Active and armed modes are tested one by one, so a mode other than 18 in any of them is
      // left in place.
      if (fmgc->vertArmed == 18) fmgc->vertArmed = 0;
      if (fmgc->vertArmed2 == 18) fmgc->vertArmed2 = 0;
      next = kPageApprPerf;
      break;
    case kKeyLsk1R + 4: {  // ENG OUT ACC
      if (phase == 1 || phase == 6) {
        NotAllowed();
        return -1;
      }
      if (TakeClr()) {
        r->gaEngOutAccHeight.Clear();
        Draw();
        return -1;
      }
      int feet = 0;
      // An empty scratchpad ends here without reaching the parser. A refused altitude keeps its
      // text in the scratchpad for correction.
      if (!scratchpad[0] || !ParseAltOrFL(scratchpad, this, &feet, 39000)) return -1;
      EnterSlot(r->gaEngOutAccHeight, feet);
      Taken();
      Draw();
      return -1;
    }
    // The bottom right key ends up here too: this is the last of the pages, and Draw offers no
    // "NEXT".
    default:
      return -1;
  }
  return next;
}
