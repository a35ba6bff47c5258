// Every signal whose usual effect ends a program, sent to the real programs
// in a terminal one by one: the program gives the terminal back (its
// settings from before the start, the main screen) and then ends by that
// signal, with the status the shell expects. While the course runs the quiz
// as its child, the child ends with it.
#include <csignal>
#include <filesystem>
#include <string>

#include "tests/pty_program.h"
#include "tests/tmux_session.h"

namespace {

struct SignalCase {
  int sig;
  const char* name;
};

const SignalCase kEndSignals[] = {
    {SIGTERM, "SIGTERM"},     {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
    {SIGPIPE, "SIGPIPE"},     {SIGALRM, "SIGALRM"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
    {SIGTRAP, "SIGTRAP"},     {SIGSYS, "SIGSYS"},   {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"},
    {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGIO, "SIGIO"},     {SIGPWR, "SIGPWR"},
    {SIGSTKFLT, "SIGSTKFLT"}, {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},       {SIGABRT, "SIGABRT"}, {0, "SIGRTMIN"},      {-1, "SIGRTMAX"},
};

int Number(const SignalCase& c) {
  return c.sig == 0 ? SIGRTMIN : c.sig == -1 ? SIGRTMAX : c.sig;
}

class EndSignalsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "signals_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* name : {"course", "Testo.ovr", "Test.exe", "testo2.txt"})
      std::filesystem::copy_file(std::filesystem::path(DIST_DIR) / name, dir_ / name);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Sends `sig` once the program shows `shown`; expects the terminal back
  // and the program ended by the signal, and no process of it left.
  void ExpectEndBy(PtyProgram& program, const std::string& shown, int sig) {
    ASSERT_TRUE(program.ReadUntil(shown)) << program.output();
    ASSERT_TRUE(program.Raw());
    ASSERT_TRUE(program.AlternateScreen());
    ASSERT_TRUE(program.Signal(sig));
    int status = program.WaitEnd();
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << std::hex << status;
    EXPECT_TRUE(program.SettingsAsBefore());
    EXPECT_FALSE(program.AlternateScreen());
    int left = -1;
    for (int i = 0; i < 200 && left != 0; ++i) {
      left = ProcessesIn(dir_);
      if (left != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(left, 0) << "a process was left running";
  }

  std::filesystem::path dir_;
};

TEST_F(EndSignalsTest, EachSignalGivesTheQuizsTerminalBackAndEndsTheQuiz) {
  for (const SignalCase& c : kEndSignals) {
    SCOPED_TRACE(c.name);
    PtyProgram quiz;
    ASSERT_TRUE(quiz.Start(dir_.string(), "./Test.exe"));
    ExpectEndBy(quiz, "TEST FINALE", Number(c));
  }
}

// The course while the quiz runs as its child: both end, the terminal is
// given back. SIGKILL cannot be caught: the terminal stays as it was, but
// the child still ends.
TEST_F(EndSignalsTest, TheCourseEndedWhileTheQuizRunsEndsTheQuizToo) {
  const SignalCase cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},   {SIGUSR1, "SIGUSR1"},
                              {SIGALRM, "SIGALRM"}, {SIGSEGV, "SIGSEGV"}, {0, "SIGRTMIN"}};
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    PtyProgram course;
    ASSERT_TRUE(course.Start(dir_.string(), "./course"));
    ASSERT_TRUE(course.ReadUntil("Tabrelli")) << course.output();
    course.Type("x");
    ASSERT_TRUE(course.ReadUntil("Menu principale")) << course.output();
    course.Type("3");
    ExpectEndBy(course, "TEST FINALE", Number(c));
  }
  PtyProgram course;
  ASSERT_TRUE(course.Start(dir_.string(), "./course"));
  ASSERT_TRUE(course.ReadUntil("Tabrelli")) << course.output();
  course.Type("x");
  ASSERT_TRUE(course.ReadUntil("Menu principale")) << course.output();
  course.Type("3");
  ASSERT_TRUE(course.ReadUntil("TEST FINALE")) << course.output();
  ASSERT_EQ(ProcessesIn(dir_), 2);
  ASSERT_TRUE(course.Signal(SIGKILL));
  int status = course.WaitEnd();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  int left = -1;
  for (int i = 0; i < 200 && left != 0; ++i) {
    left = ProcessesIn(dir_);
    if (left != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(left, 0) << "the quiz outlived the course";
}

}  // namespace
