#pragma once
// Parsers of single navigation-data lines into records. Each returns false for a line that lacks a field
// the record needs; the caller logs and skips such a line.
#include "fmgs/navdata/nav_records.h"

// A "navaids.txt" line: ident, name, frequency, VOR flag, DME flag, range, latitude, longitude, elevation,
// region code (a further integer may follow). The filters work on the values as read, before the record
// stores them as floats.
struct cNavaidLine {
  cNavNavaidEntry entry;
  double frequency;
  double latitude;
  double longitude;
};
bool ParseNavaidLine(const char* line, int key, cNavaidLine* out);

// A "waypoints.txt" line: ident, latitude, longitude (a further field is skipped).
bool ParseWaypointLine(const char* line, cNavWaypoint* out);

// The airport line of a procedure file ("A," ident, name, latitude, longitude, elevation, transition
// altitude, two integers).
bool ParseAirportLine(const char* line, cNavAirport* out);

// The ICAO code of an airport line: up to five characters after "A,", cut at a comma or the line end;
// its length.
int AirportLineIcao(const char* line, char* icao /* 6 bytes */);
// The length of the ICAO code at the start of a runway name (EDDF25L, EDDF07, ABC25L): the name less its
// designator of two characters, or three when it ends in a letter after two digits.
int RunwayNameIcaoLength(const char* name);

// A runway line ("R," designator, course, length, integer, ILS flag, ILS frequency, ILS course, threshold
// latitude and longitude, elevation, glide slope, three integers); name := icao + designator.
bool ParseRunwayLine(const char* line, const char* icao, cNavRunway* out);

// "ats.txt" lines.
bool ParseAirwayLine(const char* line, cNavAirway* out);
bool ParseAirwaySegmentLine(const char* line, cNavAirwaySegment* out);

// A procedure header ("SID", "STAR", "APPTR" or "FINAL").
bool ParseProcHeaderLine(const char* line, cNavProcedure* out);
