// The course text reader: its state, the course text file and its section
// table, the page display with its link slots, the reader's keys with the
// history and the trail, and the dispatch of a chosen link.
//
// One reader state lives for the whole run of the program. The start-up sets
// it up once (InitReaderState); each visit of the reader (RunReader) rebuilds
// the section table and starts at the index page, but keeps the history and
// the trail of the visits before it.
#pragma once

#include <cstdint>

#include "common/files/record_file.h"
#include "common/types/short_string.h"

// One link of the page shown.
struct LinkSlot {
  ShortString<42> Text;     // empty: no link
  std::uint8_t Column = 0;  // column of the link's first character in the text window
  std::uint8_t Row = 0;     // one more than the text-window row of the link's line
};

constexpr int kSectionCount = 35;
constexpr int kHistoryDepth = 20;
constexpr int kLinkSlotCount = 25;
// Entries of the section table that no section marker filled.
constexpr std::int16_t kNoSection = -99;

// Arrays are numbered from 1, as the reader counts; index 0 is never used.
struct ReaderState {
  ShortString<14> FileName;
  RecordFile CourseText;
  TextRecord CurrentLine;       // the record read last
  ShortString<66> HeadingText;  // heading named last in the heading bar
  LinkSlot LinkSlots[kLinkSlotCount + 1];
  LinkSlot IndexSlot;  // the index link added after the links of every page
  std::int16_t SectionTable[kSectionCount + 1];  // heading record of each section marker
  std::int16_t SectionCount = kSectionCount;
  std::int16_t History[kHistoryDepth + 1];  // page positions to go back to
  std::int16_t HistoryTop = 1;
  ShortString<255> Trail;       // the named links followed: "1-LEGGE  2-CAMPO  "
  std::int16_t TrailCount = 1;  // the number the next trail entry gets
  ShortString<255> TrailShown;  // the part of Trail on the screen
  std::int16_t CurrentPos = 0;  // record at which the page shown begins
  std::uint8_t LinesPerPage = 10;
  std::int16_t SectionStart = -1;  // heading of the section that section mode keeps to
  std::int16_t SectionEnd = -1;    // heading of the section after it
  bool SectionMode = false;        // a section reached through a named link is shown
  bool EndOfText = false;          // the page shown holds "FINE TESTO."
  bool QueryLink = false;          // the link chosen last holds "?"
  bool SimLink = false;            // the link chosen last occurs in "S1S2S3S4S5S6S7"
  std::int16_t QueryNumber = 0;
  ShortString<42> Choice;  // the link chosen on the page shown, or ""
};

extern ReaderState Reader;

// Start values of the reader state (all but the file itself, the position
// and the choice, which RunReader sets).
void InitReaderState();

// Course text file and section table.
void BuildSectionTable();
// Takes the link out of Reader.CurrentLine (removing its two "#"): the text
// between the first two "#" (cut to 42 characters) and its column, 0 when
// the line has no "#".
void ExtractLink(ShortString<42>& link_text, std::uint8_t& column);

// Page display.
void SelectTextWindow();  // columns 8 to 77, rows 4 to 19
void SelectFullScreen();
void ShowPage(std::int16_t start);
void UpdateHeading();
// Draws a link of the page in `attr` at its place in the text window.
void DrawLinkSlot(const LinkSlot& slot, std::uint8_t attr);
void WriteBlanks(int count);

// Keys, history and trail.
void ReadChoice(ShortString<42>& choice);
void ShowTrail();
void GoBack();

// Link dispatch and the reader loop.
void RunReader();
void FollowLink(const ShortString<42>& choice, std::int16_t& position);
void OpenSimulation(std::int16_t n);

// A link text counts as numeric when, after leading blanks, it is an
// optionally signed whole number in decimal digits within the range of a
// 16-bit integer; `value` is then that number.
bool IsNumericLink(std::string_view text, std::int16_t& value);
