// The graph screen.
//
// BeginGraphScreen clears the screen and draws the panel, OpenGraphScreen
// draws the graph, RunGraphScreen runs its keys (F1 window, F2 cursor and
// columns, F3 functions, Canc, ESC). Everything is drawn again from the
// settings and the sheet after every change, so the graph always shows the
// table as it is.
//
// A function is read once through TranslateFormula, which rewrites X as the
// cell X1, and then evaluated for one X per pixel column: X goes into
// record 34 (the one X1 designates) and the formula is evaluated with
// NoCellCheck true. Record 34 is also the table's cell D3, so its record is
// given back after each evaluation. Two neighbouring columns are joined
// only where the function is defined at both and does not jump between
// them (the value half-way must lie between the two), so a pole leaves a
// gap instead of a line across the screen.
#include "course/modules/plot/graph_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/console/console.h"
#include "common/types/cp437_literal.h"
#include "common/types/real48.h"
#include "course/formula/cells.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"
#include "course/graphics/graphics.h"
#include "course/modules/entries.h"
#include "course/modules/plot/scale.h"
#include "course/modules/sim_section.h"
#include "course/modules/table/bar.h"
#include "course/modules/table/evaluator_call.h"
#include "course/modules/table/formula_numbers.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace {

constexpr int kXRecord = 34;  // the record of X1
constexpr int kSections = 8;  // 1 to 7, and 0 outside a section

GraphSettings settings[kSections];
bool set_up[kSections] = {};
std::string message;  // code page 437

struct Points {
  double x[kSheetRows], y[kSheetRows];
  int n = 0;
};

bool HasValue(int column, int row) {
  return SheetHasValue(column, row);
}

Points CollectPoints(const GraphSettings& s) {
  Points p;
  for (int row = 1; row < kSheetRows; ++row) {
    if (!HasValue(s.x_column, row) || !HasValue(s.y_column, row)) continue;
    p.x[p.n] = SheetValue(s.x_column, row);
    p.y[p.n] = SheetValue(s.y_column, row);
    ++p.n;
  }
  return p;
}

LineFit FitOf(const Points& p) {
  return FitLine(p.x, p.y, p.n);
}

std::string AxisTitle(int column) {
  std::string_view title = SheetTitle(column);
  if (!title.empty()) return std::string(title);
  return std::string("colonna ") + static_cast<char>('A' + column);
}

// The evaluator's state, the check switches and the record of X1, given
// back when the graph has done its evaluations.
class EvaluatorState {
 public:
  EvaluatorState()
      : record_(Cells[kXRecord]),
        no_cell_(NoCellCheck),
        no_row_(NoRowCheck),
        flag_(ErrorFlag),
        code_(ErrorCode),
        text_(ErrorText) {}
  ~EvaluatorState() {
    Cells[kXRecord] = record_;
    NoCellCheck = no_cell_;
    NoRowCheck = no_row_;
    ErrorFlag = flag_;
    ErrorCode = code_;
    ErrorText = text_;
  }
  EvaluatorState(const EvaluatorState&) = delete;
  EvaluatorState& operator=(const EvaluatorState&) = delete;

 private:
  CellRecord record_;
  bool no_cell_, no_row_, flag_;
  std::int16_t code_;
  ShortString<40> text_;
};

// One evaluation of a translated formula at x; the caller keeps the state.
bool EvaluateAt(const ShortString<40>& translated, double x, double& y) {
  Real48 xv;
  if (!Real48::TryFromDouble(x, xv)) return false;
  Cells[kXRecord].Value = xv;
  SetUpEvaluator(translated.view(), true);
  Real48 result;
  Evaluate(result);
  if (ErrorFlag) return false;
  y = result.ToDouble();
  return std::isfinite(y);
}

// A curve's values, with the line's fit worked out once per drawing.
struct CurveSampler {
  const GraphCurve& curve;
  LineFit fit;
  bool At(double x, double& y) const {
    if (curve.kind == GraphCurveKind::kFitLine) {
      if (!fit.ok) return false;
      y = fit.slope * x + fit.intercept;
      return true;
    }
    return EvaluateAt(curve.translated, x, y);
  }
};

struct Mapping {
  PlotWindow w;
  double PixelX(double x) const {
    return kPlotLeft + (x - w.x_min) * (kPlotRight - kPlotLeft) / (w.x_max - w.x_min);
  }
  double PixelY(double y) const {
    return kPlotBottom - (y - w.y_min) * (kPlotBottom - kPlotTop) / (w.y_max - w.y_min);
  }
  double ValueX(int px) const {
    return w.x_min + (px - kPlotLeft) * (w.x_max - w.x_min) / (kPlotRight - kPlotLeft);
  }
};

int ClampY(double py) {
  return static_cast<int>(std::lround(std::clamp(py, double(kPlotTop), double(kPlotBottom))));
}

void DrawCurve(const CurveSampler& sampler, const Mapping& m, int color) {
  const double height = kPlotBottom - kPlotTop;
  const double tolerance = 2.0 * (m.w.y_max - m.w.y_min) / height;  // two pixels
  SetColor(color);
  bool have_prev = false;
  double prev_x = 0, prev_y = 0, prev_py = 0;
  for (int px = kPlotLeft; px <= kPlotRight; ++px) {
    double x = m.ValueX(px), y = 0;
    bool defined = sampler.At(x, y);
    double py = defined ? m.PixelY(y) : 0;
    if (defined && have_prev) {
      bool above = py < kPlotTop && prev_py < kPlotTop;
      bool below = py > kPlotBottom && prev_py > kPlotBottom;
      if (!above && !below) {
        bool joined = std::fabs(py - prev_py) <= height / 4;
        if (!joined) {
          double mid = 0;
          joined = sampler.At((x + prev_x) / 2, mid) && mid >= std::min(y, prev_y) - tolerance &&
                   mid <= std::max(y, prev_y) + tolerance;
        }
        bool inside = py >= kPlotTop && py <= kPlotBottom;
        bool prev_inside = prev_py >= kPlotTop && prev_py <= kPlotBottom;
        if (joined) {
          Line(px - 1, ClampY(prev_py), px, ClampY(py));
        } else if (inside != prev_inside) {
          // A pole beside a defined point: up or down to the edge, no further.
          int column = inside ? px : px - 1;
          double from = inside ? py : prev_py, to = inside ? prev_py : py;
          Line(column, ClampY(from), column, to < from ? kPlotTop : kPlotBottom);
        }
      }
    }
    have_prev = defined;
    prev_x = x;
    prev_y = y;
    prev_py = py;
  }
}

void DrawPoint(int x, int y) {
  SetColor(kPointColor);
  Line(x - 3, y - 3, x + 3, y + 3);
  Line(x - 3, y + 3, x + 3, y - 3);
  PutPixel(x, y, White);
}

std::string TickLabel(double value, double step) {
  if (std::fabs(value) < step * 1e-6) value = 0.0;
  return FormatFitted(value, 8);
}

// The tick loops go on while the tick lies in the window; a window far
// from 0 and narrower than the numbers' precision (1E30 to 1E30 + 1) gets
// no more than a few dozen ticks instead of a loop that never ends.
bool Tick(double k, double n, double step, double max) {
  return n < 40 && k * step <= max + step * 1e-9;
}

void DrawAxes(const Mapping& m, const GraphSettings& s) {
  const PlotWindow& w = m.w;
  SetTextStyle(DefaultFont, HorizDir, 1);
  const double x_step = NiceStep(w.x_max - w.x_min, 6);
  const double y_step = NiceStep(w.y_max - w.y_min, 6);
  // Ticks at whole multiples of the step inside the window, each with a
  // dotted line across the plot and its number outside.
  auto first = [](double min, double step) { return std::ceil(min / step - 1e-9); };
  SetLineStyle(DottedLn, 0, NormWidth);
  SetColor(DarkGray);
  for (double k = first(w.x_min, x_step), n = 0; Tick(k, n, x_step, w.x_max); k += 1, n += 1) {
    int px = static_cast<int>(std::lround(m.PixelX(k * x_step)));
    Line(px, kPlotTop, px, kPlotBottom);
  }
  for (double k = first(w.y_min, y_step), n = 0; Tick(k, n, y_step, w.y_max); k += 1, n += 1) {
    int py = static_cast<int>(std::lround(m.PixelY(k * y_step)));
    Line(kPlotLeft, py, kPlotRight, py);
  }
  SetLineStyle(SolidLn, 0, NormWidth);
  // The zero lines, where they fall inside.
  SetColor(LightGray);
  if (w.x_min < 0 && w.x_max > 0) {
    int px = static_cast<int>(std::lround(m.PixelX(0)));
    Line(px, kPlotTop, px, kPlotBottom);
  }
  if (w.y_min < 0 && w.y_max > 0) {
    int py = static_cast<int>(std::lround(m.PixelY(0)));
    Line(kPlotLeft, py, kPlotRight, py);
  }
  SetColor(White);
  Rectangle(kPlotLeft, kPlotTop, kPlotRight, kPlotBottom);
  SetColor(LightGray);
  SetTextJustify(CenterText, TopText);
  for (double k = first(w.x_min, x_step), n = 0; Tick(k, n, x_step, w.x_max); k += 1, n += 1) {
    int px = static_cast<int>(std::lround(m.PixelX(k * x_step)));
    Line(px, kPlotBottom, px, kPlotBottom + 3);
    OutTextXY(px, kPlotBottom + 6, TickLabel(k * x_step, x_step));
  }
  SetTextJustify(RightText, TopText);
  for (double k = first(w.y_min, y_step), n = 0; Tick(k, n, y_step, w.y_max); k += 1, n += 1) {
    int py = static_cast<int>(std::lround(m.PixelY(k * y_step)));
    Line(kPlotLeft - 3, py, kPlotLeft, py);
    OutTextXY(kPlotLeft - 6, py - 3, TickLabel(k * y_step, y_step));
  }
  // The titles of the two columns: x under its numbers, y over its axis.
  SetColor(Yellow);
  OutTextXY(kPlotRight, kPlotBottom + 18, AxisTitle(s.x_column));
  SetTextJustify(LeftText, TopText);
  OutTextXY(kPlotLeft - 40, kPlotTop - 12, AxisTitle(s.y_column));
  if (!s.automatic) {
    SetColor(DarkGray);
    SetTextJustify(RightText, TopText);
    OutTextXY(kPlotRight, kPlotTop - 12, "finestra fissata (F1, A: automatica)");
  }
  SetTextJustify(LeftText, TopText);
}

std::string FitText(const LineFit& fit, const GraphSettings& s) {
  if (!fit.ok) return "retta: servono almeno due punti con x diverse";
  const std::string x_unit = TitleUnit(SheetTitle(s.x_column));
  const std::string y_unit = TitleUnit(SheetTitle(s.y_column));
  std::string slope_unit = SlopeUnit(y_unit, x_unit);
  std::string text = "retta: pendenza " + FormatSignificant(fit.slope, 4);
  if (!slope_unit.empty()) text += " " + slope_unit;
  text += "   intercetta " + FormatSignificant(fit.intercept, 4);
  if (!y_unit.empty()) text += " " + y_unit;
  return text;
}

void DrawLegend(const GraphSettings& s, const LineFit& fit) {
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, TopText);
  int y = kPlotBottom + 32;
  for (int i = 0; i < kGraphFunctions; ++i) {
    const GraphCurve& c = s.curves[i];
    if (c.kind == GraphCurveKind::kNone) continue;
    SetColor(kCurveColors[i]);
    Line(24, y + 3, 40, y + 3);
    std::string text = c.kind == GraphCurveKind::kFitLine
                           ? FitText(fit, s)
                           : "f" + std::to_string(i + 1) + "(X) = " + std::string(c.text.view());
    OutTextXY(48, y, text.substr(0, 72));
    y += 13;
  }
}

bool PointsExtent(const Points& p, double& x_lo, double& x_hi, double& y_lo, double& y_hi) {
  if (p.n == 0) return false;
  x_lo = x_hi = p.x[0];
  y_lo = y_hi = p.y[0];
  for (int i = 1; i < p.n; ++i) {
    x_lo = std::min(x_lo, p.x[i]);
    x_hi = std::max(x_hi, p.x[i]);
    y_lo = std::min(y_lo, p.y[i]);
    y_hi = std::max(y_hi, p.y[i]);
  }
  return true;
}

bool IsLetterChoice(char c, int& column) {
  char up = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (up < 'A' || up >= 'A' + kSheetColumns) return false;
  column = up - 'A';
  return true;
}

std::string Trimmed(std::string_view text) {
  std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  std::size_t e = text.find_last_not_of(" \t");
  return std::string(text.substr(b, e - b + 1));
}

}  // namespace

GraphSettings& CurrentGraphSettings() {
  const SimSection* section = ShownSimSection();
  int n = section != nullptr && section->number >= 1 && section->number < kSections
              ? section->number
              : 0;
  if (!set_up[n]) {
    set_up[n] = true;
    settings[n] = GraphSettings{};
    if (section != nullptr) {
      settings[n].x_column = std::clamp(section->graph_x_column, 0, kSheetColumns - 1);
      settings[n].y_column = std::clamp(section->graph_y_column, 0, kSheetColumns - 1);
    }
  }
  return settings[n];
}

PlotWindow CurrentPlotWindow() {
  const GraphSettings& s = CurrentGraphSettings();
  if (!s.automatic) return {s.x_min, s.x_max, s.y_min, s.y_max};
  Points p = CollectPoints(s);
  double x_lo = 0, x_hi = 10, y_lo = 0, y_hi = 10;
  bool have_points = PointsExtent(p, x_lo, x_hi, y_lo, y_hi);
  if (!have_points) {
    // No data: x from 0 to 10, y around what the functions take there.
    bool any = false;
    EvaluatorState keep;
    LineFit fit = FitOf(p);
    for (const GraphCurve& c : s.curves) {
      if (c.kind == GraphCurveKind::kNone) continue;
      CurveSampler sampler{c, fit};
      for (int i = 0; i <= 100; ++i) {
        double y = 0;
        if (!sampler.At(i * 0.1, y)) continue;
        y_lo = any ? std::min(y_lo, y) : y;
        y_hi = any ? std::max(y_hi, y) : y;
        any = true;
      }
    }
    if (!any) y_lo = 0, y_hi = 10;
  }
  AxisRange x = NiceRange(x_lo, x_hi);
  AxisRange y = NiceRange(y_lo, y_hi);
  return {x.min, x.max, y.min, y.max};
}

void DrawGraph() {
  const GraphSettings& s = CurrentGraphSettings();
  const int max_x = GetMaxX();
  SetViewPort(0, 0, max_x, GetMaxY(), ClipOn);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetFillStyle(SolidFill, Black);
  Bar(12, 32, max_x - 12, GetMaxY() - 52);
  Mapping m{CurrentPlotWindow()};
  DrawAxes(m, s);
  Points p = CollectPoints(s);
  LineFit fit = FitOf(p);
  {
    EvaluatorState keep;
    for (int i = 0; i < kGraphFunctions; ++i) {
      if (s.curves[i].kind == GraphCurveKind::kNone) continue;
      DrawCurve(CurveSampler{s.curves[i], fit}, m, kCurveColors[i]);
    }
  }
  for (int i = 0; i < p.n; ++i) {
    double px = m.PixelX(p.x[i]), py = m.PixelY(p.y[i]);
    if (px < kPlotLeft || px > kPlotRight || py < kPlotTop || py > kPlotBottom) continue;
    DrawPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
  }
  DrawLegend(s, fit);
}

bool GraphCurveValue(const GraphCurve& curve, double x, double& y) {
  if (curve.kind == GraphCurveKind::kNone) return false;
  EvaluatorState keep;
  Points p = CollectPoints(CurrentGraphSettings());
  return CurveSampler{curve, FitOf(p)}.At(x, y);
}

std::string_view GraphMessage() {
  return message;
}

void ClearGraphCurves() {
  for (GraphCurve& c : CurrentGraphSettings().curves) c = GraphCurve{};
}

bool AddGraphCurve(std::string_view cp437) {
  message.clear();
  const std::string text = Trimmed(cp437);
  if (text.empty()) return false;
  GraphSettings& s = CurrentGraphSettings();
  GraphCurve* slot = nullptr;
  for (GraphCurve& c : s.curves)
    if (c.kind == GraphCurveKind::kNone) {
      slot = &c;
      break;
    }
  if (slot == nullptr) {
    message = "Al massimo quattro funzioni: Canc le cancella.";
    return false;
  }
  if (text == "R" || text == "r") {
    for (const GraphCurve& c : s.curves)
      if (c.kind == GraphCurveKind::kFitLine) {
        message = "La retta dei minimi quadrati è già disegnata."_cp437;
        return false;
      }
    slot->kind = GraphCurveKind::kFitLine;
    slot->text = "R";
    return true;
  }
  if (text.find('=') != std::string::npos) {
    message = "Scrivi solo l'espressione in X, senza \"=\" (per esempio X/2.5).";
    return false;
  }
  if (static_cast<int>(text.size()) > kMaxFormulaLength) {
    message = "Funzione troppo lunga: al massimo 39 caratteri.";
    return false;
  }
  // Numbers as the student writes them (8.98E-5, 2,5), in the evaluator's
  // form; X then becomes the cell X1.
  std::string numbers;
  if (!TranslateNumbers(text, numbers, message)) return false;
  EvaluatorState keep;
  ShortString<40> translated;
  TranslateFormula(ShortString<40>(numbers), translated);
  if (!ErrorFlag &&
      (numbers.size() > static_cast<std::size_t>(kMaxFormulaLength) || translated.Length() >= 40)) {
    message = "Funzione troppo lunga per il calcolo: accorciala.";
    return false;
  }
  if (ErrorFlag) {
    if (TokenKind == NoToken) {
      message = std::string(ErrorText.view());
    } else {
      message = "Nella funzione usa solo la variabile X: " + std::string(Token.view()) +
                " non si conosce.";
    }
    return false;
  }
  if (translated.Length() == 0) return false;
  // A formula that cannot be read fails at any X; one that is undefined
  // somewhere (LN(X), 1/X) only leaves gaps.
  double y = 0;
  if (!EvaluateAt(translated, 1.2345, y) && (ErrorCode == 2 || ErrorCode == 5)) {
    message = std::string(ErrorText.view());
    return false;
  }
  slot->kind = GraphCurveKind::kFormula;
  slot->text = text;
  slot->translated = translated;
  return true;
}

namespace {

// A dark grey screen with a black panel inset as the table screen has it.
void DrawPanelScreen() {
  int max_x = GetMaxX();
  int max_y = GetMaxY();
  SetFillStyle(SolidFill, DarkGray);
  Bar(0, 0, max_x, max_y);
  SetFillStyle(SolidFill, Black);
  Bar(10, 30, max_x - 10, max_y - 50);
  FramePanel(10, 30, static_cast<std::int16_t>(max_x - 10), static_cast<std::int16_t>(max_y - 50));
}

}  // namespace

void BeginGraphScreen() {
  ClearDevice();
  DrawPanelScreen();
}

void OpenGraphScreen() {
  DrawGraph();
}

namespace {

// F1: the window, four numbers one after the other, or A for automatic.
void AskWindow() {
  GraphSettings& s = CurrentGraphSettings();
  const PlotWindow now = CurrentPlotWindow();
  const char* prompts[4] = {"x min", "x max", "y min", "y max"};
  const double shown[4] = {now.x_min, now.x_max, now.y_min, now.y_max};
  double values[4];
  for (int i = 0; i < 4; ++i) {
    std::string line;
    // The line opens with the value in use selected: Enter keeps it, a
    // number typed replaces it.
    const std::string now = TypedForm(shown[i]);
    std::string prompt = std::string("Finestra (A: automatica): ") + prompts[i] + " = ";
    if (!ReadBarLine(prompt, now, 20, line)) return;
    std::string t = Trimmed(line);
    if (t.empty() || t == now) {
      values[i] = shown[i];
      continue;
    }
    if (t == "A" || t == "a") {
      s.automatic = true;
      return;
    }
    if (!ParseTypedNumber(t, values[i])) {
      message = "Non è un numero: la finestra resta com'era."_cp437;
      return;
    }
  }
  if (!(values[0] < values[1]) || !(values[2] < values[3])) {
    message = "Il minimo deve essere minore del massimo: la finestra resta com'era."_cp437;
    return;
  }
  s.automatic = false;
  s.x_min = values[0];
  s.x_max = values[1];
  s.y_min = values[2];
  s.y_max = values[3];
}

void AskColumns() {
  GraphSettings& s = CurrentGraphSettings();
  std::string now = {static_cast<char>('A' + s.x_column), static_cast<char>('A' + s.y_column)};
  std::string line;
  if (!ReadBarLine("Colonne da disegnare, X e Y (due lettere da A a J): ", now, 8, line)) return;
  int columns[2], found = 0;
  for (char c : line) {
    int column = 0;
    if (c == ' ' || c == ',' || c == ';') continue;
    if (!IsLetterChoice(c, column) || found == 2) {
      found = -1;
      break;
    }
    columns[found++] = column;
  }
  if (found != 2) {
    message = "Scrivi due lettere da A a J, per esempio AB.";
    return;
  }
  s.x_column = columns[0];
  s.y_column = columns[1];
}

std::string Reading(double value, int column) {
  std::string unit = TitleUnit(SheetTitle(column));
  return FormatSignificant(value, 5) + (unit.empty() ? "" : " " + unit);
}

void DrawCrossHair(int px, int py) {
  SetColor(White);
  SetLineStyle(DottedLn, 0, NormWidth);
  Line(kPlotLeft, py, kPlotRight, py);
  Line(px, kPlotTop, px, kPlotBottom);
  SetLineStyle(SolidLn, 0, NormWidth);
  Rectangle(px - 4, py - 4, px + 4, py + 4);
}

// F2: the cross-hair on the points (by increasing x) or along a curve;
// Left and Right move it, Up and Down change what it follows, C chooses the
// columns, Esc or F2 ends.
void RunCursor() {
  int follow = 0;  // 0: the points; 1 to 4: that curve
  int point = 0;
  double curve_x = 0;
  bool curve_x_set = false;
  for (;;) {
    GraphSettings& s = CurrentGraphSettings();
    Points p = CollectPoints(s);
    // The points in order of x.
    int order[kSheetRows];
    for (int i = 0; i < p.n; ++i) order[i] = i;
    std::sort(order, order + p.n, [&](int a, int b) { return p.x[a] < p.x[b]; });
    if (follow > 0 && s.curves[follow - 1].kind == GraphCurveKind::kNone) follow = 0;
    DrawGraph();
    const PlotWindow w = CurrentPlotWindow();
    Mapping m{w};
    std::string bar;
    if (follow == 0) {
      if (p.n == 0) {
        bar = "Nessun punto: la tabella non ha valori in queste colonne.";
      } else {
        point = std::clamp(point, 0, p.n - 1);
        int i = order[point];
        DrawCrossHair(static_cast<int>(std::lround(std::clamp(m.PixelX(p.x[i]), 0.0, 639.0))),
                      static_cast<int>(std::lround(std::clamp(m.PixelY(p.y[i]), 0.0, 479.0))));
        bar = "x = " + Reading(p.x[i], s.x_column) + "   y = " + Reading(p.y[i], s.y_column);
      }
    } else {
      if (!curve_x_set) curve_x = (w.x_min + w.x_max) / 2, curve_x_set = true;
      curve_x = std::clamp(curve_x, w.x_min, w.x_max);
      double y = 0;
      bar = "f" + std::to_string(follow) + ": x = " + Reading(curve_x, s.x_column);
      if (GraphCurveValue(s.curves[follow - 1], curve_x, y)) {
        bar += "   y = " + Reading(y, s.y_column);
        int py = static_cast<int>(std::lround(std::clamp(m.PixelY(y), -1.0, 480.0)));
        DrawCrossHair(static_cast<int>(std::lround(m.PixelX(curve_x))), py);
      } else {
        bar += "   non definita";
      }
    }
    bar += "   \x1B\x1A \x18\x19 C:colonne Esc";
    ShowBarText(bar, White);
    char key = ReadKey();
    if (key == 27) return;
    if (key == 'c' || key == 'C') {
      AskColumns();
      if (!message.empty()) {
        ShowBarText(message, LightRed);
        message.clear();
        if (ReadKey() == 0) ReadKey();
      }
      continue;
    }
    if (key != 0) continue;
    const auto scan = static_cast<std::uint8_t>(ReadKey());
    const double step = (w.x_max - w.x_min) / 100.0;
    if (scan == Scan::kF2) return;
    if (scan == Scan::kLeft) {
      if (follow == 0)
        --point;
      else
        curve_x -= step;
    } else if (scan == Scan::kRight) {
      if (follow == 0)
        ++point;
      else
        curve_x += step;
    } else if (scan == Scan::kUp || scan == Scan::kDown) {
      // The next (or previous) of: the points, then the curves drawn.
      for (int tries = 0; tries < kGraphFunctions + 1; ++tries) {
        follow = (follow + (scan == Scan::kUp ? 1 : kGraphFunctions)) % (kGraphFunctions + 1);
        if (follow == 0 || s.curves[follow - 1].kind != GraphCurveKind::kNone) break;
      }
    }
  }
}

}  // namespace

void RunGraphScreen() {
  bool shown = false;
  for (;;) {
    char key = ReadKey();
    if (shown) {
      RestoreBar(3);
      shown = false;
    }
    message.clear();
    if (key == 27) return;
    if (key != 0) continue;
    switch (static_cast<std::uint8_t>(ReadKey())) {
      case Scan::kF1:
        AskWindow();
        break;
      case Scan::kF2:
        RunCursor();
        break;
      case Scan::kF3: {
        std::string line;
        const std::string_view prompt = "f(X) (R: retta dei minimi quadrati) = ";
        if (ReadBarLine(prompt, "", BarLineRoom(prompt), line)) AddGraphCurve(line);
        break;
      }
      case Scan::kDel:
        ClearGraphCurves();
        break;
      default:
        continue;
    }
    DrawGraph();
    RestoreBar(3);
    if (!message.empty()) {
      ShowBarText(message, LightRed);
      shown = true;
    }
  }
}
