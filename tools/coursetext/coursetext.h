// The course-text tool: turns the readable source of the course text into
// the reader's file "testo2.txt" and back, and checks that the reader will
// show the text correctly.
//
// The source form
// ---------------
// A UTF-8 text file, one line for each record of "testo2.txt", in order:
// line 1 of the source (not counting comments) is record 0. Each line is
// taken as it stands, blanks included (also trailing ones); it becomes its
// record in code page 437. Besides the record lines there are only:
//   - comment lines, which begin with "//" and produce no record (handy to
//     mark where the pages of ten records begin);
//   - escaped lines, which begin with "\": the "\" is dropped and the rest is
//     the record, so "\//x" gives the record "//x" and "\\x" gives "\x";
//   - the comments "// figura" (followed by anything, its name) and
//     "// fine figura", which enclose the lines of a figure drawn with the
//     code page's box and line characters: it must not be split between
//     two pages.
// A line end may be "\n" or "\r\n"; a UTF-8 byte-order mark at the very
// start is skipped. A character that code page 437 lacks, a tab or another
// control character, and a glyph that the screen would take as a control
// code (the CP437 codes 7, 8, 10 and 13, such as the bullet U+2022) are
// errors, reported with their source line and column.
//
// Decompiling writes every record as one line, escaping those that begin
// with "//" or "\", so that source -> records -> source gives back a
// comment-free source exactly.
//
// What the check verifies (each problem with the source line it concerns):
//   - every record fits: at most 66 characters; a heading fits the heading
//     bar (53 characters); a line that looks like a marker but is not one
//     ("$ ", "$FINE", " &") is an error;
//   - the section table: at most 35 markers "&" / "&&", none of them the
//     last record, no marker as a heading, no link in a heading; the text
//     begins with "&" and the index heading (the index is the first
//     section); the last record is "FINE TESTO." and no other is;
//   - every link: a line holds no "#" or exactly two; a link text is at most
//     42 characters; a numeric link names a registered section (the link n
//     opens section n + 1; "0", written exactly so, leaves the reader and
//     must exist); a question link is "?" and the number of an existing
//     question screen, and the " ?  " drawn over it hides no text; a
//     simulation link is one of S1 to S7 (a text the reader would take for
//     one, such as "S" or "S8", is an error); every other text is a name
//     that some heading holds by the reader's own rule (capitals, blanks
//     removed, first heading in table order);
//   - paging: starting at record 0, the pages that PgDn shows are followed
//     to the end; paging back (PgUp) from each of them must land on the page
//     before, so every page of the main flow is ten records long (a section
//     starts after "$" and "&", which paging back allows for). The same is
//     verified in section mode for every section that a name opens, which
//     must also show all of its text before paging down leads back;
//   - every record can be shown: none lies where no paging from the start or
//     from a section heading reaches it;
//   - every figure fits the page: each page that shows its first line, in
//     the main flow or in section mode, shows its last one too (so a figure
//     has at most ten lines), and it holds no marker and no "#".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A record holds at most this many characters.
constexpr int kRecordTextSize = 66;
// The heading bar is cleared over 53 columns.
constexpr int kHeadingBarWidth = 53;
// Link texts are cut to this many characters.
constexpr int kLinkTextSize = 42;
// The reader's section table.
constexpr int kMaxSections = 35;
constexpr int kPageLines = 10;

// A figure: the records from `first` to `last` (both included); `line` is
// the source line of its "// figura" comment.
struct Figure {
  int first = 0;
  int last = 0;
  int line = 0;
};

// The course text in records, with the source line of each record.
struct CourseText {
  std::vector<std::string> records;  // code page 437, one line each
  std::vector<int> lines;            // source line (from 1) of each record
  std::vector<Figure> figures;       // from the source's figure comments
};

// One problem found. `line` is a source line from 1 (0 when it concerns the
// whole text); `column` a character position in that line from 1, or 0.
struct Problem {
  int line = 0;
  int column = 0;
  std::string message;
};

// What the check needs to know besides the text itself.
struct CheckOptions {
  std::vector<int> query_numbers;  // the question screens that exist
};

// Source (UTF-8) to records. Records longer than 66 characters are kept, so
// that the check reports them; EncodeRecords refuses them. Returns false when
// some line could not be converted, or a figure is not closed, is empty or
// holds another.
bool CompileSource(std::string_view source, CourseText& text, std::vector<Problem>& problems);

// Records to source form (UTF-8).
std::string DecompileText(const CourseText& text);

// Records to the bytes of "testo2.txt": 67 bytes each, the length and then
// the characters, the rest of the record zero. False (with a problem) when a
// record is longer than 66 characters.
bool EncodeRecords(const CourseText& text, std::string& bytes, std::vector<Problem>& problems);

// The bytes of a "testo2.txt" to records; `lines` then holds record numbers
// + 1. Errors: a size that is not a whole number of records, a length byte
// above 66, a character the source form cannot hold (codes 0, 7, 8, 10, 13).
bool DecodeRecords(std::string_view bytes, CourseText& text, std::vector<Problem>& problems);

// All the checks above. An empty result means the text is fit to ship.
std::vector<Problem> CheckCourseText(const CourseText& text, const CheckOptions& options);

// Where the links of the text lead, one line each ("line 12: #2# -> ..."),
// for the author to review.
std::vector<std::string> DescribeLinks(const CourseText& text);

// The numbers of the question screens built into the course.
std::vector<int> ShippedQueryNumbers();
