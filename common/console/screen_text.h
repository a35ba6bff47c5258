// The screen as text: the text mode's cells, and in graphics mode the text
// runs laid out on the 80 x 25 cells (see PlaceTextRuns), as a terminal
// shows them, as a screen reader reads them and as PrtSc prints them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/console/video_memory.h"

// The text screen as UTF-8: 25 lines of 80 characters, each line's trailing
// blanks removed, lines joined by "\n". In graphics mode, the text cells
// as they stand.
std::string ScreenText(const VideoMemory& video);
// One row (1 to 25) of the text screen as UTF-8, all 80 columns.
std::string ScreenRow(const VideoMemory& video, int row);
// The attribute byte at a screen column and row (from 1).
std::uint8_t ScreenAttr(const VideoMemory& video, int column, int row);

// The text runs of graphics mode on the 80 x 25 cells: 8-pixel columns
// make the 80 columns, a character's column the one under the middle of
// its first 8 pixels (text in the 8 x 8 font); text off that grid (the
// stroked font, an enlarged font) takes one cell for each character,
// centred on its box, so that its letters stand together; a run's row is the one under the middle
// of the run's box across the text (vertical text goes up from that row, one row for each
// character). Later runs win a cell, except that a line of text whose row
// already holds text of a line above it in the same columns (lines closer
// together than the cells' rows) goes one row down, when that row is free
// there. `put` gets the 0-based column and row, the CP437 character and the
// run.
void PlaceTextRuns(
    const VideoMemory& video,
    const std::function<void(int col, int row, std::uint8_t ch, const TextRun& run)>& put);
// The column where character k of a horizontal run is so placed, or -1.
int TextRunColumn(const TextRun& run, int k);
// The row where each run of the video memory is so placed (a vertical
// run's first character's), or -1 when it is off the screen.
void TextRunRows(const VideoMemory& video, std::int8_t rows[kMaxTextRuns]);
// The text runs so laid out, as UTF-8 like ScreenText.
std::string TextRunsScreen(const VideoMemory& video);
// What is shown as text: ScreenText in text mode, TextRunsScreen in
// graphics mode.
std::string VisibleText(const VideoMemory& video);
