// The table screen of a simulation section: the sheet drawn as a grid in
// the panel that the menu bar prepared, and its keys.
#pragma once

#include <string>
#include <string_view>

// The cell under the cursor (column 0 = A, row 0 = titles) and the first
// column shown; kept for each section for the run, so a table opens where
// it was left.
extern int TableCursorColumn;
extern int TableCursorRow;
extern int TableFirstColumn;

// The grid from TableParam1 to TableParam4, the cursor and the panel's
// lines under it.
void DrawTableGrid();
// The table's keys until Esc (EnterMenuItem(2) runs them).
void RunTableKeys();

// What the student typed into the cell (column, row): a number, or a
// formula that may name its own target cell (A1=2*3 goes into A1). False
// when it is refused: the cells are as they were, and the reason is in
// TableMessage().
bool TableEnterText(int column, int row, std::string_view cp437);
// The last message for the bottom bar (code page 437).
std::string_view TableMessage();

// The nine procedures that FunctionProcs holds, in the order of
// FunctionNames: each applies its function to the number under the cursor
// and leaves the result there as a number. Refused as the evaluator refuses
// (LN of a number not above 0, RADQ of a negative number: code 6; a result
// too large: code 7): ErrorFlag is then true, ErrorText says why and the
// cell is unchanged. An empty cell or a title is left alone.
void CellSin();
void CellCos();
void CellArcTan();
void CellExp();
void CellLn();
void CellLog();
void CellRadq();
void CellRad();
void CellDeg();
