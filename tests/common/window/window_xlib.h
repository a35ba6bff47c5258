// The few Xlib calls the window tests make to see the window as the X
// server shows it and to close it as a window manager does. Xlib is loaded
// at run time (as SDL loads it), so the test programs link nothing more.
// (Xlib's `Window` type clashes with the console's Window(): a test uses
// one or the other.)
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

// The Xlib calls used here, from the library SDL uses.
struct XlibCalls {
  Display* (*open_display)(const char*);
  int (*close_display)(Display*);
  XImage* (*get_image)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  Atom (*intern_atom)(Display*, const char*, Bool);
  Status (*send_event)(Display*, Window, Bool, long, XEvent*);
  int (*sync)(Display*, Bool);
  XErrorHandler (*set_error_handler)(XErrorHandler);
  int (*destroy_window)(Display*, Window);
  int (*get_window_property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**);
  int (*free)(void*);
  char* (*get_atom_name)(Display*, Atom);
  KeyCode (*keysym_to_keycode)(Display*, KeySym);
};

inline const XlibCalls* Xlib() {
  static XlibCalls calls{};
  static bool loaded = [] {
    void* lib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (lib == nullptr) return false;
    calls.open_display =
        reinterpret_cast<decltype(calls.open_display)>(::dlsym(lib, "XOpenDisplay"));
    calls.close_display =
        reinterpret_cast<decltype(calls.close_display)>(::dlsym(lib, "XCloseDisplay"));
    calls.get_image = reinterpret_cast<decltype(calls.get_image)>(::dlsym(lib, "XGetImage"));
    calls.intern_atom = reinterpret_cast<decltype(calls.intern_atom)>(::dlsym(lib, "XInternAtom"));
    calls.send_event = reinterpret_cast<decltype(calls.send_event)>(::dlsym(lib, "XSendEvent"));
    calls.sync = reinterpret_cast<decltype(calls.sync)>(::dlsym(lib, "XSync"));
    calls.set_error_handler =
        reinterpret_cast<decltype(calls.set_error_handler)>(::dlsym(lib, "XSetErrorHandler"));
    calls.destroy_window =
        reinterpret_cast<decltype(calls.destroy_window)>(::dlsym(lib, "XDestroyWindow"));
    calls.get_window_property =
        reinterpret_cast<decltype(calls.get_window_property)>(::dlsym(lib, "XGetWindowProperty"));
    calls.free = reinterpret_cast<decltype(calls.free)>(::dlsym(lib, "XFree"));
    calls.get_atom_name =
        reinterpret_cast<decltype(calls.get_atom_name)>(::dlsym(lib, "XGetAtomName"));
    calls.keysym_to_keycode =
        reinterpret_cast<decltype(calls.keysym_to_keycode)>(::dlsym(lib, "XKeysymToKeycode"));
    if (!calls.open_display || !calls.close_display || !calls.get_image || !calls.intern_atom ||
        !calls.send_event || !calls.sync || !calls.set_error_handler || !calls.destroy_window ||
        !calls.get_window_property || !calls.free || !calls.get_atom_name ||
        !calls.keysym_to_keycode)
      return false;
    // A request that fails (a window partly off the screen) gives an empty
    // answer instead of ending the test program.
    calls.set_error_handler([](Display*, XErrorEvent*) { return 0; });
    return true;
  }();
  return loaded ? &calls : nullptr;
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
  std::vector<std::uint8_t> rgb;
  const XlibCalls* x = Xlib();
  if (x == nullptr) return rgb;
  Display* display = x->open_display(nullptr);
  if (display == nullptr) return rgb;
  XImage* image = x->get_image(display, window, 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image != nullptr) {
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
  }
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
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = x->intern_atom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(x->intern_atom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  bool sent = x->send_event(display, window, False, NoEventMask, &event) != 0;
  x->sync(display, False);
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
