// The section S2: up to four fixed point charges on a square grid in
// centimetres and a test charge; the force of each fixed charge on the test
// charge drawn as an arrow, the resultant in yellow, and the panel on the
// right with each force, its distance and components, the resultant's size
// and direction, the field E = F / q0 and the potential V there. E shows
// the field as a grid of arrows, L its field lines.
//
// Keys: F2 asks which charge (1 to 4, 0 the test charge) and then its
// value and place; Tab or 0 to 4 only select one (it is marked), the
// arrows move the selected charge one grid step; F1 the test charge's
// mass; G switches the grid between -10..10 cm and -100..100 cm; E the
// field's arrows and L its lines, on and off; R records
// a row; T opens the table (the frame then acts as if "Tabella" had been
// chosen); Enter releases the test charge and, pressed again, puts it back;
// ESC back to the bar (a motion pauses and goes on at the next
// Simulazione).
//
// The forces and the resultant share one scale (the kit's arrow rule):
// linear where they fit, and then the forces laid head to tail, dotted,
// close on the resultant's tip; logarithmic where they do not, said by the
// scale bar. The released test charge moves under the
// resultant with the model's fixed step, kStepsPerFrame steps a frame,
// leaving a trail; the scene is drawn again whole each frame.
#include "course/modules/s2_field/view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "common/types/cp437_literal.h"
#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"
#include "course/modules/simkit/arrows.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/panel.h"
#include "course/modules/simkit/physics.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace s2 {
namespace {

constexpr ReadoutStyle kChargeStyle{4, ReadoutForm::kPrefix, true, false};
constexpr ReadoutStyle kForceStyle{4, ReadoutForm::kPrefix, false, false};
constexpr ReadoutStyle kComponentStyle{4, ReadoutForm::kPrefix, true, false};
constexpr ReadoutStyle kFieldStyle{7, ReadoutForm::kPower, false, true};
constexpr ReadoutStyle kAngleStyle{4, ReadoutForm::kPlain, false, false};

constexpr SimParam kWhich{
    "Quale carica: 1-4 le ferme, 0 quella di prova", "n", "", 0, 4, 1, kSimParamStyle};
constexpr SimParam kFixedCharge{
    "Carica ferma con il segno (0 la toglie)", "Q", "\xE6\x43", -1000, 1000, 0.001, kSimParamStyle};
constexpr SimParam kTestCharge{
    "Carica di prova con il segno", "q0", "\xE6\x43", -1000, 1000, 0.001, kSimParamStyle};
constexpr SimParam kNarrowX{"Posizione sulla griglia", "x", "cm", -10, 10, 1, kSimParamStyle};
constexpr SimParam kNarrowY{"Posizione sulla griglia", "y", "cm", -10, 10, 1, kSimParamStyle};
constexpr SimParam kWideX{"Posizione sulla griglia", "x", "cm", -100, 100, 10, kSimParamStyle};
constexpr SimParam kWideY{"Posizione sulla griglia", "y", "cm", -100, 100, 10, kSimParamStyle};
constexpr SimParam kMass{"Massa della carica di prova", "m", "g", 0.001, 1000, 1, kSimParamStyle};
constexpr double kTestChargeMin_uc = 1e-6;  // 1 pC: E = F / q0 needs a test charge

constexpr StudentSetup kDefaults{
    {{{true, -5, 0, 2}, {true, 5, 0, -2}, {false, 0, 5, 1}, {false, 0, -5, 1}}},
    {true, 0, 5, 0.01},
    1,
    false,
    0,
};
StudentSetup setup = kDefaults;

// The released test charge and its trail.
constexpr int kFrameMs = 40;
constexpr int kStepsPerFrame = 10;
constexpr int kMaxFrames = 1500;  // a minute: an oscillation that never ends is stopped
constexpr int kTrailLength = 512;
bool released = false;
Motion motion;
int frames = 0;
bool timed_out = false;
struct TrailPoint {
  double x_m, y_m;
};
std::array<TrailPoint, kTrailLength> trail{};
int trail_count = 0;

// The grid: kGridPx pixels a side around (kGridX, kGridY).
constexpr int kGridX = 202, kGridY = 214, kGridHalfPx = 170;
constexpr int kPanelX = 398;
constexpr double kMinArrowPx = 12, kLargestArrowPx = 120;
constexpr double kArrowMarginPx = 14;  // room for an arrow's label inside the grid
constexpr int kChargeColors[kMaxCharges] = {LightRed, LightMagenta, LightGreen, LightBlue};

const char* const kChargeNames[kMaxCharges] = {"Q1", "Q2", "Q3", "Q4"};

double HalfCm() {
  return setup.wide ? kWideX.max : kNarrowX.max;
}

double PxPerM() {
  return kGridHalfPx / (HalfCm() / 100);
}

// While the grid's view port clips the charges and the arrows, their
// coordinates are taken from its corner.
int origin_x = 0, origin_y = 0;

int ScreenX(double x_m) {
  return kGridX - origin_x +
         static_cast<int>(std::lround(std::clamp(x_m * PxPerM(), -9999.0, 9999.0)));
}

int ScreenY(double y_m) {
  return kGridY - origin_y -
         static_cast<int>(std::lround(std::clamp(y_m * PxPerM(), -9999.0, 9999.0)));
}

// A label's top moved to the row under its middle (y in the grid's view
// port while it is set): labels a row apart or on the same row, never
// closer, so that a terminal keeps each whole.
int LabelY(int y) {
  const int screen_y = std::clamp(y + origin_y + 4, 0, kGraphicsHeight - 1);
  return SimRowY(kTileRowOfY.row[screen_y]) - origin_y;
}

const SimParam& XParam() {
  return setup.wide ? kWideX : kNarrowX;
}

const SimParam& YParam() {
  return setup.wide ? kWideY : kNarrowY;
}

void PutBack() {
  released = false;
  motion = Motion{};
  frames = 0;
  timed_out = false;
  trail_count = 0;
}

int ChargeColor(double q) {
  return q >= 0 ? LightRed : LightCyan;
}

// The present forces at the test charge where the scene shows it.
struct Forces {
  std::array<Force, kMaxCharges> each;
  Resultant total;
  bool balanced;  // the resultant vanishes beside its parts
};

Forces PresentForces() {
  const Setup m = ModelSetup();
  Forces f{};
  double largest = 0;
  for (int i = 0; i < kMaxCharges; ++i) {
    f.each[i] = ForceOn(m, i);
    largest = std::max(largest, f.each[i].magnitude_n);
  }
  f.total = ResultantOn(m);
  f.balanced = !f.total.coincident && f.total.magnitude_n <= largest * 1e-9;
  return f;
}

void DrawGrid() {
  SetFillStyle(SolidFill, Black);
  Bar(kGridX - kGridHalfPx, kGridY - kGridHalfPx, kGridX + kGridHalfPx, kGridY + kGridHalfPx);
  for (int k = -10; k <= 10; ++k) {
    int p = kGridX + k * kGridHalfPx / 10, q = kGridY + k * kGridHalfPx / 10;
    SetColor(k == 0 ? DarkGray : (k % 5 == 0 ? DarkGray : Blue));
    Line(p, kGridY - kGridHalfPx, p, kGridY + kGridHalfPx);
    Line(kGridX - kGridHalfPx, q, kGridX + kGridHalfPx, q);
  }
  SetColor(LightGray);
  Line(kGridX - kGridHalfPx, kGridY, kGridX + kGridHalfPx, kGridY);
  Line(kGridX, kGridY - kGridHalfPx, kGridX, kGridY + kGridHalfPx);
  Rectangle(kGridX - kGridHalfPx, kGridY - kGridHalfPx, kGridX + kGridHalfPx, kGridY + kGridHalfPx);
  const int y = SimRowY(20);
  const std::string half = setup.wide ? "100" : "10";
  SimText(kGridX - kGridHalfPx - 4 * static_cast<int>(half.size() + 1), y, LightGray, "-" + half);
  SimText(kGridX - 4, y, LightGray, "0");
  SimText(kGridX + kGridHalfPx - 4 * static_cast<int>(half.size()), y, LightGray, half);
  SimText(kGridX + kGridHalfPx - 70, SimRowY(10), LightGray, "x [cm]");
  SimText(kGridX + 6, SimRowY(3), LightGray, "y [cm]");
}

// Labels placed so far in the grid's view port, so that no two overlap:
// each on a text row, between two x's.
struct PlacedLabel {
  int y, x1, x2;
};
constexpr int kMaxLabels = 16;
PlacedLabel labels[kMaxLabels];
int label_count = 0;

// Writes `text` at (x, y) of the view port, or on the nearest row above or
// below that is free at those x's, and notes where it went.
void PlaceLabel(int x, int y, int color, std::string_view text) {
  const int width = 8 * static_cast<int>(text.size());
  const int lo = 2, hi = 2 * kGridHalfPx - 2 - width;
  x = std::clamp(x, lo, std::max(lo, hi));
  const int base = LabelY(y);
  const int row_step = SimRowY(10) - SimRowY(9);
  for (int k = 0; k < 9; ++k) {
    const int shift = (k % 2 == 1 ? 1 : -1) * ((k + 1) / 2);
    const int at = base + shift * row_step;
    if (at < 2 || at > 2 * kGridHalfPx - 10) continue;
    bool free = true;
    for (int i = 0; i < label_count && free; ++i)
      free = labels[i].y != at || labels[i].x2 <= x || x + width <= labels[i].x1;
    if (!free) continue;
    if (label_count < kMaxLabels) labels[label_count++] = {at, x - 6, x + width + 6};
    SimText(x, at, color, text);
    return;
  }
}

void DrawCharges() {
  for (int i = 0; i < kMaxCharges; ++i) {
    const ChargeSlot& c = setup.fixed[i];
    if (!c.present) continue;
    int x = ScreenX(c.x_cm / 100), y = ScreenY(c.y_cm / 100);
    SimDisc(x, y, 6, ChargeColor(c.q_uc));
    SetTextJustify(CenterText, CenterText);
    SetColor(Black);
    OutTextXY(x, y + 1, c.q_uc >= 0 ? "+" : "-");
    SetTextJustify(LeftText, TopText);
    PlaceLabel(x + 8, y + 2, kChargeColors[i], kChargeNames[i]);
    if (setup.selected == i) {
      SetColor(Yellow);
      Rectangle(x - 9, y - 9, x + 9, y + 9);
    }
  }
}

// Whether the forces' arrows fit on the grid at a readable size (the
// shortest at least kShortestArrowPx): near its edge, with the forces
// pointing out, they would have to shrink to nothing.
constexpr double kShortestArrowPx = 6;
bool arrows_fit = true;

// The scale of the forces on q0: one for all of them and the resultant
// (linear where they fit, so that the parallelogram closes), shrunk alike
// where the longest would leave the grid.
ArrowScale ForceScale(const Forces& f, int x, int y) {
  double magnitudes[kMaxCharges + 1];
  int count = 0;
  for (const Force& each : f.each)
    if (each.magnitude_n > 0) magnitudes[count++] = each.magnitude_n;
  if (!f.balanced) magnitudes[count++] = f.total.magnitude_n;
  ArrowScale scale = ChooseArrowScale(magnitudes, count, kMinArrowPx, kLargestArrowPx);
  // Every point drawn: the tips, and (linear) the corners of the
  // parallelogram or the chain of the forces laid head to tail.
  double shrink = 1;
  auto fit = [&](double dx, double dy) {
    const double lo = kArrowMarginPx, hi = 2 * kGridHalfPx - kArrowMarginPx;
    auto room = [](double from, double d, double lo_, double hi_) {
      if (d > 1e-9) return (hi_ - from) / d;
      if (d < -1e-9) return (lo_ - from) / d;
      return 1e9;
    };
    shrink =
        std::min({shrink, std::max(0.0, room(x, dx, lo, hi)), std::max(0.0, room(y, dy, lo, hi))});
  };
  double chain_x = 0, chain_y = 0;
  for (const Force& each : f.each) {
    if (each.magnitude_n <= 0) continue;
    const double len = ArrowLength_px(scale, each.magnitude_n);
    const double dx = each.fx_n / each.magnitude_n * len, dy = -each.fy_n / each.magnitude_n * len;
    fit(dx, dy);
    if (!scale.logarithmic) {
      chain_x += dx;
      chain_y += dy;
      fit(chain_x, chain_y);
    }
  }
  if (!f.balanced) {
    const double len = ArrowLength_px(scale, f.total.magnitude_n);
    fit(f.total.fx_n / f.total.magnitude_n * len, -f.total.fy_n / f.total.magnitude_n * len);
  }
  double shortest = kLargestArrowPx;
  for (int i = 0; i < count; ++i)
    shortest = std::min(shortest, ArrowLength_px(scale, magnitudes[i]));
  arrows_fit = shrink * shortest >= kShortestArrowPx;
  return ShrunkScale(scale, shrink);
}

// An arrow's vector in the view port's pixels (y down).
void ArrowVector(const ArrowScale& scale, double fx, double fy, double magnitude, double& dx,
                 double& dy) {
  const double len = ArrowLength_px(scale, magnitude);
  dx = magnitude > 0 ? fx / magnitude * len : 0;
  dy = magnitude > 0 ? -fy / magnitude * len : 0;
}

ArrowScale shown_force_scale;  // for the panel's scale bar
bool force_scale_shown = false;

void DrawTestCharge(const Forces& f) {
  const Setup m = ModelSetup();
  int x = ScreenX(m.test.x_m), y = ScreenY(m.test.y_m);
  for (int k = 0; k < trail_count; ++k)
    PutPixel(ScreenX(trail[k].x_m), ScreenY(trail[k].y_m), DarkGray);
  force_scale_shown = false;
  const ArrowScale scale = ForceScale(f, x, y);
  if (!f.total.coincident && arrows_fit) {
    shown_force_scale = scale;
    force_scale_shown = true;
    // Linear: the forces laid head to tail, dotted, end on the
    // resultant's tip (with two, the parallelogram's two far sides).
    int present = 0;
    for (const Force& each : f.each) present += each.magnitude_n > 0;
    if (!scale.logarithmic && present >= 2 && !f.balanced) {
      SetLineStyle(DottedLn, 0, NormWidth);
      SetColor(LightGray);
      double cx = 0, cy = 0;
      int first = -1, second = -1;
      for (int i = 0; i < kMaxCharges; ++i) {
        const Force& each = f.each[i];
        if (each.magnitude_n <= 0) continue;
        double dx, dy;
        ArrowVector(scale, each.fx_n, each.fy_n, each.magnitude_n, dx, dy);
        if (first < 0) {
          first = i;
        } else {
          if (second < 0) second = i;
          Line(x + static_cast<int>(std::lround(cx)), y + static_cast<int>(std::lround(cy)),
               x + static_cast<int>(std::lround(cx + dx)),
               y + static_cast<int>(std::lround(cy + dy)));
        }
        cx += dx;
        cy += dy;
      }
      if (present == 2) {
        double ax, ay, bx, by;
        ArrowVector(scale, f.each[first].fx_n, f.each[first].fy_n, f.each[first].magnitude_n, ax,
                    ay);
        ArrowVector(scale, f.each[second].fx_n, f.each[second].fy_n, f.each[second].magnitude_n, bx,
                    by);
        Line(x + static_cast<int>(std::lround(bx)), y + static_cast<int>(std::lround(by)),
             x + static_cast<int>(std::lround(ax + bx)),
             y + static_cast<int>(std::lround(ay + by)));
      }
      SetLineStyle(SolidLn, 0, NormWidth);
    }
    for (int i = 0; i < kMaxCharges; ++i) {
      const Force& each = f.each[i];
      if (each.magnitude_n <= 0) continue;
      double dx, dy;
      ArrowVector(scale, each.fx_n, each.fy_n, each.magnitude_n, dx, dy);
      SimArrow(x, y, dx, dy, kChargeColors[i], each.magnitude_n);
      PlaceLabel(x + static_cast<int>(std::lround(dx)) + (dx >= 0 ? 3 : -19),
                 y + static_cast<int>(std::lround(dy)) - 4, kChargeColors[i],
                 std::string("F") + static_cast<char>('1' + i));
    }
    if (!f.balanced) {
      double dx, dy;
      ArrowVector(scale, f.total.fx_n, f.total.fy_n, f.total.magnitude_n, dx, dy);
      SetLineStyle(SolidLn, 0, ThickWidth);
      SimArrow(x, y, dx, dy, Yellow, f.total.magnitude_n);
      SetLineStyle(SolidLn, 0, NormWidth);
      PlaceLabel(x + static_cast<int>(std::lround(dx)) + (dx >= 0 ? 4 : -60),
                 y + static_cast<int>(std::lround(dy)) + 2, Yellow, "F su q0");
    }
  }
  SimDisc(x, y, 4, White);
  PlaceLabel(x - 26, y + 2, White, "q0");  // clear of the selection mark
  if (setup.selected == kTestSlot) {
    SetColor(Yellow);
    Rectangle(x - 7, y - 7, x + 7, y + 7);
  }
}

// The field as a grid of arrows: one in the middle of each square of the
// grid, all in one scale (kit's rule), centred on their point.
constexpr int kFieldCells = 10;
constexpr double kFieldMinPx = 4, kFieldMaxPx = 30;
ArrowScale shown_field_scale;

void DrawFieldGrid() {
  const Setup m = ModelSetup();
  const double cell_m = 2 * m.grid_half_m / kFieldCells;
  double magnitudes[kFieldCells * kFieldCells];
  Field fields[kFieldCells * kFieldCells];
  int count = 0;
  for (int i = 0; i < kFieldCells; ++i)
    for (int j = 0; j < kFieldCells; ++j) {
      const double px = -m.grid_half_m + (i + 0.5) * cell_m,
                   py = -m.grid_half_m + (j + 0.5) * cell_m;
      fields[count] = FieldAt(m, px, py);
      magnitudes[count] = fields[count].coincident ? 0 : fields[count].magnitude_n_c;
      ++count;
    }
  shown_field_scale = ChooseArrowScale(magnitudes, count, kFieldMinPx, kFieldMaxPx);
  for (int k = 0; k < count; ++k) {
    const Field& e = fields[k];
    if (e.coincident || !(e.magnitude_n_c > 0)) continue;
    const int i = k / kFieldCells, j = k % kFieldCells;
    const double cx = ScreenX(-m.grid_half_m + (i + 0.5) * cell_m);
    const double cy = ScreenY(-m.grid_half_m + (j + 0.5) * cell_m);
    double dx, dy;
    ArrowVector(shown_field_scale, e.ex_n_c, e.ey_n_c, e.magnitude_n_c, dx, dy);
    SimArrow(cx - dx / 2, cy - dy / 2, dx, dy, Cyan, e.magnitude_n_c);
  }
}

// Field lines: from each positive charge (from the negative ones when
// there is none), as many as its charge asks beside the largest (12 for
// it, at least 4), started round it and followed along E to a charge or
// the grid's edge; an arrowhead halfway shows E's direction.
constexpr int kMaxLinePoints = 1200;
void DrawFieldLines() {
  const Setup m = ModelSetup();
  double largest = 0;
  bool any_positive = false;
  for (const FixedCharge& c : m.fixed) {
    if (!c.present) continue;
    largest = std::max(largest, std::fabs(c.charge_c));
    any_positive = any_positive || c.charge_c > 0;
  }
  if (largest <= 0) return;
  static double xs[kMaxLinePoints], ys[kMaxLinePoints];
  const double step_m = m.grid_half_m / 60;
  const double start_m = m.grid_half_m / 25;
  SetColor(LightGray);
  for (const FixedCharge& c : m.fixed) {
    if (!c.present || (c.charge_c > 0) != any_positive) continue;
    const int lines =
        std::max(4, static_cast<int>(std::lround(12 * std::fabs(c.charge_c) / largest)));
    for (int k = 0; k < lines; ++k) {
      const double a = 2 * 3.14159265358979323846 * (k + 0.5) / lines;
      const int n = TraceFieldLine(m, c.x_m + start_m * std::cos(a), c.y_m + start_m * std::sin(a),
                                   any_positive, step_m, kMaxLinePoints, xs, ys);
      for (int p = 1; p < n; ++p)
        Line(ScreenX(xs[p - 1]), ScreenY(ys[p - 1]), ScreenX(xs[p]), ScreenY(ys[p]));
      if (n < 4) continue;
      // The arrowhead, along E at the line's middle.
      const int mid = n / 2;
      double dx = ScreenX(xs[mid + 1]) - ScreenX(xs[mid - 1]);
      double dy = ScreenY(ys[mid + 1]) - ScreenY(ys[mid - 1]);
      if (!any_positive) {
        dx = -dx;
        dy = -dy;
      }
      const double len = std::hypot(dx, dy);
      if (len <= 0) continue;
      const double ux = dx / len, uy = dy / len;
      const int tx = ScreenX(xs[mid]), ty = ScreenY(ys[mid]);
      for (double side : {-1.0, 1.0})
        Line(tx, ty, static_cast<int>(std::lround(tx - 6 * ux - 3 * uy * side)),
             static_cast<int>(std::lround(ty - 6 * uy + 3 * ux * side)));
    }
  }
}

// The panel's lines, one row each from the top: every line of text on a
// row of its own (SimRowY), so that a terminal showing the text as
// characters keeps each line whole.
void PanelLine(int& row, int color, const std::string& text, bool marked = false) {
  if (marked) SimText(kPanelX + 4, SimRowY(row), Yellow, "\x10");
  SimText(kPanelX + 14, SimRowY(row), color, text);
  ++row;
}

// A thin line between two rows of the panel, above `row`.
void PanelRule(int row) {
  SetColor(DarkGray);
  Line(kPanelX + 8, SimRowY(row) - 6, 624, SimRowY(row) - 6);
}

// The characters that fit on a line of the panel after the selection mark.
constexpr std::size_t kPanelChars = 27;
constexpr int kScaleRow = 18;  // the arrows' scale bar

std::string PlaceText(const ChargeSlot& c) {
  ReadoutStyle style{4, ReadoutForm::kPlain, false, true};
  return "(" + FormatQuantity(c.x_cm, "", style) + "; " + FormatQuantity(c.y_cm, "", style) + ")";
}

// A charge's line: its name, value and place. A place that would run past
// the panel (the moving test charge's, or one typed with many decimals) is
// rounded to a tenth of a centimetre, on the wide grid to a centimetre.
std::string ChargeLine(std::string_view name, const ChargeSlot& c) {
  std::string head =
      std::string(name) + " = " + FormatQuantity(c.q_uc * 1e-6, "C", kChargeStyle) + " ";
  std::string line = head + PlaceText(c);
  if (line.size() <= kPanelChars) return line;
  const double step = setup.wide ? 1.0 : 0.1;
  ChargeSlot rounded = c;
  rounded.x_cm = std::round(c.x_cm / step) * step;
  rounded.y_cm = std::round(c.y_cm / step) * step;
  // -0 would show its sign.
  if (rounded.x_cm == 0) rounded.x_cm = 0;
  if (rounded.y_cm == 0) rounded.y_cm = 0;
  return head + PlaceText(rounded);
}

void DrawPanel(const Forces& f) {
  SimPanel(kPanelX, 17, 632, 400);
  int row = 1;
  PanelLine(row, LightCyan, "Cariche (posto in cm)");
  int present = 0;
  for (int i = 0; i < kMaxCharges; ++i) {
    const ChargeSlot& c = setup.fixed[i];
    if (c.present) ++present;
    std::string text =
        c.present ? ChargeLine(kChargeNames[i], c) : std::string(kChargeNames[i]) + ": nessuna";
    PanelLine(row, c.present ? kChargeColors[i] : DarkGray, text, setup.selected == i);
  }
  const Setup m = ModelSetup();
  ChargeSlot shown{true, m.test.x_m * 100, m.test.y_m * 100, setup.test.q_uc};
  PanelLine(row, White, ChargeLine("q0", shown), setup.selected == kTestSlot);
  PanelLine(row, LightGray,
            "m = " + FormatQuantity(setup.test_mass_g, "g", kSimParamStyle) +
                (setup.wide ? "  griglia \xF1"
                              "1 m"
                            : "  griglia \xF1"
                              "10 cm"));
  PanelRule(row);
  // Each force with its distance; its components too while the panel has
  // the rows (two charges at most), else only in the scene, dotted.
  for (int i = 0; i < kMaxCharges; ++i) {
    if (!setup.fixed[i].present) continue;
    PanelLine(row, kChargeColors[i], ForceText(i));
    const std::string components = ComponentsText(i);
    if (present <= 2 && !components.empty()) PanelLine(row, kChargeColors[i], components);
  }
  PanelRule(row);
  PanelLine(row, Yellow, ResultantText());
  PanelLine(row, Yellow, DirectionText());
  // E with its direction where the line holds both.
  std::string field = FieldText();
  if (!f.total.coincident && !f.balanced) {
    std::string with =
        field + "  " + FormatQuantity(f.total.field_angle_deg, "", kAngleStyle) + "\xF8";
    if (with.size() <= kPanelChars) field = with;
  }
  PanelLine(row, LightGreen, field);
  PanelLine(row, LightGreen, PotentialText());
  if (released)
    PanelLine(row, LightGray,
              "t = " + FormatQuantity(motion.time_s, "s", {4}) +
                  (motion.stop == StopReason::kNone && !timed_out ? " (in moto)" : ""));
  else
    PanelLine(row, LightCyan, "q0 ferma: Invio la lascia");
  // What stopped the test charge, on the message line under the keys.
  const std::string stop = StopText();
  if (!stop.empty()) {
    SimText(16, kSimMessageY, kSimWarningColor, stop);
  } else if (!arrows_fit && !f.total.coincident) {
    SimText(16, kSimMessageY, kSimNoteColor,
            "Qui le frecce uscirebbero dalla griglia: le forze si leggono nel pannello.");
  }
  // The arrows' scale on the row above the formulas, where it is free:
  // the field's while its grid is shown, else the forces'.
  if (row <= kScaleRow) {
    if (setup.field_grid)
      SimArrowScaleBar(kPanelX + 14, SimRowY(kScaleRow), shown_field_scale, "N/C", Cyan);
    else if (force_scale_shown)
      SimArrowScaleBar(kPanelX + 14, SimRowY(kScaleRow), shown_force_scale, "N", Yellow);
  }
  SimText(kPanelX + 14, SimRowY(19), LightCyan, "F = k\xFAQ\xFAq0/r\xFD    E = F/q0");
  SimText(kPanelX + 14, SimRowY(20), LightGray,
          "k = 8.98\xFA"
          "10^9 N\xFAm\xFD/C\xFD");
}

void DrawKeys() {
  static constexpr std::string_view kLines[] = {
      "F2: carica, valore, posto   Tab/0-4: scegli   frecce: sposta   F1: massa q0",
      "G: griglia 10 cm/1 m  E: campo  L: linee di campo  R: Registra  T: Tabella",
  };
  // Two lines on the rows above the message line; Enter and ESC are in the
  // help line below and Enter also in the panel.
  SimKeyPanel(402, 440, SimOnRows(14, 21), kLines, 2);
}

void Draw() {
  SimClearScene();
  SimText(16, SimRowY(1), Yellow, "S2  La sovrapposizione delle forze");
  const Forces f = PresentForces();
  DrawGrid();
  origin_x = kGridX - kGridHalfPx;
  origin_y = kGridY - kGridHalfPx;
  SetViewPort(origin_x, origin_y, kGridX + kGridHalfPx, kGridY + kGridHalfPx, ClipOn);
  label_count = 0;
  if (setup.field_lines) DrawFieldLines();
  if (setup.field_grid) DrawFieldGrid();
  DrawCharges();
  DrawTestCharge(f);
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
  origin_x = origin_y = 0;
  DrawPanel(f);
  DrawKeys();
}

void AddTrail() {
  if (trail_count < kTrailLength) trail[trail_count++] = {motion.x_m, motion.y_m};
}

// One frame of the released test charge; false once it has stopped.
bool MotionFrame() {
  if (!released || motion.stop != StopReason::kNone) return false;
  const Setup m = ModelSetup();
  for (int k = 0; k < kStepsPerFrame && motion.stop == StopReason::kNone; ++k) Step(m, motion);
  AddTrail();
  if (++frames >= kMaxFrames && motion.stop == StopReason::kNone) timed_out = true;
  return motion.stop == StopReason::kNone && !timed_out;
}

bool Moving() {
  return released && motion.stop == StopReason::kNone && !timed_out;
}

// The set-up changed: the test charge goes back to its place.
void Changed() {
  PutBack();
}

ChargeSlot& Selected() {
  return setup.selected == kTestSlot ? setup.test : setup.fixed[setup.selected];
}

// F2: which charge, then its value and its place; ESC in any box keeps what
// was accepted before it. Returns a warning for the message line, if any.
std::string EditCharge() {
  double which = setup.selected == kTestSlot ? 0 : setup.selected + 1;
  if (!SimInputBox(kWhich, which)) return {};
  long n = std::lround(which);
  setup.selected = n == 0 ? kTestSlot : static_cast<int>(n - 1);
  Changed();
  Draw();
  ChargeSlot& c = Selected();
  const bool test = setup.selected == kTestSlot;
  // An empty slot has no value to show: the box says so.
  double q = c.present ? c.q_uc : 1;
  if (!SimInputBox(test ? kTestCharge : kFixedCharge, q, c.present)) return {};
  if (test && std::abs(q) < kTestChargeMin_uc)
    return "La carica di prova va da 1 pC a 1 mC in valore assoluto, con il segno.";
  if (!test && q == 0) {
    c.present = false;
    return {};
  }
  if (!test && std::abs(q) < kTestChargeMin_uc) return "Una carica ferma va da 1 pC a 1 mC.";
  c.q_uc = q;
  c.present = true;
  Draw();
  if (!SimInputBox(XParam(), c.x_cm)) return {};
  Draw();
  SimInputBox(YParam(), c.y_cm);
  return {};
}

std::string MoveSelected(double dx, double dy) {
  ChargeSlot& c = Selected();
  if (!c.present) return "Questa carica non c'\x8A: F2 le d\x85 un valore e un posto.";
  c.x_cm = SimStep(XParam(), c.x_cm, static_cast<int>(dx));
  c.y_cm = SimStep(YParam(), c.y_cm, static_cast<int>(dy));
  Changed();
  return {};
}

std::string SwitchGrid() {
  if (setup.wide) {
    auto outside = [](const ChargeSlot& c) {
      return c.present && (std::abs(c.x_cm) > kNarrowX.max || std::abs(c.y_cm) > kNarrowY.max);
    };
    bool any = outside(setup.test);
    for (const ChargeSlot& c : setup.fixed) any = any || outside(c);
    if (any)
      return "Una carica sta fuori da -10..10 cm: avvicinala prima di tornare alla griglia "
             "piccola.";
  }
  setup.wide = !setup.wide;
  Changed();
  return {};
}

std::string Release() {
  const Forces f = PresentForces();
  if (f.total.coincident) return "La carica di prova sta su una carica ferma: spostala.";
  if (f.balanced || f.total.magnitude_n == 0)
    return "Qui la forza totale \x8A nulla: la carica di prova resta ferma.";
  motion = Start(ModelSetup());
  released = true;
  frames = 0;
  timed_out = false;
  trail_count = 0;
  AddTrail();
  return {};
}

void Record() {
  const Setup m = ModelSetup();
  const Resultant r = ResultantOn(m);
  if (r.coincident) {
    SimMessage("Sulla carica ferma la forza non \x8A definita: niente da registrare.",
               kSimWarningColor);
    return;
  }
  // Seven columns (the test charge and its mass are on the scene); the
  // last three are the student's.
  double values[7] = {m.test.x_m, m.test.y_m,  r.magnitude_n, r.fx_n,
                      r.fy_n,     r.field_n_c, r.angle_deg};
  SimRecord(values, 7);
}

void Init() {
  setup = kDefaults;
  PutBack();
  SheetSetTitle(0, "x [m]");
  SheetSetTitle(1, "y [m]");
  SheetSetTitle(2, "F [N]");
  SheetSetTitle(3, "Fx [N]");
  SheetSetTitle(4, "Fy [N]");
  SheetSetTitle(5, "E [N/C]");
  SheetSetTitle(6, "dir [\xF8]");
}

void Run() {
  Draw();
  for (;;) {
    int key = Moving() ? SimFrameKey(kFrameMs) : SimWaitKey();
    if (key == 0) {
      MotionFrame();
      Draw();
      continue;
    }
    std::string note;
    int color = kSimWarningColor;
    switch (key) {
      case Key::kEsc:
        return;
      case 't':
      case 'T':
        SimRequestMenuItem('2');
        return;
      case Key::kEnter:
        if (released)
          PutBack();
        else
          note = Release();
        break;
      case 'r':
      case 'R':
        Draw();
        Record();
        continue;
      case Key::kTab:
        setup.selected = (setup.selected + 1) % (kTestSlot + 1);
        break;
      case '0':
        setup.selected = kTestSlot;
        break;
      case '1':
      case '2':
      case '3':
      case '4':
        setup.selected = key - '1';
        break;
      case 'g':
      case 'G':
        note = SwitchGrid();
        break;
      case 'e':
      case 'E':
        setup.field_grid = !setup.field_grid;
        break;
      case 'l':
      case 'L':
        setup.field_lines = !setup.field_lines;
        break;
      case kSimExtended + Scan::kF1:
        Draw();
        if (SimInputBox(kMass, setup.test_mass_g)) Changed();
        break;
      case kSimExtended + Scan::kF2:
        Draw();
        note = EditCharge();
        Changed();
        break;
      case kSimExtended + Scan::kRight:
      case kSimExtended + Scan::kLeft:
        // Every press of a run taken while q0 moves counts.
        note = MoveSelected(SimStepKey(key), 0);
        break;
      case kSimExtended + Scan::kUp:
        note = MoveSelected(0, 1);
        break;
      case kSimExtended + Scan::kDown:
        note = MoveSelected(0, -1);
        break;
      default:
        continue;
    }
    Draw();
    if (!note.empty()) SimMessage(note, color);
  }
}

// The sweep: the test charge at 15 points from its place to the grid's
// right edge at the same height (from the left edge when it stands on the
// right edge), the rest of the set-up as the student left it.
void Experiment(int first_row, int rows) {
  const Setup m = ModelSetup();
  const double half = m.grid_half_m;
  double x0 = m.test.x_m, x1 = half;
  if (x0 >= half - 1e-9) {
    x0 = -half;
    x1 = m.test.x_m;
  }
  // x in round steps along the test charge's row.
  const SimSweep sweep = SimRoundSweep(x0, x1, rows);
  const double y = m.test.y_m;
  for (int i = 0; i < sweep.count; ++i) {
    const int row = first_row + i;
    const double x = sweep.At(i);
    const Resultant r = ResultantAt(m, x, y, m.test.charge_c);
    SheetSetNumber(0, row, x);
    SheetSetNumber(1, row, y);
    if (r.coincident) {
      for (int column = 2; column <= 6; ++column) SheetClearCell(column, row);
    } else {
      SheetSetNumber(2, row, r.magnitude_n);
      SheetSetNumber(3, row, r.fx_n);
      SheetSetNumber(4, row, r.fy_n);
      SheetSetNumber(5, row, r.field_n_c);
      SheetSetNumber(6, row, r.angle_deg);
    }
  }
}

}  // namespace

const StudentSetup& CurrentSetup() {
  return setup;
}

Setup ModelSetup() {
  Setup m;
  for (int i = 0; i < kMaxCharges; ++i) {
    const ChargeSlot& c = setup.fixed[i];
    m.fixed[i] = {c.present, c.x_cm / 100, c.y_cm / 100, c.q_uc * 1e-6};
  }
  m.test = {setup.test.x_cm / 100, setup.test.y_cm / 100, setup.test.q_uc * 1e-6,
            setup.test_mass_g / 1000};
  if (released) {
    m.test.x_m = motion.x_m;
    m.test.y_m = motion.y_m;
  }
  m.grid_half_m = HalfCm() / 100;
  return m;
}

bool Released() {
  return released;
}

const Motion& CurrentMotion() {
  return motion;
}

std::string ForceText(int i) {
  const Force f = ForceOn(ModelSetup(), i);
  std::string name = std::string("F") + static_cast<char>('1' + i);
  if (f.coincident) return name + ": su " + kChargeNames[i] + ", non definita";
  return FormatReadout(name, f.magnitude_n, "N", kForceStyle) + "  " +
         FormatReadout("r", f.distance_m * 100, "cm", {4, ReadoutForm::kPlain});
}

std::string ComponentsText(int i) {
  const Force f = ForceOn(ModelSetup(), i);
  if (f.coincident) return {};
  return "  Fx=" + FormatQuantity(f.fx_n, "N", kComponentStyle) +
         " Fy=" + FormatQuantity(f.fy_n, "N", kComponentStyle);
}

std::string ResultantText() {
  const Forces f = PresentForces();
  if (f.total.coincident) return "F: non definita";
  return FormatReadout("F", f.balanced ? 0.0 : f.total.magnitude_n, "N", kForceStyle);
}

std::string DirectionText() {
  const Forces f = PresentForces();
  if (f.total.coincident || f.balanced) return "direzione: nessuna";
  return "direzione: " + FormatQuantity(f.total.angle_deg, "", kAngleStyle) + "\xF8";
}

std::string FieldText() {
  const Forces f = PresentForces();
  if (f.total.coincident) return "E: non definito";
  return FormatReadout("E", f.balanced ? 0.0 : f.total.field_n_c, "N/C", kFieldStyle);
}

std::string PotentialText() {
  const Setup m = ModelSetup();
  bool on_charge = false;
  const double v = PotentialAt(m, m.test.x_m, m.test.y_m, &on_charge);
  if (on_charge) return "V: non definito";
  // Where the charges' potentials cancel (to rounding) it is written 0.
  double sum = 0;
  for (const FixedCharge& c : m.fixed)
    if (c.present)
      sum += std::fabs(c.charge_c) / std::hypot(m.test.x_m - c.x_m, m.test.y_m - c.y_m);
  if (std::fabs(v) <= 1e-12 * physics::kCoulomb * sum) return "V = 0 V";
  return FormatReadout("V", v, "V", {5, ReadoutForm::kPower});
}

std::string StopText() {
  if (!released) return {};
  switch (motion.stop) {
    case StopReason::kReachedCharge:
      return std::string("La carica di prova ha raggiunto ") + kChargeNames[motion.reached] + ".";
    case StopReason::kLeftGrid:
      return "La carica di prova \x8A uscita dalla griglia.";
    case StopReason::kOnCharge:
      return "La carica di prova sta su una carica ferma.";
    case StopReason::kNone:
      break;
  }
  if (timed_out) return "Fermata dopo un minuto: oscilla senza uscire.";
  return {};
}

}  // namespace s2

const SimSection kSimSection2{
    2, {}, s2::Init, s2::Draw, s2::Run, s2::Experiment, 0, 2,
};
