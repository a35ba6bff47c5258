// The course text file: the section table built from its markers, and the
// link taken out of a line.
#include <fstream>

#include "shell_fixture.h"

namespace {

// Checks what the reader learns from its text, through the shared Reader. The table tests write
// records with WriteCourseText, have the section table built by OpenReader or by a direct
// BuildSectionTable, and then read Reader. The link tests need no file: ExtractLink edits
// Reader.CurrentLine in place, and IsNumericLink works on the text it is given.
class CourseTextTest : public ShellTest {};

std::vector<std::string> Repeat(const std::vector<std::string>& block, int times) {
  std::vector<std::string> lines;
  for (int i = 0; i < times; ++i) lines.insert(lines.end(), block.begin(), block.end());
  return lines;
}

// An entry is the record number of a heading, counted from 0, so it is the marker's number plus
// one. In "both kinds of marker" the markers are records 1, 4 and 7, which gives 2, 5 and 8.
TEST_F(CourseTextTest, SectionTableHoldsTheHeadingOfEachMarker) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::int16_t> registered;  // entries from 1 on; the rest stay -99
  };
  const std::vector<Case> cases = {
      {"no markers", {"uno", "due", "tre"}, {}},
      {"the index at the start", {"&", "INDICE", "testo"}, {1}},
      {"both kinds of marker",
       {"testo", "&", "PRIMA", "x", "&&", "SECONDA", "$", "&", "TERZA"},
       {2, 5, 8}},
      // "&" as a heading: the record after a marker is its heading, whatever it holds.
      {"a marker as heading", {"&", "&", "dopo"}, {1}},
      {"markers only as whole lines", {"& ", " &", "&&&", "$&", "&amp"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteCourseText(c.lines);
    OpenReader();
    for (int i = 1; i <= kSectionCount; ++i) {
      std::int16_t expected =
          i <= static_cast<int>(c.registered.size()) ? c.registered[i - 1] : -99;
      EXPECT_EQ(Reader.SectionTable[i], expected) << "entry " << i;
    }
    Close(Reader.CourseText);
  }
}

TEST_F(CourseTextTest, SectionTableLeavesTheFileAtItsEndAndTheLineEmpty) {
  WriteCourseText({"&", "INDICE", "ultima riga"});
  InitReaderState();
  Assign(Reader.CourseText, "testo2.txt");
  BuildSectionTable();
  EXPECT_EQ(FilePos(Reader.CourseText), 3);
  EXPECT_TRUE(Eof(Reader.CourseText));
  EXPECT_EQ(Reader.CurrentLine, "");
}

TEST_F(CourseTextTest, AFullTableKeepsTheFirst35Sections) {
  // 36 sections; the 36th marker is an ordinary line and its heading is
  // looked at as a line of its own, so "&&" there registers nothing either.
  std::vector<std::string> lines = Repeat({"&", "TITOLO"}, 35);
  // The 35 pairs fill records 0 to 69, so entry n is 2n - 1. The markers added here are records 70
  // and 71; if one overwrote the last entry, it would hold 71 or 72 instead of 69.
  lines.insert(lines.end(), {"&", "&&", "ALTRO", "fine"});
  WriteCourseText(lines);
  OpenReader();
  EXPECT_EQ(Reader.SectionTable[1], 1);
  EXPECT_EQ(Reader.SectionTable[35], 69);
}

TEST_F(CourseTextTest, FileErrorsEndTheProgramWithTheirNumbers) {
  InitReaderState();
  Assign(Reader.CourseText, "testo2.txt");
  // EXPECT_EXIT runs the call in a child process, so the test itself goes on and Reader keeps its
  // assigned file for the calls below. No course text has been written here yet, hence 2.
  EXPECT_EXIT(BuildSectionTable(), testing::ExitedWithCode(2), "");
  // A marker as the last record: its heading is read past the end.
  WriteCourseText({"testo", "&"});
  EXPECT_EXIT(BuildSectionTable(), testing::ExitedWithCode(100), "");
  // The same when the heading is a record cut short.
  WriteCourseText({"uno", "&"});
  {
    // Appends five bytes after two whole records, too few for a third. The braces close the
    // stream, which flushes them before the file is read.
    std::ofstream out("testo2.txt", std::ios::binary | std::ios::app);
    out << "mezzo";
  }
  EXPECT_EXIT(BuildSectionTable(), testing::ExitedWithCode(100), "");
}

TEST_F(CourseTextTest, ExtractLinkTakesTheTextBetweenTheFirstTwoHashes) {
  struct Case {
    std::string line, shown, link;
    // Where the link starts in the shown line, from 1: in the first case the hash is character 6,
    // and once it is removed the link begins there. 0 means no hash; "##vuoto" has an empty link
    // but column 1.
    int column;
  };
  const std::string fifty(50, 'x');
  const std::vector<Case> cases = {
      {"Vedi #Legge di Ohm# qui", "Vedi Legge di Ohm qui", "Legge di Ohm", 6},
      {"a#b#c#d#e", "abc#d#e", "b", 2},
      {"#" + fifty + "#", fifty, fifty.substr(0, 42), 1},
      {"x#abc", "xabc", "abc", 2},
      {"x#" + fifty, "x" + fifty, fifty.substr(0, 42), 2},
      {"senza collegamenti", "senza collegamenti", "", 0},
      {"##vuoto", "vuoto", "", 1},
      {"#S2#", "S2", "S2", 1},
      {"fine #", "fine ", "", 6},
      {"", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reader.CurrentLine = c.line;
    ShortString<42> link;
    // No case expects 99, so a call that left the column alone would fail, also where 0 is due.
    std::uint8_t column = 99;
    ExtractLink(link, column);
    EXPECT_EQ(Reader.CurrentLine.str(), c.shown);
    EXPECT_EQ(link.str(), c.link);
    EXPECT_EQ(column, c.column);
  }
}

TEST_F(CourseTextTest, NumericLinksAreSignedWholeNumbersAfterLeadingBlanks) {
  struct Case {
    const char* text;
    bool numeric;
    std::int16_t value;
  };
  // The value must fit 16 signed bits, so 40000 is refused, being over 32767. A blank after the
  // number is refused too.
  const Case cases[] = {
      {"3", true, 3},  {" 3", true, 3},   {"+7", true, 7},     {"-1", true, -1},
      {"0", true, 0},  {"3 ", false, 0},  {"S2", false, 0},    {"", false, 0},
      {"-", false, 0}, {"1.5", false, 0}, {"40000", false, 0}, {"?4", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int16_t value = 0;
    EXPECT_EQ(IsNumericLink(c.text, value), c.numeric);
    if (c.numeric) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(CourseTextTest, InitReaderStateGivesTheStartValues) {
  // Other values come first, so that InitReaderState has to overwrite them: HistoryTop must go
  // from 7 back to 1, the first level.
  Reader.HistoryTop = 7;
  Reader.History[3] = 12;
  Reader.Trail = "1-X  ";
  Reader.TrailCount = 2;
  Reader.SectionMode = true;
  Reader.SectionStart = 40;
  Reader.LinkSlots[5].Text = "vecchio";
  InitReaderState();
  EXPECT_EQ(Reader.FileName, "testo2.txt");
  EXPECT_EQ(Reader.IndexSlot.Text, "INDICE");
  EXPECT_EQ(Reader.IndexSlot.Column, 60);
  EXPECT_EQ(Reader.IndexSlot.Row, 17);
  EXPECT_EQ(Reader.HistoryTop, 1);
  for (int i = 1; i <= kHistoryDepth; ++i) EXPECT_EQ(Reader.History[i], 0);
  EXPECT_EQ(Reader.Trail, "");
  EXPECT_EQ(Reader.TrailCount, 1);
  EXPECT_EQ(Reader.LinesPerPage, 10);
  EXPECT_EQ(Reader.SectionStart, -1);
  EXPECT_EQ(Reader.SectionEnd, -1);
  EXPECT_FALSE(Reader.SectionMode);
  EXPECT_EQ(Reader.SectionCount, 35);
  EXPECT_EQ(Reader.LinkSlots[5].Text, "");
}

}  // namespace
