// A program in real xterm, emulating a VT340 with sixel graphics, on a
// private X server: the test starts it from a scratch folder of its own,
// types keys through the XTest extension as a keyboard does, and reads the
// terminal's pixels back from the X server.
//
// Everything started here ends with the test, even when it fails: xterm
// ends with the test program (and with the fixture), and every process
// still running in the scratch folder (the program and any child of it) is
// killed at the end.
#pragma once

#include <gtest/gtest.h>

// After the test headers: Xlib's macros (None, Status) would change them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "tests/common/window/window_xvfb.h"
#include "tests/tmux_session.h"
#include "tests/x_test_calls.h"

class XtermSession : public testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;
  using Picture = std::vector<std::uint8_t>;  // RGB, row by row

  static const x_test::XCalls* X() { return x_test::X(); }

  void SetUp() override {
    ASSERT_EQ(std::system("command -v xterm >/dev/null"), 0)
        << "xterm is needed (tools/setup-deps.sh)";
    ASSERT_NE(X(), nullptr) << "libX11 and libXtst are needed (tools/setup-deps.sh)";
    server_ = std::make_unique<XServer>(1280, 1024, 24);
    ASSERT_TRUE(server_->ok()) << server_->error();
    display_ = X()->open_display(server_->display().c_str());
    ASSERT_NE(display_, nullptr);
    std::string pattern = (std::filesystem::temp_directory_path() / "xterm_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    StopAll();
    if (display_ != nullptr) X()->close_display(display_);
    server_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Runs the shell command `command` in the folder, in xterm as a VT340 of
  // 80 x 25 cells of the "fixed" font, with no border around the cells and
  // no graphical display for the program. Blinking text is shown bold, so
  // that a screen that stands still shows one picture.
  void Start(const std::string& command) {
    std::string inner = "cd '" + dir_.string() + "' && echo $WINDOWID > window-id && exec env -u " +
                        "DISPLAY -u WAYLAND_DISPLAY -u KELVATRO_TERMINAL_GRAPHICS " + command;
    pid_t parent = ::getpid();
    xterm_ = ::fork();
    ASSERT_GE(xterm_, 0);
    if (xterm_ == 0) {
      // xterm ends with the test program, even one that crashed; the
      // program in it then loses its terminal and ends too.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(0);
      ::execlp("xterm", "xterm", "-ti", "vt340", "-geometry", "80x25+0+0", "-b", "0", "-bw", "0",
               "-fn", "fixed", "-xrm", "XTerm*showBlinkAsBold: true", "-e", "sh", "-c",
               inner.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  // Ends xterm and whatever still runs in the folder, and waits for them.
  void StopAll() {
    if (xterm_ > 0) {
      ::kill(xterm_, SIGTERM);
      auto end = Clock::now() + std::chrono::seconds(5);
      int status = 0;
      while (::waitpid(xterm_, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
          ::kill(xterm_, SIGKILL);
          ::waitpid(xterm_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      xterm_ = -1;
    }
    if (dir_.empty()) return;
    auto end = Clock::now() + std::chrono::seconds(5);
    for (;;) {
      std::vector<pid_t> left = ProcessesNamed(dir_);
      if (left.empty() || Clock::now() > end) break;
      for (pid_t pid : left) ::kill(pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // xterm's window (the cells), once the shell in it has started.
  Window Terminal() {
    if (window_ != 0) return window_;
    std::ifstream in(dir_ / "window-id");
    unsigned long id = 0;
    if (!(in >> id) || id == 0) return 0;
    window_ = static_cast<Window>(id);
    X()->set_input_focus(display_, window_, RevertToParent, CurrentTime);
    X()->sync(display_, False);
    return window_;
  }
  bool WaitForTerminal(int seconds = 20) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      if (Terminal() != 0 && !Shown().empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The window's size in pixels, and one cell's.
  int Width() {
    XWindowAttributes a{};
    return Terminal() != 0 && X()->get_window_attributes(display_, Terminal(), &a) ? a.width : 0;
  }
  int Height() {
    XWindowAttributes a{};
    return Terminal() != 0 && X()->get_window_attributes(display_, Terminal(), &a) ? a.height : 0;
  }
  int CellWidth() { return Width() / 80; }
  int CellHeight() { return Height() / 25; }

  // The cells' pixels as the X server shows them (empty until xterm is up).
  Picture Shown() { return x_test::WindowRgb(display_, Terminal(), Width(), Height()); }

  // Waits until the picture passes `ok` and then stays the same for
  // `quiet_ms`; returns it (the last one seen when it never does).
  Picture WaitForPicture(const std::function<bool(const Picture&)>& ok, int seconds = 20,
                         int quiet_ms = 700) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    Picture last = Shown();
    auto since = Clock::now();
    while (Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Picture now = Shown();
      if (now != last) {
        last = std::move(now);
        since = Clock::now();
      } else if (ok(last) && Clock::now() - since >= std::chrono::milliseconds(quiet_ms)) {
        return last;
      }
    }
    ADD_FAILURE() << "the terminal never showed the picture waited for (" << waited_for_ << ")";
    return last;
  }
  // Waits until the picture differs from `before` and then stays the same.
  Picture WaitForNewPicture(const Picture& before, int seconds = 20) {
    return WaitForPicture([&](const Picture& p) { return p != before; }, seconds);
  }
  // Waits until something is drawn (not every pixel as the first one).
  Picture WaitForDrawing(int seconds = 20) {
    return WaitForPicture(
        [](const Picture& p) {
          for (std::size_t i = 3; i < p.size(); ++i)
            if (p[i] != p[i % 3]) return true;
          return false;
        },
        seconds);
  }

  // A key pressed and let go through XTest (a key name such as "Return",
  // "Next", "Right", or a letter or digit), with Shift for capitals.
  void Press(const std::string& name) {
    ASSERT_NE(Terminal(), 0u);
    bool shift = name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z';
    KeyCode shift_code = X()->keysym_to_keycode(display_, XK_Shift_L);
    KeyCode code = X()->keysym_to_keycode(display_, X()->string_to_keysym(name.c_str()));
    ASSERT_NE(code, 0) << "no key for " << name;
    if (shift) X()->fake_key(display_, shift_code, True, CurrentTime);
    X()->fake_key(display_, code, True, CurrentTime);
    X()->fake_key(display_, code, False, CurrentTime);
    if (shift) X()->fake_key(display_, shift_code, False, CurrentTime);
    X()->sync(display_, False);
    // A keyboard's pace: the program reads each key before the next.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }

  std::unique_ptr<XServer> server_;
  Display* display_ = nullptr;
  Window window_ = 0;
  pid_t xterm_ = -1;
  std::filesystem::path dir_;
  std::string waited_for_;  // what the next wait is for, for its message
};
