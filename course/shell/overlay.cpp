// The overlay manager's state and procedures, the same in every build; the
// loading itself is LoadOverlay's (overlay_library.cpp on the desktop, the
// browser build's own beside its page).
#include "course/shell/overlay.h"

#include <string>

#include "common/runtime/runtime.h"

namespace {

struct OverlayState {
  std::string file_name;
  std::int32_t buffer_size = 0;
  bool loaded = false;
  void* entries[kOverlayEntryCount] = {};
};

OverlayState& State() {
  static OverlayState state;
  return state;
}

}  // namespace

void OvrInit(std::string_view file_name) {
  State().file_name = std::string(file_name);
}

void OvrInitEMS() {}

void OvrSetBuf(std::int32_t size) {
  State().buffer_size = size;
}

std::int32_t OvrGetBuf() {
  return State().buffer_size;
}

void* OverlayEntryAddress(OverlayEntry entry) {
  OverlayState& s = State();
  if (!s.loaded && !(s.loaded = LoadOverlay(s.file_name, s.entries))) {
    RunErrorAt(kOverlayManagerNotInstalled, __builtin_return_address(0));
  }
  return s.entries[static_cast<int>(entry)];
}
