// SDL2 is opened only where a window is wanted: a program started in a
// terminal without a display never maps it, one started with a display does.
// libchafa is opened only for graphics mode's pictures: a program in text
// mode never maps it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/common/window/window_xvfb.h"

namespace {

bool Maps(pid_t pid, const std::string& library) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

bool MapsSdl(pid_t pid) {
  return Maps(pid, "libSDL2");
}

// The child program on a pseudo-terminal, with or without the display of
// this process's environment; `library_path` first in the loader's path.
struct Child {
  pid_t pid = -1;
  int master = -1;
  explicit Child(bool display, const std::string& library_path = "") {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      if (!display) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
      }
      if (!library_path.empty()) ::setenv("LD_LIBRARY_PATH", library_path.c_str(), 1);
      ::setenv("TERM", "xterm-256color", 1);
      ::execl(EXEC_CHILD, "exec_child", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    if (master >= 0) ::close(master);
  }
  // Reads the terminal until `text` has come (at most 5 s).
  bool WaitFor(const std::string& text) {
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pollfd p{master, POLLIN, 0};
    while (std::chrono::steady_clock::now() < until && ::poll(&p, 1, 100) >= 0) {
      char buffer[4096];
      if ((p.revents & POLLIN) == 0) continue;
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(n));
      if (seen.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST(WindowLibraryTest, ATextModeTerminalProgramMapsNeitherSdlNorChafa) {
  Child child(false);
  ASSERT_GT(child.pid, 0);
  // The frame's corner (CP437 0xC9) drawn in UTF-8: the terminal is in use.
  ASSERT_TRUE(child.WaitFor("\u2554"));
  EXPECT_FALSE(MapsSdl(child.pid));
  EXPECT_FALSE(Maps(child.pid, "libchafa"));
  EXPECT_FALSE(Maps(child.pid, "libglib"));
}

TEST(WindowLibraryTest, AProgramWithADisplayOpensSdl) {
  XServer server(1024, 768, 24);
  if (!server.ok()) GTEST_SKIP() << server.error();
  Child child(true);
  ASSERT_GT(child.pid, 0);
  bool mapped = false;
  for (int i = 0; i < 250 && !mapped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mapped = MapsSdl(child.pid);
  }
  EXPECT_TRUE(mapped);
}

TEST(WindowLibraryTest, WithoutAUsableSdlTheProgramRunsInItsTerminal) {
  XServer server(1024, 768, 24);
  if (!server.ok()) GTEST_SKIP() << server.error();
  // A library by SDL's name that has none of SDL's functions: no window
  // can be opened although there is a display.
  const std::string stand_in = "/lib/x86_64-linux-gnu/libXau.so.6";
  if (!std::filesystem::exists(stand_in)) GTEST_SKIP() << "no " << stand_in;
  const std::string dir = ::testing::TempDir() + "no_sdl";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(stand_in, dir + "/libSDL2-2.0.so.0",
                             std::filesystem::copy_options::overwrite_existing);
  Child child(true, dir);
  ASSERT_GT(child.pid, 0);
  // The program goes on in its terminal.
  EXPECT_TRUE(child.WaitFor("\u2554"));
  EXPECT_EQ(::waitpid(child.pid, nullptr, WNOHANG), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
