// Graphics mode in real xterm with sixel graphics (as a VT340, on a private
// X server), read back from the X server's pixels: the picture's first 24
// rows arrive pixel for pixel as the frame scaled to xterm's cells, in
// exactly the 16 colours, and stay where they belong; the last row (the
// help line's bar) is text, so that no image reaches the bottom edge and
// nothing scrolls; a changed readout replaces the old one, leaving nothing
// stale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/console/frame_pixels.h"
#include "common/console/video_memory.h"
#include "course/graphics/graphics.h"
#include "tests/course/graphics/graphics_text_scene.h"
#include "tests/xterm_session.h"

namespace {

class GraphicsXtermTest : public XtermSession {
 protected:
  // The scene as this process draws it, scaled to the terminal's cells:
  // the first 24 rows, RGBA.
  std::vector<std::uint8_t> Expected(bool new_readout) {
    std::vector<std::uint8_t> want;
    if (RegisterBGIdriver(&EgaVgaDriverProc) != VGA || RegisterBGIfont(&SmallFontProc) < 0)
      return want;
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    DrawScene();
    if (new_readout)
      DrawReadout(
          "q1 = 3.75 \xE6"
          "C");
    FrameScaler(CellWidth(), CellHeight()).Render(Video(), 0, 0, 80, 24, want);
    CloseGraph();
    return want;
  }

  // The cells of the first 24 rows that differ from `want` by more than
  // the sixel colours' rounding (percentages of 255), as "column,row".
  std::vector<std::string> Differences(const Picture& shown,
                                       const std::vector<std::uint8_t>& want) {
    std::vector<std::string> cells;
    const int cw = CellWidth(), ch = CellHeight(), width = Width();
    for (int r = 0; r < 24; ++r)
      for (int c = 0; c < 80; ++c) {
        bool differs = false;
        for (int y = r * ch; y < (r + 1) * ch && !differs; ++y)
          for (int x = c * cw; x < (c + 1) * cw && !differs; ++x)
            for (int k = 0; k < 3 && !differs; ++k) {
              int got = shown[(static_cast<std::size_t>(y) * width + x) * 3 + k];
              int exp = want[(static_cast<std::size_t>(y) * 80 * cw + x) * 4 + k];
              differs = std::abs(got - exp) > 3;
            }
        if (differs) cells.push_back(std::to_string(c + 1) + "," + std::to_string(r + 1));
      }
    return cells;
  }
  static std::string List(const std::vector<std::string>& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size() && i < 40; ++i) out += cells[i] + " ";
    return out;
  }
};

TEST_F(GraphicsXtermTest, TheFrameArrivesPixelForPixelAndNothingScrolls) {
  Start(GRAPHICS_TEXT_PROGRAM);
  ASSERT_TRUE(WaitForTerminal()) << "xterm did not start";
  ASSERT_EQ(Width() % 80, 0);
  ASSERT_EQ(Height() % 25, 0);
  Picture shown = WaitForDrawing();
  std::vector<std::uint8_t> want = Expected(false);
  ASSERT_FALSE(want.empty());
  std::vector<std::string> wrong = Differences(shown, want);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " cells differ: " << List(wrong);

  // The bottom row is the bar of the help line, as text in its colours:
  // the grey of the bar and the white of the letters, drawn by xterm.
  const int ch = CellHeight(), width = Width();
  int grey = 0, light = 0;
  for (int y = 24 * ch; y < 25 * ch; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &shown[(static_cast<std::size_t>(y) * width + x) * 3];
      grey += p[0] > 40 && p[0] < 130 && p[0] == p[1] && p[1] == p[2];
      light += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  EXPECT_GT(grey, width * ch / 2) << "the bottom row is not the bar";
  EXPECT_GT(light, 0) << "no letters on the bottom row";

  // A new readout: the partial picture lands where it belongs, and
  // nothing of the old value stays.
  Press("x");
  shown = WaitForNewPicture(shown);
  wrong = Differences(shown, Expected(true));
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " cells differ: " << List(wrong);
}

}  // namespace
