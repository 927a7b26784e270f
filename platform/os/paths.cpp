#include "platform/os/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace os {
namespace {

std::mutex g_mutex;
std::string g_documents;
std::string g_simulator;

std::string StripTrailing(std::string p) {
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  return p;
}

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The names of a folder by their lower-case form as the folder was when it last changed, so that a large
// folder (a world's procedure files) is listed once and not at every lookup of a name it lacks.
struct FolderCaseMap {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modifiedNs = -1;  // -1: list again at the next lookup
  std::unordered_map<std::string, std::string> names;
};
std::mutex g_case_mutex;
std::unordered_map<std::string, FolderCaseMap> g_case_maps;
constexpr size_t kMaxCaseMaps = 64;

void Renew(FolderCaseMap* map, const std::string& folder, const struct stat& st, int64_t modifiedNs) {
  map->names.clear();
  map->device = st.st_dev;
  map->inode = st.st_ino;
  // A folder changed within the last two seconds may change again within the same time stamp: list it
  // again next time rather than trust the map.
  const int64_t now = static_cast<int64_t>(std::time(nullptr)) * 1000000000;
  map->modifiedNs = now - modifiedNs < 2000000000 ? -1 : modifiedNs;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    map->modifiedNs = -1;
    return;
  }
  while (dirent* e = ::readdir(dir)) map->names.emplace(Lower(e->d_name), e->d_name);
  ::closedir(dir);
}

// The entry of a folder whose name equals the given one but for case; empty when there is none.
std::string FindCaseInsensitive(const std::string& folder, const std::string& name) {
  const std::string path = folder.empty() ? "." : folder;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  const int64_t modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  std::lock_guard<std::mutex> lock(g_case_mutex);
  if (g_case_maps.size() >= kMaxCaseMaps && g_case_maps.count(path) == 0) g_case_maps.clear();
  FolderCaseMap& map = g_case_maps[path];
  if (map.modifiedNs != modifiedNs || map.inode != st.st_ino || map.device != st.st_dev)
    Renew(&map, path, st, modifiedNs);
  auto it = map.names.find(Lower(name));
  return it == map.names.end() ? std::string() : it->second;
}

}  // namespace

std::string DocumentsFolder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_documents.empty()) return g_documents;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : ".") + "/Documents";
}

std::string SimulatorFolder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_simulator.empty()) return g_simulator;
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

void SetDocumentsFolder(const std::string& host_path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_documents = StripTrailing(host_path);
}

void SetSimulatorFolder(const std::string& host_path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_simulator = StripTrailing(host_path);
}

namespace {

// The length of the host folder (Documents or simulator, as set) that a module path starts with: that part
// is a host path already, and a backslash in it is part of a folder name, not a separator.
size_t HostFolderLength(const std::string& module_path) {
  size_t longest = 0;
  for (const std::string& folder : {DocumentsFolder(), SimulatorFolder()}) {
    if (folder.size() <= longest || module_path.compare(0, folder.size(), folder) != 0) continue;
    if (module_path.size() == folder.size() || module_path[folder.size()] == '\\' ||
        module_path[folder.size()] == '/')
      longest = folder.size();
  }
  return longest;
}

}  // namespace

std::string MapPath(const std::string& module_path) {
  const std::string host = module_path.substr(0, HostFolderLength(module_path));
  std::string p = module_path.substr(host.size());
  for (char& ch : p)
    if (ch == '\\') ch = '/';
  if (host.size() + p.size() == 0 || Exists(host + p)) return host + p;

  // Walk the components below the host folder and fix the case of each that is missing as written.
  std::vector<std::string> parts;
  size_t start = 0;
  const bool absolute = !host.empty() || p[0] == '/';
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    if (end > start) parts.push_back(p.substr(start, end - start));
    start = end + 1;
  }
  std::string result = host;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string candidate = (result.empty() && !absolute) ? parts[i] : result + "/" + parts[i];
    if (!Exists(candidate)) {
      const std::string folder = result.empty() ? (absolute ? "/" : ".") : result;
      const std::string match = FindCaseInsensitive(folder, parts[i]);
      if (!match.empty()) candidate = (result.empty() && !absolute) ? match : result + "/" + match;
    }
    result = candidate;
  }
  if (!p.empty() && p.back() == '/') result += '/';
  return result;
}

FILE* OpenFile(const std::string& module_path, const char* mode) {
  return std::fopen(MapPath(module_path).c_str(), mode);
}

std::string SafeBaseName(const std::string& name) {
  const size_t cut = name.find_last_of("/\\");
  std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
  if (base == "." || base == "..") return {};
  return base;
}

bool MakeFolders(const std::string& host_path) {
  std::string p;
  for (size_t i = 0; i <= host_path.size(); ++i) {
    if (i == host_path.size() || host_path[i] == '/') {
      if (!p.empty()) ::mkdir(p.c_str(), 0755);
    }
    if (i < host_path.size()) p += host_path[i];
  }
  struct stat st;
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {
std::atomic<bool> g_fullDisk{false};
}  // namespace

void SimulateFullDisk(bool on) { g_fullDisk = on; }

AtomicFile::AtomicFile(std::string host_path)
    : path_(std::move(host_path)), temp_(path_ + ".tmp" + std::to_string(::getpid())) {}

AtomicFile::~AtomicFile() {
  if (!file_) return;
  std::fclose(file_);
  std::remove(temp_.c_str());
}

bool AtomicFile::Open(WriteFailure* failure) {
  if (file_) return true;
  file_ = std::fopen(temp_.c_str(), "wb");
  if (file_) return true;
  if (failure) *failure = {errno, false};
  return false;
}

bool AtomicFile::Commit(const void* data, size_t size, WriteFailure* failure) {
  if (!Open(failure)) return false;
  int error = 0;
  if (g_fullDisk)
    error = ENOSPC;
  else if (std::fwrite(data, 1, size, file_) != size)
    error = errno;
  // Buffered bytes meet a full disk only when they are flushed.
  if (std::fclose(file_) != 0 && error == 0) error = errno;
  file_ = nullptr;
  if (error == 0 && std::rename(temp_.c_str(), path_.c_str()) != 0) error = errno;
  if (error == 0) return true;
  std::remove(temp_.c_str());
  if (failure) *failure = {error, true};
  return false;
}

bool WriteHostFileAtomically(const std::string& host_path, const void* data, size_t size,
                             WriteFailure* failure) {
  AtomicFile file(host_path);
  return file.Commit(data, size, failure);
}

bool WriteFileAtomically(const std::string& module_path, const std::string& content, WriteFailure* failure) {
  return WriteHostFileAtomically(MapPath(module_path), content.data(), content.size(), failure);
}

}  // namespace os
