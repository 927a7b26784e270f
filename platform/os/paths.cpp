#include "platform/os/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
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

// The entry of a folder whose name equals the given one but for case; empty when there is none.
std::string FindCaseInsensitive(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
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

std::string MapPath(const std::string& module_path) {
  std::string p = module_path;
  for (char& ch : p)
    if (ch == '\\') ch = '/';
  if (p.empty() || Exists(p)) return p;

  // Walk the components and fix the case of each that is missing as written.
  std::vector<std::string> parts;
  size_t start = 0;
  const bool absolute = p[0] == '/';
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    if (end > start) parts.push_back(p.substr(start, end - start));
    start = end + 1;
  }
  std::string result;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string candidate = (result.empty() && !absolute) ? parts[i] : result + "/" + parts[i];
    if (!Exists(candidate)) {
      const std::string folder = result.empty() ? (absolute ? "/" : ".") : result;
      const std::string match = FindCaseInsensitive(folder, parts[i]);
      if (!match.empty()) candidate = (result.empty() && !absolute) ? match : result + "/" + match;
    }
    result = candidate;
  }
  if (p.back() == '/') result += '/';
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

bool WriteFileAtomically(const std::string& module_path, const std::string& content) {
  const std::string target = MapPath(module_path);
  const std::string temp = target + ".tmp" + std::to_string(::getpid());
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace os
