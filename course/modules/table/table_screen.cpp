// The table screen.
//
// The sheet (sheet.h) lives in the evaluator's cell table for the whole
// visit; this screen draws it and edits it. The grid's top left corner is at
// (TableParam1, TableParam2): a header row of column letters, the title row
// (row 0) and TableParam3 data rows, each cell TableParam4 characters wide.
// The columns that do not fit scroll sideways with the cursor; the letters
// and the row numbers stay at the grid's edges. Every key redraws the grid.
//
// What the student types into a cell is a number (with a point or a comma)
// or a formula. A formula goes to the evaluator as its callers set it up
// (SetUpEvaluator, both check switches off), and its ErrorText is shown in
// the bottom bar. A formula that begins with "cell =" is stored in that
// cell, whatever the cursor's cell.
#include "course/modules/table/table_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/console/console.h"
#include "common/types/cp437.h"
#include "common/types/cp437_literal.h"
#include "common/types/real48.h"
#include "course/formula/cells.h"
#include "course/formula/compiled.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"
#include "course/graphics/graphics.h"
#include "course/modules/entries.h"
#include "course/modules/menu_bar_state.h"
#include "course/modules/sim_section.h"
#include "course/modules/table/bar.h"
#include "course/modules/table/csv.h"
#include "course/modules/table/evaluator_call.h"
#include "course/modules/table/formula_numbers.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

int TableCursorColumn = 0;
int TableCursorRow = 1;
int TableFirstColumn = 0;

namespace {

std::string message;  // code page 437

constexpr int kRowHeight = 18;

// Centred text in the default font at magnification `size`.
void CenteredText(int y, int color, int size, std::string_view cp437) {
  SetTextStyle(DefaultFont, HorizDir, size);
  SetTextJustify(CenterText, TopText);
  SetColor(color);
  OutTextXY(GetMaxX() / 2, y, cp437);
  SetTextJustify(LeftText, TopText);
}

struct Layout {
  int x0, y0;      // top left corner of the grid (the letters' row)
  int rows;        // data rows shown
  int chars;       // characters of a cell
  int cell_width;  // pixels
  int visible;     // columns shown at once
};

Layout GetLayout() {
  Layout l{};
  l.x0 = TableParam1 > 0 ? TableParam1 : 50;
  l.y0 = TableParam2 > 0 ? TableParam2 : 60;
  l.rows = TableParam3 >= 1 && TableParam3 < kSheetRows ? TableParam3 : kSheetRows - 1;
  l.chars = TableParam4 >= 3 && TableParam4 <= 20 ? TableParam4 : 9;
  l.cell_width = l.chars * 8 + 6;
  l.visible = std::clamp((GetMaxX() - 16 - l.x0) / l.cell_width, 1, kSheetColumns);
  return l;
}

int RowTop(const Layout& l, int row) {
  return l.y0 + (row + 1) * kRowHeight;
}

std::string CellName(int column, int row) {
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
}

void KeepCursorInView(const Layout& l) {
  TableCursorColumn = std::clamp(TableCursorColumn, 0, kSheetColumns - 1);
  TableCursorRow = std::clamp(TableCursorRow, 0, l.rows);
  if (TableCursorColumn < TableFirstColumn) TableFirstColumn = TableCursorColumn;
  if (TableCursorColumn >= TableFirstColumn + l.visible)
    TableFirstColumn = TableCursorColumn - l.visible + 1;
  TableFirstColumn = std::clamp(TableFirstColumn, 0, kSheetColumns - l.visible);
}

void DrawCell(const Layout& l, int column, int row) {
  const int x = l.x0 + (column - TableFirstColumn) * l.cell_width;
  const int y = RowTop(l, row);
  const bool cursor = column == TableCursorColumn && row == TableCursorRow;
  SetFillStyle(SolidFill, cursor ? Blue : Black);
  Bar(x + 1, y + 1, x + l.cell_width - 1, y + kRowHeight - 1);
  SetColor(DarkGray);
  Rectangle(x, y, x + l.cell_width, y + kRowHeight);
  const int text_y = y + (kRowHeight - 8) / 2 + 1;
  SheetCellKind kind = SheetKind(column, row);
  // A cell's text leaves its last character blank, so that two full cells
  // side by side never touch (a terminal shows them on one character grid).
  const int fits = l.chars - 1;
  if (kind == SheetCellKind::kTitle) {
    SetColor(Yellow);
    OutTextXY(x + 3, text_y, SheetTitle(column).substr(0, static_cast<std::size_t>(fits)));
  } else if (kind == SheetCellKind::kNumber || kind == SheetCellKind::kFormula) {
    // A formula in error has no value: it shows so instead of a stale one.
    const bool failed = !SheetHasValue(column, row);
    std::string text = failed ? "errore" : FormatFitted(SheetValue(column, row), fits);
    int color = kind == SheetCellKind::kNumber ? White : LightCyan;
    if (failed) color = LightRed;
    SetColor(color);
    SetTextJustify(RightText, TopText);
    OutTextXY(x + l.cell_width - 3, text_y, text);
    SetTextJustify(LeftText, TopText);
  }
}

// The line under the grid that tells what the cursor's cell holds.
std::string CellDescription() {
  const int column = TableCursorColumn, row = TableCursorRow;
  std::string text = CellName(column, row) + ": ";
  const std::string value = TypedForm(SheetValue(column, row));
  switch (SheetKind(column, row)) {
    case SheetCellKind::kTitle:
      if (!SheetSimulationColumn(column))
        return text + "titolo " + std::string(SheetTitle(column)) + "  (Invio lo cambia)";
      return text + "titolo " + std::string(SheetTitle(column)) + "  (Invio avvia l'esperimento)";
    case SheetCellKind::kNumber:
      return text + "numero " + value;
    case SheetCellKind::kFormula: {
      text += "formula " + std::string(SheetFormula(column, row));
      // A formula in error has no value to show: the reason stands instead.
      if (int code = SheetFormulaError(column, row); code != 0)
        text += std::string("  (") + std::string(SheetErrorText(code)) + ")";
      else
        text += "  = " + value;
      return text.substr(0, 74);
    }
    case SheetCellKind::kEmpty:
      break;
  }
  if (row == 0) return text + "colonna tua, senza titolo: Invio per dargliene uno";
  return text + "vuota: Invio per scrivere";
}

std::string Trimmed(std::string_view text) {
  std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  std::size_t e = text.find_last_not_of(" \t");
  return std::string(text.substr(b, e - b + 1));
}

// A cell reference (a letter and a row number) past column J or row 15.
bool OutsideTheSheet(std::string_view reference) {
  if (reference.size() < 2 || !IsLetter(reference[0])) return false;
  long row = 0;
  for (char c : reference.substr(1)) {
    if (!IsDigit(c)) return false;
    if (row < 100000) row = row * 10 + (c - '0');
  }
  const int column = (reference[0] & ~0x20) - 'A';
  return column >= kSheetColumns || row >= kSheetRows;
}

void ApplyCellFunction(int index) {
  const int column = TableCursorColumn, row = TableCursorRow;
  if (row < 1 || !SheetHasValue(column, row)) return;
  Real48 value = Real48::FromDouble(SheetValue(column, row));
  std::int16_t code = 0;
  if (index >= 1 && index <= 7) {
    // The evaluator's own computation, refusals included.
    code = FunctionResult(index, value);
  } else {
    // RAD( turns degrees into radians, DEG( radians into degrees.
    constexpr double kPi = 3.14159265358979323846;
    double d = value.ToDouble() * (index == 8 ? kPi / 180.0 : 180.0 / kPi);
    if (!Real48::TryFromDouble(d, value)) code = 7;
  }
  if (code != 0) {
    SetError(code);
    return;
  }
  SheetSetNumber(column, row, value.ToDouble());
}

void BindFunctionProcs() {
  FunctionProcs = {CellSin, CellCos,  CellArcTan, CellExp, CellLn,
                   CellLog, CellRadq, CellRad,    CellDeg};
}

// The table's module binds them as soon as it is loaded.
[[maybe_unused]] const bool kFunctionProcsBound = (BindFunctionProcs(), true);

// Asks on the bottom bar; true for Enter, false for Esc (any other key asks
// again).
bool Confirm(std::string_view question) {
  for (;;) {
    ShowBarText(question, Yellow);
    char key = ReadKey();
    if (key == 0) {
      ReadKey();
      continue;
    }
    if (static_cast<unsigned char>(key) == Key::kEnter) return true;
    if (static_cast<unsigned char>(key) == Key::kEsc) return false;
  }
}

// Fewer free rows than these are no experiment: the table asks to rewrite
// it whole instead.
constexpr int kMinExperimentRows = 3;

// The last row that holds anything in the simulation's columns (0: none).
int LastRecordedRow() {
  int last = 0;
  for (int row = 1; row < kSheetRows; ++row)
    for (int column = 0; column < kSheetColumns; ++column)
      if (SheetSimulationColumn(column) && SheetKind(column, row) != SheetCellKind::kEmpty)
        last = row;
  return last;
}

// The experiment never overwrites recorded rows without asking: it fills
// the rows after the last one that holds anything in the simulation's
// columns, or, with too few of them left, asks to rewrite rows 1 to 15.
void RunExperiment() {
  const SimSection* section = ShownSimSection();
  if (section == nullptr || section->experiment == nullptr) {
    message = "Questa sezione non ha un esperimento automatico: registra i dati a mano.";
    return;
  }
  const int last = LastRecordedRow();
  const int room = kSheetRows - 1 - last;
  if (room >= kMinExperimentRows) {
    section->experiment(last + 1, room);
    const int filled = LastRecordedRow();
    if (filled == last)
      message = "L'esperimento non ha dato righe con questi valori.";
    else if (last > 0)
      message = "Esperimento nelle righe da " + std::to_string(last + 1) + " a " +
                std::to_string(filled) + ": le righe registrate restano.";
    return;
  }
  if (!Confirm("La prova riscrive le righe 1-15: Invio conferma, Esc annulla")) {
    message = "Esperimento annullato: la tabella resta com'era.";
    return;
  }
  for (int row = 1; row < kSheetRows; ++row)
    for (int column = 0; column < kSheetColumns; ++column)
      if (SheetSimulationColumn(column)) SheetClearCell(column, row);
  section->experiment(1, kSheetRows - 1);
}

// A title of the student's own on row 0 of a column that the simulation
// does not fill.
void EditTitle() {
  const int column = TableCursorColumn;
  std::string line;
  const std::string prompt = std::string("Titolo della colonna ") +
                             static_cast<char>('A' + column) + " (es. R [" + "\xEA" + "]): ";
  if (!ReadBarLine(prompt, SheetTitle(column), 20, line)) return;
  SheetSetTitle(column, Trimmed(line), true);
}

void EditCell() {
  const int column = TableCursorColumn, row = TableCursorRow;
  std::string initial;
  if (SheetKind(column, row) == SheetCellKind::kFormula) {
    initial = SheetFormula(column, row);
  } else if (SheetKind(column, row) == SheetCellKind::kNumber) {
    initial = TypedForm(SheetValue(column, row));
  }
  std::string line;
  // The line takes more than a formula may hold, so that a formula too long
  // is refused with a message instead of being cut as it is typed.
  const std::string prompt = CellName(column, row) + " (numero o formula): ";
  if (!ReadBarLine(prompt, initial, BarLineRoom(prompt), line)) return;
  TableEnterText(column, row, line);
}

void ChooseCellFunction() {
  const int column = TableCursorColumn, row = TableCursorRow;
  if (row < 1 || !SheetHasValue(column, row)) {
    message = "La cella non contiene un numero: scegli una cella con un valore.";
    return;
  }
  ShowBarText("1 SIN  2 COS  3 ARCTAN  4 EXP  5 LN  6 LOG  7 RADQ  8 RAD(  9 DEG(   Esc", Yellow);
  char key = ReadKey();
  if (key == 0) {
    ReadKey();
    return;
  }
  if (key < '1' || key > '9') return;
  ErrorFlag = false;
  FunctionProcs[static_cast<std::size_t>(key - '1')]();
  if (ErrorFlag) message = std::string(ErrorText.view());
}

}  // namespace

std::string_view TableMessage() {
  return message;
}

void CellSin() {
  ApplyCellFunction(1);
}
void CellCos() {
  ApplyCellFunction(2);
}
void CellArcTan() {
  ApplyCellFunction(3);
}
void CellExp() {
  ApplyCellFunction(4);
}
void CellLn() {
  ApplyCellFunction(5);
}
void CellLog() {
  ApplyCellFunction(6);
}
void CellRadq() {
  ApplyCellFunction(7);
}
void CellRad() {
  ApplyCellFunction(8);
}
void CellDeg() {
  ApplyCellFunction(9);
}

bool TableEnterText(int column, int row, std::string_view cp437) {
  message.clear();
  const std::string text = Trimmed(cp437);
  if (text.empty()) return true;
  if (column < 0 || column >= kSheetColumns || row < 1 || row >= kSheetRows) {
    message = "In questa cella non si scrive: la riga 0 contiene i titoli.";
    return false;
  }
  double number = 0.0;
  if (ParseTypedNumber(text, number)) {
    SheetSetNumber(column, row, number);
    return true;
  }
  if (static_cast<int>(text.size()) > kMaxFormulaLength) {
    message = "Formula troppo lunga: al massimo 39 caratteri.";
    return false;
  }
  // Numbers as the student writes them, in the evaluator's form.
  std::string evaluated;
  if (!TranslateNumbers(text, evaluated, message)) return false;
  if (static_cast<int>(evaluated.size()) > kMaxFormulaLength) {
    message = "Formula troppo lunga per il calcolo una volta scritti i numeri: accorciala.";
    return false;
  }
  // Where the formula goes: its own target when it begins "cell =".
  int target_column = column, target_row = row;
  SetUpEvaluator(evaluated, false);
  NextToken();
  if (!ErrorFlag && TokenKind == IdentifierToken) {
    ShortString<40> reference = Token;
    NextToken();
    if (!ErrorFlag && TokenKind == OperatorToken && Token.view() == "=") {
      // A target outside the columns and rows shown is refused. (The
      // evaluator's rule would take K of a row as A of the next one, and
      // let a student overwrite A2 blindly with K1=99.)
      if (OutsideTheSheet(reference.view())) {
        message = "La cella " + std::string(reference.view()) +
                  std::string(" è fuori dalla tabella: colonne da A a J, righe da 1 a 15."_cp437);
        return false;
      }
      int record = 0;
      if (!TestWriteTarget(reference, record)) {
        message = std::string(ErrorText.view());
        return false;
      }
      target_row = (record - 1) / CellsPerRow;
      target_column = (record - 1) % CellsPerRow;
      if (target_row == 0) {
        message = "La riga 0 contiene i titoli: scrivi le formule nelle righe da 1 a 15.";
        return false;
      }
      if (target_row >= kSheetRows) {
        message = "La cella " + std::string(reference.view()) +
                  std::string(" è fuori dalla tabella."_cp437);
        return false;
      }
    }
  }
  // The evaluation itself, set up as the evaluator's callers set it up.
  SetUpEvaluator(evaluated, false);
  Real48 result;
  Evaluate(result);
  if (ErrorFlag) {
    message = std::string(ErrorText.view());
    return false;
  }
  SheetSetFormula(target_column, target_row, text);
  if (SheetFormulaError(target_column, target_row) == kCircularReference)
    message = "Riferimento circolare: la formula di " + CellName(target_column, target_row) +
              " legge il proprio risultato; il valore resta fermo.";
  return true;
}

void DrawTableGrid() {
  const Layout l = GetLayout();
  KeepCursorInView(l);
  const int max_x = GetMaxX();
  SetViewPort(0, 0, max_x, GetMaxY(), ClipOn);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, TopText);
  SetLineStyle(SolidLn, 0, NormWidth);
  const int right = l.x0 + l.visible * l.cell_width;
  const int info_y = RowTop(l, l.rows + 1) + 6;
  SetFillStyle(SolidFill, Black);
  Bar(14, l.y0, max_x - 14, info_y + 48);
  // The letters over the columns shown, with arrows where more columns lie.
  SetFillStyle(SolidFill, DarkGray);
  Bar(l.x0, l.y0, right, l.y0 + kRowHeight - 1);
  for (int i = 0; i < l.visible; ++i) {
    const int column = TableFirstColumn + i;
    SetColor(column == TableCursorColumn ? Yellow : White);
    SetTextJustify(CenterText, TopText);
    char letter[2] = {static_cast<char>('A' + column), 0};
    OutTextXY(l.x0 + i * l.cell_width + l.cell_width / 2, l.y0 + 6, letter);
  }
  SetTextJustify(LeftText, TopText);
  SetColor(LightGray);
  if (TableFirstColumn > 0) OutTextXY(l.x0 + 2, l.y0 + 6, "\x11");
  if (TableFirstColumn + l.visible < kSheetColumns) OutTextXY(right - 10, l.y0 + 6, "\x10");
  // The row numbers.
  SetTextJustify(RightText, TopText);
  for (int row = 0; row <= l.rows; ++row) {
    SetColor(row == TableCursorRow ? Yellow : LightGray);
    OutTextXY(l.x0 - 6, RowTop(l, row) + 6, std::to_string(row));
  }
  SetTextJustify(LeftText, TopText);
  for (int row = 0; row <= l.rows; ++row)
    for (int i = 0; i < l.visible; ++i) DrawCell(l, TableFirstColumn + i, row);
  SetColor(LightGray);
  Line(l.x0, RowTop(l, 1), right, RowTop(l, 1));
  // What the cell holds, and the keys that the help line has no room for.
  SetColor(White);
  OutTextXY(l.x0 - 30, info_y, CellDescription());
  SetColor(LightGray);
  OutTextXY(l.x0 - 30, info_y + 16,
            "F: funzione sulla cella (SIN COS ARCTAN EXP LN LOG RADQ RAD DEG)");
  OutTextXY(l.x0 - 30, info_y + 30,
            "Virgola o punto; A1=2*3 scrive in A1; colonne libere: titolo sulla riga 0");
}

void RunTableKeys() {
  const Layout l = GetLayout();
  bool shown = false;  // a message stands in the bottom bar
  for (;;) {
    char key = ReadKey();
    if (shown) {
      RestoreBar(2);
      shown = false;
    }
    message.clear();
    auto code = static_cast<unsigned char>(key);
    if (key == 0) {
      switch (static_cast<std::uint8_t>(ReadKey())) {
        case Scan::kUp:
          if (TableCursorRow > 0) --TableCursorRow;
          break;
        case Scan::kDown:
          if (TableCursorRow < l.rows) ++TableCursorRow;
          break;
        case Scan::kLeft:
          if (TableCursorColumn > 0) --TableCursorColumn;
          break;
        case Scan::kRight:
          if (TableCursorColumn < kSheetColumns - 1) ++TableCursorColumn;
          break;
        case Scan::kHome:
          TableCursorColumn = 0;
          break;
        case Scan::kEnd:
          TableCursorColumn = kSheetColumns - 1;
          break;
        case Scan::kPgUp:
          TableCursorRow = 0;
          break;
        case Scan::kPgDn:
          TableCursorRow = l.rows;
          break;
        case Scan::kDel:
          if (TableCursorRow >= 1) {
            SheetClearCell(TableCursorColumn, TableCursorRow);
          } else if (!SheetTitle(TableCursorColumn).empty()) {
            // A title is what the whole column means: Canc asks first.
            std::string question = std::string("Cancelli il titolo della colonna ") +
                                   static_cast<char>('A' + TableCursorColumn) +
                                   "? Invio conferma, Esc annulla";
            if (Confirm(question)) SheetSetTitle(TableCursorColumn, "");
            RestoreBar(2);
          }
          break;
        default:
          break;
      }
    } else if (code == Key::kEnter) {
      if (TableCursorRow == 0 && SheetSimulationColumn(TableCursorColumn)) {
        RunExperiment();
        RestoreBar(2);
      } else if (TableCursorRow == 0) {
        EditTitle();
        RestoreBar(2);
      } else {
        EditCell();
        RestoreBar(2);
      }
    } else if (code == Key::kEsc) {
      ShowBarText("T: salva la tabella in un file CSV      un altro tasto: torna alla simulazione",
                  Yellow);
      return;
    } else if (key == 'f' || key == 'F') {
      ChooseCellFunction();
      RestoreBar(2);
    }
    DrawTableGrid();
    if (!message.empty()) {
      ShowBarText(message, LightRed);
      shown = true;
    }
  }
}

namespace {

// Where the cursor stood in each section's table, so that each table opens
// where it was left in that section.
struct CursorPlace {
  int column = 0, row = 1, first_column = 0;
};
CursorPlace cursor_places[8];
int cursor_section = -1;

void FollowSection() {
  const SimSection* section = ShownSimSection();
  const int n =
      section != nullptr && section->number >= 1 && section->number <= 7 ? section->number : 0;
  if (n == cursor_section) return;
  if (cursor_section >= 0)
    cursor_places[cursor_section] = {TableCursorColumn, TableCursorRow, TableFirstColumn};
  TableCursorColumn = cursor_places[n].column;
  TableCursorRow = cursor_places[n].row;
  TableFirstColumn = cursor_places[n].first_column;
  cursor_section = n;
}

}  // namespace

void ShowTableScreen() {
  BindFunctionProcs();
  FollowSection();
  DrawTableGrid();
}

namespace {

// A file name or a reason (UTF-8) for the screen: code page 437, with "?"
// for what it cannot show.
std::string ToCp437(std::string_view utf8) {
  std::string out;
  std::size_t pos = 0;
  char32_t ch = 0;
  while (pos < utf8.size()) {
    if (!DecodeUtf8(utf8, pos, ch)) {
      out.push_back('?');
      ++pos;
      continue;
    }
    int code = UnicodeToCp437(ch);
    out.push_back(code < 32 ? '?' : static_cast<char>(code));
  }
  return out;
}

void ShowNotice(int color, std::string_view first, std::string_view long_text) {
  const int max_x = GetMaxX();
  constexpr int kColumns = 72;
  SetViewPort(0, 0, max_x, GetMaxY(), ClipOn);
  SetFillStyle(SolidFill, Black);
  Bar(30, 170, max_x - 30, 310);
  SetColor(LightGray);
  Rectangle(30, 170, max_x - 30, 310);
  CenteredText(186, color, 1, first);
  int y = 210;
  for (std::size_t at = 0; at < long_text.size() && y < 270; at += kColumns, y += 14)
    CenteredText(y, White, 1, long_text.substr(at, kColumns));
  CenteredText(286, LightGray, 1, "Premi un tasto per tornare alla simulazione.");
}

}  // namespace

void TableKeyT() {
  const std::string content = SheetCsvText();
  if (content.empty()) {
    ShowNotice(Yellow, "La tabella è vuota: non c'è nulla da salvare."_cp437, "");
  } else {
    const SimSection* section = ShownSimSection();
    int number = section != nullptr ? section->number : CurrentSection;
    CsvSaveResult result = SaveCsvFile(content, number, CsvFolders());
    if (result.saved) {
      ShowNotice(LightGreen, "Tabella salvata nel file:", ToCp437(result.path));
    } else {
      ShowNotice(LightRed, "Non riesco a salvare la tabella:", ToCp437(result.reason));
    }
  }
  WaitKeyPress();
}
