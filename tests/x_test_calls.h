// The Xlib and XTest calls the tests make to look at a program's window on
// their private X server and to type into it, from the libraries SDL uses
// (loaded at run time, so the test programs link nothing more).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace x_test {

struct XCalls {
  Display* (*open_display)(const char*);
  int (*close_display)(Display*);
  Status (*query_tree)(Display*, Window, Window*, Window*, Window**, unsigned*);
  Status (*get_window_attributes)(Display*, Window, XWindowAttributes*);
  int (*get_window_property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**);
  XImage* (*get_image)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  KeyCode (*keysym_to_keycode)(Display*, KeySym);
  KeySym (*string_to_keysym)(const char*);
  int (*set_input_focus)(Display*, Window, int, Time);
  int (*sync)(Display*, Bool);
  int (*free)(void*);
  XErrorHandler (*set_error_handler)(XErrorHandler);
  Atom (*intern_atom)(Display*, const char*, Bool);
  Status (*send_event)(Display*, Window, Bool, long, XEvent*);
  int (*fake_key)(Display*, unsigned, Bool, unsigned long);
  int (*destroy_window)(Display*, Window);
  char* (*get_atom_name)(Display*, Atom);
};

// The calls, or nullptr when libX11 or libXtst is missing (tools/setup-deps.sh).
// Xlib's errors are quiet: a failed request just gives an empty answer.
inline const XCalls* X() {
  static XCalls calls{};
  static bool loaded = [] {
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    void* xtst = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr || xtst == nullptr) return false;
    auto get = [](void* lib, const char* name, auto& fn) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
      return fn != nullptr;
    };
    const bool all =
        get(x11, "XOpenDisplay", calls.open_display) &&
        get(x11, "XCloseDisplay", calls.close_display) &&
        get(x11, "XQueryTree", calls.query_tree) &&
        get(x11, "XGetWindowAttributes", calls.get_window_attributes) &&
        get(x11, "XGetWindowProperty", calls.get_window_property) &&
        get(x11, "XGetImage", calls.get_image) &&
        get(x11, "XKeysymToKeycode", calls.keysym_to_keycode) &&
        get(x11, "XStringToKeysym", calls.string_to_keysym) &&
        get(x11, "XSetInputFocus", calls.set_input_focus) && get(x11, "XSync", calls.sync) &&
        get(x11, "XFree", calls.free) && get(x11, "XSetErrorHandler", calls.set_error_handler) &&
        get(x11, "XInternAtom", calls.intern_atom) && get(x11, "XSendEvent", calls.send_event) &&
        get(x11, "XDestroyWindow", calls.destroy_window) &&
        get(x11, "XGetAtomName", calls.get_atom_name) &&
        get(xtst, "XTestFakeKeyEvent", calls.fake_key);
    // A request that fails (on a window that is closing, or partly off the
    // screen) gives an empty answer instead of ending the test program.
    if (all) calls.set_error_handler([](Display*, XErrorEvent*) { return 0; });
    return all;
  }();
  return loaded ? &calls : nullptr;
}

// The pixels of `window` from (0, 0) to (width, height) as the X server
// has them, as RGB bytes row by row (each channel widened to 8 bits);
// empty when they cannot be read.
inline std::vector<std::uint8_t> WindowRgb(Display* display, Window window, int width, int height) {
  std::vector<std::uint8_t> rgb;
  const XCalls* x = X();
  if (x == nullptr || window == 0 || width <= 0 || height <= 0) return rgb;
  XImage* image = x->get_image(display, window, 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return rgb;
  auto channel = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
  };
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int xx = 0; xx < width; ++xx) {
      unsigned long p = XGetPixel(image, xx, y);
      rgb.push_back(static_cast<std::uint8_t>(channel(p, image->red_mask)));
      rgb.push_back(static_cast<std::uint8_t>(channel(p, image->green_mask)));
      rgb.push_back(static_cast<std::uint8_t>(channel(p, image->blue_mask)));
    }
  XDestroyImage(image);
  return rgb;
}

// Asks the window to close, as a window manager does when the user closes
// it (WM_DELETE_WINDOW); false when the request could not be sent.
inline bool SendCloseRequest(Display* display, Window window) {
  const XCalls* x = X();
  if (x == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = x->intern_atom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(x->intern_atom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  bool sent = x->send_event(display, window, False, NoEventMask, &event) != 0;
  x->sync(display, False);
  return sent;
}

}  // namespace x_test
