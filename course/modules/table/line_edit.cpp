/*
 * Turns key codes into changes of a LineEdit and paints the result. A caller opens a line, then
 * draws it, reads a key and passes it to LineEditKey until the answer is no longer kGoOn. The
 * LineEdit holds all the editing state, so nothing is kept here between calls.
 */
#include "course/modules/table/line_edit.h"

#include "common/console/console.h"
#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"

LineEdit LineEditOpen(std::string_view initial, std::size_t max_length) {
  LineEdit line;
  line.max_length = max_length;
  line.text.assign(initial.substr(0, max_length));
  line.cursor = line.text.size();
  line.selected = !line.text.empty();
  return line;
}

LineEditResult LineEditKey(LineEdit& line, int key) {
  if (key == Key::kEnter) return LineEditResult::kAccept;
  if (key == Key::kEsc) return LineEditResult::kCancel;
  // The selection is dropped up front, so the branches that ignore a key must restore it from
  // was_selected.
  const bool was_selected = line.selected;
  line.selected = false;
  if (key >= kLineEditExtended) {
    switch (key - kLineEditExtended) {
      case Scan::kLeft:
        if (line.cursor > 0) --line.cursor;
        break;
      case Scan::kRight:
        if (line.cursor < line.text.size()) ++line.cursor;
        break;
      case Scan::kHome:
        line.cursor = 0;
        break;
      case Scan::kEnd:
        line.cursor = line.text.size();
        break;
      case Scan::kDel:
        // Canc on the selection clears it; else the character at the cursor.
        if (was_selected) {
          line.text.clear();
          line.cursor = 0;
        } else if (line.cursor < line.text.size()) {
          line.text.erase(line.cursor, 1);
        }
        break;
      default:
        line.selected = was_selected;  // a key of no use here changes nothing
        break;
    }
    return LineEditResult::kGoOn;
  }
  if (key == Key::kBackspace) {
    // On a freshly opened "2.5" this leaves "2.", as the cursor stands at the end.
    if (line.cursor > 0) line.text.erase(--line.cursor, 1);
    return LineEditResult::kGoOn;
  }
  if (key >= 32 && key != 127 && key < 256) {
    if (was_selected) {
      line.text.clear();
      line.cursor = 0;
    }
    // A full line drops the character without a sign to the caller.
    if (line.text.size() < line.max_length)
      line.text.insert(line.cursor++, 1, static_cast<char>(key));
    return LineEditResult::kGoOn;
  }
  line.selected = was_selected;
  return LineEditResult::kGoOn;
}

int LineEditReadKey() {
  char key = ReadKey();
  // A zero byte announces an extended key, whose scan code needs a second read; unsigned casts
  // keep codes above 127 positive.
  if (key == 0) return kLineEditExtended + static_cast<unsigned char>(ReadKey());
  return static_cast<unsigned char>(key);
}

void DrawLineEdit(int x, int y, const LineEdit& line, int ink, int ground) {
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, TopText);
  const int width = 8 * static_cast<int>(line.text.size());
  if (line.selected) {
    SetFillStyle(SolidFill, LightGray);
    Bar(x, y - 1, x + width - 1, y + 8);
    SetColor(Black);
    OutTextXY(x, y, line.text);
    return;
  }
  SetColor(ink);
  OutTextXY(x, y, line.text);
  const int at = x + 8 * static_cast<int>(line.cursor);
  SetFillStyle(SolidFill, ink);
  Bar(at, y - 1, at + 7, y + 8);
  // At the end of the text the block stands alone, one cell past the last character.
  if (line.cursor < line.text.size()) {
    SetColor(ground);
    OutTextXY(at, y, line.text.substr(line.cursor, 1));
  }
}
