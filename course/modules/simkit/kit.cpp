// The screen side of the simulation kit: the parameters' input box and
// stepping, the keys and the frame pacing, panels, the message line and
// the recording of a row.
#include "course/modules/simkit/kit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/console/console.h"
#include "common/types/cp437_literal.h"
#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"
#include "course/modules/simkit/arrows.h"
#include "course/modules/table/bar.h"
#include "course/modules/table/line_edit.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace {

constexpr std::size_t kMaxTyped = 24;

// Works on a copy, so limits print with up to six digits and no padding zeros while the
// parameter's own style stays as it was.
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
  // The lower limit is formatted without a unit, so the unit appears once, after the upper one.
  return "da " + FormatQuantity(param.min, "", style) + " a " +
         FormatQuantity(param.max, param.unit, style);
}

void FilledBar(int x1, int y1, int x2, int y2, int color) {
  SetFillStyle(SolidFill, color);
  Bar(x1, y1, x2, y2);
}

}  // namespace

namespace {

// The keys taken from the console while a scene moves, in order; a run of
// the same stepping key is one entry with its count, so that a long
// auto-repeat costs one step of the sum and Esc after it acts at once.
struct TakenKey {
  int key;
  int count;
};
constexpr int kTakenMax = 64;
TakenKey taken[kTakenMax];
int taken_first = 0, taken_count = 0;
int last_key = 0, last_count = 1;

int ReadWholeKey() {
  char key = ReadKey();
  if (key == 0) return kSimExtended + static_cast<unsigned char>(ReadKey());
  return static_cast<unsigned char>(key);
}

int PlainStepKey(int key) {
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

// The keys waiting in the console, read on while they are stepping keys:
// a run of them is summed, and the first other key ends the reading, so
// that what follows it (after an Esc, the menu bar's keys; after S2's T,
// the table's) stays in the console for whoever reads next.
void TakeWaitingKeys() {
  while (taken_count < kTakenMax &&
         (taken_count == 0 ||
          PlainStepKey(taken[(taken_first + taken_count - 1) % kTakenMax].key) != 0) &&
         KeyPressed()) {
    const int key = ReadWholeKey();
    if (taken_count > 0) {
      TakenKey& last = taken[(taken_first + taken_count - 1) % kTakenMax];
      if (last.key == key && PlainStepKey(key) != 0) {
        ++last.count;
        continue;
      }
    }
    taken[(taken_first + taken_count) % kTakenMax] = {key, 1};
    ++taken_count;
  }
}

int NextTakenKey() {
  const TakenKey k = taken[taken_first];
  taken_first = (taken_first + 1) % kTakenMax;
  --taken_count;
  last_key = k.key;
  last_count = k.count;
  return k.key;
}

}  // namespace

std::string SimParamText(const SimParam& param, double value) {
  return FormatReadout(param.symbol, value, param.unit, param.style);
}

// The grid is the multiples of param.step counted from zero, not from param.min. With step 0.5, a
// value of 2.3 is 4.6 units: one step up gives 2.5, one step down gives 2.0. With no positive step
// the value is only clamped.
double SimStep(const SimParam& param, double value, int steps) {
  double next = value;
  if (param.step > 0 && steps != 0) {
    // From a value between two grid points, the first step lands on the
    // grid point in its direction.
    double units = value / param.step;
    // The 1e-9 absorbs rounding in the division: 0.3 / 0.1 comes out just under 3, and a bare
    // floor would give 2, so stepping up would land on 0.3 again.
    double grid = steps > 0 ? std::floor(units + 1e-9) : std::ceil(units - 1e-9);
    next = (grid + steps) * param.step;
  }
  // A limit may lie off the grid. With min 1 and step 60, stepping down from 60 stops at 1, and
  // the next step up returns to 60.
  if (next < param.min) next = param.min;
  if (next > param.max) next = param.max;
  return next;
}

int SimStepKey(int key) {
  const int steps = PlainStepKey(key);
  // The key just taken counts every press it stands for.
  return key == last_key ? steps * last_count : steps;
}

std::string SimCheckInput(const SimParam& param, std::string_view text, double& value) {
  double typed = 0;
  if (!ParseNumber(text, typed)) {
    if (TypedNumberTooLarge(text)) return "Numero troppo grande: " + RangeText(param);
    return std::string("Non è un numero: scrivi per esempio 2,5 oppure 1,5E-6"_cp437);
  }
  if (typed < param.min || typed > param.max) return "Fuori dai limiti: " + RangeText(param);
  value = typed;
  return {};
}

bool SimInputBox(const SimParam& param, double& value, bool has_value) {
  constexpr int x1 = 60, y1 = 180, x2 = 579, y2 = 280;
  std::vector<unsigned char> under(ImageSize(x1, y1, x2, y2));
  GetImage(x1, y1, x2, y2, under.data());
  // The box opens with the value in use, selected: typing replaces it.
  // An empty slot's box opens empty: there is no value to select.
  LineEdit typed = LineEditOpen(has_value ? TypedForm(value) : std::string(), kMaxTyped);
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
    const std::string lead = std::string(param.symbol) + " = ";
    SimText(x1 + 16, y1 + 48, Yellow, lead);
    DrawLineEdit(x1 + 16 + 8 * static_cast<int>(lead.size()), y1 + 48, typed, Yellow, Black);
    if (message.empty())
      SimText(x1 + 12, y1 + 68, LightGray, "Invio: conferma     Esc: annulla     <-: cancella");
    else
      SimText(x1 + 12, y1 + 68, kSimWarningColor, message);
    SimText(x1 + 12, y1 + 84, LightGray,
            has_value ? "Valore attuale: " + FormatQuantity(value, param.unit, RangeStyle(param))
                      : std::string("Valore attuale: nessuno"));
    const std::string before = typed.text;
    LineEditResult result = LineEditKey(typed, SimWaitKey());
    if (result == LineEditResult::kCancel) break;
    if (result == LineEditResult::kAccept) {
      message = SimCheckInput(param, typed.text, value);
      if (message.empty()) {
        accepted = true;
        break;
      }
    } else if (typed.text != before) {
      message.clear();
    }
  }
  PutImage(x1, y1, under.data(), CopyPut);
  return accepted;
}

int SimWaitKey() {
  if (taken_count > 0) return NextTakenKey();
  last_key = ReadWholeKey();
  last_count = 1;
  return last_key;
}

int SimFrameKey(int frame_ms) {
  // Keys already waiting are taken without a frame's wait, all of them.
  TakeWaitingKeys();
  if (taken_count == 0) {
    Delay(frame_ms);
    TakeWaitingKeys();
    if (taken_count == 0) return 0;
  }
  return NextTakenKey();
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
  // Characters are 8 pixels wide, hence 4 per byte: 13 characters start 52 pixels left of x. This
  // relies on CP437's one byte per character.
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

void SimMessage(std::string_view cp437, int color) {
  // Text paints only its strokes, so without clearing first an older message would show through.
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

double SimSweep::At(int i) const {
  // step = mantissa × 10^power; k × mantissa is an exact integer, so the
  // value is one rounding away from the decimal (0.3, not 0.30000000000000004).
  const int power = static_cast<int>(std::floor(std::log10(step) + 1e-9));
  const double mantissa = std::round(step / std::pow(10.0, power));
  const double k = static_cast<double>(first + i) * mantissa;
  return power >= 0 ? k * std::pow(10.0, power) : k / std::pow(10.0, -power);
}

SimSweep SimRoundSweep(double low, double high, int rows) {
  SimSweep sweep;
  if (!(high >= low) || rows <= 0 || !std::isfinite(low) || !std::isfinite(high)) return sweep;
  const double span = high - low;
  const double wanted = span > 0 ? span / rows : std::max(std::fabs(high), 1e-300);
  int power = static_cast<int>(std::floor(std::log10(wanted))) - 1;
  for (int tries = 0; tries < 12; ++power, ++tries)
    for (double mantissa : {1.0, 2.0, 5.0}) {
      const double step =
          power >= 0 ? mantissa * std::pow(10.0, power) : mantissa / std::pow(10.0, -power);
      const long first = static_cast<long>(std::ceil(low / step - 1e-9));
      const long last = static_cast<long>(std::floor(high / step + 1e-9));
      const long count = last - first + 1;
      if (count <= rows) {
        sweep.step = step;
        sweep.first = first;
        sweep.count = static_cast<int>(std::max(0L, count));
        return sweep;
      }
    }
  return sweep;
}
