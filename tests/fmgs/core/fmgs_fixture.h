#pragma once
// A module under test: a fresh panel bound to the module's ImportTable, a temporary Documents folder, and
// gauge instances made the way the simulator makes them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fmgs/frame/module_frame.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/clock.h"
#include "platform/os/named_pipe.h"
#include "platform/os/paths.h"

namespace fmgs_test {

// Waits (real time, bounded) for something another thread does.
inline bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    os::IdleScope idle;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

class TempDocuments {
 public:
  TempDocuments() {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("fmgs_docs_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(root_ / "Kestrane" / "Tessaro");
    os::SetDocumentsFolder(root_.string());
    // The module serves its pipes while installed: each test program keeps them to itself.
    os::SetPipeFolder((root_ / "pipes").string());
  }
  ~TempDocuments() { std::filesystem::remove_all(root_); }
  std::filesystem::path tessaro() const { return root_ / "Kestrane" / "Tessaro"; }
  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(tessaro() / name, std::ios::binary) << text;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(tessaro() / name); }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(tessaro() / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::filesystem::path root_;
};

// One instance of "FMGS1" as the simulator installs it: its own header copy, element and surface.
class GaugeUnderTest {
 public:
  explicit GaugeUnderTest(const char* parameters, int width = 200, int height = 187) {
    header_ = *Linkage.gauge_table[0];
    if (parameters) {
      parameters_ = parameters;
      header_.parameters = parameters_.c_str();
    } else {
      header_.parameters = nullptr;
    }
    element_ = *header_.elements_list[0];
    pixels_.assign(static_cast<size_t>(width) * height * 2, 0);
    element_.surface = {width, height, width * 2, gauge::PixelFormat::Rgb555, pixels_.data(), pixels_.data()};
    elements_[0] = &element_;
    header_.elements_list = elements_;
    header_.user_data = 0;
  }
  void Call(int32_t service) { header_.gauge_callback(&header_, service, 0); }
  void Install() {
    for (int32_t s : {0, 1, 2, 3, 4, 5, 14}) Call(s);
  }
  void Frame() {
    for (int32_t s : {6, 7, 8, 9, 10, 11}) Call(s);
  }
  void Kill() {
    for (int32_t s : {15, 12, 13}) Call(s);
  }
  gauge::GaugeHeader& header() { return header_; }
  gauge::ElementHeader& element() { return element_; }

 private:
  gauge::GaugeHeader header_{};
  gauge::ElementHeader element_{};
  gauge::ElementHeader* elements_[2] = {nullptr, nullptr};
  std::string parameters_;
  std::vector<uint8_t> pixels_;
};

}  // namespace fmgs_test
