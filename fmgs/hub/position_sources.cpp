/*
 * Updates the position records of both FMGC sides and gives the accuracy required at a waypoint.
 * For each side the inertial validity is settled first, then radio reception chooses the source.
 * With a radio source the position comes from the module variables; without one it is the inertial
 * average plus the last bias. The bias, posError and irsOnlyTime carry over from pass to pass.
 */
#include "fmgs/hub/position_sources.h"

#include <algorithm>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/frame_timer.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/fp_waypoint.h"

namespace {

constexpr int32_t kTokenLatitudeM = 71;
constexpr int32_t kTokenLongitude48 = 72;
constexpr double kFirstDriftPeriod = 1260.0;  // s on inertial only at 8 NM/h, 2 NM/h afterwards

bool Received(const CAbstractRadio& radio, const char* ident, bool powered) {
  return ident[0] != '\0' && !radio.untuned && powered;
}

}  // namespace

bool cFMGC_Data::IsNavaidDeselected(int32_t key) const {
  for (int i = 0; i < deselectedCount && i < 6; ++i)
    if (deselected[i].key == key) return true;
  return false;
}

void cFMGC_Data::CheckPositionAccuracy() {
  const double dt = (root && root->frameTimer) ? root->frameTimer->Elapsed() : frameDt;
  cADIRU_Device* unit = root ? root->adiru : nullptr;
  cRadioSet* radios = root ? root->radioSet : nullptr;
  const bool powered = IsDcEssAvail();
  for (int side = 0; side < 2; ++side) {
    cFMGC_Position& p = positions[side];
    p.irsValidCount = 0;
    p.irsAvgLat = p.irsAvgLon = 0.0;
    double sumLat = 0.0, sumLon = 0.0;
    if (unit) {
      p.irsLat = unit->lat;
      p.irsLon = unit->lon;
      p.irsValid = unit->mode == 0 && unit->state == 2 && unit->aligned && unit->navigation ? 1 : 0;
      if (p.irsValid) {
        sumLat += unit->lat;
        sumLon += unit->lon;
        ++p.irsValidCount;
      }
    }
    if (p.irsValidCount > 0) {
      p.irsAvgLat = sumLat / p.irsValidCount;
      p.irsAvgLon = sumLon / p.irsValidCount;
    }
    p.gpsPrimary = 0;
    p.gpsUsedLat = p.gpsLat;
    p.gpsUsedLon = p.gpsLon;
    p.trueLat = cADIRU_Device::LatitudeFromToken(ReadModuleVar(kTokenLatitudeM));
    p.trueLon = cADIRU_Device::LongitudeFromToken(ReadModuleVar(kTokenLongitude48));

    p.source = 0;
    if (radios) {
      auto lock = radios->Lock();
      const CVorRadio& vor = side == 0 ? radios->vor1 : radios->vor2;
      // Side 0 uses dme[0] and dme[1], side 1 uses dme[2] and dme[3].
      const CDmeRadio& dmeA = radios->dme[side * 2];
      const CDmeRadio& dmeB = radios->dme[side * 2 + 1];
      if (Received(vor, vor.ident, powered) && vor.dmeAvailable) {
        p.source = 2;
        // At 10 NM this gives 0.6 NM; below 3.6 NM the floor of 0.28 applies.
        p.posError = std::max(0.05 * vor.dmeDistance + 0.1, 0.28);
      }
      // Tested after VOR/DME so that a pair of DMEs wins when both sources are received.
      if (Received(dmeA, dmeA.ident, powered) && Received(dmeB, dmeB.ident, powered)) {
        p.source = 1;
        // The error shrinks gradually: without VOR/DME, going from 0.685 to 0.285 NM takes 20 s.
        if (p.posError > 0.285) p.posError = std::max(p.posError - 0.02 * dt, 0.285);
      }
    }

    if (p.irsValidCount == 0) {
      // valid still holds the last pass's state here, so the message appears only on the pass
      // where the position is lost.
      if (p.valid && hooks.showMessage) hooks.showMessage(*this, 1, "A/C POSITION INVALID");
      p.valid = 0;
      continue;
    }
    p.valid = 1;
    if (p.source == 0) {
      p.irsOnlyTime += dt;
      p.fmgcLat = p.irsAvgLat + p.biasLat;
      p.fmgcLon = p.irsAvgLon + p.biasLon;
      // dt / 450 is 8 NM/h, so the first 1260 s add 2.8 NM; dt / 1800 is 2 NM/h.
      p.posError += p.irsOnlyTime <= kFirstDriftPeriod ? dt / 450.0 : dt / 1800.0;
    } else {
      p.fmgcLat = p.trueLat;
      p.fmgcLon = p.trueLon;
      // Refreshed on each radio pass, so the position does not jump when radio is lost: true 48.10
      // against inertial 48.08 leaves a bias of 0.02.
      p.biasLat = p.trueLat - p.irsAvgLat;
      p.biasLon = p.trueLon - p.irsAvgLon;
      p.irsOnlyTime = 0.0;
    }
  }
}

double RequiredAccuracyFor(const cFPWaypoint& w, const cFlightPlan& plan) {
  // A positive value on the waypoint itself takes precedence over the role and approach type.
  if (w.procAngle > 0.0) return w.procAngle;
  switch (w.role) {
    case 2:
    case 9:
    case 18:
    case 19:
      if (plan.approachType == 1 || plan.approachType == 3) return 0.3;
      if (plan.approachType == 2 || plan.approachType == 4 || plan.approachType == 5) return 0.5;
      return 1.0;
    case 0:
    case 8:
      return 1.0;
    default:
      return 2.0;
  }
}

void SetRequiredAccuracy(const cFPWaypoint* waypoint, cRequiredAccuracy* page, const cFlightPlan* plan) {
  if (!waypoint || !page || !plan) return;
  page->value = static_cast<float>(RequiredAccuracyFor(*waypoint, *plan));
  page->set = 1;
  page->automatic = 1;
}
