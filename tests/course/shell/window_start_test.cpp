// The course's start in its window as a student meets it on a desktop, with
// nobody pressing a key: LOADING..., the splash moving, then the opening.
// And the window's close button (the window manager's close request) on the
// screens where the course waits in different ways: at rest for a key,
// while the splash animates as a child program, and in the quiz's input box
// while the quiz runs as a child. Each ends the course, and the child with
// it, with exit code 0 within half a second. No session bus runs here, as on
// many school desktops: nothing the course starts (a bus of its own for
// SDL, say) outlives it.
#include <set>

#include "tests/course/shell/course_window.h"

namespace {

using namespace course_window;

// The session-bus processes running now for the X display `display`
// (their process ids): they have it in their environment, handed down from
// the program that started them.
std::set<int> BusProcesses(const std::string& display) {
  std::set<int> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || (name != "dbus-launch" && name != "dbus-daemon")) continue;
    std::ifstream environ(entry.path() / "environ");
    std::string variable;
    while (std::getline(environ, variable, '\0'))
      if (variable == "DISPLAY=" + display)
        found.insert(std::atoi(entry.path().filename().c_str()));
  }
  return found;
}

class WindowStartTest : public CourseWindowTest {
 protected:
  void SetUp() override {
    with_splash_ = true;
    // No session bus, and none that libdbus could find by itself.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("XDG_RUNTIME_DIR");
    CourseWindowTest::SetUp();
  }
  // Waits until the window is on the screen.
  bool WaitForWindow(int seconds = 10) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      if (CourseWindow() != 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Waits until the window shows the splash: no text screen of LOADING...
  // any more, and a picture that moves.
  bool WaitForMovingSplash(int seconds) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      Picture a = Shown();
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      Picture b = Shown();
      if (!a.empty() && a != b && TextOf(a).find("LOADING") == std::string::npos &&
          TextOf(b).find("LOADING") == std::string::npos)
        return true;
    }
    return false;
  }
  // Sends the close request and waits for the course to end: its exit
  // status and how long the end took.
  int CloseAndWait(std::chrono::milliseconds& took) {
    auto start = Clock::now();
    RequestClose();
    int status = -1;
    auto end = start + std::chrono::seconds(20);
    while (Clock::now() < end) {
      int raw = 0;
      if (::waitpid(course_, &raw, WNOHANG) == course_) {
        course_ = -1;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return status;
  }
};

TEST_F(WindowStartTest, WithNoKeyPressedLoadingThenTheSplashMovesThenTheOpening) {
  StartCourse();
  ASSERT_TRUE(WaitForWindow());
  const auto shown_at = Clock::now();
  ASSERT_TRUE(WaitForText("LOADING...", 2)) << TextOf(Shown());
  // LOADING... for two seconds, then the splash, which moves by itself.
  ASSERT_TRUE(WaitForMovingSplash(6)) << TextOf(Shown());
  EXPECT_GE(Clock::now() - shown_at, std::chrono::milliseconds(1800));
  // The splash ends by itself after a few seconds; the opening waits.
  ASSERT_TRUE(WaitForText("Tabrelli - Voltaria - Quarnel", 10)) << TextOf(Shown());
  // It goes on only with a key: the first key pressed is the opening's.
  TypeText("x");
  ASSERT_TRUE(WaitForText("Menu principale")) << TextOf(Shown());
}

// The moments of a close request, each reached without a key or with the
// keys a student would press.
enum class Moment { kSplashAnimating, kOpeningAtRest, kQuizInputBox };

struct CloseCase {
  const char* name;
  Moment moment;
};

TEST_F(WindowStartTest, TheCloseButtonEndsTheCourseAndItsChildWithinHalfASecond) {
  const CloseCase cases[] = {
      {"the splash animating, a child program", Moment::kSplashAnimating},
      {"the opening at rest, waiting for a key", Moment::kOpeningAtRest},
      {"the quiz's input box, the quiz a child program", Moment::kQuizInputBox},
  };
  // Where dbus-launch is installed, libdbus would start a bus with it.
  if (!std::filesystem::exists("/usr/bin/dbus-launch"))
    ADD_FAILURE() << "dbus-launch is needed to see that no bus is left (tools/setup-deps.sh)";
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<int> buses_before = BusProcesses(server_->display());
    window_ = 0;
    focused_ = false;
    StartCourse();
    ASSERT_TRUE(WaitForWindow());
    switch (c.moment) {
      case Moment::kSplashAnimating:
        ASSERT_TRUE(WaitForMovingSplash(8)) << TextOf(Shown());
        break;
      case Moment::kOpeningAtRest:
        ASSERT_TRUE(WaitForText("Tabrelli - Voltaria - Quarnel", 15)) << TextOf(Shown());
        // At rest: nothing on the screen changes any more.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        break;
      case Moment::kQuizInputBox:
        ASSERT_TRUE(ReachTheQuizNameBox(15)) << TextOf(Shown());
        TypeText("Ada");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        break;
    }
    std::chrono::milliseconds took{0};
    EXPECT_EQ(CloseAndWait(took), 0);
    EXPECT_LT(took.count(), 500);
    // Nothing of the course is left running: the child ended too.
    auto end = Clock::now() + std::chrono::seconds(5);
    while (ProcessesInFolder() > 0 && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ProcessesInFolder(), 0);
    std::set<int> started;
    for (int pid : BusProcesses(server_->display()))
      if (buses_before.count(pid) == 0) started.insert(pid);
    EXPECT_TRUE(started.empty()) << started.size() << " session-bus processes left running";
    if (course_ > 0) {
      ::kill(course_, SIGKILL);
      ::waitpid(course_, nullptr, 0);
      course_ = -1;
    }
  }
}

}  // namespace

namespace {

// The quiz in the window, as a student types the first answer with the
// Italian decimal comma.
TEST_F(WindowStartTest, TheQuizInTheWindowTakesTheAnswerWithTheDecimalComma) {
  StartCourse();
  ASSERT_TRUE(ReachTheQuizNameBox(20)) << TextOf(Shown());
  TypeText("Mario");
  Press(XK_Return);
  ASSERT_TRUE(WaitForText("1) Determina")) << TextOf(Shown());
  TypeText("-574,72");
  Press(XK_Return);
  EXPECT_TRUE(WaitForText("Risposta Esatta!")) << TextOf(Shown());
}

}  // namespace
