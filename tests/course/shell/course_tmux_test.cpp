// The course program end to end in a real terminal, from a copy of the run
// folder with a small course text of its own: the loading line, the splash
// program, the opening, the menu, the reader with each kind of link and
// paging, a simulation section's menu bar, table and graph as text in
// graphics mode, the quiz, and leaving.
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <vector>

#include "common/files/record_file.h"
#include "tmux_course.h"

namespace {

// Four pages of ten records: the index (with a numeric link, a named link,
// a simulation link and the link "0"), a numbered section, the section of
// the named link and the end of the text.
const std::vector<std::string> kCourse = {
    "&",
    "INDICE DEL CORSO",
    "#1# La carica elettrica",
    "Vedi la #Legge di Ohm#",
    "Simulazione: #S1#",
    "Fine: #0#",
    "",
    "",
    "",
    "$",
    "&",
    "LA CARICA ELETTRICA",
    "La carica si misura in coulomb (C).",
    "Cariche dello stesso segno si respingono.",
    "",
    "",
    "",
    "",
    "",
    "$",
    "&",
    "LEGGE DI OHM",
    "La corrente in un conduttore e' proporzionale",
    "alla tensione ai suoi capi: V = R * I.",
    "",
    "",
    "",
    "",
    "",
    "$",
    "&",
    "FINE",
    "FINE TESTO.",
    "",
    "",
    "",
    "",
    "",
    "",
    "$",
};

class CourseTmuxTest : public TmuxCourse {
 protected:
  void SetUp() override {
    TmuxCourse::SetUp();
    for (const char* name : {"course", "Testo.ovr", "Test.exe"}) FromRunFolder(name);
    WriteText(Path("testo2.txt"), kCourse);
  }
  static void WriteText(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) {
      char record[kTextRecordSize] = {};
      record[0] = static_cast<char>(line.size());
      line.copy(record + 1, kTextRecordSize - 1);
      out.write(record, kTextRecordSize);
    }
  }
  // Moves the run folder's files into the subfolder `folder`, as in a
  // course started by its path from the folder above.
  void MoveInto(const std::string& folder) {
    std::filesystem::create_directory(Path(folder));
    for (const char* name : {"course", "Testo.ovr", "Test.exe", "testo2.txt"})
      std::filesystem::rename(Path(name), Path(folder) / name);
  }
  // The pane shows graphics mode: a terminal without pixel images draws
  // it with quadrant blocks (U+2596 to U+259F), which no text page holds.
  static bool GraphicsIn(const std::string& pane) {
    for (std::size_t at = pane.find("\xE2\x96"); at != std::string::npos;
         at = pane.find("\xE2\x96", at + 1))
      if (at + 2 < pane.size() && static_cast<unsigned char>(pane[at + 2]) >= 0x96 &&
          static_cast<unsigned char>(pane[at + 2]) <= 0x9F)
        return true;
    return false;
  }
  bool Graphics() { return GraphicsIn(Pane()); }
  // From the opening to the main menu, as a student goes on: any key.
  bool ReachTheMainMenu() {
    if (!WaitFor("Tabrelli - Voltaria - Quarnel", 20)) return false;
    Keys("x");
    return WaitFor("Menu principale");
  }
  // The course started, the text opened from the menu: the course ends
  // with run-time error `code`, said as the run time says it.
  void ExpectOpeningTheTextToEndWith(int code) {
    StartCourse();
    ASSERT_TRUE(ReachTheMainMenu()) << Pane();
    Keys("1");
    ASSERT_TRUE(WaitFor("EXIT=")) << Pane();
    const std::string pane = Pane();
    const std::string n = std::to_string(code);
    EXPECT_NE(pane.find("Runtime error " + n + " at "), std::string::npos) << pane;
    EXPECT_NE(pane.find("EXIT=" + n), std::string::npos) << pane;
  }
  static std::u32string Digits(int n) {
    std::u32string out;
    for (char c : std::to_string(n)) out += static_cast<char32_t>(c);
    return out;
  }
  bool WaitForGraphics() {
    for (int i = 0; i < 200; ++i) {
      if (Graphics()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

TEST_F(CourseTmuxTest, AStudentsVisit) {
  FromRunFolder("Kelvatro.exe");
  StartCourse();
  ASSERT_TRUE(WaitFor("LOADING...")) << Pane();
  EXPECT_EQ(PaneRow(10), std::string(29, ' ') + "LOADING...");
  // The splash program draws in graphics mode, then the opening follows.
  ASSERT_TRUE(WaitForGraphics()) << Pane();
  ASSERT_TRUE(ReachTheMainMenu()) << Pane();

  // The reader: its index page with "INDICE" in the heading bar.
  Keys("1");
  ASSERT_TRUE(WaitFor("INDICE DEL CORSO")) << Pane();
  EXPECT_EQ(PaneRow(2).substr(13, 6), "INDICE");
  EXPECT_NE(Pane().find("Vedi la Legge di Ohm"), std::string::npos);

  // A numeric link, and back to the index with PgUp.
  Keys("Down Enter");
  ASSERT_TRUE(WaitFor("La carica si misura in coulomb (C).")) << Pane();
  EXPECT_EQ(PaneRow(2).substr(13, 19), "LA CARICA ELETTRICA");
  Keys("PageUp");
  ASSERT_TRUE(WaitFor("INDICE DEL CORSO", "La carica si misura")) << Pane();

  // PgDn shows the next page, PgUp the index again.
  Keys("PageDown");
  ASSERT_TRUE(WaitFor("La carica si misura in coulomb (C).")) << Pane();
  Keys("PageUp");
  ASSERT_TRUE(WaitFor("INDICE DEL CORSO", "La carica si misura")) << Pane();

  // A named link: its section, with its trail entry on row 22.
  Keys("Down Down Enter");
  ASSERT_TRUE(WaitFor("V = R * I.")) << Pane();
  EXPECT_EQ(PaneRow(22).substr(30, 14), "1-LEGGE DI OHM");
  // Paging down at the end of the section goes back, and takes the trail
  // entry back.
  Keys("PageDown");
  ASSERT_TRUE(WaitFor("INDICE DEL CORSO", "V = R * I.")) << Pane();
  EXPECT_EQ(PaneRow(22).find_first_not_of(' '), std::string::npos) << Pane();

  // A simulation link: the section in graphics mode; ESCI comes back to
  // the page of the link.
  Keys("Down Down Down Enter");
  ASSERT_TRUE(WaitForGraphics()) << Pane();
  // The menu bar's captions and the help line of the chosen item stand as
  // text in graphics mode, exactly.
  const std::string kSimulationHelp =
      "Start/Reset: <┘  Pesi: F1   Cariche: F2   Zoom:+/-   Orizzont.: F5   ESC: Menu";
  ASSERT_TRUE(WaitFor(kSimulationHelp)) << Pane();
  std::string captions = PaneRow(1);
  std::size_t at = 0;
  for (const char* caption : {"Simulazione", "Tabella", "Grafico", "ESCI"}) {
    at = captions.find(caption, at);
    EXPECT_NE(at, std::string::npos) << caption << " in " << captions;
  }
  // The scene moving, and a long auto-repeat of the zoom key: every key
  // waiting is taken at each frame, so Esc and the bar's next key act at
  // once after them (one key a frame would take 24 s).
  Keys("Enter");
  Keys("Enter");
  std::string repeat;
  for (int i = 0; i < 600; ++i) repeat += " +";
  Keys(repeat + " Escape");
  const auto pressed = std::chrono::steady_clock::now();
  // (Esc alone first: an Esc right before an arrow's sequence would read
  // as one key.)
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Keys("Right");
  ASSERT_TRUE(
      WaitFor("Start: <┘      Naviga: ←↑↑→     Invio: Scrivi     Canc: Cancella     Esc: Menu", 6))
      << Pane();
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(4));
  // The table: its column letters, each row's number on a row of its own
  // (the rows are closer together than the terminal's), a number typed
  // into a cell.
  Keys("Enter");
  ASSERT_TRUE(WaitFor("A1: vuota")) << Pane();
  EXPECT_NE(PaneRow(4).find("A        B         C"), std::string::npos) << Pane();
  for (int row = 0; row <= 15; ++row)
    EXPECT_EQ(PaneCells(5 + row, 5, 2), (row < 10 ? U" " : U"") + Digits(row)) << Pane();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("A1 (numero o formula)")) << Pane();
  Keys("2.5 Enter");
  ASSERT_TRUE(WaitFor("A1: numero 2.5")) << Pane();
  EXPECT_NE(PaneRow(6).find(" 2.5"), std::string::npos) << Pane();
  // The line opens with the cell's value selected: a formula typed over it
  // replaces it (and goes into the cell it names).
  Keys("Enter");
  ASSERT_TRUE(WaitFor("A1 (numero o formula)")) << Pane();
  Keys("J1=2*3 Enter");
  ASSERT_TRUE(WaitFor("A1: numero 2.5", "A1 (numero")) << Pane();
  Keys("End");
  ASSERT_TRUE(WaitFor("J1: formula J1=2*3  = 6")) << Pane();
  Keys("Home");
  ASSERT_TRUE(WaitFor("A1: numero 2.5")) << Pane();
  // A formula with the decimal comma.
  Keys("Enter");
  ASSERT_TRUE(WaitFor("A1 (numero o formula)")) << Pane();
  Keys("2,5*2 Enter");
  ASSERT_TRUE(WaitFor("A1: formula 2,5*2  = 5")) << Pane();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("un altro tasto")) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor("Start: <┘      Naviga:", "un altro tasto")) << Pane();
  Keys("Right");
  ASSERT_TRUE(
      WaitFor("F1: Finestra   F2: Cursore/Dati   F3: Funzioni   Canc: Cancella     ESC: Menu"))
      << Pane();
  // The graph: its scale numbers down the left and along the bottom, and
  // the axes' titles (S1's columns: the distance and the force).
  Keys("Enter");
  ASSERT_TRUE(WaitFor("r [m]")) << Pane();
  EXPECT_NE(PaneRow(3).find("F [N]"), std::string::npos) << Pane();
  std::vector<std::u32string> left;
  for (int row = 4; row <= 19; ++row)
    if (PaneCells(row, 10, 2) != U"  ") left.push_back(PaneCells(row, 10, 2));
  EXPECT_EQ(left, (std::vector<std::u32string>{U"10", U" 8", U" 6", U" 4", U" 2", U" 0"}))
      << Pane();
  std::size_t along = 0;
  for (const char* value : {" 0 ", " 2 ", " 4 ", " 6 ", " 8 ", " 10"}) {
    along = PaneRow(19).find(value, along);
    EXPECT_NE(along, std::string::npos) << value << " in " << Pane();
  }
  // A function with a number in exponent form is plotted, its text in the
  // legend and no message in the bottom bar.
  Keys("F3");
  ASSERT_TRUE(WaitFor("f(X) (R: retta dei minimi quadrati) =")) << Pane();
  Keys("8.98E-5/X^2 Enter");
  ASSERT_TRUE(WaitFor("8.98E-5/X^2", "f(X) (R:")) << Pane();
  EXPECT_EQ(Pane().find("Errore"), std::string::npos) << Pane();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("S1  La legge di Coulomb: due sferette cariche")) << Pane();
  ASSERT_TRUE(
      WaitFor("F1: Finestra   F2: Cursore/Dati   F3: Funzioni   Canc: Cancella     ESC: Menu"))
      << Pane();
  // ESCI has no help line.
  Keys("Right");
  ASSERT_TRUE(WaitFor("ESCI", "ESC: Menu")) << Pane();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("INDICE DEL CORSO", "Start/Reset")) << Pane();

  // The link "0" leaves the reader for the menu.
  Keys("Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Menu principale")) << Pane();

  // The quiz runs on the same screen; leaving it with ESCI, the menu comes
  // back on a cleared screen.
  Keys("3");
  ASSERT_TRUE(WaitFor("TEST FINALE DI CONTROLLO")) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor("Scrivi il tuo nome e cognome")) << Pane();
  Keys("Mario Enter");
  ASSERT_TRUE(WaitFor("1) Determina")) << Pane();
  // The right answer written with the decimal comma.
  Keys("-- -574,72 Enter");
  ASSERT_TRUE(WaitFor("Risposta Esatta!")) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor("2) Due cariche")) << Pane();
  Keys("ESCI Enter");
  ASSERT_TRUE(WaitFor("Menu principale", "TEST FINALE")) << Pane();

  Keys("0");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
}

TEST_F(CourseTmuxTest, WithoutTheSplashProgramTheOpeningFollowsTheLoadingLine) {
  StartCourse();
  ASSERT_TRUE(WaitFor("LOADING...")) << Pane();
  bool graphics = false;
  bool opening = false;
  for (int i = 0; i < 200 && !opening; ++i) {
    std::string pane = Pane();
    graphics = graphics || GraphicsIn(pane);
    opening = pane.find("Tabrelli - Voltaria - Quarnel") != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(opening) << Pane();
  EXPECT_FALSE(graphics);
  Keys("x");
  ASSERT_TRUE(WaitFor("Menu principale")) << Pane();
  Keys("0");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
}

TEST_F(CourseTmuxTest, StartedFromAnotherFolderItWorksFromItsOwn) {
  MoveInto("corso");
  Start("env -u DISPLAY -u WAYLAND_DISPLAY corso/course; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(ReachTheMainMenu()) << Pane();
  // The course text and the overlay beside the program.
  Keys("1");
  ASSERT_TRUE(WaitFor("INDICE DEL CORSO")) << Pane();
  Keys("Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Menu principale")) << Pane();
  // The quiz beside the program.
  Keys("3");
  ASSERT_TRUE(WaitFor("TEST FINALE DI CONTROLLO")) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor("Scrivi il tuo nome e cognome")) << Pane();
  Keys("Mario Enter");
  ASSERT_TRUE(WaitFor("1) Determina")) << Pane();
  // The right answer written with the decimal comma.
  Keys("-- -574,72 Enter");
  ASSERT_TRUE(WaitFor("Risposta Esatta!")) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor("2) Due cariche")) << Pane();
  Keys("ESCI Enter");
  ASSERT_TRUE(WaitFor("Menu principale", "TEST FINALE")) << Pane();
  Keys("0");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
}

TEST_F(CourseTmuxTest, FilesInTheCurrentFolderAreTheOnesUsed) {
  MoveInto("corso");
  std::filesystem::copy_file(Path("corso") / "Testo.ovr", Path("Testo.ovr"));
  std::vector<std::string> other = kCourse;
  other[1] = "ALTRO INDICE";
  WriteText(Path("testo2.txt"), other);
  Start("env -u DISPLAY -u WAYLAND_DISPLAY corso/course; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(ReachTheMainMenu()) << Pane();
  Keys("1");
  ASSERT_TRUE(WaitFor("ALTRO INDICE")) << Pane();
  Keys("Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Menu principale")) << Pane();
  Keys("0");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
}

// A FIFO in place of the course text: the reader refuses it at once with
// the error of a file that cannot be used, instead of waiting in the open
// for someone to write into it.
TEST_F(CourseTmuxTest, AFifoInPlaceOfTheCourseTextEndsWithError5) {
  std::filesystem::remove(Path("testo2.txt"));
  ASSERT_EQ(::mkfifo(Path("testo2.txt").c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(ExpectOpeningTheTextToEndWith(5));
}

TEST_F(CourseTmuxTest, AnEmptyCourseTextEndsWithError100) {
  // Empty, or shorter than one record: no page to show.
  for (const std::string& content : {std::string(), std::string(30, 'x')}) {
    SCOPED_TRACE(content.size());
    std::ofstream(Path("testo2.txt"), std::ios::binary | std::ios::trunc) << content;
    ASSERT_NO_FATAL_FAILURE(ExpectOpeningTheTextToEndWith(100));
    KillServer();
  }
}

// A quiz that no longer reads keys (one that also ignores being asked to
// end, too): Ctrl-C three times within a second ends it, and the menu is
// back, answering keys, with what was typed for the quiz dropped; the help
// page names that way out.
TEST_F(CourseTmuxTest, AQuizThatHangsIsLeftWithCtrlCThreeTimes) {
  std::filesystem::copy_file(EXEC_DEAF_CHILD, Path("Test.exe"),
                             std::filesystem::copy_options::overwrite_existing);
  for (bool stubborn : {false, true}) {
    SCOPED_TRACE(stubborn);
    Start(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") +
          (stubborn ? "DEAF_CHILD_IGNORES_TERM=1 " : "") + "./course; echo EXIT=\\$?; sleep 60");
    ASSERT_TRUE(ReachTheMainMenu()) << Pane();
    Keys("3");
    ASSERT_TRUE(WaitFor("SORDO")) << Pane();
    for (const char* key : {"a", "2", "Enter", "1"}) Keys(key);
    Keys("C-c C-c C-c");
    ASSERT_TRUE(WaitFor("Menu principale", "SORDO", 20)) << Pane();
    EXPECT_TRUE(ProcessesNamed(dir_, "Test.exe").empty());
    Keys("F1");
    ASSERT_TRUE(WaitFor("COME SI USA IL CORSO")) << Pane();
    EXPECT_NE(Pane().find("premi Ctrl-C tre volte"), std::string::npos) << Pane();
    Keys("x");
    ASSERT_TRUE(WaitFor("Menu principale", "COME SI USA")) << Pane();
    Keys("0");
    ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
    KillServer();
  }
}

// The course ended by a signal while a quiz that hangs runs: the quiz ends
// with it, even one that ignores being asked to.
TEST_F(CourseTmuxTest, AQuizThatHangsEndsWithTheCourse) {
  std::filesystem::copy_file(EXEC_DEAF_CHILD, Path("Test.exe"),
                             std::filesystem::copy_options::overwrite_existing);
  for (int sig : {SIGTERM, SIGHUP, SIGKILL}) {
    for (bool stubborn : {false, true}) {
      SCOPED_TRACE(testing::Message() << sig << " " << stubborn);
      Start(std::string("exec env -u DISPLAY -u WAYLAND_DISPLAY ") +
            (stubborn ? "DEAF_CHILD_IGNORES_TERM=1 " : "") + "./course");
      ASSERT_TRUE(ReachTheMainMenu()) << Pane();
      Keys("3");
      ASSERT_TRUE(WaitFor("SORDO")) << Pane();
      std::vector<pid_t> course = ProcessesNamed(dir_, "course");
      ASSERT_EQ(course.size(), 1u);
      ASSERT_EQ(ProcessesNamed(dir_, "Test.exe").size(), 1u);
      ASSERT_EQ(::kill(course[0], sig), 0);
      int left = -1;
      for (int i = 0; i < 200 && left != 0; ++i) {
        left = ProcessesIn(dir_);
        if (left != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_EQ(left, 0) << "the quiz outlived the course";
      KillServer();
    }
  }
}

}  // namespace
