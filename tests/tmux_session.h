// A program in a real terminal for the end-to-end tests: tmux (on a socket
// of the test's own) runs it from a scratch folder of the test's own, the
// test types keys and reads the pane. Also: the processes still running in
// a folder, to see that a program and its child are gone.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// The processes whose current folder is `dir` and whose name is `name`
// (all of them when `name` is empty).
inline std::vector<pid_t> ProcessesNamed(const std::filesystem::path& dir,
                                         const std::string& name = "") {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec;
    auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", ec);
    if (ec || cwd != dir) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (name.empty() || command == name) found.push_back(std::stoi(pid));
  }
  return found;
}

// The state letter of a process ('T' while stopped, 'S' while sleeping...),
// or 0 when it is gone.
inline char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// The number of processes whose current folder is `dir`.
inline int ProcessesIn(const std::filesystem::path& dir) {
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

class TmuxSession : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0)
        << "tmux is needed (tools/setup-deps.sh)";
    std::string pattern = (std::filesystem::temp_directory_path() / "tmux_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    socket_ = "test" + std::to_string(getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    EndAll();
    std::filesystem::remove_all(dir_);
  }
  // Ends the server and whatever still runs in the folder (a program that
  // ignores the hang-up, a child of it), and waits until all are gone.
  void EndAll() {
    KillServer();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      std::vector<pid_t> left = ProcessesNamed(dir_);
      if (left.empty() || std::chrono::steady_clock::now() > end) break;
      for (pid_t pid : left) ::kill(pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
  // Runs the shell command `command` in the folder, in a terminal of 80 x 25.
  void Start(const std::string& command) {
    Tmux("new-session -d -s t -x 80 -y 25 \"cd '" + dir_.string() + "' && " + command + "\"");
  }
  void Keys(const std::string& keys) { Tmux("send-keys -t t " + keys); }
  // Ends the server, and waits (at most 5 s) until it is gone, so that the
  // next Start() finds none that is still ending.
  void KillServer() {
    Tmux("kill-server 2>/dev/null");
    for (int i = 0; i < 250; ++i) {
      if (Tmux("has-session 2>&1").find("no server running") != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::string Pane() { return Tmux("capture-pane -p -t t"); }
  // A value of the pane as tmux's format `#{name}` gives it (for example
  // "pane_tty", or "alternate_on": 1 while the alternate screen is shown).
  std::string PaneValue(const std::string& name) {
    std::string value = Tmux("display-message -p -t t '#{" + name + "}'");
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
  }
  // The pane with its colours (as escape sequences), to compare pictures.
  std::string PaneWithColors() { return Tmux("capture-pane -p -e -t t"); }
  // The pane as a picture: a line for each row, each cell as its character
  // and the two colours that show (a blank cell has only its ground), so
  // that two panes that look the same compare equal whatever sequences
  // drew them.
  std::string PanePicture() {
    std::string pane = PaneWithColors();
    std::string out;
    int fg = 39, bg = 49;
    for (std::size_t i = 0; i < pane.size();) {
      unsigned char c = static_cast<unsigned char>(pane[i]);
      if (c == 0x1B && i + 1 < pane.size() && pane[i + 1] == '[') {
        std::size_t end = pane.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
        if (end == std::string::npos) break;
        if (pane[end] == 'm') {
          std::string params = pane.substr(i + 2, end - i - 2);
          if (params.empty()) params = "0";
          std::size_t at = 0;
          while (at <= params.size()) {
            std::size_t next = params.find(';', at);
            if (next == std::string::npos) next = params.size();
            int code = std::atoi(params.substr(at, next - at).c_str());
            if (code == 0) fg = 39, bg = 49;
            if ((code >= 30 && code <= 39) || (code >= 90 && code <= 97)) fg = code;
            if ((code >= 40 && code <= 49) || (code >= 100 && code <= 107)) bg = code;
            at = next + 1;
          }
        }
        i = end + 1;
        continue;
      }
      if (c == '\n') {
        out += '\n';
        ++i;
        continue;
      }
      std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      std::string glyph = pane.substr(i, len);
      i += len;
      out += glyph;
      out += '[';
      if (glyph != " ") out += std::to_string(fg) + ',';
      out += std::to_string(bg) + ']';
    }
    return out;
  }
  // The rows where two pictures (PanePicture) differ, for a message.
  static std::string PictureDifference(const std::string& a, const std::string& b) {
    std::string out;
    std::size_t pa = 0, pb = 0;
    for (int row = 1; pa < a.size() || pb < b.size(); ++row) {
      std::size_t ea = a.find('\n', pa), eb = b.find('\n', pb);
      std::string ra = pa < a.size() ? a.substr(pa, ea - pa) : "";
      std::string rb = pb < b.size() ? b.substr(pb, eb - pb) : "";
      if (ra != rb) out += "row " + std::to_string(row) + ":\n  " + ra + "\n  " + rb + "\n";
      pa = ea == std::string::npos ? a.size() : ea + 1;
      pb = eb == std::string::npos ? b.size() : eb + 1;
    }
    return out;
  }
  // Waits (at most `seconds`) until the pane's picture differs from
  // `before` and then stays the same for `quiet_ms`; returns it.
  std::string WaitForNewPicture(const std::string& before, int seconds = 20, int quiet_ms = 500) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string last = PanePicture();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::string now = PanePicture();
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      } else if (last != before &&
                 std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(quiet_ms)) {
        return last;
      }
    }
    return last;
  }
  // Waits (at most `seconds`) until the pane shows `text`.
  bool WaitFor(const std::string& text, int seconds = 10) { return WaitFor(text, "", seconds); }
  // Waits until the pane shows `text` and, when `gone` is not empty, no
  // longer `gone`.
  bool WaitFor(const std::string& text, const std::string& gone, int seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      std::string pane = Pane();
      if (pane.find(text) != std::string::npos &&
          (gone.empty() || pane.find(gone) == std::string::npos))
        return true;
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
  // `count` characters of pane row `row` from column `col` (both from 1),
  // the row taken as 80 columns (blank past its end).
  std::u32string PaneCells(int row, int col = 1, int count = 80) {
    std::string line = PaneRow(row);
    std::u32string chars;
    for (std::size_t i = 0; i < line.size();) {
      auto b = static_cast<unsigned char>(line[i]);
      int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t ch = n == 1 ? b : b & (0x7F >> n);
      for (int k = 1; k < n && i + k < line.size(); ++k)
        ch = ch << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
      chars += ch;
      i += n;
    }
    chars.resize(std::max<std::size_t>(chars.size(), 80), U' ');
    return chars.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(count));
  }

  std::filesystem::path dir_;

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

  std::string socket_;
};
