/*
 * Checks both ends of running without a display: key scripts turned into the bytes a PC program
 * reads, and video memory turned into UTF-8 text or a PNG. The screen tests call ResetTextMode,
 * change a VideoMemory directly, export it and compare the result with what was put in; PNG files
 * are read back through libpng. The last test checks the glyph table that text pictures are drawn
 * from.
 */
#include "common/headless/headless_presenter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "common/console/glyphs.h"
#include "common/console/png_library.h"

namespace {

// A key without a character becomes two bytes, 0 and then its scan code, so {Up} gives 0, 72.
// Accented letters become their single code page 437 byte, {{ stands for a brace and {#200} for
// the raw byte 200.
TEST(KeyScript, NamesAndLettersBecomePcCodes) {
  struct Case {
    const char* script;
    std::vector<std::uint8_t> codes;
  } cases[] = {
      {"ab", {'a', 'b'}},
      {"{Enter}{Esc}{Bksp}{Tab}", {13, 27, 8, 9}},
      {"{Up}{Down}{Left}{Right}", {0, 72, 0, 80, 0, 75, 0, 77}},
      {"{PgUp}{PgDn}{Home}{End}{Ins}{Del}", {0, 73, 0, 81, 0, 71, 0, 79, 0, 82, 0, 83}},
      {"{F1}{F10}", {0, 59, 0, 68}},
      {"\xC3\xA0\xC3\xA8\xC3\xA9\xCE\xA9\xC2\xB5", {0x85, 0x8A, 0x82, 0xEA, 0xE6}},  // à è é Ω µ
      {"{{x{#200}", {'{', 'x', 200}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> codes;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(c.script, codes, &error)) << c.script << ": " << error;
    EXPECT_EQ(codes, c.codes) << c.script;
  }
  // In turn: an unknown name, a missing closing brace, a character that code page 437 lacks, and a
  // number too large for a byte.
  for (const char* bad : {"{Nope}", "{Enter", "\xE2\x82\xAC" /* euro sign */, "{#300}"}) {
    std::vector<std::uint8_t> codes;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(bad, codes, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(HeadlessScreen, TextIsUtf8WithTrailingBlanksRemoved) {
  static VideoMemory video;
  ResetTextMode(video);
  const char* frame = "\xC9\xCD\xBB \x01\x7F";
  for (int i = 0; frame[i]; ++i) video.cells[0][i].ch = static_cast<std::uint8_t>(frame[i]);
  std::string text = ScreenText(video);
  EXPECT_EQ(text.substr(0, text.find('\n')), "╔═╗ ☺⌂");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);
  // ScreenRow counts rows from 1 and keeps the blanks: 6 cells of text and 74 blanks make 80. The
  // size is in bytes, hence the UTF-8 string's own size plus 74.
  EXPECT_EQ(ScreenRow(video, 1).size(), std::string("╔═╗ ☺⌂").size() + 74);
}

std::vector<std::uint8_t> ReadPng(const std::string& path, int& w, int& h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  // Set once the header is read, this makes libpng convert the picture to three bytes a pixel;
  // PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return rgb;
}

TEST(HeadlessScreen, PngOfTextModeUsesTheGlyphsAndColours) {
  static VideoMemory video;
  ResetTextMode(video);
  video.cells[2][3] = TextCell{0xDB, 0x1E};  // full block, yellow on blue
  video.cells[2][4] = TextCell{' ', 0x1E};
  // 0x9E is 0x1E with the blink bit 0x80 set; the background must stay blue, not become colour 9.
  video.cells[2][5] = TextCell{'A', 0x9E};  // blinking: drawn in its visible phase
  std::string path = ::testing::TempDir() + "text.png";
  std::string error;
  ASSERT_TRUE(WriteScreenPng(video, path, &error)) << error;
  int w, h;
  std::vector<std::uint8_t> rgb = ReadPng(path, w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 400);
  auto pixel = [&](int x, int y) {
    std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    return std::array<int, 3>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  // The middle of the cell in column 3, row 2 is x = 28, y = 40.
  EXPECT_EQ(pixel(3 * 8 + 4, 2 * 16 + 8), (std::array<int, 3>{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(pixel(4 * 8 + 4, 2 * 16 + 8), (std::array<int, 3>{0x00, 0x00, 0xAA}));
  EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{0, 0, 0}));
  // The 'A' cell has both colours, as its glyph says.
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      bool on = kGlyphs8x16['A'][y] & (0x80 >> x);
      // Red alone tells the two colours apart: 0xFF in the yellow, 0x00 in the blue.
      EXPECT_EQ(pixel(5 * 8 + x, 2 * 16 + y)[0], on ? 0xFF : 0x00);
      lit += on;
    }
  // An empty glyph would match an empty cell in the loop above; this rules that out.
  EXPECT_GT(lit, 10);
}

TEST(HeadlessScreen, PngOfGraphicsModeGoesThroughThePalette) {
  static VideoMemory video;
  ResetTextMode(video);
  video.mode = VideoMode::kGraphics640;
  video.framebuffer[479][639] = 4;
  video.palette[4] = RgbColor{1, 2, 3};
  std::string path = ::testing::TempDir() + "gfx.png";
  ASSERT_TRUE(WriteScreenPng(video, path, nullptr));
  int w, h;
  std::vector<std::uint8_t> rgb = ReadPng(path, w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // The bottom right pixel, set above, is the last three bytes; its three different values would
  // show swapped channels.
  std::size_t last = rgb.size() - 3;
  EXPECT_EQ(rgb[last], 1);
  EXPECT_EQ(rgb[last + 1], 2);
  EXPECT_EQ(rgb[last + 2], 3);
  EXPECT_FALSE(WriteScreenPng(video, "/nonexistent-folder/x.png", nullptr));
}

// libpng is opened only when a PNG is written; where it cannot be, the
// caller is told why and no file is left behind.
TEST(HeadlessScreen, PngWithoutLibpngIsRefusedWithTheReason) {
  static VideoMemory video;
  ResetTextMode(video);
  std::string path = ::testing::TempDir() + "no-library.png";
  std::remove(path.c_str());
  RefusePngForTest(true);
  std::string error;
  const bool written = WriteScreenPng(video, path, &error);
  const bool quiet = WriteScreenPng(video, path, nullptr);
  // The refusal lasts until it is switched off, so it is lifted before the results are checked.
  RefusePngForTest(false);
  EXPECT_FALSE(written);
  EXPECT_FALSE(quiet);
  EXPECT_EQ(error, "cannot write " + path + ": libpng16.so.16 is not available");
  EXPECT_FALSE(std::ifstream(path).good());
  // Allowed again, the same call writes the picture.
  ASSERT_TRUE(WriteScreenPng(video, path, &error)) << error;
  EXPECT_TRUE(std::ifstream(path).good());
  std::remove(path.c_str());
}

TEST(Glyphs, EveryCodeButBlanksHasPixels) {
  for (int code = 1; code < 256; ++code) {
    if (code == ' ' || code == 0xFF) continue;  // 0xFF is the no-break space
    int bits = 0;
    // The OR of all 16 rows is zero only when the glyph has no pixel at all.
    for (int y = 0; y < 16; ++y) bits |= kGlyphs8x16[code][y];
    EXPECT_NE(bits, 0) << "code " << code;
  }
}

}  // namespace
