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
#include "common/window_presenter.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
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
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "common/exec.h"
#include "common/frame_pixels.h"
#include "common/runtime.h"
#include "common/screen_print.h"
#include "common/screen_text.h"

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

// Writes each of `n` pixels twice.
void Double(const std::uint32_t* src, std::uint32_t* dest, int n) {
  int i = 0;
#if defined(__x86_64__)
  for (; i + 4 <= n; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 2 * i), _mm_unpacklo_epi32(v, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 2 * i + 4), _mm_unpackhi_epi32(v, v));
  }
#endif
  for (; i < n; ++i) dest[2 * i] = dest[2 * i + 1] = src[i];
}

// Enlarges the picture rectangle (px, py, pw, ph) into `surface` as
// `place` puts it; sets `shown` to the surface rectangle drawn. False when
// none of it lies in the surface.
bool ScaleRect(const std::uint32_t* picture, int pic_w, const Placement& place,
               SDL_Surface* surface, int px, int py, int pw, int ph, SDL_Rect& shown) {
  const int k = place.scale;
  int x0 = std::max(place.x + px * k, 0);
  int y0 = std::max(place.y + py * k, 0);
  int x1 = std::min(place.x + (px + pw) * k, surface->w);
  int y1 = std::min(place.y + (py + ph) * k, surface->h);
  if (x0 >= x1 || y0 >= y1) return false;
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  auto row = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * surface->pitch);
  };
  const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
  for (int dy = y0; dy < y1; ++dy) {
    std::uint32_t* dest = row(dy);
    if (dy > y0 && (dy - place.y) % k != 0) {
      std::memcpy(dest + x0, row(dy - 1) + x0, bytes);
      continue;
    }
    const std::uint32_t* src = picture + static_cast<std::size_t>((dy - place.y) / k) * pic_w;
    if (k == 1) {
      std::memcpy(dest + x0, src + (x0 - place.x), bytes);
      continue;
    }
    int sx = (x0 - place.x) / k;
    int dx = x0;
    int run = k - (x0 - place.x) % k;  // copies left of the first pixel
    if (k == 2) {
      if (run == 1) dest[dx++] = src[sx++];
      int pairs = (x1 - dx) / 2;
      Double(src + sx, dest + dx, pairs);
      dx += 2 * pairs;
      sx += pairs;
      if (dx < x1) dest[dx] = src[sx];
      continue;
    }
    for (; dx < x1; ++sx, run = k) {
      std::uint32_t p = src[sx];
      for (int end = std::min(dx + run, x1); dx < end; ++dx) dest[dx] = p;
    }
  }
  shown = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

}  // namespace

Placement PlacePicture(int out_w, int out_h, int pic_w, int pic_h) {
  Placement p;
  p.scale = std::max(1, std::min(out_w / pic_w, out_h / pic_h));
  p.width = pic_w * p.scale;
  p.height = pic_h * p.scale;
  p.x = (out_w - p.width) / 2;
  p.y = (out_h - p.height) / 2;
  return p;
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
int OnDisplayLost(void*) {
  EndRunningChild();
  std::_Exit(0);
}

// SDL loads Xlib itself; its handler for a lost display is set in the copy
// SDL loaded.
void HandleLostDisplay() {
  using IOErrorHandler = int (*)(void*);
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  auto set_handler =
      reinterpret_cast<IOErrorHandler (*)(IOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set_handler != nullptr) set_handler(&OnDisplayLost);
  dlclose(xlib);
}

}  // namespace

std::unique_ptr<Presenter> MakeWindowPresenter() {
  return WindowPresenter::Open();
}

std::unique_ptr<WindowPresenter> WindowPresenter::Open() {
  // Only a desktop display will do (unless the user names SDL's driver):
  // without one SDL would try the Linux console's graphics device, taking
  // over a screen that may not be the user's.
  if (!NonEmptyEnv("SDL_VIDEODRIVER") && !NonEmptyEnv("DISPLAY") && !NonEmptyEnv("WAYLAND_DISPLAY"))
    return nullptr;
  // Signals keep their usual effect; the screen saver may run while the
  // student reads; the window is an ordinary one for the compositor.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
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

  // Twice the VGA's size where the desktop has room for it and a frame.
  int width = kGraphicsWidth, height = kGraphicsHeight;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kGraphicsWidth + 16 &&
      usable.h >= 2 * kGraphicsHeight + 48) {
    width *= 2;
    height *= 2;
  }
  SDL_Window* window =
      SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, kGraphicsWidth, kGraphicsHeight);
  if (SDL_GetWindowSurface(window) == nullptr) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    if (SDL_GetWindowSurface(window) == nullptr) {
      SDL_DestroyWindow(window);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
  }
  SDL_StartTextInput();
  std::unique_ptr<WindowPresenter> presenter(new WindowPresenter());
  presenter->window_ = window;
  presenter->title_ = kWindowTitle;
  presenter->picture_.resize(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight);
  presenter->framebuffer_.resize(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight);
  return presenter;
}

WindowPresenter::~WindowPresenter() {
  Close();
}

std::uint64_t WindowPresenter::Now() const {
  return clock_ != nullptr ? clock_() : SDL_GetTicks64();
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
  SDL_SetWindowTitle(window_, ("Elettricità - " + message).c_str());
  // Until a key or the window's close: the program is ending in any case,
  // so nothing here may end it another way.
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN) break;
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
  if (closed_) return;
  // A run-time error is shown in the window too, until a key is pressed,
  // since the message on standard output may be in no terminal at all.
  if (!PendingRunError().empty() && window_ != nullptr && video_ != nullptr) {
    ShowRunError(PendingRunError());
  }
  closed_ = true;
  SDL_StopTextInput();
  if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
  shadow_ = nullptr;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void WindowPresenter::Pump(std::uint64_t deadline, bool stop_at_key, KeyQueue& keys) {
  if (closed_) return;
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
    now = Now();
    TypematicDue(typematic_, now, keys);
    if (title_until_ != 0 && now >= title_until_) {
      title_until_ = 0;
      title_ = kWindowTitle;
      SDL_SetWindowTitle(window_, title_.c_str());
    }
    Draw();
    if (stop_at_key && keys.size() > start) return;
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
  return wake;
}

void WindowPresenter::SetTitleNote(const std::string& note) {
  // A plain hyphen: SDL leaks the title property of characters beyond
  // Latin-1 on X11.
  title_ = std::string(kWindowTitle) + " - " + note;
  SDL_SetWindowTitle(window_, title_.c_str());
  title_until_ = Now() + kTitleNoteMs;
}

void WindowPresenter::HandleEvent(const SDL_Event& event, KeyQueue& keys) {
  switch (event.type) {
    case SDL_QUIT:
      Halt(0);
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
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        valid_ = false;
        TypematicForget(typematic_);
        break;
      }
      if (key.scancode == SDL_SCANCODE_PRINTSCREEN) {
        TypematicForget(typematic_);
        if (video_ != nullptr) SetTitleNote(PrintScreen(*video_));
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
      break;
  }
}

void WindowPresenter::Draw() {
  if (closed_ || video_ == nullptr) return;
  const VideoMemory& video = *video_;
  SDL_Surface* window_surface = SDL_GetWindowSurface(window_);
  if (window_surface == nullptr) return;
  // Read the generation before the contents: a change made while drawing
  // then shows at the next draw.
  std::uint32_t generation = video.generation.load(std::memory_order_acquire);
  VideoMode mode =
      video.mode == VideoMode::kGraphics640 ? VideoMode::kGraphics640 : VideoMode::kText80x25;
  bool all = !valid_ || mode != mode_ || window_surface->w != out_w_ || window_surface->h != out_h_;
  if (!all && mode == VideoMode::kGraphics640 && generation == generation_) {
    if (exposed_) {
      exposed_ = false;
      SDL_UpdateWindowSurface(window_);
      ++updates_;
    }
    return;
  }

  SDL_Surface* target = window_surface;
  if (window_surface->format->BytesPerPixel != 4) {
    if (shadow_ == nullptr || shadow_->w != window_surface->w || shadow_->h != window_surface->h) {
      if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
      shadow_ = SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h, 32,
                                               SDL_PIXELFORMAT_XRGB8888);
      if (shadow_ == nullptr) return;
      all = true;
    }
    target = shadow_;
  }
  if (all) {
    mode_ = mode;
    out_w_ = window_surface->w;
    out_h_ = window_surface->h;
    pic_w_ = kGraphicsWidth;
    pic_h_ = mode == VideoMode::kGraphics640 ? kGraphicsHeight : kTextHeight;
    place_ = PlacePicture(out_w_, out_h_, pic_w_, pic_h_);
  }
  if (all) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  // At scale 1 the picture is drawn straight into the framebuffer.
  bool direct = place_.scale == 1 && place_.x >= 0 && place_.y >= 0 &&
                place_.x + pic_w_ <= target->w && place_.y + pic_h_ <= target->h;
  if (direct) {
    canvas_stride_ = target->pitch / 4;
    canvas_ = static_cast<std::uint32_t*>(target->pixels) +
              static_cast<std::ptrdiff_t>(place_.y) * canvas_stride_ + place_.x;
  } else {
    canvas_stride_ = pic_w_;
    canvas_ = picture_.data();
  }
  rects_.clear();
  if (mode == VideoMode::kGraphics640)
    DrawGraphics(video, all, target->format);
  else
    DrawText(video, all, Now(), target->format);
  generation_ = generation;

  if (all) rects_.assign({0, 0, pic_w_, pic_h_});
  std::vector<SDL_Rect>& shown = shown_;
  shown.clear();
  for (std::size_t i = 0; i + 3 < rects_.size(); i += 4) {
    SDL_Rect r{rects_[i] + place_.x, rects_[i + 1] + place_.y, rects_[i + 2], rects_[i + 3]};
    if (direct || ScaleRect(picture_.data(), pic_w_, place_, target, rects_[i], rects_[i + 1],
                            rects_[i + 2], rects_[i + 3], r))
      shown.push_back(r);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  valid_ = true;
  if (all || exposed_) {
    if (target != window_surface) SDL_BlitSurface(target, nullptr, window_surface, nullptr);
    SDL_UpdateWindowSurface(window_);
  } else if (!shown.empty()) {
    if (target != window_surface) {
      for (SDL_Rect r : shown) {
        SDL_Rect to = r;
        SDL_BlitSurface(target, &r, window_surface, &to);
      }
    }
    SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size()));
  } else {
    return;
  }
  exposed_ = false;
  ++updates_;
}

void WindowPresenter::DrawText(const VideoMemory& video, bool all, std::uint64_t now,
                               const SDL_PixelFormat* format) {
  std::uint32_t colors[16];
  for (int i = 0; i < 16; ++i)
    colors[i] =
        SDL_MapRGB(format, kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b);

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

void WindowPresenter::DrawGraphics(const VideoMemory& video, bool all,
                                   const SDL_PixelFormat* format) {
  if (std::memcmp(palette_, video.palette, sizeof palette_) != 0) {
    std::memcpy(palette_, video.palette, sizeof palette_);
    if (!all) rects_.insert(rects_.end(), {0, 0, kGraphicsWidth, kGraphicsHeight});
    all = true;
  }
  std::uint32_t colors[16];
  for (int i = 0; i < 16; ++i)
    colors[i] = SDL_MapRGB(format, palette_[i].r, palette_[i].g, palette_[i].b);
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
    std::uint8_t* shown = framebuffer_.data() + static_cast<std::size_t>(y) * kGraphicsWidth;
    int x0 = 0, x1 = kGraphicsWidth;
    if (!all) {
      while (x0 < kGraphicsWidth && row[x0] == shown[x0]) ++x0;
      if (x0 == kGraphicsWidth) {
        end_run(y);
        continue;
      }
      while (row[x1 - 1] == shown[x1 - 1]) --x1;
    }
    std::uint32_t* out = canvas_ + static_cast<std::ptrdiff_t>(y) * canvas_stride_;
    ConvertIndices(row + x0, shown + x0, out + x0, x1 - x0, table);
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
