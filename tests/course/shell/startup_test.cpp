// The course program's start-up and its main-menu loop.
#include "course/shell/startup.h"

#include <filesystem>
#include <fstream>

#include "course/modules/entries.h"
#include "course/shell/overlay.h"
#include "shell_fixture.h"

namespace {

class StartupTest : public ShellTest {
 protected:
  // Runs the program on a headless screen whose cell under the cursor has
  // the attribute `start_attr`.
  void Run(std::uint8_t start_attr = 0x07) {
    ResetTextMode(Video());
    Video().cells[0][0].attr = start_attr;
    auto presenter = std::make_unique<HeadlessPresenter>("");
    Fakes.presenter = presenter.get();
    RunCourse(std::move(presenter));
  }
  static std::string Contents(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
  }
};

std::string Blank() {
  return std::string(24, '\n');
}

TEST_F(StartupTest, ShowsLoadingRunsTheSplashThenTheOpening) {
  WriteProgram("Kelvatro.exe");
  StartupFlag1 = 5;
  Reader.HistoryTop = 9;
  Run(0x1E);
  EXPECT_EQ(Fakes.calls, (std::vector<std::string>{"ShowOpening", "MainMenu"}));
  // "LOADING..." at column 30 of row 10 in the colours found at the start,
  // on a screen cleared in them; 2000 ms later the splash program, with a
  // command line of one blank (no argument), then the opening.
  EXPECT_EQ(Fakes.screen_at_opening,
            std::string(9, '\n') + std::string(29, ' ') + "LOADING..." + std::string(15, '\n'));
  EXPECT_EQ(Fakes.loading_attr, 0x1E);
  EXPECT_EQ(Fakes.cleared_attr, 0x1E);
  EXPECT_EQ(Fakes.elapsed_at_opening, 2000);
  EXPECT_TRUE(Fakes.splash_ran_before_opening);
  EXPECT_EQ(Contents("Kelvatro.exe.ran"), "0");
  EXPECT_FALSE(CheckBreak);
  EXPECT_EQ(StartupFlag0, 0);
  EXPECT_EQ(StartupFlag1, 1);
  EXPECT_EQ(OvrGetBuf(), 50000);
  // The reader state is set up, and the menu sees attribute 11.
  EXPECT_EQ(Reader.HistoryTop, 1);
  EXPECT_EQ(Fakes.attr_at_menu, std::vector<std::uint8_t>{11});
  // The last thing done to the screen: clearing it.
  EXPECT_EQ(ScreenText(Video()), Blank());
}

TEST_F(StartupTest, WithoutTheSplashProgramTheOpeningFollowsTheWait) {
  Run();
  EXPECT_EQ(Fakes.calls.front(), "ShowOpening");
  EXPECT_EQ(Fakes.elapsed_at_opening, 2000);
  EXPECT_FALSE(Fakes.splash_ran_before_opening);
}

TEST_F(StartupTest, TheMenuLoopRunsTheReaderAndTheQuizAndClearsAfterEachPass) {
  WriteProgram("Test.exe");
  WriteCourseText({"&", "INDICE", "Fine: #0#", "$"});
  // "7" does nothing; "3" runs the quiz; "1" the reader, left through the
  // link "0" (Ctrl-C on the way is an ordinary key); then "0".
  Fakes.menu_choices = "7310";
  Fakes.menu_keys = {"", "", "{Ctrl-C}{Down}{Enter}", ""};
  Run();
  EXPECT_EQ(Fakes.calls, (std::vector<std::string>{"ShowOpening", "MainMenu", "MainMenu",
                                                   "MainMenu", "ShowReaderFrame", "MainMenu"}));
  EXPECT_EQ(Contents("Test.exe.ran"), "0");
  EXPECT_EQ(Fakes.presenter->keys_left(), 0u);
  // At every menu after the first: section mode off, the whole screen the
  // window, and nothing left on it.
  ASSERT_EQ(Fakes.screens_at_menu.size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(Fakes.section_mode_at_menu[i]);
    EXPECT_TRUE(Fakes.full_window_at_menu[i]);
    EXPECT_EQ(Fakes.screens_at_menu[i], Blank());
  }
  EXPECT_EQ(ScreenText(Video()), Blank());
}

}  // namespace
