#include "course/graphics/graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/console/video_memory.h"
#include "tests/course/graphics/reference_image.h"

namespace {

int Px(int x, int y) {
  return Video().framebuffer[y][x];
}

// Pixels of `color` in the screen rectangle (x1, y1)-(x2, y2), corners included.
int Count(int color, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 479) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += Px(x, y) == color;
  return n;
}

// Each test starts in graphics mode with the driver and font registered.
class GraphTest : public ::testing::Test {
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

TEST(GraphRegistration, OnlyTheLinkedDriverAndFontAreAccepted) {
  EXPECT_EQ(RegisterBGIdriver(&EgaVgaDriverProc), VGA);
  EXPECT_EQ(RegisterBGIfont(&SmallFontProc), SmallFont);
  GraphLinkedImage other = EgaVgaDriverProc;
  std::memcpy(other.name, "CGA\0\0\0\0", 8);
  const std::uint8_t noise[16] = {0x70, 0x6B, 8, 8, 'B', 'G', 'I', ' ', 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(RegisterBGIdriver(&SmallFontProc), grInvalidDriver);
  EXPECT_EQ(RegisterBGIdriver(&other), grInvalidDriver);
  EXPECT_EQ(RegisterBGIdriver(noise), grInvalidDriver);
  EXPECT_EQ(RegisterBGIdriver(nullptr), grInvalidDriver);
  EXPECT_EQ(RegisterBGIfont(&EgaVgaDriverProc), grInvalidFont);
  EXPECT_EQ(RegisterBGIfont(noise), grInvalidFont);
  EXPECT_EQ(RegisterBGIfont(nullptr), grInvalidFont);
  EXPECT_EQ(GraphResult(), grInvalidFont);
  EXPECT_EQ(GraphResult(), grOk);  // handed out once
}

// Without registration nothing can be found. Ends the process: 0 when
// InitGraph and SetTextStyle refused as they should.
[[noreturn]] void TryWithoutRegistration() {
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  bool refused = GraphResult() == grFileNotFound && driver == grFileNotFound &&
                 Video().mode == VideoMode::kText80x25;
  RegisterBGIdriver(&EgaVgaDriverProc);
  driver = Detect;
  InitGraph(driver, mode, "");
  SetTextStyle(SmallFont, VertDir, 4);
  bool no_font = GraphResult() == grFontNotFound;
  TextSettingsType t;
  GetTextSettings(t);
  std::exit(refused && no_font && t.font == DefaultFont && t.direction == HorizDir ? 0 : 1);
}

// Runs in a fresh process, where nothing is registered yet.
TEST(GraphRegistrationDeathTest, NothingIsFoundBeforeRegistration) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TryWithoutRegistration(), ::testing::ExitedWithCode(0), "");
}

TEST_F(GraphTest, InitGraphDetectsTheVgaAndClearsTheScreen) {
  CloseGraph();
  std::memset(Video().framebuffer, 9, sizeof Video().framebuffer);
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHi);
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
  EXPECT_EQ(GetMaxColor(), 15);
  EXPECT_EQ(Video().mode, VideoMode::kGraphics640);
  EXPECT_EQ(Count(0), 640 * 480);
  EXPECT_EQ(GetColor(), White);

  struct Case {
    int driver, mode, result;
  } cases[] = {{VGA, 0, grInvalidMode}, {VGA, 5, grInvalidMode}, {1, 0, grFileNotFound}};
  for (const Case& c : cases) {
    CloseGraph();
    int d = c.driver, m = c.mode;
    InitGraph(d, m, "");
    EXPECT_EQ(GraphResult(), c.result) << c.driver << "/" << c.mode;
    EXPECT_EQ(d, c.result);
    EXPECT_EQ(Video().mode, VideoMode::kText80x25);
  }
}

TEST_F(GraphTest, LeavingGivesAClearedTextScreenAndCanBeRepeated) {
  for (int round = 0; round < 3; ++round) {
    SetColor(Yellow);
    Line(0, 0, 639, 479);
    CloseGraph();
    const VideoMemory& v = Video();
    EXPECT_EQ(v.mode, VideoMode::kText80x25);
    EXPECT_EQ(v.cells[12][40].ch, ' ');
    EXPECT_EQ(v.cells[12][40].attr, 0x07);
    // Drawing outside graphics mode is refused and leaves the memory alone.
    PutPixel(5, 5, Red);
    EXPECT_EQ(GraphResult(), grNoInitGraph);
    EXPECT_EQ(Px(5, 5), 0);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
    EXPECT_EQ(Count(0), 640 * 480);
    EXPECT_EQ(GetColor(), White);  // the settings start afresh
  }
  // RestoreCrtMode and SetGraphMode switch back and forth as well.
  SetColor(Red);
  RestoreCrtMode();
  EXPECT_EQ(Video().mode, VideoMode::kText80x25);
  SetGraphMode(VGAHi);
  EXPECT_EQ(Video().mode, VideoMode::kGraphics640);
  EXPECT_EQ(GetColor(), White);
}

TEST_F(GraphTest, LinesIncludeBothEndPoints) {
  struct Case {
    int x1, y1, x2, y2, pixels;
  } cases[] = {
      {10, 10, 20, 10, 11}, {20, 30, 10, 30, 11}, {5, 40, 5, 50, 11},
      {30, 30, 40, 35, 11}, {50, 50, 45, 70, 21}, {60, 60, 60, 60, 1},
  };
  for (const Case& c : cases) {
    ClearDevice();
    SetColor(LightGreen);
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Px(c.x1, c.y1), LightGreen);
    EXPECT_EQ(Px(c.x2, c.y2), LightGreen);
    EXPECT_EQ(Count(LightGreen), c.pixels) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
  // LineTo and LineRel draw from the current position and move it.
  ClearDevice();
  MoveTo(100, 100);
  LineTo(110, 100);
  LineRel(0, 10);
  MoveRel(5, 0);
  EXPECT_EQ(GetX(), 115);
  EXPECT_EQ(GetY(), 110);
  EXPECT_EQ(Count(LightGreen), 21);  // the shared corner once
}

TEST_F(GraphTest, LineStylesAndThickness) {
  SetColor(White);
  SetLineStyle(DottedLn, 0, NormWidth);
  Line(0, 10, 15, 10);
  std::string dots;
  for (int x = 0; x < 16; ++x) dots += Px(x, 10) ? '#' : '.';
  EXPECT_EQ(dots, "##..##..##..##..");
  SetLineStyle(UserBitLn, 0x8001, NormWidth);
  Line(0, 20, 31, 20);
  EXPECT_EQ(Count(White, 0, 20, 31, 20), 4);
  EXPECT_EQ(Px(15, 20), White);
  EXPECT_EQ(Px(16, 20), White);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(100, 100, 200, 120);  // flat: widened up and down
  Line(300, 100, 310, 200);  // steep: widened left and right
  EXPECT_EQ(Count(White, 100, 99, 200, 121), 3 * 101);
  EXPECT_EQ(Px(100, 99), White);
  EXPECT_EQ(Px(100, 101), White);
  EXPECT_EQ(Count(White, 299, 100, 311, 200), 3 * 101);
  // A thick rectangle: a band three pixels wide round the outline, whole.
  Rectangle(400, 300, 420, 310);
  EXPECT_EQ(Count(White, 399, 299, 421, 311), 23 * 13 - 17 * 7);
  EXPECT_EQ(Count(White, 401, 301, 419, 309), 19 * 9 - 17 * 7);
  LineSettingsType s;
  GetLineSettings(s);
  EXPECT_EQ(s.thickness, ThickWidth);
  SetLineStyle(SolidLn, 0, 2);  // no such thickness
  EXPECT_EQ(GraphResult(), grError);
}

TEST_F(GraphTest, BarFillsCornersWithoutOutlineAndRectangleOnlyOutlines) {
  SetColor(Yellow);
  SetFillStyle(SolidFill, Blue);
  Bar(30, 20, 10, 40);  // corners in any order
  EXPECT_EQ(Count(Blue), 21 * 21);
  EXPECT_EQ(Count(Blue, 10, 20, 30, 40), 21 * 21);
  EXPECT_EQ(Count(Yellow), 0);
  Rectangle(100, 100, 120, 110);
  EXPECT_EQ(Count(Yellow), 2 * 21 + 2 * 9);
  EXPECT_EQ(Px(100, 100), Yellow);
  EXPECT_EQ(Px(120, 110), Yellow);
  EXPECT_EQ(Px(110, 105), 0);
  // A bar of one pixel, and a bar off the screen that is clipped away.
  SetFillStyle(SolidFill, Red);
  Bar(200, 200, 200, 200);
  Bar(-50, 470, 5, 600);
  EXPECT_EQ(Count(Red), 1 + 6 * 10);
}

TEST_F(GraphTest, FillPatternsStandStillOnTheScreen) {
  SetFillStyle(LtSlashFill, Green);
  Bar(0, 0, 15, 7);
  Bar(3, 8, 18, 15);  // a bar that starts elsewhere meets the same pattern
  for (int y = 0; y < 16; ++y)
    for (int x = 3; x < 16; ++x)
      EXPECT_EQ(Px(x, y), (x & 7) == 7 - (y & 7) ? Green : 0) << x << "," << y;
  // Clear bits take the background, also over what was there.
  SetFillStyle(SolidFill, White);
  Bar(100, 100, 107, 107);
  const FillPatternType checker = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  SetFillPattern(checker, Red);
  Bar(100, 100, 107, 107);
  EXPECT_EQ(Count(Red, 100, 100, 107, 107), 32);
  EXPECT_EQ(Count(0, 100, 100, 107, 107), 32);
  EXPECT_EQ(Px(100, 100), Red);
  SetFillStyle(EmptyFill, Red);
  Bar(100, 100, 107, 107);
  EXPECT_EQ(Count(0, 100, 100, 107, 107), 64);
  FillSettingsType f;
  GetFillSettings(f);
  EXPECT_EQ(f.pattern, EmptyFill);
  SetFillStyle(13, Red);
  EXPECT_EQ(GraphResult(), grError);
}

TEST_F(GraphTest, ViewPortsMoveTheOriginAndClip) {
  SetViewPort(100, 50, 199, 149, ClipOn);
  ViewPortType vp;
  GetViewSettings(vp);
  EXPECT_EQ(vp.x1, 100);
  EXPECT_EQ(vp.y2, 149);
  PutPixel(0, 0, Red);
  EXPECT_EQ(Px(100, 50), Red);
  EXPECT_EQ(GetPixel(0, 0), Red);
  SetColor(White);
  Line(-50, 10, 500, 10);  // clipped to the view port
  EXPECT_EQ(Count(White), 100);
  EXPECT_EQ(Px(99, 60), 0);
  EXPECT_EQ(Px(200, 60), 0);
  SetFillStyle(SolidFill, Cyan);
  Bar(90, 90, 200, 200);
  EXPECT_EQ(Count(Cyan), 10 * 10);
  ClearViewPort();
  EXPECT_EQ(Count(0, 100, 50, 199, 149), 100 * 100);
  // Without clipping only the screen edge stops the drawing.
  SetViewPort(100, 50, 199, 149, ClipOff);
  Line(-50, 10, 500, 10);
  EXPECT_EQ(Count(White), 551);
  SetViewPort(10, 10, 700, 20, ClipOn);  // off the screen: refused
  EXPECT_EQ(GraphResult(), grError);
  GetViewSettings(vp);
  EXPECT_EQ(vp.x1, 100);
  ClearDevice();  // clears the whole screen, whatever the view port
  EXPECT_EQ(Count(0), 640 * 480);
}

TEST_F(GraphTest, XorDrawingTwiceRestoresTheScreen) {
  SetFillStyle(XHatchFill, Magenta);
  Bar(0, 0, 639, 479);
  std::vector<std::uint8_t> before(&Video().framebuffer[0][0],
                                   &Video().framebuffer[0][0] + 640 * 480);
  auto same = [&] { return std::memcmp(before.data(), Video().framebuffer, before.size()) == 0; };
  SetWriteMode(XORPut);
  SetColor(LightCyan);
  for (int pass = 0; pass < 2; ++pass) {
    Line(10, 10, 300, 200);
    Rectangle(50, 60, 250, 160);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Line(400, 10, 420, 300);
    Rectangle(500, 300, 540, 330);
    SetLineStyle(SolidLn, 0, NormWidth);
    EXPECT_EQ(same(), pass == 1);
  }
  SetWriteMode(CopyPut);
  // An image XOR-ed onto the screen twice leaves it as it was; an image
  // copied back restores what was under it.
  static std::uint8_t image[4 + 41 * 31];
  ASSERT_EQ(ImageSize(20, 30, 60, 60), sizeof image);
  GetImage(20, 30, 60, 60, image);
  PutImage(300, 300, image, XORPut);
  EXPECT_FALSE(same());
  PutImage(300, 300, image, XORPut);
  EXPECT_TRUE(same());
  SetFillStyle(SolidFill, Red);
  Bar(20, 30, 60, 60);
  EXPECT_FALSE(same());
  PutImage(20, 30, image, CopyPut);
  EXPECT_TRUE(same());
}

TEST_F(GraphTest, FloodFillStopsAtTheBorderColour) {
  SetColor(White);
  Rectangle(100, 100, 200, 180);
  Line(150, 100, 150, 180);  // two rooms
  SetColor(Red);
  Line(120, 130, 130, 130);  // another colour inside is filled over
  SetFillStyle(SolidFill, Green);
  FloodFill(110, 110, White);
  EXPECT_EQ(Count(Green), 49 * 79);
  EXPECT_EQ(Px(160, 110), 0);  // the other room
  EXPECT_EQ(Px(99, 110), 0);   // outside
  EXPECT_EQ(Px(125, 130), Green);
  FloodFill(100, 100, White);  // on the border: nothing
  EXPECT_EQ(Count(Green), 49 * 79);
  // A pattern fill that leaves background pixels still ends, and fills the room.
  SetFillStyle(WideDotFill, Yellow);
  FloodFill(160, 110, White);
  EXPECT_GT(Count(Yellow, 151, 101, 199, 179), 0);
  EXPECT_EQ(Count(Yellow, 0, 0, 149, 479) + Count(Yellow, 201, 0, 639, 479), 0);
}

TEST_F(GraphTest, CirclesArcsAndEllipses) {
  SetColor(White);
  Circle(100, 100, 20);
  EXPECT_EQ(Px(120, 100), White);
  EXPECT_EQ(Px(80, 100), White);
  EXPECT_EQ(Px(100, 80), White);
  EXPECT_EQ(Px(100, 120), White);
  EXPECT_EQ(Px(100, 100), 0);
  EXPECT_EQ(Count(White, 79, 79, 121, 121), Count(White));
  // The arc from 0 to 90 degrees is the upper right quarter only.
  ClearDevice();
  Arc(200, 200, 0, 90, 30);
  EXPECT_EQ(Px(230, 200), White);
  EXPECT_EQ(Px(200, 170), White);
  EXPECT_EQ(Count(White, 200, 170, 230, 200), Count(White));
  ArcCoordsType a;
  GetArcCoords(a);
  EXPECT_EQ(a.x_start, 230);
  EXPECT_EQ(a.y_start, 200);
  EXPECT_EQ(a.x_end, 200);
  EXPECT_EQ(a.y_end, 170);
  // An arc whose end angle is below its start goes round through 0.
  ClearDevice();
  Arc(200, 200, 270, 90, 30);
  EXPECT_EQ(Count(White, 200, 170, 230, 230), Count(White));
  // A filled ellipse: interior in the fill style, outline in the colour.
  ClearDevice();
  SetFillStyle(SolidFill, Blue);
  FillEllipse(300, 300, 40, 20);
  EXPECT_EQ(Px(300, 300), Blue);
  EXPECT_EQ(Px(340, 300), White);
  EXPECT_EQ(Px(300, 280), White);
  EXPECT_EQ(Px(341, 300), 0);
  // A pie slice from 0 to 90 degrees fills the upper right quarter.
  ClearDevice();
  PieSlice(100, 300, 0, 90, 40);
  EXPECT_EQ(Px(115, 285), Blue);
  EXPECT_EQ(Px(85, 285), 0);
  EXPECT_EQ(Px(115, 315), 0);
  EXPECT_EQ(Px(120, 300), White);  // the radius along 0 degrees
  EXPECT_EQ(Px(100, 280), White);  // and along 90
}

TEST_F(GraphTest, FlatEllipsesReachTheirTips) {
  SetColor(White);
  struct Radii {
    int a, b;
  } cases[] = {{100, 1}, {100, 2}, {100, 3}, {200, 4}, {150, 5}, {8, 1}, {1, 100}};
  for (const Radii& r : cases) {
    ClearDevice();
    Ellipse(320, 240, 0, 360, r.a, r.b);
    EXPECT_EQ(Px(320 + r.a, 240), White) << r.a << " " << r.b;
    EXPECT_EQ(Px(320 - r.a, 240), White) << r.a << " " << r.b;
    EXPECT_EQ(Px(320, 240 - r.b), White) << r.a << " " << r.b;
    EXPECT_EQ(Count(White, 320 - r.a, 240 - r.b, 320 + r.a, 240 + r.b), Count(White));
  }
  // A thin sector closes: its arc meets the radius at the tip.
  ClearDevice();
  SetFillStyle(SolidFill, Blue);
  Sector(300, 100, 0, 90, 100, 2);
  EXPECT_EQ(Px(400, 100), White);
}

TEST_F(GraphTest, HugeCoordinatesKeepToTheSixteenBitRange) {
  SetColor(White);
  OutTextXY(2147483647 - 3, 10, "AB");
  MoveTo(10, 10);
  MoveRel(2147483647, 0);
  EXPECT_EQ(GetX(), 32767);
  LineRel(-2147483647, 0);
  EXPECT_EQ(GetX(), -32768);
  EXPECT_EQ(Px(0, 10), White);  // the line crossed the whole row
}

TEST_F(GraphTest, PolygonsAndPalette) {
  const PointType triangle[] = {{10, 10}, {50, 10}, {10, 50}};
  SetColor(White);
  SetFillStyle(SolidFill, Red);
  FillPoly(3, triangle);
  EXPECT_EQ(Px(20, 20), Red);
  EXPECT_EQ(Px(10, 50), White);  // the outline closes the shape
  EXPECT_EQ(Px(45, 45), 0);
  ClearDevice();
  DrawPoly(3, triangle);  // open: no edge back to the start
  EXPECT_EQ(Px(10, 30), 0);
  EXPECT_EQ(Px(30, 10), White);

  SetPalette(Blue, 4);  // EGA red at two thirds
  EXPECT_EQ(Video().palette[Blue].r, 0xAA);
  EXPECT_EQ(Video().palette[Blue].b, 0x00);
  SetRGBPalette(Green, 63, 32, 0);
  EXPECT_EQ(Video().palette[Green].r, 0xFF);
  EXPECT_EQ(Video().palette[Green].g, 0x82);
  SetBkColor(Brown);
  EXPECT_EQ(GetBkColor(), Brown);
  EXPECT_EQ(Video().palette[0].r, 0xAA);
  EXPECT_EQ(Video().palette[0].g, 0x55);
  GraphDefaults();
  EXPECT_EQ(Video().palette[0].r, 0);
  EXPECT_EQ(Video().palette[Blue].b, 0xAA);
}

// All the primitives on one screen, as the presenters show it.
TEST_F(GraphTest, PrimitivesLookAsTheReferenceShows) {
  SetColor(White);
  const int styles[] = {SolidLn, DottedLn, CenterLn, DashedLn};
  for (int i = 0; i < 4; ++i) {
    SetLineStyle(styles[i], 0, NormWidth);
    Line(10, 10 + 8 * i, 150, 10 + 8 * i);
    SetLineStyle(styles[i], 0, ThickWidth);
    Line(170, 10 + 8 * i, 310, 10 + 8 * i);
  }
  SetLineStyle(SolidLn, 0, NormWidth);
  for (int i = 0; i < 12; ++i) {
    SetColor(1 + i % 15);
    Line(475, 52, 475 + static_cast<int>(150 * std::cos(i * M_PI / 11)),
         52 - static_cast<int>(45 * std::sin(i * M_PI / 11)));
  }
  for (int p = 0; p < 12; ++p) {
    SetFillStyle(p, 1 + p);
    SetColor(White);
    Bar(10 + 52 * p, 60, 55 + 52 * p, 100);
    Rectangle(10 + 52 * p, 60, 55 + 52 * p, 100);
  }
  SetColor(LightGreen);
  SetFillStyle(HatchFill, Green);
  Bar3D(20, 140, 80, 200, 15, true);
  SetColor(Yellow);
  Circle(150, 170, 30);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Circle(230, 170, 25);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(LightRed);
  Arc(310, 170, 30, 240, 30);
  Ellipse(400, 170, 0, 360, 50, 25);
  Ellipse(400, 170, 180, 360, 30, 12);
  SetColor(White);
  SetFillStyle(SolidFill, Magenta);
  FillEllipse(520, 170, 45, 30);
  SetFillStyle(SlashFill, Cyan);
  PieSlice(80, 300, 45, 315, 50);
  SetFillStyle(SolidFill, Brown);
  Sector(200, 300, 90, 180, 60, 35);
  const PointType star[] = {{300, 250}, {315, 290}, {355, 290}, {322, 312}, {335, 350},
                            {300, 327}, {265, 350}, {278, 312}, {245, 290}, {285, 290}};
  SetFillStyle(SolidFill, Yellow);
  FillPoly(10, star);
  SetColor(LightBlue);
  Rectangle(400, 240, 560, 340);
  Line(480, 240, 480, 340);
  SetFillStyle(CloseDotFill, LightBlue);
  FloodFill(420, 260, LightBlue);
  SetViewPort(20, 380, 300, 460, ClipOn);
  SetColor(LightCyan);
  Rectangle(0, 0, 280, 80);
  SetFillStyle(SolidFill, Blue);
  FillEllipse(280, 80, 60, 40);  // cut by the view port
  for (int x = 0; x < 280; x += 7) PutPixel(x, 40, White);
  SetViewPort(0, 0, 639, 479, ClipOn);
  EXPECT_TRUE(MatchesReference("primitives"));
}

}  // namespace
