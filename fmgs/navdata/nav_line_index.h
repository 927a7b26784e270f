#pragma once
// Line-offset indexes of the navigation-data files. A query answers exactly what the readers' scans from the
// start of a file would answer; the index only tells where the lines that a scan would take begin, so that a
// query reads those lines and no others. The big files are indexed when the database opens; a procedure
// file when it is first asked for (there are thousands and most are never read).
#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

class cNavTextFile;

// Identifiers (case folded) with the lines they begin, sorted by identifier and then by file order.
class cNavIdentTable {
 public:
  static constexpr int kKeySize = 12;  // identifiers of up to 11 characters are indexed
  struct Entry {
    char key[kKeySize];
    int32_t line;    // from 1
    int64_t offset;  // byte offset of the line
  };

  // False for an identifier the table cannot hold (empty, or longer than 11 characters).
  static bool Indexable(const char* ident, int length);
  void Add(const char* ident, int length, int32_t line, int64_t offset);
  void Finish();
  // The entries of an identifier in file order; an empty range when there are none.
  std::pair<const Entry*, const Entry*> Find(const char* ident, int length) const;
  size_t MemoryBytes() const { return entries_.capacity() * sizeof(Entry); }

 private:
  std::vector<Entry> entries_;
};

// Where a kept-open stream may be positioned by an index: every physical line is shorter than the 255
// characters of a read, so that a read starting anywhere falls back onto line starts after one line.
struct cNavFileShape {
  int64_t size = 0;
  int64_t modifiedNs = 0;
  bool shortLines = true;
};

// "navaids.txt": runs of lines of one identifier, every line's offset (for keys) and the lines by frequency.
struct cNavaidFileIndex {
  bool built = false;
  cNavFileShape shape;
  cNavIdentTable runs;
  std::vector<int64_t> lineOffsets;                     // [line - 1]
  std::vector<std::pair<double, int32_t>> byFrequency;  // (frequency as the scan reads it, line)
  void Build(cNavTextFile* file);
  size_t MemoryBytes() const;
};

// "waypoints.txt": runs of lines of one identifier.
struct cWaypointFileIndex {
  bool built = false;
  cNavFileShape shape;
  cNavIdentTable runs;
  void Build(cNavTextFile* file);
  size_t MemoryBytes() const { return runs.MemoryBytes(); }
};

// "ats.txt": every airway line.
struct cAirwayFileIndex {
  bool built = false;
  cNavFileShape shape;
  cNavIdentTable airwayLines;
  void Build(cNavTextFile* file);
  size_t MemoryBytes() const { return airwayLines.MemoryBytes(); }
};

// "airports.txt": every "A," line by the ICAO code in its characters 3 to 6.
struct cAirportsFileIndex {
  bool built = false;
  cNavFileShape shape;
  cNavIdentTable airportLines;
  void Build(cNavTextFile* file);
  size_t MemoryBytes() const { return airportLines.MemoryBytes(); }
};

// One per-airport procedure file: every line's offset, and each procedure header with its leg lines.
struct cProcFileIndex {
  struct Header {
    int32_t line;
    std::vector<int32_t> legLines;
  };
  std::string hostPath;
  cNavFileShape shape;
  std::vector<int64_t> lineOffsets;  // [line - 1]
  std::vector<Header> headers;       // in file order
  void Build(cNavTextFile* file);
  // The header on that line, or null.
  const Header* HeaderAt(int32_t line) const;
  size_t MemoryBytes() const;
};

// The most recently used procedure-file indexes (bounded).
class cProcIndexCache {
 public:
  static constexpr size_t kCapacity = 32;
  // The index of an open file, built when missing or when the file changed since.
  const cProcFileIndex* Get(const std::string& host_path, cNavTextFile* file);
  void Clear() { entries_.clear(); }
  size_t MemoryBytes() const;

 private:
  std::list<cProcFileIndex> entries_;  // most recent first
};

// True for a line whose first field is exactly one of the procedure header words; the word's type in *type.
bool NavProcHeaderWord(const char* line, int* type);
// True for a leg line: not a header, and a first field of at least two characters.
bool NavProcLegLine(const char* line);
