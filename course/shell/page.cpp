// Showing one page of the course text in the reader's text window.
//
// A page takes at most LinesPerPage steps from its first record; each step
// reads one line (or two at a section marker "&", or at a "$" that opens
// the page) and writes it, unless it is one of the markers that are not
// shown. The page's links are collected into LinkSlots, the index link is
// added after them, and all of them are drawn in yellow on blue. The heading
// bar above the window follows the section that holds the page.
#include "common/console/console.h"
#include "course/shell/reader.h"

namespace {

constexpr int kHeadingColor = 14;
constexpr int kTextColor = 15;
constexpr int kSectionTextColor = 11;
constexpr std::uint8_t kLinkAttr = 30;  // yellow on blue

}  // namespace

void SelectTextWindow() {
  Window(8, 4, 77, 19);
}

void SelectFullScreen() {
  Window(1, 1, 80, 25);
}

void WriteBlanks(int count) {
  for (int i = 0; i < count; ++i) Write(' ');
}

// A link is drawn with its own text, a question link as " ?  ", which
// covers its number.
void DrawLinkSlot(const LinkSlot& slot, std::uint8_t attr) {
  TextAttr = attr;
  GotoXY(slot.Column, slot.Row - 1);
  if (Pos("?", slot.Text) > 0) {
    Write(" ?  ");
  } else {
    Write(slot.Text);
  }
}

void ShowPage(std::int16_t start) {
  ReaderState& r = Reader;
  for (int i = 1; i <= 20; ++i) r.LinkSlots[i].Text = "";
  Seek(r.CourseText, start);
  int j = 1;
  r.CurrentLine = "";
  int lines_shown = 1;
  SelectTextWindow();
  ClrScr();
  GotoXY(1, 4);
  r.EndOfText = false;
  TextColor(r.SectionMode ? kSectionTextColor : kTextColor);

  while (r.CurrentLine != "$" && r.CurrentLine != "$fine" && lines_shown <= r.LinesPerPage &&
         !Eof(r.CourseText)) {
    ReadTextRecord(r.CourseText, r.CurrentLine);
    if (lines_shown == 1 && r.CurrentLine == "$") ReadTextRecord(r.CourseText, r.CurrentLine);
    if (r.CurrentLine == "&") {
      ReadTextRecord(r.CourseText, r.CurrentLine);  // the section's heading
      if (r.CurrentPos > 0 && !r.SectionMode) {
        int row = WhereY();
        SelectFullScreen();
        GotoXY(14, 2);
        WriteBlanks(53);  // columns 14 to 66
        TextColor(kHeadingColor);
        GotoXY(14, 2);
        Write(r.CurrentLine);
        TextColor(kTextColor);
        SelectTextWindow();
        GotoXY(1, row);
      }
    }
    if (r.CurrentLine == "FINE TESTO.") r.EndOfText = true;
    ShortString<42> link_text;
    std::uint8_t column = 0;
    ExtractLink(link_text, column);
    GotoXY(1, WhereY());
    if (r.CurrentLine != "$" && r.CurrentLine != "$fine" && r.CurrentLine != "$$") {
      Write(r.CurrentLine);
      WriteLn();
    }
    ++lines_shown;
    LinkSlot& slot = r.LinkSlots[j];
    slot.Text = link_text;
    slot.Column = column;
    slot.Row = static_cast<std::uint8_t>(WhereY());
    if (!link_text.Empty()) ++j;
  }

  r.LinkSlots[j] = r.IndexSlot;
  for (int i = 1; i <= kLinkSlotCount && !r.LinkSlots[i].Text.Empty(); ++i)
    DrawLinkSlot(r.LinkSlots[i], kLinkAttr);
  TextAttr = static_cast<std::uint8_t>(LastMode & 0xFF);
}

void UpdateHeading() {
  ReaderState& r = Reader;
  // k: the first registered section whose heading lies beyond the page.
  int k = 1;
  while (k <= kSectionCount && r.SectionTable[k] != kNoSection && r.SectionTable[k] <= r.CurrentPos)
    ++k;
  if (FilePos(r.CourseText) == 0 || k <= 1 || r.SectionMode) return;
  std::int64_t saved_pos = FilePos(r.CourseText);
  Seek(r.CourseText, r.SectionTable[k - 1]);
  ReadTextRecord(r.CourseText, r.CurrentLine);
  if (r.CurrentLine == "&" || r.CurrentLine == "$" || r.CurrentLine == "$fine")
    ReadTextRecord(r.CourseText, r.CurrentLine);
  SelectFullScreen();
  GotoXY(14, 2);
  WriteBlanks(53);  // columns 14 to 66
  TextColor(kHeadingColor);
  GotoXY(14, 2);
  if (k <= 2) {
    Write("INDICE");
  } else {
    Write(r.CurrentLine);
    r.HeadingText = r.CurrentLine;
  }
  SelectTextWindow();
  GotoXY(1, 4);
  Seek(r.CourseText, saved_pos);
}
