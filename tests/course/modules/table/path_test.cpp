// The student's whole path through the menu bar: the experiment started
// from the table, a formula column, T to save, the graph with a function
// and the cursor, and everything still there on the next visit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "course/modules/plot/graph_screen.h"
#include "course/modules/section_table/section_table.h"
#include "tests/course/modules/table/table_fixture.h"

namespace table_test {
namespace {

class PathTest : public ScreenTest {};

TEST_F(PathTest, FromTheExperimentToTheSavedFileAndTheGraph) {
  char pattern[] = "/tmp/kelvatro-path-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // Tabella: Enter on row 0 (the experiment), then on C1 "C1=A1/B1" and
  // on C2 "A2/B2"; Esc, T saves, a key. Grafico: F3 X/20, F2 and two
  // steps of the cursor, Esc, ESC. Tabella again: Esc and a key. ESCI.
  HeadlessPresenter* p = Start(
      "{Right}{Enter}"
      "{Up}{Enter}{Down}{Right}{Right}{Enter}C1=A1/B1{Enter}{Down}{Enter}A2/B2{Enter}{Esc}Tx"
      "{Right}{Enter}{F3}X/20{Enter}{F2}{Right}{Right}{Esc}{Esc}"
      "{Left}{Enter}{Esc}x"
      "{End}{Enter}");
  CurrentMenuItem = 1;
  SimulationMenuBar();
  std::filesystem::current_path(before);
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_EQ(MenuKey, 'E');
  EXPECT_TRUE(TableShown);
  // The sheet: the experiment and the two formulas (20 ohm).
  EXPECT_DOUBLE_EQ(SheetValue(0, 15), 15);
  EXPECT_NEAR(SheetValue(2, 1), 20, 1e-9);
  EXPECT_NEAR(SheetValue(2, 2), 20, 1e-9);
  EXPECT_EQ(SheetFormula(2, 1), "C1=A1/B1");
  // The file, with the formulas' values.
  std::ifstream in(dir / "tabella-S6-1.csv", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string start = "V [V];I [A];C\r\n1;0,05;20\r\n2;0,1;20\r\n3;0,15;\r\n";
  EXPECT_EQ(text.str().substr(0, start.size()), start);
  EXPECT_FALSE(std::filesystem::exists(dir / "tabella-S6-2.csv"));
  // The graph kept its function for the next visit.
  EXPECT_EQ(CurrentGraphSettings().curves[0].text.view(), "X/20");
  CurrentGraphSettings() = GraphSettings{};
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace table_test
