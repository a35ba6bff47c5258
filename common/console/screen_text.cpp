// The screen as text. See screen_text.h.
#include "common/console/screen_text.h"

#include <algorithm>
#include <cmath>

#include "common/types/cp437.h"

std::string ScreenRow(const VideoMemory& video, int row) {
  std::string bytes;
  if (row < 1 || row > kTextRows) return bytes;
  for (const TextCell& cell : video.cells[row - 1]) bytes += static_cast<char>(cell.ch);
  return Cp437ToUtf8(bytes);
}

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

std::uint8_t ScreenAttr(const VideoMemory& video, int column, int row) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return 0;
  return video.cells[row - 1][column - 1].attr;
}

namespace {

// The pixel column of a character's middle, across its first 8 pixels.
int MiddleAlong(const TextRun& run, int k) {
  return run.along[k] + std::min<int>(run.char_width, kTileWidth) / 2;
}

bool OnGrid(const TextRun& run) {
  if (run.char_width != kTileWidth) return false;
  for (int k = 1; k < run.length && k < kTextRunLength; ++k)
    if ((run.along[k] - run.along[0]) % kTileWidth != 0) return false;
  return true;
}

// The column of character k of a horizontal run, or -1 off the screen.
int ColumnOf(const TextRun& run, int k) {
  if (OnGrid(run)) {
    int px = run.x + MiddleAlong(run, k);
    return px < 0 || px >= kGraphicsWidth ? -1 : px / kTileWidth;
  }
  // Off the grid (the stroked font, an enlarged one): one cell for each
  // character, blanks included, centred on the text's box, so that the
  // letters stand together as a word.
  int n = std::min<int>(run.length, kTextRunLength);
  int twice_centre = 2 * run.x + run.width;
  int start = static_cast<int>(
      std::floor((twice_centre - kTileWidth * n + kTileWidth) / (2.0 * kTileWidth)));
  start = std::clamp(start, 0, std::max(0, kTextColumns - n));
  int col = start + k;
  return col < kTextColumns ? col : -1;
}

bool ApartAcross(const TextRun& a, const TextRun& b) {
  return a.y + a.height <= b.y || b.y + b.height <= a.y;
}

}  // namespace

int TextRunColumn(const TextRun& run, int k) {
  return ColumnOf(run, k);
}

void TextRunRows(const VideoMemory& video, std::int8_t rows[kMaxTextRuns]) {
  const int count = std::min<int>(video.text_run_count, kMaxTextRuns);
  // The horizontal runs by the pixel row of their middle, top first; a
  // line is the runs with the same middle (a table's row: its number and
  // its cells).
  int order[kMaxTextRuns];
  int lines = 0;
  for (int i = 0; i < count; ++i) {
    const TextRun& run = video.text_runs[i];
    rows[i] = -1;
    if (run.length == 0) continue;
    if (run.vertical) {
      int first = run.y + run.height - 1 - MiddleAlong(run, 0);
      int px = run.x + run.width / 2;
      if (first >= 0 && first < kGraphicsHeight && px >= 0 && px < kGraphicsWidth)
        rows[i] = static_cast<std::int8_t>(kTileRowOfY.row[first]);
      continue;
    }
    int py = run.y + run.height / 2;
    if (py >= 0 && py < kGraphicsHeight) order[lines++] = i;
  }
  auto middle = [&](int i) { return video.text_runs[i].y + video.text_runs[i].height / 2; };
  std::stable_sort(order, order + lines, [&](int a, int b) { return middle(a) < middle(b); });
  // Lines closer together than the cells' rows (a table's rows every 18
  // pixels, where a cell is 19.2 high) would fall on the same row and the
  // later would hide the earlier: going down the screen, a line whose row
  // already holds text of a line above it, in the same columns, moves one
  // row down where that row is free there. Text written over text (the
  // same pixel rows) still replaces it.
  std::int16_t owner[kTextRows][kTextColumns];
  for (auto& row : owner)
    for (auto& o : row) o = -1;
  auto blocked = [&](int i, int r) {
    const TextRun& run = video.text_runs[i];
    for (int k = 0; k < run.length && k < kTextRunLength; ++k) {
      int col = ColumnOf(run, k);
      if (col < 0) continue;
      int o = owner[r][col];
      if (o >= 0 && ApartAcross(video.text_runs[o], run)) return true;
    }
    return false;
  };
  for (int first = 0; first < lines;) {
    int end = first;
    while (end < lines && middle(order[end]) == middle(order[first])) ++end;
    int row = kTileRowOfY.row[middle(order[first])];
    bool moves = false;
    for (int j = first; j < end && !moves; ++j) moves = blocked(order[j], row);
    if (moves && row + 1 < kTextRows) {
      bool free = true;
      for (int j = first; j < end && free; ++j) free = !blocked(order[j], row + 1);
      if (free) ++row;
    }
    for (int j = first; j < end; ++j) {
      const TextRun& run = video.text_runs[order[j]];
      rows[order[j]] = static_cast<std::int8_t>(row);
      for (int k = 0; k < run.length && k < kTextRunLength; ++k) {
        int col = ColumnOf(run, k);
        if (col >= 0) owner[row][col] = static_cast<std::int16_t>(order[j]);
      }
    }
    first = end;
  }
}

void PlaceTextRuns(
    const VideoMemory& video,
    const std::function<void(int col, int row, std::uint8_t ch, const TextRun& run)>& put) {
  std::int8_t rows[kMaxTextRuns];
  TextRunRows(video, rows);
  const int count = std::min<int>(video.text_run_count, kMaxTextRuns);
  for (int i = 0; i < count; ++i) {
    const TextRun& run = video.text_runs[i];
    if (rows[i] < 0) continue;
    for (int k = 0; k < run.length && k < kTextRunLength; ++k) {
      if (run.vertical) {
        // One row for each character, going up from the run's first.
        int row = rows[i] - k;
        if (row < 0) break;
        put((run.x + run.width / 2) / kTileWidth, row, static_cast<std::uint8_t>(run.text[k]), run);
      } else {
        int col = ColumnOf(run, k);
        if (col >= 0) put(col, rows[i], static_cast<std::uint8_t>(run.text[k]), run);
      }
    }
  }
}

std::string TextRunsScreen(const VideoMemory& video) {
  std::uint8_t cells[kTextRows][kTextColumns];
  for (auto& row : cells)
    for (auto& c : row) c = ' ';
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
