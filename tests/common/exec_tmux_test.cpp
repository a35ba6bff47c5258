// Program execution end to end in a real terminal: tmux runs the parent,
// whose child draws a frame on the shared screen and reads the key that
// tmux types.
#include <chrono>
#include <filesystem>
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

}  // namespace
