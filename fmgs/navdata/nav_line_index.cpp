/*
 * Indexes navigation-data files by line, so that lookups can go straight to the lines they need.
 * Each Build passes its file through ForEachLine, which supplies text, number and byte offset and
 * leaves the file rewound. Identifier tables are filled with Add and must be sorted by Finish
 * before Find can search them. Procedure files have their own index, which cProcIndexCache keeps
 * in order of use.
 */
#include "fmgs/navdata/nav_line_index.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "fmgs/navdata/nav_line_parsers.h"
#include "fmgs/navdata/nav_text_file.h"

namespace {

// The zero padding lets memcmp compare whole keys, so "abc" and "ABC" give the same 12 bytes. The
// length must not exceed kKeySize; Add and Find check Indexable first.
void FoldKey(const char* ident, int length, char* key) {
  std::memset(key, 0, cNavIdentTable::kKeySize);
  for (int i = 0; i < length; ++i)
    key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(ident[i])));
}

bool KeyLess(const cNavIdentTable::Entry& a, const cNavIdentTable::Entry& b) {
  const int c = std::memcmp(a.key, b.key, cNavIdentTable::kKeySize);
  return c < 0 || (c == 0 && a.line < b.line);
}

// Reads every line of a file from its start, with its number and offset; notes whether each physical line
// fits one read.
template <class Fn>
void ForEachLine(cNavTextFile* file, cNavFileShape* shape, Fn&& fn) {
  shape->size = file->Size();
  shape->modifiedNs = file->ModifiedNs();
  shape->shortLines = true;
  file->Rewind();
  char line[cNavTextFile::kLineSize];
  int32_t number = 0;
  for (int64_t offset = file->Tell(); file->ReadLine(line); offset = file->Tell()) {
    // Counts reads, not physical lines: a line split over two reads takes two numbers, and
    // lineOffsets stays in step with that count.
    ++number;
    const size_t n = std::strlen(line);
    // A read that stops short of a line end before the end of the file split a long line.
    if ((n == 0 || line[n - 1] != '\n') && file->Tell() < file->Size()) shape->shortLines = false;
    fn(line, number, offset);
  }
  file->Rewind();
}

// The first field of a line as the readers split it.
const char* FirstField(cNavFields* fields, int* length) {
  const char* f = fields->Next();
  *length = f ? NavFieldLength(f) : 0;
  return f;
}

}  // namespace

bool cNavIdentTable::Indexable(const char* ident, int length) {
  return ident && length > 0 && length < kKeySize;
}

void cNavIdentTable::Add(const char* ident, int length, int32_t line, int64_t offset) {
  // An identifier that does not fit is dropped silently, and Find later gives the same empty range
  // for it as for an absent one; Indexable tells the two apart.
  if (!Indexable(ident, length)) return;
  Entry e;
  FoldKey(ident, length, e.key);
  e.line = line;
  e.offset = offset;
  entries_.push_back(e);
}

void cNavIdentTable::Finish() {
  std::sort(entries_.begin(), entries_.end(), KeyLess);
  entries_.shrink_to_fit();
}

std::pair<const cNavIdentTable::Entry*, const cNavIdentTable::Entry*> cNavIdentTable::Find(const char* ident,
                                                                                           int length) const {
  if (!Indexable(ident, length) || entries_.empty()) return {nullptr, nullptr};
  Entry probe;
  FoldKey(ident, length, probe.key);
  probe.line = 0;
  auto lo = std::lower_bound(entries_.begin(), entries_.end(), probe, KeyLess);
  auto hi = lo;
  while (hi != entries_.end() && std::memcmp(hi->key, probe.key, kKeySize) == 0) ++hi;
  if (lo == hi) return {nullptr, nullptr};
  // hi may be the end iterator, which must not be dereferenced, so the end pointer is computed
  // from lo. Both pointers hold only while the table is unchanged.
  return {&*lo, &*lo + (hi - lo)};
}

void cNavaidFileIndex::Build(cNavTextFile* file) {
  *this = cNavaidFileIndex();
  char previous[cNavIdentTable::kKeySize + 1] = {};
  int previous_length = -1;
  ForEachLine(file, &shape, [&](const char* line, int32_t number, int64_t offset) {
    lineOffsets.push_back(offset);
    cNavFields fields(line);
    int length = 0;
    const char* ident = FirstField(&fields, &length);
    // A new run starts where the identifier changes (compared as the scan compares, without case).
    const bool same = ident && length == previous_length && length <= cNavIdentTable::kKeySize &&
                      NavIdentEquals(ident, previous);
    if (ident && !same) runs.Add(ident, length, number, offset);
    previous_length = ident ? length : -1;
    NavCopyText(previous, sizeof previous, ident ? ident : "");
    // A length of -1 matches no field, so the next line that has one opens a new run. An
    // identifier beyond kKeySize characters is cut in previous and could not be compared in full.
    if (!ident || length > cNavIdentTable::kKeySize) previous_length = -1;
    cNavaidLine parsed;
    if (ParseNavaidLine(line, number, &parsed)) byFrequency.emplace_back(parsed.frequency, number);
  });
  runs.Finish();
  // Pairs sort by frequency and then by line, so navaids sharing a frequency stay in file order.
  std::sort(byFrequency.begin(), byFrequency.end());
  lineOffsets.shrink_to_fit();
  byFrequency.shrink_to_fit();
  built = true;
}

size_t cNavaidFileIndex::MemoryBytes() const {
  return runs.MemoryBytes() + lineOffsets.capacity() * sizeof(int64_t) +
         byFrequency.capacity() * sizeof(byFrequency[0]);
}

void cWaypointFileIndex::Build(cNavTextFile* file) {
  *this = cWaypointFileIndex();
  char previous[cNavIdentTable::kKeySize + 1] = {};
  int previous_length = -1;
  ForEachLine(file, &shape, [&](const char* line, int32_t number, int64_t offset) {
    cNavFields fields(line);
    int length = 0;
    const char* ident = FirstField(&fields, &length);
    const bool same = ident && length == previous_length && NavIdentEquals(ident, previous);
    if (ident && !same) runs.Add(ident, length, number, offset);
    previous_length = (ident && length <= cNavIdentTable::kKeySize) ? length : -1;
    NavCopyText(previous, sizeof previous, ident ? ident : "");
  });
  runs.Finish();
  built = true;
}

void cAirwayFileIndex::Build(cNavTextFile* file) {
  *this = cAirwayFileIndex();
  ForEachLine(file, &shape, [&](const char* line, int32_t number, int64_t offset) {
    cNavAirway airway;
    if (line[0] != 'A' || !ParseAirwayLine(line, &airway)) return;
    cNavFields fields(line);
    fields.Next();
    const char* ident = fields.Next();
    // Every airway line that parses gets an entry, even when neighbours share an identifier. A
    // null ident has length 0, which Add rejects.
    airwayLines.Add(ident, NavFieldLength(ident), number, offset);
  });
  airwayLines.Finish();
  built = true;
}

void cAirportsFileIndex::Build(cNavTextFile* file) {
  *this = cAirportsFileIndex();
  ForEachLine(file, &shape, [&](const char* line, int32_t number, int64_t offset) {
    if (line[0] != 'A' || line[1] != ',') return;
    char icao[6];
    const int n = AirportLineIcao(line, icao);
    airportLines.Add(icao, n, number, offset);
  });
  airportLines.Finish();
  built = true;
}

bool NavProcHeaderWord(const char* line, int* type) {
  cNavFields fields(line);
  const char* first = fields.Next();
  if (!first) return false;
  static const char* const kWords[] = {"SID", "STAR", "APPTR", "FINAL"};
  const int n = NavFieldLength(first);
  for (int i = 0; i < 4; ++i) {
    // Lengths must agree and case counts, so neither SIDX nor sid is a header. STAR matches at i =
    // 1 and gives type 2, kProcStar; the word order must follow cNavProcType.
    if (static_cast<int>(std::strlen(kWords[i])) == n && std::strncmp(first, kWords[i], n) == 0) {
      if (type) *type = i + 1;
      return true;
    }
  }
  return false;
}

bool NavProcLegLine(const char* line) {
  if (NavProcHeaderWord(line, nullptr)) return false;
  cNavFields fields(line);
  const char* first = fields.Next();
  return first && std::strlen(first) >= 2;
}

void cProcFileIndex::Build(cNavTextFile* file) {
  // The vectors are cleared singly because Get has already set hostPath, which assigning a fresh
  // object would wipe.
  lineOffsets.clear();
  headers.clear();
  ForEachLine(file, &shape, [&](const char* line, int32_t number, int64_t offset) {
    lineOffsets.push_back(offset);
    if (NavProcHeaderWord(line, nullptr)) {
      headers.push_back(Header{number, {}});
    } else if (!headers.empty() && NavProcLegLine(line)) {
      // A leg belongs to the nearest header above it; leg lines before the first header are
      // ignored.
      headers.back().legLines.push_back(number);
    }
  });
}

const cProcFileIndex::Header* cProcFileIndex::HeaderAt(int32_t line) const {
  // The binary search relies on Build appending headers in rising line order.
  auto it = std::lower_bound(headers.begin(), headers.end(), line,
                             [](const Header& h, int32_t l) { return h.line < l; });
  return (it != headers.end() && it->line == line) ? &*it : nullptr;
}

size_t cProcFileIndex::MemoryBytes() const {
  size_t bytes =
      sizeof(*this) + lineOffsets.capacity() * sizeof(int64_t) + headers.capacity() * sizeof(Header);
  for (const Header& h : headers) bytes += h.legLines.capacity() * sizeof(int32_t);
  return bytes;
}

// Expects file to be open on host_path. List nodes do not move, so the returned pointer holds
// until its entry is replaced, evicted or cleared.
const cProcFileIndex* cProcIndexCache::Get(const std::string& host_path, cNavTextFile* file) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->hostPath != host_path) continue;
    if (it->shape.size == file->Size() && it->shape.modifiedNs == file->ModifiedNs()) {
      entries_.splice(entries_.begin(), entries_, it);
      return &entries_.front();
    }
    entries_.erase(it);
    break;
  }
  entries_.emplace_front();
  cProcFileIndex& index = entries_.front();
  index.hostPath = host_path;
  index.Build(file);
  while (entries_.size() > kCapacity) entries_.pop_back();
  // The new index sits at the front, so trimming from the back drops the least recently used one
  // when a 33rd path arrives.
  return &index;
}

size_t cProcIndexCache::MemoryBytes() const {
  size_t bytes = 0;
  for (const cProcFileIndex& i : entries_) bytes += i.MemoryBytes();
  return bytes;
}
