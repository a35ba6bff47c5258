// The window presenter on a private X server: what the display shows
// against the headless presenter's picture of the same screen, blinking,
// scaling, keys, PrtSc, and closing the window.
#include "common/window/window_presenter.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "common/console/glyphs.h"
#include "common/headless/headless_presenter.h"
#include "common/runtime/runtime.h"
#include "tests/common/window/window_xlib.h"
#include "tests/common/window/window_xvfb.h"

// SDL opens the session bus (for input methods); libdbus keeps a buffer
// for the life of the process that the leak checker would report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace {

std::uint64_t g_now = 0;
std::uint64_t FakeClock() {
  return g_now;
}

// A text screen with every CP437 code in many colours, some blinking.
std::unique_ptr<VideoMemory> TextScreen() {
  auto video = std::make_unique<VideoMemory>();
  ResetTextMode(*video);
  for (int i = 0; i < 256; ++i) {
    int y = 1 + i / 32, x = 4 + (i % 32) * 2;
    video->cells[y][x] = TextCell{static_cast<std::uint8_t>(i),
                                  static_cast<std::uint8_t>(i % 15 + 1 + ((i / 15) % 8 << 4))};
  }
  const char title[] = "\xC9\xCD Elettricit\x85 \xCD\xBB";
  for (int i = 0; title[i]; ++i)
    video->cells[12][30 + i] = TextCell{static_cast<std::uint8_t>(title[i]), 0x1E};
  for (int i = 0; i < 10; ++i)
    video->cells[20][10 + i] = TextCell{static_cast<std::uint8_t>('A' + i), 0xCF};
  video->cells[24][79] = TextCell{0xDB, 0x8A};
  video->Touch();
  return video;
}

// The headless picture of `video` with blinking characters in the phase
// where they are hidden.
std::vector<std::uint8_t> HiddenBlinkPicture(const VideoMemory& video) {
  auto copy = std::make_unique<VideoMemory>();
  std::memcpy(static_cast<void*>(copy.get()), &video, sizeof video);
  for (auto& row : copy->cells)
    for (TextCell& cell : row)
      if (cell.attr & 0x80) cell.ch = ' ';
  int w, h;
  return RenderScreen(*copy, w, h);
}

// The picture at shown_w x shown_h, placed at (x, y) in a black window of
// width x height, each window pixel the picture pixel under its centre
// (worked out here in floating point).
std::vector<std::uint8_t> Placed(const std::vector<std::uint8_t>& picture, int pic_w, int pic_h,
                                 int shown_w, int shown_h, int x, int y, int width, int height) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3, 0);
  for (int oy = 0; oy < shown_h; ++oy) {
    const int sy = static_cast<int>((oy + 0.5) * pic_h / shown_h);
    for (int ox = 0; ox < shown_w; ++ox) {
      const int sx = static_cast<int>((ox + 0.5) * pic_w / shown_w);
      for (int c = 0; c < 3; ++c)
        out[((static_cast<std::size_t>(y + oy)) * width + x + ox) * 3 + c] =
            picture[(static_cast<std::size_t>(sy) * pic_w + sx) * 3 + c];
    }
  }
  return out;
}

// The first pixel where two pictures differ, for a readable failure.
std::string FirstDifference(const std::vector<std::uint8_t>& got,
                            const std::vector<std::uint8_t>& want, int width, int tolerance = 0) {
  if (got.size() != want.size())
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    if (std::abs(got[i] - want[i]) > tolerance) {
      std::size_t p = i / 3;
      return "pixel " + std::to_string(p % width) + "," + std::to_string(p / width) + ": got " +
             std::to_string(got[i]) + " want " + std::to_string(want[i]);
    }
  return "";
}

class WindowTest : public testing::Test {
 protected:
  // Starts the X server and opens the window on it.
  void Open(int width = 1296, int height = 1008, int depth = 24) {
    server_ = std::make_unique<XServer>(width, height, depth);
    ASSERT_TRUE(server_->ok()) << server_->error();
    window_ = WindowPresenter::Open();
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    g_now = 0;
    window_->set_clock_for_test(FakeClock);
  }
  void TearDown() override {
    if (window_) window_->Close();
    window_.reset();
    server_.reset();
  }
  std::vector<std::uint8_t> Shown() {
    SDL_GetWindowSize(window_->window(), &width_, &height_);
    return ReadWindowRgb(X11WindowOf(window_->window()), width_, height_);
  }
  // Lets the window take in what the X server sent it.
  void Settle() {
    KeyQueue keys;
    for (int i = 0; i < 5; ++i) window_->WaitKeys(0, keys), SDL_Delay(10);
  }
  KeyQueue Push(std::vector<SDL_Event> events) {
    // SDL's event queue is there once SDL has the window.
    window_->window();
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    KeyQueue keys;
    window_->WaitKeys(0, keys);
    return keys;
  }

  std::unique_ptr<XServer> server_;
  std::unique_ptr<WindowPresenter> window_;
  int width_ = 0, height_ = 0;
};

SDL_Event KeyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                  bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event KeyUp(SDL_Keycode sym, SDL_Scancode scancode) {
  SDL_Event e = KeyDown(sym, scancode);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

std::vector<std::uint8_t> Codes(const KeyQueue& keys) {
  return {keys.begin(), keys.end()};
}

TEST_F(WindowTest, TextScreenShowsTheHeadlessPictureInBothBlinkPhases) {
  Open();
  auto video = TextScreen();
  int w, h;
  std::vector<std::uint8_t> visible = RenderScreen(*video, w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 400);
  window_->Present(*video);
  Settle();
  std::vector<std::uint8_t> shown = Shown();
  // Twice the size fits this desktop's work area with a frame.
  ASSERT_EQ(width_, 1280);
  ASSERT_EQ(height_, 960);
  EXPECT_EQ(FirstDifference(shown, Placed(visible, 640, 400, 1280, 960, 0, 0, 1280, 960), 1280, 3),
            "");

  // Half a blink period later the blinking characters are hidden; then back.
  g_now = NextBlinkPhaseMs(0);
  Settle();
  EXPECT_EQ(FirstDifference(
                Shown(), Placed(HiddenBlinkPicture(*video), 640, 400, 1280, 960, 0, 0, 1280, 960),
                1280, 3),
            "");
  g_now = NextBlinkPhaseMs(g_now);
  Settle();
  EXPECT_EQ(
      FirstDifference(Shown(), Placed(visible, 640, 400, 1280, 960, 0, 0, 1280, 960), 1280, 3), "");

  // A change shows at the next present, and only the changed cells are
  // drawn: the rest stays as it was.
  video->cells[0][0] = TextCell{'Z', 0x4F};
  video->cells[24][0] = TextCell{0xB0, 0x07};
  video->Touch();
  window_->Present(*video);
  EXPECT_EQ(FirstDifference(
                Shown(), Placed(RenderScreen(*video, w, h), 640, 400, 1280, 960, 0, 0, 1280, 960),
                1280, 3),
            "");
}

TEST_F(WindowTest, CursorIsABlinkingUnderlineInTheCellsForeground) {
  Open();
  auto video = TextScreen();
  video->cursor_x = 31;
  video->cursor_y = 12;  // over "Elettricità", attribute 0x1E
  video->cursor_visible = true;
  video->Touch();
  int w, h;
  std::vector<std::uint8_t> plain = RenderScreen(*video, w, h);
  std::vector<std::uint8_t> with_cursor = plain;
  for (int line = 13; line <= 14; ++line)
    for (int x = 0; x < 8; ++x) {
      std::size_t at = ((12 * 16 + line) * 640 + 31 * 8 + x) * 3;
      with_cursor[at] = 0xFF, with_cursor[at + 1] = 0xFF, with_cursor[at + 2] = 0x55;  // yellow
    }
  window_->Present(*video);
  Settle();
  EXPECT_EQ(
      FirstDifference(Shown(), Placed(with_cursor, 640, 400, 1280, 960, 0, 0, 1280, 960), 1280, 3),
      "");
  g_now = NextCursorPhaseMs(0);
  Settle();
  EXPECT_EQ(FirstDifference(Shown(), Placed(plain, 640, 400, 1280, 960, 0, 0, 1280, 960), 1280, 3),
            "");
  // Moved and on again (with the blink visible): the old cell is clean.
  g_now = NextBlinkPhaseMs(NextBlinkPhaseMs(0));
  ASSERT_TRUE(CursorPhaseOn(g_now));
  video->cursor_x = 0;
  video->cursor_y = 0;
  video->Touch();
  window_->Present(*video);
  std::vector<std::uint8_t> moved = plain;
  for (int line = 13; line <= 14; ++line)
    for (int x = 0; x < 8; ++x) {
      std::size_t at = (line * 640 + x) * 3;
      moved[at] = moved[at + 1] = moved[at + 2] = 0xAA;  // light grey
    }
  EXPECT_EQ(FirstDifference(Shown(), Placed(moved, 640, 400, 1280, 960, 0, 0, 1280, 960), 1280, 3),
            "");
  // Hidden when no read waits.
  video->cursor_visible = false;
  video->Touch();
  window_->Present(*video);
  EXPECT_EQ(FirstDifference(Shown(), Placed(plain, 640, 400, 1280, 960, 0, 0, 1280, 960), 1280, 3),
            "");
}

TEST_F(WindowTest, GraphicsShowTheFramebufferThroughThePalette) {
  Open(656, 528);  // room for the picture at its own size only
  auto video = TextScreen();
  video->mode = VideoMode::kGraphics640;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      video->framebuffer[y][x] = static_cast<std::uint8_t>((x / 40 + y / 30) % 16);
  video->framebuffer[7][9] = 0xF3;  // stray high bits: colour 3
  video->palette[5] = RgbColor{0x12, 0x34, 0x56};
  video->Touch();
  window_->Present(*video);
  Settle();
  int w, h;
  EXPECT_EQ(FirstDifference(Shown(), RenderScreen(*video, w, h), 640), "");

  // A few pixels, then a palette entry: each shows at the next present.
  for (int x = 100; x < 120; ++x) video->framebuffer[300][x] = 15;
  video->framebuffer[479][639] = 0;
  video->Touch();
  window_->Present(*video);
  EXPECT_EQ(FirstDifference(Shown(), RenderScreen(*video, w, h), 640), "");
  video->palette[15] = RgbColor{0x80, 0x00, 0x80};
  video->Touch();
  window_->Present(*video);
  EXPECT_EQ(FirstDifference(Shown(), RenderScreen(*video, w, h), 640), "");

  // Back to text: the text screen again, in the same 4:3 shape.
  video->mode = VideoMode::kText80x25;
  video->Touch();
  window_->Present(*video);
  EXPECT_EQ(
      FirstDifference(
          Shown(), Placed(RenderScreen(*video, w, h), 640, 400, 640, 480, 0, 0, 640, 480), 640, 3),
      "");
}

TEST_F(WindowTest, OpensAtTheLargestPictureAndScalesSharplyWhenResized) {
  Open(2000, 1500);
  auto video = TextScreen();
  int w, h;
  std::vector<std::uint8_t> picture = RenderScreen(*video, w, h);
  window_->Present(*video);
  Settle();
  std::vector<std::uint8_t> shown = Shown();
  // Three times the 4:3 picture fits the work area with a frame.
  ASSERT_EQ(width_, 1920);
  ASSERT_EQ(height_, 1440);
  EXPECT_EQ(
      FirstDifference(shown, Placed(picture, 640, 400, 1920, 1440, 0, 0, 1920, 1440), 1920, 3), "");

  auto resize = [&](int to_w, int to_h) {
    SDL_SetWindowSize(window_->window(), to_w, to_h);
    for (int i = 0; i < 50 && (width_ != to_w || height_ != to_h); ++i) {
      Settle();
      SDL_GetWindowSize(window_->window(), &width_, &height_);
    }
    Settle();
  };
  // A whole-number enlargement that fits: twice, centred.
  resize(1500, 1000);
  shown = Shown();
  ASSERT_EQ(width_, 1500);
  EXPECT_EQ(
      FirstDifference(shown, Placed(picture, 640, 400, 1280, 960, 110, 20, 1500, 1000), 1500, 3),
      "");
  video->mode = VideoMode::kGraphics640;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      video->framebuffer[y][x] = static_cast<std::uint8_t>((x ^ y) % 16);
  video->Touch();
  window_->Present(*video);
  EXPECT_EQ(FirstDifference(
                Shown(),
                Placed(RenderScreen(*video, w, h), 640, 480, 1280, 960, 110, 20, 1500, 1000), 1500),
            "");
  video->framebuffer[479][0] = 15;  // the last row's first pixel, at the bottom left
  video->Touch();
  window_->Present(*video);
  EXPECT_EQ(FirstDifference(
                Shown(),
                Placed(RenderScreen(*video, w, h), 640, 480, 1280, 960, 110, 20, 1500, 1000), 1500),
            "");
  // No whole-number enlargement fits: the largest 4:3 picture, each pixel
  // the nearest picture pixel.
  resize(1000, 900);
  ASSERT_EQ(width_, 1000);
  EXPECT_EQ(FirstDifference(
                Shown(), Placed(RenderScreen(*video, w, h), 640, 480, 1000, 750, 0, 75, 1000, 900),
                1000, 3),
            "");
  video->framebuffer[200][300] = 9;  // a change drawn alone
  video->Touch();
  window_->Present(*video);
  EXPECT_EQ(FirstDifference(
                Shown(), Placed(RenderScreen(*video, w, h), 640, 480, 1000, 750, 0, 75, 1000, 900),
                1000, 3),
            "");

  // Alt+Enter (either Enter, either Alt) is full screen and back, no key
  // (the full screen itself: AltEnterFills...).
  EXPECT_TRUE(Push({KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)}).empty());
  EXPECT_TRUE(Push({KeyDown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT)}).empty());
  EXPECT_EQ(Codes(Push({KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN)})),
            (std::vector<std::uint8_t>{13}));
}

TEST_F(WindowTest, SixteenBitDisplayShowsTheSamePicture) {
  Open(1024, 768, 16);
  auto video = TextScreen();
  int w, h;
  window_->Present(*video);
  Settle();
  // 5 or 6 bits a channel: each within one step of the true colour.
  EXPECT_EQ(
      FirstDifference(
          Shown(), Placed(RenderScreen(*video, w, h), 640, 400, 960, 720, 0, 0, 960, 720), 960, 8),
      "");
  video->cells[5][5] = TextCell{'#', 0x4E};
  video->Touch();
  window_->Present(*video);
  EXPECT_EQ(
      FirstDifference(
          Shown(), Placed(RenderScreen(*video, w, h), 640, 400, 960, 720, 0, 0, 960, 720), 960, 8),
      "");
}

TEST_F(WindowTest, DrawsOnlyWhenSomethingChangesOrBlinks) {
  Open();
  window_->set_clock_for_test(nullptr);  // real time
  auto video = std::make_unique<VideoMemory>();
  ResetTextMode(*video);
  video->cells[0][0] = TextCell{'A', 0x07};
  window_->Present(*video);
  Settle();
  KeyQueue keys;
  std::int64_t before = window_->updates();
  Uint64 start = SDL_GetTicks64();
  window_->WaitKeys(400, keys);
  EXPECT_GE(SDL_GetTicks64() - start, 400u);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(window_->updates(), before) << "nothing changed, nothing blinks";

  // A blinking character wakes the wait at each blink phase (every 229 ms).
  video->cells[0][0].attr = 0x87;
  video->Touch();
  window_->Present(*video);
  before = window_->updates();
  window_->WaitKeys(1000, keys);
  EXPECT_GE(window_->updates() - before, 2);
  EXPECT_LE(window_->updates() - before, 6);

  // The cursor turns every 114 ms.
  video->cells[0][0].attr = 0x07;
  video->cursor_visible = true;
  video->Touch();
  window_->Present(*video);
  before = window_->updates();
  window_->WaitKeys(1000, keys);
  EXPECT_GE(window_->updates() - before, 5);
  EXPECT_LE(window_->updates() - before, 10);
}

TEST_F(WindowTest, KeyEventsAndTypedTextBecomePcCodes) {
  Open();
  auto video = TextScreen();
  window_->Present(*video);
  g_now = 1000;
  EXPECT_EQ(Codes(Push({KeyDown(SDLK_UP, SDL_SCANCODE_UP), KeyUp(SDLK_UP, SDL_SCANCODE_UP)})),
            (std::vector<std::uint8_t>{0, 72}));
  EXPECT_EQ(Codes(Push({KeyDown(SDLK_e, SDL_SCANCODE_E), Text("è"), KeyUp(SDLK_e, SDL_SCANCODE_E),
                        KeyDown(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL), KeyUp(SDLK_c, SDL_SCANCODE_C),
                        KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN), Text("€")})),
            (std::vector<std::uint8_t>{0x8A, 3, 13}));

  // The desktop's own repeats (and their text) are dropped; the PC's
  // typematic repeats the held key instead, until the focus goes.
  EXPECT_EQ(Codes(Push({KeyDown(SDLK_x, SDL_SCANCODE_X), Text("x")})),
            (std::vector<std::uint8_t>{'x'}));
  g_now = 1000 + kTypematicDelayMs - 1;
  EXPECT_TRUE(Push({KeyDown(SDLK_x, SDL_SCANCODE_X, KMOD_NONE, true), Text("x")}).empty());
  g_now = 1000 + kTypematicDelayMs;
  EXPECT_EQ(Codes(Push({})), (std::vector<std::uint8_t>{'x'}));
  g_now += kTypematicPeriodMs;
  EXPECT_EQ(Codes(Push({})), (std::vector<std::uint8_t>{'x'}));
  EXPECT_TRUE(Push({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}).empty());
  g_now += 10 * kTypematicPeriodMs;
  EXPECT_TRUE(Push({}).empty());

  // Down held: repeats until released.
  EXPECT_EQ(Codes(Push({KeyDown(SDLK_DOWN, SDL_SCANCODE_DOWN)})),
            (std::vector<std::uint8_t>{0, 80}));
  g_now += kTypematicDelayMs;
  EXPECT_EQ(Codes(Push({})), (std::vector<std::uint8_t>{0, 80}));
  g_now += kTypematicPeriodMs;
  EXPECT_TRUE(Push({KeyUp(SDLK_DOWN, SDL_SCANCODE_DOWN)}).empty());
}

// The note's line at the bottom of the picture in `rgb` (a window of
// `width`, the picture at a whole enlargement `k` placed at (px, py), 480 *
// k high): blue, with `text` in white glyphs from its second cell on.
std::string NoteLineDifference(const std::vector<std::uint8_t>& rgb, int width, int px, int py,
                               int k, const std::string& text) {
  const int bar_h = 20 * k, y0 = py + 480 * k - bar_h;
  for (int y = y0; y < py + 480 * k; ++y)
    for (int x = px; x < px + 640 * k; ++x) {
      const int gx = x - px - 8 * k, gy = y - y0 - 2 * k;
      const std::size_t cell = static_cast<std::size_t>(gx < 0 ? -1 : gx / (8 * k));
      bool ink = false;
      if (gx >= 0 && gy >= 0 && gy < 16 * k && cell < text.size())
        ink =
            (kGlyphs8x16[static_cast<std::uint8_t>(text[cell])][gy / k] >> (7 - gx % (8 * k) / k)) &
            1;
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      const bool ok = ink ? (p[0] == 255 && p[1] == 255 && p[2] == 255)
                      : (gx >= 0 && cell < text.size() && gy >= 0 && gy < 16 * k)
                          ? (p[0] == 0 && p[1] == 0 && p[2] == 170)
                          : (p[2] == 170 || (p[0] == 255 && p[1] == 255));
      if (!ok)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
               std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
  return "";
}

TEST_F(WindowTest, PrintScreenShowsWhereTheScreenWentInTheTitleAndOnThePicture) {
  Open();
  char pattern[] = "/tmp/window-prtsc-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string home = pattern;
  std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("PATH", home.c_str(), 1);  // no lp there
  auto video = TextScreen();
  window_->Present(*video);
  g_now = 100;
  KeyQueue keys = Push({KeyDown(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN)});
  ::setenv("HOME", old_home.c_str(), 1);
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_TRUE(keys.empty());
  std::string title = SDL_GetWindowTitle(window_->window());
  EXPECT_EQ(
      title.rfind(std::string(kWindowTitle) + " - schermo salvato in " + home + "/schermata-", 0),
      0u)
      << title;
  // The legacy name of the note is Latin-1 too.
  EXPECT_EQ(
      ReadProperty(X11WindowOf(window_->window()), "WM_NAME").bytes.rfind("Elettricit\xE0 - ", 0),
      0u);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(home))
    files += e.path().extension() == ".png";
  EXPECT_EQ(files, 1);
  std::filesystem::remove_all(home);
  // On the picture too (full screen shows no title): the note's line over
  // its bottom, the rest of the screen as it was. The window is 1280 x 960,
  // the picture twice its size.
  Settle();
  int w = 0, h = 0;
  const std::vector<std::uint8_t> picture =
      Placed(RenderScreen(*video, w, h), 640, 400, 1280, 960, 0, 0, 1280, 960);
  std::vector<std::uint8_t> shown = Shown();
  ASSERT_EQ(width_, 1280);
  EXPECT_EQ(NoteLineDifference(shown, 1280, 0, 0, 2, "schermo salvato in "), "");
  const std::size_t above = static_cast<std::size_t>(960 - 40) * 1280 * 3;
  EXPECT_EQ(
      FirstDifference(std::vector<std::uint8_t>(shown.begin(), shown.begin() + above),
                      std::vector<std::uint8_t>(picture.begin(), picture.begin() + above), 1296),
      "");
  g_now = 100 + kTitleNoteMs - 1;
  Push({});
  EXPECT_NE(std::string(SDL_GetWindowTitle(window_->window())), kWindowTitle);
  g_now = 100 + kTitleNoteMs;
  Push({});
  EXPECT_EQ(std::string(SDL_GetWindowTitle(window_->window())), kWindowTitle);
  // Then the screen is whole again.
  Settle();
  EXPECT_EQ(FirstDifference(Shown(), picture, 1280), "");
}

// PrtSc with an lp that takes long: the window goes on taking keys while
// lp runs, and at the time limit lp is stopped and the screen saved.
TEST_F(WindowTest, PrintScreenDoesNotHoldTheWindowWhileLpRuns) {
  Open();
  char pattern[] = "/tmp/window-slowlp-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string home = pattern;
  std::ofstream(home + "/lp") << "#!/bin/sh\ncat > /dev/null\nexec sleep 60\n";
  std::filesystem::permissions(home + "/lp", std::filesystem::perms::owner_all);
  std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("PATH", (home + ":/usr/bin:/bin").c_str(), 1);
  window_->set_print_limit_for_test(5000);
  auto video = TextScreen();
  window_->Present(*video);
  KeyQueue keys = Push({KeyDown(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN)});
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(std::string(SDL_GetWindowTitle(window_->window())),
            std::string(kWindowTitle) + " - stampa in corso");
  keys = Push({Text("a")});
  EXPECT_EQ(keys, KeyQueue{'a'});
  std::string title;
  for (int i = 0; i < 300 && title.find("schermo salvato in") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Push({});
    title = SDL_GetWindowTitle(window_->window());
  }
  ::setenv("HOME", old_home.c_str(), 1);
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(title.rfind(std::string(kWindowTitle) + " - schermo salvato in " + home, 0), 0u)
      << title;
  std::filesystem::remove_all(home);
}

TEST_F(WindowTest, NoDisplayNoWindow) {
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  ::unsetenv("DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(MakeWindowPresenter(), nullptr);
  ::setenv("DISPLAY", ":999", 1);  // a display that is not there
  EXPECT_EQ(MakeWindowPresenter(), nullptr);
  if (!display.empty())
    ::setenv("DISPLAY", display.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
  if (!driver.empty()) ::setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithCodeZero) {
  server_ = std::make_unique<XServer>(1024, 768, 24);
  ASSERT_TRUE(server_->ok()) << server_->error();
  EXPECT_EXIT(
      {
        ::alarm(20);  // a close that is not seen fails the test, not hangs it
        auto window = WindowPresenter::Open();
        if (window == nullptr) std::_Exit(3);
        auto video = TextScreen();
        window->Present(*video);
        // Closed as a window manager closes it, while a read waits.
        if (!SendCloseRequest(X11WindowOf(window->window()))) std::_Exit(4);
        KeyQueue keys;
        window->WaitKeys(-1, keys);
        std::_Exit(5);  // a key arrived instead
      },
      testing::ExitedWithCode(0), "");
}

// A run-time error in the window while something else destroys the window
// (before the error, or while the window shows it): the message is printed,
// the exit code is the error's, and no X error report or exit code 1 comes
// from the display on the way out.
TEST(WindowConsole, RunTimeErrorIsPrintedWhenTheWindowIsDestroyedFromOutside) {
  XServer server(1024, 768, 24);
  ASSERT_TRUE(server.ok()) << server.error();
  char tmpl[] = "/tmp/winerrorXXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  for (int delay_ms : {0, 300}) {
    SCOPED_TRACE(delay_ms);
    std::filesystem::path log = dir / "output.txt";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(20);
      int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      static std::unique_ptr<WindowPresenter> window = WindowPresenter::Open();
      if (window == nullptr) std::_Exit(3);
      SetScreenRestorer([] { window->Close(); });
      static VideoMemory video;
      ResetTextMode(video);
      video.cells[0][0] = TextCell{'A', 0x1E};
      window->Present(video);
      KeyQueue keys;
      window->Delay(50, keys);
      unsigned long id = X11WindowOf(window->window());
      if (id == 0) std::_Exit(4);
      if (delay_ms == 0) {
        DestroyFromOutside(id);  // the error comes before the program notices
      } else {
        std::thread([id, delay_ms] {
          std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
          DestroyFromOutside(id);
        }).detach();
      }
      RunError(100);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::ifstream in(log);
    std::string output((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 100) << status << "\n" << output;
    EXPECT_NE(output.find("Runtime error 100 at "), std::string::npos) << output;
    EXPECT_EQ(output.find("X Error"), std::string::npos) << output;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, ADestroyedWindowEndsTheProgramAsAClose) {
  server_ = std::make_unique<XServer>(1024, 768, 24);
  ASSERT_TRUE(server_->ok()) << server_->error();
  {
    // In a process of its own, with its standard error kept: exit code 0
    // and no X error reported.
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(err[1], 2);
      ::close(err[0]);
      ::close(err[1]);
      ::alarm(20);  // a destruction that is not seen fails the test, not hangs it
      auto window = WindowPresenter::Open();
      if (window == nullptr) std::_Exit(3);
      auto video = TextScreen();
      window->Present(*video);
      Window xwindow = X11WindowOf(window->window());
      if (!DestroyFromOutside(xwindow)) std::_Exit(4);
      // Drawing on the window that is gone, then waiting for a key.
      video->cells[0][0].ch = 'Z';
      video->Touch();
      window->Present(*video);
      KeyQueue keys;
      window->WaitKeys(-1, keys);
      std::_Exit(5);
    }
    ::close(err[1]);
    std::string errors;
    char buffer[512];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, n);
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_EQ(errors.find("X Error"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("BadWindow"), std::string::npos) << errors;
  }
}

// What a window manager reads of the window.
void ExpectNamesAndIcon(Window xwindow) {
  // The legacy properties in Latin-1 (the type STRING says so), the newer
  // ones in UTF-8.
  WindowProperty name = ReadProperty(xwindow, "WM_NAME");
  EXPECT_EQ(name.type, "STRING");
  EXPECT_EQ(name.bytes, "Elettricit\xE0");
  WindowProperty icon_name = ReadProperty(xwindow, "WM_ICON_NAME");
  EXPECT_EQ(icon_name.type, "STRING");
  EXPECT_EQ(icon_name.bytes, "Elettricit\xE0");
  EXPECT_EQ(ReadProperty(xwindow, "_NET_WM_NAME").bytes, "Elettricità");
  WindowProperty net_icon_name = ReadProperty(xwindow, "_NET_WM_ICON_NAME");
  EXPECT_EQ(net_icon_name.type, "UTF8_STRING");
  EXPECT_EQ(net_icon_name.bytes, "Elettricità");
  // The icon: width, height, then that many pixels, not all alike.
  WindowProperty icon = ReadProperty(xwindow, "_NET_WM_ICON");
  ASSERT_EQ(icon.format, 32);
  ASSERT_GE(icon.items, 2u);
  const long* items = reinterpret_cast<const long*>(icon.bytes.data());
  ASSERT_EQ(icon.items, 2 + static_cast<unsigned long>(items[0] * items[1]));
  EXPECT_GE(items[0], 32);
  bool varied = false;
  for (unsigned long i = 3; i < icon.items; ++i) varied = varied || items[i] != items[2];
  EXPECT_TRUE(varied);
  // The program's id, by which a window manager (and these tests) find it.
  WindowProperty pid = ReadProperty(xwindow, "_NET_WM_PID");
  ASSERT_EQ(pid.items, 1u);
  EXPECT_EQ(*reinterpret_cast<const long*>(pid.bytes.data()), static_cast<long>(::getpid()));
  EXPECT_EQ(ReadProperty(xwindow, "WM_CLASS").type, "STRING");
}

TEST_F(WindowTest, TheWindowHasItsNamesInBothFormsAndAnIcon) {
  Open();
  // Set once the first frame is shown.
  auto video = TextScreen();
  window_->Present(*video);
  const Window xwindow = X11WindowOf(window_->window());
  ASSERT_NE(xwindow, 0u);
  ExpectNamesAndIcon(xwindow);
}

TEST_F(WindowTest, APresenterOpenedWhileAnotherIsOpenKeepsItsOwnWindow) {
  Open(800, 600);
  auto video = TextScreen();
  window_->Present(*video);
  // As the console replaces its presenter: the new one is opened first,
  // then the old one closed; each closes only its own window.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto next = WindowPresenter::Open();
    ASSERT_NE(next, nullptr);
    window_->Close();
    window_ = std::move(next);
    window_->set_clock_for_test(FakeClock);
    window_->Present(*video);
    KeyQueue keys;
    window_->WaitKeys(0, keys);
    ASSERT_NE(window_->window(), nullptr);
    const WindowSize size = FirstWindowSize(800, 600);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->window(), &w, &h);
    EXPECT_EQ(w, size.width);
    // The picture shown, then after a small change, which goes to the window
    // another way.
    auto expect_shown = [&] {
      int pic_w = 0, pic_h = 0;
      const std::vector<std::uint8_t> picture = RenderScreen(*video, pic_w, pic_h);
      EXPECT_EQ(FirstDifference(ReadWindowRgb(X11WindowOf(window_->window()), w, h),
                                Placed(picture, pic_w, pic_h, w, h, 0, 0, w, h), w, 3),
                "");
    };
    expect_shown();
    video->cells[0][0] = TextCell{static_cast<std::uint8_t>('A' + round), 0x4E};
    video->Touch();
    window_->Present(*video);
    expect_shown();
  }
}

TEST_F(WindowTest, KeysTypedFromTheFirstFrameOnArriveOnceAndInOrder) {
  Open(800, 600);
  const Window first = X11WindowOf(window_->window());
  ASSERT_NE(first, 0u);
  // A stream of keys from before the first frame until well after it;
  // consecutive keys differ (one key pressed twice at once would be taken
  // for the desktop's own repeat).
  constexpr int kKeys = 200;
  std::thread typist([first] {
    for (int i = 0; i < kKeys; ++i) {
      SendKeys(first, {static_cast<KeySym>(XK_a + i % 26)});
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  auto video = TextScreen();
  window_->Present(*video);
  KeyQueue keys;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (keys.size() < kKeys && std::chrono::steady_clock::now() < until) {
    window_->WaitKeys(0, keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  typist.join();
  window_->WaitKeys(0, keys);
  std::vector<std::uint8_t> want;
  for (int i = 0; i < kKeys; ++i) want.push_back(static_cast<std::uint8_t>('a' + i % 26));
  EXPECT_EQ(Codes(keys), want);
}

}  // namespace

namespace {

TEST_F(WindowTest, AltEnterFillsTheDisplayWithoutAWindowManagerAndComesBackAtTheFormerSize) {
  Open(1024, 768);
  auto video = TextScreen();
  window_->Present(*video);
  Settle();
  int x0 = 0, y0 = 0, w0 = 0, h0 = 0;
  SDL_GetWindowPosition(window_->window(), &x0, &y0);
  SDL_GetWindowSize(window_->window(), &w0, &h0);
  ASSERT_EQ(w0, 960);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Push({KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)});
    Settle();
    // The whole display, the picture letterboxed in it (1024 x 768 is 4:3
    // already), every pixel one of the picture's.
    std::vector<std::uint8_t> full = Shown();
    EXPECT_EQ(width_, 1024);
    EXPECT_EQ(height_, 768);
    int pic_w = 0, pic_h = 0;
    const std::vector<std::uint8_t> picture = RenderScreen(*video, pic_w, pic_h);
    EXPECT_EQ(
        FirstDifference(full, Placed(picture, pic_w, pic_h, 1024, 768, 0, 0, 1024, 768), 1024), "");
    Push({KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)});
    Settle();
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_->window(), &x, &y);
    Shown();
    EXPECT_EQ(width_, w0);
    EXPECT_EQ(height_, h0);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
  }
}

}  // namespace
