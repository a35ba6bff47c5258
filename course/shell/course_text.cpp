// The course text file, its section table and the links in its lines.
//
// The course text is a file of 67-byte records, one line in each. A record
// "&" or "&&" marks a section: the record after it is the section's heading,
// and the table keeps the record numbers of the first 35 headings. A line's
// link is written between its first two "#" characters.
#include "common/types/convert.h"
#include "course/shell/reader.h"

ReaderState Reader;

void InitReaderState() {
  ReaderState& r = Reader;
  r.FileName = "testo2.txt";
  r.CurrentLine = "";
  r.HeadingText = "";
  for (LinkSlot& slot : r.LinkSlots) slot.Text = "";
  r.IndexSlot.Text = "INDICE";
  r.IndexSlot.Column = 60;
  r.IndexSlot.Row = 17;
  r.SectionCount = kSectionCount;
  for (std::int16_t& entry : r.History) entry = 0;
  r.HistoryTop = 1;
  r.Trail = "";
  r.TrailCount = 1;
  r.TrailShown = "";
  r.LinesPerPage = 10;
  r.SectionStart = -1;
  r.SectionEnd = -1;
  r.SectionMode = false;
  r.EndOfText = false;
  r.QueryLink = false;
  r.SimLink = false;
  r.QueryNumber = 0;
}

void BuildSectionTable() {
  ReaderState& r = Reader;
  for (int i = 1; i <= r.SectionCount; ++i) r.SectionTable[i] = kNoSection;
  Reset(r.CourseText, kTextRecordSize);
  r.CurrentLine = "";
  int i = 1;
  while (!Eof(r.CourseText)) {
    ReadTextRecord(r.CourseText, r.CurrentLine);
    if ((r.CurrentLine == "&" || r.CurrentLine == "&&") && i <= kSectionCount) {
      // The heading follows its marker; a marker met when the table is full
      // is an ordinary line.
      ReadTextRecord(r.CourseText, r.CurrentLine);
      r.SectionTable[i] = static_cast<std::int16_t>(FilePos(r.CourseText) - 1);
      ++i;
    }
  }
  r.CurrentLine = "";
}

void ExtractLink(ShortString<42>& link_text, std::uint8_t& column) {
  TextRecord& line = Reader.CurrentLine;
  // a and b are the positions just before the link and of its last
  // character, as bytes: 255 stands for "no #", which makes the link run to
  // the end of the line (one "#") or be empty (none).
  int p = Pos("#", line);
  Delete(line, p, 1);
  auto a = static_cast<std::uint8_t>(p - 1);
  int q = Pos("#", line);
  Delete(line, q, 1);
  auto b = static_cast<std::uint8_t>(q - 1);
  link_text = Copy(line, a + 1, b - a);
  column = static_cast<std::uint8_t>(a + 1);
}

bool IsNumericLink(std::string_view text, std::int16_t& value) {
  int code = 0;
  ValInt(text, value, code);
  return code == 0;
}
