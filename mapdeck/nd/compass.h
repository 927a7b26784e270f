#pragma once
// The compass of each mode and the marks on it: the heading-up rose (ROSE modes), the heading-up arc (ARC),
// the north-up circle (PLAN), and the lubber line, LS course mark, selected heading or track index (or its
// value outside the arc), track diamond, track line and "TRU". Each routine starts from and leaves the
// identity transform.
namespace mapdeck {
class mapdeck_Gauge;
void drawCompassRose(mapdeck_Gauge& gauge);
void drawCompassArc(mapdeck_Gauge& gauge);
void drawPlanCompass(mapdeck_Gauge& gauge);
void drawHeadingMarks(mapdeck_Gauge& gauge);
// The heading the compass shows: true while the true-north reference holds, else gyro (degrees).
float displayedHeading();
// Whether the selected value S lies within the ARC's +-50 degrees of heading H (with the wrap-around).
bool selectedWithinArc(double s, double h);
// The side an outside value goes to: true for the right.
bool selectedOnRight(double s, double h);
}  // namespace mapdeck
