// The window presenter over SDL2.
//
// The screen is kept as a picture at scale 1 (640 x 400 for text, 640 x 480
// for graphics, one pixel value per picture pixel in the framebuffer's
// format). Each draw compares the video memory with what the window shows
// (the cells, blink phase and cursor in text mode; the framebuffer rows and
// the palette in graphics mode), paints only what differs into the picture,
// enlarges those rectangles into the window's framebuffer and sends just
// them to the display. A resize, a mode change or an expose repaints all.
//
// The window's framebuffer is used instead of an SDL renderer because a
// renderer presents the whole window every frame: on a display without
// graphics acceleration that costs more than ten milliseconds a frame, and
// the blinking cursor alone asks for about nine frames a second. On X11 the
// framebuffer is SDL's shared-memory image, sized in the window's real
// pixels.
#include "common/window/window_presenter.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>

#include "common/console/exec.h"
#include "common/console/frame_pixels.h"
#include "common/console/glyphs.h"
#include "common/console/screen_print.h"
#include "common/console/screen_text.h"
#include "common/runtime/runtime.h"
#include "common/types/cp437.h"
#include "common/window/sdl_calls.h"
#include "common/window/window_x11.h"
#include "common/window/xlib_functions.h"

extern char** environ;

namespace {

bool NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

constexpr int kVgaFramesPerSecond = 70;
constexpr int kCursorFrames = 8;  // frames per cursor phase
constexpr int kBlinkFrames = 16;  // frames per character blink phase
constexpr int kCellWidth = kGlyphWidth;
constexpr int kCellHeight = kGlyphHeight;
constexpr int kTextHeight = kTextRows * kCellHeight;

std::uint64_t FrameAt(std::uint64_t ms) {
  return ms * kVgaFramesPerSecond / 1000;
}

// The first millisecond at which the frame count reaches `frame`.
std::uint64_t MsOfFrame(std::uint64_t frame) {
  return (frame * 1000 + kVgaFramesPerSecond - 1) / kVgaFramesPerSecond;
}

std::uint64_t NextPhaseMs(std::uint64_t ms, std::uint64_t frames) {
  return MsOfFrame((FrameAt(ms) / frames + 1) * frames);
}

// A colour as a pixel of a draw target (any type with the channels' shifts
// and the bits always set).
template <typename Target>
std::uint32_t MapColor(const Target& t, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return t.opaque | (std::uint32_t{r} << t.red_shift) | (std::uint32_t{g} << t.green_shift) |
         (std::uint32_t{b} << t.blue_shift);
}

// Enlarges the picture rectangle (px, py, pw, ph) into `out` as the axis
// maps of `place` put it, each window pixel the picture pixel it falls on
// (nearest neighbour: no colour is ever mixed); sets `shown` to the window
// rectangle drawn. False when none of it lies in the window. The picture's
// pixels are `Source` values that `color` turns into window pixels: 32-bit
// pixels as they are, or the graphics framebuffer's palette indices, which
// are so enlarged without a picture of 32-bit pixels in between.
template <typename Source, typename Color>
bool ScaleRect(const Source* picture, int pic_w, const Placement& place, const AxisMap& map_x,
               const AxisMap& map_y, std::uint32_t* out, int out_w, int out_h, int out_stride,
               int px, int py, int pw, int ph, SDL_Rect& shown, Color color) {
  int x0 = std::max(place.x + map_x.begin[px], 0);
  int x1 = std::min(place.x + map_x.begin[px + pw], out_w);
  int y0 = std::max(place.y + map_y.begin[py], 0);
  int y1 = std::min(place.y + map_y.begin[py + ph], out_h);
  if (x0 >= x1 || y0 >= y1) return false;
  auto row = [&](int y) { return out + static_cast<std::ptrdiff_t>(y) * out_stride; };
  const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
  // A whole-number enlargement across (the usual case) repeats each picture
  // pixel `times` times; any other width takes each one from the map.
  const int times = place.width % pic_w == 0 ? place.width / pic_w : 0;
  const bool pairs = times == 2 && (x0 - place.x) % 2 == 0 && (x1 - place.x) % 2 == 0;
  int last_src = -1;
  for (int dy = y0; dy < y1; ++dy) {
    std::uint32_t* dest = row(dy);
    const int sy = map_y.first[dy - place.y];
    // A row of the same picture row as the one above is a copy of it.
    if (sy == last_src) {
      std::memcpy(dest + x0, row(dy - 1) + x0, bytes);
      continue;
    }
    last_src = sy;
    const Source* src = picture + static_cast<std::size_t>(sy) * pic_w;
    if (times == 1) {
      for (int dx = x0; dx < x1; ++dx) dest[dx] = color(src[dx - place.x]);
    } else if (pairs) {
      std::uint32_t* d = dest + x0;
      for (int sx = (x0 - place.x) / 2, end = (x1 - place.x) / 2; sx < end; ++sx, d += 2)
        d[0] = d[1] = color(src[sx]);
    } else {
      const int* first = map_x.first.data() - place.x;
      for (int dx = x0; dx < x1; ++dx) dest[dx] = color(src[first[dx]]);
    }
  }
  shown = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

}  // namespace

Placement PlacePicture(int out_w, int out_h, int pic_w, int pic_h) {
  Placement p;
  const int whole = std::min(out_w / pic_w, out_h / pic_h);
  if (whole >= 2) {
    // A whole-number enlargement fits: every picture pixel the same square.
    p.scale = whole;
    p.width = pic_w * whole;
    p.height = pic_h * whole;
  } else {
    // Otherwise the largest picture of the same shape that fits.
    p.scale = 0;
    if (static_cast<std::int64_t>(out_w) * pic_h <= static_cast<std::int64_t>(out_h) * pic_w) {
      p.width = out_w;
      p.height = static_cast<int>(static_cast<std::int64_t>(out_w) * pic_h / pic_w);
    } else {
      p.height = out_h;
      p.width = static_cast<int>(static_cast<std::int64_t>(out_h) * pic_w / pic_h);
    }
    p.width = std::max(p.width, 1);
    p.height = std::max(p.height, 1);
    if (p.width == pic_w && p.height == pic_h) p.scale = 1;
  }
  p.x = (out_w - p.width) / 2;
  p.y = (out_h - p.height) / 2;
  return p;
}

WindowSize FirstWindowSize(int usable_w, int usable_h) {
  // Room for the frame that the window manager puts around the window.
  constexpr int kFrameWidth = 16;
  constexpr int kFrameHeight = 48;
  Placement p = PlacePicture(std::max(usable_w - kFrameWidth, kGraphicsWidth),
                             std::max(usable_h - kFrameHeight, kGraphicsHeight), kGraphicsWidth,
                             kGraphicsHeight);
  return WindowSize{p.width, p.height};
}

AxisMap MakeAxisMap(int source, int shown) {
  // Each shown pixel takes the source pixel under its centre. At a whole
  // multiple every source pixel is repeated alike; otherwise some are
  // repeated once more than others, which keeps every pixel one of the
  // picture's colours (a glyph keeps its two).
  AxisMap map;
  map.first.resize(static_cast<std::size_t>(shown));
  map.begin.assign(static_cast<std::size_t>(source) + 1, shown);
  for (int i = shown - 1; i >= 0; --i) {
    const int s = static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * source) / (2 * shown));
    map.first[i] = s;
    // Pixels of the source that no shown pixel takes (a picture larger than
    // the window) begin where the next one does.
    for (int k = s; k >= 0 && map.begin[k] > i; --k) map.begin[k] = i;
  }
  return map;
}

bool CursorPhaseOn(std::uint64_t ms) {
  return FrameAt(ms) / kCursorFrames % 2 == 0;
}
bool BlinkPhaseVisible(std::uint64_t ms) {
  return FrameAt(ms) / kBlinkFrames % 2 == 0;
}
std::uint64_t NextCursorPhaseMs(std::uint64_t ms) {
  return NextPhaseMs(ms, kCursorFrames);
}
std::uint64_t NextBlinkPhaseMs(std::uint64_t ms) {
  return NextPhaseMs(ms, kBlinkFrames);
}

namespace {

// A lost X display (the server ended, the connection broke) is a window
// that can never show anything again: the program ends as when its window
// is closed, with its child, and without going back into the display code.
int OnDisplayLost(Display*) {
  EndRunningChild();
  std::_Exit(0);
}

volatile std::sig_atomic_t g_window_gone = 0;

// A failed request never ends the program (Xlib's own handler would end it
// with exit code 1, in the middle of whatever it does). A request on a
// window or drawable that no longer exists means that something else
// destroyed the window: the program then ends as when it is closed.
int OnXError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) g_window_gone = 1;
  return 0;
}

// The window is gone: a failed request said so, or its destruction was seen.
bool Gone() {
  return g_window_gone || WindowGone();
}

// The handlers for a lost display and for failed requests are set in the
// copy of Xlib that SDL uses. The handler for failed requests is set before
// SDL starts as well (Xlib is loaded for it and stays loaded):
// SDL keeps the handler it finds, calls it from its own and puts it back
// when it ends, so that no failed request reaches Xlib's default handler,
// not even while SDL closes the display.
void HandleLostDisplay(bool before_sdl = false) {
  const XlibFunctions* x = OpenXlib();
  if (x == nullptr) return;
  if (!before_sdl) x->set_io_error_handler(&OnDisplayLost);
  x->set_error_handler(&OnXError);
}

}  // namespace

std::unique_ptr<Presenter> MakeWindowPresenter() {
  return WindowPresenter::Open();
}

namespace {

// Signals keep their usual effect; the screen saver may run while the
// student reads; the window is an ordinary one for the compositor.
void SetSdlHints() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

// SDL reaches for the session bus (for input methods and the screen saver).
// Where none runs, libdbus would start one through dbus-launch, and that
// bus would outlive the course; an address that names no bus lets SDL go on
// without one, as it does wherever D-Bus is missing. A bus that runs (its
// address given, or the user's socket in XDG_RUNTIME_DIR) is used as usual.
void KeepSessionBusOurs() {
  if (NonEmptyEnv("DBUS_SESSION_BUS_ADDRESS")) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') {
    struct stat bus {};
    const std::string path = std::string(runtime) + "/bus";
    if (::stat(path.c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode)) return;
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// The window's framebuffer, asked for without graphics acceleration first
// (on X11 that is a shared-memory image), then with it. False when there
// is none either way.
bool HasFramebuffer(SDL_Window* window) {
  if (SDL_GetWindowSurface(window) != nullptr) return true;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
  return SDL_GetWindowSurface(window) != nullptr;
}

// What every window of SDL's gets once it has its framebuffer: its
// smallest size, the watch for its destruction, typed text.
void StartWindow(SDL_Window* window) {
  SDL_SetWindowMinimumSize(window, kGraphicsWidth, kGraphicsHeight);
  WatchWindow(window);
  SDL_StartTextInput();
}

}  // namespace

std::unique_ptr<WindowPresenter> WindowPresenter::Open() {
  // Only a desktop display will do (unless the user names SDL's driver):
  // without one SDL would try the Linux console's graphics device, taking
  // over a screen that may not be the user's.
  if (!NonEmptyEnv("SDL_VIDEODRIVER") && !NonEmptyEnv("DISPLAY") && !NonEmptyEnv("WAYLAND_DISPLAY"))
    return nullptr;
  if (!LoadSdl()) return nullptr;
  SetSdlHints();
  KeepSessionBusOurs();
  if (NonEmptyEnv("DISPLAY")) HandleLostDisplay(true);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  const char* driver = SDL_GetCurrentVideoDriver();
  bool desktop =
      driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
  if (!desktop && !NonEmptyEnv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // On X11 the framebuffer is a shared-memory image: partial updates cost
  // only what they send. SDL would otherwise route it through OpenGL.
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    HandleLostDisplay();
  }

  // The largest picture that the desktop's work area holds with a frame.
  int width = kGraphicsWidth, height = kGraphicsHeight;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    WindowSize size = FirstWindowSize(usable.w, usable.h);
    width = size.width;
    height = size.height;
  }
  SDL_Window* window =
      SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  if (!HasFramebuffer(window)) {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The rest of the window's start (its names in every form, its icon, its
  // smallest size, the watch for its destruction) comes right after the
  // first frame is on the screen: a student sees the course sooner.
  std::unique_ptr<WindowPresenter> presenter(new WindowPresenter());
  presenter->window_ = window;
  return presenter;
}

WindowPresenter::WindowPresenter()
    // Not cleared: every pixel is drawn before it is shown, and a first
    // draw paints all of it.
    : picture_(new std::uint32_t[static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight]),
      framebuffer_(new std::uint8_t[static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight]),
      title_(kWindowTitle) {}

SDL_Window* WindowPresenter::window() {
  return window_;
}

WindowPresenter::~WindowPresenter() {
  Close();
}

std::uint64_t WindowPresenter::Now() const {
  if (clock_ != nullptr) return clock_();
  // The monotonic clock, in milliseconds (SDL's may not be running yet).
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

void WindowPresenter::Present(const VideoMemory& video) {
  video_ = &video;
  Draw();
}

void WindowPresenter::WaitKeys(int timeout_ms, KeyQueue& keys) {
  std::uint64_t deadline = timeout_ms < 0    ? UINT64_MAX
                           : timeout_ms == 0 ? 0
                                             : Now() + static_cast<std::uint64_t>(timeout_ms);
  Pump(deadline, true, keys);
}

void WindowPresenter::WaitKeysOr(int fd, KeyQueue& keys) {
  if (closed_) return;
  if (wake_event_ == 0) wake_event_ = SDL_RegisterEvents(1);
  int stop[2];
  if (wake_event_ == static_cast<std::uint32_t>(-1) || ::pipe2(stop, O_CLOEXEC) != 0)
    return Presenter::WaitKeysOr(fd, keys);
  // The thread only waits and pushes one event (SDL_PushEvent may be
  // called from any thread); everything else stays on this one.
  const std::uint32_t type = wake_event_;
  std::thread watcher([fd, type, stop_fd = stop[0]] {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    int r;
    do {
      r = ::poll(p, 2, -1);
    } while (r < 0 && errno == EINTR);
    if (r > 0 && p[0].revents != 0) {
      SDL_Event event{};
      event.type = type;
      SDL_PushEvent(&event);
    }
  });
  woken_ = false;
  wake_waited_ = true;
  Pump(UINT64_MAX, true, keys);
  wake_waited_ = false;
  const char done = 1;
  while (::write(stop[1], &done, 1) < 0 && errno == EINTR) {
  }
  watcher.join();
  ::close(stop[0]);
  ::close(stop[1]);
}

void WindowPresenter::Delay(int delay_ms, KeyQueue& keys) {
  Pump(delay_ms > 0 ? Now() + static_cast<std::uint64_t>(delay_ms) : 0, false, keys);
}

void ComposeRunErrorScreen(const VideoMemory& video, const std::string& message, VideoMemory& out) {
  ResetTextMode(out);
  if (video.mode == VideoMode::kText80x25) std::memcpy(out.cells, video.cells, sizeof out.cells);
  ShowRunErrorRow(out, message);
}

void WindowPresenter::ShowRunError(const std::string& message) {
  static VideoMemory shown;
  ComposeRunErrorScreen(*video_, message, shown);
  video_ = &shown;
  valid_ = false;
  Draw();
  SetWindowNames(window_, std::string(kWindowTitle) + " - " + message, kWindowTitle);
  // Until a key or the window's close: the program is ending in any case,
  // so nothing here may end it another way.
  SDL_Event event;
  while (!Gone()) {
    if (!SDL_WaitEventTimeout(&event, 200)) continue;
    if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN || WindowDestroyed(event)) break;
    if (event.type == SDL_WINDOWEVENT) {
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) break;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        valid_ = false;
        Draw();
      }
    }
  }
}

void WindowPresenter::Close() {
  // Once: an end of the program while closing (a failed request, a signal)
  // comes back here through the run time.
  if (closed_ || closing_) return;
  closing_ = true;
  // A run-time error is shown in the window too, until a key is pressed,
  // since the message on standard output may be in no terminal at all. The
  // message is printed first: the display may fail while the window shows
  // it or closes.
  PrintPendingRunError();
  if (!PendingRunError().empty() && window_ != nullptr && video_ != nullptr && !Gone()) {
    ShowRunError(PendingRunError());
  }
  closed_ = true;
  SDL_StopTextInput();
  if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
  shadow_ = nullptr;
  ForgetWindow(window_);
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void WindowPresenter::Pump(std::uint64_t deadline, bool stop_at_key, KeyQueue& keys) {
  if (closed_) return;
  FinishStart();
  const std::size_t start = keys.size();
  for (;;) {
    std::uint64_t now = Now();
    std::uint64_t until = deadline;
    std::uint64_t wake = NextWakeMs();
    if (wake != 0 && wake < until) until = wake;
    SDL_Event event;
    int got;
    if (deadline == 0 || until <= now)
      got = SDL_PollEvent(&event);
    else if (until == UINT64_MAX)
      got = SDL_WaitEvent(&event);
    else
      got = SDL_WaitEventTimeout(&event,
                                 static_cast<int>(std::min<std::uint64_t>(until - now, INT_MAX)));
    if (got) {
      HandleEvent(event, keys);
      while (!closed_ && SDL_PollEvent(&event)) HandleEvent(event, keys);
    }
    if (closed_) return;
    // A request found the window destroyed: a close, too.
    if (Gone()) Halt(0);
    if (print_job_.pid > 0) {
      std::string note = FinishPrintScreen(print_job_);
      if (!note.empty()) SetTitleNote(note);
    }
    now = Now();
    TypematicDue(typematic_, now, keys);
    if (title_until_ != 0 && now >= title_until_) {
      title_until_ = 0;
      title_ = kWindowTitle;
      SetWindowNames(window_, title_, kWindowTitle);
      // The note's line goes: the screen under it is drawn again.
      note_.clear();
      note_rect_ = SDL_Rect{};
      valid_ = false;
    }
    Draw();
    if (stop_at_key && keys.size() > start) return;
    if (wake_waited_ && woken_) return;
    if (deadline != UINT64_MAX && now >= deadline) return;
  }
}

std::uint64_t WindowPresenter::NextWakeMs() const {
  std::uint64_t wake = 0;
  auto take = [&wake](std::uint64_t at) {
    if (at != 0 && (wake == 0 || at < wake)) wake = at;
  };
  if (valid_ && mode_ == VideoMode::kText80x25) {
    if (cursor_wanted_)
      take(NextCursorPhaseMs(Now()));
    else if (any_blink_)
      take(NextBlinkPhaseMs(Now()));
  }
  take(TypematicNextMs(typematic_));
  take(title_until_);
  // A running PrtSc is looked at ten times a second.
  if (print_job_.pid > 0) take(Now() + 100);
  return wake;
}

void WindowPresenter::SetTitleNote(const std::string& note) {
  // A plain hyphen: SDL leaks the title property of characters beyond
  // Latin-1 on X11.
  title_ = std::string(kWindowTitle) + " - " + note;
  SetWindowNames(window_, title_, kWindowTitle);
  title_until_ = Now() + kTitleNoteMs;
  // And on the picture itself, which full screen shows too.
  note_.clear();
  note_rect_ = SDL_Rect{};
  Utf8ToCp437(note, note_);
  valid_ = false;
}

void WindowPresenter::DrawNote(const DrawTarget& target) {
  // A line across the bottom of the picture: white on blue, in the text
  // glyphs at the picture's whole enlargement, the end of the note kept
  // where it is too long (a file's name is at its end).
  const int k = std::max(1, place_.width / kGraphicsWidth);
  const int cell_w = kCellWidth * k, cell_h = kCellHeight * k;
  const int bar_h = cell_h + 4 * k;
  const int x0 = std::max(place_.x, 0), x1 = std::min(place_.x + place_.width, target.width);
  const int y1 = std::min(place_.y + place_.height, target.height);
  const int y0 = std::max(y1 - bar_h, 0);
  if (x0 >= x1 || y0 >= y1) return;
  const std::uint32_t ground = MapColor(target, 0x00, 0x00, 0xAA);
  const std::uint32_t ink = MapColor(target, 0xFF, 0xFF, 0xFF);
  for (int y = y0; y < y1; ++y)
    std::fill_n(target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride + x0, x1 - x0,
                ground);
  const std::size_t room = static_cast<std::size_t>(std::max((x1 - x0) / cell_w - 2, 1));
  std::string text = note_;
  if (text.size() > room)
    text = "..." + text.substr(text.size() - (room - std::min<std::size_t>(room, 3)));
  const int tx = x0 + cell_w, ty = y0 + 2 * k;
  for (std::size_t i = 0; i < text.size() && i < room; ++i) {
    const std::uint8_t* glyph = kGlyphs8x16[static_cast<std::uint8_t>(text[i])];
    for (int gy = 0; gy < kCellHeight * k; ++gy) {
      const int y = ty + gy;
      if (y >= y1) break;
      std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
      const std::uint8_t bits = glyph[gy / k];
      for (int gx = 0; gx < kCellWidth * k; ++gx) {
        const int x = tx + static_cast<int>(i) * cell_w + gx;
        if (x < x1 && ((bits >> (7 - gx / k)) & 1) != 0) row[x] = ink;
      }
    }
  }
  note_rect_ = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

void WindowPresenter::HandleEvent(const SDL_Event& event, KeyQueue& keys) {
  switch (event.type) {
    case SDL_QUIT:
      Halt(0);
    case SDL_SYSWMEVENT:
      // Destroyed by another program: the same as the user's close.
      if (WindowDestroyed(event)) Halt(0);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Halt(0);
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          valid_ = false;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          exposed_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          TypematicForget(typematic_);
          drop_text_ = false;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (event.key.repeat != 0) {
        drop_text_ = true;
        break;
      }
      drop_text_ = false;
      if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0) {
        ToggleFullScreen();
        TypematicForget(typematic_);
        break;
      }
      if (key.scancode == SDL_SCANCODE_PRINTSCREEN) {
        TypematicForget(typematic_);
        if (video_ != nullptr) {
          std::string note = StartPrintScreen(*video_, print_job_, print_limit_ms_);
          SetTitleNote(note.empty() ? "stampa in corso" : note);
        }
        break;
      }
      KeyQueue codes;
      AppendPcKeyCodes(key, codes);
      keys.insert(keys.end(), codes.begin(), codes.end());
      TypematicPress(typematic_, key.scancode, codes, Now());
      break;
    }
    case SDL_KEYUP:
      drop_text_ = false;
      TypematicRelease(typematic_, event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT: {
      if (drop_text_) {
        drop_text_ = false;
        break;
      }
      KeyQueue codes;
      AppendTypedText(event.text.text, codes);
      keys.insert(keys.end(), codes.begin(), codes.end());
      TypematicText(typematic_, codes);
      break;
    }
    default:
      if (wake_event_ != 0 && event.type == wake_event_) woken_ = true;
      break;
  }
}

void WindowPresenter::ToggleFullScreen() {
  valid_ = false;
  if (!full_screen_) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    const char* driver = SDL_GetCurrentVideoDriver();
    full_by_hand_ =
        driver != nullptr && std::strcmp(driver, "x11") == 0 && !WindowManagerRuns(window_);
    if (full_by_hand_) {
      // No window manager to make the window full screen (a bare X server
      // in a classroom kiosk, say): it is given the whole display itself,
      // without a frame.
      SDL_Rect bounds{};
      const int display = SDL_GetWindowDisplayIndex(window_);
      if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return;
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    full_screen_ = true;
    return;
  }
  if (full_by_hand_)
    SDL_SetWindowBordered(window_, SDL_TRUE);
  else
    SDL_SetWindowFullscreen(window_, 0);
  // Back at its former size and place, whatever happened to it meanwhile.
  SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
  SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  full_screen_ = false;
}

void WindowPresenter::Draw() {
  DrawFrame();
  FinishStart();
}

void WindowPresenter::FinishStart() {
  if (started_ || closed_ || window_ == nullptr) return;
  started_ = true;
  SetWindowNames(window_, title_, kWindowTitle);
  SetCourseIcon(window_);
  StartWindow(window_);
}

void WindowPresenter::DrawFrame() {
  if (closed_ || video_ == nullptr || Gone()) return;
  SDL_Surface* window_surface = SDL_GetWindowSurface(window_);
  if (window_surface == nullptr) return;
  const SDL_PixelFormat* format = window_surface->format;
  SDL_Surface* surface = window_surface;
  if (format->BytesPerPixel != 4 || format->Rloss != 0 || format->Gloss != 0 ||
      format->Bloss != 0) {
    // Not 32-bit pixels: drawn on a 32-bit copy that SDL converts.
    if (shadow_ == nullptr || shadow_->w != window_surface->w || shadow_->h != window_surface->h) {
      if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
      shadow_ = SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h, 32,
                                               SDL_PIXELFORMAT_XRGB8888);
      if (shadow_ == nullptr) return;
      valid_ = false;
    }
    surface = shadow_;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  DrawTarget target;
  target.pixels = static_cast<std::uint32_t*>(surface->pixels);
  target.width = surface->w;
  target.height = surface->h;
  target.stride = surface->pitch / 4;
  target.red_shift = surface->format->Rshift;
  target.green_shift = surface->format->Gshift;
  target.blue_shift = surface->format->Bshift;
  target.opaque = surface->format->Amask;
  Painted painted = Paint(target);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  std::vector<SDL_Rect>& shown = shown_;
  if (painted == Painted::kAll || exposed_) {
    if (surface != window_surface) SDL_BlitSurface(surface, nullptr, window_surface, nullptr);
    SDL_UpdateWindowSurface(window_);
  } else if (painted == Painted::kSome && !shown.empty()) {
    // A small change (a cursor, a blinking line, a few cells) goes as plain
    // images that the display takes without being waited for; SDL's update
    // of its shared-memory framebuffer waits for the display every time,
    // which would cost a blinking cursor more than the drawing itself.
    std::int64_t area = 0;
    for (const SDL_Rect& r : shown) area += static_cast<std::int64_t>(r.w) * r.h;
    if (surface == window_surface && !SDL_MUSTLOCK(surface) &&
        area * 8 <= static_cast<std::int64_t>(surface->w) * surface->h &&
        SendWindowRects(window_, static_cast<const std::uint32_t*>(surface->pixels), surface->w,
                        surface->h, surface->pitch / 4, shown.data(),
                        static_cast<int>(shown.size()))) {
      exposed_ = false;
      ++updates_;
      return;
    }
    if (surface != window_surface) {
      for (SDL_Rect r : shown) {
        SDL_Rect to = r;
        SDL_BlitSurface(surface, &r, window_surface, &to);
      }
    }
    SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size()));
  } else {
    return;
  }
  exposed_ = false;
  ++updates_;
}

WindowPresenter::Painted WindowPresenter::Paint(const DrawTarget& target) {
  const VideoMemory& video = *video_;
  // Read the generation before the contents: a change made while drawing
  // then shows at the next draw.
  std::uint32_t generation = video.generation.load(std::memory_order_acquire);
  VideoMode mode =
      video.mode == VideoMode::kGraphics640 ? VideoMode::kGraphics640 : VideoMode::kText80x25;
  bool all = !valid_ || mode != mode_ || target.width != out_w_ || target.height != out_h_;
  if (!all && mode == VideoMode::kGraphics640 && generation == generation_)
    return Painted::kNothing;
  if (all) {
    mode_ = mode;
    out_w_ = target.width;
    out_h_ = target.height;
    pic_w_ = kGraphicsWidth;
    pic_h_ = mode == VideoMode::kGraphics640 ? kGraphicsHeight : kTextHeight;
    // Both modes fill the monitor's 4:3 shape, as on the PC, so switching
    // modes does not make the picture jump; text's 400 lines are drawn
    // taller for it.
    place_ = PlacePicture(out_w_, out_h_, kGraphicsWidth, kGraphicsHeight);
    map_x_ = MakeAxisMap(pic_w_, place_.width);
    map_y_ = MakeAxisMap(pic_h_, place_.height);
    for (int y = 0; y < target.height; ++y)
      std::fill_n(target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride, target.width,
                  target.opaque);
  }
  // At scale 1 the picture is drawn straight into the framebuffer.
  bool direct = place_.width == pic_w_ && place_.height == pic_h_ && place_.x >= 0 &&
                place_.y >= 0 && place_.x + pic_w_ <= target.width &&
                place_.y + pic_h_ <= target.height;
  if (direct) {
    canvas_stride_ = target.stride;
    canvas_ = target.pixels + static_cast<std::ptrdiff_t>(place_.y) * canvas_stride_ + place_.x;
  } else {
    canvas_stride_ = pic_w_;
    canvas_ = picture_.get();
  }
  // Enlarged graphics go from the palette indices straight to the window.
  const bool indices = mode == VideoMode::kGraphics640 && !direct;
  rects_.clear();
  if (mode == VideoMode::kGraphics640)
    DrawGraphics(video, all, !indices, target);
  else
    DrawText(video, all, Now(), target);
  generation_ = generation;
  std::uint32_t colors[16];
  for (int i = 0; i < 16; ++i)
    colors[i] = MapColor(target, palette_[i].r, palette_[i].g, palette_[i].b);

  if (all) {
    // Where the target is black already, only the picture's bands (16
    // rows each) that are not all black are enlarged and shown: the
    // pixels next to a band that mix with it come out as if all were.
    const std::uint32_t black = target.opaque;
    constexpr int kBand = 16;
    int from = -1;
    for (int band = 0; band * kBand < pic_h_; ++band) {
      bool lit = false;
      for (int y = band * kBand; y < std::min(pic_h_, (band + 1) * kBand) && !lit; ++y) {
        if (indices) {
          const std::uint8_t* row = framebuffer_.get() + static_cast<std::size_t>(y) * pic_w_;
          for (int x = 0; x < pic_w_ && !lit; ++x) lit = colors[row[x] & 15] != black;
        } else {
          const std::uint32_t* row = canvas_ + static_cast<std::ptrdiff_t>(y) * canvas_stride_;
          for (int x = 0; x < pic_w_ && !lit; ++x) lit = row[x] != black;
        }
      }
      if (lit && from < 0) from = band * kBand;
      if ((!lit || (band + 1) * kBand >= pic_h_) && from >= 0) {
        const int to = lit ? pic_h_ : band * kBand;
        rects_.insert(rects_.end(), {0, from, pic_w_, to - from});
        from = -1;
      }
    }
  }
  shown_.clear();
  for (std::size_t i = 0; i + 3 < rects_.size(); i += 4) {
    SDL_Rect r{rects_[i] + place_.x, rects_[i + 1] + place_.y, rects_[i + 2], rects_[i + 3]};
    bool drawn = direct;
    if (indices)
      drawn =
          ScaleRect(framebuffer_.get(), pic_w_, place_, map_x_, map_y_, target.pixels, target.width,
                    target.height, target.stride, rects_[i], rects_[i + 1], rects_[i + 2],
                    rects_[i + 3], r, [&colors](std::uint8_t index) { return colors[index & 15]; });
    else if (!direct)
      drawn = ScaleRect(picture_.get(), pic_w_, place_, map_x_, map_y_, target.pixels, target.width,
                        target.height, target.stride, rects_[i], rects_[i + 1], rects_[i + 2],
                        rects_[i + 3], r, [](std::uint32_t pixel) { return pixel; });
    if (drawn) shown_.push_back(r);
  }
  if (!note_.empty()) {
    // Drawn again wherever the screen was drawn over it.
    bool over = all;
    for (const SDL_Rect& r : shown_)
      over = over || (r.x < note_rect_.x + note_rect_.w && note_rect_.x < r.x + r.w &&
                      r.y < note_rect_.y + note_rect_.h && note_rect_.y < r.y + r.h);
    if (over || note_rect_.w == 0) {
      DrawNote(target);
      shown_.push_back(note_rect_);
    }
  }
  valid_ = true;
  return all ? Painted::kAll : Painted::kSome;
}

void WindowPresenter::DrawText(const VideoMemory& video, bool all, std::uint64_t now,
                               const DrawTarget& target) {
  std::uint32_t colors[16];
  for (int i = 0; i < 16; ++i)
    colors[i] = MapColor(target, kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b);

  bool blink_visible = BlinkPhaseVisible(now);
  bool blink_turned = blink_visible != blink_visible_;
  cursor_wanted_ =
      video.cursor_visible && video.cursor_x < kTextColumns && video.cursor_y < kTextRows;
  int cursor_cell =
      cursor_wanted_ && CursorPhaseOn(now) ? video.cursor_y * kTextColumns + video.cursor_x : -1;
  int old_cursor_cell = cursor_cell_;
  any_blink_ = false;
  for (int y = 0; y < kTextRows; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < kTextColumns; ++x) {
      TextCell cell = video.cells[y][x];
      TextCell& shown = cells_[y][x];
      bool blinks = (cell.attr & 0x80) != 0;
      any_blink_ = any_blink_ || blinks;
      int index = y * kTextColumns + x;
      bool dirty =
          all || cell.ch != shown.ch || cell.attr != shown.attr || (blinks && blink_turned) ||
          (cursor_cell != old_cursor_cell && (index == cursor_cell || index == old_cursor_cell));
      if (!dirty) continue;
      shown = cell;
      if (first < 0) first = x;
      last = x;
      PaintTextCell(
          cell, colors, blinks && !blink_visible, index == cursor_cell,
          canvas_ + static_cast<std::ptrdiff_t>(y) * kCellHeight * canvas_stride_ + x * kCellWidth,
          canvas_stride_);
    }
    if (first >= 0 && !all)
      rects_.insert(rects_.end(), {first * kCellWidth, y * kCellHeight,
                                   (last - first + 1) * kCellWidth, kCellHeight});
  }
  blink_visible_ = blink_visible;
  cursor_cell_ = cursor_cell;
}

void WindowPresenter::DrawGraphics(const VideoMemory& video, bool all, bool convert,
                                   const DrawTarget& target) {
  if (std::memcmp(palette_, video.palette, sizeof palette_) != 0) {
    std::memcpy(palette_, video.palette, sizeof palette_);
    if (!all) rects_.insert(rects_.end(), {0, 0, kGraphicsWidth, kGraphicsHeight});
    all = true;
  }
  std::uint32_t colors[16];
  for (int i = 0; i < 16; ++i)
    colors[i] = MapColor(target, palette_[i].r, palette_[i].g, palette_[i].b);
  const PixelTable table = MakePixelTable(colors);
  cursor_wanted_ = false;
  cursor_cell_ = -1;
  int run_first = -1, run_x0 = 0, run_x1 = 0;  // a run of changed rows
  auto end_run = [&](int y) {
    if (run_first >= 0 && !all)
      rects_.insert(rects_.end(), {run_x0, run_first, run_x1 - run_x0, y - run_first});
    run_first = -1;
  };
  for (int y = 0; y < kGraphicsHeight; ++y) {
    const std::uint8_t* row = video.framebuffer[y];
    std::uint8_t* shown = framebuffer_.get() + static_cast<std::size_t>(y) * kGraphicsWidth;
    int x0 = 0, x1 = kGraphicsWidth;
    if (!all) {
      while (x0 < kGraphicsWidth && row[x0] == shown[x0]) ++x0;
      if (x0 == kGraphicsWidth) {
        end_run(y);
        continue;
      }
      while (row[x1 - 1] == shown[x1 - 1]) --x1;
    }
    if (convert) {
      std::uint32_t* out = canvas_ + static_cast<std::ptrdiff_t>(y) * canvas_stride_;
      ConvertIndices(row + x0, shown + x0, out + x0, x1 - x0, table);
    } else {
      std::memcpy(shown + x0, row + x0, static_cast<std::size_t>(x1 - x0));
    }
    if (run_first < 0) {
      run_first = y;
      run_x0 = x0;
      run_x1 = x1;
    } else {
      run_x0 = std::min(run_x0, x0);
      run_x1 = std::max(run_x1, x1);
    }
  }
  end_run(kGraphicsHeight);
}
