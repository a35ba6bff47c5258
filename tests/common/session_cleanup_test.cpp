// The end-to-end fixtures leave nothing running: whatever a test started in
// tmux or in xterm ends with the test, also a program that ignores the
// hang-up and the polite end, and a child it left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/tmux_session.h"
#include "tests/xterm_session.h"

namespace {

// Processes that stay deaf to SIGHUP and SIGTERM: the shell's own, and a
// child in a session of its own, which the terminal's hang-up never reaches.
constexpr char kDeafProgram[] = "sh -c 'trap \"\" HUP TERM; setsid sleep 300 & sleep 300'";

bool WaitForProcesses(const std::filesystem::path& dir, std::size_t n) {
  for (int i = 0; i < 500; ++i) {
    if (ProcessesNamed(dir, "sleep").size() >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class TmuxCleanupTest : public TmuxSession {};

TEST_F(TmuxCleanupTest, EndingTheSessionEndsEveryProcessInItsFolder) {
  Start(kDeafProgram);
  ASSERT_TRUE(WaitForProcesses(dir_, 2)) << Pane();
  EndAll();
  EXPECT_TRUE(ProcessesNamed(dir_).empty());
}

class XtermCleanupTest : public XtermSession {};

TEST_F(XtermCleanupTest, EndingTheSessionEndsXtermAndEveryProcessInItsFolder) {
  Start(kDeafProgram);
  ASSERT_TRUE(WaitForProcesses(dir_, 2));
  pid_t xterm = xterm_;
  StopAll();
  EXPECT_TRUE(ProcessesNamed(dir_).empty());
  EXPECT_NE(::kill(xterm, 0), 0) << "xterm still runs";
}

}  // namespace
