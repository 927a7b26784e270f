#pragma once
// The terrain database "VMDBTerrOnND.dat": no header, one signed 16-bit little-endian elevation in metres
// per arc-minute, 21,600 columns from 180 W eastwards, 10,800 rows from 90 N southwards; -9999 is water.
#include <cstdint>
#include <string>

namespace wxterrain {

constexpr int kDbColumns = 21600;
constexpr int kDbRows = 10800;
constexpr int64_t kDbRowBytes = kDbColumns * 2;
constexpr int16_t kWater = -9999;

// 99 Orbelline, 11 A318/A319, 31 A320/A321, 51 A330, 0 none: "TS_TypeIdent" when above 0, else the first
// aircraft folder name found (at a position above 0) in the module's own path.
int terrainProductVariant(int typeIdent, const std::string& modulePath);
// The database path relative to the simulator's folder, with backslashes.
std::string terrainDatabaseModulePath(int variant);

}  // namespace wxterrain
