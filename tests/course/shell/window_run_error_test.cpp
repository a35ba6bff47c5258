// The course in a window, ended by a run-time error (no overlay beside it):
// the message is on standard output while the window still shows it, and
// after a key or the window's close the program ends with the error's exit
// code, as in a terminal, with no X error on the way out.
// The test's own headers first: Xlib's macros (None, Bool) would clash
// with names in the test framework.
#include "tests/common/window/window_xvfb.h"
#include "tmux_course.h"
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <regex>

#include "tests/x_test_calls.h"

namespace {

using x_test::X;
using x_test::XCalls;

// The top-level window of process `pid` (0 when it has none).
Window WindowOf(Display* display, pid_t pid) {
  const XCalls* x = X();
  Window root_out, parent, *children = nullptr;
  unsigned count = 0;
  if (!x->query_tree(display, DefaultRootWindow(display), &root_out, &parent, &children, &count))
    return 0;
  Atom net_wm_pid = x->intern_atom(display, "_NET_WM_PID", False);
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (x->get_window_property(display, children[i], net_wm_pid, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
        data != nullptr && items == 1 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid)
      found = children[i];
    if (data != nullptr) x->free(data);
  }
  if (children != nullptr) x->free(children);
  return found;
}

// How the student leaves the message.
enum class Leave { kKey, kClose };

// A key typed on the keyboard of the X server, with the focus on `window`.
void TypeSpace(Display* display, Window window) {
  const XCalls* x = X();
  x->set_input_focus(display, window, RevertToPointerRoot, CurrentTime);
  unsigned code = x->keysym_to_keycode(display, XK_space);
  x->fake_key(display, code, True, 0);
  x->fake_key(display, code, False, 0);
  x->sync(display, False);
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class WindowRunErrorTest : public TmuxCourse {
 protected:
  void SetUp() override {
    TmuxCourse::SetUp();
    FromRunFolder("course");
  }
  // Starts the course in the window, its output into files of the folder.
  pid_t StartInWindow() {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::chdir(dir_.c_str());
      int in = ::open("/dev/null", O_RDONLY);
      int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      // In a build with the leak checker: what the D-Bus library keeps to
      // the end (SDL leaves it to the process's end on purpose) is none of
      // the program's leaks. Without the checker the setting does nothing.
      std::ofstream("lsan.supp") << "leak:libdbus-1.so\n";
      ::setenv("LSAN_OPTIONS", "suppressions=lsan.supp:print_suppressions=0", 1);
      ::execl("./course", "./course", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }
  // Waits at most `seconds` for `pid` to end; kills it when it does not.
  static bool Ended(pid_t pid, int& status, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
  }
};

TEST_F(WindowRunErrorTest, TheMessageIsPrintedAndTheExitCodeIsTheErrorsWithNoXError) {
  XServer server(1024, 768, 24);
  ASSERT_TRUE(server.ok()) << server.error();
  ASSERT_NE(X(), nullptr) << "libX11 and libXtst are needed";
  Display* display = X()->open_display(nullptr);
  ASSERT_NE(display, nullptr);
  for (Leave leave : {Leave::kKey, Leave::kClose, Leave::kKey, Leave::kClose}) {
    SCOPED_TRACE(leave == Leave::kKey ? "key" : "close");
    pid_t pid = StartInWindow();
    ASSERT_GT(pid, 0);
    // The message comes out while the window shows it.
    std::string out;
    for (int i = 0; i < 400 && out.find('\n') == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      out = ReadText(Path("out.txt"));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "ended before the window was left: " << out;
    Window window = WindowOf(display, pid);
    ASSERT_NE(window, 0u) << out;
    std::smatch match;
    EXPECT_TRUE(std::regex_match(out, match,
                                 std::regex("Runtime error 208 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
        << out;
    if (leave == Leave::kKey) {
      TypeSpace(display, window);
    } else {
      x_test::SendCloseRequest(display, window);
    }
    ASSERT_TRUE(Ended(pid, status, 10)) << "still running after the window was left";
    std::string err = ReadText(Path("err.txt"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 208) << status << "\n" << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(ReadText(Path("out.txt")), out);  // printed once
  }
  X()->close_display(display);
}

}  // namespace
