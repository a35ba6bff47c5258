// The shared part of the shell's tests: the temporary folder, course texts,
// and the stand-ins for the overlaid modules (the shell's tests never load
// Testo.ovr: these take the place of its entries).
#include "shell_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "course/modules/entries.h"

FakeModules Fakes;

void ShellTest::SetUp() {
  Fakes = FakeModules{};
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  previous_folder_ = cwd;
  // mkdtemp replaces the X's inside the string, so the pattern must be writable and afterwards
  // holds the real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "shell_test_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  SimSection2 = false;
}

void ShellTest::TearDown() {
  if (IsOpen(Reader.CourseText)) Close(Reader.CourseText);
  // Leaves the folder before deleting it, so the next test does not start in a directory that is
  // gone.
  if (chdir(previous_folder_.c_str()) != 0)
    ADD_FAILURE() << "cannot go back to " << previous_folder_;
  std::filesystem::remove_all(folder_);
}

HeadlessPresenter* ShellTest::StartConsole(std::string_view keys) {
  HeadlessPresenter* raw = StartHeadlessConsole(keys);
  Fakes.presenter = raw;
  return raw;
}

// A record is a length byte, the text, then zeros: "INDICE" gives 6, six letters and 60 zeros.
// Lines must fit in 66 characters, because the length byte is taken from the uncut line.
void ShellTest::WriteCourseText(const std::vector<std::string>& lines, const std::string& name) {
  std::ofstream out(name, std::ios::binary);
  for (const std::string& line : lines) {
    char record[kTextRecordSize] = {};
    record[0] = static_cast<char>(line.size());
    line.copy(record + 1, kTextRecordSize - 1);
    out.write(record, kTextRecordSize);
  }
}

void ShellTest::OpenReader() {
  InitReaderState();
  Assign(Reader.CourseText, Reader.FileName.view());
  BuildSectionTable();
  // Reset comes after the table is built, so reading starts at the first record, in step with
  // CurrentPos 0.
  Reset(Reader.CourseText, kTextRecordSize);
  Reader.CurrentPos = 0;
}

void ShellTest::WriteProgram(const std::string& name) {
  {
    // The inner block closes the stream, so the script is complete and no longer open for writing
    // when it is run.
    std::ofstream out(name);
    out << "#!/bin/sh\necho \"$#\" > '" << name << ".ran'\n";
  }
  chmod(name.c_str(), 0755);
}

// The stand-ins.

void ShowOpening() {
  Fakes.calls.push_back("ShowOpening");
  if (Fakes.presenter) Fakes.elapsed_at_opening = Fakes.presenter->elapsed_ms();
  Fakes.splash_ran_before_opening = std::filesystem::exists("Kelvatro.exe.ran");
  Fakes.screen_at_opening = ScreenText(Video());
  Fakes.loading_attr = ScreenAttr(Video(), 30, 10);
  Fakes.cleared_attr = ScreenAttr(Video(), 1, 1);
}

void MainMenu(char& MenuChoice) {
  Fakes.calls.push_back("MainMenu");
  Fakes.screens_at_menu.push_back(ScreenText(Video()));
  Fakes.section_mode_at_menu.push_back(Reader.SectionMode);
  Fakes.full_window_at_menu.push_back(WindMinX() == 1 && WindMinY() == 1 && WindMaxX() == 80 &&
                                      WindMaxY() == 25);
  Fakes.attr_at_menu.push_back(TextAttr);
  // With "7310" the calls return 7, 3, 1, 0, and '0' from then on, so a loop that runs too long
  // still ends.
  if (Fakes.menu_choices.empty()) {
    MenuChoice = '0';
  } else {
    MenuChoice = Fakes.menu_choices.front();
    Fakes.menu_choices.erase(0, 1);
    // Keys are taken one entry per choice; an empty entry keeps later ones paired with their
    // choice.
    if (!Fakes.menu_keys.empty()) {
      Fakes.presenter->AddKeys(Fakes.menu_keys.front());
      Fakes.menu_keys.erase(Fakes.menu_keys.begin());
    }
  }
  // Leaves something behind for the loop to clear, and section mode on for
  // the loop to switch off.
  Window(1, 1, 80, 25);
  GotoXY(1, 1);
  Write("MENU");
  Reader.SectionMode = true;
}

void ShowReaderFrame() {
  Fakes.calls.push_back("ShowReaderFrame");
  Fakes.trail_at_frame.push_back(Reader.Trail.str());
  Window(1, 1, 80, 25);
  TextAttr = 0x07;
  ClrScr();
  GotoXY(1, 1);
  Write("CORNICE");
}

void RunSimSection(std::int16_t n) {
  Fakes.calls.push_back("RunSimSection(" + std::to_string(n) + ")");
  Fakes.sim_section2_at_run.push_back(SimSection2);
  Fakes.full_window_at_run.push_back(WindMinX() == 1 && WindMaxY() == 25);
  // A section draws over the whole screen.
  Window(1, 1, 80, 25);
  ClrScr();
  Write("SIMULAZIONE");
}

void ShowQuery(std::int16_t n) {
  Fakes.calls.push_back("ShowQuery(" + std::to_string(n) + ")");
  // Columns 8 to 77 and rows 4 to 19 are the 70 by 16 text window that WindowRow reads.
  Fakes.text_window_at_query.push_back(WindMinX() == 8 && WindMinY() == 4 && WindMaxX() == 77 &&
                                       WindMaxY() == 19);
  ClrScr();
  Write("DOMANDA");
}
