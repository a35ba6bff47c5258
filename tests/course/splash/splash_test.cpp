#include "course/splash/splash.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "common/headless_presenter.h"
#include "course/graph/graph.h"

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

}  // namespace
