// A built program run in a pseudo-terminal of 80 x 25, as in a terminal
// window: in a session of its own with the terminal as its controlling
// terminal and as its standard input and output, from a folder of the
// test's choosing, without a graphical display. The test reads what it
// draws, types keys, signals it and compares the terminal's settings and
// screen (main or alternate) with those from before the start.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class PtyProgram {
 public:
  PtyProgram() = default;
  ~PtyProgram() {
    if (pid_ > 0) {
      // The program leads a session and a process group of its own: its
      // children (a child program it started) go with it.
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_})
      if (fd >= 0) ::close(fd);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Starts `program` (a path) in `folder`. False when it cannot start.
  bool Start(const std::string& folder, const std::string& program) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return false;
    if (::tcgetattr(slave_, &before_) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      ::dup2(slave_, 0);
      ::dup2(slave_, 1);
      ::dup2(slave_, 2);
      ::close(master_);
      ::close(slave_);
      // No core files for the signals that would write one; the sanitizers
      // leave the crash signals to the program.
      rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      const char* keep =
          "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
          "handle_abort=0:handle_sigtrap=0";
      for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* old = std::getenv(name);
        std::string value = old != nullptr && *old != '\0' ? std::string(old) + ":" + keep : keep;
        ::setenv(name, value.c_str(), 1);
      }
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      sigset_t none_blocked;
      sigemptyset(&none_blocked);
      ::sigprocmask(SIG_SETMASK, &none_blocked, nullptr);
      for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return true;
  }

  // Reads what the program draws until `needle` appears after `from`.
  bool ReadUntil(const std::string& needle, std::size_t from = 0, int limit_ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (output_.find(needle, from) == std::string::npos) {
      if (!ReadSome(end)) return false;
    }
    return true;
  }

  // Waits for the program to end (reading what it writes meanwhile); its
  // wait status, or -1 when it did not end within the limit.
  int WaitEnd(int limit_ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      int status = 0;
      pid_t w = ::waitpid(pid_, &status, WNOHANG);
      if (w == pid_) {
        pid_ = -1;
        while (ReadSome(std::chrono::steady_clock::now())) {
        }
        return status;
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      ReadSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
    }
  }

  void Type(const std::string& bytes) {
    [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
  }
  bool Signal(int sig) const { return pid_ > 0 && ::kill(pid_, sig) == 0; }

  // The terminal has the settings it had before the start.
  bool SettingsAsBefore() const {
    termios now{};
    if (::tcgetattr(slave_, &now) != 0) return false;
    return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag &&
           now.c_cflag == before_.c_cflag && now.c_lflag == before_.c_lflag &&
           std::memcmp(now.c_cc, before_.c_cc, sizeof now.c_cc) == 0;
  }
  bool Raw() const {
    termios now{};
    return ::tcgetattr(slave_, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == 0;
  }
  // The alternate screen is on, after everything the program wrote.
  bool AlternateScreen() const {
    std::size_t on = output_.rfind("\x1b[?1049h");
    std::size_t off = output_.rfind("\x1b[?1049l");
    return on != std::string::npos && (off == std::string::npos || off < on);
  }
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  bool ReadSome(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    end - std::chrono::steady_clock::now())
                    .count();
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0) <= 0) return false;
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::string output_;
};
