// Showing a page: the lines and markers, the link slots and their colours,
// and the heading bar.
#include "shell_fixture.h"

namespace {

// Every test here gets a started console before its body runs, since ShowPage and UpdateHeading
// draw on the screen that At, Attr and WindowRow read back.
class PageTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    StartConsole();
  }
};

// Both ends are included, so Numbered("riga ", 0, 29) gives 30 lines, and with `from` 0 the number
// in each line is also its record number in the file.
std::vector<std::string> Numbered(const std::string& prefix, int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i <= to; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

// Only trailing blanks go: a blank row becomes "", while leading blanks stay and still count in a
// comparison, as the bar's 13 do in the UpdateHeading cases.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(PageTest, TenPlainLinesFillRowsFourToThirteen) {
  WriteCourseText(Numbered("riga ", 0, 29));
  OpenReader();
  Reader.CurrentPos = 5;
  ShowPage(5);
  // Blank rows 3 and 14 show that the page keeps within its ten rows.
  EXPECT_EQ(Trimmed(WindowRow(3)), "");
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Trimmed(WindowRow(4 + i)), "riga " + std::to_string(5 + i));
  EXPECT_EQ(Trimmed(WindowRow(14)), "");
  // Records 5 to 14 were read, so the file stands at the first record of the next page.
  EXPECT_EQ(FilePos(Reader.CourseText), 15);
  EXPECT_EQ(Attr(8, 7), 15);  // white on black outside section mode
  EXPECT_FALSE(Reader.EndOfText);
  // The text window is active, and the attribute is the text mode's.
  EXPECT_EQ(WindMinX(), 8);
  EXPECT_EQ(WindMinY(), 4);
  EXPECT_EQ(TextAttr, 3);
}

TEST_F(PageTest, MarkersShapeThePage) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::int16_t start;
    std::vector<std::string> rows;  // window rows 4 on
    std::int64_t end;               // file position after the page
  };
  // A page is at most ten steps, and `end` counts the markers read as well. With "$$" at record 1,
  // the ten steps take records 0 to 9 but fill nine rows, so the tenth is blank and the file
  // stands at 10. A closing "$" at record 4 is itself read, leaving 5.
  const std::vector<Case> cases = {
      {"a $ opening the page is passed over",
       {"$", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
       0,
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
       11},
      {"$$ takes a step but no row",
       {"a", "$$", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
       0,
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", ""},
       10},
      {"$ ends the page after four lines",
       {"a", "b", "c", "d", "$", "e"},
       0,
       {"a", "b", "c", "d", ""},
       5},
      {"$fine ends the page", {"a", "b", "$fine", "c"}, 0, {"a", "b", ""}, 3},
      {"&& is an ordinary line", {"a", "&&", "TITOLO", "b"}, 0, {"a", "&&", "TITOLO", "b"}, 4},
      {"the text's end is shown", {"a", "FINE TESTO."}, 0, {"a", "FINE TESTO.", ""}, 2},
      {"a start past the end shows nothing", {"a", "b"}, 5, {""}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteCourseText(c.lines);
    OpenReader();
    Reader.CurrentPos = c.start;
    ShowPage(c.start);
    // A closing "" in `rows` checks that nothing is drawn below the last line of a short page.
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(Trimmed(WindowRow(4 + static_cast<int>(i))), c.rows[i]) << "row " << 4 + i;
    EXPECT_EQ(FilePos(Reader.CourseText), c.end);
    // The index link stands alone at the foot of the window.
    EXPECT_EQ(At(67, 19, 6), "INDICE");
    Close(Reader.CourseText);
  }
}

TEST_F(PageTest, FineTestoMarksTheEndOfTheText) {
  WriteCourseText({"a", "FINE TESTO.", "dopo"});
  OpenReader();
  ShowPage(0);
  EXPECT_TRUE(Reader.EndOfText);
  // The flag tells of the page shown last: a page that starts after the marker record sets it back
  // to false.
  ShowPage(2);
  EXPECT_FALSE(Reader.EndOfText);
}

// Records 0..11 before the marker, "&" at 12 and the heading at 13.
std::vector<std::string> PageWithMarker() {
  std::vector<std::string> lines = Numbered("r", 0, 11);
  lines.insert(lines.end(), {"&", "IL CAMPO ELETTRICO", "r14", "r15", "r16", "r17", "r18", "r19"});
  return lines;
}

// The marker and its heading share one step: r8 to r11 fill rows 4 to 7, the heading row 8, and
// r14 to r18 rows 9 to 13. That is 4 + 1 + 5 steps from record 8 to record 19.
TEST_F(PageTest, ASectionMarkerPutsItsHeadingInTheBarAndOnThePage) {
  WriteCourseText(PageWithMarker());
  OpenReader();
  Reader.CurrentPos = 8;
  ShowPage(8);
  EXPECT_EQ(At(14, 2, 18), "IL CAMPO ELETTRICO");
  EXPECT_EQ(Attr(14, 2), 14);
  EXPECT_EQ(Trimmed(WindowRow(4)), "r8");
  EXPECT_EQ(Trimmed(WindowRow(8)), "IL CAMPO ELETTRICO");
  EXPECT_EQ(Attr(8, 11), 15);  // the heading as a line of the page
  EXPECT_EQ(Trimmed(WindowRow(13)), "r18");
  // Ten steps, eleven records.
  EXPECT_EQ(FilePos(Reader.CourseText), 19);
}

TEST_F(PageTest, InSectionModeTheBarStaysAndTheTextIsLightCyan) {
  WriteCourseText(PageWithMarker());
  OpenReader();
  GotoXY(14, 2);
  Write("TITOLO PRIMA");
  // Set before ShowPage, which in this mode must leave the title just written in the bar, though
  // the page still passes a section marker.
  Reader.SectionMode = true;
  Reader.CurrentPos = 8;
  ShowPage(8);
  EXPECT_EQ(At(14, 2, 12), "TITOLO PRIMA");
  EXPECT_EQ(Trimmed(WindowRow(8)), "IL CAMPO ELETTRICO");
  EXPECT_EQ(Attr(8, 7), 11);
}

TEST_F(PageTest, TheIndexPageLeavesTheBarAlone) {
  WriteCourseText({"&", "INDICE GENERALE", "a"});
  OpenReader();
  ShowPage(0);
  EXPECT_EQ(Trimmed(At(1, 2, 80)), "");
  EXPECT_EQ(Trimmed(WindowRow(4)), "INDICE GENERALE");
}

TEST_F(PageTest, LinksFillTheSlotsAndAreDrawnInYellowOnBlue) {
  WriteCourseText(
      {"Vedi #Legge di Ohm# qui", "niente", "la #carica#", "domanda #?3# ecco", "fine"});
  OpenReader();
  ShowPage(0);
  struct Slot {
    const char* text;
    int column, row;
  };
  const Slot slots[] = {{"Legge di Ohm", 6, 5}, {"carica", 4, 7}, {"?3", 9, 8}, {"INDICE", 60, 17}};
  // Slots count from 1 in reading order, and the index link takes the one after the page's last
  // link. A slot's Row is one more than the window row its text is drawn on: the link on row 4 has
  // Row 5.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(slots[i].text);
    EXPECT_EQ(Reader.LinkSlots[i + 1].Text, slots[i].text);
    EXPECT_EQ(Reader.LinkSlots[i + 1].Column, slots[i].column);
    EXPECT_EQ(Reader.LinkSlots[i + 1].Row, slots[i].row);
  }
  EXPECT_EQ(Reader.LinkSlots[5].Text, "");
  EXPECT_EQ(Trimmed(WindowRow(4)), "Vedi Legge di Ohm qui");
  EXPECT_EQ(Attr(12, 7), 15);  // "Vedi " in the text colour
  // Window column 6 is screen column 8 + 6 - 1 = 13, and the link's 12 characters end at 24.
  // Attribute 30 is 1 * 16 + 14, yellow on blue.
  EXPECT_EQ(Attr(13, 7), 30);  // the link from its column
  EXPECT_EQ(Attr(24, 7), 30);
  EXPECT_EQ(Attr(25, 7), 15);
  // A question link covers its number with " ?  ".
  EXPECT_EQ(Trimmed(WindowRow(7)), "domanda  ?  cco");  // four cells over the two of "?3"
  for (int column = 16; column <= 19; ++column) EXPECT_EQ(Attr(column, 10), 30);
  EXPECT_EQ(Attr(20, 10), 15);
  // The index link at window column 60, row 16: screen column 67, row 19.
  EXPECT_EQ(At(67, 19, 6), "INDICE");
  EXPECT_EQ(Attr(67, 19), 30);
}

// The first page fills four slots, the second only two, so "tre" would still stand in slot 3 if
// ShowPage did not clear it.
TEST_F(PageTest, SlotsOfTheLastPageAreCleared) {
  WriteCourseText({"#uno#", "#due#", "#tre#", "$", "#quattro#", "$"});
  OpenReader();
  ShowPage(0);
  EXPECT_EQ(Reader.LinkSlots[4].Text, "INDICE");
  ShowPage(4);
  EXPECT_EQ(Reader.LinkSlots[1].Text, "quattro");
  EXPECT_EQ(Reader.LinkSlots[2].Text, "INDICE");
  EXPECT_EQ(Reader.LinkSlots[3].Text, "");
}

// Sections: the index (heading at 1), A (heading at 11), B (heading at 21).
std::vector<std::string> ThreeSections() {
  // Padding to a multiple of ten puts the later markers at records 10 and 20, with each heading
  // one record after its marker.
  std::vector<std::string> lines = {"&", "INDICE DEL CORSO"};
  for (const char* heading : {"SEZIONE A", "SEZIONE B"}) {
    while (lines.size() % 10 != 0) lines.push_back("testo");
    lines.push_back("&");
    lines.push_back(heading);
  }
  for (int i = 0; i < 10; ++i) lines.push_back("testo");
  return lines;
}

TEST_F(PageTest, UpdateHeadingNamesTheSectionThatHoldsThePage) {
  struct Case {
    std::int16_t position;
    const char* bar;
    const char* heading_text;
  };
  // The section is the last one whose heading is at or before the position: 9 still belongs to
  // heading 1, 11 already to heading 11, and 25 to heading 21. For the index the bar reads just
  // "INDICE" and HeadingText stays empty.
  const Case cases[] = {
      {0, "", ""},        // before the first section: nothing is written
      {1, "INDICE", ""},  // the index section
      {9, "INDICE", ""}, {11, "SEZIONE A", "SEZIONE A"}, {25, "SEZIONE B", "SEZIONE B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    WriteCourseText(ThreeSections());
    OpenReader();
    // UpdateHeading leaves the text window active, so from the second case on the whole screen
    // must be selected again before ClrScr can reach the bar in row 2.
    Window(1, 1, 80, 25);
    ClrScr();
    // Any record but 0 would do, as UpdateHeading does nothing at the file's start. The check for
    // 7 below shows that it puts the file position back.
    Seek(Reader.CourseText, 7);
    Reader.CurrentPos = c.position;
    UpdateHeading();
    EXPECT_EQ(Trimmed(At(1, 2, 80)), c.bar[0] ? std::string(13, ' ') + c.bar : "");
    EXPECT_EQ(Reader.HeadingText, c.heading_text);
    EXPECT_EQ(FilePos(Reader.CourseText), 7);
    Close(Reader.CourseText);
  }
}

TEST_F(PageTest, UpdateHeadingClearsTheBarAndLeavesTheWindowReady) {
  WriteCourseText(ThreeSections());
  OpenReader();
  Window(1, 1, 80, 25);
  GotoXY(1, 2);
  Write(std::string(80, '#'));
  Seek(Reader.CourseText, 3);
  Reader.CurrentPos = 25;
  // The bar's field is columns 14 to 66: nine characters of heading and 44 blanks make its 53
  // cells, and the "#" on both sides must survive.
  UpdateHeading();
  EXPECT_EQ(Row(2),
            std::string(13, '#') + "SEZIONE B" + std::string(44, ' ') + std::string(14, '#'));
  EXPECT_EQ(Attr(14, 2), 14);
  EXPECT_EQ(WindMinX(), 8);
  // The cursor is counted within the window, so column 1, row 4 is screen column 8, row 7, where
  // the page's first line goes.
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 4);
}

TEST_F(PageTest, UpdateHeadingDoesNothingAfterARewindOrInSectionMode) {
  WriteCourseText(ThreeSections());
  OpenReader();
  // Position 25 lies in SEZIONE B, so a heading would be written if either condition, the file at
  // record 0 or section mode, failed to hold it back.
  Reader.CurrentPos = 25;
  UpdateHeading();  // the file stands at record 0
  EXPECT_EQ(Trimmed(Row(2)), "");
  Seek(Reader.CourseText, 3);
  Reader.SectionMode = true;
  UpdateHeading();
  EXPECT_EQ(Trimmed(Row(2)), "");
  EXPECT_EQ(Reader.HeadingText, "");
}

}  // namespace
