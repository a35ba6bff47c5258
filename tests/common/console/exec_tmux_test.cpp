// Program execution end to end in a real terminal: tmux runs the parent,
// whose child draws a frame on the shared screen and reads the key that
// tmux types.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/tmux_session.h"

namespace {

class TmuxTest : public TmuxSession {
 protected:
  void SetUp() override {
    TmuxSession::SetUp();
    std::filesystem::copy_file(EXEC_CHILD, dir_ / "Child.exe");
    std::filesystem::copy_file(EXEC_PARENT, dir_ / "Parent.exe");
  }
  // Puts `program` in place of the child.
  void ChildIs(const std::filesystem::path& program) {
    std::filesystem::copy_file(program, dir_ / "Child.exe",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Waits (at most 10 s) until no process is left in the folder.
  bool AllEnded() {
    for (int i = 0; i < 200; ++i) {
      if (ProcessesIn(dir_) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool PaneSettings(termios& settings) {
    int fd = ::open(PaneValue("pane_tty").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    bool ok = tcgetattr(fd, &settings) == 0;
    ::close(fd);
    return ok;
  }
};

TEST_F(TmuxTest, ChildDrawsOnTheParentsScreenAndReadsItsKeys) {
  Start("env -u DISPLAY -u WAYLAND_DISPLAY ./Parent.exe; echo EXIT=\\$?; sleep 30");
  ASSERT_TRUE(WaitFor("╔══╗")) << Pane();
  EXPECT_NE(Pane().find("PARENT"), std::string::npos);  // the missing program was skipped
  Keys("Q");
  ASSERT_TRUE(WaitFor("BACK")) << Pane();
  std::string screen = Pane();
  EXPECT_NE(screen.find("╔Q═╗"), std::string::npos) << screen;
  EXPECT_NE(screen.find("╚══╝"), std::string::npos) << screen;
  Keys("x");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
}

TEST_F(TmuxTest, LosingTheTerminalWhileTheChildRunsEndsBoth) {
  Start("exec env -u DISPLAY -u WAYLAND_DISPLAY ./Parent.exe");
  ASSERT_TRUE(WaitFor("╔══╗")) << Pane();
  EXPECT_EQ(ProcessesIn(dir_), 2);  // the parent and the child
  KillServer();
  int left = -1;
  for (int i = 0; i < 100 && left != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = ProcessesIn(dir_);
  }
  EXPECT_EQ(left, 0);
}

// A child that has closed its doorbell and reads no keys: the keys typed
// meanwhile do not end the parent (its ring finds nobody at the other end),
// and Ctrl-C three times within a second ends the child and returns to the
// parent, which then waits for a key of its own (what was typed for the
// child is dropped). A child that ignores being asked to end is killed.
TEST_F(TmuxTest, CtrlCThreeTimesEndsAChildThatReadsNoKeys) {
  ChildIs(EXEC_DEAF_CHILD);
  for (bool stubborn : {false, true}) {
    SCOPED_TRACE(stubborn);
    Start(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") +
          (stubborn ? "DEAF_CHILD_IGNORES_TERM=1 " : "") +
          "./Parent.exe; echo EXIT=\\$?; sleep 30");
    ASSERT_TRUE(WaitFor("SORDO")) << Pane();
    for (const char* key : {"a", "b", "Enter", "c"}) Keys(key);
    Keys("C-c C-c C-c");
    ASSERT_TRUE(WaitFor("BACK", 20)) << Pane();
    EXPECT_TRUE(ProcessesNamed(dir_, "Child.exe").empty());
    EXPECT_EQ(ProcessesNamed(dir_, "Parent.exe").size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Pane().find("EXIT="), std::string::npos) << Pane();
    Keys("y");
    ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
    KillServer();
    ASSERT_TRUE(AllEnded());
  }
}

// However the parent ends while a child runs, the child ends with it: a
// signal the parent handles, and SIGKILL, which it cannot see.
TEST_F(TmuxTest, TheChildEndsWithItsParent) {
  struct Case {
    bool deaf;
    int sig;
  } cases[] = {{false, SIGTERM}, {false, SIGHUP}, {false, SIGUSR1},
               {false, SIGKILL}, {true, SIGTERM}, {true, SIGKILL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deaf << " " << c.sig);
    ChildIs(c.deaf ? EXEC_DEAF_CHILD : EXEC_CHILD);
    Start(std::string("exec env -u DISPLAY -u WAYLAND_DISPLAY ") +
          (c.deaf ? "DEAF_CHILD_IGNORES_TERM=1 " : "") + "./Parent.exe");
    ASSERT_TRUE(WaitFor(c.deaf ? "SORDO" : "╔══╗")) << Pane();
    std::vector<pid_t> parent = ProcessesNamed(dir_, "Parent.exe");
    ASSERT_EQ(parent.size(), 1u);
    ASSERT_EQ(ProcessesIn(dir_), 2);
    ASSERT_EQ(::kill(parent[0], c.sig), 0);
    EXPECT_TRUE(AllEnded()) << ProcessesIn(dir_);
    KillServer();
  }
}

// A child of another kind changes the terminal's settings and writes on it
// past the shared screen: the parent puts its own settings back and draws
// its whole screen anew.
TEST_F(TmuxTest, AfterAForeignChildTheParentTakesItsTerminalBack) {
  std::filesystem::remove(dir_ / "Child.exe");
  std::ofstream(dir_ / "Child.exe") << "#!/bin/sh\nstty sane\nprintf '\\033[?1049lSTRAY'\n";
  std::filesystem::permissions(dir_ / "Child.exe", std::filesystem::perms::owner_all);
  Start("env -u DISPLAY -u WAYLAND_DISPLAY ./Parent.exe; echo EXIT=\\$?; sleep 30");
  ASSERT_TRUE(WaitFor("BACK")) << Pane();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::string screen = Pane();
  EXPECT_EQ(screen.find("STRAY"), std::string::npos) << screen;
  EXPECT_NE(screen.find("PARENT"), std::string::npos) << screen;
  EXPECT_EQ(PaneValue("alternate_on"), "1");
  termios settings{};
  ASSERT_TRUE(PaneSettings(settings));
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
  Keys("x");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
}

}  // namespace
