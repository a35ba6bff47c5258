// The reader's keys: moving the highlight over the page's links, choosing
// one, paging; and the two records of the way the student came, the history
// of page positions that GoBack returns to and the trail of named links on
// row 22.
#include "common/console/console.h"
#include "common/types/convert.h"
#include "course/shell/reader.h"

namespace {

constexpr std::uint8_t kLinkAttr = 30;        // yellow on blue
constexpr std::uint8_t kHighlightAttr = 140;  // blinking light red on black
constexpr int kTrailColor = 13;
constexpr char kEnter = 13;

// The first registered section whose heading lies beyond `position`; one
// more than the number of registered sections when there is none.
int SectionAfter(std::int16_t position) {
  const ReaderState& r = Reader;
  int k = 1;
  while (k <= kSectionCount && r.SectionTable[k] != kNoSection && r.SectionTable[k] <= position)
    ++k;
  return k;
}

// Raises the history by one level. Past the deepest level the oldest one is
// dropped, so the newest levels can still be gone back through.
void RaiseHistory() {
  ReaderState& r = Reader;
  if (r.HistoryTop < kHistoryDepth) {
    ++r.HistoryTop;
    return;
  }
  for (int i = 1; i < kHistoryDepth; ++i) r.History[i] = r.History[i + 1];
  r.History[kHistoryDepth] = 0;
}

// Makes `choice` the chosen link and records where it was chosen from.
void ChooseLink(const LinkSlot& slot, ShortString<42>& choice) {
  ReaderState& r = Reader;
  choice = slot.Text;
  std::int16_t value = 0;
  bool numeric = IsNumericLink(choice.view(), value);
  choice = UpCased(choice);
  bool holds_index = Pos("INDICE", choice) > 0;
  bool holds_query = Pos("?", choice) > 0;
  r.QueryLink = holds_query;
  r.SimLink = Pos(choice, std::string_view("S1S2S3S4S5S6S7")) > 0;
  if (!holds_index) r.History[r.HistoryTop] = r.CurrentPos;
  if (choice != "INDICE" && !numeric) RaiseHistory();
  if (!holds_query && !holds_index && !numeric) r.SectionMode = true;
  if (!holds_index && !numeric) {
    r.Trail += StrInt(r.TrailCount);
    r.Trail += "-";
    r.Trail += choice;
    r.Trail += "  ";
    ++r.TrailCount;
  }
  if (holds_index) r.TrailCount = 1;
  if (!r.QueryLink && !r.SimLink) ShowTrail();
}

void PageUp() {
  ReaderState& r = Reader;
  auto e = static_cast<std::int16_t>(FilePos(r.CourseText));
  const int lines = r.LinesPerPage;
  r.CurrentPos = e;
  if (!r.SectionMode && r.CurrentLine == "$fine") {
    // A page that ended a section's text: back by one page and the lines
    // that such an ending takes.
    int pos = e - lines - 4;
    r.CurrentPos = static_cast<std::int16_t>(pos < 0 ? 0 : pos);
    return;
  }
  // Two pages back from the end of this one, two records more when the
  // page before began at a section marker (its marker and heading).
  bool marker = false;
  int before = e - lines - 1;
  if (before >= 0) {
    Seek(r.CourseText, before);
    ReadTextRecord(r.CourseText, r.CurrentLine);
    marker = r.CurrentLine == "&";
  }
  r.CurrentPos = static_cast<std::int16_t>(marker ? e - 2 * lines - 2 : e - 2 * lines);
  if (r.SectionMode && r.CurrentPos < r.SectionStart) GoBack();
  if (r.CurrentPos < 0) r.CurrentPos = 0;
  UpdateHeading();
}

void PageDown() {
  ReaderState& r = Reader;
  if (r.EndOfText) return;
  if (r.CurrentLine == "$fine") {
    GoBack();
    return;
  }
  r.CurrentPos = static_cast<std::int16_t>(FilePos(r.CourseText));
  if (r.SectionMode && r.SectionEnd - 2 <= r.CurrentPos) GoBack();
}

}  // namespace

void ReadChoice(ShortString<42>& choice) {
  ReaderState& r = Reader;
  r.QueryLink = false;
  r.SimLink = false;
  std::uint8_t selection = 0;
  choice = "";
  for (;;) {
    char key = ReadKey();
    if (key == kEnter) {
      if (selection == 0) return;
      ChooseLink(r.LinkSlots[selection], choice);
      return;
    }
    if (key == 0) {
      auto scan = static_cast<std::uint8_t>(ReadKey());
      if (scan == Scan::kDown || scan == Scan::kRight) {
        // The highlight never moves past the index link, the last slot.
        if (selection == 0) {
          selection = 1;
        } else if (r.LinkSlots[selection].Text != "INDICE") {
          ++selection;
        }
        if (selection >= 2) DrawLinkSlot(r.LinkSlots[selection - 1], kLinkAttr);
      } else if (scan == Scan::kUp || scan == Scan::kLeft) {
        if (selection >= 2) {
          DrawLinkSlot(r.LinkSlots[selection], kLinkAttr);
          --selection;
        }
      } else if (scan == Scan::kPgUp) {
        PageUp();
        return;
      } else if (scan == Scan::kPgDn) {
        PageDown();
        return;
      }
    }
    if (selection > 0 && !r.LinkSlots[selection].Text.Empty())
      DrawLinkSlot(r.LinkSlots[selection], kHighlightAttr);
    TextAttr = static_cast<std::uint8_t>(LastMode & 0xFF);
  }
}

void ShowTrail() {
  ReaderState& r = Reader;
  int row = WhereY();
  SelectFullScreen();
  GotoXY(2, 22);
  WriteBlanks(78);  // columns 2 to 79
  TextColor(kTrailColor);
  // The newest entry and whatever follows it: the entries carry their
  // numbers, so the trail is shown from the number of the last one.
  ShortString<255> number = StrInt(r.TrailCount - 1);
  int from = Pos(number, r.Trail);
  r.TrailShown = from > 0 ? Copy(r.Trail, from, 255) : r.Trail;
  // A trail longer than its row shows its newest part, the end that fits
  // in columns 31 to 79: written on, it would wrap over the rows below,
  // which nothing redraws.
  constexpr int kTrailRoom = 79 - 31 + 1;
  int skip = r.TrailShown.Length() > kTrailRoom ? r.TrailShown.Length() - kTrailRoom : 0;
  GotoXY(31, 22);
  Write(r.TrailShown.view().substr(static_cast<std::size_t>(skip)));
  SelectTextWindow();
  GotoXY(1, row);
}

void GoBack() {
  ReaderState& r = Reader;
  if (r.HistoryTop > 1) --r.HistoryTop;
  r.CurrentPos = r.History[r.HistoryTop];
  int k = SectionAfter(r.CurrentPos);
  r.SectionStart = k == 1 ? 0 : r.SectionTable[k - 1];
  // After the 35th section of a full table, its section runs to the end of
  // the file.
  r.SectionEnd =
      k <= kSectionCount ? r.SectionTable[k] : static_cast<std::int16_t>(FileSize(r.CourseText));
  r.History[r.HistoryTop] = 0;
  if (r.History[1] == 0) r.SectionMode = false;
  if (r.TrailCount > 1) --r.TrailCount;
  // Cut the trail at the entry gone back from. When the trail was cut short
  // at its full length that entry may be missing: then nothing of the way
  // is left to show.
  ShortString<255> number = StrInt(r.TrailCount);
  int from = Pos(number, r.Trail);
  if (from > 0) {
    Delete(r.Trail, from, 255);
  } else {
    r.Trail = "";
  }
  ShowTrail();
}
