#pragma once
// The computed read-outs and needle angles of the pages, apart from the drawing so that they can be checked
// on their own.

namespace monitordeck::pages {

// CAB PRESS and CRUISE: the runway elevation to the hundred, plus 100.
double LandingElevation(double runwayFeet);
// CAB PRESS: the V/S needle, held at 90 degrees either side of 180.
double CabinVsNeedle(double feetPerMinute);
// ELEC: push-button on, N1 at 18 or more and the drive connected.
bool GeneratorAvailable(double pushButton, double n1, double idgDisconnected);
// FUEL.
bool SingleCellTanks(double typeIdent);
double CentreTankKg(double gallons);
double FuelOnBoard(double wingCellsKg, double centreGallons);
double FuelUsedTotal(double eng1, double eng2);
double FuelFlowPerMinute(double ff1, double ff2);
// APU needles; neither is held at the top of its scale.
double ApuSpeedNeedle(double rpm);
double ApuEgtNeedle(double egt);
// WHEEL: the door's angle for a gear position, given its closed and in-transit angles.
double GearDoorAngle(double position, double closed, double transit);
// F/CTL pointer rows.
double ElevatorPointerY(double v);
double LeftAileronPointerY(double v);
double RightAileronPointerY(double v);
// CRUISE vibration figure.
double VibrationFigure(double n2, double factor);

}  // namespace monitordeck::pages
