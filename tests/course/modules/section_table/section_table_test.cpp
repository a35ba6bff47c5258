// The simulation sections as they stand: graphics mode, the section's
// screen, the menu bar's items, and the table and graph screens.
#include "course/modules/section_table/section_table.h"

#include <gtest/gtest.h>

#include "common/console/console.h"
#include "common/headless/headless_presenter.h"
#include "course/graphics/graphics.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "course/modules/sim_section.h"

namespace {

class SectionsTest : public testing::Test {
 protected:
  HeadlessPresenter* Start(std::string_view keys) {
    HeadlessPresenter* raw = StartHeadlessConsole(keys);
    CheckBreak = false;
    RegisterBGIdriver(&EgaVgaDriverProc);
    RegisterBGIfont(&SmallFontProc);
    return raw;
  }
  static void EnterGraphics() {
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_GE(driver, 0);
  }
  static int Px(int x, int y) { return Video().framebuffer[y][x]; }
  // True when some pixel of the rectangle is not black.
  static bool Drawn(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (Px(x, y) != Black) return true;
    return false;
  }
};

TEST_F(SectionsTest, ASectionRunsItsMenuBarAndLeavesInTextMode) {
  // Simulazione and back with ESC; Tabella, its keys ended with Esc and the
  // screen closed with a key; Grafico, left with ESC; then ESCI.
  HeadlessPresenter* p =
      Start("{Enter}x{Esc}{Right}{Enter}{Esc}x{Right}{Enter}{Esc}{Right}{Enter}");
  TableShown = false;
  SimSection2 = true;
  RunSimSection(2);
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_EQ(Video().mode, VideoMode::kText80x25);
  EXPECT_EQ(MenuKey, 'E');
  EXPECT_TRUE(TableShown);
  EXPECT_EQ(CurrentSection, 0);
  // The console works again.
  Write("ok");
  EXPECT_EQ(ScreenRow(Video(), 1).substr(0, 2), "ok");
}

TEST(SimSectionsTest, EachSectionHasItsNumberAndAHelpLineThatFits) {
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NE(FindSimSection(n), nullptr);
    const SimSection& section = *FindSimSection(n);
    EXPECT_EQ(section.number, n);
    EXPECT_LE(section.help_line.size(), 78u);
    // S1 and S2 keep the menu bar's own lines; the others name their keys.
    EXPECT_EQ(section.help_line.empty(), n <= 2);
    if (n > 2) {
      EXPECT_NE(section.help_line.find("ESC: Menu"), std::string_view::npos);
    }
  }
}

TEST_F(SectionsTest, EscInTheBarLeavesTheSection) {
  HeadlessPresenter* p = Start("{Esc}");
  RunSimSection(5);
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_EQ(Video().mode, VideoMode::kText80x25);
}

TEST_F(SectionsTest, AnUnknownSectionReturnsAtOnce) {
  Start("");
  for (std::int16_t n : {0, 8, -3}) {
    RunSimSection(n);
    EXPECT_EQ(Video().mode, VideoMode::kText80x25);
  }
}

TEST_F(SectionsTest, ChooseMenuItemMovesOverTheFourItems) {
  struct Case {
    const char* keys;
    char key;
  };
  const Case cases[] = {
      {"{Enter}", '1'},
      {"{Right}{Enter}", '2'},
      {"{Right}{Right}{Enter}", '3'},
      {"{Right}{Right}{Right}{Enter}", 'E'},
      {"{Right}{Right}{Right}{Right}{Enter}", '1'},
      {"{Left}{Enter}", 'E'},
      {"{End}{Left}{Enter}", '3'},
      {"{Esc}", 'E'},
      {"x2{Up}{Enter}", '1'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessPresenter* p = Start(c.keys);
    EnterGraphics();
    SimSection2 = false;
    InitMenuBarTexts();
    MenuBarHeight = 13;
    CurrentMenuItem = 1;
    char key = ' ';
    ChooseMenuItem(0, 0, MenuItems, key);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(p->keys_left(), 0u);
    CloseGraph();
  }
}

TEST_F(SectionsTest, TheBarStartsOnTheItemChosenLast) {
  Start("{Right}{Enter}{Enter}");
  EnterGraphics();
  InitMenuBarTexts();
  CurrentMenuItem = 1;
  char key = ' ';
  ChooseMenuItem(0, 0, MenuItems, key);
  EXPECT_EQ(key, '2');
  ChooseMenuItem(0, 0, MenuItems, key);
  EXPECT_EQ(key, '2');
  CloseGraph();
}

TEST_F(SectionsTest, EnterMenuItemHighlightsTheItemAndShowsItsHelpLine) {
  Start("");
  EnterGraphics();
  SimSection2 = false;
  InitMenuBarTexts();
  MenuBarHeight = 13;
  SetFillStyle(SolidFill, Black);
  Bar(0, 0, GetMaxX(), GetMaxY());
  EnterMenuItem(3);
  // The caption of item 3 ("Grafico") on a light grey ground, the others on
  // dark grey; its help line in the bottom bar.
  int x3 = MenuItems[3].ItemWord;
  int x1 = MenuItems[1].ItemWord;
  EXPECT_EQ(Px(x3 - 3, 6), LightGray);
  EXPECT_EQ(Px(x1 - 3, 6), DarkGray);
  EXPECT_TRUE(Drawn(8, GetMaxY() - 10, GetMaxX() - 8, GetMaxY() - 3));
  // The bars only: the screen between them stays as it was.
  EXPECT_FALSE(Drawn(0, 20, GetMaxX(), GetMaxY() - 20));
  CloseGraph();
}

TEST_F(SectionsTest, FramePanelSinksThePanelIntoTheScreen) {
  Start("");
  EnterGraphics();
  SetFillStyle(SolidFill, DarkGray);
  Bar(0, 0, GetMaxX(), GetMaxY());
  FramePanel(10, 30, 629, 429);
  EXPECT_EQ(Px(100, 29), Black);   // above
  EXPECT_EQ(Px(9, 100), Black);    // to the left
  EXPECT_EQ(Px(100, 430), White);  // below
  EXPECT_EQ(Px(630, 100), White);  // to the right
  EXPECT_EQ(Px(100, 27), LightGray);
  EXPECT_EQ(Px(100, 30), DarkGray);  // the panel itself is left alone
  CloseGraph();
}

}  // namespace
