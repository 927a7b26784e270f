/*
 * Reads text files line by line through one 64 KiB buffer, and splits and converts the fields of
 * those lines. The buffer holds len_ bytes from file offset buffer_start_, and pos_ is the next
 * byte to hand out; Seek, Fill and ReadLine keep these three in step. cNavFields then cuts a
 * private copy of a line, and the free functions read its fields, which may still carry the line
 * end.
 */
#include "fmgs/navdata/nav_text_file.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/os/paths.h"

namespace {
constexpr int32_t kBufferSize = 64 * 1024;
}

cNavTextFile::~cNavTextFile() { Close(); }

bool cNavTextFile::Open(const std::string& module_path) {
  Close();
  module_path_ = module_path;
  host_path_ = os::MapPath(module_path);
  file_ = std::fopen(host_path_.c_str(), "rb");
  if (!file_) return false;
  struct stat st;
  // Opening a directory for reading can succeed, so the type is checked on the open stream. errno
  // is set after fclose, which might change it.
  if (::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(file_);
    file_ = nullptr;
    errno = EISDIR;
    return false;
  }
  size_ = st.st_size;
  modified_ns_ = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  buffer_ = new char[kBufferSize];
  buffer_start_ = 0;
  pos_ = len_ = 0;
  return true;
}

bool cNavTextFile::ChangedOnDisk() const {
  if (!file_) return false;
  struct stat st;
  // Looks up the path again rather than the open stream, so a file replaced under the same name is
  // noticed; a missing one counts as changed.
  if (::stat(host_path_.c_str(), &st) != 0) return true;
  const int64_t modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return st.st_size != size_ || modified != modified_ns_;
}

void cNavTextFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  delete[] buffer_;
  buffer_ = nullptr;
  size_ = 0;
  pos_ = len_ = 0;
  buffer_start_ = 0;
}

void cNavTextFile::Seek(int64_t offset) {
  if (!file_) return;
  if (offset < 0) offset = 0;
  // A seek inside the buffer keeps it.
  if (offset >= buffer_start_ && offset <= buffer_start_ + len_) {
    // An offset just past the last buffered byte also lands here: pos_ then equals len_, and the
    // next read calls Fill, which carries on from there.
    pos_ = static_cast<int32_t>(offset - buffer_start_);
    return;
  }
  std::fseek(file_, static_cast<long>(offset), SEEK_SET);
  buffer_start_ = offset;
  pos_ = len_ = 0;
}

bool cNavTextFile::Fill() {
  // Correct only once the buffer is used up or empty. After a Seek outside the buffer len_ is 0,
  // so the start stays at the sought offset.
  buffer_start_ += len_;
  pos_ = 0;
  len_ = 0;
  if (std::ftell(file_) != buffer_start_) std::fseek(file_, static_cast<long>(buffer_start_), SEEK_SET);
  const size_t got = std::fread(buffer_, 1, kBufferSize, file_);
  len_ = static_cast<int32_t>(got);
  return got > 0;
}

bool cNavTextFile::ReadLine(char* line) {
  if (!file_) return false;
  int n = 0;
  while (n < kLineSize - 1) {
    if (pos_ >= len_ && !Fill()) break;
    char c = buffer_[pos_++];
    if (c == '\r') {
      // CR LF is one line end, as a text-mode read gives it; a CR on its own stays.
      if (pos_ >= len_) Fill();
      // The LF may lie in the next block, hence the refill before this test; c already holds the
      // CR, so overwriting the buffer loses nothing.
      if (pos_ < len_ && buffer_[pos_] == '\n') {
        ++pos_;
        c = '\n';
      }
    }
    line[n++] = c;
    if (c == '\n') break;
  }
  line[n] = '\0';
  return n > 0;
}

cNavFields::cNavFields(const char* line, char delimiter) : delimiter_(delimiter) {
  std::strncpy(text_, line ? line : "", sizeof text_ - 1);
  text_[sizeof text_ - 1] = '\0';
  cursor_ = text_;
}

// Returns pointers into text_, ending each field in place. Repeated delimiters count as one: with
// a comma, "A,,B" yields A and then B.
const char* cNavFields::Next() {
  while (*cursor_ == delimiter_) ++cursor_;
  if (*cursor_ == '\0') return nullptr;
  char* start = cursor_;
  while (*cursor_ != '\0' && *cursor_ != delimiter_) ++cursor_;
  if (*cursor_ == delimiter_) *cursor_++ = '\0';
  return start;
}

bool cNavFields::Skip(int n) {
  for (int i = 0; i < n; ++i)
    if (!Next()) return false;
  return true;
}

int NavInt(const char* field) {
  if (!field) return 0;
  errno = 0;
  const long v = std::strtol(field, nullptr, 10);
  // Values beyond int are clamped: 3000000000 gives INT_MAX. Text without a leading number gives
  // 0, as null does.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double NavReal(const char* field) { return field ? std::strtod(field, nullptr) : 0.0; }

int NavFieldLength(const char* field) {
  if (!field) return 0;
  int n = 0;
  while (field[n] != '\0' && field[n] != '\n' && field[n] != '\r') ++n;
  return n;
}

bool NavPositionValid(double latitude, double longitude) {
  // The limits are inclusive, and a NaN fails because its comparisons are false.
  return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

void NavCopyText(char* out, int size, const char* field) {
  if (size <= 0) return;
  int n = NavFieldLength(field);
  if (n > size - 1) n = size - 1;
  if (n > 0) std::memcpy(out, field, static_cast<size_t>(n));
  out[n] = '\0';
}

bool NavIdentEquals(const char* field, const char* ident) {
  if (!field || !ident) return false;
  // Only field may carry a line end: "ABC\n" equals "abc", but the same line end in ident would
  // count towards its length.
  const int n = NavFieldLength(field);
  return static_cast<int>(std::strlen(ident)) == n &&
         ::strncasecmp(field, ident, static_cast<size_t>(n)) == 0;
}

bool NavStartsWith(const char* text, const char* prefix) {
  return ::strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

bool NavIdentIsFileSafe(const char* ident, int length) {
  if (!ident || length <= 0) return false;
  for (int i = 0; i < length; ++i)
    if (!std::isalnum(static_cast<unsigned char>(ident[i]))) return false;
  return true;
}
