// Text drawn in graphics mode kept as text runs, and the terminal's picture
// of graphics mode made from the tiles and the runs.
#include <gtest/gtest.h>
#include <sixel.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/console/screen_text.h"
#include "common/console/video_memory.h"
#include "common/terminal/chafa_library.h"
#include "common/terminal/term_graphics.h"
#include "course/graphics/graphics.h"

namespace {

bool MapsChafa() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libchafa") != std::string::npos) return true;
  return false;
}

// Line `row` (1-based) of the text runs laid out on 80 x 25 cells.
std::string RunsRow(int row) {
  std::string all = TextRunsScreen(Video());
  std::size_t start = 0;
  for (int i = 1; i < row; ++i) start = all.find('\n', start) + 1;
  return all.substr(start, all.find('\n', start) - start);
}

class TextRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterBGIdriver(&EgaVgaDriverProc), VGA);
    ASSERT_EQ(RegisterBGIfont(&SmallFontProc), SmallFont);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
  }
  void TearDown() override { CloseGraph(); }
};

TEST_F(TextRunsTest, TextLandsOnTheCellsUnderIt) {
  // Row 100 to 107: its middle lies in tile row 5 (96 .. 114).
  OutTextXY(16, 100, "12.5 V");
  EXPECT_EQ(RunsRow(6), "  12.5 V");
  // Justified to the right of x = 639 and to the bottom of y = 479.
  SetTextJustify(RightText, BottomText);
  OutTextXY(639, 479, "ESC");
  EXPECT_EQ(RunsRow(25), std::string(77, ' ') + "ESC");
  // Twice the bitmap font, and the stroked font: one cell a character,
  // the blanks between words kept, centred on the text's box, so that the
  // letters stand together as words.
  SetTextJustify(LeftText, TopText);
  SetTextStyle(DefaultFont, HorizDir, 2);
  OutTextXY(0, 200, "AB");
  EXPECT_EQ(RunsRow(11), " AB");
  OutTextXY(160, 240, "Corso di fisica");  // 240 pixels, centred on column 35
  EXPECT_EQ(RunsRow(13), std::string(28, ' ') + "Corso di fisica");
  SetTextStyle(SmallFont, HorizDir, 4);
  OutTextXY(320, 300, "mA");
  EXPECT_EQ(RunsRow(16).substr(40), "mA");
  OutTextXY(200, 340, " cariche  campi ");
  EXPECT_NE(RunsRow(18).find("cariche  campi"), std::string::npos) << RunsRow(18);
  // Vertical text reads upwards, one row a character.
  SetTextStyle(DefaultFont, VertDir, 1);
  OutTextXY(0, 400, "Volt");  // rows 400 .. 431, "V" at the bottom
  EXPECT_EQ(RunsRow(23).substr(0, 1), "V");
  EXPECT_EQ(RunsRow(20).substr(0, 1), "t");
}

TEST_F(TextRunsTest, LinesCloserThanTheRowsEachKeepARow) {
  // Sixteen lines 18 pixels apart, as a table's rows, from y = 84: the
  // 480 pixels hold 25 rows of 19.2, so two of the lines meet in one row;
  // the lower moves to the row below and the lines under it follow.
  for (int line = 0; line < 16; ++line)
    OutTextXY(40, 84 + 18 * line, ("riga " + std::to_string(line)).c_str());
  std::vector<std::string> found;
  for (int row = 1; row <= 25; ++row) {
    std::string text = RunsRow(row);
    if (!text.empty()) found.push_back(text.substr(5));
  }
  ASSERT_EQ(found.size(), 16u) << TextRunsScreen(Video());
  for (int line = 0; line < 16; ++line)
    EXPECT_EQ(found[line], "riga " + std::to_string(line)) << TextRunsScreen(Video());
  // Text written over text on the same pixel rows still replaces it; lines
  // 10 pixels apart each get a row; the last row has none below it, and
  // there the later text wins.
  ClearDevice();
  OutTextXY(40, 100, "vecchio");
  OutTextXY(40, 100, "nuovo  ");
  EXPECT_EQ(RunsRow(6), "     nuovo");
  OutTextXY(0, 0, "prima");
  OutTextXY(0, 10, "dopo");
  OutTextXY(0, 20, "terza");
  EXPECT_EQ(RunsRow(1), "prima");
  EXPECT_EQ(RunsRow(2), "dopo");
  EXPECT_EQ(RunsRow(3), "terza");
  OutTextXY(0, 462, "alto");
  OutTextXY(0, 471, "basso");
  EXPECT_EQ(RunsRow(25), "basso");
}

TEST_F(TextRunsTest, FillingOverTextTakesItAwayAndAnImagePutBringsItBack) {
  OutTextXY(100, 50, "Carica");
  OutTextXY(100, 150, "Massa");
  // A line across a text leaves it; a bar over it takes it away.
  Line(0, 54, 639, 54);
  EXPECT_NE(RunsRow(3).find("Carica"), std::string::npos);
  // A bar that only grazes the box (one row of eight) leaves it too.
  SetFillStyle(SolidFill, 0);
  Bar(90, 157, 200, 170);
  EXPECT_NE(RunsRow(9).find("Massa"), std::string::npos);
  // A menu saves what lies under it, covers it, and puts it back.
  std::vector<std::uint8_t> saved(ImageSize(90, 40, 200, 60));
  GetImage(90, 40, 200, 60, saved.data());
  Bar(90, 40, 200, 60);
  EXPECT_EQ(RunsRow(3), "");
  OutTextXY(95, 45, "Menu");
  PutImage(90, 40, saved.data(), CopyPut);
  EXPECT_EQ(RunsRow(3).find("Menu"), std::string::npos);
  EXPECT_NE(RunsRow(3).find("Carica"), std::string::npos);
  ClearDevice();
  EXPECT_EQ(TextRunsScreen(Video()), std::string(24, '\n'));
}

TEST_F(TextRunsTest, SymbolsCarryTheTextAndRedrawOnlyChangedTiles) {
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 639, 479);
  SetColor(14);
  OutTextXY(80, 96, "V = 1.5 V");
  TermGraphics graphics(TermGraphicsChoice{TermGraphicsMode::kQuadrants, false});
  TermGrid grid;
  grid.cols = 80;
  grid.rows = 25;
  grid.cells.assign(80 * 25, TermCell{});
  graphics.ComposeSymbols(Video(), grid);
  EXPECT_EQ(graphics.tiles_redrawn(), 80 * 25);
  // Yellow characters on the blue under them.
  EXPECT_EQ(grid.at(10, 5), MakeTermCell(U'V', 14, 1, false));
  EXPECT_EQ(grid.at(14, 5), MakeTermCell(U'1', 14, 1, false));
  EXPECT_EQ(grid.at(40, 20), MakeTermCell(U' ', 1, 1, false));
  // One readout changes: only its tiles are drawn again.
  Video().Touch();
  SetFillStyle(SolidFill, 1);
  Bar(120, 96, 160, 103);
  OutTextXY(120, 96, "2.0");
  Video().Touch();
  graphics.ComposeSymbols(Video(), grid);
  EXPECT_LE(graphics.tiles_redrawn(), 6);
  EXPECT_EQ(grid.at(15, 5), MakeTermCell(U'2', 14, 1, false));
  Video().Touch();
  graphics.ComposeSymbols(Video(), grid);
  EXPECT_EQ(graphics.tiles_redrawn(), 0);
}

// Symbols and sixel images are made without libchafa: the same cells with
// it and without it, the text readable over them; libchafa is opened by
// the first kitty picture, and without it kitty gives way to symbols.
TEST_F(TextRunsTest, PicturesWithAndWithoutChafa) {
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 639, 479);
  SetFillStyle(SolidFill, 4);
  Bar(0, 0, 319, 239);
  SetColor(15);
  Line(324, 300, 324, 479);  // the right half of column 40's tiles
  SetColor(14);
  OutTextXY(400, 96, "V = 1.5 V");
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "without libchafa" : "with libchafa");
    RefuseChafaForTest(refused);
    TermGraphics graphics(TermGraphicsChoice{TermGraphicsMode::kQuadrants, false});
    TermGrid grid;
    grid.cols = 80;
    grid.rows = 25;
    grid.cells.assign(80 * 25, TermCell{});
    Video().Touch();
    graphics.ComposeSymbols(Video(), grid);
    EXPECT_EQ(grid.at(50, 5), MakeTermCell(U'V', 14, 1, false));
    EXPECT_EQ(grid.at(54, 5), MakeTermCell(U'1', 14, 1, false));
    EXPECT_EQ(grid.at(10, 2), MakeTermCell(U' ', 4, 4, false));
    EXPECT_EQ(grid.at(60, 20), MakeTermCell(U' ', 1, 1, false));
    EXPECT_EQ(grid.at(40, 20), MakeTermCell(U'\u2590', 15, 1, false));
    if (!refused) {
      EXPECT_FALSE(MapsChafa()) << "symbols need no libchafa";
    }
    TermGraphics kitty(TermGraphicsChoice{TermGraphicsMode::kKitty, true}, 6, 12);
    kitty.Open();
    EXPECT_EQ(IsPixelMode(kitty.choice().mode), !refused);
    if (!refused) {
      EXPECT_TRUE(MapsChafa());
    }
    std::string out;
    if (refused) {
      EXPECT_TRUE(kitty.choice().true_color);
      EXPECT_FALSE(kitty.RenderPixels(Video(), out));
      EXPECT_TRUE(out.empty());
    }
    TermGraphics sixel(TermGraphicsChoice{TermGraphicsMode::kSixel, true}, 6, 12);
    sixel.Open();
    EXPECT_TRUE(sixel.RenderPixels(Video(), out));
    EXPECT_NE(out.find("\x1bP0;1;0q"), std::string::npos);
  }
  RefuseChafaForTest(false);
}

// Threads and thin lines stand in the text in every symbol mode (where a
// line fills all the parts of a cell, as in half blocks, it is drawn as a
// line character instead of a cell of its colour), as one cell along each
// row they cross.
TEST_F(TextRunsTest, ThinLinesStandInTheTextInEveryMode) {
  SetColor(White);
  Line(100, 100, 140, 300);  // a pendulum's thread, steep
  Line(300, 100, 420, 160);  // a slanting line
  for (TermGraphicsMode mode :
       {TermGraphicsMode::kHalfBlocks, TermGraphicsMode::kQuadrants, TermGraphicsMode::kSextants}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TermGraphics graphics(TermGraphicsChoice{mode, false});
    TermGrid grid;
    grid.cols = 80;
    grid.rows = 25;
    grid.cells.assign(80 * 25, TermCell{});
    Video().Touch();
    graphics.ComposeSymbols(Video(), grid);
    for (int row = 6; row <= 14; ++row) {
      int drawn = 0;
      for (int col = 12; col <= 17; ++col) {
        const TermCell& cell = grid.at(col, row);
        drawn += cell.ch != U' ' && cell.fg == 15;
        EXPECT_FALSE(cell.ch == U' ' && cell.bg == 15) << "a cell filled by the line, row " << row;
      }
      EXPECT_GE(drawn, 1) << "row " << row;
    }
    if (mode == TermGraphicsMode::kHalfBlocks) {
      int lines = 0;
      for (int row = 6; row <= 14; ++row)
        for (int col = 12; col <= 17; ++col) lines += grid.at(col, row).ch == U'\u2502';
      EXPECT_GE(lines, 3);
      std::u32string slant;
      for (int col = 37; col <= 52; ++col) slant += grid.at(col, 6).ch;
      EXPECT_NE(slant.find_first_of(U"\u2572\u2500"), std::u32string::npos);
    }
  }
}

// The sixel bytes decode to the frame scaled to the terminal's cells, the
// first 24 rows only (the last is symbols), each pixel in its own colour of
// the 16, at the exact size: a height that is not a whole number of sixel
// bands is not resampled, the rest of the last band stays transparent.
TEST_F(TextRunsTest, SixelImagesDecodeToTheFrameExactly) {
  for (int c = 0; c < 16; ++c) {
    SetFillStyle(SolidFill, c);
    Bar(c * 40, 0, c * 40 + 39, 479);
  }
  SetColor(15);
  Line(0, 100, 639, 100);
  for (int cell_h : {12, 13, 20}) {
    SCOPED_TRACE("cells of 6 x " + std::to_string(cell_h));
    constexpr int kCellW = 6;
    Video().Touch();
    TermGraphics graphics(TermGraphicsChoice{TermGraphicsMode::kSixel, false}, kCellW, cell_h);
    std::string out;
    ASSERT_TRUE(graphics.RenderPixels(Video(), out));
    ASSERT_EQ(out.rfind("\x1b[1;1H", 0), 0u);
    std::size_t start = out.find("\x1bP");
    ASSERT_NE(start, std::string::npos);
    std::size_t end = out.find("\x1b\\", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(out.find("\x1bP", end), std::string::npos) << "one image";
    std::string sixel = out.substr(start, end + 2 - start);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width = 0, height = 0, ncolors = 0;
    ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                               static_cast<int>(sixel.size()), &pixels, &width, &height, &palette,
                               &ncolors, nullptr),
              SIXEL_OK);
    EXPECT_EQ(width, 80 * kCellW);
    // Never more than the 24 rows, never less: the last band's rest (if
    // any) is decoded as rows of nothing drawn, past the picture.
    EXPECT_GE(height, 24 * cell_h);
    EXPECT_LT(height, 24 * cell_h + 6);
    FrameScaler scaler(kCellW, cell_h);
    std::vector<std::uint8_t> want;
    scaler.Render(Video(), 0, 0, 80, 24, want);
    int wrong = 0;
    for (int y = 0; y < std::min(height, 24 * cell_h); ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned char* c = palette + 3 * pixels[y * width + x];
        const std::uint8_t* w = &want[(static_cast<std::size_t>(y) * width + x) * 4];
        if (std::abs(c[0] - w[0]) > 3 || std::abs(c[1] - w[1]) > 3 || std::abs(c[2] - w[2]) > 3)
          ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    free(pixels);
    free(palette);
    // Nothing changed: nothing is sent.
    out.clear();
    EXPECT_FALSE(graphics.RenderPixels(Video(), out));
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
