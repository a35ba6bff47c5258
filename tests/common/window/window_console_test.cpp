// The window under the console library: closing the window while the
// program reads a key ends it with exit code 0, the console giving the
// screen back on the way out.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "common/choice/presenter_choice.h"
#include "common/console/console.h"
#include "common/console/exec.h"
#include "common/runtime/runtime.h"
#include "common/window/window_presenter.h"
#include "tests/common/window/window_xvfb.h"
#include "tests/tmux_session.h"

namespace {

TEST(WindowConsole, ClosingTheWindowDuringAReadEndsWithCodeZero) {
  XServer server(1024, 768, 24);
  ASSERT_TRUE(server.ok()) << server.error();
  EXPECT_EXIT(
      {
        ::alarm(20);
        InitConsole(WindowPresenter::Open());
        // SDL's event queue is there once SDL has the window.
        auto* presenter = dynamic_cast<WindowPresenter*>(CurrentPresenter());
        if (presenter == nullptr || presenter->window() == nullptr) std::_Exit(3);
        TextColor(14);
        Write("Chiudere la finestra");
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&close);
        ReadKey();
        std::_Exit(5);
      },
      testing::ExitedWithCode(0), "");
}

TEST(WindowConsole, ClosingTheWindowWhileAChildRunsEndsBothWithCodeZero) {
  XServer server(1024, 768, 24);
  ASSERT_TRUE(server.ok()) << server.error();
  char tmpl[] = "/tmp/winchildXXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  std::filesystem::copy_file(EXEC_CHILD, dir / "Child.exe");
  EXPECT_EXIT(
      {
        ::alarm(20);
        std::filesystem::current_path(dir);
        StartConsole(WindowPresenter::Open());
        // SDL's event queue is there once SDL has the window.
        auto* presenter = dynamic_cast<WindowPresenter*>(CurrentPresenter());
        if (presenter == nullptr || presenter->window() == nullptr) std::_Exit(3);
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&close);
        ExecProgram("Child.exe", " ");  // the child waits for a key that never comes
        std::_Exit(5);
      },
      testing::ExitedWithCode(0), "");
  // The child was ended too: no process is left in its folder.
  EXPECT_EQ(ProcessesIn(dir), 0);
  std::filesystem::remove_all(dir);
}

TEST(WindowConsole, RunTimeErrorIsShownInTheWindowUntilAKey) {
  XServer server(1024, 768, 24);
  ASSERT_TRUE(server.ok()) << server.error();
  EXPECT_EXIT(
      {
        ::alarm(20);
        std::fflush(stdout);
        dup2(2, 1);
        InitConsole(WindowPresenter::Open());
        // SDL's event queue is there once SDL has the window.
        auto* presenter = dynamic_cast<WindowPresenter*>(CurrentPresenter());
        if (presenter == nullptr || presenter->window() == nullptr) std::_Exit(3);
        Write("testo");
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_SPACE;
        key.key.keysym.scancode = SDL_SCANCODE_SPACE;
        SDL_PushEvent(&key);
        RunError(100);
      },
      testing::ExitedWithCode(100), "Runtime error 100 at ");
}

TEST(WindowConsole, RunTimeErrorScreenKeepsTheTextAndShowsTheMessageBelow) {
  static VideoMemory video, shown;
  ResetTextMode(video);
  video.cells[0][0] = TextCell{'A', 0x1E};
  ComposeRunErrorScreen(video, "Runtime error 2 at 0000:1A2B.", shown);
  EXPECT_EQ(shown.cells[0][0].ch, 'A');
  EXPECT_EQ(shown.cells[0][0].attr, 0x1E);
  std::string bottom;
  for (const TextCell& c : shown.cells[24]) bottom += static_cast<char>(c.ch);
  EXPECT_NE(bottom.find("Runtime error 2 at 0000:1A2B."), std::string::npos) << bottom;
  EXPECT_EQ(shown.cells[24][0].attr, 0x4F);
  video.mode = VideoMode::kGraphics640;  // after graphics the text screen is blank
  ComposeRunErrorScreen(video, "x", shown);
  EXPECT_EQ(shown.cells[0][0].ch, ' ');
}

// A window program ended by a signal while its child runs: the child ends
// too.
TEST(WindowConsole, TheChildEndsWithItsParentEndedByASignal) {
  XServer server(1024, 768, 24);
  ASSERT_TRUE(server.ok()) << server.error();
  char tmpl[] = "/tmp/winsignalXXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  std::filesystem::copy_file(EXEC_CHILD, dir / "Child.exe");
  std::filesystem::copy_file(EXEC_PARENT, dir / "Parent.exe");
  for (int sig : {SIGTERM, SIGUSR1, SIGKILL}) {
    SCOPED_TRACE(sig);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::chdir(dir.c_str());
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::execl("./Parent.exe", "./Parent.exe", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    bool child = false;
    for (int i = 0; i < 400 && !child; ++i) {
      child = !ProcessesNamed(dir, "Child.exe").empty();
      if (!child) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(child);
    ASSERT_EQ(::kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    int left = -1;
    for (int i = 0; i < 200 && left != 0; ++i) {
      left = ProcessesIn(dir);
      if (left != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(left, 0);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
