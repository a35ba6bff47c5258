// The reader as a whole: following each kind of link, the reader loop, and
// what it leaves for the next visit.
#include <functional>

#include "course/modules/entries.h"
#include "shell_fixture.h"

namespace {

std::string Keys(int downs) {
  std::string keys;
  for (int i = 0; i < downs; ++i) keys += "{Down}";
  return keys + "{Enter}";
}

// A section of ten records, one page: its marker, its heading, seven lines
// and the end of the page.
void AddSection(std::vector<std::string>& lines, const std::string& heading,
                std::vector<std::string> body) {
  lines.push_back("&");
  lines.push_back(heading);
  body.resize(7, "testo");
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("$");
}

// Six sections, ten records each: headings at 1, 11, 21, 31, 41 and 51.
std::vector<std::string> Course() {
  std::vector<std::string> lines;
  AddSection(lines, "INDICE DEL CORSO",
             {"#1# La carica elettrica",       // slot 1
              "#2# Il campo elettrico",        // slot 2
              "#3# La legge di Ohm",           // slot 3
              "Vedi anche la #Legge di Ohm#",  // slot 4
              "Simulazione: #S2#",             // slot 5
              "Domanda: #?12#",                // slot 6
              "Fine: #0#"});                   // slot 7; the index link is slot 8
  AddSection(lines, "LA CARICA ELETTRICA", {"La carica si misura in coulomb."});
  AddSection(lines, "IL CAMPO ELETTRICO", {"Il campo si misura in newton al coulomb."});
  AddSection(lines, "LEGGE DI OHM - PRIMA LEGGE",
             {"La corrente e' proporzionale alla tensione.", "Torna al menu: #0#"});
  AddSection(lines, "legge di ohm, scritta in piccolo", {});
  AddSection(lines, "FINE DEL CORSO", {"FINE TESTO."});
  return lines;
}

class ReaderTest : public ShellTest {
 protected:
  // Runs the reader over the course text with these keys; every key must
  // be used.
  void Run(std::string_view keys) {
    WriteCourseText(Course());
    StartConsole(keys);
    CheckBreak = false;
    InitReaderState();
    RunReader();
    EXPECT_EQ(Fakes.presenter->keys_left(), 0u);
  }
  // True when some screen shown while the reader waited for a key passes
  // `test` (it receives the screen's 25 rows).
  static bool SomeScreen(const std::function<bool(const std::vector<std::string>&)>& test) {
    for (const std::string& screen : Fakes.presenter->Screens()) {
      std::vector<std::string> rows;
      std::size_t from = 0;
      for (;;) {
        std::size_t to = screen.find('\n', from);
        rows.push_back(
            screen.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) break;
        from = to + 1;
      }
      rows.resize(25);
      if (test(rows)) return true;
    }
    return false;
  }
  static bool Holds(const std::string& row, const std::string& text, std::size_t column) {
    return row.size() >= column - 1 + text.size() &&
           row.compare(column - 1, text.size(), text) == 0;
  }
};

TEST_F(ReaderTest, TheLinkZeroEndsTheReaderAtTheIndex) {
  Run(Keys(7));
  EXPECT_EQ(Fakes.calls, (std::vector<std::string>{"ShowReaderFrame"}));
  EXPECT_FALSE(IsOpen(Reader.CourseText));
  EXPECT_EQ(Reader.CurrentPos, 1);  // entry 1 of the table
  EXPECT_EQ(At(14, 2, 6), "INDICE");
  EXPECT_EQ(Attr(14, 2) & 0x0F, 14);
  // The index page: the frame, "INDICE" in the bar, the links.
  EXPECT_TRUE(SomeScreen([](const std::vector<std::string>& rows) {
    return Holds(rows[0], "CORNICE", 1) && Holds(rows[1], "INDICE", 14) &&
           Holds(rows[6], "INDICE DEL CORSO", 8) && Holds(rows[7], "1 La carica elettrica", 8) &&
           Holds(rows[18], "INDICE", 67);
  }));
}

TEST_F(ReaderTest, ANumericLinkOpensItsSectionOutsideSectionMode) {
  // "3": the section of table entry 4; then the index link, then "0".
  Run(Keys(3) + Keys(2) + Keys(7));
  EXPECT_TRUE(SomeScreen([](const std::vector<std::string>& rows) {
    return Holds(rows[1], "LEGGE DI OHM - PRIMA LEGGE", 14) &&
           Holds(rows[6], "LEGGE DI OHM - PRIMA LEGGE", 8) && Holds(rows[8], "Torna al menu: 0", 8);
  }));
  EXPECT_EQ(Reader.Trail, "");
  EXPECT_EQ(Reader.HistoryTop, 1);
}

TEST_F(ReaderTest, ANamedLinkOpensTheSectionOfItsHeadingWithATrailEntry) {
  // "Legge di Ohm", then PgDn at the end of its section goes back.
  Run(Keys(4) + "{PgDn}" + Keys(7));
  EXPECT_TRUE(SomeScreen([](const std::vector<std::string>& rows) {
    return Holds(rows[6], "LEGGE DI OHM - PRIMA LEGGE", 8) && Holds(rows[21], "1-LEGGE DI OHM", 31);
  }));
  // Back at the index with the trail taken back.
  EXPECT_EQ(Reader.Trail, "");
  EXPECT_EQ(Reader.TrailCount, 1);
  EXPECT_FALSE(Reader.SectionMode);
}

TEST_F(ReaderTest, ANamedSectionIsShownInLightCyan) {
  WriteCourseText(Course());
  StartConsole(Keys(4));
  InitReaderState();
  Assign(Reader.CourseText, "testo2.txt");
  BuildSectionTable();
  Reset(Reader.CourseText, kTextRecordSize);
  ShowPage(0);
  ReadChoice(Reader.Choice);
  FollowLink(Reader.Choice, Reader.CurrentPos);
  EXPECT_EQ(Reader.CurrentPos, 31);
  EXPECT_TRUE(Reader.SectionMode);
  EXPECT_EQ(Reader.SectionStart, 31);
  EXPECT_EQ(Reader.SectionEnd, 41);
  ShowPage(Reader.CurrentPos);
  EXPECT_EQ(Attr(8, 8), 11);
  EXPECT_EQ(WindowRow(5).substr(0, 12), "La corrente ");
}

TEST_F(ReaderTest, PagingDownAndUpOutsideSectionMode) {
  Run("{PgDn}{PgUp}" + Keys(7));
  // The page after the index, with its heading in the bar.
  EXPECT_TRUE(SomeScreen([](const std::vector<std::string>& rows) {
    return Holds(rows[1], "LA CARICA ELETTRICA", 14) && Holds(rows[6], "LA CARICA ELETTRICA", 8) &&
           Holds(rows[7], "La carica si misura in coulomb.", 8);
  }));
  EXPECT_EQ(Reader.CurrentPos, 1);
}

TEST_F(ReaderTest, ASimulationLinkRunsItsSectionAndComesBackToThePage) {
  SimSection2 = false;
  Run(Keys(5) + Keys(7));
  EXPECT_EQ(Fakes.calls,
            (std::vector<std::string>{"ShowReaderFrame", "RunSimSection(2)", "ShowReaderFrame"}));
  EXPECT_EQ(Fakes.sim_section2_at_run, std::vector<bool>{true});
  EXPECT_EQ(Fakes.full_window_at_run, std::vector<bool>{true});
  // After it the index page again, outside section mode, with no trail.
  EXPECT_TRUE(SomeScreen([](const std::vector<std::string>& rows) {
    return Holds(rows[0], "CORNICE", 1) && Holds(rows[7], "1 La carica elettrica", 8) &&
           rows[21].find_first_not_of(' ') == std::string::npos;
  }));
  const std::string& last = Fakes.presenter->Screens().back();
  EXPECT_EQ(last.find("SIMULAZIONE"), std::string::npos);
  EXPECT_NE(last.find("1 La carica elettrica"), std::string::npos);
  EXPECT_EQ(Reader.HistoryTop, 1);
  EXPECT_EQ(Reader.Trail, "");
  EXPECT_EQ(Reader.TrailCount, 1);
}

TEST_F(ReaderTest, SimulationLinksSetSimSection2OnlyForTheFirstTwo) {
  struct Case {
    const char* link;
    bool before, at_run;
  };
  const Case cases[] = {
      {"S1", true, false}, {"S2", false, true}, {"S5", true, true}, {"S5", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Fakes.calls.clear();
    Fakes.sim_section2_at_run.clear();
    WriteCourseText(Course());
    StartConsole();
    OpenReader();
    SimSection2 = c.before;
    Reader.SimLink = true;
    Reader.HistoryTop = 2;
    ShortString<42> choice = c.link;
    std::int16_t position = 0;
    FollowLink(choice, position);
    ASSERT_EQ(Fakes.sim_section2_at_run.size(), 1u);
    EXPECT_EQ(Fakes.sim_section2_at_run[0], c.at_run);
    EXPECT_EQ(Fakes.calls[0], std::string("RunSimSection(") + c.link[1] + ")");
    Close(Reader.CourseText);
  }
}

TEST_F(ReaderTest, AQuestionLinkShowsItsScreenAndComesBackToThePage) {
  Run(Keys(6) + Keys(7));
  EXPECT_EQ(Fakes.calls, (std::vector<std::string>{"ShowReaderFrame", "ShowQuery(12)"}));
  EXPECT_EQ(Fakes.text_window_at_query, std::vector<bool>{true});
  EXPECT_EQ(Reader.QueryNumber, 12);
  EXPECT_EQ(Reader.HistoryTop, 1);
  EXPECT_EQ(Reader.Trail, "");
  // The page of the link again, drawn over the question's screen.
  const std::string& last = Fakes.presenter->Screens().back();
  EXPECT_EQ(last.find("DOMANDA"), std::string::npos);
  EXPECT_NE(last.find("1 La carica elettrica"), std::string::npos);
}

TEST_F(ReaderTest, TheIndexLinkClearsHistoryAndTrailFromAnyDepth) {
  // "Legge di Ohm" (level 2, trail entry), then the index link of its page.
  Run(Keys(4) + Keys(2) + Keys(7));
  EXPECT_TRUE(SomeScreen(
      [](const std::vector<std::string>& rows) { return Holds(rows[21], "1-LEGGE DI OHM", 31); }));
  EXPECT_EQ(Reader.HistoryTop, 1);
  for (int i = 1; i <= kHistoryDepth; ++i) EXPECT_EQ(Reader.History[i], 0);
  EXPECT_EQ(Reader.Trail, "");
  EXPECT_EQ(Reader.TrailCount, 1);
  EXPECT_EQ(Row(22).find_first_not_of(' '), std::string::npos);
}

TEST_F(ReaderTest, ASecondVisitFindsTheHistoryAndTrailOfTheFirst) {
  // "Legge di Ohm", then "0" on its page.
  Run(Keys(4) + Keys(1));
  EXPECT_EQ(Reader.Trail, "1-LEGGE DI OHM  ");
  EXPECT_EQ(Reader.HistoryTop, 2);
  Fakes.presenter->AddKeys(Keys(7));
  Reader.SectionMode = false;  // as the main menu leaves it
  RunReader();
  EXPECT_EQ(Fakes.trail_at_frame, (std::vector<std::string>{"", "1-LEGGE DI OHM  "}));
  EXPECT_EQ(Reader.HistoryTop, 2);
}

TEST_F(ReaderTest, FollowLinkDispatchesOnTheLinkText) {
  struct Case {
    const char* choice;
    bool named;  // ReadChoice would have set section mode
    std::int16_t position;
    bool section_mode;
    std::int16_t section_start, section_end;  // checked for named links
  };
  const Case cases[] = {
      {"", false, 99, false, 0, 0},
      {"0", false, 1, false, 0, 0},
      {"3", false, 31, false, 0, 0},
      {" 3", false, 31, false, 0, 0},
      {"5", false, 51, false, 0, 0},
      // Numbers that name no registered section leave the page as it is.
      {"6", false, 99, false, 0, 0},
      {"34", false, 99, false, 0, 0},
      {"35", false, 99, false, 0, 0},
      {"-1", false, 99, false, 0, 0},
      {"LEGGE DI OHM", true, 31, true, 31, 41},
      {"LEGGEDIOHM", true, 31, true, 31, 41},
      {"L E G G E", true, 31, true, 31, 41},
      {"CARICA", true, 11, true, 11, 21},
      // Held by two headings: the first one.
      {"ELETTRIC", true, 11, true, 11, 21},
      // No heading holds it (the small letters do not count): the last section.
      {"PICCOLO", true, 51, true, 51, -99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    WriteCourseText(Course());
    StartConsole();
    OpenReader();
    Reader.SectionMode = c.named;
    ShortString<42> choice = c.choice;
    std::int16_t position = 99;
    FollowLink(choice, position);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(Reader.SectionMode, c.section_mode);
    if (c.named) {
      EXPECT_EQ(Reader.SectionStart, c.section_start);
      EXPECT_EQ(Reader.SectionEnd, c.section_end);
    }
    EXPECT_TRUE(Fakes.calls.empty());
    Close(Reader.CourseText);
  }
}

TEST_F(ReaderTest, TheChosenLinkIsNotChangedByItsDispatch) {
  // Without its "?" or its blanks these links would read "0", the link
  // that ends the reader.
  struct Case {
    const char* choice;
    bool query;
  };
  const Case cases[] = {{"?0", true}, {"? 0", true}, {"0 ", false}, {" 0 ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    WriteCourseText(Course());
    StartConsole();
    OpenReader();
    Reader.QueryLink = c.query;
    Reader.SectionMode = !c.query;
    ShortString<42> choice = c.choice;
    std::int16_t position = 99;
    FollowLink(choice, position);
    EXPECT_EQ(choice, c.choice);
    if (c.query) {
      EXPECT_EQ(Reader.QueryNumber, 0);
    }
    Close(Reader.CourseText);
  }
  // In the reader itself: the question link "?0", then the link "0 " (a
  // name no heading holds: the last section), and only then "0" from the
  // index ends it.
  std::vector<std::string> lines;
  AddSection(lines, "INDICE DEL CORSO", {"Domanda: #?0#", "Nome: #0 #", "Fine: #0#"});
  AddSection(lines, "ULTIMA SEZIONE", {"FINE TESTO."});
  WriteCourseText(lines);
  StartConsole(Keys(1) + Keys(2) + Keys(1) + Keys(3));
  CheckBreak = false;
  InitReaderState();
  RunReader();
  EXPECT_EQ(Fakes.presenter->keys_left(), 0u);
  EXPECT_EQ(Reader.CurrentPos, 1);
}

TEST_F(ReaderTest, ANameFoundInThe35thSectionRunsToTheEndOfTheFile) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 35; ++i) AddSection(lines, "SEZIONE " + std::to_string(i), {});
  lines.insert(lines.end(), {"coda", "coda"});
  WriteCourseText(lines);  // 352 records
  StartConsole();
  OpenReader();
  Reader.SectionMode = true;
  ShortString<42> choice = "SEZIONE35";
  std::int16_t position = 0;
  FollowLink(choice, position);
  EXPECT_EQ(position, 341);
  EXPECT_EQ(Reader.SectionEnd, 352);
}

TEST_F(ReaderTest, TheIndexLinkRewritesTheBarAndTheTrailRow) {
  WriteCourseText(Course());
  StartConsole();
  OpenReader();
  Window(1, 1, 80, 25);
  GotoXY(1, 2);
  Write(std::string(80, '#'));
  GotoXY(1, 22);
  Write(std::string(80, '#'));
  Reader.HistoryTop = 4;
  Reader.History[2] = 17;
  Reader.Trail = "1-A  2-B  ";
  Reader.SectionMode = true;
  ShortString<42> choice = "INDICE";
  std::int16_t position = 30;
  FollowLink(choice, position);
  EXPECT_EQ(position, 0);
  EXPECT_FALSE(Reader.SectionMode);
  EXPECT_EQ(Reader.HistoryTop, 1);
  EXPECT_EQ(Reader.History[2], 0);
  EXPECT_EQ(Reader.Trail, "");
  EXPECT_EQ(Row(2),
            std::string(11, '#') + "  INDICE" + std::string(47, ' ') + std::string(14, '#'));
  EXPECT_EQ(Attr(14, 2) & 0x0F, 14);
  EXPECT_EQ(Row(22), "#" + std::string(78, ' ') + "#");
  EXPECT_EQ(WindMinX(), 8);
  EXPECT_EQ(WhereY(), 4);
}

}  // namespace
