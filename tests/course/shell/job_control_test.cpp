// Ctrl-Z and `fg` on the course as a student starts it: `make run` from an
// interactive shell, so that the course shares its job with make (and, the
// same way, with a shell script that waits for it). Each round stops the
// job, looks at the terminal the shell got back (its own settings, the main
// screen, the course stopped), brings the job back and sees the course
// drawn again in raw mode and answering keys.
#include <fcntl.h>
#include <termios.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "tmux_course.h"

namespace {

constexpr int kRounds = 4;

class JobControlTest : public TmuxCourse {
 protected:
  void SetUp() override {
    TmuxCourse::SetUp();
    for (const char* name : {"course", "Testo.ovr", "Test.exe", "testo2.txt"}) FromRunFolder(name);
    WriteRunMakefile();
  }

  // The project's own `run` rule, pointed at the test's folder.
  void WriteRunMakefile() {
    std::ifstream in(std::string(SOURCE_ROOT) + "/Makefile");
    std::string line, recipe;
    bool in_rule = false;
    while (std::getline(in, line)) {
      if (line.rfind("run:", 0) == 0) {
        in_rule = true;
        continue;
      }
      if (!in_rule) continue;
      if (line.empty() || line[0] != '\t') break;
      for (std::size_t at; (at = line.find("$(BUILD)/dist")) != std::string::npos;)
        line.replace(at, std::strlen("$(BUILD)/dist"), dir_.string());
      recipe += line + "\n";
    }
    ASSERT_NE(recipe.find("./course"), std::string::npos) << recipe;
    std::ofstream(Path("Makefile")) << "run:\n" << recipe;
  }

  bool PaneSettings(termios& settings) {
    std::string tty = PaneValue("pane_tty");
    int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    bool ok = tcgetattr(fd, &settings) == 0;
    ::close(fd);
    return ok;
  }
  static bool Same(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
  }
  static bool Raw(const termios& t) { return (t.c_lflag & (ICANON | ECHO)) == 0; }

  // Waits until `done` holds, at most `seconds`.
  template <typename Condition>
  static bool Eventually(Condition done, int seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  void StopAndContinue(const std::string& command) {
    // An interactive shell with job control and without line editing, so
    // that at its prompt the terminal has the settings the course found.
    Start(
        "exec env -u DISPLAY -u WAYLAND_DISPLAY PS1=PROMPT: bash --norc --noprofile --noediting "
        "-i");
    ASSERT_TRUE(WaitFor("PROMPT:")) << Pane();
    termios shell{};
    ASSERT_TRUE(PaneSettings(shell));
    ASSERT_FALSE(Raw(shell));
    Keys("'" + command + "' Enter");
    ASSERT_TRUE(WaitFor("Tabrelli - Voltaria - Quarnel", 20)) << Pane();
    Keys("x");
    ASSERT_TRUE(WaitFor("Menu principale")) << Pane();
    std::vector<pid_t> course = ProcessesNamed(dir_, "course");
    ASSERT_EQ(course.size(), 1u);
    pid_t pid = course[0];

    for (int round = 1; round <= kRounds; ++round) {
      SCOPED_TRACE(round);
      Keys("C-z");
      ASSERT_TRUE(Eventually([&] { return ProcessState(pid) == 'T'; })) << ProcessState(pid);
      ASSERT_TRUE(Eventually([&] { return PaneValue("alternate_on") == "0"; }));
      termios stopped{};
      ASSERT_TRUE(Eventually([&] { return PaneSettings(stopped) && Same(stopped, shell); }));
      // The shell answers at once. (Its notice of the stop may have gone to
      // the alternate screen, when the shell was quicker than the course
      // in leaving it.)
      std::string alive = "ALIVE-" + std::to_string(round);
      Keys("'echo " + alive + "' Enter");
      ASSERT_TRUE(WaitFor(alive + "\nPROMPT:", "Menu principale")) << Pane();

      Keys("fg Enter");
      ASSERT_TRUE(WaitFor("Menu principale", "PROMPT:")) << Pane();
      EXPECT_EQ(PaneValue("alternate_on"), "1");
      termios running{};
      ASSERT_TRUE(Eventually([&] { return PaneSettings(running) && Raw(running); }));
      // Alive and reading keys: the help page, and back.
      Keys("F1");
      ASSERT_TRUE(WaitFor("COME SI USA IL CORSO")) << Pane();
      EXPECT_NE(Pane().find("premi Ctrl-C tre volte"), std::string::npos) << Pane();
      Keys("x");
      ASSERT_TRUE(WaitFor("Menu principale", "COME SI USA")) << Pane();
      char state = ProcessState(pid);
      EXPECT_TRUE(state == 'S' || state == 'R') << state;
    }
    Keys("0");
    ASSERT_TRUE(WaitFor("PROMPT:", "Menu principale")) << Pane();
    termios after{};
    ASSERT_TRUE(Eventually([&] { return PaneSettings(after) && Same(after, shell); }));
    EXPECT_EQ(PaneValue("alternate_on"), "0");
    EXPECT_TRUE(Eventually([&] { return ProcessesNamed(dir_, "course").empty(); }));
  }
};

TEST_F(JobControlTest, CtrlZAndFgUnderMakeRun) {
  StopAndContinue("make run");
}

TEST_F(JobControlTest, CtrlZAndFgUnderAShellThatWaitsForTheCourse) {
  StopAndContinue("sh -c \"./course; echo ENDED\"");
}

}  // namespace
