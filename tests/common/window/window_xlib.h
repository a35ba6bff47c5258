// What the window tests do through Xlib to see the window as the X server
// shows it and to close it as a window manager does, on the tests' one
// table of Xlib calls (tests/x_test_calls.h).
// (Xlib's `Window` type clashes with the console's Window(): a test uses
// one or the other.)
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/x_test_calls.h"

// The calls (tests/x_test_calls.h).
using XlibCalls = x_test::XCalls;
inline const XlibCalls* Xlib() {
  return x_test::X();
}

// The X11 window of an SDL window (0 when it is not on X11).
inline Window X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

// The window's pixels as the X server has them, as RGB bytes row by row
// (each channel widened to 8 bits); empty when they cannot be read.
inline std::vector<std::uint8_t> ReadWindowRgb(Window window, int width, int height) {
  const XlibCalls* x = Xlib();
  if (x == nullptr) return {};
  Display* display = x->open_display(nullptr);
  if (display == nullptr) return {};
  std::vector<std::uint8_t> rgb = x_test::WindowRgb(display, window, width, height);
  x->close_display(display);
  return rgb;
}

// Asks the window to close, as a window manager does when the user closes
// it.
inline bool SendCloseRequest(Window window) {
  const XlibCalls* x = Xlib();
  if (x == nullptr) return false;
  Display* display = x->open_display(nullptr);
  if (display == nullptr) return false;
  bool sent = x_test::SendCloseRequest(display, window);
  x->close_display(display);
  return sent;
}

// Presses and lets go each key in turn, as events sent to the window (as
// `xdotool key --window` does), each with a time of its own after the last,
// as the keyboard's events have.
inline bool SendKeys(Window window, const std::vector<KeySym>& keys) {
  static Time time = 1000;
  const XlibCalls* x = Xlib();
  if (x == nullptr) return false;
  Display* display = x->open_display(nullptr);
  if (display == nullptr) return false;
  bool sent = true;
  for (KeySym key : keys) {
    for (int type : {KeyPress, KeyRelease}) {
      XEvent event{};
      event.xkey.type = type;
      event.xkey.display = display;
      event.xkey.window = window;
      event.xkey.root = DefaultRootWindow(display);
      event.xkey.same_screen = True;
      event.xkey.keycode = x->keysym_to_keycode(display, key);
      event.xkey.time = time++;
      sent = sent && x->send_event(display, window, True,
                                   type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) != 0;
    }
  }
  x->sync(display, False);
  x->close_display(display);
  return sent;
}

// Destroys the window from another connection, as `xdotool windowclose`
// does.
inline bool DestroyFromOutside(Window window) {
  const XlibCalls* x = Xlib();
  if (x == nullptr) return false;
  Display* display = x->open_display(nullptr);
  if (display == nullptr) return false;
  x->destroy_window(display, window);
  x->sync(display, False);
  x->close_display(display);
  return true;
}

// A property of the window as the X server holds it: its type's name and
// its bytes (for 32-bit items, each item as a long); empty type when unset.
struct WindowProperty {
  std::string type;
  int format = 0;
  std::string bytes;
  unsigned long items = 0;
};

inline WindowProperty ReadProperty(Window window, const char* name) {
  WindowProperty property;
  const XlibCalls* x = Xlib();
  if (x == nullptr) return property;
  Display* display = x->open_display(nullptr);
  if (display == nullptr) return property;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (x->get_window_property(display, window, x->intern_atom(display, name, False), 0, 1 << 20,
                             False, AnyPropertyType, &type, &format, &items, &after,
                             &data) == Success &&
      type != 0) {
    char* type_name = x->get_atom_name(display, type);
    if (type_name != nullptr) property.type = type_name;
    if (type_name != nullptr) x->free(type_name);
    property.format = format;
    property.items = items;
    std::size_t size = format == 8    ? items
                       : format == 16 ? items * sizeof(short)
                                      : items * sizeof(long);
    property.bytes.assign(reinterpret_cast<const char*>(data), size);
  }
  if (data != nullptr) x->free(data);
  x->close_display(display);
  return property;
}
