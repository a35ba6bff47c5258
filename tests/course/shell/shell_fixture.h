// What the course shell's tests share: a temporary folder to run in, course
// texts written as 67-byte records, a headless screen, and the stand-ins for
// the overlaid modules, which record how the shell calls them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/console/console.h"
#include "common/console/video_memory.h"
#include "common/headless/headless_presenter.h"
#include "course/shell/reader.h"

// The stand-ins' record of the calls and what they found at each.
struct FakeModules {
  std::vector<std::string> calls;
  std::string menu_choices;            // the choices MainMenu hands out, one per call; then "0"
  std::vector<std::string> menu_keys;  // keys added to the script with each choice
  std::string screen_at_opening;
  std::uint8_t loading_attr = 0;             // at column 30, row 10, when the opening is called
  std::uint8_t cleared_attr = 0;             // at column 1, row 1, then
  std::vector<std::string> screens_at_menu;  // the screen text at each MainMenu call
  std::vector<bool> section_mode_at_menu;
  std::vector<bool> full_window_at_menu;
  std::vector<std::uint8_t> attr_at_menu;
  std::vector<std::string> trail_at_frame;  // Reader.Trail at each ShowReaderFrame
  std::vector<bool> sim_section2_at_run;
  std::vector<bool> full_window_at_run;
  std::vector<bool> text_window_at_query;
  std::int64_t elapsed_at_opening = -1;
  bool splash_ran_before_opening = false;
  HeadlessPresenter* presenter = nullptr;
};
extern FakeModules Fakes;

// Runs each test in a fresh temporary folder, on a fresh text screen.
class ShellTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the console on a headless presenter with `keys` (see the key
  // script syntax of the headless presenter).
  HeadlessPresenter* StartConsole(std::string_view keys = "");
  // Writes a course text of these lines, one record each.
  static void WriteCourseText(const std::vector<std::string>& lines,
                              const std::string& name = "testo2.txt");
  // Sets up the reader state and opens the course text as RunReader does
  // before its first page.
  static void OpenReader();

  static std::string Row(int row) { return ScreenRow(Video(), row); }
  // Row of the text window (1 to 16), its 70 columns.
  static std::string WindowRow(int row) { return ScreenRow(Video(), row + 3).substr(7, 70); }
  static std::uint8_t Attr(int column, int row) { return ScreenAttr(Video(), column, row); }
  // The text starting at a screen column of a row, `length` characters.
  static std::string At(int column, int row, int length) {
    return ScreenRow(Video(), row).substr(column - 1, length);
  }
  // A program in the folder: a shell script that notes its arguments in
  // `<name>.ran`.
  static void WriteProgram(const std::string& name);

  std::string folder_;
  std::string previous_folder_;
};
