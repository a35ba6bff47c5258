// The course program in a real terminal: tmux runs it from a folder of its
// own (a copy of the run folder's files the test asks for), the test types
// keys and reads the pane.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

class TmuxCourse : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0)
        << "tmux is needed (tools/setup-deps.sh)";
    std::string pattern = (std::filesystem::temp_directory_path() / "course_tmux_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    socket_ = "coursetest" + std::to_string(getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    Tmux("kill-server 2>/dev/null");
    std::filesystem::remove_all(dir_);
  }

  // Copies a file of the run folder into the test's folder.
  void FromRunFolder(const std::string& name) {
    std::filesystem::path from = std::filesystem::path(DIST_DIR) / name;
    ASSERT_TRUE(std::filesystem::exists(from)) << from << " is not built";
    std::filesystem::copy_file(from, dir_ / name);
  }
  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

  // Starts the course in the folder, in a terminal of 80 x 25, with no
  // graphical display to choose; the pane shows its exit code when it ends.
  void StartCourse() {
    Tmux("new-session -d -s t -x 80 -y 25 \"cd '" + dir_.string() +
         "' && env -u DISPLAY -u WAYLAND_DISPLAY ./course; echo EXIT=\\$?; sleep 60\"");
  }
  void Keys(const std::string& keys) { Tmux("send-keys -t t " + keys); }
  std::string Pane() { return Tmux("capture-pane -p -t t"); }
  // Waits (at most `seconds`) until the pane shows `text`.
  bool WaitFor(const std::string& text, int seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits until the pane shows `text` and no longer `gone`.
  bool WaitFor(const std::string& text, const std::string& gone, int seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      std::string pane = Pane();
      if (pane.find(text) != std::string::npos && pane.find(gone) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Row (1 to 25) of the pane.
  std::string PaneRow(int row) {
    std::string pane = Pane();
    std::size_t from = 0;
    for (int r = 1; r < row && from != std::string::npos; ++r) {
      from = pane.find('\n', from);
      if (from != std::string::npos) ++from;
    }
    if (from == std::string::npos) return "";
    return pane.substr(from, pane.find('\n', from) - from);
  }

 private:
  std::string Tmux(const std::string& args) {
    std::string out;
    FILE* p = popen(("tmux -L " + socket_ + " " + args).c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
  }

  std::filesystem::path dir_;
  std::string socket_;
};
