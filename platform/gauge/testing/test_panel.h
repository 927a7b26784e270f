#pragma once
// A panel for unit tests: a fresh in-memory store bound to the services table and written into a module's
// ImportTable for the life of the fixture.
#include "platform/gauge/gauge.h"
#include "platform/gauge/panel_store.h"

namespace gauge::testing {

class TestPanel {
 public:
  explicit TestPanel(ImportTableData& import_table) : import_table_(import_table) {
    import_table_.panels.services = store_.Bind();
  }
  ~TestPanel() { import_table_.panels.services = nullptr; }
  TestPanel(const TestPanel&) = delete;
  TestPanel& operator=(const TestPanel&) = delete;

  PanelStore& store() { return store_; }

 private:
  ImportTableData& import_table_;
  PanelStore store_;
};

}  // namespace gauge::testing
