/*
 * Exercises the path of a course text in both directions, from UTF-8 source lines to code page 437
 * records to 67-byte file records and back, and then the rules a text must obey to be shown page
 * by page. The small fixture of GoodText() is the base of most checking tests: one edit at a time
 * is made to it, and the problem expected is named by its source line and a piece of its message.
 * The fixture's line numbers and page sizes are therefore part of the tests, and a line added to
 * it or removed shifts the numbers they expect. The last group runs the same compiler and checker
 * on the shipped text and then counts its links, figures and words.
 */
#include "tools/coursetext/coursetext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "common/types/cp437.h"

namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// One problem per line, as "line:column: message". The tests search this text for a piece of a
// message and also print it when they fail.
std::string Messages(const std::vector<Problem>& problems) {
  std::string s;
  for (const Problem& p : problems)
    s += std::to_string(p.line) + ":" + std::to_string(p.column) + ": " + p.message + "\n";
  return s;
}

// A small text that the reader shows correctly: the index (a page of
// eleven records: the marker, the heading and nine lines), a numbered
// section, and a section reached by name that ends the text.
std::vector<std::string> GoodText() {
  return {
      "&",                        // 1
      "INDICE DEGLI ARGOMENTI",   // 2
      "#1#  Primo argomento",     // 3
      "Una #Legge# importante.",  // 4
      "Una domanda:  #?1#",       // 5
      "Una simulazione #S1#",     // 6
      "riga 7",                   // 7
      "riga 8",                   // 8
      "riga 9",                   // 9
      "riga 10",                  // 10
      "#0#  Esci",                // 11
      "$",                        // 12
      "&",                        // 13
      "1 - PRIMO ARGOMENTO",      // 14
      "riga 15",                  // 15
      "riga 16",                  // 16
      "riga 17",                  // 17
      "riga 18",                  // 18
      "riga 19",                  // 19
      "riga 20",                  // 20
      "riga 21",                  // 21
      "riga 22",                  // 22
      "Torna all'#Indice#",       // 23
      "riga 24",                  // 24
      "riga 25",                  // 25
      "riga 26",                  // 26
      "riga 27",                  // 27
      "riga 28",                  // 28
      "riga 29",                  // 29
      "riga 30",                  // 30
      "riga 31",                  // 31
      "riga 32",                  // 32
      "riga 33",                  // 33
      "$",                        // 34
      "&",                        // 35
      "LEGGE DI PROVA",           // 36
      "riga 37",                  // 37
      "riga 38",                  // 38
      "riga 39",                  // 39
      "riga 40",                  // 40
      "riga 41",                  // 41
      "riga 42",                  // 42
      "riga 43",                  // 43
      "riga 44",                  // 44
      "FINE TESTO.",              // 45
  };
}

// Compiles and checks in one step. A failed compilation is reported with EXPECT, because the
// ASSERT macros return without a value and cannot stand in a function that returns one; the check
// then still runs on whatever was compiled.
std::vector<Problem> Check(const std::vector<std::string>& lines) {
  CourseText text;
  std::vector<Problem> problems;
  EXPECT_TRUE(CompileSource(Join(lines), text, problems)) << Messages(problems);
  CheckOptions options;
  options.query_numbers = {1};
  return CheckCourseText(text, options);
}

TEST(CourseTextCompile, TurnsUtf8LinesIntoCodePage437Records) {
  CourseText text;
  std::vector<Problem> problems;
  // The source mixes what a file may bring: a byte order mark, a comment, both kinds of line end,
  // escaped line starts, trailing blanks, an empty line and a last line with no end.
  std::string source =
      "\xEF\xBB\xBF"
      "// a comment: no record\r\n"
      "Più forza: 5 Ω, 2 µF, ε0, r², ½·m·v²\r\n"
      "\\// not a comment\n"
      "\\\\ one backslash\n"
      "  trailing  \n"
      "\n"
      "last line without an end";
  ASSERT_TRUE(CompileSource(source, text, problems)) << Messages(problems);
  ASSERT_EQ(text.records.size(), 6u);
  // The literal is cut after \xE6 and \xEE because a hex escape takes in all the hex digits that
  // follow it: "\xE6F" would be read as one number, not as the code followed by F.
  EXPECT_EQ(text.records[0],
            "Pi\x97 forza: 5 \xEA, 2 \xE6"
            "F, \xEE"
            "0, r\xFD, \xAB\xFAm\xFAv\xFD");
  EXPECT_EQ(text.records[1], "// not a comment");
  EXPECT_EQ(text.records[2], "\\ one backslash");
  EXPECT_EQ(text.records[3], "  trailing  ");
  EXPECT_EQ(text.records[4], "");
  EXPECT_EQ(text.records[5], "last line without an end");
  EXPECT_EQ(text.lines, (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

TEST(CourseTextCompile, ReportsCharactersThatARecordCannotHold) {
  struct Case {
    std::string line;
    int column;
    std::string message;
  };
  // Columns count characters from 1, not bytes: the two-byte 'à' in the first case is one column,
  // so 'ρ' stands at 13, where a count of bytes would give 14.
  const Case cases[] = {
      {"resistività ρ", 13, "not in code page 437"},
      {"Èlla", 1, "not in code page 437"},
      {"a\tb", 2, "tab"},
      {"punto \xE2\x80\xA2 elenco", 7, "control code"},  // the bullet is CP437 code 7
      {"ok \x01", 4, "control character"},
      {"bad \xC3", 5, "UTF-8"},
  };
  for (const Case& c : cases) {
    CourseText text;
    std::vector<Problem> problems;
    EXPECT_FALSE(CompileSource("prima riga\n" + c.line + "\n", text, problems)) << c.line;
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(problems[0].line, 2) << c.line;
    EXPECT_EQ(problems[0].column, c.column) << c.line;
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  }
}

TEST(CourseTextRoundTrip, SourceToRecordsToSourceGivesTheSourceBack) {
  std::vector<std::string> lines = GoodText();
  lines.insert(lines.begin() + 5, "// questa riga comincia come un commento");
  // Replaces the line just inserted with its escaped form. Without the backslash the line would be
  // a comment, leave no record and be missing from the text that comes back.
  lines[5] = "\\// questa riga comincia come un commento";
  lines.insert(lines.begin() + 6, "\\\\ e questa con una barra");
  lines.insert(lines.begin() + 7, "accenti: à è é ì ò ù, Ω µ ² ½ · √ ≈ ε π α, «»  ");
  std::string source = Join(lines);
  CourseText text;
  std::vector<Problem> problems;
  ASSERT_TRUE(CompileSource(source, text, problems));
  std::string bytes;
  ASSERT_TRUE(EncodeRecords(text, bytes, problems));
  // A record is one length byte and 66 bytes of text, whatever the line's length. The 45 lines of
  // the fixture and the three added here give 48 records, or 3216 bytes.
  ASSERT_EQ(bytes.size(), text.records.size() * 67);
  // The length 3 is given explicitly because the literal holds a zero byte, at which a plain C
  // string would end. The bytes are the length 1, the '&' and the first byte of zero filling.
  EXPECT_EQ(bytes.substr(0, 3), std::string("\x01&\0", 3));
  EXPECT_EQ(bytes[67], '\x16');  // "INDICE DEGLI ARGOMENTI" is 22 characters
  CourseText decoded;
  ASSERT_TRUE(DecodeRecords(bytes, decoded, problems)) << Messages(problems);
  EXPECT_EQ(decoded.records, text.records);
  // Identical text can be asked for only because the source has no comments: they leave no record
  // from which they could be rebuilt.
  EXPECT_EQ(DecompileText(decoded), source);
}

TEST(CourseTextRoundTrip, DecodingRefusesWhatIsNoCourseText) {
  CourseText text;
  std::vector<Problem> problems;
  // 100 bytes are one record of 67 and 33 left over.
  EXPECT_FALSE(DecodeRecords(std::string(100, ' '), text, problems));
  EXPECT_NE(Messages(problems).find("not a whole number of 67-byte records"), std::string::npos);

  std::string record(67, 'x');
  // The length byte may be at most 66; 70 would reach past the end of the record.
  record[0] = 70;
  problems.clear();
  EXPECT_FALSE(DecodeRecords(record, text, problems));
  EXPECT_NE(Messages(problems).find("length 70"), std::string::npos);

  // With length 3 the text is bytes 1 to 3, so the zero at byte 2 lies inside it and is refused.
  // The same byte set to 'y' below makes the record valid.
  record[0] = 3;
  record[2] = '\0';
  // Emptied before the next call, so that a message found afterwards cannot be one left from the
  // call before.
  problems.clear();
  EXPECT_FALSE(DecodeRecords(record, text, problems));
  EXPECT_NE(Messages(problems).find("holds the code 0"), std::string::npos);

  record[2] = 'y';
  problems.clear();
  EXPECT_TRUE(DecodeRecords(record, text, problems));
  EXPECT_EQ(text.records, std::vector<std::string>{"xyx"});  // bytes past the length are ignored
}

TEST(CourseTextRoundTrip, EncodingRefusesALineTooLongForItsRecord) {
  CourseText text;
  // The two lengths stand on either side of the limit: 66 characters fill a record, 67 are one too
  // many.
  text.records = {std::string(66, 'a'), std::string(67, 'b')};
  text.lines = {1, 2};
  std::string bytes;
  std::vector<Problem> problems;
  EXPECT_FALSE(EncodeRecords(text, bytes, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].line, 2);
  // Encoding is all or nothing: the first line would fit, yet no bytes are given out for it.
  EXPECT_TRUE(bytes.empty());
}

// The base for the table of failing fixtures below: since the unchanged text gives no problem,
// what is reported there comes from the change made.
TEST(CourseTextCheck, TheGoodFixturePasses) {
  std::vector<Problem> problems = Check(GoodText());
  EXPECT_TRUE(problems.empty()) << Messages(problems);
}

// Each check, with a change of the good fixture that fails it: the line
// reported (0 for the whole text) and a piece of the message.
TEST(CourseTextCheck, EachCheckHasAFixtureThatFailsIt) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(Lines&)> change;
    int line;
    const char* message;
  };
  // Builds a change that replaces one line, numbered from 1 as in GoodText(). The text is captured
  // by value because the change runs later, when the argument no longer exists.
  auto set = [](int line, std::string text) { return [=](Lines& l) { l[line - 1] = text; }; };
  const Case cases[] = {
      {"numeric link to a missing section", set(3, "#3#  Terzo"), 3,
       "which the text does not have"},
      {"negative section number", set(3, "#-1#  Nulla"), 3, "which the text does not have"},
      {"name that no heading holds", set(4, "Una #Campo# importante."), 4,
       "no heading holds the name"},
      {"name only in a small-letter heading", [](Lines& l) { l[35] = "Legge di prova"; }, 4,
       "no heading holds the name"},
      {"question without a screen", set(5, "Una domanda:  #?2#"), 5, "no question screen number 2"},
      {"question link without a number", set(5, "Una domanda:  #?#"), 5,
       "'?' and the question's number"},
      {"question mark hides text", set(5, "Una #?1#xy domanda"), 5, "hides 'x'"},
      {"simulation S8", set(6, "Una simulazione #S8#"), 6, "no simulation 'S8'"},
      {"text the reader takes for a simulation", set(6, "Una simulazione #S#"), 6,
       "for a simulation link"},
      {"line too long", set(7, std::string(67, 'x')), 7, "67 characters; a record holds 66"},
      {"heading too long for the bar", set(14, "1 - " + std::string(50, 'A')), 14,
       "the heading bar shows 53"},
      {"link in a heading", set(14, "1 - PRIMO #2#"), 14, "cannot hold a link"},
      {"single #", set(8, "riga # 8"), 8, "single '#'"},
      {"second link on a line", set(8, "#1# e #2#"), 8, "only the first two '#'"},
      {"link text too long", set(8, "#" + std::string(43, 'a') + "#"), 8, "the reader keeps 42"},
      {"marker look-alike", set(12, "$ "), 12, "looks like the marker '$'"},
      {"marker look-alike in capitals", set(12, "$FINE"), 12, "looks like the marker '$fine'"},
      {"index not first", [](Lines& l) { l.insert(l.begin(), "Benvenuto"); }, 1,
       "must begin with the index"},
      {"marker as the last record", [](Lines& l) { l.push_back("&"); }, 46, "last record"},
      {"text not ending with FINE TESTO.", [](Lines& l) { l[44] = "fine"; }, 45,
       "must end with the line 'FINE TESTO.'"},
      {"FINE TESTO. before the end", set(20, "FINE TESTO."), 20, "before the end"},
      {"no link 0", set(11, "Esci dal menu"), 0, "no link '0'"},
      {"link 00 does not leave", set(11, "#00#  Esci"), 11, "does not leave the reader"},
      {"page of nine records", [](Lines& l) { l.erase(l.begin() + 19); }, 34,
       "not on the page before it"},
      {"page of eleven records", [](Lines& l) { l.insert(l.begin() + 19, "in piu'"); }, 34,
       "not on the page before it"},
      {"section without '$' before its marker", [](Lines& l) { l[11] = "riga 12"; }, 12,
       "not on the page before it"},
      {"last section reached by name shows one page",
       [](Lines& l) {
         l.insert(l.begin() + 44, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
       },
       46, "last section of the table"},
      {"lines after $fine that nothing shows",
       [](Lines& l) {
         l[32] = "$fine";
         l.insert(l.begin() + 33, "persa");
       },
       34, "no page shows the lines from here"},
  };
  for (const Case& c : cases) {
    Lines lines = GoodText();
    c.change(lines);
    std::vector<Problem> problems = Check(lines);
    // One change may upset several rules at once, so it is enough that the expected problem is
    // among those reported; others are let through.
    bool found = std::any_of(problems.begin(), problems.end(), [&](const Problem& p) {
      return p.line == c.line && p.message.find(c.message) != std::string::npos;
    });
    EXPECT_TRUE(found) << c.what << ": expected line " << c.line << " '" << c.message << "', got:\n"
                       << Messages(problems);
  }
}

// A figure, between "// figura" and "// fine figura", must stand whole on
// the page that shows it: the first page of section 1 ends at "riga 23".
TEST(CourseTextCheck, AFigureMustStandWholeOnItsPage) {
  // Encloses lines first to last of the fixture, counted from 1 and both included. The closing
  // comment is inserted before the opening one, because the other order would shift the place of
  // the closing one by a line. The opening comment ends up on source line `first`, while the
  // record numbers stay as they were.
  auto with_figure = [](int first, int last) {
    std::vector<std::string> lines = GoodText();
    lines[22] = "riga 23";  // no link in the way
    lines.insert(lines.begin() + last, "// fine figura");
    lines.insert(lines.begin() + first - 1, "// figura: prova");
    return lines;
  };
  CourseText text;
  std::vector<Problem> problems;
  ASSERT_TRUE(CompileSource(Join(with_figure(24, 33)), text, problems)) << Messages(problems);
  ASSERT_EQ(text.figures.size(), 1u);
  // A figure keeps the indexes of its first and last record, both inclusive and counted from 0:
  // here 23 and 32, the whole second page of section 1.
  EXPECT_EQ(text.records[text.figures[0].first], "riga 24");
  EXPECT_EQ(text.records[text.figures[0].last], "riga 33");
  EXPECT_TRUE(Check(with_figure(24, 33)).empty()) << Messages(Check(with_figure(24, 33)));
  EXPECT_TRUE(Check(with_figure(15, 23)).empty());

  std::vector<Problem> split = Check(with_figure(20, 26));
  ASSERT_EQ(split.size(), 1u) << Messages(split);
  EXPECT_EQ(split[0].line, 20);  // the "// figura" comment
  EXPECT_NE(split[0].message.find("does not fit the page"), std::string::npos);

  std::vector<Problem> marker = Check(with_figure(30, 34));
  EXPECT_NE(Messages(marker).find("holds a marker"), std::string::npos) << Messages(marker);

  // Faults in the pairing of the comments are found while compiling, before any check of pages: a
  // figure left open, an end without a beginning, a figure with no lines, and one begun inside
  // another.
  const std::pair<std::string, std::string> broken[] = {
      {"a\n// figura\nb\n", "has no '// fine figura'"},
      {"a\n// fine figura\n", "did not begin"},
      {"// figura\n// fine figura\n", "an empty figure"},
      {"// figura\na\n// figura\nb\n// fine figura\n", "inside another"},
  };
  for (const auto& [source, message] : broken) {
    problems.clear();
    EXPECT_FALSE(CompileSource(source, text, problems)) << source;
    EXPECT_NE(Messages(problems).find(message), std::string::npos) << Messages(problems);
  }
}

// The good fixture with `count` more sections of one page before its last
// one, the section reached by name.
std::vector<std::string> WithMoreSections(int count) {
  std::vector<std::string> lines = GoodText();
  // Twelve records: the '$' that closes the section before, then a full page of eleven (marker,
  // heading, nine lines). A different count would put the next '$' off its place and bring in page
  // problems that these tests do not look for.
  std::vector<std::string> section = {"$", "&", "SEZIONE"};
  for (int i = 0; i < 9; ++i) section.push_back("testo");
  for (int s = 0; s < count; ++s) lines.insert(lines.end() - 12, section.begin(), section.end());
  return lines;
}

TEST(CourseTextCheck, MoreThanThirtyFiveSectionsAreRefused) {
  // 3 sections in the fixture; 33 more give 36, one beyond the table.
  std::vector<Problem> problems = Check(WithMoreSections(33));
  EXPECT_NE(Messages(problems).find("more than 35 section markers"), std::string::npos)
      << Messages(problems);
}

TEST(CourseTextCheck, TheLastSectionOfAFullTableRunsToTheEndOfTheText) {
  // 35 sections, a full table: the last one, reached by name, is paged in
  // section mode up to the end of the file, so it may have two pages.
  std::vector<std::string> lines = WithMoreSections(32);
  // The ten lines make the last section 21 records long, a page of eleven and one of ten. The same
  // addition is refused in the fixture of three sections, so it is the full table that makes the
  // difference.
  lines.insert(lines.end() - 1, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  std::vector<Problem> problems = Check(lines);
  EXPECT_TRUE(problems.empty()) << Messages(problems);
}

TEST(CourseTextCheck, ANamedLinkOpensTheFirstHeadingThatHoldsTheName) {
  std::vector<std::string> lines = GoodText();
  lines[13] = "1 - UNA LEGGE";  // an earlier heading now also holds LEGGE
  CourseText text;
  std::vector<Problem> problems;
  ASSERT_TRUE(CompileSource(Join(lines), text, problems));
  std::vector<std::string> links = DescribeLinks(text);
  ASSERT_GE(links.size(), 2u);
  EXPECT_EQ(links[1], "line 4: #Legge# -> by name '1 - UNA LEGGE'");
}

// The shipped course text.

std::string ShippedSource() {
  // The repository root is the data folder's path without tests/tools/data.
  std::string root = TEST_DATA_DIR;
  // Only the length of the ending is used, and it is not compared: TEST_DATA_DIR must end in
  // exactly this path, without a slash after it, or the root comes out wrong.
  root.resize(root.size() - std::string_view("/tests/tools/data").size());
  std::ifstream in(root + "/course/text/testo2.src");
  std::stringstream ss;
  ss << in.rdbuf();
  // A file that cannot be opened gives an empty string and no error here; PassesEveryCheck asserts
  // that the source is not empty.
  return ss.str();
}

TEST(ShippedCourseText, PassesEveryCheck) {
  std::string source = ShippedSource();
  ASSERT_FALSE(source.empty());
  CourseText text;
  std::vector<Problem> problems;
  ASSERT_TRUE(CompileSource(source, text, problems)) << Messages(problems);
  CheckOptions options;
  // The real question numbers take the place of the single number used for the fixture, so a
  // question link in the shipped text must lead to one that exists.
  options.query_numbers = ShippedQueryNumbers();
  problems = CheckCourseText(text, options);
  EXPECT_TRUE(problems.empty()) << Messages(problems);
  std::string bytes;
  EXPECT_TRUE(EncodeRecords(text, bytes, problems));
  EXPECT_LE(text.records.size(), 32767u);
  // The electroscope, the dipole's field lines, the capacitor, the tube
  // and the circuits of the worked examples.
  EXPECT_GE(text.figures.size(), 9u);
}

// Every simulation is linked from its own section, and may be linked again
// from the sections that use it; each link ends a task that names it (what
// to set, what to read), at most twenty records before it. Every question
// is linked once.
TEST(ShippedCourseText, LinksEverySimulationFromItsTasksAndEveryQuestionOnce) {
  CourseText text;
  std::vector<Problem> problems;
  ASSERT_TRUE(CompileSource(ShippedSource(), text, problems));
  // The sections that link each simulation, by their headings' numbers;
  // the first is the simulation's own.
  const std::map<std::string, std::vector<std::string>> simulation_sections = {
      {"S1", {"2 - ", "1 - "}},  {"S2", {"3 - ", "4 - ", "5 - "}},
      {"S3", {"6 - "}},          {"S4", {"7 - "}},
      {"S5", {"8 - "}},          {"S6", {"9 - "}},
      {"S7", {"10 - ", "11 - "}}};
  std::map<std::string, std::set<std::string>> seen;
  std::map<int, int> questions;
  std::string heading;
  for (std::size_t i = 0; i < text.records.size(); ++i) {
    const std::string& r = text.records[i];
    // The record right after a '&' is the heading, and it holds for the records that follow until
    // the next marker.
    if (i > 0 && text.records[i - 1] == "&") heading = r;
    std::size_t a = r.find('#');
    if (a == std::string::npos) continue;
    // Takes the text between the first two '#' of the record: in "Una simulazione #S1#" they are
    // at 16 and 19, which leaves "S1". A second link on the same line is not looked at.
    std::string link = r.substr(a + 1, r.find('#', a + 1) - a - 1);
    if (link.empty()) continue;
    if (link.size() == 2 && link[0] == 'S') {
      // at() throws for a name that is not in the table, so a link to an unlisted simulation makes
      // the test fail as well.
      const std::vector<std::string>& allowed = simulation_sections.at(link);
      auto section = std::find_if(allowed.begin(), allowed.end(), [&](const std::string& prefix) {
        // True when the heading starts with the prefix. The blank and dash in the prefix matter:
        // "1 - " does not match "10 - " or "11 - ".
        return heading.rfind(prefix, 0) == 0;
      });
      ASSERT_NE(section, allowed.end()) << link << " in " << heading;
      seen[link].insert(*section);
      bool task = false;
      // Looks at up to twenty records before the link, not at the link's own. The start is held at
      // 0 because i - 20 is unsigned and would wrap to a huge number near the top of the text.
      for (std::size_t j = i >= 20 ? i - 20 : 0; j < i; ++j)
        if (text.records[j].find("simulazione " + link) != std::string::npos) task = true;
      EXPECT_TRUE(task) << "the link " << link << " at line " << text.lines[i]
                        << " ends no task that names it";
    }
    if (link[0] == '?') ++questions[std::stoi(link.substr(1))];
  }
  // The sets must be equal, so every listed section needs its link. A simulation never linked gets
  // an empty set from seen[name] and fails; in the same way questions[n] below gives 0 for a
  // missing question.
  for (const auto& [name, sections] : simulation_sections)
    EXPECT_EQ(seen[name], std::set<std::string>(sections.begin(), sections.end())) << name;
  for (int n : ShippedQueryNumbers()) EXPECT_EQ(questions[n], 1) << "question " << n;
}

// The numbered sections of the course (the cards of section 12 and after
// apart, figures apart) hold at least 11,000 words: a word is a piece
// between blanks with a letter in it ("è" is one).
TEST(ShippedCourseText, TheSectionsHoldAtLeastElevenThousandWords) {
  CourseText text;
  std::vector<Problem> problems;
  ASSERT_TRUE(CompileSource(ShippedSource(), text, problems));
  std::vector<bool> in_figure(text.records.size(), false);
  // Marks the records of each figure, the last one included, so that labels in drawings are not
  // counted as words.
  for (const Figure& f : text.figures)
    for (int i = f.first; i <= f.last; ++i) in_figure[i] = true;
  int section = 0, words = 0;
  for (std::size_t i = 0; i < text.records.size(); ++i) {
    const std::string& r = text.records[i];
    // atoi reads the number that begins the heading and gives 0 when there is none. The index and
    // the sections reached by name therefore fall outside 1 to 11 and are skipped, as is the text
    // before the first marker.
    if (i > 0 && text.records[i - 1] == "&") section = std::atoi(r.c_str());
    if (section < 1 || section > 11 || in_figure[i]) continue;
    std::istringstream in(Cp437ToUtf8(r));
    std::string word;
    while (in >> word)
      if (std::any_of(word.begin(), word.end(), [](char c) {
            // In UTF-8 the accented letters of Italian begin with the byte C3, which isalpha does
            // not accept in the default locale; this test lets "è" count by itself. The cast is
            // needed because isalpha is undefined for a negative char. Pieces such as "1" and "-"
            // in a heading are not counted.
            return std::isalpha(static_cast<unsigned char>(c)) || c == '\xC3';
          }))
        ++words;
  }
  EXPECT_GE(words, 11000);
}

TEST(ShippedCourseText, TheIndexLinksEveryNumberedSectionAndTheWayOut) {
  CourseText text;
  std::vector<Problem> problems;
  ASSERT_TRUE(CompileSource(ShippedSource(), text, problems));
  std::vector<std::string> links = DescribeLinks(text);
  std::string index;
  for (const std::string& l : links)
    if (std::stoi(l.substr(5)) < 30) index += l + "\n";
  for (int n = 1; n <= 12; ++n)
    EXPECT_NE(index.find("#" + std::to_string(n) + "# -> section " + std::to_string(n) + " '" +
                         std::to_string(n) + " - "),
              std::string::npos)
        << n << "\n"
        << index;
  EXPECT_NE(index.find("#0# -> leaves the reader"), std::string::npos);
}

}  // namespace
