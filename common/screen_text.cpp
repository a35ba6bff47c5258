// The screen as text. See screen_text.h.
#include "common/screen_text.h"

#include "common/cp437.h"

// Rows count from 1 here; one outside the screen gives an empty string.
std::string ScreenRow(const VideoMemory& video, int row) {
  std::string bytes;
  if (row < 1 || row > kTextRows) return bytes;
  for (const TextCell& cell : video.cells[row - 1]) bytes += static_cast<char>(cell.ch);
  return Cp437ToUtf8(bytes);
}

// Trailing spaces are dropped but blank rows stay as empty lines, so each line keeps its place on
// the screen.
std::string ScreenText(const VideoMemory& video) {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string line = ScreenRow(video, row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    if (row < kTextRows) text += '\n';
  }
  return text;
}

// Column and row count from 1; a position off the screen gives 0.
std::uint8_t ScreenAttr(const VideoMemory& video, int column, int row) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return 0;
  return video.cells[row - 1][column - 1].attr;
}

// Maps characters placed by pixel onto the text grid: the tile under a character's middle decides
// its cell, and put gets col and row counted from 0. Characters whose middle is off the screen are
// skipped.
void PlaceTextRuns(
    const VideoMemory& video,
    const std::function<void(int col, int row, std::uint8_t ch, const TextRun& run)>& put) {
  for (int i = 0; i < video.text_run_count; ++i) {
    const TextRun& run = video.text_runs[i];
    for (int k = 0; k < run.length && k < kTextRunLength; ++k) {
      // The width is capped at one tile, so the middle of a wide character lies at most half a
      // tile past its start.
      int middle = run.along[k] + std::min<int>(run.char_width, kTileWidth) / 2;
      int px, py;
      if (run.vertical) {
        px = run.x + run.width / 2;
        // A vertical run reads upwards, so the distance along it is measured from the bottom of
        // its box.
        py = run.y + run.height - 1 - middle;
      } else {
        px = run.x + middle;
        py = run.y + run.height / 2;
      }
      if (px < 0 || px >= kGraphicsWidth || py < 0 || py >= kGraphicsHeight) continue;
      int col = px / kTileWidth, row = kTileRowOfY.row[py];
      if (run.vertical) {
        // One row for each character, going up from the run's first.
        int first =
            run.y + run.height - 1 - run.along[0] - std::min<int>(run.char_width, kTileWidth) / 2;
        if (first < 0 || first >= kGraphicsHeight) continue;
        // Counting from the first character's row keeps two characters from sharing a row,
        // whatever their pixel spacing: with the first on row 20, k = 2 lands on row 18.
        row = kTileRowOfY.row[first] - k;
        if (row < 0) continue;
      }
      put(col, row, static_cast<std::uint8_t>(run.text[k]), run);
    }
  }
}

std::string TextRunsScreen(const VideoMemory& video) {
  std::uint8_t cells[kTextRows][kTextColumns];
  for (auto& row : cells)
    for (auto& c : row) c = ' ';
  // Where runs overlap, the later one overwrites the cell. Cells that no run reaches keep their
  // space, which preserves the gaps between runs.
  PlaceTextRuns(video,
                [&](int col, int row, std::uint8_t ch, const TextRun&) { cells[row][col] = ch; });
  std::string text;
  for (int row = 0; row < kTextRows; ++row) {
    std::string bytes(reinterpret_cast<const char*>(cells[row]), kTextColumns);
    std::string line = Cp437ToUtf8(bytes);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    if (row + 1 < kTextRows) text += '\n';
  }
  return text;
}

std::string VisibleText(const VideoMemory& video) {
  return video.mode == VideoMode::kGraphics640 ? TextRunsScreen(video) : ScreenText(video);
}
