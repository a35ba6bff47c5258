#include <gtest/gtest.h>

#include <string>

#include "common/console/video_memory.h"
#include "course/graphics/graphics.h"
#include "course/graphics/graphics_fonts.h"
#include "tests/course/graphics/reference_image.h"

namespace {

int Px(int x, int y) {
  return Video().framebuffer[y][x];
}

// The smallest screen rectangle holding every pixel that is not 0.
struct Box {
  int x1 = 10000, y1 = 10000, x2 = -1, y2 = -1;
  bool operator==(const Box&) const = default;
};
Box Ink() {
  Box b;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (Px(x, y)) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
      }
  return b;
}
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBGIdriver(&EgaVgaDriverProc);
    RegisterBGIfont(&SmallFontProc);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
  }
  void TearDown() override { CloseGraph(); }
};

TEST_F(TextTest, TheDefaultFontIsEightByEightTimesTheMagnification) {
  EXPECT_EQ(TextWidth("M"), 8);
  EXPECT_EQ(TextHeight("M"), 8);
  EXPECT_EQ(TextWidth("Menu"), 32);
  EXPECT_EQ(TextWidth(""), 0);
  SetTextStyle(DefaultFont, HorizDir, 3);
  EXPECT_EQ(TextWidth("Menu"), 96);
  EXPECT_EQ(TextHeight("Menu"), 24);
  SetTextStyle(DefaultFont, VertDir, 12);  // sizes stop at 10
  EXPECT_EQ(TextWidth("M"), 80);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.direction, VertDir);
  EXPECT_EQ(t.char_size, 10);
  SetTextStyle(TriplexFont, HorizDir, 1);  // not linked in: refused
  EXPECT_EQ(GraphResult(), grFontNotFound);
  GetTextSettings(t);
  EXPECT_EQ(t.font, DefaultFont);
}

TEST_F(TextTest, BitmapGlyphsAreDrawnBitForBitInTheCurrentColour) {
  SetColor(LightRed);
  const std::string codes = "A\x82\xDA\x10";  // a letter, an accented one, a box corner, an arrow
  OutTextXY(10, 20, codes);
  SetTextStyle(DefaultFont, HorizDir, 2);
  OutTextXY(100, 100, codes);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::uint8_t* glyph = kGlyphs8x8[static_cast<std::uint8_t>(codes[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        int want = (glyph[row] & (0x80 >> col)) ? LightRed : 0;
        int x = 10 + 8 * static_cast<int>(i) + col;
        ASSERT_EQ(Px(x, 20 + row), want) << "code " << int(std::uint8_t(codes[i]));
        int x2 = 100 + 16 * static_cast<int>(i) + 2 * col, y2 = 100 + 2 * row;
        ASSERT_EQ(Px(x2, y2), want);
        ASSERT_EQ(Px(x2 + 1, y2 + 1), want);
      }
  }
}

TEST_F(TextTest, EveryCodePageCharacterHasABitmapGlyph) {
  // Only the blanks (0, 32 and 255) are empty.
  for (int code = 0; code < 256; ++code) {
    int bits = 0;
    for (int row = 0; row < 8; ++row) bits += kGlyphs8x8[code][row] != 0;
    bool blank = code == 0 || code == 32 || code == 255;
    EXPECT_EQ(bits == 0, blank) << "code " << code;
  }
  // The epsilon is a small one, with no bar across its width (which would
  // read as the euro sign).
  for (int row = 0; row < 8; ++row) EXPECT_NE(kGlyphs8x8[0xEE][row], 0x7E) << row;
  EXPECT_EQ(kGlyphs8x8[0xEE][0] | kGlyphs8x8[0xEE][1], 0);
  // The full block fills its cell; the lower half block its lower half.
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(kGlyphs8x8[0xDB][row], 0xFF);
    EXPECT_EQ(kGlyphs8x8[0xDC][row], row < 4 ? 0x00 : 0xFF);
  }
}

TEST_F(TextTest, JustificationPlacesTheTextBox) {
  struct Case {
    int horiz, vert;
    Box box;  // of "MMMM" (32 x 8) at (200, 100): the M fills its cell but the last column
  } cases[] = {
      {LeftText, TopText, {200, 100, 230, 106}},  {CenterText, TopText, {184, 100, 214, 106}},
      {RightText, TopText, {169, 100, 199, 106}}, {LeftText, CenterText, {200, 96, 230, 102}},
      {LeftText, BottomText, {200, 93, 230, 99}},
  };
  SetColor(White);
  Box m;
  OutTextXY(0, 0, "M");
  m = Ink();
  ASSERT_EQ(m, (Box{0, 0, 6, 6})) << "the glyph of M changed; adjust the boxes";
  for (const Case& c : cases) {
    ClearDevice();
    SetTextJustify(c.horiz, c.vert);
    OutTextXY(200, 100, "MMMM");
    EXPECT_EQ(Ink(), c.box) << c.horiz << "/" << c.vert;
  }
}

TEST_F(TextTest, VerticalTextReadsUpwards) {
  SetColor(White);
  SetTextStyle(DefaultFont, VertDir, 1);
  SetTextJustify(LeftText, BottomText);
  OutTextXY(300, 300, "\xDB\xDB ");  // two full blocks and a blank, from the bottom up
  EXPECT_EQ(Ink(), (Box{300, 285, 307, 300}));
  // An upper half block turned to read upwards has its ink on the left.
  ClearDevice();
  OutTextXY(300, 300, "\xDF");
  EXPECT_EQ(Ink(), (Box{300, 293, 303, 300}));
}

TEST_F(TextTest, OutTextMovesThePositionOnlyForLeftHorizontalText) {
  MoveTo(10, 10);
  OutText("abc");
  EXPECT_EQ(GetX(), 34);
  EXPECT_EQ(GetY(), 10);
  SetTextJustify(CenterText, TopText);
  OutText("abc");
  EXPECT_EQ(GetX(), 34);
  SetTextJustify(LeftText, TopText);
  SetTextStyle(DefaultFont, VertDir, 1);
  OutText("abc");
  EXPECT_EQ(GetX(), 34);
  EXPECT_EQ(GetY(), 10);
}

TEST_F(TextTest, TheStrokedFontScalesLikeThePlatformsStrokedFonts) {
  SetTextStyle(SmallFont, HorizDir, 4);
  EXPECT_EQ(TextHeight("M"), 8);  // as tall as the bitmap font at its normal size
  int normal = TextWidth("Tensione");
  EXPECT_GT(normal, 30);
  struct Case {
    int size, num, den;
  } cases[] = {{1, 3, 5}, {2, 2, 3}, {3, 3, 4}, {5, 4, 3}, {6, 5, 3},
               {7, 2, 1}, {8, 5, 2}, {9, 3, 1}, {10, 4, 1}};
  for (const Case& c : cases) {
    SetTextStyle(SmallFont, HorizDir, c.size);
    EXPECT_NEAR(TextWidth("Tensione"), normal * c.num / double(c.den), 1.0 + c.num / double(c.den))
        << "size " << c.size;
  }
  SetTextStyle(SmallFont, HorizDir, 0);
  SetUserCharSize(2, 1, 3, 1);
  EXPECT_NEAR(TextWidth("Tensione"), 2 * normal, 2);
  EXPECT_EQ(TextHeight("M"), 22);
  // Capitals stand on the baseline between the top of the box and its bottom.
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(White);
  OutTextXY(100, 100, "EHI");
  Box ink = Ink();
  EXPECT_EQ(ink.y1, 100);
  EXPECT_EQ(ink.y2, 107);
  EXPECT_GE(ink.x1, 100);
  EXPECT_LE(ink.x2, 100 + TextWidth("EHI"));
}

TEST_F(TextTest, TheStrokedFontHasItalianLettersAndUnits) {
  // Printable ASCII, the accented letters, the Greek letters of the code
  // page (for Ω, µ) and a few signs.
  std::string wanted;
  for (int c = 32; c < 127; ++c) wanted += static_cast<char>(c);
  wanted += "\x85\x8A\x82\x8D\x95\x97\xEA\xE6\xE0\xF8\xFD";  // à è é ì ò ù Ω µ α ° ²
  for (char c : wanted) {
    const StrokeGlyph& g = kLittGlyphs[static_cast<std::uint8_t>(c)];
    EXPECT_GT(g.width, 0) << "code " << int(std::uint8_t(c));
    EXPECT_EQ(g.count == 0, c == ' ') << "code " << int(std::uint8_t(c));
  }
  // An accent sits above its letter: à reaches higher than a.
  SetTextStyle(SmallFont, HorizDir, 10);
  SetColor(White);
  OutTextXY(100, 100, "a");
  Box plain = Ink();
  ClearDevice();
  OutTextXY(100, 100, "\x85");
  Box accented = Ink();
  EXPECT_LT(accented.y1, plain.y1 - 4);
  EXPECT_EQ(accented.y2, plain.y2);
  // A code the font lacks draws nothing and takes no room.
  EXPECT_EQ(TextWidth("\xDB"), 0);
}

TEST_F(TextTest, TheDefaultFontLooksAsTheReferenceShows) {
  SetColor(White);
  for (int code = 0; code < 256; ++code) {
    std::string ch(1, static_cast<char>(code));
    SetColor(code % 2 ? LightCyan : Yellow);
    OutTextXY(8 + 12 * (code % 32), 8 + 12 * (code / 32), ch);
  }
  SetColor(White);
  OutTextXY(8, 110, "Tensione: 12 V  Intensit\x85 di corrente: 0,5 A  R = 24 \xEA");
  SetTextStyle(DefaultFont, HorizDir, 2);
  SetColor(LightGreen);
  OutTextXY(8, 130, "Simulazione  Tabella");
  SetTextStyle(DefaultFont, HorizDir, 4);
  SetColor(LightRed);
  OutTextXY(8, 160, "Grafico");
  SetTextStyle(DefaultFont, VertDir, 2);
  SetColor(LightMagenta);
  SetTextJustify(LeftText, BottomText);
  OutTextXY(600, 470, "Verticale");
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(DarkGray);
  Line(320, 210, 320, 300);
  const int horiz[] = {LeftText, CenterText, RightText};
  for (int i = 0; i < 3; ++i) {
    SetTextJustify(horiz[i], TopText);
    SetColor(White);
    OutTextXY(320, 220 + 20 * i, "giustificato");
  }
  EXPECT_TRUE(MatchesReference("font_default"));
}

TEST_F(TextTest, TheSmallFontLooksAsTheReferenceShows) {
  SetColor(White);
  int y = 6;
  for (int size = 1; size <= 10; ++size) {
    SetTextStyle(SmallFont, HorizDir, size);
    SetColor(size % 2 ? LightCyan : Yellow);
    OutTextXY(8, y, "Campo elettrico E = F/q  " + std::to_string(size));
    y += TextHeight("M") + 6;
  }
  SetTextStyle(SmallFont, HorizDir, 5);
  SetColor(White);
  std::string ascii;
  for (int c = 33; c < 127; ++c) ascii += static_cast<char>(c);
  OutTextXY(8, y + 4, ascii.substr(0, 47));
  OutTextXY(8, y + 24, ascii.substr(47));
  OutTextXY(8, y + 48,
            "Velocit\x85 perch\x82 cos\x8D pi\x97 \x95 \x8A \x85  q = 2 \xE6"
            "C  R = 4,7 k\xEA  10\xF8  m\xFD");
  SetTextStyle(SmallFont, VertDir, 6);
  SetTextJustify(CenterText, BottomText);
  SetColor(LightGreen);
  OutTextXY(610, 470, "Potenziale (V)");
  EXPECT_TRUE(MatchesReference("font_small"));
}

}  // namespace
