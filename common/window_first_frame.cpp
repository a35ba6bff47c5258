// The window's first frame, through Xlib alone. See window_first_frame.h.
#include "common/window_first_frame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/window_presenter.h"
#include "common/window_x11.h"
#include "common/xlib_functions.h"

namespace {

// RandR's list of monitors, when the library is there.
struct XRRMonitor {
  Atom name;
  Bool primary;
  Bool automatic;
  int noutput;
  int x, y, width, height;
  int mwidth, mheight;
  void* outputs;
};
struct RandrCalls {
  XRRMonitor* (*get_monitors)(Display*, Window, Bool, int*);
  void (*free_monitors)(XRRMonitor*);
};

// The Xlib functions, copied at the first window.
XlibFunctions x{};
Display* g_display = nullptr;
Window g_window = 0;
GC g_gc = nullptr;
// The frame's pixels, not cleared: what is not drawn is never sent (the
// window is black on the display until its first frame), and fresh memory
// costs nothing until it is touched.
std::unique_ptr<std::uint32_t[]> g_pixels;
int g_width = 0, g_height = 0;
Atom g_protocols = 0, g_delete = 0;
// Never destroyed: the program may end (exit) with the thread still
// waiting, which a joinable std::thread's destructor would not allow.
std::thread* g_watcher = nullptr;
int g_stop[2] = {-1, -1};

bool LoadXlib() {
  const XlibFunctions* functions = OpenXlib();
  if (functions == nullptr) return false;
  x = *functions;
  return true;
}

const RandrCalls* Randr() {
  static RandrCalls calls{};
  static const bool loaded = [] {
    void* lib = ::dlopen("libXrandr.so.2", RTLD_NOW);
    if (lib == nullptr) return false;
    calls.get_monitors =
        reinterpret_cast<decltype(calls.get_monitors)>(::dlsym(lib, "XRRGetMonitors"));
    calls.free_monitors =
        reinterpret_cast<decltype(calls.free_monitors)>(::dlsym(lib, "XRRFreeMonitors"));
    return calls.get_monitors != nullptr && calls.free_monitors != nullptr;
  }();
  return loaded ? &calls : nullptr;
}

struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

Area Intersect(Area a, Area b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return a;
  return Area{x0, y0, x1 - x0, y1 - y0};
}

// The atoms used here, asked for in one request (each on its own would
// wait for the display once).
const char* const kAtomNames[] = {
    "WM_PROTOCOLS",         "WM_DELETE_WINDOW",
    "_NET_CURRENT_DESKTOP", "_NET_WORKAREA",
    "UTF8_STRING",          "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",  "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_ICON",
};
constexpr int kAtomCount = sizeof kAtomNames / sizeof kAtomNames[0];
Atom g_atoms[kAtomCount] = {};

Atom AtomOf(const char* name) {
  for (int i = 0; i < kAtomCount; ++i)
    if (std::strcmp(kAtomNames[i], name) == 0) return g_atoms[i];
  if (std::strcmp(name, "STRING") == 0) return XA_STRING;
  if (std::strcmp(name, "WM_NAME") == 0) return XA_WM_NAME;
  if (std::strcmp(name, "WM_ICON_NAME") == 0) return XA_WM_ICON_NAME;
  if (std::strcmp(name, "WM_CLIENT_MACHINE") == 0) return XA_WM_CLIENT_MACHINE;
  return None;
}

// A 32-bit CARDINAL property of the root window: up to `count` values.
std::vector<long> RootCardinals(Window root, const char* name, long count) {
  std::vector<long> values;
  Atom type;
  int format;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (x.get_window_property(g_display, root, AtomOf(name), 0, count, False, XA_CARDINAL, &type,
                            &format, &items, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + items);
  }
  if (data != nullptr) x.free(data);
  return values;
}

// The monitor the window opens on (the primary one, as SDL's first
// display), less what the desktop's panels take of it.
Area UsableArea(int screen) {
  Window root = RootWindow(g_display, screen);
  Area monitor{0, 0, DisplayWidth(g_display, screen), DisplayHeight(g_display, screen)};
  if (const RandrCalls* randr = Randr()) {
    int count = 0;
    XRRMonitor* monitors = randr->get_monitors(g_display, root, True, &count);
    if (monitors != nullptr) {
      for (int i = 0; i < count; ++i) {
        if (i == 0 || monitors[i].primary)
          monitor = Area{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        if (monitors[i].primary) break;
      }
      randr->free_monitors(monitors);
    }
  }
  std::vector<long> desktop = RootCardinals(root, "_NET_CURRENT_DESKTOP", 1);
  long current = desktop.empty() ? 0 : desktop[0];
  std::vector<long> work = RootCardinals(root, "_NET_WORKAREA", 4 * (current + 1));
  if (current >= 0 && work.size() >= static_cast<std::size_t>(4 * (current + 1))) {
    const long* w = &work[static_cast<std::size_t>(4 * current)];
    monitor = Intersect(monitor, Area{static_cast<int>(w[0]), static_cast<int>(w[1]),
                                      static_cast<int>(w[2]), static_cast<int>(w[3])});
  }
  return monitor;
}

void SetProperty(const char* name, Atom type, int format, const void* data, int count) {
  x.change_property(g_display, g_window, AtomOf(name), type, format, PropModeReplace,
                    static_cast<const unsigned char*>(data), count);
}

void SetText(const char* name, const char* type, const std::string& text) {
  SetProperty(name, AtomOf(type), 8, text.data(), static_cast<int>(text.size()));
}

// What a window manager reads of a window, set as SDL sets it on the
// windows it creates, so the window looks the same either way.
void NameWindow(const std::string& title, const std::string& icon_name, int min_w, int min_h) {
  SetText("WM_NAME", "STRING", ToLatin1(title));
  SetText("_NET_WM_NAME", "UTF8_STRING", title);
  SetText("WM_ICON_NAME", "STRING", ToLatin1(icon_name));
  SetText("_NET_WM_ICON_NAME", "UTF8_STRING", icon_name);

  // The class: the program's own name, as SDL gives it.
  char exe[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string name = "course";
  if (n > 0) {
    exe[n] = '\0';
    const char* slash = std::strrchr(exe, '/');
    name = slash != nullptr ? slash + 1 : exe;
  }
  XClassHint class_hint{name.data(), name.data()};
  x.set_class_hint(g_display, g_window, &class_hint);

  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  x.set_wm_hints(g_display, g_window, &hints);

  XSizeHints size{};
  size.flags = PPosition | PSize | PMinSize;
  size.min_width = min_w;
  size.min_height = min_h;
  x.set_wm_normal_hints(g_display, g_window, &size);

  long pid = static_cast<long>(::getpid());
  SetProperty("_NET_WM_PID", XA_CARDINAL, 32, &pid, 1);
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) SetText("WM_CLIENT_MACHINE", "STRING", host);
  Atom normal = AtomOf("_NET_WM_WINDOW_TYPE_NORMAL");
  SetProperty("_NET_WM_WINDOW_TYPE", XA_ATOM, 32, &normal, 1);
  Atom protocols[] = {g_delete};
  SetProperty("WM_PROTOCOLS", XA_ATOM, 32, protocols, 1);

  // The icon: width, height, then the pixels as ARGB, one CARDINAL each.
  std::vector<std::uint32_t> icon = CourseIconPixels();
  std::vector<long> cardinals;
  cardinals.reserve(icon.size() + 2);
  cardinals.push_back(kCourseIconSize);
  cardinals.push_back(kCourseIconSize);
  for (std::uint32_t p : icon) cardinals.push_back(static_cast<long>(p));
  SetProperty("_NET_WM_ICON", XA_CARDINAL, 32, cardinals.data(),
              static_cast<int>(cardinals.size()));
}

// The window's events this connection takes until the handover.
constexpr long kFirstEvents = KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask;
// The events SDL's connection takes: SDL's own choice for its windows,
// less the pointer's, which the course does not use.
constexpr long kSdlEvents = FocusChangeMask | ExposureMask | KeyPressMask | KeyReleaseMask |
                            PropertyChangeMask | StructureNotifyMask | KeymapStateMask;

// Collects the window's key events in a queue without taking any.
Bool CollectKeys(Display*, XEvent* event, XPointer keys) {
  if ((event->type == KeyPress || event->type == KeyRelease) && event->xkey.window == g_window)
    reinterpret_cast<std::vector<XEvent>*>(keys)->push_back(*event);
  return False;
}

// The same key event as two connections get it.
bool SameKey(const XEvent& a, const XEvent& b) {
  return a.type == b.type && a.xkey.keycode == b.xkey.keycode && a.xkey.state == b.xkey.state &&
         a.xkey.time == b.xkey.time && a.xkey.x_root == b.xkey.x_root &&
         a.xkey.y_root == b.xkey.y_root && a.xkey.send_event == b.xkey.send_event;
}

void CloseDisplay() {
  if (g_gc != nullptr) x.free_gc(g_display, g_gc);
  g_gc = nullptr;
  x.close_display(g_display);
  g_display = nullptr;
  g_window = 0;
  g_pixels.reset();
}

}  // namespace

bool OpenFirstWindow(const std::string& title, const std::string& icon_name) {
  if (g_display != nullptr || !LoadXlib()) return false;
  g_display = x.open_display(nullptr);
  if (g_display == nullptr) return false;
  const int screen = DefaultScreen(g_display);
  Visual* visual = DefaultVisual(g_display, screen);
  // The picture's pixels go to the display as they are: only a 24-bit true
  // colour display in the machine's byte order takes them so.
  const bool plain = visual->c_class == TrueColor && DefaultDepth(g_display, screen) == 24 &&
                     visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                     visual->blue_mask == 0xFF && ImageByteOrder(g_display) == LSBFirst;
  if (!plain) {
    CloseDisplay();
    return false;
  }
  if (!x.intern_atoms(g_display, const_cast<char**>(kAtomNames), kAtomCount, False, g_atoms)) {
    CloseDisplay();
    return false;
  }
  g_protocols = AtomOf("WM_PROTOCOLS");
  g_delete = AtomOf("WM_DELETE_WINDOW");

  Area usable = UsableArea(screen);
  WindowSize size = FirstWindowSize(usable.w, usable.h);
  g_width = size.width;
  g_height = size.height;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(g_display, screen);
  attributes.border_pixel = 0;
  attributes.event_mask = kFirstEvents;
  g_window =
      x.create_window(g_display, RootWindow(g_display, screen), usable.x + (usable.w - g_width) / 2,
                      usable.y + (usable.h - g_height) / 2, static_cast<unsigned>(g_width),
                      static_cast<unsigned>(g_height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
  if (g_window == 0) {
    CloseDisplay();
    return false;
  }
  NameWindow(title, icon_name, kGraphicsWidth, kGraphicsHeight);
  g_gc = x.create_gc(g_display, g_window, 0, nullptr);
  g_pixels.reset(new std::uint32_t[static_cast<std::size_t>(g_width) * g_height]);
  x.map_window(g_display, g_window);
  x.flush(g_display);
  return true;
}

bool FirstWindowOpen() {
  return g_display != nullptr;
}

FirstFrameTarget FirstFrameBuffer() {
  return FirstFrameTarget{g_pixels.get(), g_width, g_height, g_width};
}

void ShowFirstFrame(int left, int top, int width, int height) {
  if (g_display == nullptr || g_pixels == nullptr) return;
  left = std::clamp(left, 0, g_width);
  top = std::clamp(top, 0, g_height);
  width = std::min(width, g_width - left);
  height = std::min(height, g_height - top);
  if (width <= 0 || height <= 0) return;
  PutPixels(x, g_display, g_window, g_gc, DefaultVisual(g_display, DefaultScreen(g_display)),
            g_pixels.get(), g_width, g_height, g_width, left, top, width, height);
  x.sync(g_display, False);
}

unsigned long FirstWindowId() {
  return g_window;
}

void HandOverFirstWindow(void* display, void (*on_close)()) {
  if (g_display == nullptr) return;
  auto* sdl = static_cast<Display*>(display);
  // SDL's connection starts taking the window's events before this one
  // stops, so that no key is missed; the keys typed in between come to
  // both. Once both are settled, the keys that came only here are put at
  // the front of SDL's queue, in the order they were typed.
  x.select_input(sdl, g_window, kSdlEvents);
  x.sync(sdl, False);
  x.select_input(g_display, g_window, NoEventMask);
  x.sync(g_display, False);
  x.sync(sdl, False);
  std::vector<XEvent> here;
  while (x.pending(g_display) > 0) {
    XEvent event;
    x.next_event(g_display, &event);
    if ((event.type == KeyPress || event.type == KeyRelease) && event.xkey.window == g_window) {
      here.push_back(event);
    } else if (event.type == ClientMessage && event.xclient.message_type == g_protocols &&
               static_cast<Atom>(event.xclient.data.l[0]) == g_delete) {
      on_close();
    }
  }
  std::vector<XEvent> there;
  XEvent unused;
  x.check_if_event(sdl, &unused, &CollectKeys, reinterpret_cast<XPointer>(&there));
  // The keys that came to both end the ones here and start the ones there.
  std::size_t both = std::min(here.size(), there.size());
  while (both > 0 && !std::equal(here.end() - static_cast<std::ptrdiff_t>(both), here.end(),
                                 there.begin(), SameKey))
    --both;
  for (std::size_t i = here.size() - both; i-- > 0;) {
    XEvent event = here[i];
    event.xany.display = sdl;
    x.put_back_event(sdl, &event);
  }
  g_pixels.reset();

  // From now on only the window manager's messages come here.
  if (::pipe2(g_stop, O_CLOEXEC) != 0) return;
  Display* own = g_display;
  const Atom protocols = g_protocols, close_request = g_delete;
  const int stop_fd = g_stop[0];
  g_watcher = new std::thread([own, protocols, close_request, stop_fd, on_close] {
    pollfd p[2] = {{ConnectionNumber(own), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
      int r = ::poll(p, 2, -1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 || p[1].revents != 0) return;
      // Reading a broken connection ends the program through Xlib's
      // handler for a lost display, as SDL's would.
      while (x.pending(own) > 0) {
        XEvent event;
        x.next_event(own, &event);
        if (event.type == ClientMessage && event.xclient.message_type == protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == close_request)
          on_close();
      }
    }
  });
}

void CloseFirstWindow() {
  if (g_watcher != nullptr) {
    const char stop = 1;
    while (::write(g_stop[1], &stop, 1) < 0 && errno == EINTR) {
    }
    g_watcher->join();
    delete g_watcher;
    g_watcher = nullptr;
  }
  for (int& fd : g_stop) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (g_display != nullptr) CloseDisplay();
}
