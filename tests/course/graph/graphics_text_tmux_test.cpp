// Text drawn in graphics mode, in a real terminal without pixel images
// (tmux at 80 x 25): each text stands as characters at its place, where
// `tmux capture-pane` (and so a screen reader, or a student copying it)
// finds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/tmux_session.h"

namespace {

class GraphicsTextTmuxTest : public TmuxSession {
 protected:
  // `count` characters of pane row `row` from column `col` (both from 1).
  std::u32string Cells(int row, int col, int count) {
    std::string line = PaneRow(row);
    std::u32string chars;
    for (std::size_t i = 0; i < line.size();) {
      auto b = static_cast<unsigned char>(line[i]);
      int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t ch = n == 1 ? b : b & (0x7F >> n);
      for (int k = 1; k < n && i + k < line.size(); ++k)
        ch = ch << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
      chars += ch;
      i += n;
    }
    chars.resize(std::max<std::size_t>(chars.size(), 80), U' ');
    return chars.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(count));
  }
};

TEST_F(GraphicsTextTmuxTest, ReadoutsTableCellsAndScaleNumbersAreText) {
  Start(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + GRAPHICS_TEXT_PROGRAM +
        "; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(WaitFor("q1 = 2.50 µC")) << Pane();
  // The readout: pixels 408.. on rows 46..53, so column 52 of row 3.
  EXPECT_EQ(Cells(3, 52, 12), U"q1 = 2.50 µC") << Pane();
  // The table's cells, one row of cells every 20 pixels, between the
  // grid's lines.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      std::u32string cell = {static_cast<char32_t>('A' + c), static_cast<char32_t>('0' + r), U'=',
                             U'6'};
      EXPECT_EQ(Cells(6 + r, 7 + 10 * c, 4), cell) << Pane();
    }
  // The scale numbers under the axis.
  EXPECT_EQ(Cells(24, 11, 1), U"0") << Pane();
  EXPECT_EQ(Cells(24, 42, 2), U"10") << Pane();
  EXPECT_EQ(Cells(24, 74, 2), U"20") << Pane();
  // The vertical label reads upwards in column 6, from row 19 (its first
  // character's pixels are rows 360..367).
  std::u32string column;
  for (int row = 13; row <= 19; ++row) column += Cells(row, 6, 1);
  EXPECT_EQ(column, U")tlov(V") << Pane();
  // The help line on its bar along the bottom edge.
  EXPECT_EQ(Cells(25, 2, 9), U"ESC: Menu") << Pane();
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
