#pragma once
// The pure geometry of the path builder: straight and arc pieces on the navigation sphere, fly-by turns,
// joins onto a course line, DME points, holds and sideways shifts. No plan, no state, no lock.
//
// Directions: 1 right (clockwise, bearings from the centre grow), 0 left. Bearings and courses in degrees
// true, distances in NM. Every acos/asin argument is clamped; no function returns NaN for finite input.
#include "fmgs/core/list.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/plan/path_segment.h"

namespace guidance {

// Exact sphere helpers (no replacement of a zero course or distance).
double Bearing(const cLatLon& from, const cLatLon& to);  // degrees [0, 360); 0 for coincident points
double Distance(const cLatLon& a, const cLatLon& b);     // NM
cLatLon Move(const cLatLon& from, double courseDeg, double distanceNm);
// Signed distance of p from the great circle through `origin` on `course`: positive to the right.
double CrossTrack(const cLatLon& p, const cLatLon& origin, double course);
// Distance of p's foot on that circle from origin, negative behind it.
double AlongTrack(const cLatLon& p, const cLatLon& origin, double course);
double ClampUnit(double x);  // into -1..1
double Asin(double x);       // degrees, argument clamped
double Acos(double x);

// Course change from `from` to `to` measured in the direction (0..360).
double TurnAngle(double from, double to, int dir);
// Direction (1 right, 0 left) of the shorter turn from one course to another; a reversal keeps `preset`
// (1 right, 0 left, -1 none: then right).
int ShorterTurn(double from, double to, int preset);
// Bearing from a turn's centre to the point where the path flies `course`: course - 90 right, + 90 left.
double CentreBearing(double course, int dir);

cPathSegment MakeStraight(const cLatLon& a, const cLatLon& b);
// Arc about a centre; its end points from the bearings.
cPathSegment MakeArc(const cLatLon& centre, double radius, double startBearing, double endBearing, int dir);
// Arc that starts at `start` flying `course` and turns `sweep` degrees in dir.
cPathSegment ArcFrom(const cLatLon& start, double course, double radius, double sweep, int dir);
// Course flown at the end of a piece (straight: its course continued; arc: the tangent).
double EndCourse(const cPathSegment& s);
double StartCourse(const cPathSegment& s);

// Distance from the fix at which a fly-by turn starts: 0.1 NM below 8 degrees of change, |tan(d/2)| x R up
// to 135 degrees, R above.
double TurnAnticipationDistance(double inbound, double outbound, double radius);
// Centre of the fly-by circle of radius R that meets the inbound course L before the fix.
cLatLon FlyByTurnCentre(int dir, const cLatLon& fix, double radius, double anticipation, double inbound);
// One fly-by arc about `centre` from the inbound course to the outbound course.
cPathSegment FlyByArc(const cLatLon& centre, double radius, double inbound, double outbound, int dir);

// From `start` flying `course`, turns (first in `dir`) onto the course line through `lineOrigin` on
// `lineCourse`: an S-turn of two equal arcs when the sideways gap is small, else a turn to a 45 degree
// intercept, a straight and a turn onto the line. Appends the pieces; false when the line cannot be joined
// (the pieces appended still continue the path). maxIntercept limits the intercept angle (degrees).
bool JoinCourseLine(cList<cPathSegment>* out, const cLatLon& start, double course, double radius, int dir,
                    const cLatLon& lineOrigin, double lineCourse, double maxIntercept = 45.0);
// Straight from `start` tangent onto the circle (centre, radius) so that the circle is then flown in dir;
// the tangent point's bearing from the centre. False when start lies inside the circle.
bool TangentBearingFromPoint(const cLatLon& start, const cLatLon& centre, double radius, int dir,
                             double* bearingFromCentre);
// From a circle flown in dir, the bearing from its centre where the path heads straight for `target`.
// False when the target lies inside the circle.
bool TangentBearingToPoint(const cLatLon& centre, double radius, int dir, const cLatLon& target,
                           double* bearingFromCentre);

// From `start` flying `course`, a turn of radius r onto the circle (centre, R) that is then flown in dir: at
// the first crossing of the course line ahead whose turn can begin ahead of start and lands on the circle
// between the bearings `fromBearing` and `toBearing` (from the centre, in dir). Where the line enters the
// circle the turn goes against dir and touches it from outside; where it leaves, with dir from inside.
// Appends the straight up to the turn (when there is one) and the turn, and gives the crossing; false, with
// nothing appended, when no crossing fits.
bool CaptureOntoCircle(cList<cPathSegment>* out, const cLatLon& start, double course, double r,
                       const cLatLon& centre, double R, int dir, double fromBearing, double toBearing,
                       cLatLon* crossing);

// End of a course line from T at DME distance D from navaid N (law of sines); the first crossing ahead of T
// when T is inside the circle, else the nearer one ahead. false when the line misses the circle: then the
// point at D from N on the bearing from N through T.
bool DmePointOnCourse(const cLatLon& t, double course, const cLatLon& navaid, double dme, cLatLon* out);

// Racetrack hold: fix, inbound course, turn radius, outbound leg length, dir; four pieces ending at the fix.
void HoldRacetrack(cList<cPathSegment>* out, const cLatLon& fix, double inbound, double radius, double legNm,
                   int dir);

// Entry into that racetrack for a path that reaches the fix on `arrival`: none (false) within
// kHoldEntryFreeDeg of the inbound course, where the racetrack's first turn takes the aircraft as it comes;
// else by the arrival's sector (70 and 110 degrees either side of the inbound course, toward the hold's
// side): the direct entry (the hold's turn onto the outbound leg, round to the fix), the teardrop (30
// degrees off the outbound course into the hold's side, then the hold's turn onto the inbound course) or the
// parallel entry (the outbound course on the far side, then back across at 45 degrees onto the inbound
// course). Appends pieces from the fix to the fix, arriving on the inbound course.
constexpr double kHoldEntryFreeDeg = 20.0;
bool HoldEntry(cList<cPathSegment>* out, const cLatLon& fix, double arrival, double inbound, double radius,
               double legNm, int dir);

// From `from` flying `course` (degrees true), a straight of `minStraight` NM, then the turn in dir at
// `radius` NM that rolls out heading for `fix`; when the fix lies inside that turn's circle, the straight
// goes on (at least max(radius - distance to the fix, 0.1 NM)) until it lies outside. Appends its pieces (the
// straight to the fix not among them).
void TurnToFix(cList<cPathSegment>* out, const cLatLon& from, double course, const cLatLon& fix,
               double radius, int dir, double minStraight = 0.0);

// The way back to a hold's fix from `from` flying `course` (degrees true), turning at `radius` NM: straight
// to the fix when it lies within 20 degrees of the course ahead; else the turn towards the fix (the hold's
// side `holdDir` when the fix lies straight behind) as TurnToFix builds it, then the straight to the fix.
// Appends its pieces.
void HoldExitPath(cList<cPathSegment>* out, const cLatLon& from, double course, const cLatLon& fix,
                  double radius, int holdDir);

// Length still to fly along `pieces` from p, flown on piece `from`: the rest of that piece from p's foot on it
// and every piece after it. 0 when `from` lies past the last piece.
double PiecesToGo(const cList<cPathSegment>& pieces, int from, const cLatLon& p);

// A piece moved sideways by `offset` NM (positive right of its course; an arc perpendicular to its chord).
cPathSegment ShiftSegment(const cPathSegment& s, double offset);

// Finite check of every number of a piece.
bool SegmentIsFinite(const cPathSegment& s);

}  // namespace guidance
