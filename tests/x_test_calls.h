// The Xlib and XTest calls the tests make to look at a program's window on
// their private X server and to type into it, from the libraries SDL uses
// (loaded at run time, so the test programs link nothing more).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <type_traits>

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
};

// The calls, or nullptr when libX11 or libXtst is missing (tools/setup-deps.sh).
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
    return get(x11, "XOpenDisplay", calls.open_display) &&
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
           get(xtst, "XTestFakeKeyEvent", calls.fake_key);
  }();
  return loaded ? &calls : nullptr;
}

}  // namespace x_test
