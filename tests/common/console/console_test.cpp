#include "common/console/console.h"

#include <gtest/gtest.h>

#include "common/headless/headless_presenter.h"

namespace {

// Each test starts on a fresh text screen with its own key script.
class ConsoleTest : public ::testing::Test {
 protected:
  HeadlessPresenter* Start(std::string_view keys = "") { return StartHeadlessConsole(keys); }
  static std::string Row(int row) { return ScreenRow(Video(), row); }
  static std::uint8_t Attr(int col, int row) { return ScreenAttr(Video(), col, row); }
};

TEST_F(ConsoleTest, WindowPositionsAreRelativeAndClearingStaysInside) {
  Start();
  TextAttr = 0x1F;
  ClrScr();
  Window(8, 4, 77, 23);
  TextAttr = 0x07;
  ClrScr();
  GotoXY(4, 5);
  Write("Scrivi");
  EXPECT_EQ(WhereX(), 10);
  EXPECT_EQ(WhereY(), 5);
  EXPECT_EQ(Row(8).substr(10, 6), "Scrivi");  // screen column 11, row 8
  EXPECT_EQ(Attr(7, 8), 0x1F);                // outside the window: untouched
  EXPECT_EQ(Attr(8, 8), 0x07);
  EXPECT_EQ(Attr(77, 23), 0x07);
  EXPECT_EQ(Attr(78, 23), 0x1F);
  GotoXY(71, 1);  // outside the window: ignored
  EXPECT_EQ(WhereX(), 10);
  Window(0, 1, 80, 25);  // not a window: ignored
  EXPECT_EQ(WindMinX(), 8);
  Window(1, 1, 80, 25);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(ConsoleTest, WritingWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  Start();
  Window(11, 11, 15, 13);  // 5 columns, 3 rows
  ClrScr();
  Write("abcdefg");
  EXPECT_EQ(Row(11).substr(10, 5), "abcde");
  EXPECT_EQ(Row(12).substr(10, 2), "fg");
  EXPECT_EQ(WhereX(), 3);
  WriteLn("h");
  Write("riga3");  // fills the last row: the cursor wraps and the window scrolls
  EXPECT_EQ(Row(11).substr(10, 5), "fgh  ");
  EXPECT_EQ(Row(12).substr(10, 5), "riga3");
  EXPECT_EQ(Row(13).substr(10, 5), "     ");
  WriteLn();  // and the line end then scrolls once more
  EXPECT_EQ(Row(11).substr(10, 5), "riga3");
  EXPECT_EQ(Row(12).substr(10, 5), "     ");
  EXPECT_EQ(Row(10).substr(10, 5), "     ");  // nothing above the window
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(WhereX(), 1);
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursor) {
  Start();
  Write("ab\bX\rY\x07");
  EXPECT_EQ(Row(1).substr(0, 3), "YX ");
  Write("\n");
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ConsoleTest, ColourSetsTheForegroundAndBlinkAboveFifteen) {
  Start();
  struct Case {
    std::uint8_t before;
    int color;
    std::uint8_t after;
  } cases[] = {
      {0x17, 14, 0x1E}, {0x17, 27, 0x9B}, {0x9B, 11, 0x1B}, {0x07, 15, 0x0F}, {0x70, 0, 0x70},
  };
  for (const Case& c : cases) {
    TextAttr = c.before;
    TextColor(c.color);
    EXPECT_EQ(TextAttr, c.after) << int(c.before) << " " << c.color;
  }
  TextAttr = 0x8E;
  TextBackground(1);
  EXPECT_EQ(TextAttr, 0x9E);
  TextAttr = 11;
  Write("A");
  EXPECT_EQ(Attr(1, 1), 11);
}

TEST_F(ConsoleTest, StartingColoursAreThoseUnderTheCursor) {
  ResetTextMode(Video());
  Video().cells[4][9].attr = 0x1E;
  Video().cursor_x = 9;
  Video().cursor_y = 4;
  InitConsole(std::make_unique<HeadlessPresenter>());
  EXPECT_EQ(TextAttr, 0x1E);
  EXPECT_EQ(LastMode, 3);
}

TEST_F(ConsoleTest, GraphicsModeIsLeftWhenTheConsoleStarts) {
  ResetTextMode(Video());
  Video().mode = VideoMode::kGraphics640;
  InitConsole(std::make_unique<HeadlessPresenter>());
  EXPECT_EQ(Video().mode, VideoMode::kText80x25);
}

TEST_F(ConsoleTest, ReadKeyGivesExtendedKeysAsZeroThenScanCode) {
  Start("a{Up}{F10}");
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), Scan::kUp);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), Scan::kF10);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(ConsoleTest, ReadLineEchoesEditsAndEndsTheLine) {
  HeadlessPresenter* p = Start("12x{Bksp}3{Left}.5{Enter}");
  TextAttr = 0x0F;
  GotoXY(5, 12);
  ShortString<14> answer;
  ReadLn(answer);
  EXPECT_EQ(answer, "123.5");
  EXPECT_EQ(Row(12).substr(4, 6), "123.5 ");
  EXPECT_EQ(Attr(5, 12), 0x0F);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 13);
  // The screen was presented at each wait, the cursor shown while waiting.
  ASSERT_GE(p->Screens().size(), 3u);
  std::string third = p->Screens()[2];
  std::size_t row12 = 0;
  for (int i = 1; i < 12; ++i) row12 = third.find('\n', row12) + 1;
  EXPECT_EQ(third.substr(row12, 6), "    12");
  EXPECT_FALSE(Video().cursor_visible);
}

TEST_F(ConsoleTest, TheCursorIsShownOnlyWhileALineIsRead) {
  HeadlessPresenter* p = Start("a{Down}b{Enter}c");
  EXPECT_EQ(ReadKey(), 'a');
  WaitKeyPress();
  ShortString<10> line;
  ReadLn(line);
  EXPECT_EQ(ReadKey(), 'c');
  // One wait for each key: the two single keys, the line's two, the last.
  EXPECT_EQ(p->CursorShown(), (std::vector<bool>{false, false, true, true, false}));
  EXPECT_FALSE(Video().cursor_visible);
}

TEST_F(ConsoleTest, ReadLineKeepsTheFirstCharactersAndBackspacesAcrossRows) {
  Start("abcdefghij{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}XY{Enter}");
  Window(1, 1, 4, 5);
  ShortString<2> s;
  ReadLn(s);
  EXPECT_EQ(s, "ab");  // typed "abcXY": the first two stay
  EXPECT_EQ(Row(1).substr(0, 4), "abcX");
  EXPECT_EQ(Row(2).substr(0, 4), "Y   ");
}

TEST_F(ConsoleTest, DelayPassesVirtualTimeAndAnExhaustedScriptFails) {
  HeadlessPresenter* p = Start();
  Delay(2000);
  EXPECT_EQ(p->elapsed_ms(), 2000);
  EXPECT_EXIT(ReadKey(), ::testing::ExitedWithCode(kScriptExhaustedExit), "key script ended");
}

TEST_F(ConsoleTest, CtrlCIsAnOrdinaryKeyWhenTheBreakCheckIsOff) {
  Start("{Ctrl-C}{Ctrl-C}");
  CheckBreak = false;
  EXPECT_EQ(ReadKey(), 3);
  CheckBreak = true;
  EXPECT_EXIT(ReadKey(), ::testing::ExitedWithCode(255), "");
  CheckBreak = false;
}

TEST_F(ConsoleTest, NumbersAreWrittenWithWidthAndDecimals) {
  Start();
  WriteInt(42, 5);
  WriteInt(-7);
  WriteReal(Real48::FromDecimal("4.905"), 6, 3);
  EXPECT_EQ(Row(1).substr(0, 15), "   42-7 4.905  ");
}

}  // namespace

namespace {

// A child program in the same process: its console starts as its own
// (its own presenter, the whole screen), and the parent's comes back as it
// was left (presenter, window, colours, Ctrl-Break check), on the screen
// the child left.
TEST_F(ConsoleTest, AConsoleSetAsideComesBackAsItWasLeft) {
  HeadlessPresenter* parent = Start("a");
  Window(8, 4, 77, 23);
  TextAttr = 0x1E;
  CheckBreak = false;
  EXPECT_EQ(ReadKey(), 'a');

  SetConsoleAside();
  InitConsole(std::make_unique<HeadlessPresenter>("b"), true);
  EXPECT_NE(CurrentPresenter(), parent);
  EXPECT_EQ(WindMinX(), 1);
  EXPECT_EQ(ReadKey(), 'b');
  CheckBreak = true;
  TextAttr = 0x4F;
  Window(1, 1, 80, 25);
  GotoXY(3, 2);
  Write("figlio");
  TakeConsoleBack();

  EXPECT_EQ(CurrentPresenter(), parent);
  EXPECT_EQ(WindMinX(), 8);
  EXPECT_EQ(WindMaxY(), 23);
  EXPECT_EQ(TextAttr, 0x1E);
  EXPECT_FALSE(CheckBreak);
  EXPECT_EQ(Row(2).substr(2, 6), "figlio");
  CheckBreak = true;
}

}  // namespace
