// The reader's keys: the highlight, choosing a link with its history and
// trail, paging, and going back.
#include "shell_fixture.h"

namespace {

// Plays keys into ReadChoice and checks what they do to the shared Reader and the screen. The link
// slots come from a page really shown (ShowThreeLinks) or are set by hand (SetSlots); ChooseWith
// then queues the keys and returns the chosen link. Choosing stores CurrentPos in History and may
// add a numbered entry to Trail, and GoBack undoes both, so many tests choose or preset levels
// first and then go back.
class KeysTest : public ShellTest {
 protected:
  // A page of three links, "uno", "due" and "tre", on window rows 4 to 6,
  // and the index link.
  void ShowThreeLinks(std::string_view keys) {
    StartConsole(keys);
    WriteCourseText({"#uno#", "#due#", "#tre#", "$"});
    OpenReader();
    ShowPage(0);
  }
  // Slots whose text is given, with the index link after them; nothing on
  // the screen, the reader at `position`.
  void SetSlots(const std::vector<std::string>& texts, std::int16_t position) {
    // Records without a marker leave the section table with no headings, so only what a test sets
    // itself matters.
    WriteCourseText(std::vector<std::string>(60, "testo"));
    OpenReader();
    int i = 1;
    for (const std::string& text : texts)
      Reader.LinkSlots[i++] = LinkSlot{ShortString<42>(std::string_view(text)), 1, 5};
    Reader.LinkSlots[i] = Reader.IndexSlot;
    Reader.CurrentPos = position;
  }
  // Puts a mark on the trail's row that is gone once the row is redrawn. GotoXY counts from the
  // window's corner, so the window must be the full screen for screen row 22; afterwards the text
  // window is selected again.
  static void MarkTrailRow() {
    Window(1, 1, 80, 25);
    GotoXY(2, 22);
    Write("XXXX");
    Window(8, 4, 77, 19);
  }
  static std::string ChooseWith(std::string_view keys) {
    Fakes.presenter->AddKeys(keys);
    // An old value, so that an empty result proves ReadChoice cleared it.
    ShortString<42> choice = "vecchio";
    ReadChoice(choice);
    return choice.str();
  }
};

// Screen places of the four slots: (column, row).
constexpr int kSlotColumn[] = {0, 8, 8, 8, 67};
// Element 0 is a filler, as slots count from 1. The text window starts at screen row 4, so the
// links on window rows 4 to 6 are on screen rows 7 to 9.
constexpr int kSlotRow[] = {0, 7, 8, 9, 19};

TEST_F(KeysTest, ArrowsMoveTheHighlightUpToTheIndexLink) {
  struct Case {
    const char* keys;
    const char* choice;
    int highlighted;  // slot in attribute 140; the others in 30
  };
  // The highlight starts on no slot and stops at the index link without wrapping: a fifth Down
  // stays on slot 4. Right and Left act as Down and Up, so Right, Right, Left goes 1, 2, 1. Other
  // keys leave it where it is.
  const Case cases[] = {
      {"{Enter}", "", 0},
      {"x{Enter}", "", 0},
      {"{Down}{Enter}", "UNO", 1},
      {"{Down}{Down}{Enter}", "DUE", 2},
      {"{Down}{Down}{Down}{Down}{Enter}", "INDICE", 4},
      {"{Down}{Down}{Down}{Down}{Down}{Enter}", "INDICE", 4},
      {"{Down}{Up}{Enter}", "UNO", 1},
      {"{Up}{Down}{Enter}", "UNO", 1},
      {"{Down}{Down}{Down}{Up}{Enter}", "DUE", 2},
      {"{Right}{Right}{Left}{Enter}", "UNO", 1},
      {"{Down}x{F1}{Home}{Enter}", "UNO", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ShowThreeLinks("");
    EXPECT_EQ(ChooseWith(c.keys), c.choice);
    // Looking at all four slots also catches an old highlight that was not taken off.
    for (int slot = 1; slot <= 4; ++slot) {
      EXPECT_EQ(Attr(kSlotColumn[slot], kSlotRow[slot]), slot == c.highlighted ? 140 : 30)
          << "slot " << slot;
    }
    Close(Reader.CourseText);
  }
}

TEST_F(KeysTest, EnterWithNothingHighlightedChangesNothing) {
  ShowThreeLinks("");
  Reader.CurrentPos = 0;
  EXPECT_EQ(ChooseWith("{Enter}"), "");
  EXPECT_EQ(Reader.HistoryTop, 1);
  EXPECT_EQ(Reader.Trail, "");
  EXPECT_FALSE(Reader.QueryLink);
  EXPECT_FALSE(Reader.SimLink);
}

TEST_F(KeysTest, ChoosingALinkRecordsTheWayBack) {
  struct Case {
    const char* text;
    std::int16_t history_top;
    bool section_mode;
    const char* trail;
    // False for the query and simulation links, which leave the row as it was; the entry still
    // goes into Trail when the link is not a number.
    bool trail_redrawn;
    bool query, sim;
  };
  const Case cases[] = {
      // A number keeps the level; "3" occurs in "S1S2S3S4S5S6S7", "12" does not.
      {"3", 1, false, "", false, false, true},
      {"12", 1, false, "", true, false, false},
      {" 3", 1, false, "", true, false, false},
      {"Legge", 2, true, "1-LEGGE  ", true, false, false},
      {"S2", 2, true, "1-S2  ", false, false, true},
      {"?4", 2, false, "1-?4  ", false, true, false},
      {"campo elettrico", 2, true, "1-CAMPO ELETTRICO  ", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartConsole();
    SetSlots({c.text}, 40);
    MarkTrailRow();
    EXPECT_EQ(ChooseWith("{Down}{Enter}"), UpCased(ShortString<42>(c.text)).str());
    // The position goes into the current level before any step up, so entry 1 is 40 even for a
    // number, which stays on level 1.
    EXPECT_EQ(Reader.History[1], 40);
    EXPECT_EQ(Reader.HistoryTop, c.history_top);
    EXPECT_EQ(Reader.SectionMode, c.section_mode);
    EXPECT_EQ(Reader.Trail, c.trail);
    EXPECT_EQ(Reader.TrailCount, c.trail[0] ? 2 : 1);
    EXPECT_EQ(Reader.QueryLink, c.query);
    EXPECT_EQ(Reader.SimLink, c.sim);
    EXPECT_EQ(At(2, 22, 4), c.trail_redrawn ? "    " : "XXXX");
    if (c.trail_redrawn && c.trail[0]) {
      std::string entry(c.trail);
      EXPECT_EQ(At(31, 22, static_cast<int>(entry.size())), entry);
      EXPECT_EQ(Attr(31, 22) & 0x0F, 13);
    }
    Close(Reader.CourseText);
  }
}

TEST_F(KeysTest, ChoosingTheIndexStoresNoPositionAndRestartsTheTrailNumbers) {
  StartConsole();
  // This is slot 1, not the index link itself: a link in the text counts as the index by its
  // upper-cased name.
  SetSlots({"Indice"}, 40);
  Reader.Trail = "1-A  2-B  ";
  Reader.TrailCount = 3;
  Reader.HistoryTop = 3;
  EXPECT_EQ(ChooseWith("{Down}{Enter}"), "INDICE");
  EXPECT_EQ(Reader.History[3], 0);
  EXPECT_EQ(Reader.HistoryTop, 3);
  EXPECT_EQ(Reader.TrailCount, 1);
  EXPECT_EQ(Reader.Trail, "1-A  2-B  ");
}

TEST_F(KeysTest, PastTwentyLevelsTheOldestIsDropped) {
  StartConsole();
  SetSlots({"nome"}, 0);
  // The links are chosen from positions 100 to 121. Level 20 is reached after 19 choices; each of
  // the last three drops the oldest position, so entries 1 to 19 end up holding 103 to 121.
  for (int i = 0; i < 22; ++i) {
    Reader.CurrentPos = static_cast<std::int16_t>(100 + i);
    ChooseWith("{Down}{Enter}");
    EXPECT_LE(Reader.HistoryTop, 20);
  }
  EXPECT_EQ(Reader.HistoryTop, 20);
  // The newest nineteen pages the links were chosen from, newest first.
  for (int back = 0; back < 19; ++back) {
    GoBack();
    EXPECT_EQ(Reader.CurrentPos, 121 - back);
  }
  EXPECT_EQ(Reader.HistoryTop, 1);
  EXPECT_FALSE(Reader.SectionMode);
  GoBack();
  EXPECT_EQ(Reader.CurrentPos, 0);
  EXPECT_EQ(Reader.HistoryTop, 1);
}

TEST_F(KeysTest, TheTrailIsCutAt255Characters) {
  StartConsole();
  // Entries of 46 characters: the sixth is cut short, the seventh lost.
  const std::string a42(42, 'A');
  SetSlots({a42}, 10);
  // An entry is "n-", 42 letters and two blanks. Five take 230 characters, which leaves 25 for the
  // sixth: "6-" and 23 letters.
  for (int i = 0; i < 6; ++i) ChooseWith("{Down}{Enter}");
  EXPECT_EQ(Reader.Trail.Length(), 255);
  EXPECT_EQ(Reader.TrailShown, "6-" + std::string(23, 'A'));
  ChooseWith("{Down}{Enter}");
  EXPECT_EQ(Reader.Trail.Length(), 255);
  EXPECT_EQ(Reader.TrailCount, 8);
  // "7" is not in the trail: all of it is to be shown, and the row shows
  // its last part that fits in columns 31 to 79; the rows below stay as
  // they were.
  EXPECT_EQ(Reader.TrailShown.Length(), 255);
  EXPECT_EQ(At(31, 22, 49), Reader.TrailShown.str().substr(255 - 49));
  EXPECT_EQ(At(72, 22, 9), std::string(8, 'A') + " ");
  EXPECT_EQ(At(1, 22, 30), std::string(30, ' '));
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(At(1, row, 80), std::string(80, ' ')) << row;
  // Going back from the lost entry: nothing of the way is left to show.
  GoBack();
  EXPECT_EQ(Reader.TrailCount, 7);
  EXPECT_EQ(Reader.Trail, "");
  EXPECT_EQ(Reader.TrailShown, "");
  GoBack();
  EXPECT_EQ(Reader.TrailCount, 6);
  EXPECT_EQ(Reader.Trail, "");
}

TEST_F(KeysTest, ShowTrailShowsTheNewestEntryAndKeepsTheCursorRow) {
  StartConsole();
  SetSlots({}, 0);
  Reader.Trail = "1-A  2-B  ";
  // The count is the number the next entry will get, so the newest is one less: 2, and the trail
  // is shown from there on.
  Reader.TrailCount = 3;
  SelectTextWindow();
  GotoXY(5, 9);
  ShowTrail();
  EXPECT_EQ(Reader.TrailShown, "2-B  ");
  EXPECT_EQ(At(29, 22, 8), "  2-B   ");
  EXPECT_EQ(WindMinX(), 8);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 9);
  GoBack();
  EXPECT_EQ(Reader.Trail, "1-A  ");
  EXPECT_EQ(Reader.TrailCount, 2);
  EXPECT_EQ(At(31, 22, 6), "1-A   ");
}

TEST_F(KeysTest, ShowTrailShowsTheWholeTrailWhenTheNumberIsMissing) {
  StartConsole();
  SetSlots({}, 0);
  Reader.Trail = "1-A  2-B  ";
  Reader.TrailCount = 5;
  ShowTrail();
  EXPECT_EQ(Reader.TrailShown, "1-A  2-B  ");
}

TEST_F(KeysTest, GoBackConfinesSectionModeToTheSectionGoneBackTo) {
  StartConsole();
  // Sections with headings at 1, 11 and 21.
  std::vector<std::string> lines = {"&", "INDICE"};
  while (lines.size() < 10) lines.push_back("x");
  lines.insert(lines.end(), {"&", "A"});
  while (lines.size() < 20) lines.push_back("x");
  lines.insert(lines.end(), {"&", "B"});
  while (lines.size() < 30) lines.push_back("x");
  WriteCourseText(lines);
  OpenReader();
  struct Case {
    std::int16_t position;
    std::int16_t start, end;
  };
  // The section starts at the last heading not after the position, or at 0 before the first one,
  // and ends at the next table entry. Position 11 is itself a heading and so belongs to 11 to 21;
  // after 21 the next entry is unused, hence -99.
  const Case cases[] = {{0, 0, 1}, {5, 1, 11}, {11, 11, 21}, {25, 21, -99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    Reader.HistoryTop = 3;
    // Any value but 0 here keeps section mode on; the last part of the test sets it to 0.
    Reader.History[1] = 7;
    Reader.History[2] = c.position;
    Reader.SectionMode = true;
    GoBack();
    EXPECT_EQ(Reader.HistoryTop, 2);
    EXPECT_EQ(Reader.CurrentPos, c.position);
    EXPECT_EQ(Reader.History[2], 0);
    EXPECT_EQ(Reader.SectionStart, c.start);
    EXPECT_EQ(Reader.SectionEnd, c.end);
    EXPECT_TRUE(Reader.SectionMode);
  }
  // History entry 1 at the index ends section mode at any level.
  Reader.HistoryTop = 3;
  Reader.History[1] = 0;
  Reader.History[2] = 11;
  Reader.SectionMode = true;
  GoBack();
  EXPECT_EQ(Reader.HistoryTop, 2);
  EXPECT_EQ(Reader.CurrentPos, 11);
  EXPECT_FALSE(Reader.SectionMode);
}

TEST_F(KeysTest, GoBackAtTheFirstLevelFromTheIndexEndsSectionMode) {
  StartConsole();
  SetSlots({}, 30);
  Reader.SectionMode = true;
  GoBack();
  EXPECT_EQ(Reader.CurrentPos, 0);
  EXPECT_EQ(Reader.HistoryTop, 1);
  EXPECT_FALSE(Reader.SectionMode);
}

TEST_F(KeysTest, AfterTheLastSectionOfAFullTableTheSectionRunsToTheEnd) {
  StartConsole();
  std::vector<std::string> lines;
  // Three records a section put the 35th heading at 34 * 3 + 1 = 103. No entry follows it in a
  // full table, so the end is the record count, 105 + 10 = 115.
  for (int i = 0; i < 35; ++i) lines.insert(lines.end(), {"&", "T", "x"});
  lines.insert(lines.end(), 10, "coda");
  WriteCourseText(lines);  // 115 records; the 35th heading at 103
  OpenReader();
  Reader.HistoryTop = 2;
  Reader.History[1] = 110;
  GoBack();
  EXPECT_EQ(Reader.SectionStart, 103);
  EXPECT_EQ(Reader.SectionEnd, 115);
}

// Paging: the page shown ended at `end` (the file's position), its last
// record read was `last`; one level of history leads back to position 5.
struct PagingCase {
  const char* what;
  const char* key;
  std::int16_t end;
  const char* last;
  bool section_mode;
  std::int16_t section_start, section_end;
  bool end_of_text;
  std::int16_t position;  // CurrentPos afterwards
  bool went_back;
};

TEST_F(KeysTest, PagingMovesByPagesAndTurnsBackAtTheSectionsEdges) {
  // PgUp goes 20 records back from the end of the page, 14 after "$fine" outside section mode, and
  // not below 0: 30 gives 10, 25 gives 11. A result before the section's start goes back instead:
  // 10 is before 21, but not before 10. PgDn continues at the page's end, unless that is within
  // two records of the section's end: with 60, 58 goes back and 57 pages.
  const PagingCase cases[] = {
      {"up: ten plain records back from 30", "{PgUp}", 30, "x", false, -1, -1, false, 10, false},
      {"up: a marker before the page before", "{PgUp}", 31, "x", false, -1, -1, false, 9, false},
      {"up: the first page", "{PgUp}", 10, "x", false, -1, -1, false, 0, false},
      {"up: after $fine at 25", "{PgUp}", 25, "$fine", false, -1, -1, false, 11, false},
      {"up: after $fine at 12", "{PgUp}", 12, "$fine", false, -1, -1, false, 0, false},
      {"up: $fine in section mode pages as usual", "{PgUp}", 40, "$fine", true, 0, 60, false, 20,
       false},
      {"up: out of the section goes back", "{PgUp}", 30, "x", true, 21, 60, false, 5, true},
      {"up: within the section", "{PgUp}", 30, "x", true, 10, 60, false, 10, false},
      {"down: the next page", "{PgDn}", 30, "x", false, -1, -1, false, 30, false},
      {"down: the end of the text stays", "{PgDn}", 30, "FINE TESTO.", false, -1, -1, true, 20,
       false},
      {"down: after $fine goes back", "{PgDn}", 30, "$fine", false, -1, -1, false, 5, true},
      {"down: at the next section goes back", "{PgDn}", 58, "x", true, 20, 60, false, 5, true},
      {"down: just before it pages", "{PgDn}", 57, "x", true, 20, 60, false, 57, false},
  };
  // Record 20 is a section marker (its heading at 21), the rest plain.
  std::vector<std::string> lines(70, "x");
  lines[20] = "&";
  lines[21] = "TITOLO";
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartConsole();
    WriteCourseText(lines);
    OpenReader();
    Reader.CurrentPos = 20;
    // Paging reckons from the file position and the last line read, so both are set as showing a
    // page would leave them.
    Seek(Reader.CourseText, c.end);
    Reader.CurrentLine = c.last;
    Reader.SectionMode = c.section_mode;
    Reader.SectionStart = c.section_start;
    Reader.SectionEnd = c.section_end;
    Reader.EndOfText = c.end_of_text;
    Reader.HistoryTop = 2;
    // No case pages to 5, so that position can only come from going back.
    Reader.History[1] = 5;
    EXPECT_EQ(ChooseWith(c.key), "");
    EXPECT_EQ(Reader.CurrentPos, c.position);
    EXPECT_EQ(Reader.HistoryTop, c.went_back ? 1 : 2);
    Close(Reader.CourseText);
  }
}

}  // namespace
