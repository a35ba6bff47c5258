// Text drawn in graphics mode, in a real terminal without pixel images
// (tmux at 80 x 25): each text stands as characters at its place, where
// `tmux capture-pane` (and so a screen reader, or a student copying it)
// finds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/tmux_session.h"

namespace {

class GraphicsTextTmuxTest : public TmuxSession {};

TEST_F(GraphicsTextTmuxTest, ReadoutsTableCellsAndScaleNumbersAreText) {
  Start(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + GRAPHICS_TEXT_PROGRAM +
        "; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(WaitFor("q1 = 2.50 µC")) << Pane();
  // The readout: pixels 408.. on rows 46..53, so column 52 of row 3.
  EXPECT_EQ(PaneCells(3, 52, 12), U"q1 = 2.50 µC") << Pane();
  // The table's cells, one row of cells every 20 pixels, between the
  // grid's lines.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      std::u32string cell = {static_cast<char32_t>('A' + c), static_cast<char32_t>('0' + r), U'=',
                             U'6'};
      EXPECT_EQ(PaneCells(6 + r, 7 + 10 * c, 4), cell) << Pane();
    }
  // The scale numbers under the axis.
  EXPECT_EQ(PaneCells(24, 11, 1), U"0") << Pane();
  EXPECT_EQ(PaneCells(24, 42, 2), U"10") << Pane();
  EXPECT_EQ(PaneCells(24, 74, 2), U"20") << Pane();
  // The vertical label reads upwards in column 6, from row 19 (its first
  // character's pixels are rows 360..367).
  std::u32string column;
  for (int row = 13; row <= 19; ++row) column += PaneCells(row, 6, 1);
  EXPECT_EQ(column, U")tlov(V") << Pane();
  // The help line on its bar along the bottom edge.
  EXPECT_EQ(PaneCells(25, 2, 9), U"ESC: Menu") << Pane();
  // The axes, one pixel thick, still show as blocks (the horizontal one
  // in the lower half of its row's cells).
  EXPECT_NE(PaneRow(23).find("▄▄▄▄"), std::string::npos) << Pane();

  // A new value: the old one is gone, not left under the new.
  Keys("x");
  ASSERT_TRUE(WaitFor("q1 = 3.75 µC", "2.50")) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
}

// The terminal is left as found: none of the questions asked of it (the
// pixel protocols' among them) stays behind as the pane's title.
TEST_F(GraphicsTextTmuxTest, ThePaneKeepsItsTitle) {
  Start(std::string("sleep 0.5; env -u DISPLAY -u WAYLAND_DISPLAY ") + GRAPHICS_TEXT_PROGRAM +
        "; echo EXIT=\\$?; sleep 60");
  const std::string before = PaneValue("pane_title");
  ASSERT_TRUE(WaitFor("q1 = 2.50 µC")) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor("q1 = 3.75 µC")) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
  EXPECT_EQ(PaneValue("pane_title"), before);
}

}  // namespace
