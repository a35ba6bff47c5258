// The screen side of the simulation kit: the parameters' input box and
// stepping, the keys and the frame pacing, panels, the message line and
// the recording of a row.
#include "course/modules/simkit/kit.h"

#include <cmath>
#include <vector>

#include "common/console.h"
#include "common/cp437_literal.h"
#include "common/pc_key_codes.h"
#include "course/graph/graph.h"
#include "course/modules/simkit/arrows.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace {

constexpr int kLineHeight = 12;
constexpr std::size_t kMaxTyped = 24;

ReadoutStyle RangeStyle(const SimParam& param) {
  ReadoutStyle style = param.style;
  style.form = ReadoutForm::kPlain;
  style.trim_zeros = true;
  style.plus_sign = false;
  style.digits = 6;
  return style;
}

std::string RangeText(const SimParam& param) {
  ReadoutStyle style = RangeStyle(param);
  return "da " + FormatQuantity(param.min, "", style) + " a " +
         FormatQuantity(param.max, param.unit, style);
}

void FilledBar(int x1, int y1, int x2, int y2, int color) {
  SetFillStyle(SolidFill, color);
  Bar(x1, y1, x2, y2);
}

}  // namespace

std::string SimParamText(const SimParam& param, double value) {
  return FormatReadout(param.symbol, value, param.unit, param.style);
}

double SimStep(const SimParam& param, double value, int steps) {
  double next = value;
  if (param.step > 0 && steps != 0) {
    // From a value between two grid points, the first step lands on the
    // grid point in its direction.
    double units = value / param.step;
    double grid = steps > 0 ? std::floor(units + 1e-9) : std::ceil(units - 1e-9);
    next = (grid + steps) * param.step;
  }
  if (next < param.min) next = param.min;
  if (next > param.max) next = param.max;
  return next;
}

int SimStepKey(int key) {
  switch (key) {
    case '+':
    case kSimExtended + Scan::kRight:
      return 1;
    case '-':
    case kSimExtended + Scan::kLeft:
      return -1;
    case kSimExtended + Scan::kPgUp:
      return 10;
    case kSimExtended + Scan::kPgDn:
      return -10;
    default:
      return 0;
  }
}

std::string SimCheckInput(const SimParam& param, std::string_view text, double& value) {
  double typed = 0;
  if (!ParseNumber(text, typed))
    return std::string("Non è un numero: scrivi per esempio 2,5 oppure 1,5E-6"_cp437);
  if (typed < param.min || typed > param.max) return "Fuori dai limiti: " + RangeText(param);
  value = typed;
  return {};
}

bool SimInputBox(const SimParam& param, double& value, bool has_value) {
  constexpr int x1 = 60, y1 = 180, x2 = 579, y2 = 280;
  std::vector<unsigned char> under(ImageSize(x1, y1, x2, y2));
  GetImage(x1, y1, x2, y2, under.data());
  std::string typed;
  std::string message;
  bool accepted = false;
  for (;;) {
    FilledBar(x1, y1, x2, y2, Blue);
    SetColor(White);
    Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2);
    SimText(x1 + 12, y1 + 12, White,
            std::string(param.name) + " " + std::string(param.symbol) + ", " + RangeText(param));
    SimText(x1 + 12, y1 + 28, LightCyan,
            "Decimali con la virgola o il punto (2,5); esponente: 1,5E-6");
    FilledBar(x1 + 12, y1 + 44, x2 - 12, y1 + 58, Black);
    SimText(x1 + 16, y1 + 48, Yellow, std::string(param.symbol) + " = " + typed + "_");
    if (message.empty())
      SimText(x1 + 12, y1 + 68, LightGray, "Invio: conferma     Esc: annulla     <-: cancella");
    else
      SimText(x1 + 12, y1 + 68, kSimWarningColor, message);
    SimText(x1 + 12, y1 + 84, LightGray,
            has_value ? "Valore attuale: " + FormatQuantity(value, param.unit, RangeStyle(param))
                      : std::string("Valore attuale: nessuno"));
    int key = SimWaitKey();
    if (key == Key::kEsc) break;
    if (key == Key::kEnter) {
      message = SimCheckInput(param, typed, value);
      if (message.empty()) {
        accepted = true;
        break;
      }
    } else if (key == Key::kBackspace) {
      if (!typed.empty()) typed.pop_back();
      message.clear();
    } else if (key >= 32 && key < 127 && typed.size() < kMaxTyped) {
      typed += static_cast<char>(key);
      message.clear();
    }
  }
  PutImage(x1, y1, under.data(), CopyPut);
  return accepted;
}

int SimWaitKey() {
  char key = ReadKey();
  if (key == 0) return kSimExtended + static_cast<unsigned char>(ReadKey());
  return static_cast<unsigned char>(key);
}

int SimFrameKey(int frame_ms) {
  Delay(frame_ms);
  if (!KeyPressed()) return 0;
  return SimWaitKey();
}

void SimClearScene() {
  SimForgetArrows();
  FilledBar(1, kSimSceneTop, GetMaxX() - 1, kSimSceneBottom, Black);
}

void SimPanel(int x1, int y1, int x2, int y2) {
  FilledBar(x1, y1, x2, y2, Black);
  SetColor(DarkGray);
  Rectangle(x1, y1, x2, y2);
}

namespace {

// Our own 8 x 8 glyph for rho (code page 437 has none), bit 7 leftmost.
constexpr std::uint8_t kRhoGlyph[8] = {0x00, 0x00, 0x3C, 0x66, 0x66, 0x7C, 0x60, 0x60};

}  // namespace

void SimText(int x, int y, int color, std::string_view cp437) {
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, TopText);
  SetColor(color);
  if (cp437.find(kSimRho) == std::string_view::npos) {
    OutTextXY(x, y, cp437);
    return;
  }
  // Each rho is written as a "p" (what a terminal showing the text as
  // characters reads, as the course text writes it), whose pixels are then
  // put back as they were and our own rho drawn in its cell.
  std::string text(cp437);
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == kSimRho) {
      text[i] = 'p';
      at.push_back(i);
    }
  std::vector<int> under;
  for (std::size_t i : at)
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        under.push_back(GetPixel(x + 8 * static_cast<int>(i) + col, y + row));
  OutTextXY(x, y, text);
  std::size_t k = 0;
  for (std::size_t i : at)
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        const int px = x + 8 * static_cast<int>(i) + col, py = y + row;
        PutPixel(px, py, (kRhoGlyph[row] & (0x80 >> col)) ? color : under[k]);
        ++k;
      }
}

void SimChoiceLine(int x, int y, bool chosen, std::string_view cp437, int color) {
  if (chosen) SimText(x, y, Yellow, "\x10");  // CP437 16, a right-pointing triangle
  SimText(x + 12, y, chosen ? Yellow : color, cp437);
}

void SimCenteredText(int x, int y, int color, std::string_view cp437) {
  SimText(x - 4 * static_cast<int>(cp437.size()), y, color, cp437);
}

void SimDisc(int x, int y, int r, int color) {
  SetColor(color);
  SetFillStyle(SolidFill, color);
  FillEllipse(x, y, r, r);
}

void SimRowRule(int x1, int x2, int row_above) {
  int y = (SimRowY(row_above) + 8 + SimRowY(row_above + 1)) / 2;
  SetColor(DarkGray);
  Line(x1, y, x2, y);
}

void SimKeysPanel(int x, int y, const std::string_view* lines, int count) {
  for (int i = 0; i < count; ++i) SimText(x, y + kLineHeight * i, LightGray, lines[i]);
}

void SimKeyRows(int x, int first_row, const std::string_view* lines, int count) {
  for (int i = 0; i < count; ++i) SimText(x, SimRowY(first_row + i), LightGray, lines[i]);
}

void SimMessage(std::string_view cp437, int color) {
  SimClearMessage();
  SimText(8, kSimMessageY, color, cp437);
}

void SimClearMessage() {
  FilledBar(1, kSimMessageY - 1, GetMaxX() - 1, kSimMessageY + 8, Black);
}

std::string SimRecordMessage(int row) {
  if (row <= 0)
    return "Tabella piena (15 righe): cancella qualche riga nella Tabella per registrare.";
  return "Registrato nella riga " + std::to_string(row) + " della tabella.";
}

int SimRecord(const double* values, int count) {
  int row = SheetRecordRow(values, count);
  SimMessage(SimRecordMessage(row), row > 0 ? kSimNoteColor : kSimWarningColor);
  return row;
}
