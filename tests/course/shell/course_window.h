// The real course program in its window on a private X server, for the
// tests that follow a student through it: the run folder copied into a
// folder of the test's own, the course started there, its window found on
// the server's root (there is no window manager), its pixels read back,
// its text screens read cell by cell against the course's own glyphs, and
// keys typed through the XTest extension as a keyboard types them.
//
// Looking at the window sends it nothing: a test that types no key sees the
// program exactly as a student who waits does.
#pragma once

#include <gtest/gtest.h>

// After the test headers: Xlib's macros (None, Status) would change them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/console/glyphs.h"
#include "common/window/window_presenter.h"
#include "tests/common/window/window_xvfb.h"
#include "tests/x_test_calls.h"

namespace course_window {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kTextHeight = 400;

using x_test::X;

using Picture = std::vector<std::uint8_t>;  // RGB, row by row

class CourseWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(X(), nullptr) << "libX11 and libXtst are needed (tools/setup-deps.sh)";
    // A screen where the window opens at scale 1 (the frame's room left).
    server_ = std::make_unique<XServer>(kWidth + 16, kHeight + 48, 24);
    ASSERT_TRUE(server_->ok()) << server_->error();
    display_ = X()->open_display(server_->display().c_str());
    ASSERT_NE(display_, nullptr);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "course_window_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::vector<const char*> files = {"course", "Testo.ovr", "Test.exe", "testo2.txt"};
    if (with_splash_) files.push_back("Kelvatro.exe");
    for (const char* name : files) {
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
    return window_;
  }
  // Gives the window the keyboard's focus (once), as a click on it would:
  // only before the first key, since the window hears of the change.
  void Focus() {
    if (focused_ || CourseWindow() == 0) return;
    X()->set_input_focus(display_, window_, RevertToParent, CurrentTime);
    X()->sync(display_, False);
    focused_ = true;
  }

  // The window's pixels as the X server shows them (empty until it is up).
  Picture Shown() { return x_test::WindowRgb(display_, CourseWindow(), kWidth, kHeight); }

  // The text screen in the window, read cell by cell: each cell is the
  // character whose glyph splits its pixels into one colour for the glyph
  // and another for the ground (a cell that no glyph explains, such as the
  // one under the cursor, reads as "?"). The window shows the 640 x 400
  // text picture 480 rows high, as the monitor did: each window row shows
  // one picture row.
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
      int y, top;
    };
    std::vector<Line> lines;
    for (int y = 0; y < kHeight; ++y) {
      int top = rows.first[y] - row * 16;
      if (top >= 0 && top <= 15) lines.push_back({y, top});
    }
    bool blank = true;
    for (const Line& l : lines)
      for (int x = 0; x < 8 && blank; ++x)
        for (int c = 0; c < 3; ++c)
          blank = blank && channel(x, l.y, c) == channel(0, lines[0].y, c);
    if (blank) return ' ';
    for (int code = 33; code < 127; ++code) {
      auto bit = [&](int top, int x) { return (kGlyphs8x16[code][top] >> (7 - x)) & 1; };
      // Every pixel the glyph's colour where it has ink, the ground's
      // elsewhere: two colours, and nothing between them.
      int ink[3] = {-1, -1, -1}, ground[3] = {-1, -1, -1};
      bool fits = true;
      for (const Line& l : lines) {
        for (int x = 0; x < 8 && fits; ++x) {
          int* color = bit(l.top, x) ? ink : ground;
          for (int c = 0; c < 3 && fits; ++c) {
            if (color[c] < 0) color[c] = channel(x, l.y, c);
            fits = color[c] == channel(x, l.y, c);
          }
        }
      }
      if (fits && ink[0] >= 0 && ground[0] >= 0) return static_cast<char>(code);
    }
    return '?';
  }
  // Asks the window to close as a window manager does when the student
  // clicks its close button: the protocol's message to the window's owner.
  void RequestClose() { x_test::SendCloseRequest(display_, CourseWindow()); }
  // Processes whose current folder is the test's folder (the course and
  // any program it started there).
  int ProcessesInFolder() {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
      std::error_code link_error;
      auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", link_error);
      if (!link_error && cwd == dir_) ++count;
    }
    return count;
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
  // From the opening (waited for up to `opening_s` seconds) to the quiz's
  // name box, as a student goes: any key, the quiz from the menu, any key.
  bool ReachTheQuizNameBox(int opening_s) {
    if (!WaitForText("Tabrelli - Voltaria - Quarnel", opening_s)) return false;
    TypeText("x");
    if (!WaitForText("Menu principale")) return false;
    TypeText("3");
    if (!WaitForText("BUON LAVORO!")) return false;
    TypeText("x");
    return WaitForText("Scrivi il tuo nome e cognome");
  }

  // A key pressed and let go through XTest, with Shift for the characters
  // that need it on the server's (US) keyboard.
  void Press(KeySym sym, bool shift = false) {
    Focus();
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
  // Characters typed one after the other (letters, digits and the signs
  // of numbers and formulas), with Shift where the server's (US) keyboard
  // needs it.
  void TypeText(const std::string& text) {
    for (char c : text) {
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

  // The run folder has the splash program too (without it the course goes
  // from LOADING... straight to its opening).
  bool with_splash_ = false;
  std::unique_ptr<XServer> server_;
  Display* display_ = nullptr;
  Window window_ = 0;
  bool focused_ = false;
  pid_t course_ = -1;
  std::filesystem::path dir_;
};

}  // namespace course_window
