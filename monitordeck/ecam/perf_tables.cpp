/*
 * Reads engine performance tables from a text file and interpolates in them over three axes. A
 * lookup that finds the list empty loads the file for the current aircraft type; the text then
 * goes line by line through a small state machine that fills one table at a time and lists it at
 * its closing line. The lookup brackets x in the rows and z in the groups, interpolates y inside
 * the column blocks of both rows, then joins the results along x and finally along z. The list and
 * the type code are shared without a lock, so one thread must do all of this.
 */
#include "monitordeck/ecam/perf_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "monitordeck/ecam/module_services.h"
#include "monitordeck/ecam/shared_state.h"
#include "platform/os/checked_int.h"
#include "platform/os/paths.h"

namespace monitordeck {

// The list owns its tables through pointers, so a table keeps its address when the vector grows;
// the parser relies on that after it has listed one.
std::vector<std::unique_ptr<PerfTable>>& PerfTableList() {
  static std::vector<std::unique_ptr<PerfTable>> list;
  return list;
}

namespace {
// The type whose file the loaded tables came from (0: none loaded). Worker thread only.
int g_tablesType = 0;
}  // namespace

int PerfTablesType() { return g_tablesType; }

// With the list empty again, the next lookup loads the file anew.
void FreePerfTables() {
  PerfTableList().clear();
  g_tablesType = 0;
}

// Reads an optional sign, digits and a fraction, and stops at the first other character, so
// "-12.5x" gives -12.5. An empty token or one starting with '?' is 0, and so is plain text;
// exponents are not understood.
float ParsePerfNumber(const std::string& token) {
  if (token.empty() || token[0] == '?') return 0;
  size_t i = 0;
  while (i < token.size() && token[i] == ' ') ++i;
  double sign = 1;
  if (i < token.size() && token[i] == '-') {
    sign = -1;
    ++i;
  }
  double value = 0;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') value = value * 10 + (token[i++] - '0');
  if (i < token.size() && token[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
      value += (token[i++] - '0') * scale;
      scale *= 0.1;
    }
  }
  return static_cast<float>(value * sign);
}

// Weights the way from x0 to x1 by the power p: x = 5 between 0 and 10 with y from 0 to 100 gives
// 50 for p = 1 and 25 for p = 2. Below x0 it goes on linearly, because a negative base with a
// fractional power is not a number. Equal ends would divide by 0, so the larger y is taken.
double PowerInterpolate(double x, double x0, double x1, double y0, double y1, double p) {
  if (x0 == x1) return std::max(y0, y1);
  if (x < x0) return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  return y0 + (y1 - y0) * std::pow(x - x0, p) / std::pow(x1 - x0, p);
}

namespace {

// Tokens split at every single space; a trailing space (or an empty line) adds nothing.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t sp = line.find(' ', start);
    if (sp == std::string::npos) {
      if (start < line.size()) out.push_back(line.substr(start));
      break;
    }
    // Two spaces in a row give an empty token here, which later counts as the number 0 and moves
    // the values after it one place on.
    out.push_back(line.substr(start, sp - start));
    start = sp + 1;
  }
  return out;
}

// The four flags tell which section is open. In each section the end mark is tested before the
// numbers are read and the start mark after, so that neither mark line lands in its own list.
struct Parser {
  std::unique_ptr<PerfTable> pending;  // the current table until its closing line lists it
  PerfTable* current = nullptr;
  bool rows = false, columns = false, groups = false, data = false;

  void Line(const std::string& line) {
    auto has = [&](const char* k) { return line.find(k) != std::string::npos; };
    bool taken = false;
    auto take = [&](std::vector<float>& into, bool markers) {
      // A line feeds one list at most, the first open section in the order rows, columns, groups,
      // data.
      if (taken || !current) return;
      taken = true;
      for (const std::string& t : Tokens(line))
        into.push_back(markers && t.find("COLLINE") != std::string::npos ? ColumnLineMarker
                                                                         : ParsePerfNumber(t));
    };
    if (has("[")) {
      // A table still pending here never met its closing line and is dropped.
      pending = std::make_unique<PerfTable>();
      current = pending.get();
      rows = columns = groups = data = false;
    }
    if (has("ROWEND."))
      rows = false;
    else if (rows)
      take(current->rows, false);
    if (has("ROW.")) rows = true;
    if (has("COLUMNEND."))
      columns = false;
    else if (columns)
      take(current->columns, true);
    if (has("COLUMN.")) columns = true;
    if (has("ROW.")) rows = true;
    if (has("GROUPEND."))
      groups = false;
    else if (groups)
      take(current->groups, false);
    if (has("GROUP.")) groups = true;
    // Data has no end mark and stays open until the next '['. The closing line is therefore read
    // as data too, and "//" adds a 0.
    if (data) take(current->data, false);
    if (has("FORMATEND.")) data = true;
    // A table is listed once, however many closing lines follow it: a second entry would shift every later
    // table number and own the record twice.
    if (has("//") && pending) PerfTableList().push_back(std::move(pending));
  }
};

}  // namespace

void ParsePerfText(const std::string& text) {
  Parser p;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The file is read in binary mode, so the carriage return of a line end is still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    p.Line(line);
    start = end + 1;
  }
}

std::string PerfFileName(int typeIdent) {
  switch (typeIdent) {
    case 12:
      return "\\kestrane\\Tessaro A318_A319\\PerfDat\\CFM565B5.dat";
    case 21:
      return "\\kestrane\\Tessaro A318_A319\\PerfDat\\V2532.dat";
    case 22:
      return "\\kestrane\\Tessaro A318_A319\\PerfDat\\CFM565B7.dat";
    case 31:
      return "\\kestrane\\Tessaro A320_A321\\PerfDat\\V2527.dat";
    case 32:
      return "\\kestrane\\Tessaro A320_A321\\PerfDat\\CFM565B4.dat";
    case 41:
      return "\\kestrane\\Tessaro A320_A321\\PerfDat\\V2533.dat";
    case 42:
      return "\\kestrane\\Tessaro A320_A321\\PerfDat\\CFM565B3.dat";
    default:
      return "";
  }
}

void LoadPerfTables() {
  // Another gauge's value: NaN or beyond the int range names no engine (0, nothing loaded).
  const int t = os::TruncateToInt(GetNamedVar(LV_TS_TypeIdent));
  // Without a type the tables already loaded stay as they are.
  if (t == 0) return;
  std::string path = os::SimulatorFolder() + PerfFileName(t);
  if (path.size() > 260) path.resize(260);
  PerfTableList().clear();
  g_tablesType = t;
  const std::string name = PerfFileName(t);
  if (name.empty()) return;  // the path would name the folder itself
  FILE* f = os::OpenFile(path, "rb");
  if (!f) return;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  ParsePerfText(text);
  WriteLog("Engine tables read: " + std::to_string(PerfTableList().size()) + "\n");
}

namespace {

// The first index k with v <= axis[k], after v was clamped to the last breakpoint.
size_t Bracket(const std::vector<float>& axis, double& v) {
  // The axis must not be empty, and the caller's v is changed. For the axis 10, 20, 30 a v of 15
  // gives 1, 5 gives 0, and 40 becomes 30 and gives 2.
  if (v > axis.back()) v = axis.back();
  size_t k = 0;
  while (k < axis.size() && !(v <= axis[k])) ++k;
  return std::min(k, axis.size() - 1);
}

struct Block {
  size_t first = 0, count = 0;  // column position of the first entry, entries in the block
  std::vector<float> values;
};

// Splits the columns at the markers, which take no data position themselves: 0, 50, marker, 0, 80
// gives one block with first 0 and one with first 2, each of two entries.
std::vector<Block> Blocks(const std::vector<float>& columns) {
  std::vector<Block> blocks(1);
  size_t pos = 0;
  for (float c : columns) {
    if (c == ColumnLineMarker) {
      blocks.push_back({pos, 0, {}});
      continue;
    }
    blocks.back().values.push_back(c);
    ++blocks.back().count;
    ++pos;
  }
  return blocks;
}

}  // namespace

double LookupPerfTable(unsigned n, double x, double y, double z, double p1, double p2, double p3) {
  if (PerfTableList().empty()) LoadPerfTables();
  if (n >= PerfTableList().size()) return 0;
  const PerfTable& T = *PerfTableList()[n];
  if (T.rows.empty() || T.groups.empty()) return 0;
  const std::vector<Block> blocks = Blocks(T.columns);
  // The number of real columns, which is also the length of one group in the data: five entries
  // with one marker give 4.
  const size_t D = T.columns.size() - (blocks.size() - 1);
  // The one value beyond groups times columns is what the closing line adds.
  if (D == 0 || T.data.size() < T.groups.size() * D + 1) return 0;

  const size_t kx = Bracket(T.rows, x);
  const double x0 = kx > 0 ? T.rows[kx - 1] : 0, x1 = T.rows[kx];
  // Below the first breakpoint both sides use row 0, so the result is held there instead of
  // running towards 0.
  const size_t A = kx > 0 ? kx - 1 : 0, B = kx;
  if (B >= blocks.size()) return 0;

  const size_t kz = Bracket(T.groups, z);
  const double z0 = kz > 0 ? T.groups[kz - 1] : 0, z1 = T.groups[kz];
  const size_t GA = kz > 0 ? kz - 1 : 0, GB = kz;

  // Interpolates linearly in y within one group and block. For breakpoints 10, 20, 30 and y = 24,
  // c is 1, y0 is 20 and y1 is 30, so the result lies 0.4 of the way between data columns first +
  // 1 and first + 2. Breakpoints of 0 are passed over in the search for the upper one.
  auto value = [&](size_t g, const Block& b) {
    if (b.values.empty()) return 0.0;
    double yy = std::min<double>(y, b.values.back());
    size_t c = 0;
    double y0 = b.values[0];
    for (size_t i = 0; i < b.values.size(); ++i)
      if (b.values[i] < yy) c = i, y0 = b.values[i];
    double y1 = 0;
    for (float v : b.values)
      if (!(v < yy) && v != 0) {
        y1 = v;
        break;
      }
    const size_t pc = b.first + c, pn = std::min(pc + 1, D - 1);
    const double u0 = T.data[g * D + pc], u1 = T.data[g * D + pn];
    if (y0 == y1) return std::max(u0, u1);
    return u0 + (u1 - u0) * (yy - y0) / (y1 - y0);
  };
  // Each of the two groups has its own exponent along x; p3 then shapes the step between the
  // groups.
  const double t1 = PowerInterpolate(x, x0, x1, value(GA, blocks[A]), value(GA, blocks[B]), p1);
  const double t2 = PowerInterpolate(x, x0, x1, value(GB, blocks[A]), value(GB, blocks[B]), p2);
  return PowerInterpolate(z, z0, z1, t1, t2, p3);
}

}  // namespace monitordeck
