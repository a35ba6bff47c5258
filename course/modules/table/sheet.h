// The sheet of a simulation section: the cells that the table screen shows,
// kept in the evaluator's cell table (Cells) so that the formulas read them.
//
// The sheet has the columns A to J and the rows 0 to 15. Row 0 holds the
// titles ("V [V]"), rows 1 to 15 the data. A cell is empty, a number, a
// formula (its text kept in the record's free bytes, its value in Value) or
// a title. Column K is not part of the sheet: in the evaluator's cell table
// K of a row is the same record as A of the next row.
//
// Each section has its own sheet for the whole run: the frame saves the
// shown sheet when a section is left and loads it back when it is opened.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int kSheetColumns = 10;  // A to J
inline constexpr int kSheetRows = 16;     // 0 (titles) to 15

enum class SheetCellKind : std::uint8_t { kEmpty = 0, kNumber = 1, kFormula = 2, kTitle = 3 };

// The whole sheet emptied (titles too).
void SheetClear();
// Titles of row 0, code page 437, "symbol [unit]", cut at 40 characters:
// the simulation's own (its init sets them), or the student's, given on
// row 0 of a column that the simulation does not fill.
void SheetSetTitle(int column, std::string_view cp437, bool students = false);
std::string_view SheetTitle(int column);  // empty when none
// The column is the simulation's: it has a title that the student did not
// give.
bool SheetSimulationColumn(int column);
// A number into a data cell (row 1 to 15); the formulas are computed again.
void SheetSetNumber(int column, int row, double value);
void SheetClearCell(int column, int row);
SheetCellKind SheetKind(int column, int row);
double SheetValue(int column, int row);  // 0 for an empty cell
// A formula (as typed, at most kMaxFormulaLength characters) into a data
// cell; it is computed at once and after every change.
inline constexpr int kMaxFormulaLength = 39;
void SheetSetFormula(int column, int row, std::string_view text);
// The formula's text of a formula cell, empty otherwise.
std::string_view SheetFormula(int column, int row);
// The evaluator's error code of the formula's last computation (0: none;
// the cell then keeps its last good value, shown and saved as no value),
// or one of the sheet's own codes below.
int SheetFormulaError(int column, int row);
// A formula that reads its own result, directly or through other formulas:
// it is not computed (its value stays as it was) until the circle is broken.
inline constexpr int kCircularReference = 8;
// A formula that reads a formula in error: it has no value either.
inline constexpr int kReadsAnError = 9;
// The message of an error code of SheetFormulaError (code page 437).
std::string_view SheetErrorText(int code);
// A value to show, save and plot: a number, or a formula computed without
// error.
bool SheetHasValue(int column, int row);

// A recorded measurement: `values` into columns 0 .. count-1 of the first
// data row whose columns 0 .. count-1 are all empty. Returns that row, or 0
// when rows 1 to 15 are full (nothing is written then).
int SheetRecordRow(const double* values, int count);

// Every formula computed again, row after row, pass after pass until no
// value changes (so that a formula may read any other); formulas in a
// circle are found first and left out.
void SheetRecompute();

// The per-section copies kept for the run (sections 1 to 7).
void SheetSaveForSection(int section);
void SheetLoadForSection(int section);  // an empty sheet on the first visit
bool SheetSectionVisited(int section);
