#include "common/window/window_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/window/sdl_calls.h"
#include "common/window/xlib_functions.h"

namespace {

bool X11Of(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr && xwindow != 0;
}

// UTF-8 to Latin-1; what Latin-1 lacks becomes "?".
std::string ToLatin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = c;
    int length = 1;
    if (c >= 0xF0) {
      length = 4;
      code = c & 0x07;
    } else if (c >= 0xE0) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xC0) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0x80) {
      code = '?';
    }
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += code <= 0xFF ? static_cast<char>(code) : '?';
    i += static_cast<std::size_t>(length);
  }
  return out;
}

void SetText(const XlibFunctions* x, Display* display, Window window, const char* property,
             const char* type, const std::string& text) {
  Atom type_atom =
      std::strcmp(type, "STRING") == 0 ? XA_STRING : x->intern_atom(display, type, False);
  x->change_property(display, window, x->intern_atom(display, property, False), type_atom, 8,
                     PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                     static_cast<int>(text.size()));
}

// The watched window, and whether it is gone.
Window g_watched = 0;
bool g_gone = false;
XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  // A request on the watched window after another program destroyed it:
  // the window is gone, which ends the program as a close does; the error
  // itself is expected and nothing to report.
  if (g_gone) return 0;
  if (g_watched != 0 && error->resourceid == g_watched &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    g_gone = true;
    return 0;
  }
  return g_previous != nullptr ? g_previous(display, error) : 0;
}

}  // namespace

void SetWindowNames(SDL_Window* window, const std::string& title, const std::string& icon_name) {
  SDL_SetWindowTitle(window, title.c_str());
  Display* display;
  Window xwindow;
  if (g_gone || !X11Of(window, display, xwindow)) return;
  const XlibFunctions* x = OpenXlib();
  if (x == nullptr) return;
  // The legacy properties are Latin-1 by their type STRING; the newer ones
  // UTF-8.
  SetText(x, display, xwindow, "WM_NAME", "STRING", ToLatin1(title));
  SetText(x, display, xwindow, "WM_ICON_NAME", "STRING", ToLatin1(icon_name));
  SetText(x, display, xwindow, "_NET_WM_ICON_NAME", "UTF8_STRING", icon_name);
  x->flush(display);
}

namespace {

// The icon's pixels, kCourseIconSize square, ARGB, row by row.
constexpr int kCourseIconSize = 64;
std::vector<std::uint32_t> CourseIconPixels() {
  // A flash of lightning, the sign of electricity: a polygon filled with
  // four samples a pixel for smooth edges.
  constexpr int kSize = kCourseIconSize;
  const float flash[][2] = {{38, 4}, {14, 36}, {30, 36}, {22, 60}, {50, 24}, {34, 24}, {44, 4}};
  constexpr int kCorners = sizeof flash / sizeof flash[0];
  auto inside = [&](float px, float py) {
    bool in = false;
    for (int i = 0, j = kCorners - 1; i < kCorners; j = i++) {
      if ((flash[i][1] > py) != (flash[j][1] > py) &&
          px < (flash[j][0] - flash[i][0]) * (py - flash[i][1]) / (flash[j][1] - flash[i][1]) +
                   flash[i][0])
        in = !in;
    }
    return in;
  };
  std::vector<std::uint32_t> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The tile: the course's blue (the PC's colour 1) with rounded corners.
      float dx = std::max(std::fabs(x + 0.5f - 32) - 26, 0.0f);
      float dy = std::max(std::fabs(y + 0.5f - 32) - 26, 0.0f);
      bool tile = dx * dx + dy * dy <= 36;
      int hits = 0;
      for (float sy : {0.25f, 0.75f})
        for (float sx : {0.25f, 0.75f}) hits += inside(x + sx, y + sy) ? 1 : 0;
      // Yellow (the PC's colour 14) over blue.
      std::uint32_t r = (0x00 * (4 - hits) + 0xFF * hits) / 4;
      std::uint32_t g = (0x00 * (4 - hits) + 0xFF * hits) / 4;
      std::uint32_t b = (0xAA * (4 - hits) + 0x55 * hits) / 4;
      pixels[y * kSize + x] = tile ? (0xFFu << 24) | (r << 16) | (g << 8) | b : 0;
    }
  return pixels;
}

}  // namespace

void SetCourseIcon(SDL_Window* window) {
  constexpr int kSize = kCourseIconSize;
  std::vector<std::uint32_t> pixels = CourseIconPixels();
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

namespace {

// A window's visual and a graphics context for it, looked up at its first
// plain update, and let go when the window closes or another window is
// drawn or watched (a new window may have an old one's id). The window's
// display is open until then: a presenter lets go before SDL closes it.
struct PlainImages {
  bool looked = false;
  bool plain = false;
  Visual* visual = nullptr;
  GC gc = nullptr;
  Display* display = nullptr;
  Window window = 0;
};
PlainImages g_plain;

void LetGoOfPlainImages() {
  const XlibFunctions* x = OpenXlib();
  if (x != nullptr && g_plain.gc != nullptr) x->free_gc(g_plain.display, g_plain.gc);
  g_plain = PlainImages{};
}

}  // namespace

bool SendWindowRects(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                     int stride, const SDL_Rect* rects, int count) {
  Display* display;
  Window xwindow;
  if (g_gone || !X11Of(window, display, xwindow)) return false;
  const XlibFunctions* x = OpenXlib();
  if (x == nullptr) return false;
  PlainImages& p = g_plain;
  if (p.looked && (p.window != xwindow || p.display != display)) LetGoOfPlainImages();
  if (!p.looked) {
    p.looked = true;
    p.display = display;
    p.window = xwindow;
    XWindowAttributes attributes{};
    p.plain = x->get_window_attributes(display, xwindow, &attributes) != 0 &&
              attributes.depth == 24 && attributes.visual != nullptr &&
              attributes.visual->c_class == TrueColor;
    p.visual = attributes.visual;
    p.gc = p.plain ? x->create_gc(display, xwindow, 0, nullptr) : nullptr;
    p.plain = p.plain && p.gc != nullptr;
  }
  if (!p.plain) return false;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    if (!PutPixels(*x, display, xwindow, p.gc, p.visual, pixels, width, height, stride, r.x, r.y,
                   r.w, r.h))
      return false;
  }
  x->flush(display);
  return true;
}

void ForgetWindow(SDL_Window* window) {
  Display* display;
  Window xwindow;
  if (X11Of(window, display, xwindow) && g_plain.window == xwindow && g_plain.display == display)
    LetGoOfPlainImages();
}

bool WindowManagerRuns(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  const XlibFunctions* x = OpenXlib();
  if (x == nullptr || !X11Of(window, display, xwindow)) return false;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool said =
      x->get_window_property(display, DefaultRootWindow(display),
                             x->intern_atom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                             False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
      type == XA_WINDOW && items == 1;
  if (data != nullptr) x->free(data);
  return said;
}

void WatchWindow(SDL_Window* window) {
  Display* display;
  Window xwindow;
  if (!X11Of(window, display, xwindow)) return;
  const XlibFunctions* x = OpenXlib();
  if (x == nullptr) return;
  g_watched = xwindow;
  g_gone = false;
  LetGoOfPlainImages();
  XErrorHandler previous = x->set_error_handler(&OnXError);
  if (previous != &OnXError) g_previous = previous;
  // Every X event also comes as a window-manager event, where the
  // destruction of the window shows (SDL itself does not report it).
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool WindowDestroyed(const SDL_Event& event) {
  if (g_gone) return true;
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == g_watched) g_gone = true;
  return g_gone;
}

bool WindowGone() {
  return g_gone;
}
