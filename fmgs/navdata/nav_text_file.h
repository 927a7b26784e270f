#pragma once
// Reading the navigation-data text files the way the readers were written for: a line is at most 255
// characters (the rest of a longer line comes as the next line), CR LF reads as LF, fields are split at
// commas with empty fields skipped, numbers are the leading number of a field (0 when there is none), and
// identifiers compare without regard to case.
#include <cstdint>
#include <cstdio>
#include <string>

// A read-only text stream with its own buffer, so that a line costs no call into stdio and positions are byte
// offsets of the file that an index can keep and seek back to.
class cNavTextFile {
 public:
  static constexpr int kLineSize = 256;  // 255 characters and the terminating NUL

  cNavTextFile() = default;
  ~cNavTextFile();
  cNavTextFile(const cNavTextFile&) = delete;
  cNavTextFile& operator=(const cNavTextFile&) = delete;

  // Opens a module path (mapped to the host); false with errno set when it cannot be opened.
  bool Open(const std::string& module_path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // Reads the next line into line (kLineSize bytes): up to and including '\n', at most 255 characters.
  // False at the end of the file when nothing was read.
  bool ReadLine(char* line);

  void Rewind() { Seek(0); }
  void Seek(int64_t offset);
  // Byte offset of the next character to be read.
  int64_t Tell() const { return buffer_start_ + pos_; }
  int64_t Size() const { return size_; }
  // Identity of the file's content when it was opened (size and modification time), for cached indexes.
  int64_t ModifiedNs() const { return modified_ns_; }
  // True when the file on disk no longer has the size and modification time it had when opened (rewritten,
  // replaced or removed).
  bool ChangedOnDisk() const;
  const std::string& ModulePath() const { return module_path_; }

 private:
  bool Fill();

  FILE* file_ = nullptr;
  std::string module_path_;
  std::string host_path_;
  int64_t size_ = 0;
  int64_t modified_ns_ = 0;
  int64_t buffer_start_ = 0;  // file offset of buffer_[0]
  int32_t pos_ = 0;           // next unread byte in buffer_
  int32_t len_ = 0;           // valid bytes in buffer_
  char* buffer_ = nullptr;
};

// The fields of one line, split at commas with empty fields skipped; the line end stays on the last field.
class cNavFields {
 public:
  explicit cNavFields(const char* line, char delimiter = ',');
  // The next field, or null when the line has no more.
  const char* Next();
  // Skips n fields; false when the line ran out first.
  bool Skip(int n);

 private:
  char text_[cNavTextFile::kLineSize];
  char* cursor_;
  char delimiter_;
};

// Leading decimal integer of a field (blanks, a sign, digits); 0 for null or when there is none.
int NavInt(const char* field);
// Leading floating-point number of a field in the C locale; 0 for null or when there is none.
double NavReal(const char* field);
// A position a data file may give: latitude within [-90, 90], longitude within [-180, 180], both numbers.
bool NavPositionValid(double latitude, double longitude);
// Copies a text field into a buffer of `size` bytes, cut at the line end and at size - 1 characters.
void NavCopyText(char* out, int size, const char* field);
// Case-insensitive equality of a field (up to its line end) with an identifier.
bool NavIdentEquals(const char* field, const char* ident);
// Length of a field without its line end.
int NavFieldLength(const char* field);
// Case-insensitive prefix test.
bool NavStartsWith(const char* text, const char* prefix);
// A file name built from an identifier must stay in its folder: letters and digits only.
bool NavIdentIsFileSafe(const char* ident, int length);
