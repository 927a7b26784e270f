// terrain_gen OUT.dat [LATMIN LATMAX LONMIN LONMAX]: the terrain database with the analytic relief in the
// box (default: 3 degrees around the sample airport); the rest of the world is sea level.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/terrain_gen/terrain_relief.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: terrain_gen OUT.dat [LATMIN LATMAX LONMIN LONMAX]\n");
    return 2;
  }
  double box[4] = {terrain_gen::kAirportLat - 3, terrain_gen::kAirportLat + 3, terrain_gen::kAirportLon - 5,
                   terrain_gen::kAirportLon + 5};
  for (int i = 0; argc == 6 && i < 4; ++i) box[i] = std::atof(argv[2 + i]);
  std::string error;
  if (!terrain_gen::WriteDatabase(argv[1], box[0], box[1], box[2], box[3], &error)) {
    std::fprintf(stderr, "terrain_gen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
