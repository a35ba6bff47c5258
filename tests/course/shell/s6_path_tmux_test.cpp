// The section S6 followed by a student in the real course program in a
// terminal, from the link in the course text to the saved table, and the
// section opened again in the same run. The screens in graphics mode are
// pictures in the terminal: the test waits for each new picture, keeps
// those it must find again on the second visit, and checks the values in
// the saved files.
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "s6_path.h"
#include "tmux_course.h"

namespace {

using s6_path::PathKey;

class S6PathTmuxTest : public TmuxCourse {
 protected:
  void SetUp() override {
    TmuxCourse::SetUp();
    for (const char* name : {"course", "Testo.ovr", "Test.exe", "testo2.txt"}) FromRunFolder(name);
  }
  // Types the keys (key names through tmux's names, text as it is).
  void Send(const std::vector<PathKey>& keys) {
    for (const PathKey& key : keys) {
      if (key.text) {
        Keys("-l '" + key.name + "'");
      } else {
        Keys(key.name);
      }
    }
  }
  // The pane shows each of `texts` (the graphics screens' texts stand in
  // the terminal as characters).
  testing::AssertionResult Shows(std::initializer_list<const char*> texts) {
    std::string pane = Pane();
    for (const char* text : texts)
      if (pane.find(text) == std::string::npos)
        return testing::AssertionFailure() << "no \"" << text << "\" in\n" << pane;
    return testing::AssertionSuccess();
  }
  // Types the keys and waits for the picture they bring, which it returns.
  std::string Step(const std::vector<PathKey>& keys) {
    std::string before = PanePicture();
    Send(keys);
    std::string after = WaitForNewPicture(before);
    EXPECT_NE(after, before) << "no new picture after the keys";
    return after;
  }
  // The same picture as `expected`, or the rows where it differs.
  static testing::AssertionResult SamePicture(const std::string& expected,
                                              const std::string& shown) {
    if (shown == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << PictureDifference(expected, shown);
  }
  // The table's rows in the pane (rows 5 to 20): no block symbol touches
  // a number or a letter (the grid's rules never mix with the values).
  testing::AssertionResult TableRowsClear() {
    for (int row = 5; row <= 20; ++row) {
      std::string line = PaneRow(row);
      std::u32string cells = PaneCells(row);
      auto block = [](char32_t ch) {
        return (ch >= 0x2580 && ch <= 0x259F) || (ch >= 0x1FB00 && ch <= 0x1FB3B);
      };
      auto word = [](char32_t ch) {
        return (ch >= U'0' && ch <= U'9') || (ch >= U'A' && ch <= U'Z') ||
               (ch >= U'a' && ch <= U'z');
      };
      for (std::size_t c = 0; c < cells.size(); ++c)
        if (block(cells[c]) &&
            ((c > 0 && word(cells[c - 1])) || (c + 1 < cells.size() && word(cells[c + 1]))))
          return testing::AssertionFailure() << "row " << row << ": " << line;
    }
    return testing::AssertionSuccess();
  }
  // Waits until the file exists and is written whole (its size stays).
  bool WaitForFile(const std::filesystem::path& path, int seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::uintmax_t size = 0;
    while (std::chrono::steady_clock::now() < end) {
      std::error_code ec;
      std::uintmax_t now = std::filesystem::file_size(path, ec);
      if (!ec && now > 0 && now == size) return true;
      if (!ec) size = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::vector<std::filesystem::path> CsvFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      if (entry.path().extension() == ".csv") files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(S6PathTmuxTest, FromTheLinkToTheSavedTableAndBackAgain) {
  StartCourse();
  ASSERT_TRUE(WaitFor("Tabrelli - Voltaria - Quarnel", 20)) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor("Menu principale")) << Pane();

  // The course text: the index, its second page, section 9, three pages
  // on to the page of the S6 link, the task with the simulation.
  Keys("1");
  ASSERT_TRUE(WaitFor("INDICE DEGLI ARGOMENTI")) << Pane();
  Send(s6_path::kToSection9);
  ASSERT_TRUE(WaitFor("Leggi di Ohm, resistività")) << Pane();
  Send(s6_path::kOpenSection9);
  ASSERT_TRUE(WaitFor("Georg Simon Ohm (1827)")) << Pane();
  for (const s6_path::PathPage& page : s6_path::kToTheLinkPage) {
    Send({page.key});
    ASSERT_TRUE(WaitFor(page.shows)) << Pane();
  }
  const std::string link_page = Pane();

  // The S6 link: the section in graphics mode, its menu bar on Simulazione
  // and the scene under it.
  const std::string first_scene = Step(s6_path::kFollowS6);
  EXPECT_EQ(Pane().find("Apri la simulazione"), std::string::npos) << Pane();
  // Simulazione; the wire set up; R read on the panel (2.800 Ω); R
  // records. Esc goes back to the bar.
  Send(s6_path::kOpenSimulation);
  const std::string scene = Step(s6_path::kSetUpWire);
  EXPECT_TRUE(
      Shows({"Materiale: alluminio", "p = 0.028 Ω·mm²/m", "L = 150 m", "S = 1.5 mm²", "V = 30 V",
             "R = 2.800 Ω", "I = 10.71 A", "alluminio, L = 150 m, S = 1.5 mm²"}));
  EXPECT_NE(scene, first_scene) << "the picture shows the wire";
  Step(s6_path::kRecord);
  EXPECT_TRUE(Shows({"Registrato nella riga 1 della tabella."}));
  Step(s6_path::kSecondRecord);
  EXPECT_TRUE(Shows({"V = 30 V"}));
  Send(s6_path::kEsc);

  // Tabella: the experiment, the formula column, then Esc and T.
  Step(s6_path::kNextItem);
  Step(s6_path::kRunExperiment);
  EXPECT_TRUE(Shows({"Esperimento nelle righe da 3 a 8: le righe registrate restano."}));
  const std::string table = Step(s6_path::FormulaColumnKeys());
  EXPECT_TRUE(Shows({"I [A]", "R [Ω]", "rho µΩ·m", "H8: formula 2,5*2  = 5", " 10.71429"}));
  EXPECT_TRUE(TableRowsClear()) << Pane();
  Step(s6_path::kSave);
  EXPECT_TRUE(Shows({"Tabella salvata nel file:", "tabella-S6-1.csv"}));
  ASSERT_TRUE(WaitForFile(Path("tabella-S6-1.csv"))) << Pane();
  const std::string first_csv = s6_path::ReadFile(Path("tabella-S6-1.csv"));
  {
    SCOPED_TRACE("tabella-S6-1.csv");
    s6_path::ExpectSweepTable(first_csv);
  }
  Step(s6_path::kCloseNotice);

  // Grafico: I against V, the function X/R, the cursor on a point; Esc
  // ends the cursor, ESC the graph.
  Step(s6_path::kNextItem);
  const std::string graph = Step(s6_path::kTypeFunction);
  EXPECT_TRUE(Shows({"I [A]", "V [V]", "f1(X) = X/2.8", "f2(X) = 8.98E-5/X^2"}));
  Step(s6_path::kCursorOnThirdPoint);
  EXPECT_TRUE(Shows({"x = 15 V   y = 5.3571 A"}));
  Step(s6_path::kEsc);
  Step(s6_path::kEsc);

  // ESCI: back to the page of the link.
  Send(s6_path::kNextItem);
  ASSERT_TRUE(WaitFor("Apri la simulazione:  S6")) << Pane();
  EXPECT_EQ(Pane(), link_page);

  // The section again in the same run: the scene (with the wire as set),
  // the table and the graph as they were left.
  EXPECT_TRUE(SamePicture(scene, Step(s6_path::kFollowS6))) << "the wire as set";
  EXPECT_TRUE(Shows({"Materiale: alluminio", "L = 150 m", "S = 1.5 mm²", "R = 2.800 Ω"}));
  EXPECT_TRUE(SamePicture(table, Step(s6_path::kNextItem))) << "the table with its formulas";
  // Saved again: a new file, the first one left as it was.
  Step(s6_path::kSave);
  ASSERT_TRUE(WaitForFile(Path("tabella-S6-2.csv"))) << Pane();
  EXPECT_TRUE(Shows({"Tabella salvata nel file:", "tabella-S6-2.csv"}));
  EXPECT_EQ(s6_path::ReadFile(Path("tabella-S6-1.csv")), first_csv);
  EXPECT_EQ(s6_path::ReadFile(Path("tabella-S6-2.csv")), first_csv);
  EXPECT_EQ(CsvFiles(),
            (std::vector<std::filesystem::path>{"tabella-S6-1.csv", "tabella-S6-2.csv"}));
  Step(s6_path::kCloseNotice);
  EXPECT_TRUE(SamePicture(graph, Step(s6_path::kNextItem))) << "the graph with its function";
  Step(s6_path::kEsc);

  // ESCI, the index's link "0", and the menu's 0 end the program well.
  Send(s6_path::kNextItem);
  ASSERT_TRUE(WaitFor("Apri la simulazione:  S6")) << Pane();
  for (int i = 0; i < 8; ++i) Keys("Down");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("INDICE DEGLI ARGOMENTI")) << Pane();
  Keys("PageDown");
  ASSERT_TRUE(WaitFor("Esci dal testo")) << Pane();
  for (int i = 0; i < 7; ++i) Keys("Down");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Menu principale")) << Pane();
  Keys("0");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
}

}  // namespace
