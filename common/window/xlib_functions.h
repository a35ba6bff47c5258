// The Xlib functions the window layer calls itself for what SDL leaves
// undone on X11, from the system's libX11 opened at run time: a program in
// a terminal maps none of it, and in a window it is the same copy that SDL
// uses (a library is loaded once per process).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

struct XlibFunctions {
  Atom (*intern_atom)(Display*, const char*, Bool);
  int (*get_window_property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**);
  int (*free)(void*);
  int (*change_property)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
  Status (*get_window_attributes)(Display*, Window, XWindowAttributes*);
  GC (*create_gc)(Display*, Drawable, unsigned long, XGCValues*);
  int (*free_gc)(Display*, GC);
  XImage* (*create_image)(Display*, Visual*, unsigned, int, int, char*, unsigned, unsigned, int,
                          int);
  int (*put_image)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
  int (*flush)(Display*);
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
