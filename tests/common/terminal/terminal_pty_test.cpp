// The terminal presenter in a pseudo-terminal: a forked child runs it on
// the terminal's slave side while the test plays the user on the master
// side, reading what is drawn and typing keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/console/video_memory.h"
#include "common/terminal/terminal_presenter.h"

namespace {

constexpr int kWaitMs = 10000;  // a safety net against hanging, not a speed goal

// The child: draws "ciao" and reports every key code it receives on
// `report_fd`; 'q' closes the presenter and ends with exit code 0.
[[noreturn]] void RunPresenter(int report_fd) {
  std::unique_ptr<Presenter> presenter = MakeTerminalPresenter();
  if (!presenter) _exit(90);
  auto video = std::make_unique<VideoMemory>();
  ResetTextMode(*video);
  const char text[] = "ciao";
  for (int i = 0; i < 4; ++i)
    video->cells[2][10 + i] = TextCell{static_cast<std::uint8_t>(text[i]), 0x1E};
  video->Touch();
  KeyQueue keys;
  for (;;) {
    presenter->Present(*video);
    presenter->WaitKeys(-1, keys);
    while (!keys.empty()) {
      std::uint8_t key = keys.front();
      keys.pop_front();
      if (write(report_fd, &key, 1) != 1) _exit(91);
      if (key == 'q') {
        presenter->Close();
        _exit(0);
      }
    }
  }
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class TerminalPty : public testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    report_read_ = fds[0];
    report_write_ = fds[1];
  }
  void TearDown() override {
    for (int fd : {master_, slave_, report_read_, report_write_})
      if (fd >= 0) close(fd);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The child's side: a new session with the pseudo-terminal as its
  // controlling terminal and as standard input and output.
  void BecomeTerminalSession() {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    close(master_);
  }

  // Reads what the terminal shows until `needle` appears after `from`.
  bool ReadUntil(const std::string& needle, std::size_t from = 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (output_.find(needle, from) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  // The next `count` key codes the child reported.
  std::string Reported(std::size_t count) {
    std::string codes;
    while (codes.size() < count) {
      pollfd p{report_read_, POLLIN, 0};
      if (poll(&p, 1, kWaitMs) <= 0) break;
      char c;
      if (read(report_read_, &c, 1) != 1) break;
      codes += c;
    }
    return codes;
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // A home folder of the test's own, for what F12 saves or prints; empty
  // when none could be made.
  static std::string NewHome() {
    std::string home = (std::filesystem::temp_directory_path() / "prtsc_XXXXXX").string();
    return mkdtemp(home.data()) != nullptr ? home : std::string();
  }
  // The presenter in a child of its own terminal session, with HOME at
  // `home` and only `path` to look for programs in (lp or none).
  void StartInHome(const std::string& home, const std::string& path) {
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      BecomeTerminalSession();
      setenv("HOME", home.c_str(), 1);
      unsetenv("XDG_CONFIG_HOME");
      setenv("PATH", path.c_str(), 1);
      RunPresenter(report_write_);
    }
  }

  bool IsRaw() {
    termios now{};
    tcgetattr(slave_, &now);
    return (now.c_lflag & (ICANON | ECHO)) == 0;
  }

  int master_ = -1, slave_ = -1, report_read_ = -1, report_write_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::string output_;
};

TEST_F(TerminalPty, KeysArriveAndSigtermGivesTheTerminalBack) {
  pid_ = fork();
  ASSERT_GE(pid_, 0);
  if (pid_ == 0) {
    BecomeTerminalSession();
    RunPresenter(report_write_);
  }
  ASSERT_TRUE(ReadUntil("ciao")) << testing::PrintToString(output_);
  EXPECT_NE(output_.find("\x1b[?1049h"), std::string::npos);
  EXPECT_TRUE(IsRaw());

  // An arrow, Ctrl-C (a key, it ends nothing), an accented letter, and a
  // lone Esc, which needs the short wait.
  Type("\x1b[A\x03\xC3\xA8");
  EXPECT_EQ(Reported(4), std::string("\0\x48\x03\x8A", 4));
  Type("\x1b");
  EXPECT_EQ(Reported(1), "\x1b");

  std::size_t mark = output_.size();
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(after, before_));
  EXPECT_TRUE(ReadUntil("\x1b[?1049l", mark));
}

TEST_F(TerminalPty, ResizeRedrawsAndTooSmallShowsTheNotice) {
  pid_ = fork();
  ASSERT_GE(pid_, 0);
  if (pid_ == 0) {
    BecomeTerminalSession();
    RunPresenter(report_write_);
  }
  ASSERT_TRUE(ReadUntil("ciao"));
  std::size_t mark = output_.size();
  winsize small{};
  small.ws_col = 70;
  small.ws_row = 20;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &small), 0);
  EXPECT_TRUE(ReadUntil("Finestra troppo piccola: servono almeno 80 x 25 caratteri", mark));
  // It asked the terminal to grow to 80 x 25 (and not before: it was
  // large enough).
  EXPECT_NE(output_.find("\x1b[8;25;80t", mark), std::string::npos);
  EXPECT_EQ(output_.find("\x1b[8;25;80t"), output_.find("\x1b[8;25;80t", mark));
  mark = output_.size();
  winsize large{};
  large.ws_col = 100;
  large.ws_row = 30;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &large), 0);
  EXPECT_TRUE(ReadUntil("ciao", mark));
  Type("q");
  int status = 0;
  ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(after, before_));
}

// F12 stands for PrtSc: without `lp` the screen's text is saved as a new
// UTF-8 file in the pictures folder, and the window title says where.
TEST_F(TerminalPty, F12SavesTheScreenAsText) {
  const std::string home = NewHome();
  ASSERT_FALSE(home.empty());
  ASSERT_NO_FATAL_FAILURE(StartInHome(home, home));  // no lp there
  ASSERT_TRUE(ReadUntil("ciao"));
  Type("\x1b[24~");
  std::string note = "\x1b]2;Elettricità - schermo salvato in " + home + "/schermata-";
  ASSERT_TRUE(ReadUntil(note)) << testing::PrintToString(output_);
  std::size_t start = output_.find(note) + note.size() - std::string("/schermata-").size() + 1;
  std::string file = home + "/" + output_.substr(start, output_.find('\x07', start) - start);
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "\n\n          ciao" + std::string(22, '\n') + "\n") << file;
  // F12 is no key for the program.
  Type("q");
  EXPECT_EQ(Reported(1), "q");
  int status = 0;
  ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  std::filesystem::remove_all(home);
}

// F12 with an lp that takes its time: the program goes on answering keys
// meanwhile, and the title tells when lp is done.
TEST_F(TerminalPty, F12DoesNotHoldTheScreenWhileLpRuns) {
  const std::string home = NewHome();
  ASSERT_FALSE(home.empty());
  std::ofstream(home + "/lp") << "#!/bin/sh\ncat > /dev/null\nsleep 2\n";
  std::filesystem::permissions(home + "/lp", std::filesystem::perms::owner_all);
  ASSERT_NO_FATAL_FAILURE(StartInHome(home, home + ":/usr/bin:/bin"));
  ASSERT_TRUE(ReadUntil("ciao"));
  Type("\x1b[24~");
  ASSERT_TRUE(ReadUntil("\x1b]2;Elettricità - stampa in corso\x07"))
      << testing::PrintToString(output_);
  auto typed = std::chrono::steady_clock::now();
  Type("a");
  EXPECT_EQ(Reported(1), "a");
  EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(1500))
      << "the key waited for lp";
  ASSERT_TRUE(ReadUntil("\x1b]2;Elettricità - schermo inviato alla stampante\x07"))
      << testing::PrintToString(output_);
  Type("q");
  EXPECT_EQ(Reported(1), "q");
  int status = 0;
  ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  std::filesystem::remove_all(home);
}

// Ctrl-Z under a job-control "shell": the child forks the presenter into
// its own process group in the foreground, reports when it stops, and on
// the test's word brings it back to the foreground and continues it.
TEST_F(TerminalPty, CtrlZGivesTheTerminalBackAndContinueRedraws) {
  int status_pipe[2], control_pipe[2];
  ASSERT_EQ(pipe(status_pipe), 0);
  ASSERT_EQ(pipe(control_pipe), 0);
  pid_ = fork();
  ASSERT_GE(pid_, 0);
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    signal(SIGTTOU, SIG_IGN);  // the shell sets the foreground from behind
    pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      for (int i = 0; i < 5000 && tcgetpgrp(slave_) != getpid(); ++i) usleep(1000);
      signal(SIGTTOU, SIG_DFL);
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      close(master_);
      RunPresenter(report_write_);
    }
    setpgid(job, job);
    tcsetpgrp(slave_, job);
    for (;;) {
      int st = 0;
      if (waitpid(job, &st, WUNTRACED) != job) _exit(92);
      if (WIFSTOPPED(st)) {
        char c = 'Z';
        if (write(status_pipe[1], &c, 1) != 1 || read(control_pipe[0], &c, 1) != 1) _exit(93);
        tcsetpgrp(slave_, job);
        kill(-job, SIGCONT);
        continue;
      }
      _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 94);
    }
  }
  close(status_pipe[1]);
  close(control_pipe[0]);

  ASSERT_TRUE(ReadUntil("ciao"));
  EXPECT_TRUE(IsRaw());
  std::size_t mark = output_.size();
  Type("\x1a");  // Ctrl-Z
  pollfd p{status_pipe[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kWaitMs), 1) << "the presenter did not stop";
  char c = 0;
  ASSERT_EQ(read(status_pipe[0], &c, 1), 1);
  EXPECT_EQ(c, 'Z');
  termios stopped{};
  ASSERT_EQ(tcgetattr(slave_, &stopped), 0);
  EXPECT_TRUE(SameSettings(stopped, before_));
  EXPECT_TRUE(ReadUntil("\x1b[?1049l", mark));

  mark = output_.size();
  ASSERT_EQ(write(control_pipe[1], "c", 1), 1);
  ASSERT_TRUE(ReadUntil("\x1b[?1049h", mark));
  EXPECT_TRUE(ReadUntil("ciao", output_.find("\x1b[?1049h", mark)));
  EXPECT_TRUE(IsRaw());

  // Stopped from elsewhere (SIGSTOP cannot be caught): continuing still
  // takes the terminal and redraws.
  mark = output_.size();
  pid_t job = tcgetpgrp(master_);
  ASSERT_GT(job, 0);
  ASSERT_EQ(kill(-job, SIGSTOP), 0);
  ASSERT_EQ(poll(&p, 1, kWaitMs), 1) << "the presenter did not stop";
  ASSERT_EQ(read(status_pipe[0], &c, 1), 1);
  ASSERT_EQ(write(control_pipe[1], "c", 1), 1);
  ASSERT_TRUE(ReadUntil("\x1b[?1049h", mark));
  EXPECT_TRUE(ReadUntil("ciao", output_.find("\x1b[?1049h", mark)));

  Type("q");
  EXPECT_EQ(Reported(1), "q");
  int status = 0;
  ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(after, before_));
  close(status_pipe[0]);
  close(control_pipe[1]);
}

// A terminal that goes away ends the program: by SIGHUP, or, where that is
// ignored, cleanly with exit code 0 at the end of input instead of spinning.
TEST_F(TerminalPty, LostTerminalEndsTheProgram) {
  for (bool ignore_hangup : {false, true}) {
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      BecomeTerminalSession();
      if (ignore_hangup) signal(SIGHUP, SIG_IGN);
      RunPresenter(report_write_);
    }
    output_.clear();
    ASSERT_TRUE(ReadUntil("ciao"));
    close(master_);
    master_ = -1;
    int status = 0;
    ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
    pid_ = -1;
    if (ignore_hangup) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
    }
    if (!ignore_hangup) {
      TearDown();
      master_ = slave_ = report_read_ = report_write_ = -1;
      SetUp();
    }
  }
}

}  // namespace
