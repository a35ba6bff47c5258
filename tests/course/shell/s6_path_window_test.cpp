// The section S6 followed by a student in the real course program in its
// window, on a private X server: keys typed through the XTest extension as
// a keyboard types them, the window's pixels read back from the server. The
// text screens are read cell by cell against the course's own glyphs; the
// scene with R read and the graph with the function, the points and the
// cursor are compared with reference pictures; the saved files are checked
// for their values.
#include <gtest/gtest.h>

// After the test headers: Xlib's macros (None, Status) would change them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/glyphs.h"
#include "common/window_presenter.h"
#include "s6_path.h"
#include "tests/common/window_xvfb.h"

namespace {

using s6_path::PathKey;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kTextHeight = 400;

// The Xlib and XTest calls the test makes, from the libraries SDL uses
// (loaded at run time, so the test program links nothing more).
struct XCalls {
  Display* (*open_display)(const char*);
  int (*close_display)(Display*);
  Status (*query_tree)(Display*, Window, Window*, Window*, Window**, unsigned*);
  Status (*get_window_attributes)(Display*, Window, XWindowAttributes*);
  XImage* (*get_image)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  KeyCode (*keysym_to_keycode)(Display*, KeySym);
  KeySym (*string_to_keysym)(const char*);
  int (*set_input_focus)(Display*, Window, int, Time);
  int (*sync)(Display*, Bool);
  int (*free)(void*);
  XErrorHandler (*set_error_handler)(XErrorHandler);
  int (*fake_key)(Display*, unsigned, Bool, unsigned long);
};

const XCalls* X() {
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
           get(x11, "XGetImage", calls.get_image) &&
           get(x11, "XKeysymToKeycode", calls.keysym_to_keycode) &&
           get(x11, "XStringToKeysym", calls.string_to_keysym) &&
           get(x11, "XSetInputFocus", calls.set_input_focus) && get(x11, "XSync", calls.sync) &&
           get(x11, "XFree", calls.free) && get(x11, "XSetErrorHandler", calls.set_error_handler) &&
           get(xtst, "XTestFakeKeyEvent", calls.fake_key);
  }();
  return loaded ? &calls : nullptr;
}

using Picture = std::vector<std::uint8_t>;  // RGB, row by row

bool WritePng(const std::string& path, const Picture& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), kWidth * 3, nullptr) != 0;
}

bool ReadPng(const std::string& path, Picture& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  if (image.width != kWidth || image.height != kHeight) {
    png_image_free(&image);
    return false;
  }
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

class S6PathWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(X(), nullptr) << "libX11 and libXtst are needed (tools/setup-deps.sh)";
    // A screen where the window opens at scale 1 (the frame's room left).
    server_ = std::make_unique<XServer>(kWidth + 16, kHeight + 48, 24);
    ASSERT_TRUE(server_->ok()) << server_->error();
    display_ = X()->open_display(server_->display().c_str());
    ASSERT_NE(display_, nullptr);
    X()->set_error_handler([](Display*, XErrorEvent*) { return 0; });
    std::string pattern = (std::filesystem::temp_directory_path() / "s6_window_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* name : {"course", "Testo.ovr", "Test.exe", "testo2.txt"}) {
      std::filesystem::path from = std::filesystem::path(DIST_DIR) / name;
      ASSERT_TRUE(std::filesystem::exists(from)) << from << " is not built";
      std::filesystem::copy_file(from, dir_ / name);
    }
  }
  void TearDown() override {
    if (course_ > 0) {
      ::kill(course_, SIGKILL);
      ::waitpid(course_, nullptr, 0);
    }
    if (display_ != nullptr) X()->close_display(display_);
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  // The course in its folder, with its home there too (nothing of the
  // test's user is read or written); what it writes on its error output
  // goes to errors.txt there.
  void StartCourse() {
    std::ofstream(dir_ / "lsan.supp") << "leak:libdbus-1.so\n";
    course_ = ::fork();
    if (course_ == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      ::setenv("HOME", dir_.c_str(), 1);
      // In a sanitizer build: SDL opens the session bus, and libdbus keeps
      // a buffer for the life of the process that the leak checker would
      // report as the program's.
      ::setenv("LSAN_OPTIONS", ("suppressions=" + (dir_ / "lsan.supp").string()).c_str(), 1);
      ::unsetenv("XDG_CONFIG_HOME");
      int null = ::open("/dev/null", O_RDWR);
      int errors = ::open((dir_ / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(errors >= 0 ? errors : null, 2);
      ::execl("./course", "./course", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // The course's exit status once it ends (-1 if it does not within
  // `seconds`).
  int WaitForExit(int seconds = 20) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      int status = 0;
      if (::waitpid(course_, &status, WNOHANG) == course_) {
        course_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  // The course's window: the mapped window of the screen's size on the
  // root window (there is no window manager to frame it).
  Window CourseWindow() {
    if (window_ != 0) return window_;
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (X()->query_tree(display_, root, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (X()->get_window_attributes(display_, children[i], &a) != 0 && a.map_state == IsViewable &&
          a.width == kWidth && a.height == kHeight)
        window_ = children[i];
    }
    if (children != nullptr) X()->free(children);
    if (window_ != 0) {
      X()->set_input_focus(display_, window_, RevertToParent, CurrentTime);
      X()->sync(display_, False);
    }
    return window_;
  }

  // The window's pixels as the X server shows them (empty until it is up).
  Picture Shown() {
    Picture rgb;
    Window w = CourseWindow();
    if (w == 0) return rgb;
    XImage* image = X()->get_image(display_, w, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return rgb;
    rgb.reserve(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        unsigned long p = XGetPixel(image, x, y);
        rgb.push_back(static_cast<std::uint8_t>((p & image->red_mask) >> 16));
        rgb.push_back(static_cast<std::uint8_t>((p & image->green_mask) >> 8));
        rgb.push_back(static_cast<std::uint8_t>(p & image->blue_mask));
      }
    XDestroyImage(image);
    return rgb;
  }

  // The text screen in the window, read cell by cell: each cell is the
  // character whose glyph splits its pixels into one colour for the glyph
  // and another for the ground (a cell that no glyph explains, such as the
  // one under the cursor, reads as "?"). The window shows the 640 x 400
  // text picture 480 rows high, as the monitor did: a window row either
  // repeats one picture row or mixes two, and is checked as such.
  static std::string TextOf(const Picture& rgb) {
    if (rgb.size() != static_cast<std::size_t>(kWidth) * kHeight * 3) return "";
    static const AxisMap rows = MakeAxisMap(kTextHeight, kHeight);
    std::string text;
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) text += CellChar(rgb, rows, column, row);
      text += '\n';
    }
    return text;
  }
  static char CellChar(const Picture& rgb, const AxisMap& rows, int column, int row) {
    auto channel = [&](int x, int y, int c) {
      return rgb[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(column * 8 + x)) *
                     3 +
                 static_cast<std::size_t>(c)];
    };
    // The window rows of the cell, with the cell's rows they show.
    struct Line {
      int y, top, weight;
    };
    std::vector<Line> lines;
    for (int y = 0; y < kHeight; ++y) {
      int top = rows.first[y] - row * 16;
      if (top < 0 || top > 15 || (rows.weight[y] < 256 && top == 15)) continue;
      lines.push_back({y, top, rows.weight[y]});
    }
    bool blank = true;
    for (const Line& l : lines)
      for (int x = 0; x < 8 && blank; ++x)
        for (int c = 0; c < 3; ++c)
          blank = blank && channel(x, l.y, c) == channel(0, lines[0].y, c);
    if (blank) return ' ';
    for (int code = 33; code < 127; ++code) {
      auto bit = [&](int top, int x) { return (kGlyphs8x16[code][top] >> (7 - x)) & 1; };
      // The two colours, from the rows that repeat one picture row.
      int ink[3] = {-1, -1, -1}, ground[3] = {-1, -1, -1};
      bool fits = true;
      for (const Line& l : lines) {
        if (l.weight < 256) continue;
        for (int x = 0; x < 8 && fits; ++x) {
          int* color = bit(l.top, x) ? ink : ground;
          for (int c = 0; c < 3 && fits; ++c) {
            if (color[c] < 0) color[c] = channel(x, l.y, c);
            fits = color[c] == channel(x, l.y, c);
          }
        }
      }
      // A glyph whose ink lies only on mixed rows ("-"): its colour from
      // the first pixel that mixes it with the ground.
      for (const Line& l : lines) {
        if (!fits || ink[0] >= 0 || ground[0] < 0 || l.weight == 256) continue;
        for (int x = 0; x < 8 && ink[0] < 0; ++x) {
          int w = bit(l.top, x) && !bit(l.top + 1, x)   ? l.weight
                  : !bit(l.top, x) && bit(l.top + 1, x) ? 256 - l.weight
                                                        : 0;
          if (w == 0) continue;
          for (int c = 0; c < 3; ++c)
            ink[c] = std::clamp((channel(x, l.y, c) * 256 - ground[c] * (256 - w)) / w, 0, 255);
        }
      }
      if (!fits || ink[0] < 0 || ground[0] < 0) continue;
      // The mixed rows: each pixel between the two rows' colours.
      for (const Line& l : lines) {
        if (l.weight == 256) continue;
        for (int x = 0; x < 8 && fits; ++x) {
          const int* a = bit(l.top, x) ? ink : ground;
          const int* b = bit(l.top + 1, x) ? ink : ground;
          for (int c = 0; c < 3 && fits; ++c) {
            int mixed = (a[c] * l.weight + b[c] * (256 - l.weight)) / 256;
            fits = std::abs(mixed - channel(x, l.y, c)) <= 4;
          }
        }
      }
      if (fits) return static_cast<char>(code);
    }
    return '?';
  }
  // Waits until the window shows a text screen with `text` on it.
  bool WaitForText(const std::string& text, int seconds = 20) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      if (TextOf(Shown()).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // A key pressed and let go through XTest, with Shift for the characters
  // that need it on the server's (US) keyboard.
  void Press(KeySym sym, bool shift = false) {
    KeyCode shift_code = X()->keysym_to_keycode(display_, XK_Shift_L);
    KeyCode code = X()->keysym_to_keycode(display_, sym);
    ASSERT_NE(code, 0) << "no key for keysym " << sym;
    if (shift) X()->fake_key(display_, shift_code, True, CurrentTime);
    X()->fake_key(display_, code, True, CurrentTime);
    X()->fake_key(display_, code, False, CurrentTime);
    if (shift) X()->fake_key(display_, shift_code, False, CurrentTime);
    X()->sync(display_, False);
    // A keyboard's pace: the window reads each key before the next.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  void Send(const std::vector<PathKey>& keys) {
    ASSERT_NE(CourseWindow(), 0u);
    for (const PathKey& key : keys) {
      if (!key.text) {
        std::string name = key.name == "Enter"      ? "Return"
                           : key.name == "PageDown" ? "Next"
                                                    : key.name;
        Press(X()->string_to_keysym(name.c_str()));
        continue;
      }
      for (char c : key.name) {
        const char* name = c == ','   ? "comma"
                           : c == '/' ? "slash"
                           : c == '=' ? "equal"
                           : c == '.' ? "period"
                           : c == '-' ? "minus"
                           : c == '*' ? "asterisk"
                           : c == '(' ? "parenleft"
                           : c == ')' ? "parenright"
                           : c == '^' ? "asciicircum"
                           : c == '+' ? "plus"
                                      : nullptr;
        std::string letter(1, c);
        const bool shift =
            (c >= 'A' && c <= 'Z') || std::string_view("*()^+").find(c) != std::string_view::npos;
        Press(X()->string_to_keysym(name != nullptr ? name : letter.c_str()), shift);
      }
    }
  }
  void Send(const char* key) { Send({s6_path::K(key)}); }
  void Type(const std::string& text) { Send({s6_path::Typed(text)}); }

  // Types the keys and waits until the window shows something else and
  // then stays the same for half a second; returns that picture.
  Picture Step(const std::vector<PathKey>& keys) {
    Picture before = Shown();
    Send(keys);
    auto end = Clock::now() + std::chrono::seconds(20);
    Picture last = Shown();
    auto since = Clock::now();
    while (Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Picture now = Shown();
      if (now != last) {
        last = std::move(now);
        since = Clock::now();
      } else if (last != before && Clock::now() - since >= std::chrono::milliseconds(500)) {
        return last;
      }
    }
    ADD_FAILURE() << "no new picture after the keys";
    return last;
  }

  // The picture against TEST_DATA_DIR/name.png; on a mismatch the picture
  // is written beside it as name-ACTUAL.png. With KELVATRO_WRITE_REFERENCES=1
  // the reference is written instead (look at it before checking it in).
  static testing::AssertionResult MatchesReference(const Picture& shown, const std::string& name) {
    const std::string path = std::string(TEST_DATA_DIR) + "/" + name + ".png";
    const std::string actual = std::string(TEST_DATA_DIR) + "/" + name + "-ACTUAL.png";
    const char* write = std::getenv("KELVATRO_WRITE_REFERENCES");
    if (write != nullptr && std::string(write) == "1") {
      std::filesystem::create_directories(TEST_DATA_DIR);
      if (!WritePng(path, shown)) return testing::AssertionFailure() << "cannot write " << path;
      return testing::AssertionSuccess();
    }
    Picture expected;
    if (!ReadPng(path, expected))
      return testing::AssertionFailure()
             << "no reference " << path << " (make it with KELVATRO_WRITE_REFERENCES=1)";
    if (shown == expected) {
      std::filesystem::remove(actual);
      return testing::AssertionSuccess();
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 2 < std::min(shown.size(), expected.size()); i += 3)
      differing += shown[i] != expected[i] || shown[i + 1] != expected[i + 1] ||
                   shown[i + 2] != expected[i + 2];
    WritePng(actual, shown);
    return testing::AssertionFailure() << "the window differs from " << path << " in " << differing
                                       << " pixels; see " << actual;
  }

  std::unique_ptr<XServer> server_;
  Display* display_ = nullptr;
  Window window_ = 0;
  pid_t course_ = -1;
  std::filesystem::path dir_;
};

TEST_F(S6PathWindowTest, FromTheLinkToTheSavedTableAndBackAgain) {
  StartCourse();
  ASSERT_TRUE(WaitForText("Tabrelli - Voltaria - Quarnel", 30)) << TextOf(Shown());
  Type("x");
  ASSERT_TRUE(WaitForText("Menu principale")) << TextOf(Shown());

  // The course text to the page of the S6 link.
  Type("1");
  ASSERT_TRUE(WaitForText("INDICE DEGLI ARGOMENTI")) << TextOf(Shown());
  Send(s6_path::kToSection9);
  ASSERT_TRUE(WaitForText("Le leggi di Ohm, la resistivit")) << TextOf(Shown());
  Send(s6_path::kOpenSection9);
  ASSERT_TRUE(WaitForText("Georg Simon Ohm (1827)")) << TextOf(Shown());
  Send("PageDown");
  ASSERT_TRUE(WaitForText("Seconda legge di Ohm")) << TextOf(Shown());
  Send("PageDown");
  ASSERT_TRUE(WaitForText("e leggi voltmetro e amperometro  S6")) << TextOf(Shown());

  // The section; Simulazione; the wire set up: the scene shows R = 2.800 Ω
  // on its panel, with the wire's material, length and section.
  Step(s6_path::kFollowS6);
  Send(s6_path::kOpenSimulation);
  const Picture scene = Step(s6_path::kSetUpWire);
  EXPECT_TRUE(MatchesReference(scene, "s6_path_scene"));
  Step(s6_path::kRecord);
  Step(s6_path::kSecondRecord);
  Send(s6_path::kEsc);

  // Tabella: the experiment, the formula column, Esc and T.
  Step(s6_path::kNextItem);
  Step(s6_path::kRunExperiment);
  const Picture table = Step(s6_path::FormulaColumnKeys());
  Step(s6_path::kSave);
  const std::filesystem::path first = dir_ / "tabella-S6-1.csv";
  ASSERT_TRUE(std::filesystem::exists(first));
  const std::string first_csv = s6_path::ReadFile(first);
  {
    SCOPED_TRACE("tabella-S6-1.csv");
    s6_path::ExpectSweepTable(first_csv);
  }
  Step(s6_path::kCloseNotice);

  // Grafico: the function, then the cursor on the third point with its
  // reading in the bottom bar (15 V, 5.3571 A).
  Step(s6_path::kNextItem);
  const Picture graph = Step(s6_path::kTypeFunction);
  EXPECT_TRUE(MatchesReference(Step(s6_path::kCursorOnThirdPoint), "s6_path_graph_cursor"));
  Step(s6_path::kEsc);
  Step(s6_path::kEsc);

  // ESCI, and the section again: as it was left.
  Send(s6_path::kNextItem);
  ASSERT_TRUE(WaitForText("e leggi voltmetro e amperometro  S6")) << TextOf(Shown());
  EXPECT_TRUE(Step(s6_path::kFollowS6) == scene) << "the wire as set";
  EXPECT_TRUE(Step(s6_path::kNextItem) == table) << "the table with its formulas";
  Step(s6_path::kSave);
  const std::filesystem::path second = dir_ / "tabella-S6-2.csv";
  ASSERT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(s6_path::ReadFile(first), first_csv);
  EXPECT_EQ(s6_path::ReadFile(second), first_csv);
  Step(s6_path::kCloseNotice);
  EXPECT_TRUE(Step(s6_path::kNextItem) == graph) << "the graph with its function";
  Step(s6_path::kEsc);

  // ESCI; the index's link "0"; the menu's 0 ends the program.
  Send(s6_path::kNextItem);
  ASSERT_TRUE(WaitForText("e leggi voltmetro e amperometro  S6")) << TextOf(Shown());
  for (int i = 0; i < 8; ++i) Send("Down");
  Send("Enter");
  ASSERT_TRUE(WaitForText("INDICE DEGLI ARGOMENTI")) << TextOf(Shown());
  Send("PageDown");
  ASSERT_TRUE(WaitForText("Esci dal testo")) << TextOf(Shown());
  for (int i = 0; i < 7; ++i) Send("Down");
  Send("Enter");
  ASSERT_TRUE(WaitForText("Menu principale")) << TextOf(Shown());
  Type("0");
  EXPECT_EQ(WaitForExit(), 0) << s6_path::ReadFile(dir_ / "errors.txt");
}

}  // namespace
