/*
 * Text-mode drawing on the console's shared cursor and TextAttr: each drawing helper sets the
 * attribute, moves the cursor and writes, and leaves both changed for whatever is written next.
 * PutCentered works out a column and hands over to PutText.
 */
#include "course/modules/text_screen.h"

#include "common/console/console.h"

void PutText(int column, int row, std::uint8_t attr, std::string_view cp437) {
  TextAttr = attr;
  GotoXY(column, row);
  Write(cp437);
}

void PutCentered(int row, std::uint8_t attr, std::string_view cp437) {
  // One byte is one column in code page 437: 10 characters start at 70 / 2 + 1 = 36 and end at 45.
  // Text too long for the row starts at column 1.
  int column = (80 - static_cast<int>(cp437.size())) / 2 + 1;
  PutText(column < 1 ? 1 : column, row, attr, cp437);
}

void FillRow(int row, int x1, int x2, std::uint8_t attr) {
  TextAttr = attr;
  GotoXY(x1, row);
  for (int x = x1; x <= x2; ++x) Write(' ');
}

void DrawFrame(int x1, int y1, int x2, int y2, std::uint8_t attr, bool double_line) {
  // Corners and lines of code page 437: double ╔ ╗ ╚ ╝ ═ ║, single ┌ ┐ └ ┘ ─ │.
  const char top_left = double_line ? '\xC9' : '\xDA';
  const char top_right = double_line ? '\xBB' : '\xBF';
  const char bottom_left = double_line ? '\xC8' : '\xC0';
  const char bottom_right = double_line ? '\xBC' : '\xD9';
  const char horizontal = double_line ? '\xCD' : '\xC4';
  const char vertical = double_line ? '\xBA' : '\xB3';
  TextAttr = attr;
  for (int x = x1 + 1; x < x2; ++x) {
    GotoXY(x, y1);
    Write(horizontal);
    GotoXY(x, y2);
    Write(horizontal);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    GotoXY(x1, y);
    Write(vertical);
    GotoXY(x2, y);
    Write(vertical);
  }
  GotoXY(x1, y1);
  Write(top_left);
  GotoXY(x2, y1);
  Write(top_right);
  GotoXY(x1, y2);
  Write(bottom_left);
  // The bottom right corner of the screen would scroll it: written last,
  // the cursor wraps past the window's end.
  GotoXY(x2, y2);
  // A frame ending at column 80, row 25 leaves that cell as it was.
  if (x2 == 80 && y2 == 25) return;
  Write(bottom_right);
}

char WaitKey(std::uint8_t& scan) {
  scan = 0;
  char key = ReadKey();
  // An extended key arrives as 0 and then its scan code; left unread, the code would pass for the
  // next key.
  if (key == 0) scan = static_cast<std::uint8_t>(ReadKey());
  return key;
}
