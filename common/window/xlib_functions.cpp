// The Xlib functions, opened at run time. See xlib_functions.h.
#include "common/window/xlib_functions.h"

#include <dlfcn.h>

#include <type_traits>

// Resolves Xlib entry points into one static table and sends pixels through it. The table is
// filled once, so a failed load is remembered and not retried. PutPixels takes the table as an
// argument, so a successful OpenXlib must come first.
const XlibFunctions* OpenXlib() {
  static XlibFunctions x{};
  static const bool loaded = [] {
    void* lib = ::dlopen("libX11.so.6", RTLD_NOW);
    if (lib == nullptr) return false;
    bool all = true;
    // One missing symbol fails the whole load, so a table handed out has no null entry.
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
      all = all && fn != nullptr;
    };
    find(x.intern_atom, "XInternAtom");
    find(x.get_window_property, "XGetWindowProperty");
    find(x.free, "XFree");
    find(x.change_property, "XChangeProperty");
    find(x.get_window_attributes, "XGetWindowAttributes");
    find(x.create_gc, "XCreateGC");
    find(x.free_gc, "XFreeGC");
    find(x.create_image, "XCreateImage");
    find(x.put_image, "XPutImage");
    find(x.flush, "XFlush");
    find(x.set_error_handler, "XSetErrorHandler");
    find(x.set_io_error_handler, "XSetIOErrorHandler");
    // Kept loaded: SDL uses the same library for the rest of the program.
    return all;
  }();
  return loaded ? &x : nullptr;
}

bool PutPixels(const XlibFunctions& x, Display* display, Drawable drawable, GC gc, Visual* visual,
               const std::uint32_t* pixels, int image_width, int image_height, int stride, int left,
               int top, int width, int height) {
  // The image wraps the caller's buffer without copying; its last argument is bytes per row, so a
  // 640-pixel stride gives 2560.
  XImage* image = x.create_image(
      display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)),
      static_cast<unsigned>(image_width), static_cast<unsigned>(image_height), 32, stride * 4);
  if (image == nullptr) return false;
  // Depth 24 may be packed in 24 bits on some displays, which would not match the buffer.
  const bool ok = image->bits_per_pixel == 32;
  if (ok)
    x.put_image(display, drawable, gc, image, left, top, left, top, static_cast<unsigned>(width),
                static_cast<unsigned>(height));
  // The pixels stay the caller's: XDestroyImage would free them.
  image->data = nullptr;
  // A macro calling through the image's own function pointer, so the table needs no entry for it.
  XDestroyImage(image);
  return ok;
}
