// The Xlib functions the window layer calls itself (the first window, and
// what SDL leaves undone on X11), from the system's libX11 opened at run
// time: a program in a terminal maps none of it, and in a window it is the
// same copy that SDL uses (a library is loaded once per process).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

struct XlibFunctions {
  Display* (*open_display)(const char*);
  int (*close_display)(Display*);
  Atom (*intern_atom)(Display*, const char*, Bool);
  Status (*intern_atoms)(Display*, char**, int, Bool, Atom*);
  int (*get_window_property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**);
  int (*change_property)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
  int (*free)(void*);
  Window (*create_window)(Display*, Window, int, int, unsigned, unsigned, unsigned, int, unsigned,
                          Visual*, unsigned long, XSetWindowAttributes*);
  Status (*get_window_attributes)(Display*, Window, XWindowAttributes*);
  void (*set_wm_normal_hints)(Display*, Window, XSizeHints*);
  int (*set_wm_hints)(Display*, Window, XWMHints*);
  int (*set_class_hint)(Display*, Window, XClassHint*);
  int (*map_window)(Display*, Window);
  GC (*create_gc)(Display*, Drawable, unsigned long, XGCValues*);
  int (*free_gc)(Display*, GC);
  XImage* (*create_image)(Display*, Visual*, unsigned, int, int, char*, unsigned, unsigned, int,
                          int);
  int (*put_image)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
  int (*sync)(Display*, Bool);
  int (*flush)(Display*);
  int (*select_input)(Display*, Window, long);
  int (*pending)(Display*);
  int (*next_event)(Display*, XEvent*);
  Bool (*check_if_event)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer);
  int (*put_back_event)(Display*, XEvent*);
  XErrorHandler (*set_error_handler)(XErrorHandler);
  XIOErrorHandler (*set_io_error_handler)(XIOErrorHandler);
};

// The functions, or nullptr when libX11 cannot be opened or lacks one of
// them. Opens the library on the first call.
const XlibFunctions* OpenXlib();

// Puts the rectangle (left, top, width, height) of `pixels` (32-bit, in the
// visual's own layout, `stride` pixels a row, `image_width` x
// `image_height` in all) on `drawable`, without waiting for the display.
// False, with nothing sent, where the display does not take 32-bit pixels
// for this visual.
bool PutPixels(const XlibFunctions& x, Display* display, Drawable drawable, GC gc, Visual* visual,
               const std::uint32_t* pixels, int image_width, int image_height, int stride, int left,
               int top, int width, int height);
