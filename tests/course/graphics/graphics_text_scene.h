// The graphics screen of the terminal tests, drawn by their program and,
// to compare, by the tests themselves: a readout with its unit over a
// panel, a table of cells, a graph with its scale numbers in the small font
// and a vertical label, a help line on a bar along the bottom edge.
#pragma once

#include "course/graphics/graphics.h"

inline void DrawReadout(const char* value) {
  SetFillStyle(SolidFill, Blue);
  Bar(400, 40, 600, 60);
  SetColor(Yellow);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(408, 46, value);
}

inline void DrawScene() {
  DrawReadout(
      "q1 = 2.50 \xE6"
      "C");  // µC
  // A table: columns A to C, rows 0 to 2, one cell 80 x 20 pixels.
  SetColor(White);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      Rectangle(40 + c * 80, 96 + r * 20, 120 + c * 80, 116 + r * 20);
      char cell[8] = {static_cast<char>('A' + c), static_cast<char>('0' + r), '=', '6', 0};
      OutTextXY(48 + c * 80, 102 + r * 20, cell);
    }
  // A graph: axes and scale numbers.
  SetColor(LightGray);
  Line(80, 440, 600, 440);
  Line(80, 240, 80, 440);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetTextJustify(CenterText, TopText);
  OutTextXY(80, 446, "0");
  OutTextXY(336, 446, "10");
  OutTextXY(592, 446, "20");
  SetTextStyle(DefaultFont, VertDir, 1);
  SetTextJustify(CenterText, CenterText);
  OutTextXY(40, 340, "V(volt)");
  SetTextJustify(LeftText, TopText);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetFillStyle(SolidFill, DarkGray);
  Bar(0, 466, 639, 479);
  SetColor(White);
  OutTextXY(8, 469, "ESC: Menu");
}
