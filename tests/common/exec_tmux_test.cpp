// Program execution end to end in a real terminal: tmux runs the parent,
// whose child draws a frame on the shared screen and reads the key that
// tmux types.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/exectmuxXXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::copy_file(EXEC_CHILD, dir_ / "Child.exe");
    std::filesystem::copy_file(EXEC_PARENT, dir_ / "Parent.exe");
    socket_ = "exectest" + std::to_string(getpid());
  }
  void TearDown() override {
    Tmux("kill-server 2>/dev/null");
    std::filesystem::remove_all(dir_);
  }
  std::string Tmux(const std::string& args) {
    return RunCommand("tmux -L " + socket_ + " " + args);
  }
  std::string Pane() { return Tmux("capture-pane -p -t t"); }
  // Waits (at most ten seconds) until the pane shows `text`.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (Pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::filesystem::path dir_;
  std::string socket_;
};

TEST_F(TmuxTest, ChildDrawsOnTheParentsScreenAndReadsItsKeys) {
  ASSERT_EQ(system("command -v tmux >/dev/null"), 0) << "tmux is needed (tools/setup-deps.sh)";
  Tmux("new-session -d -s t -x 80 -y 25 \"cd '" + dir_.string() +
       "' && env -u DISPLAY -u WAYLAND_DISPLAY ./Parent.exe; echo EXIT=\\$?; sleep 30\"");
  ASSERT_TRUE(WaitFor("╔══╗")) << Pane();
  EXPECT_NE(Pane().find("PARENT"), std::string::npos);  // the missing program was skipped
  Tmux("send-keys -t t Q");
  ASSERT_TRUE(WaitFor("BACK")) << Pane();
  std::string screen = Pane();
  EXPECT_NE(screen.find("╔Q═╗"), std::string::npos) << screen;
  EXPECT_NE(screen.find("╚══╝"), std::string::npos) << screen;
  Tmux("send-keys -t t x");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
}

// The processes whose current folder is `dir`.
int ProcessesIn(const std::filesystem::path& dir) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec;
    auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", ec);
    if (!ec && cwd == dir) ++n;
  }
  return n;
}

TEST_F(TmuxTest, LosingTheTerminalWhileTheChildRunsEndsBoth) {
  Tmux("new-session -d -s t -x 80 -y 25 \"cd '" + dir_.string() +
       "' && exec env -u DISPLAY -u WAYLAND_DISPLAY ./Parent.exe\"");
  ASSERT_TRUE(WaitFor("╔══╗")) << Pane();
  EXPECT_EQ(ProcessesIn(dir_), 2);  // the parent and the child
  Tmux("kill-server");
  int left = -1;
  for (int i = 0; i < 100 && left != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = ProcessesIn(dir_);
  }
  EXPECT_EQ(left, 0);
}

}  // namespace
