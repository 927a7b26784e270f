#pragma once
// C-gauge callbacks: a module or the simulator registers a panel callback under a name (the panel services'
// panel_register_c_callback); a user looks it up by name, asks it for the callback of an aircraft container
// and that one for a gauge callback, whose properties it sets and reads by numeric id. The property ids and
// their units belong to the callback's owner.
#include <cstdint>

namespace gauge {

class IGaugeCCallback {
 public:
  virtual ~IGaugeCCallback() = default;
  virtual bool SetPropertyValue(int32_t id, double value) = 0;
  virtual bool GetPropertyValue(int32_t id, double* value) = 0;
  // Text properties: the text stays valid until the next call on this callback.
  virtual bool GetPropertyValue(int32_t id, const char** text) = 0;
  // The user is done with the callback.
  virtual void Release() = 0;
};

class IAircraftCCallback {
 public:
  virtual ~IAircraftCCallback() = default;
  // A new gauge callback the caller owns (Release), or null.
  virtual IGaugeCCallback* CreateGaugeCCallback() = 0;
  virtual void Release() = 0;
};

// What panel_register_c_callback takes and panel_get_registered_c_callback gives (as void*).
class IPanelCCallback {
 public:
  virtual ~IPanelCCallback() = default;
  // The callback of an aircraft container (0 is the user aircraft) the caller owns (Release), or null.
  virtual IAircraftCCallback* CreateAircraftCCallback(uint32_t container) = 0;
  // Property ids by name (the panel's XML gauges use names) and back, and a property's units code; a callback
  // without a property table answers false.
  virtual bool ConvertStringToProperty(const char* name, int32_t* id) { return false; }
  virtual bool ConvertPropertyToString(int32_t id, const char** name) { return false; }
  virtual bool GetPropertyUnits(int32_t id, int32_t* units) { return false; }
};

}  // namespace gauge
