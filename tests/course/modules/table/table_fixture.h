// The table and graph screens' tests: a headless console in graphics mode,
// an empty sheet, the menu bar's texts and a small section of the test's
// own whose experiment fills the sheet.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "common/console/console.h"
#include "common/headless/headless_presenter.h"
#include "common/types/cp437_literal.h"
#include "course/formula/cells.h"
#include "course/graphics/graphics.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "course/modules/sim_section.h"
#include "course/modules/table/sheet.h"
#include "course/modules/table/table_screen.h"
#include "tests/course/modules/sim_section_for_tests.h"

namespace table_test {

using namespace cp437_literal;

// Ohm's law on a 20-ohm resistor: V from 1 to 15 V, I = V / R.
inline void Experiment(int first_row, int rows) {
  for (int i = 0; i < rows; ++i) {
    SheetSetNumber(0, first_row + i, i + 1.0);
    SheetSetNumber(1, first_row + i, (i + 1) / 20.0);
  }
}
inline void Init() {
  SheetSetTitle(0, "V [V]");
  SheetSetTitle(1, "I [A]");
}
inline void Nothing() {}

inline constexpr SimSection kOhm = {6, {}, Init, Nothing, Nothing, Experiment, 0, 1};
inline constexpr SimSection kNoExperiment = {5, {}, Init, Nothing, Nothing, nullptr, 0, 1};

class ScreenTest : public testing::Test {
 protected:
  HeadlessPresenter* Start(std::string_view keys, const SimSection* section = &kOhm) {
    HeadlessPresenter* p = StartHeadlessConsole(keys);
    CheckBreak = false;
    RegisterBGIdriver(&EgaVgaDriverProc);
    RegisterBGIfont(&SmallFontProc);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_GE(driver, 0);
    SimSection2 = false;
    InitMenuBarTexts();
    MenuBarHeight = 13;
    TableParam1 = 50;
    TableParam2 = 60;
    TableParam3 = 15;
    TableParam4 = 9;
    Cells.fill(CellRecord{});
    UseSimSectionForTests(section);
    if (section && section->init) section->init();
    TableCursorColumn = 0;
    TableCursorRow = 1;
    TableFirstColumn = 0;
    ErrorFlag = false;
    return p;
  }
  void TearDown() override {
    UseSimSectionForTests(nullptr);
    CloseGraph();
  }
  // The table screen as the menu bar opens it, up to the key it reads.
  static void OpenTable() {
    const int max_x = GetMaxX(), max_y = GetMaxY();
    ClearDevice();
    SetFillStyle(SolidFill, DarkGray);
    Bar(0, 0, max_x, max_y);
    SetFillStyle(SolidFill, Black);
    Bar(10, 30, max_x - 10, max_y - 50);
    FramePanel(10, 30, static_cast<std::int16_t>(max_x - 10),
               static_cast<std::int16_t>(max_y - 50));
    SetColor(Black);
    Rectangle(10, 30, max_x - 10, max_y - 50);
    ShowTableScreen();
    EnterMenuItem(2);
  }
  // The graph screen as the menu bar runs it.
  static void RunGraph() {
    BeginGraphScreen();
    MenuKey = 'E';
    OpenGraphScreen();
    EnterMenuItem(3);
    RunGraphScreen();
  }
  // When the script runs out: `check` looks at the screen as it stands,
  // then the program gets `more` keys.
  static void AtEndOfScript(HeadlessPresenter* p, std::function<void()> check, std::string more) {
    auto done = std::make_shared<bool>(false);
    p->set_exhausted_handler([p, check, more, done] {
      if (*done) {
        ADD_FAILURE() << "the key script ended twice";
        std::_Exit(kScriptExhaustedExit);
      }
      *done = true;
      check();
      p->AddKeys(more);
    });
  }
  // Pixels of `color` in the bottom bar.
  static int InBottomBar(int color) {
    return CountColor(1, GetMaxY() - 12, GetMaxX() - 1, GetMaxY() - 1, color);
  }
  static int Px(int x, int y) { return Video().framebuffer[y][x]; }
  static int CountColor(int x1, int y1, int x2, int y2, int color) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += Px(x, y) == color;
    return n;
  }
};

}  // namespace table_test
