// The reader as a whole: the loop of page, keys and link, and what each kind
// of link does. A number opens a numbered section, "INDICE" the index, "S1"
// to "S7" a simulation section, "?n" a question screen, any other text the
// section whose heading holds it; the link "0" leaves the reader.
#include "common/console/console.h"
#include "course/modules/entries.h"
#include "course/shell/reader.h"

namespace {

constexpr int kHeadingColor = 14;

template <std::size_t N>
void RemoveBlanks(ShortString<N>& s) {
  ShortString<N> kept;
  for (char c : s.view())
    if (c != ' ') kept.Append(c);
  s = kept;
}

// The page of the section whose heading holds `name`, from the first
// section on; the last registered section when none does.
int FindHeading(const ShortString<42>& name, std::int16_t& position) {
  ReaderState& r = Reader;
  int k = 1;
  while (k <= kSectionCount && r.SectionTable[k] > 0) {
    Seek(r.CourseText, r.SectionTable[k]);
    ReadTextRecord(r.CourseText, r.CurrentLine);
    RemoveBlanks(r.CurrentLine);
    position = r.SectionTable[k];
    r.SectionStart = r.SectionTable[k];
    ++k;
    if (Pos(name, r.CurrentLine) > 0) break;
  }
  return k;
}

void ShowIndex(std::int16_t& position) {
  ReaderState& r = Reader;
  r.SectionMode = false;
  r.Trail = "";
  position = 0;
  for (int i = 1; i <= kHistoryDepth; ++i) r.History[i] = 0;
  r.HistoryTop = 1;
  SelectFullScreen();
  GotoXY(12, 2);
  WriteBlanks(55);  // columns 12 to 66
  GotoXY(2, 22);
  WriteBlanks(78);  // columns 2 to 79
  TextColor(kHeadingColor);
  GotoXY(14, 2);
  Write("INDICE");
  TextColor(15);
  SelectTextWindow();
  GotoXY(1, 4);
}

}  // namespace

void RunReader() {
  ReaderState& r = Reader;
  ShowReaderFrame();
  Assign(r.CourseText, r.FileName.view());
  BuildSectionTable();
  Reset(r.CourseText, kTextRecordSize);
  // A course text without one whole record has no page to show and no link
  // out of it (the student would be left on an empty page that no key
  // leaves): reading its first record ends the program with the run time's
  // error for a read past the end, as any read past the end does.
  if (FileSize(r.CourseText) == 0) ReadTextRecord(r.CourseText, r.CurrentLine);
  TextColor(kHeadingColor);
  GotoXY(14, 2);
  Write("INDICE");
  r.CurrentPos = 0;
  r.Choice = "";
  while (r.Choice != "0") {
    ShowPage(r.CurrentPos);
    ReadChoice(r.Choice);
    FollowLink(r.Choice, r.CurrentPos);
    if (!r.SectionMode) UpdateHeading();
    if (r.Choice != "0") r.Choice = "";
  }
  Close(r.CourseText);
}

void FollowLink(const ShortString<42>& choice, std::int16_t& position) {
  ReaderState& r = Reader;
  if (choice.Empty()) return;
  std::int16_t n = 0;
  if (IsNumericLink(choice.view(), n)) {
    // Section n + 1 of the table; a number that names no registered
    // section leaves the page as it is.
    int entry = n + 1;
    if (entry < 1 || entry > kSectionCount || r.SectionTable[entry] == kNoSection) return;
    position = r.SectionTable[entry];
    r.SectionMode = false;
    return;
  }
  if (choice == "INDICE") {
    ShowIndex(position);
    return;
  }

  if (choice == "S1") {
    SimSection2 = false;
    OpenSimulation(1);
  } else if (choice == "S2") {
    SimSection2 = true;
    OpenSimulation(2);
  } else {
    for (std::int16_t s = 3; s <= 7; ++s) {
      char name[3] = {'S', static_cast<char>('0' + s), '\0'};
      if (choice == name) OpenSimulation(s);
    }
  }
  // The link itself stays as it was chosen: the reader's loop reads it
  // afterwards, and a question link such as "?0" must not turn into the
  // link "0" that ends the reader. Its question number and its name are
  // worked out on a copy.
  ShortString<42> name = choice;
  int query_at = Pos("?", name);
  if (query_at > 0) {
    Delete(name, query_at, 1);
    std::int16_t number = 0;
    r.QueryNumber = IsNumericLink(name.view(), number) ? number : 0;
    ShowQuery(r.QueryNumber);
  }
  Reset(r.CourseText, kTextRecordSize);
  RemoveBlanks(name);
  int k = 1;
  if (!r.QueryLink && !r.SimLink) k = FindHeading(name, position);
  if (r.SectionMode) {
    // The section after the one found; after the 35th of a full table, the
    // end of the file.
    r.SectionEnd =
        k <= kSectionCount ? r.SectionTable[k] : static_cast<std::int16_t>(FileSize(r.CourseText));
  }
  // A simulation or a question comes back to the page it was chosen from,
  // and takes back the history level and trail entry of its choice.
  if (r.SimLink || r.QueryLink) GoBack();
}

void OpenSimulation(std::int16_t n) {
  ReaderState& r = Reader;
  r.SectionMode = true;
  SelectFullScreen();
  RunSimSection(n);
  ShowReaderFrame();
  TextColor(kHeadingColor);
  GotoXY(14, 2);
  Write(r.HeadingText);
}
