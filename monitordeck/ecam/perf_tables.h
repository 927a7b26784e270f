#pragma once
// The engine performance tables ("PerfDat" files, one per airframe and engine type): read at the first lookup
// and answered with interpolation in three dimensions. Worker thread only.
#include <memory>
#include <string>
#include <vector>

namespace monitordeck {

// Stands in the column list between the row blocks (the float nearest to 91589.49).
constexpr float ColumnLineMarker = 91589.4921875f;

struct PerfTable {
  std::vector<float> rows;     // x breakpoints
  std::vector<float> columns;  // y breakpoints, one block per row, blocks split by ColumnLineMarker
  std::vector<float> groups;   // z breakpoints
  std::vector<float> data;     // values, group after group
};

// The loaded tables in the order of their closing lines; the table number of a lookup is the index here.
std::vector<std::unique_ptr<PerfTable>>& PerfTableList();

// The interpolated value of table n, or 0 when no tables are loaded or n is not one of them. Inputs beyond
// the last breakpoint of an axis count as that breakpoint.
double LookupPerfTable(unsigned n, double x, double y, double z, double p1, double p2, double p3);
// Empties the list and reads the file that TS_TypeIdent chooses.
void LoadPerfTables();
// Reads tables from one stream of text lines into the list (appended); the file reader's part, for tests too.
void ParsePerfText(const std::string& text);
// Deletes every table (module deinit, after the worker ended).
void FreePerfTables();
// The TS_TypeIdent whose file the tables were read from; 0 when none was read.
int PerfTablesType();
// The file of a TS_TypeIdent code below the simulator folder; empty for a code without a file.
std::string PerfFileName(int typeIdent);

float ParsePerfNumber(const std::string& token);
double PowerInterpolate(double x, double x0, double x1, double y0, double y1, double p);

}  // namespace monitordeck
