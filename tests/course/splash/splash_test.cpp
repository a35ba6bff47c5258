#include "course/splash/splash.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/console/console.h"
#include "common/console/screen_text.h"
#include "common/headless/headless_presenter.h"
#include "course/graphics/graphics.h"
#include "tests/terminal_text_check.h"

namespace {

class SplashTest : public ::testing::Test {
 protected:
  HeadlessPresenter* Start(std::string_view keys) {
    HeadlessPresenter* raw = StartHeadlessConsole(keys);
    EXPECT_GE(RegisterBGIdriver(&EgaVgaDriverProc), 0);
    EXPECT_GE(RegisterBGIfont(&SmallFontProc), 0);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grOk);
    return raw;
  }
  static int LitPixels() {
    int n = 0;
    for (const auto& row : Video().framebuffer)
      for (std::uint8_t px : row) n += px != 0;
    return n;
  }
};

TEST_F(SplashTest, RunsAFewSecondsThenLeavesTextModeToTheCaller) {
  HeadlessPresenter* p = Start("");
  RunSplash();
  EXPECT_GE(p->elapsed_ms(), 2000);
  EXPECT_LE(p->elapsed_ms(), 8000);
  EXPECT_GT(LitPixels(), 1000);  // the title is on the screen
  CloseGraph();
  EXPECT_EQ(Video().mode, VideoMode::kText80x25);
}

TEST_F(SplashTest, AKeyEndsItAtOnceAndIsDropped) {
  HeadlessPresenter* p = Start("{F1}");
  RunSplash();
  EXPECT_LT(p->elapsed_ms(), 2000);
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_FALSE(KeyPressed());  // neither half of the extended key is left
  CloseGraph();
}

// In a terminal's symbols the title and its lines read as words, with no
// block symbols among their letters.
TEST_F(SplashTest, TheTitleReadsAsWordsInATerminal) {
  Start("");  // the last frame stays on the screen
  RunSplash();
  const std::string text = TextRunsScreen(Video());
  EXPECT_NE(text.find("Elettricità"), std::string::npos) << text;
  EXPECT_NE(text.find("Corso interattivo di fisica"), std::string::npos) << text;
  EXPECT_NE(text.find("cariche"), std::string::npos) << text;
  EXPECT_TRUE(TextStandsClearOfSymbols(Video()));
  CloseGraph();
}

// The two spheres carry equal and opposite charges, so the picture gives
// them the same number of field lines: counted where the lines (or an
// electron running on one) cross a circle around each sphere.
TEST_F(SplashTest, BothChargesHaveTheSameNumberOfFieldLines) {
  Start("{F1}");  // the first frame stays on the screen
  RunSplash();
  auto lines_around = [](int cx, int cy) {
    constexpr int kRadius = 40, kSamples = 1440;
    auto on_line = [&](int i) {
      double a = 2 * M_PI * i / kSamples;
      int x = static_cast<int>(std::lround(cx + kRadius * std::cos(a)));
      int y = static_cast<int>(std::lround(cy - kRadius * std::sin(a)));
      std::uint8_t px = Video().framebuffer[y][x];
      return px == Cyan || px == Yellow;
    };
    int runs = 0;
    for (int i = 0; i < kSamples; ++i)
      if (on_line(i) && !on_line((i + kSamples - 1) % kSamples)) ++runs;
    return runs;
  };
  int plus = lines_around(150, 315), minus = lines_around(490, 315);
  EXPECT_EQ(plus, 14);
  EXPECT_EQ(minus, plus);
  CloseGraph();
}

}  // namespace
