#pragma once
// The gauge entry data a module exports and the simulator fills and reads: ImportTable, Linkage, the gauge
// header of each gauge with its element and drawing surface, and the panel-service numbers of a gauge's life.
#include <cstdint>

#include "platform/gauge/panel_services.h"

namespace gauge {

// Panel-service numbers passed to a gauge callback, in the order the simulator uses them.
enum PanelService : int32_t {
  PANEL_SERVICE_PRE_QUERY = 0,
  PANEL_SERVICE_POST_QUERY = 1,
  PANEL_SERVICE_PRE_INSTALL = 2,
  PANEL_SERVICE_POST_INSTALL = 3,
  PANEL_SERVICE_PRE_INITIALIZE = 4,
  PANEL_SERVICE_POST_INITIALIZE = 5,
  PANEL_SERVICE_PRE_UPDATE = 6,
  PANEL_SERVICE_POST_UPDATE = 7,
  PANEL_SERVICE_PRE_GENERATE = 8,
  PANEL_SERVICE_POST_GENERATE = 9,
  PANEL_SERVICE_PRE_DRAW = 10,
  PANEL_SERVICE_POST_DRAW = 11,
  PANEL_SERVICE_PRE_KILL = 12,
  PANEL_SERVICE_POST_KILL = 13,
  PANEL_SERVICE_CONNECT_TO_WINDOW = 14,
  PANEL_SERVICE_DISCONNECT = 15,
};

// Image flags of an element.
constexpr uint32_t IMAGE_USE_TRANSPARENCY = 0x01;
constexpr uint32_t IMAGE_USE_ERASE = 0x02;
constexpr uint32_t IMAGE_USE_BRIGHT = 0x04;
constexpr uint32_t IMAGE_CREATE_DIBSECTION = 0x20;
// Bit 31: the picture is on screen. A module clears it to publish a new picture; the host takes the picture
// and sets it again.
constexpr uint32_t IMAGE_ON_SCREEN = 0x80000000u;

enum class PixelFormat : int32_t { Rgb555 = 0, Argb32 = 1 };

// The drawing surface of an element, owned by the host: top-down rows of row_pitch bytes.
struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  int32_t row_pitch = 0;
  PixelFormat format = PixelFormat::Rgb555;
  uint8_t* pixels = nullptr;
  void* bitmap = nullptr;  // the DIB section's handle; identifies the surface
};

enum ElementType : int32_t { ELEMENT_TYPE_STATIC_IMAGE = 0 };

struct ElementHeader {
  ElementType element_type = ELEMENT_TYPE_STATIC_IMAGE;
  int32_t resource_id = 0;
  int32_t position_x = 0;
  int32_t position_y = 0;
  uint32_t image_flags = 0;
  Surface surface;  // filled by the host at install
};

struct GaugeHeader;
using GaugeCallback = void (*)(GaugeHeader* gauge, int32_t service_id, uintptr_t extra_data);

// Version of the gauge-header layout a module states.
constexpr uint32_t GAUGE_HEADER_VERSION_FSX = 900;

// The header a module declares per gauge. The simulator makes one copy per instance on a panel: each copy has
// its own user data, parameter string and element.
struct GaugeHeader {
  uint32_t gauge_header_version = GAUGE_HEADER_VERSION_FSX;
  const char* gauge_name = nullptr;
  ElementHeader** elements_list = nullptr;  // null-terminated
  GaugeCallback gauge_callback = nullptr;
  uintptr_t user_data = 0;
  const char* parameters = nullptr;  // the panel's parameter string for this instance; may be null
  int32_t size_x_mm = 0;
  int32_t size_y_mm = 0;
};

// ImportTable: (id, pointer) entries; the simulator fills the panel-services entry before module init.
constexpr int32_t IMPORT_ID_PANELS = 0x0F;
struct ImportEntry {
  int32_t id;
  PanelServices* services;
};
struct ImportTableData {
  ImportEntry panels;
  ImportEntry end;
};

using ModuleInitFn = void (*)();
using ModuleDeinitFn = void (*)();

struct LinkageData {
  int32_t module_id;
  ModuleInitFn module_init;
  ModuleDeinitFn module_deinit;
  uint32_t flags;
  uint32_t module_priority;
  uint32_t module_version;
  GaugeHeader* gauge_table[8];  // null-terminated
};

}  // namespace gauge

// The two symbols every module exports.
#define GAUGE_EXPORT extern "C" __attribute__((visibility("default")))
