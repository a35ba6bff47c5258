// The sheet over the evaluator's cell table.
//
// A sheet cell (column c, row r) is the record that the reference of letter
// A + c and row r designates: record 10 r + c + 1. The record's free bytes
// hold what the table screen needs besides the value:
//   byte 0       the kind of the cell (SheetCellKind)
//   bytes 1-41   the text: a formula as typed, or a title (a ShortString<40>)
//   byte 42      the error code of the formula's last computation, 0 if none
// Formulas are evaluated with both check switches off, as the student types
// them, and computed again after every change of a value.
#include "course/modules/table/sheet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "common/types/real48.h"
#include "common/types/short_string.h"
#include "course/formula/cells.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"
#include "course/modules/table/evaluator_call.h"
#include "course/modules/table/formula_numbers.h"

namespace {

constexpr int kKindByte = 0;
constexpr int kTextByte = 1;
constexpr int kErrorByte = 42;
constexpr int kStudentsTitleByte = 43;  // 1: the student gave the title
// Passes of a recompute: once the circles are left out the formulas read
// each other without a loop, so one pass per formula is always enough.
constexpr int kMaxPasses = kSheetRows * kSheetColumns + 1;
constexpr int kSheetCells = kSheetRows * kSheetColumns;

using SheetImage = std::array<CellRecord, CellCount>;
SheetImage saved[8];
bool visited[8] = {};

bool InSheet(int column, int row) {
  return column >= 0 && column < kSheetColumns && row >= 0 && row < kSheetRows;
}

CellRecord& Record(int column, int row) {
  return Cells[static_cast<std::size_t>(10 * row + column + 1)];
}

void StoreText(CellRecord& cell, std::string_view text) {
  ShortString<40> s(text);
  cell.Rest[kTextByte] = static_cast<std::uint8_t>(s.view().size());
  std::memcpy(&cell.Rest[kTextByte + 1], s.view().data(), s.view().size());
}

std::string_view StoredText(const CellRecord& cell) {
  std::size_t len = std::min<std::size_t>(cell.Rest[kTextByte], 40);
  return std::string_view(reinterpret_cast<const char*>(&cell.Rest[kTextByte + 1]), len);
}

SheetCellKind KindOf(const CellRecord& cell) {
  std::uint8_t k = cell.Rest[kKindByte];
  return k <= 3 ? static_cast<SheetCellKind>(k) : SheetCellKind::kEmpty;
}

}  // namespace

void SheetClear() {
  for (int row = 0; row < kSheetRows; ++row)
    for (int column = 0; column < kSheetColumns; ++column) Record(column, row) = CellRecord{};
}

void SheetSetTitle(int column, std::string_view cp437, bool students) {
  if (!InSheet(column, 0)) return;
  CellRecord& cell = Record(column, 0);
  cell = CellRecord{};
  if (cp437.empty()) return;
  cell.Rest[kKindByte] = static_cast<std::uint8_t>(SheetCellKind::kTitle);
  cell.Rest[kStudentsTitleByte] = students ? 1 : 0;
  StoreText(cell, cp437);
}

bool SheetSimulationColumn(int column) {
  if (!InSheet(column, 0)) return false;
  const CellRecord& cell = Record(column, 0);
  return KindOf(cell) == SheetCellKind::kTitle && cell.Rest[kStudentsTitleByte] == 0;
}

std::string_view SheetTitle(int column) {
  if (!InSheet(column, 0)) return {};
  const CellRecord& cell = Record(column, 0);
  return KindOf(cell) == SheetCellKind::kTitle ? StoredText(cell) : std::string_view{};
}

void SheetSetNumber(int column, int row, double value) {
  if (!InSheet(column, row) || row == 0) return;
  Real48 v;
  if (!Real48::TryFromDouble(value, v)) return;
  CellRecord& cell = Record(column, row);
  cell = CellRecord{};
  cell.Value = v;
  cell.Rest[kKindByte] = static_cast<std::uint8_t>(SheetCellKind::kNumber);
  SheetRecompute();
}

void SheetSetFormula(int column, int row, std::string_view text) {
  if (!InSheet(column, row) || row == 0) return;
  CellRecord& cell = Record(column, row);
  Real48 keep = cell.Value;
  cell = CellRecord{};
  cell.Value = keep;
  cell.Rest[kKindByte] = static_cast<std::uint8_t>(SheetCellKind::kFormula);
  StoreText(cell, text.substr(0, kMaxFormulaLength));
  SheetRecompute();
}

void SheetClearCell(int column, int row) {
  if (!InSheet(column, row)) return;
  Record(column, row) = CellRecord{};
  SheetRecompute();
}

SheetCellKind SheetKind(int column, int row) {
  return InSheet(column, row) ? KindOf(Record(column, row)) : SheetCellKind::kEmpty;
}

double SheetValue(int column, int row) {
  if (!InSheet(column, row)) return 0.0;
  const CellRecord& cell = Record(column, row);
  SheetCellKind kind = KindOf(cell);
  return kind == SheetCellKind::kNumber || kind == SheetCellKind::kFormula ? cell.Value.ToDouble()
                                                                           : 0.0;
}

std::string_view SheetFormula(int column, int row) {
  if (!InSheet(column, row)) return {};
  const CellRecord& cell = Record(column, row);
  return KindOf(cell) == SheetCellKind::kFormula ? StoredText(cell) : std::string_view{};
}

int SheetFormulaError(int column, int row) {
  if (!InSheet(column, row)) return 0;
  const CellRecord& cell = Record(column, row);
  return KindOf(cell) == SheetCellKind::kFormula ? cell.Rest[kErrorByte] : 0;
}

std::string_view SheetErrorText(int code) {
  if (code == kCircularReference) return "riferimento circolare";
  if (code == kReadsAnError) return "legge una cella in errore";
  if (code > 0 && code < static_cast<int>(ErrorMessages.size())) return ErrorMessages[code].view();
  return {};
}

bool SheetHasValue(int column, int row) {
  SheetCellKind kind = SheetKind(column, row);
  return kind == SheetCellKind::kNumber ||
         (kind == SheetCellKind::kFormula && SheetFormulaError(column, row) == 0);
}

int SheetRecordRow(const double* values, int count) {
  count = std::clamp(count, 0, kSheetColumns);
  for (int row = 1; row < kSheetRows; ++row) {
    bool empty = true;
    for (int c = 0; c < count; ++c) empty = empty && SheetKind(c, row) == SheetCellKind::kEmpty;
    if (!empty) continue;
    for (int c = 0; c < count; ++c) {
      Real48 v;
      if (!Real48::TryFromDouble(values[c], v)) continue;
      CellRecord& cell = Record(c, row);
      cell = CellRecord{};
      cell.Value = v;
      cell.Rest[kKindByte] = static_cast<std::uint8_t>(SheetCellKind::kNumber);
    }
    SheetRecompute();
    return row;
  }
  return 0;
}

namespace {

// The sheet cells (as column + 10 * row) whose values the formula of `cell`
// reads: its cell references, the target of an assignment left out.
int FormulaReads(const CellRecord& cell, int* reads, int max) {
  std::string text, message;
  if (!TranslateNumbers(StoredText(cell), text, message)) return 0;
  int count = 0;
  bool first = true;
  for (std::size_t i = 0; i < text.size();) {
    if (IsDelimiter(text[i]) || IsBlank(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !IsDelimiter(text[end])) ++end;
    const std::string_view word = std::string_view(text).substr(i, end - i);
    std::size_t next = end;
    while (next < text.size() && IsBlank(text[next])) ++next;
    const bool target = first && next < text.size() && text[next] == '=';
    first = false;
    i = end;
    if (target || !IsLetter(word[0]) || word.size() < 2 || word.size() > 6) continue;
    int row = 0;
    bool digits = true;
    for (char c : word.substr(1)) {
      digits = digits && IsDigit(c);
      row = row * 10 + (c - '0');
    }
    const int column = (word[0] & ~0x20) - 'A';
    if (!digits || column > 10 || row > 15) continue;
    // The record that the reference designates, as a sheet cell.
    const int record = 10 * row + column + 1;
    const int cell_row = (record - 1) / 10, cell_column = (record - 1) % 10;
    if (cell_row < kSheetRows && count < max) reads[count++] = cell_column + 10 * cell_row;
  }
  return count;
}

// Marks with kCircularReference every formula that reads its own result,
// directly or through other formulas, and clears that mark elsewhere.
void MarkCircles() {
  static int reads[kSheetCells][kSheetCells];
  static int read_count[kSheetCells];
  for (int at = 0; at < kSheetCells; ++at) {
    const CellRecord& cell = Record(at % 10, at / 10);
    read_count[at] = KindOf(cell) == SheetCellKind::kFormula && at >= 10
                         ? FormulaReads(cell, reads[at], kSheetCells)
                         : 0;
  }
  for (int start = 10; start < kSheetCells; ++start) {
    CellRecord& cell = Record(start % 10, start / 10);
    if (KindOf(cell) != SheetCellKind::kFormula) continue;
    // Is `start` reached again from what it reads?
    bool seen[kSheetCells] = {};
    int stack[kSheetCells];
    int top = 0;
    bool circle = false;
    for (int k = 0; k < read_count[start]; ++k) stack[top++] = reads[start][k];
    while (top > 0 && !circle) {
      const int at = stack[--top];
      if (at == start) circle = true;
      if (seen[at]) continue;
      seen[at] = true;
      for (int k = 0; k < read_count[at] && top < kSheetCells; ++k)
        if (!seen[reads[at][k]]) stack[top++] = reads[at][k];
    }
    if (circle) {
      cell.Rest[kErrorByte] = kCircularReference;
    } else if (cell.Rest[kErrorByte] == kCircularReference) {
      cell.Rest[kErrorByte] = 0;
    }
  }
}

// True when the formula of `cell` reads a formula that has no value.
bool ReadsAFailedFormula(const CellRecord& cell) {
  int reads[kSheetCells];
  const int count = FormulaReads(cell, reads, kSheetCells);
  for (int k = 0; k < count; ++k) {
    const CellRecord& read = Record(reads[k] % 10, reads[k] / 10);
    if (&read != &cell && KindOf(read) == SheetCellKind::kFormula && read.Rest[kErrorByte] != 0)
      return true;
  }
  return false;
}

}  // namespace

// One formula computed: the statement as typed, both check switches off. A
// formula that names another cell as its target stores its value there too,
// as the evaluator does for an assignment. True when its value or its error
// changed.
static bool ComputeFormula(CellRecord& cell) {
  const std::uint8_t error_before = cell.Rest[kErrorByte];
  if (error_before == kCircularReference) return false;
  if (ReadsAFailedFormula(cell)) {
    cell.Rest[kErrorByte] = kReadsAnError;
    return error_before != kReadsAnError;
  }
  // The formula is kept as typed; the evaluator reads its numbers in its
  // own form (formula_numbers.h).
  std::string text, message;
  if (!TranslateNumbers(StoredText(cell), text, message) ||
      text.size() > static_cast<std::size_t>(kMaxFormulaLength)) {
    cell.Rest[kErrorByte] = 5;
    return false;
  }
  SetUpEvaluator(text, false);
  Real48 result = cell.Value;
  Evaluate(result);
  if (ErrorFlag) {
    cell.Rest[kErrorByte] =
        static_cast<std::uint8_t>(ErrorCode > 0 && ErrorCode < kCircularReference ? ErrorCode : 5);
    return cell.Rest[kErrorByte] != error_before;
  }
  cell.Rest[kErrorByte] = 0;
  bool changed = !(cell.Value == result) || error_before != 0;
  cell.Value = result;
  return changed;
}

void SheetRecompute() {
  // The evaluator's error state belongs to the screen that typed the last
  // formula: a recompute leaves it as it found it.
  bool flag = ErrorFlag;
  std::int16_t code = ErrorCode;
  ShortString<40> text = ErrorText;
  MarkCircles();
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    bool changed = false;
    for (int row = 1; row < kSheetRows; ++row)
      for (int column = 0; column < kSheetColumns; ++column) {
        CellRecord& cell = Record(column, row);
        if (KindOf(cell) == SheetCellKind::kFormula) changed = ComputeFormula(cell) || changed;
      }
    if (!changed) break;
  }
  ErrorFlag = flag;
  ErrorCode = code;
  ErrorText = text;
}

void SheetSaveForSection(int section) {
  if (section < 1 || section > 7) return;
  saved[section] = Cells;
  visited[section] = true;
}

void SheetLoadForSection(int section) {
  if (section < 1 || section > 7) return;
  if (visited[section]) {
    Cells = saved[section];
  } else {
    Cells.fill(CellRecord{});
  }
}

bool SheetSectionVisited(int section) {
  return section >= 1 && section <= 7 && visited[section];
}
