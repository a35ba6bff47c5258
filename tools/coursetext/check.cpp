// The checks of a course text: a small model of the reader (its section
// table, its page steps, PgUp and PgDn, its reading of a link) run over the
// records, so that what is verified is what the reader will do.
#include <algorithm>
#include <set>

#include "common/types/convert.h"
#include "common/types/cp437.h"
#include "common/types/short_string.h"
#include "tools/coursetext/coursetext.h"

namespace {

constexpr std::string_view kEndOfText = "FINE TESTO.";
constexpr std::string_view kMarkers[] = {"&", "&&", "$", "$$", "$fine", kEndOfText};
constexpr int kNoSection = -99;

bool IsSectionMarker(std::string_view s) {
  return s == "&" || s == "&&";
}
bool IsPageMarker(std::string_view s) {
  return s == "$" || s == "$$" || s == "$fine";
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpCase(c);
  return r;
}

std::string WithoutBlanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

std::string Trimmed(std::string_view s) {
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return "";
  std::size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

std::string Quoted(std::string_view cp437) {
  return "'" + Cp437ToUtf8(cp437) + "'";
}

// A numeric link as the reader reads one: after leading blanks, an
// optionally signed whole number within 16 bits, running to the end.
bool IsNumeric(std::string_view text, int& value) {
  std::int16_t v = 0;
  int code = 0;
  ValInt(text, v, code);
  value = v;
  return code == 0;
}

// One page as the reader shows it: the records it reads and how it ends.
struct Page {
  int start = 0;
  int end = 0;  // the record after the last one read
  bool end_of_text = false;
  std::string last;  // the last record read
};

// The result of PgUp or PgDn: a new page position, or a step back along the
// history (GoBack).
struct Move {
  bool go_back = false;
  int pos = 0;
};

// How a link is read: what the reader does with it.
enum class LinkKind { kNone, kBroken, kNumeric, kIndex, kQuery, kSimulation, kName };

struct Link {
  LinkKind kind = LinkKind::kNone;
  std::string text;  // CP437, as written
  int column = 0;    // in the line as shown
  int number = 0;    // section number, question number or simulation number
  int target = 0;    // section table entry opened by a name or a number
};

struct Checker {
  const CourseText& text;
  const CheckOptions& options;
  std::vector<Problem> problems;
  int n = 0;
  int table[kMaxSections + 2];  // entries 1 to 35; 36 stays empty
  int registered = 0;
  std::vector<bool> heading;  // the record follows a section marker
  std::vector<bool> shown;    // some page reads the record
  std::vector<Page> pages;    // every page that paging shows, in any mode

  Checker(const CourseText& t, const CheckOptions& o) : text(t), options(o) {
    n = static_cast<int>(t.records.size());
    heading.assign(n, false);
    shown.assign(n, false);
  }

  const std::string& Rec(int i) const { return text.records[i]; }
  int LineOf(int record) const {
    if (record < 0 || n == 0) return 0;
    return text.lines[std::min(record, n - 1)];
  }
  void Report(int record, int column, std::string message) {
    problems.push_back({LineOf(record), column, std::move(message)});
  }
  std::string Where(int record) const { return "line " + std::to_string(LineOf(record)); }

  // The section table as the reader builds it.
  void BuildTable() {
    for (int& e : table) e = kNoSection;
    int markers = 0;
    for (int pos = 0; pos < n; ++pos) {
      if (!IsSectionMarker(Rec(pos))) continue;
      ++markers;
      if (pos + 1 >= n) {
        Report(pos, 0,
               "a section marker is the last record: its heading is missing and the reader "
               "fails reading past the end");
        break;
      }
      if (markers > kMaxSections) {
        Report(pos, 0,
               "more than 35 section markers: the reader registers only the first 35, so this "
               "section cannot be reached");
        // The reader takes the heading as an ordinary line then; the page
        // display still reads it as a heading, so it is one for the checks.
      } else {
        table[markers] = pos + 1;
        registered = markers;
      }
      heading[pos + 1] = true;
      ++pos;
    }
  }

  Page ShowPage(int start) const {
    Page p;
    p.start = start;
    int pos = start;
    std::string cur;
    int lines_shown = 1;
    while (cur != "$" && cur != "$fine" && lines_shown <= kPageLines && pos < n) {
      cur = Rec(pos++);
      if (lines_shown == 1 && cur == "$" && pos < n) cur = Rec(pos++);
      if (cur == "&" && pos < n) cur = Rec(pos++);
      if (cur == kEndOfText) p.end_of_text = true;
      ++lines_shown;
    }
    p.end = pos;
    p.last = cur;
    return p;
  }

  Move PgUp(const Page& p, bool section_mode, int section_start) const {
    int e = p.end;
    if (!section_mode && p.last == "$fine") return {false, std::max(e - kPageLines - 4, 0)};
    int before = e - kPageLines - 1;
    bool after_marker = before >= 0 && Rec(before) == "&";
    int pos = after_marker ? e - 2 * kPageLines - 2 : e - 2 * kPageLines;
    if (section_mode && pos < section_start) return {true, 0};
    return {false, std::max(pos, 0)};
  }

  // PgDn; a page that holds "FINE TESTO." stays (reported as going nowhere).
  Move PgDn(const Page& p, bool section_mode, int section_end) const {
    if (p.last == "$fine") return {true, 0};
    if (section_mode && section_end - 2 <= p.end) return {true, 0};
    return {false, p.end};
  }

  void MarkShown(const Page& p) {
    for (int i = p.start; i < p.end && i < n; ++i) shown[i] = true;
    pages.push_back(p);
  }

  // The pages that PgDn shows from `start`, outside section mode, each of
  // which paging back from the next one must land on.
  void WalkPages(int start) {
    std::vector<Page> pages;
    int pos = start;
    while (pos < n) {
      Page p = ShowPage(pos);
      MarkShown(p);
      pages.push_back(p);
      if (p.end_of_text) break;
      Move down = PgDn(p, false, 0);
      if (down.go_back) break;
      pos = down.pos;
    }
    for (std::size_t i = 1; i < pages.size(); ++i) {
      Move up = PgUp(pages[i], false, 0);
      Page back = ShowPage(up.pos);
      if (back.end != pages[i - 1].end) ReportMisalignedPage(pages[i - 1], pages[i], up.pos);
    }
  }

  void ReportMisalignedPage(const Page& before, const Page& after, int landed) {
    Report(after.start, 0,
           "paging back from the page beginning here lands at " + Where(landed) +
               ", not on the page before it (" + Where(before.start) + ", " +
               std::to_string(before.end - before.start) +
               " records): every page must hold ten records, and a section begins after '$' "
               "and '&'");
  }

  // A section opened by a name, paged in section mode: every page lands back
  // on the one before, no page runs into the next section, and paging down
  // shows all of the section before it leads back.
  void WalkSection(int entry, int link_record) {
    int start = table[entry];
    // After the 35th entry of a full table the section runs to the end of
    // the file: the reader takes the number of records as its end.
    bool last_entry = entry == kMaxSections;
    int end = last_entry ? n : table[entry + 1];
    int text_end = end > 0 && !last_entry ? end - 1 : n;  // the next section's marker
    std::vector<Page> pages;
    int pos = start;
    while (true) {
      Page p = ShowPage(pos);
      pages.push_back(p);
      this->pages.push_back(p);
      if (p.end > text_end) {
        Report(p.start, 0,
               "opened by the name at " + Where(link_record) +
                   ", this page in section mode runs on into the next section");
        return;
      }
      if (p.end_of_text) break;
      Move down = PgDn(p, true, end);
      if (down.go_back) break;
      pos = down.pos;
    }
    for (std::size_t i = 1; i < pages.size(); ++i) {
      Move up = PgUp(pages[i], true, start);
      if (up.go_back || ShowPage(up.pos).end != pages[i - 1].end)
        ReportMisalignedPage(pages[i - 1], pages[i], up.go_back ? pages[i].start : up.pos);
    }
    const Page& last = pages.back();
    if (last.last == "$fine" || last.end_of_text) return;
    for (int i = last.end; i < text_end; ++i) {
      if (IsPageMarker(Rec(i))) continue;
      std::string why = end > 0 ? "paging down leads back before it"
                                : "it is the last section of the table, which shows only its "
                                  "first page in section mode";
      Report(i, 0,
             "opened by the name at " + Where(link_record) + ", the section never shows this " +
                 "line: " + why);
      return;
    }
  }

  void CheckRecords() {
    for (int i = 0; i < n; ++i) {
      const std::string& r = Rec(i);
      if (r.size() > static_cast<std::size_t>(kRecordTextSize))
        Report(i, kRecordTextSize + 1,
               "the line has " + std::to_string(r.size()) + " characters; a record holds " +
                   std::to_string(kRecordTextSize));
      std::string t = Upper(Trimmed(r));
      for (std::string_view m : kMarkers)
        if (r != m && t == Upper(m))
          Report(i, 0,
                 "looks like the marker '" + std::string(m) +
                     "' but is not one: the reader compares whole lines, blanks and capitals "
                     "included");
      if (heading[i]) {
        if (IsSectionMarker(r) || IsPageMarker(r))
          Report(i, 0, "a section's heading cannot be a marker");
        if (r.find('#') != std::string::npos)
          Report(i, 0, "a heading cannot hold a link: the heading bar would show the '#'");
        if (r.size() > static_cast<std::size_t>(kHeadingBarWidth))
          Report(i, kHeadingBarWidth + 1,
                 "the heading has " + std::to_string(r.size()) +
                     " characters; the heading bar shows " + std::to_string(kHeadingBarWidth));
      }
    }
    if (Rec(0) != "&")
      Report(0, 0, "the text must begin with the index: the marker '&' and the index heading");
    for (int i = 0; i + 1 < n; ++i)
      if (Rec(i) == kEndOfText)
        Report(i, 0, "'FINE TESTO.' before the end: paging down stops at this page");
    if (Rec(n - 1) != kEndOfText) Report(n - 1, 0, "the text must end with the line 'FINE TESTO.'");
  }

  // Takes a line's link apart as the reader does, and says what it does.
  Link ReadLink(int record) {
    Link link;
    const std::string& r = Rec(record);
    if (IsSectionMarker(r) || IsPageMarker(r)) return link;
    std::size_t first = r.find('#');
    if (first == std::string::npos) return link;
    std::size_t second = r.find('#', first + 1);
    int column = static_cast<int>(first) + 1;
    link.kind = LinkKind::kBroken;
    if (second == std::string::npos) {
      Report(record, column, "a single '#': the rest of the line would become a link");
      return link;
    }
    if (r.find('#', second + 1) != std::string::npos) {
      Report(record, static_cast<int>(r.find('#', second + 1)) + 1,
             "a line holds one link: only the first two '#' make it, the others show as '#'");
      return link;
    }
    link.text = r.substr(first + 1, second - first - 1);
    link.column = column;
    std::string shown_line = r.substr(0, first) + link.text + r.substr(second + 1);
    if (link.text.empty() || Trimmed(link.text).empty()) {
      Report(record, column, "an empty link");
      return link;
    }
    if (link.text.size() > static_cast<std::size_t>(kLinkTextSize)) {
      Report(record, column,
             "the link text has " + std::to_string(link.text.size()) +
                 " characters; the reader keeps " + std::to_string(kLinkTextSize));
      return link;
    }
    std::string upper = Upper(link.text);
    int value = 0;
    if (IsNumeric(link.text, value)) {
      link.kind = LinkKind::kNumeric;
      link.number = value;
      link.target = value + 1;
      if (value == 0 && link.text != "0") {
        Report(record, column,
               "this link opens the index but does not leave the reader: the link that leaves "
               "it is written exactly '0'");
        link.kind = LinkKind::kBroken;
      } else if (link.target < 1 || link.target > kMaxSections || table[link.target] < 0) {
        Report(record, column,
               "the link " + Quoted(link.text) + " opens section " + std::to_string(value) +
                   ", which the text does not have (it has " +
                   std::to_string(std::max(registered - 1, 0)) + " after the index)");
        link.kind = LinkKind::kBroken;
      }
      return link;
    }
    if (upper == "INDICE") {
      link.kind = LinkKind::kIndex;
      return link;
    }
    if (upper.find("INDICE") != std::string::npos) {
      Report(record, column,
             "the link " + Quoted(link.text) +
                 " holds INDICE: the reader half takes it for the index link");
      link.kind = LinkKind::kBroken;
      return link;
    }
    if (std::size_t q = upper.find('?'); q != std::string::npos) {
      std::string rest = upper.substr(0, q) + upper.substr(q + 1);
      if (!IsNumeric(rest, value) || value <= 0) {
        Report(record, column,
               "a question link is '?' and the question's number, not " + Quoted(link.text));
        link.kind = LinkKind::kBroken;
        return link;
      }
      link.kind = LinkKind::kQuery;
      link.number = value;
      const std::vector<int>& known = options.query_numbers;
      if (std::find(known.begin(), known.end(), value) == known.end())
        Report(record, column, "there is no question screen number " + std::to_string(value));
      // The page draws " ?  " over the link: four columns from its start.
      for (int c = column + static_cast<int>(link.text.size()); c <= column + 3; ++c) {
        if (c <= static_cast<int>(shown_line.size()) && shown_line[c - 1] != ' ') {
          Report(record, c,
                 "the ' ?  ' drawn over the question link hides " +
                     Quoted(shown_line.substr(c - 1, 1)) + "; leave two blanks after the link");
          break;
        }
      }
      return link;
    }
    static constexpr std::string_view kSims = "S1S2S3S4S5S6S7";
    if (upper.size() == 2 && upper[0] == 'S' && upper[1] >= '1' && upper[1] <= '7') {
      link.kind = LinkKind::kSimulation;
      link.number = upper[1] - '0';
      return link;
    }
    if (kSims.find(upper) != std::string_view::npos) {
      Report(record, column,
             "the reader takes " + Quoted(link.text) +
                 " for a simulation link (it occurs in S1S2S3S4S5S6S7), but it is none of S1 "
                 "to S7");
      link.kind = LinkKind::kBroken;
      return link;
    }
    if (upper.size() >= 2 && upper[0] == 'S' &&
        upper.find_first_not_of("0123456789", 1) == std::string::npos) {
      Report(record, column,
             "there is no simulation " + Quoted(link.text) + "; the simulations are S1 to S7");
      link.kind = LinkKind::kBroken;
      return link;
    }
    std::string name = WithoutBlanks(upper);
    if (name.find_first_not_of("+-0123456789") == std::string::npos) {
      Report(record, column,
             "the reader does not read " + Quoted(link.text) +
                 " as a section number (blanks after it, or too large)");
      link.kind = LinkKind::kBroken;
      return link;
    }
    // The reader's heading search: the first registered heading that holds
    // the name, blanks removed and letters compared as they stand.
    for (int k = 1; k <= kMaxSections && table[k] > 0; ++k) {
      if (WithoutBlanks(Rec(table[k])).find(name) != std::string::npos) {
        link.kind = LinkKind::kName;
        link.target = k;
        return link;
      }
    }
    Report(record, column,
           "no heading holds the name " + Quoted(name) +
               " (in capitals, blanks removed): the reader would open the last section");
    link.kind = LinkKind::kBroken;
    return link;
  }

  void Run() {
    if (n == 0) {
      problems.push_back({0, 0, "the text is empty"});
      return;
    }
    BuildTable();
    CheckRecords();
    CheckLinksAndPages();
  }

  // A figure stands whole on every page that shows its first line, and is
  // only a drawing: no marker (it would end or hide part of it) and no "#"
  // (it would become a link).
  void CheckFigures() {
    for (const Figure& f : text.figures) {
      for (int i = f.first; i <= f.last && i < n; ++i) {
        if (IsSectionMarker(Rec(i)) || IsPageMarker(Rec(i)) ||
            Rec(i).find('#') != std::string::npos) {
          Report(i, 0, "a figure holds a marker or a '#': it would not show as drawn");
          break;
        }
      }
      for (const Page& p : pages) {
        if (f.first < p.start || f.first >= p.end || f.last < p.end) continue;
        problems.push_back({f.line, 0,
                            "the figure (" + std::to_string(f.last - f.first + 1) +
                                " lines) does not fit the page that begins at " + Where(p.start) +
                                ": its last line falls on the next page"});
        break;
      }
    }
  }

  void CheckLinksAndPages() {
    bool leaves = false;
    std::set<int> named_targets;
    std::vector<std::pair<int, int>> named;  // entry, first linking record
    for (int i = 0; i < n; ++i) {
      Link link = ReadLink(i);
      if (link.kind == LinkKind::kNumeric && link.number == 0) leaves = true;
      if (link.kind == LinkKind::kName && named_targets.insert(link.target).second)
        named.push_back({link.target, i});
    }
    if (!leaves)
      problems.push_back(
          {0, 0, "no link '0': the reader can be left only through a link whose text is 0"});

    // The main flow from the index, then sections that it does not reach
    // (after a "$fine"), from their headings as a link opens them.
    WalkPages(0);
    for (int k = 1; k <= registered; ++k)
      if (!shown[table[k]]) WalkPages(table[k]);
    for (auto [entry, record] : named) WalkSection(entry, record);
    CheckFigures();
    for (int i = 0; i < n; ++i) {
      if (shown[i]) continue;
      int j = i;
      while (j + 1 < n && !shown[j + 1]) ++j;
      Report(i, 0,
             "no page shows the lines from here to " + Where(j) +
                 ": paging stops before them and no section heading leads to them");
      i = j;
    }
  }
};

}  // namespace

std::vector<Problem> CheckCourseText(const CourseText& text, const CheckOptions& options) {
  Checker checker(text, options);
  checker.Run();
  std::stable_sort(checker.problems.begin(), checker.problems.end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  return checker.problems;
}

std::vector<std::string> DescribeLinks(const CourseText& text) {
  CheckOptions options;
  options.query_numbers = ShippedQueryNumbers();
  Checker checker(text, options);
  std::vector<std::string> out;
  if (checker.n == 0) return out;
  checker.BuildTable();
  for (int i = 0; i < checker.n; ++i) {
    Link link = checker.ReadLink(i);
    if (link.kind == LinkKind::kNone) continue;
    std::string s = checker.Where(i) + ": #" + Cp437ToUtf8(link.text) + "# -> ";
    switch (link.kind) {
      case LinkKind::kNumeric:
        s += link.number == 0 ? std::string("leaves the reader")
                              : "section " + std::to_string(link.number) + " " +
                                    Quoted(checker.Rec(checker.table[link.target]));
        break;
      case LinkKind::kIndex:
        s += "the index";
        break;
      case LinkKind::kQuery:
        s += "question " + std::to_string(link.number);
        break;
      case LinkKind::kSimulation:
        s += "simulation S" + std::to_string(link.number);
        break;
      case LinkKind::kName:
        s += "by name " + Quoted(checker.Rec(checker.table[link.target]));
        break;
      default:
        s += "(broken)";
        break;
    }
    out.push_back(s);
  }
  return out;
}
