#pragma once
// An analytic relief for the terrain database, written in the database's own format: a plain of 110 m
// around the sample airport (50.0333 N, 8.5706 E), a ridge across the airport's 250-degree track 25 NM out
// (1,500 m), valleys cut through the plain, a 2,000 m mountain 15 NM north and a lake 8 NM south-east.
#include <cstdint>
#include <string>

namespace terrain_gen {

constexpr double kAirportLat = 50.0333, kAirportLon = 8.5706;
// The ridge's crest height in metres and its distance from the airport along 250 degrees (NM).
constexpr double kRidgeMetres = 1500, kRidgeDistanceNm = 25;

// Metres at a position; -9999 for water.
int16_t ReliefMetres(double latitude, double longitude);

// South below north in -90..90, west below east in -180..180, every bound a number.
bool ValidBox(double latMin, double latMax, double lonMin, double lonMax);
inline constexpr const char* kBadBox =
    "the box must run south to north in -90..90 and west to east in -180..180";

// Writes a database of full length (466,560,000 bytes) to the host path: the relief inside the box of
// latitudes and longitudes, every other sample left as a hole of the file (zero, sea level), so that the
// file takes only the box's blocks on the disk. False with a message for a box that is not one (minimum
// not below maximum, outside the globe, not a number) or a file that cannot be written.
bool WriteDatabase(const std::string& path, double latMin, double latMax, double lonMin, double lonMax,
                   std::string* error);

}  // namespace terrain_gen
