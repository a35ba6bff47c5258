#include "course/menubar/menubar.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/headless/headless_presenter.h"
#include "course/graphics/graphics.h"
#include "course/modules/entries.h"
#include "tests/course/graphics/reference_image.h"

// The course shell's global, and recording fakes of the overlaid entries:
// each call is logged with what it saw of the shared globals.
bool SimSection2 = false;

namespace {

std::vector<std::string> g_calls;
std::deque<char> g_choices;  // what ChooseMenuItem answers, pass by pass
std::vector<int> g_bar_heights;
// What some fakes do besides recording, for tests that look at the screen.
std::function<void()> g_on_frame_panel, g_on_show_table, g_on_redraw;

void Record(const std::string& name) {
  g_calls.push_back(name + " S2=" + (SimSection2 ? "1" : "0") + " key=" + MenuKey);
}

int Px(int x, int y) {
  return Video().framebuffer[y][x];
}

}  // namespace

void ChooseMenuItem(std::int16_t a, std::int16_t b, MenuItem (&items)[5], char& key) {
  Record("Choose(" + std::to_string(a) + "," + std::to_string(b) + ")");
  EXPECT_EQ(&items, &MenuItems);
  EXPECT_EQ(&key, &MenuKey);
  g_bar_heights.push_back(MenuBarHeight);
  ASSERT_FALSE(g_choices.empty()) << "the menu bar asked for more choices than the test gives";
  key = g_choices.front();
  g_choices.pop_front();
}
void EnterMenuItem(std::int16_t item) {
  Record("Enter(" + std::to_string(item) + ")");
}
void FramePanel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  Record("FramePanel(" + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) +
         "," + std::to_string(y2) + ")");
  if (g_on_frame_panel) g_on_frame_panel();
}
void ShowTableScreen() {
  Record("ShowTableScreen " + std::to_string(TableParam1) + "," + std::to_string(TableParam2) +
         "," + std::to_string(TableParam3) + "," + std::to_string(TableParam4));
  if (g_on_show_table) g_on_show_table();
}
void TableKeyT() {
  Record("TableKeyT");
}
void BeginGraphScreen() {
  Record("BeginGraphScreen");
}
void OpenGraphScreen() {
  Record("OpenGraphScreen");
}
void RunGraphScreen() {
  Record("RunGraphScreen");
}
// The simulation leaves the graphics state changed, as a real one may.
void RedrawSimulationS1() {
  Record("RedrawS1");
  SetTextStyle(DefaultFont, HorizDir, 4);
  SetColor(Yellow);
  SetFillStyle(HatchFill, Green);
  if (g_on_redraw) g_on_redraw();
}
void RedrawSimulationS2() {
  Record("RedrawS2");
}

namespace {

class MenuBarTest : public ::testing::Test {
 protected:
  HeadlessPresenter* Start(std::string_view keys, std::initializer_list<char> choices) {
    HeadlessPresenter* raw = StartHeadlessConsole(keys);
    RegisterBGIdriver(&EgaVgaDriverProc);
    RegisterBGIfont(&SmallFontProc);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grOk);
    g_calls.clear();
    g_bar_heights.clear();
    g_choices.assign(choices);
    SimSection2 = false;
    TableShown = false;
    return raw;
  }
  void TearDown() override {
    g_on_frame_panel = nullptr;
    g_on_show_table = nullptr;
    g_on_redraw = nullptr;
    CloseGraph();
  }
};

TEST_F(MenuBarTest, ItemTextsFollowSimSection2WhenInitialised) {
  SimSection2 = false;
  InitMenuBarTexts();
  const char* captions[] = {"", "Simulazione", "Tabella", "Grafico", "ESCI"};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(MenuItems[i].Caption.view(), captions[i]);
  EXPECT_EQ(MenuItems[1].HelpLine.view(),
            "Start/Reset: <\xD9  Pesi: F1   Cariche: F2   Zoom:+/-   Orizzont.: F5   ESC: Menu");
  EXPECT_EQ(MenuItems[2].HelpLine.view(),
            "Start: <\xD9      Naviga: \x1B\x18\x18\x1A     Invio: Scrivi     Canc: Cancella     "
            "Esc: Menu");
  EXPECT_EQ(MenuItems[3].HelpLine.view(),
            "F1: Finestra   F2: Cursore/Dati   F3: Funzioni   Canc: Cancella     ESC: Menu");
  EXPECT_EQ(MenuItems[4].HelpLine.Length(), 0);
  const int lengths[] = {0, 78, 78, 77, 0};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(MenuItems[i].HelpLine.Length(), lengths[i]) << i;
  // A later change of SimSection2 shows only after the next initialisation.
  MenuItems[4].HelpLine = "x";
  SimSection2 = true;
  EXPECT_NE(MenuItems[1].HelpLine.view().find("Zoom:+/-"), std::string_view::npos);
  InitMenuBarTexts();
  EXPECT_EQ(MenuItems[1].HelpLine.view(),
            "Start/Reset: <\xD9  Pesi: F1  Cariche seleziona/valori: F2  Tabella: T  ESC: Menu");
  EXPECT_EQ(MenuItems[1].HelpLine.Length(), 78);
  EXPECT_EQ(MenuItems[4].HelpLine.Length(), 0);
  SimSection2 = false;
}

TEST_F(MenuBarTest, AnyChoiceButTableAndGraphReturnsAtOnce) {
  for (char choice : {' ', '1', '4', 'E', 'x', '\x1B', '\0'}) {
    Start("", {choice});
    SimulationMenuBar();
    EXPECT_EQ(MenuKey, choice);
    ASSERT_EQ(g_calls.size(), 1u) << int(choice);
    EXPECT_EQ(g_calls[0], std::string("Choose(0,0) S2=0 key= "));  // blank before the choice
    EXPECT_FALSE(TableShown);
  }
}

TEST_F(MenuBarTest, TableScreenFromSection2) {
  Start("t", {'2', 'E'});
  SimSection2 = true;
  SimulationMenuBar();
  const std::vector<std::string> expected = {
      "Choose(0,0) S2=1 key= ",
      "FramePanel(10,30,629,429) S2=0 key=2",
      "ShowTableScreen 50,60,15,9 S2=0 key=2",
      "Enter(2) S2=0 key=2",
      "TableKeyT S2=0 key=2",
      "RedrawS2 S2=1 key=2",
      "Choose(0,0) S2=1 key= ",
  };
  EXPECT_EQ(g_calls, expected);
  EXPECT_TRUE(SimSection2);
  EXPECT_TRUE(TableShown);
  EXPECT_EQ(MenuKey, 'E');
}

TEST_F(MenuBarTest, OnlyTAndLowerCaseTCallTableKeyT) {
  struct Case {
    const char* keys;
    bool key_t;
  } cases[] = {{"T", true}, {"t", true}, {"{Enter}", false}, {"{Esc}", false}, {"y", false}};
  for (const Case& c : cases) {
    Start(c.keys, {'2', 'E'});
    SimulationMenuBar();
    bool called = false;
    for (const std::string& call : g_calls) called |= call.rfind("TableKeyT", 0) == 0;
    EXPECT_EQ(called, c.key_t) << c.keys;
    EXPECT_EQ(g_calls[4], std::string(c.key_t ? "TableKeyT" : "RedrawS1") + " S2=0 key=2")
        << c.keys;
    EXPECT_TRUE(TableShown);
  }
}

TEST_F(MenuBarTest, AnExtendedKeyClosesTheTableAndLeavesItsScanCode) {
  HeadlessPresenter* p = Start("{Right}", {'2', '4'});
  SimulationMenuBar();
  EXPECT_EQ(g_calls.size(), 6u);
  EXPECT_EQ(g_calls[4], "RedrawS1 S2=0 key=2");
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_EQ(ReadKey(), static_cast<char>(Scan::kRight));
}

TEST_F(MenuBarTest, GraphScreenSetsMenuKeyEAndLeavesTableShownAlone) {
  Start("", {'3', '3', '1'});
  SimSection2 = true;
  SimulationMenuBar();
  const std::vector<std::string> expected = {
      "Choose(0,0) S2=1 key= ", "BeginGraphScreen S2=1 key=3", "OpenGraphScreen S2=1 key=E",
      "Enter(3) S2=1 key=E",    "RunGraphScreen S2=1 key=E",   "RedrawS2 S2=1 key=E",
      "Choose(0,0) S2=1 key= ", "BeginGraphScreen S2=1 key=3", "OpenGraphScreen S2=1 key=E",
      "Enter(3) S2=1 key=E",    "RunGraphScreen S2=1 key=E",   "RedrawS2 S2=1 key=E",
      "Choose(0,0) S2=1 key= ",
  };
  EXPECT_EQ(g_calls, expected);
  EXPECT_FALSE(TableShown);
  EXPECT_EQ(MenuKey, '1');
}

// The bars: rows 0 to 13 and MaxY - 13 to MaxY, dark grey, the top one
// outlined in light grey, and a light grey border round the whole screen.
TEST_F(MenuBarTest, BarsAreDrawnOverTheScreenWithTheDefaultFontHeight) {
  Start("{Esc}", {'2', 'E'});
  SetFillStyle(SolidFill, Blue);  // what the caller left on the screen
  Bar(0, 0, 639, 479);
  SetTextStyle(DefaultFont, HorizDir, 3);  // and a graphics state of its own
  SimulationMenuBar();
  // The simulation redrawn after the table changed the state: the second
  // pass resets it, so the bars come out the same.
  EXPECT_EQ(g_bar_heights, (std::vector<int>{13, 13}));
  EXPECT_EQ(MenuBarHeight, 13);
  const int max_y = GetMaxY();
  for (int x = 1; x < 639; ++x) {
    EXPECT_EQ(Px(x, 0), LightGray);
    EXPECT_EQ(Px(x, 13), LightGray);
    for (int y = 1; y < 13; ++y) ASSERT_EQ(Px(x, y), DarkGray) << x << "," << y;
    EXPECT_EQ(Px(x, 14), 0);  // the table screen left the screen black
    EXPECT_EQ(Px(x, max_y - 14), 0);
    for (int y = max_y - 13; y < max_y; ++y) ASSERT_EQ(Px(x, y), DarkGray) << x << "," << y;
    EXPECT_EQ(Px(x, max_y), LightGray);
  }
  for (int y = 0; y <= max_y; ++y) {
    EXPECT_EQ(Px(0, y), LightGray);
    EXPECT_EQ(Px(639, y), LightGray);
  }
}

TEST_F(MenuBarTest, BarsLookAsTheReferenceShows) {
  Start("", {'E'});
  SetFillStyle(SolidFill, Blue);  // the simulation's screen under the bars
  Bar(0, 0, 639, 479);
  SetColor(Yellow);
  Line(0, 0, 639, 479);
  Line(0, 479, 639, 0);
  SimulationMenuBar();
  EXPECT_EQ(Px(320, 14), Blue);
  EXPECT_EQ(Px(320, 465), Blue);
  EXPECT_EQ(Px(7, 7), DarkGray);  // the line under the bar is covered
  EXPECT_TRUE(MatchesReference("bars"));
}

// What the table screen shows when its entries run: dark grey round a black
// panel inset 10, 30, 10 and 50 pixels, outlined in black after FramePanel;
// and the whole screen black before the simulation is redrawn.
TEST_F(MenuBarTest, TableScreenPaintsTheSurroundAndThePanel) {
  Start("x", {'2', 'E'});
  SetFillStyle(SolidFill, Blue);  // whatever was on the screen
  Bar(0, 0, 639, 479);
  g_on_frame_panel = [] {
    SetColor(White);
    Rectangle(10, 30, 629, 429);
    Rectangle(11, 31, 628, 428);
  };
  std::vector<int> at_show, at_redraw;
  g_on_show_table = [&] {
    at_show = {Px(0, 0),   Px(9, 29),    Px(10, 30),   Px(629, 429),
               Px(11, 31), Px(320, 240), Px(630, 430), Px(639, 479)};
  };
  g_on_redraw = [&] { at_redraw = {Px(0, 0), Px(11, 31), Px(320, 240), Px(639, 479)}; };
  SimulationMenuBar();
  EXPECT_EQ(at_show,
            (std::vector<int>{DarkGray, DarkGray, Black, Black, White, Black, DarkGray, DarkGray}));
  EXPECT_EQ(at_redraw, (std::vector<int>{Black, Black, Black, Black}));
}

}  // namespace
