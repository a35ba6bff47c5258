// The question screens of the course text (ShowQuery): a self-check
// question from the bank in query_bank.h, shown in the reader's text window
// (70 columns by 16 rows, active on entry).
//
// The student answers a choice with its letter (or its number), or types a
// number and presses Enter; Esc goes back to the text at any time. The
// feedback then says whether the answer was right, shows the answer given
// beside the right one, the explanation and, for a number, how much
// stricter the final test is, and waits for a key. The reader redraws the
// text window afterwards, so the screen is left as it is; only the
// attribute is put back.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/console/console.h"
#include "common/types/convert.h"
#include "common/types/cp437_literal.h"
#include "common/types/real48.h"
#include "course/modules/entries.h"
#include "course/modules/query_bank.h"

namespace {

using cp437_literal::operator""_cp437;

constexpr char kEsc = 27;
constexpr char kEnter = 13;
constexpr char kBackspace = 8;

// The text window: 70 columns, rows counted from 1.
constexpr int kWindowWidth = 70;
constexpr int kTitleRow = 1;
constexpr int kFirstTextRow = 3;
constexpr int kNoticeRow = 14;
// The feedback of a number: the typed text and the right value side by
// side, from this column.
constexpr int kValueColumn = 25;
constexpr int kToleranceRow = 14;
constexpr int kCommaRow = 15;
constexpr int kHelpRow = 16;
// The number being typed: at most this many characters.
constexpr int kAnswerWidth = 14;

constexpr int kTitleColour = 14;
constexpr int kTextColour = 15;
constexpr int kChoiceColour = 11;
constexpr int kHelpColour = 7;
constexpr int kRightColour = 10;
constexpr int kWrongColour = 12;

const QueryItem* FindQuery(std::int16_t n) {
  for (const QueryItem& q : kQueryBank)
    if (q.number == n) return &q;
  return nullptr;
}

// One key; an extended key (0 and its scan code) reads as 0.
char ReadOneKey() {
  char key = ReadKey();
  if (key == 0) {
    ReadKey();
    return 0;
  }
  return key;
}

// Writes a text that ends before the window's last column: writing into
// that column would move the cursor on, and on the bottom row scroll the
// window.
void WriteAt(int column, int row, int colour, std::string_view text) {
  text = text.substr(0, std::max(kWindowWidth - column, 0));
  TextColor(colour);
  GotoXY(column, row);
  Write(text);
}

void ClearRow(int row) {
  GotoXY(1, row);
  ClrEol();
}

void ShowTitle() {
  ClrScr();
  WriteAt(2, kTitleRow, kTitleColour, "DOMANDA DI VERIFICA");
}

// Writes the question's lines from kFirstTextRow; returns the next free row.
int ShowQuestion(const QueryItem& q) {
  int row = kFirstTextRow;
  for (std::string_view line : q.question) {
    if (line.empty()) continue;
    WriteAt(2, row++, kTextColour, line);
  }
  return row + 1;
}

int ChoiceCount(const QueryItem& q) {
  int count = 0;
  for (std::string_view c : q.choices)
    if (!c.empty()) ++count;
  return count;
}

std::string ChoiceLine(const QueryItem& q, int index) {
  std::string s(1, static_cast<char>('a' + index));
  s += ") ";
  s += q.choices[index];
  return s;
}

// Waits for the letter (or the number) of a choice; -1 for Esc.
int AskChoice(const QueryItem& q, int row) {
  int count = ChoiceCount(q);
  for (int i = 0; i < count; ++i) WriteAt(4, row + i, kChoiceColour, ChoiceLine(q, i));
  std::string help = "Premi ";
  for (int i = 0; i < count; ++i) {
    if (i > 0) help += i + 1 < count ? ", " : " o ";
    help += static_cast<char>('a' + i);
  }
  help += " per rispondere  -  Esc: torna al testo";
  WriteAt(2, kHelpRow, kHelpColour, help);
  while (true) {
    char key = ReadOneKey();
    if (key == kEsc) return -1;
    int index = -1;
    if (key >= 'a' && key < 'a' + count) index = key - 'a';
    if (key >= 'A' && key < 'A' + count) index = key - 'A';
    if (key >= '1' && key < '1' + count) index = key - '1';
    if (index >= 0) return index;
  }
}

// The typed number: the text as typed and its value. False for Esc.
// A comma is taken as the decimal point (noted in `used_comma`); a text
// that is not a number is refused with a notice and can be corrected.
bool AskNumber(const QueryItem& q, int row, Real48& value, std::string& typed, bool& used_comma) {
  constexpr int kField = 13;  // column of the first typed character
  WriteAt(2, row, kChoiceColour, "Risposta:");
  std::string unit = "[";
  unit += q.unit;
  unit += "]";
  WriteAt(kField + kAnswerWidth + 2, row, kChoiceColour, unit);
  WriteAt(2, kHelpRow, kHelpColour,
          "Scrivi il numero e premi Invio (1.6E-19 = 1.6·10^-19); Esc: torna"_cp437);
  typed.clear();
  while (true) {
    WriteAt(kField, row, kTextColour, typed + std::string(kAnswerWidth - typed.size(), ' '));
    GotoXY(kField + static_cast<int>(typed.size()), row);
    char key = ReadOneKey();
    if (key == kEsc) return false;
    if (key == kBackspace) {
      if (!typed.empty()) typed.pop_back();
    } else if (key == kEnter) {
      if (typed.empty()) continue;
      std::string text = typed;
      used_comma = false;
      for (char& c : text)
        if (c == ',') {
          c = '.';
          used_comma = true;
        }
      int code = 0;
      ValReal(text, value, code);
      if (code == 0) return true;
      ClearRow(kNoticeRow);
      WriteAt(2, kNoticeRow, kWrongColour,
              "Non è un numero: scrivi per esempio 0.25 oppure 1.6E-19"_cp437);
    } else if (static_cast<unsigned char>(key) >= 32 && static_cast<unsigned char>(key) < 127 &&
               static_cast<int>(typed.size()) < kAnswerWidth) {
      typed += key;
      ClearRow(kNoticeRow);
    }
  }
}

// Right when the number lies within the relative tolerance of the value.
bool NumberIsRight(const QueryItem& q, Real48 given) {
  Real48 right = Real48::FromDecimal(q.value);
  Real48 tolerance = Abs(right) * Real48::FromDecimal(q.tolerance);
  Real48 difference;
  if (!Real48::TrySub(given, right, difference)) return false;
  return Abs(difference) <= tolerance;
}

void WriteLines(int& row, int colour, const std::array<std::string_view, 7>& lines) {
  for (std::string_view line : lines) {
    if (line.empty()) continue;
    WriteAt(2, row++, colour, line);
  }
}

void ShowVerdict(bool right) {
  ShowTitle();
  if (right)
    WriteAt(2, 3, kRightColour, "Esatto!");
  else
    WriteAt(2, 3, kWrongColour, "Non è così."_cp437);
}

// A choice: the one taken and the right one, each on a row of its own
// (a choice's text is nearly as wide as the window), then the explanation.
void ShowChoiceFeedback(const QueryItem& q, int chosen) {
  int right = q.right_choice - 'a';
  ShowVerdict(chosen == right);
  WriteAt(2, 4, kTextColour, "Hai scelto:");
  WriteAt(4, 5, kChoiceColour, ChoiceLine(q, chosen));
  WriteAt(2, 6, kTextColour, "La risposta giusta è:"_cp437);
  WriteAt(4, 7, kChoiceColour, ChoiceLine(q, right));
  int row = 9;
  WriteLines(row, kTextColour, q.explanation);
}

// The tolerance of a question as a whole percentage with its article:
// "del 2%", "dell'1%" (and "dell'8%", "dell'11%", as they are read).
std::string TolerancePercent(const QueryItem& q) {
  Real48 tolerance;
  int code = 0;
  ValReal(q.tolerance, tolerance, code);
  long percent = std::lround(tolerance.ToDouble() * 100);
  if (percent < 1) percent = 1;
  std::string digits = std::to_string(percent);
  bool vowel = percent == 1 || percent == 11 || digits[0] == '8';
  return (vowel ? "dell'" : "del ") + digits + "%";
}

// A number: what the student typed beside the right value, the
// explanation, and a reminder that the final test judges otherwise: its
// error allowed is a fixed amount for each order of magnitude, so it is
// far stricter for large results but may be wider for small ones.
void ShowNumberFeedback(const QueryItem& q, bool right, std::string_view typed, bool used_comma) {
  ShowVerdict(right);
  WriteAt(2, 4, kTextColour, "Hai scritto:");
  WriteAt(kValueColumn, 4, kChoiceColour, typed);
  WriteAt(2, 5, kTextColour, "La risposta giusta è:"_cp437);
  WriteAt(kValueColumn, 5, kChoiceColour, q.shown);
  int row = 7;
  WriteLines(row, kTextColour, q.explanation);
  std::string tolerance = "Qui va bene un errore " + TolerancePercent(q);
  tolerance += "; nel test l'errore ammesso è fisso."_cp437;
  WriteAt(2, kToleranceRow, kHelpColour, tolerance);
  if (used_comma)
    WriteAt(2, kCommaRow, kHelpColour,
            "Nel test finale scrivi i decimali con il punto: 0.5, non 0,5.");
  else
    WriteAt(2, kCommaRow, kHelpColour, "Nel test finale scrivi almeno 4 o 5 cifre significative.");
}

void WaitForKey() {
  WriteAt(2, kHelpRow, kTitleColour, "Premi un tasto per tornare al testo.");
  ReadOneKey();
}

void ShowUnknownQuery() {
  ShowTitle();
  WriteAt(2, 3, kTextColour, "Questa domanda di verifica non è disponibile."_cp437);
  WriteAt(2, kHelpRow, kTitleColour, "Premi un tasto per tornare al testo.");
  ReadOneKey();
}

}  // namespace

void ShowQuery(std::int16_t n) {
  std::uint8_t saved_attr = TextAttr;
  const QueryItem* q = FindQuery(n);
  if (q == nullptr) {
    ShowUnknownQuery();
    TextAttr = saved_attr;
    return;
  }
  ShowTitle();
  int row = ShowQuestion(*q);
  if (q->kind == AnswerKind::kChoice) {
    int chosen = AskChoice(*q, row);
    if (chosen >= 0) {
      ShowChoiceFeedback(*q, chosen);
      WaitForKey();
    }
  } else {
    Real48 given;
    std::string typed;
    bool used_comma = false;
    if (AskNumber(*q, row, given, typed, used_comma)) {
      ShowNumberFeedback(*q, NumberIsRight(*q, given), typed, used_comma);
      WaitForKey();
    }
  }
  TextAttr = saved_attr;
}
