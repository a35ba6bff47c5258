// The overlaid modules' text-mode screens: the opening, the main menu and
// the reader's frame.
#include <gtest/gtest.h>

#include "common/console/console.h"
#include "common/headless/headless_presenter.h"
#include "common/types/cp437.h"
#include "course/modules/entries.h"

namespace {

class TextModulesTest : public testing::Test {
 protected:
  HeadlessPresenter* Start(std::string_view keys) {
    HeadlessPresenter* raw = StartHeadlessConsole(keys);
    CheckBreak = false;
    presenter_ = raw;
    return raw;
  }
  static std::string Row(int row) { return ScreenRow(Video(), row); }
  static std::string At(int column, int row, int length) {
    // Columns count characters, and the row is UTF-8: go through CP437.
    std::string text;
    for (int c = column; c < column + length; ++c)
      text += static_cast<char>(Video().cells[row - 1][c - 1].ch);
    return Cp437ToUtf8(text);
  }
  static bool Blank(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (Video().cells[y - 1][x - 1].ch != ' ') return false;
    return true;
  }
  static bool ScreenHolds(const std::string& text) {
    return ScreenText(Video()).find(text) != std::string::npos;
  }
  HeadlessPresenter* presenter_ = nullptr;
};

TEST_F(TextModulesTest, TheOpeningShowsTheCourseAndWaitsForAKey) {
  Start("{F2}x");
  TextAttr = 0x0B;
  ShowOpening();
  EXPECT_TRUE(ScreenHolds("E L E T T R I C I T A'"));
  EXPECT_TRUE(ScreenHolds("Tabrelli - Voltaria - Quarnel"));
  EXPECT_TRUE(ScreenHolds("Premi un tasto per cominciare"));
  // The extended key was read whole: the next key is the one after it.
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(TextAttr, 0x0B);
}

TEST_F(TextModulesTest, TheMainMenuTakesADigitOrTheArrowsAndEnter) {
  struct Case {
    const char* keys;
    char choice;
  };
  const Case cases[] = {
      {"1", '1'},
      {"3", '3'},
      {"0", '0'},
      {"{Enter}", '1'},
      {"{Down}{Enter}", '3'},
      {"{Down}{Down}{Enter}", '0'},
      {"{Down}{Down}{Down}{Enter}", '1'},
      {"{Up}{Enter}", '0'},
      // Other keys are passed over.
      {"2x{Esc}{Left}{PgDn}9 3", '3'},
      // F1 shows the help page; a key brings the menu back.
      {"{F1}{Enter}{Down}{Enter}", '3'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessPresenter* p = Start(c.keys);
    TextAttr = 0x0B;
    char choice = ' ';
    MainMenu(choice);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(p->keys_left(), 0u);
    EXPECT_EQ(TextAttr, 0x0B);
    EXPECT_TRUE(ScreenHolds("Testo del corso e simulazioni"));
    EXPECT_TRUE(ScreenHolds("Test finale"));
    EXPECT_TRUE(ScreenHolds("Uscita"));
  }
}

TEST_F(TextModulesTest, TheChosenLineOfTheMenuIsHighlighted) {
  Start("{Down}3");
  char choice = ' ';
  MainMenu(choice);
  int row_of_test = 0;
  for (int row = 1; row <= 25; ++row)
    if (Row(row).find("Test finale") != std::string::npos) row_of_test = row;
  ASSERT_GT(row_of_test, 0);
  int column = static_cast<int>(Row(row_of_test).find("Test finale")) + 1;
  EXPECT_EQ(ScreenAttr(Video(), column, row_of_test), 0x1E);
  EXPECT_EQ(ScreenAttr(Video(), column, row_of_test - 2), 0x0F);
}

TEST_F(TextModulesTest, TheHelpPageExplainsTheKeys) {
  Start("{F1}");
  presenter_->set_exhausted_handler([] {
    // Stop at the help page: it is on the screen now.
    EXPECT_TRUE(ScreenText(Video()).find("COME SI USA IL CORSO") != std::string::npos);
    EXPECT_TRUE(ScreenText(Video()).find("PagGiù") != std::string::npos);
    // The terminal's stand-in for PrtSc.
    if (ScreenRow(Video(), 20).find("PrtSc (Stamp), in un terminale con F12.") == std::string::npos)
      std::exit(1);
    std::exit(0);
  });
  char choice = ' ';
  EXPECT_EXIT(MainMenu(choice), testing::ExitedWithCode(0), "");
}

TEST_F(TextModulesTest, TheReaderFrameLeavesTheReadersPlacesFree) {
  Start("");
  Window(8, 4, 77, 19);
  TextAttr = 0x4F;
  ShowReaderFrame();
  // The whole screen is the window, in text mode.
  EXPECT_EQ(WindMinX(), 1);
  EXPECT_EQ(WindMinY(), 1);
  EXPECT_EQ(WindMaxX(), 80);
  EXPECT_EQ(WindMaxY(), 25);
  EXPECT_EQ(Video().mode, VideoMode::kText80x25);
  EXPECT_EQ(TextAttr & 0x70, 0);  // a black background for the reader's blanks
  EXPECT_NE(Row(1).find("Testo del corso"), std::string::npos);
  EXPECT_EQ(At(2, 2, 9), "Argomento");
  EXPECT_EQ(At(2, 21, 8), "Percorso");
  // The heading bar from column 12, the text window and the trail row.
  EXPECT_TRUE(Blank(12, 2, 80, 2));
  EXPECT_TRUE(Blank(8, 4, 77, 19));
  EXPECT_TRUE(Blank(1, 22, 80, 22));
  // The box around the text window.
  EXPECT_EQ(At(7, 3, 1), "┌");
  EXPECT_EQ(At(78, 3, 1), "┐");
  EXPECT_EQ(At(7, 20, 1), "└");
  EXPECT_EQ(At(78, 20, 1), "┘");
  EXPECT_NE(Row(24).find("Invio"), std::string::npos);
  // The way back, since no key goes back by itself.
  EXPECT_NE(Row(25).find("PagGiù a fine scheda"), std::string::npos);
  EXPECT_NE(Row(25).find("INDICE"), std::string::npos);
}

}  // namespace
