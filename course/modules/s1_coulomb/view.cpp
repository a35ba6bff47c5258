// The section S1: two small charged spheres hanging on insulating threads
// from one support (or, after F5, lying on an insulating table), the
// Coulomb force on each drawn with its sign beside the weight, and the
// panel on the right with the distance, the force, m·g, the threads' angle
// and tan α beside F/(m·g).
//
// Keys: F1 the two masses, F2 the two charges with their sign, L the
// threads' length, D the distance (between the suspension points, or
// between the spheres on the table), Left/Right and PgUp/PgDn step that
// distance, M air or water, +/- zoom, F5 pendulums or table, R records a
// row, Enter lets the pendulums go and, pressed again, hangs them back;
// ESC back to the bar (a swing pauses and goes on at the next Simulazione).
//
// The arrows follow the kit's rule (simkit/arrows.h): on the pendulums F
// and m·g share one scale, linear where they fit (the triangle of
// tan α = F/(m·g) closes), each F on its sphere's outer side; on the table
// one fixed logarithmic scale, so that F's arrow grows with F at every
// setting. A picture that would leave the scene (a zoom too strong, a
// swing over the horizontal after a contact) is not drawn: the scene says
// why, and a swing stops there.
//
// The swing is the model's fixed-step integration: each frame of kFrameMs
// advances the model by as much simulated time (real time), at most
// kMaxStepsPerFrame steps; the scene is drawn again whole each frame. Once
// the spheres are at rest the loop waits for a key.
#include "course/modules/s1_coulomb/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/types/cp437_literal.h"
#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"
#include "course/modules/simkit/arrows.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/panel.h"
#include "course/modules/simkit/physics.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace s1 {
namespace {

constexpr ReadoutStyle kChargeStyle{4, ReadoutForm::kPrefix, true, false};
constexpr ReadoutStyle kForceStyle{5, ReadoutForm::kPrefix, true, false};
constexpr SimParam kMass1{"Massa della sferetta 1", "m1", "g", 1, 50, 1, kSimParamStyle};
constexpr SimParam kMass2{"Massa della sferetta 2", "m2", "g", 1, 50, 1, kSimParamStyle};
// The charges are typed in µC with their sign; their size is checked
// apart (1 nC to 1 mC), since the range of a SimParam cannot leave out 0.
constexpr SimParam kCharge1{"Carica 1 con il segno", "q1", "\xE6\x43", -1000, 1000, 0.001,
                            kSimParamStyle};
constexpr SimParam kCharge2{"Carica 2 con il segno", "q2", "\xE6\x43", -1000, 1000, 0.001,
                            kSimParamStyle};
constexpr SimParam kThread{"Lunghezza dei fili", "L", "m", 0.1, 1, 0.05, kSimParamStyle};
constexpr SimParam kGap{"Distanza dei punti di sospensione", "s", "cm", 0, 50, 1, kSimParamStyle};
constexpr SimParam kTableDistance{"Distanza fra le sferette", "r", "cm", 1, 100, 1, kSimParamStyle};
constexpr double kChargeMin_uc = 0.001;

constexpr StudentSetup kDefaults{Arrangement::kPendulums, 10, 10, 0.1, 0.1, 0.5, false, 4, 10, 0};
StudentSetup setup = kDefaults;
State state;
Swing swing = Swing::kHanging;
bool slowed = false;  // the last frame could not keep up with real time

constexpr int kFrameMs = 40;
constexpr int kMaxStepsPerFrame = 4000;
constexpr int kMaxTailSteps = 50000;  // the unseen end of a swing, in one frame
constexpr int kZoomFactors[] = {1, 2, 4, 8, 16};
constexpr int kZoomCount = 5;

// The scene's view port (screen coordinates) and, inside it, where the
// spheres hang at rest and where the table stands.
constexpr int kSceneX1 = 1, kSceneY1 = 32, kSceneX2 = 403, kSceneY2 = 400;
constexpr int kAnchorX = 201, kAnchorY = 256;
constexpr int kPendulumPx = 198;                 // the threads' length at zoom 1
constexpr int kTableY = TileTop(17) - kSceneY1;  // the table's top on a row's edge
constexpr int kTablePxPerM = 360;
constexpr int kArrowPx = 80;  // the larger of F and m·g
constexpr int kPanelX = 408;

// Every line of text stands on a row of its own (SimRowY), so that a
// terminal showing the text as characters keeps each line whole. The
// scene's labels follow the spheres and arrows: they take the row under
// their place, between the scene's header lines and its last row.
constexpr int kFirstLabelRow = 4, kLastSceneRow = 20;

// The row (of the 25) under a y of the scene's view port.
int RowAt(int scene_y) {
  return kTileRowOfY.row[std::clamp(scene_y + kSceneY1, 0, kGraphicsHeight - 1)];
}

// The first row whose text lies wholly below a y of the view port, and
// the last whose text lies wholly above it.
int RowBelow(int scene_y) {
  int row = RowAt(scene_y);
  return SimRowY(row) - kSceneY1 < scene_y ? row + 1 : row;
}

int RowAbove(int scene_y) {
  int row = RowAt(scene_y);
  return SimRowY(row) - kSceneY1 + 8 > scene_y ? row - 1 : row;
}

// The top of a line of text on a row, in the scene's view port.
int SceneRowY(int row) {
  return SimRowY(std::clamp(row, kFirstLabelRow, kLastSceneRow)) - kSceneY1;
}

double Charge_c(double uc) {
  return uc * 1e-6;
}

void Reset() {
  state = Start(ModelSetup());
  swing = Swing::kHanging;
  slowed = false;
}

int Zoom() {
  return kZoomFactors[std::clamp(setup.zoom, 0, kZoomCount - 1)];
}

double PendulumScale() {
  return Zoom() * kPendulumPx / setup.thread_m;
}

double TableScale() {
  return std::min(double(kTablePxPerM * Zoom()), kTablePxPerM / (setup.table_cm / 100));
}

int Round(double v) {
  return static_cast<int>(std::lround(std::clamp(v, -30000.0, 30000.0)));
}

int ChargeColor(double q) {
  return q >= 0 ? LightRed : LightCyan;
}

void SceneText(int x, int y, int color, std::string_view cp437) {
  SimText(x, y, color, cp437);
}

std::string ChargeText(int sphere, double q_c) {
  return FormatReadout(sphere == 0 ? "q1" : "q2", q_c, "C", kChargeStyle);
}

// A sphere with its charge: the sign inside when it is big enough; the
// charge written on the outer side, on the row `label_row`.
void Sphere(int sphere, int x, int y, int r, double q_c, int label_row) {
  SimDisc(x, y, r, ChargeColor(q_c));
  if (r >= 6) {
    SetTextJustify(CenterText, CenterText);
    SetColor(Black);
    OutTextXY(x, y + 1, q_c >= 0 ? "+" : "-");
    SetTextJustify(LeftText, TopText);
  }
  std::string label = ChargeText(sphere, q_c);
  // On the sphere's outer side; where that leaves the scene (zoomed in),
  // on the inner side, towards the other sphere.
  const int width = 8 * static_cast<int>(label.size());
  const int left = x - r - 6 - width, right = x + r + 6;
  const int scene_width = kSceneX2 - kSceneX1;
  int label_x = sphere == 0 ? left : right;
  if (label_x < 2 || label_x + width > scene_width - 2) label_x = sphere == 0 ? right : left;
  SceneText(label_x, SceneRowY(label_row), ChargeColor(q_c), label);
}

// A scale bar of 1 or 10 cm at the bottom left of the scene.
void ScaleBar(double px_per_m) {
  double cm = px_per_m / 100;
  const char* text = "1 cm";
  if (cm < 20) {
    cm *= 10;
    text = "10 cm";
  }
  int x = 12, y = SceneRowY(kLastSceneRow) + 4;
  SetColor(LightGray);
  Line(x, y, x + Round(cm), y);
  Line(x, y - 3, x, y + 3);
  Line(x + Round(cm), y - 3, x + Round(cm), y + 3);
  SceneText(x + Round(cm) + 6, y - 4, LightGray, text);
}

// The scene's two top lines: the zoom and the medium with its εr, and how
// the arrows are drawn.
void SceneHeader(std::string_view arrows) {
  SceneText(12, SimRowY(2) - kSceneY1, LightGray,
            "zoom " + std::to_string(Zoom()) + "x" +
                (setup.water ? "   in acqua, \xEEr = 80" : "   in aria, \xEEr = 1"));
  if (!arrows.empty()) SceneText(12, SimRowY(3) - kSceneY1, DarkGray, arrows);
}

// The scene's view port, its own coordinates: what must stay inside it.
constexpr double kInsideX1 = 2, kInsideY1 = 2, kInsideX2 = kSceneX2 - kSceneX1 - 2,
                 kInsideY2 = kSceneY2 - kSceneY1 - 2;
constexpr double kShortestArrowPx = 6;

bool Inside(double x, double y) {
  return x >= kInsideX1 && x <= kInsideX2 && y >= kInsideY1 && y <= kInsideY2;
}

// How far an arrow from (x, y) along (ux, uy) may run inside the view port.
double Room(double x, double y, double ux, double uy) {
  double room = 1e9;
  if (ux > 1e-9) room = std::min(room, (kInsideX2 - x) / ux);
  if (ux < -1e-9) room = std::min(room, (kInsideX1 - x) / ux);
  if (uy > 1e-9) room = std::min(room, (kInsideY2 - y) / uy);
  if (uy < -1e-9) room = std::min(room, (kInsideY1 - y) / uy);
  return std::max(room, 0.0);
}

// The pendulums' picture, worked out before anything is drawn: the spheres'
// centres on the screen and each force's arrow, F and m·g in one scale (the
// kit's arrow rule), each on its own sphere. F lies on the sphere's outer
// side: repelling, it starts at the sphere and points away from the other;
// attracting, it points at the other and ends at the sphere, so that two
// attracting arrows never cross. `fits` says whether all of it stays in
// the view port with the threads no higher than the support.
struct PendulumPicture {
  double x[2], y[2];
  int radius;
  ArrowScale scale;
  double force_from[2][2], force_d[2][2];  // tail and vector of F on each
  double weight_px[2];
  bool fits;
};

PendulumPicture Picture(const Setup& m, const Readouts& r) {
  PendulumPicture pic{};
  const double scale = PendulumScale();
  pic.radius = std::max(3, Round(m.radius_m * scale));
  for (int i = 0; i < 2; ++i) {
    const Point c = SphereCentre(m, state, i);
    pic.x[i] = kAnchorX + c.x_m * scale;
    pic.y[i] = kAnchorY - (c.y_m + m.thread_m) * scale;
  }
  const double magnitudes[3] = {r.force_n, r.weight_n[0], r.weight_n[1]};
  pic.scale = ChooseArrowScale(magnitudes, 3, 8, kArrowPx);
  // Spheres inside, threads not above the support.
  const double support_y = kAnchorY - m.thread_m * scale;
  pic.fits = true;
  for (int i = 0; i < 2; ++i) {
    pic.fits = pic.fits && Inside(pic.x[i] - pic.radius, pic.y[i] - pic.radius) &&
               Inside(pic.x[i] + pic.radius, pic.y[i] + pic.radius) && pic.y[i] > support_y &&
               std::fabs(state.theta_rad[i]) < 1.5707963267948966;
  }
  // The arrows, shrunk alike where one would leave the view port.
  double shrink = 1;
  double ux[2] = {0, 0}, uy[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const int j = 1 - i;
    const double dx = pic.x[i] - pic.x[j], dy = pic.y[i] - pic.y[j];
    const double len = std::hypot(dx, dy);
    if (len > 0) {
      ux[i] = dx / len;  // away from the other sphere
      uy[i] = dy / len;
    }
    const double w = ArrowLength_px(pic.scale, r.weight_n[i]);
    if (w > 0) shrink = std::min(shrink, Room(pic.x[i], pic.y[i] + pic.radius, 0, 1) / w);
    const double f = ArrowLength_px(pic.scale, r.force_n);
    if (f > 0 && len > 0)
      shrink = std::min(
          shrink,
          Room(pic.x[i] + ux[i] * pic.radius, pic.y[i] + uy[i] * pic.radius, ux[i], uy[i]) / f);
  }
  pic.scale = ShrunkScale(pic.scale, shrink);
  for (int i = 0; i < 2; ++i) {
    pic.weight_px[i] = ArrowLength_px(pic.scale, r.weight_n[i]);
    const double f = ArrowLength_px(pic.scale, r.force_n);
    const double near_x = pic.x[i] + ux[i] * pic.radius, near_y = pic.y[i] + uy[i] * pic.radius;
    if (r.force_n >= 0) {  // repelling: from the sphere, away
      pic.force_from[i][0] = near_x;
      pic.force_from[i][1] = near_y;
      pic.force_d[i][0] = ux[i] * f;
      pic.force_d[i][1] = uy[i] * f;
    } else {  // attracting: towards the other, ending at the sphere
      pic.force_from[i][0] = near_x + ux[i] * f;
      pic.force_from[i][1] = near_y + uy[i] * f;
      pic.force_d[i][0] = -ux[i] * f;
      pic.force_d[i][1] = -uy[i] * f;
    }
    const double shortest = std::min(pic.weight_px[i], r.force_n != 0 ? f : pic.weight_px[i]);
    pic.fits = pic.fits && shortest >= kShortestArrowPx - 1e-9;
  }
  return pic;
}

// Where the picture cannot stay in the scene, the scene says why instead.
void SayBeyondScene(bool touched) {
  const int x = 40;
  int row = 9;
  SceneText(x, SceneRowY(row++), kSimWarningColor, "Le sferette uscirebbero dalla scena:");
  if (touched && swing == Swing::kStopped) {
    SceneText(x, SceneRowY(row++), kSimWarningColor, "dopo il contatto le cariche uguali");
    SceneText(x, SceneRowY(row++), kSimWarningColor, "le spingono oltre l'orizzontale, dove");
    SceneText(x, SceneRowY(row++), kSimWarningColor, "i fili non le reggerebbero tese.");
  } else {
    SceneText(x, SceneRowY(row++), kSimWarningColor, "riduci lo zoom (-) o la distanza (D).");
  }
  SceneText(x, SceneRowY(row + 1), LightGray, "Invio: di nuovo appese e ferme.");
}

void DrawPendulums() {
  const Setup m = ModelSetup();
  const double scale = PendulumScale();
  auto sx = [&](double x) { return kAnchorX + x * scale; };
  auto sy = [&](double y) { return kAnchorY - (y + m.thread_m) * scale; };
  const Readouts r = Read(m, state);
  const PendulumPicture pic = Picture(m, r);
  if (setup.water) {
    SetFillStyle(SolidFill, Blue);
    Bar(0, Round(std::max(sy(0), 0.0)) + 4, kSceneX2 - kSceneX1, kSceneY2 - kSceneY1);
  }
  // The support: a hatched beam over both suspension points.
  double left = sx(-m.support_gap_m / 2) - 40, right = sx(m.support_gap_m / 2) + 40;
  int top = Round(sy(0));
  SetFillStyle(SolidFill, Brown);
  Bar(Round(left), top - 6, Round(right), top);
  SetColor(DarkGray);
  for (double x = left; x < right; x += 8) Line(Round(x), top - 6, Round(x + 6), top);
  if (!pic.fits) {
    SayBeyondScene(state.contacts > 0);
    SceneHeader("");
    return;
  }
  // The threads: white in water, where grey would not stand out on blue.
  const int thread_color = setup.water ? White : LightGray;
  for (int i = 0; i < 2; ++i) {
    double pivot = (i == 0 ? -0.5 : 0.5) * m.support_gap_m;
    SetColor(thread_color);
    Line(Round(sx(pivot)), top, Round(pic.x[i]), Round(pic.y[i]));
  }
  for (int i = 0; i < 2; ++i) {
    const double x = pic.x[i], y = pic.y[i];
    // The charge on the row under the sphere; the weight's label by its
    // arrow's tip and the force's above, each on a row of its own.
    const int charge_row = RowBelow(Round(y) + pic.radius + 1);
    Sphere(i, Round(x), Round(y), pic.radius, state.charge_c[i], charge_row);
    SimArrow(x, y + pic.radius, 0, pic.weight_px[i], LightGreen, r.weight_n[i]);
    // Each label outside its own arrow, so that two spheres hanging close
    // together keep theirs apart.
    const int weight_row =
        std::max(RowAt(Round(y + pic.radius + pic.weight_px[i]) - 2), charge_row + 1);
    SceneText(i == 0 ? Round(x) - 36 : Round(x) + 4, SceneRowY(weight_row), LightGreen,
              i == 0 ? "m1\xFAg" : "m2\xFAg");
    if (r.force_n == 0) continue;
    SimArrow(pic.force_from[i][0], pic.force_from[i][1], pic.force_d[i][0], pic.force_d[i][1],
             Yellow, r.force_n);
    // The label over the arrow's outer end, on the row above the sphere's.
    const double outer_x =
        r.force_n > 0 ? pic.force_from[i][0] + pic.force_d[i][0] : pic.force_from[i][0];
    const double outer_y =
        r.force_n > 0 ? pic.force_from[i][1] + pic.force_d[i][1] : pic.force_from[i][1];
    const std::string label = i == 0 ? "F su q1" : "F su q2";
    const int width = 8 * static_cast<int>(label.size());
    const int label_x = std::clamp(i == 0 ? Round(outer_x) - width + 8 : Round(outer_x) - 8, 2,
                                   kSceneX2 - kSceneX1 - 2 - width);
    const int row =
        std::min(RowAbove(Round(std::min(outer_y, y - pic.radius)) - 1), charge_row - 1);
    SceneText(label_x, SceneRowY(row), Yellow, label);
  }
  ScaleBar(scale);
  SceneHeader("");
  // F and m·g in one scale, said with a bar on the header's second line.
  SimArrowScaleBar(12, SimRowY(3) - kSceneY1, pic.scale, "N", LightGray);
  SceneText(12 + 250, SimRowY(3) - kSceneY1, DarkGray, "F e m\xFAg");
}

// The table's arrows: one fixed logarithmic scale for every setting (the
// force's arrows grow with F wherever it is set), 7 pixels for each factor
// of ten from 6 pixels at 1 nN up to 125.
const ArrowScale kTableArrows = FixedLogScale(1e-9, 7, 6, 125);

void DrawTable() {
  const Setup m = ModelSetup();
  const double d = setup.table_cm / 100;
  const double force = TableForce_n(m, d);
  const double arrow_px = ArrowLength_px(kTableArrows, force);
  // The spheres close enough to the middle that each arrow, on its
  // sphere's outer side, stays in the scene.
  double scale =
      std::min(TableScale(), 2 * (kAnchorX - kInsideX1 - 4 - std::max(arrow_px, 30.0)) / d);
  int radius = std::max(3, Round(m.radius_m * scale));
  // The zoomed spheres' own size taken off as well.
  scale = std::min(scale, 2 * (kAnchorX - kInsideX1 - 4 - radius - std::max(arrow_px, 30.0)) / d);
  radius = std::max(3, Round(m.radius_m * scale));
  if (setup.water) {
    SetFillStyle(SolidFill, Blue);
    Bar(0, 40, kSceneX2 - kSceneX1, kSceneY2 - kSceneY1);
  }
  SetFillStyle(SolidFill, Brown);
  Bar(10, kTableY, kSceneX2 - kSceneX1 - 10, kTableY + 10);
  Bar(30, kTableY + 10, 38, kTableY + 60);
  Bar(kSceneX2 - kSceneX1 - 38, kTableY + 10, kSceneX2 - kSceneX1 - 30, kTableY + 60);
  SceneText(140, SimRowY(18) - kSceneY1, LightGray, "tavolo isolante");
  double x[2] = {kAnchorX - d / 2 * scale, kAnchorX + d / 2 * scale};
  int y = kTableY - radius - 1;
  // Above the spheres, a row each from the bottom up: the forces' labels
  // (the arrows lie on the table, beside their spheres), the charges, what
  // kind of force.
  const int force_row = RowAbove(y - radius - 4);
  for (int i = 0; i < 2; ++i)
    Sphere(i, Round(x[i]), y, radius, i == 0 ? m.charge1_c : m.charge2_c, force_row - 1);
  // The distance between the centres, under the table's top.
  SetColor(White);
  int ry = SimRowY(19) - kSceneY1 + 6;
  Line(Round(x[0]), ry, Round(x[1]), ry);
  Line(Round(x[0]), ry - 4, Round(x[0]), ry + 4);
  Line(Round(x[1]), ry - 4, Round(x[1]), ry + 4);
  std::string rtext = FormatReadout("r", setup.table_cm, "cm", {4, ReadoutForm::kPlain});
  SceneText(kAnchorX - 4 * static_cast<int>(rtext.size()), SceneRowY(20), White, rtext);
  // Each force on its sphere's outer side: repelling, from the sphere
  // outwards; attracting, towards the other sphere and ending at its own.
  if (force != 0) {
    for (int i = 0; i < 2; ++i) {
      const double out = i == 0 ? -1.0 : 1.0;  // away from the other sphere
      const double edge = x[i] + out * radius;
      if (force > 0)
        SimArrow(edge, y, out * arrow_px, 0, Yellow, force);
      else
        SimArrow(edge + out * arrow_px, y, -out * arrow_px, 0, Yellow, force);
      const std::string label = i == 0 ? "F su q1" : "F su q2";
      const int width = 8 * static_cast<int>(label.size());
      const int label_x = i == 0 ? std::max(2, Round(x[i]) - width) : Round(x[i]);
      SceneText(label_x, SceneRowY(force_row), Yellow, label);
    }
    std::string kind = "forza " + std::string(ForceKind(force));
    SceneText(kAnchorX - 4 * static_cast<int>(kind.size()), SceneRowY(force_row - 2), Yellow, kind);
  }
  ScaleBar(scale);
  SceneHeader("");
  if (force != 0) {
    SimArrowScaleBar(12, SimRowY(3) - kSceneY1, kTableArrows, "N", LightGray);
    SceneText(12 + 170, SimRowY(3) - kSceneY1, DarkGray, "6 px per 1 nN");
  }
}

// The panel's lines, one row each from the top (see SceneRowY).
void PanelLine(int& row, int color, const std::string& text) {
  SimText(kPanelX + 8, SimRowY(row), color, text);
  ++row;
}

void DrawPanel() {
  SimPanel(kPanelX, 17, 632, 400);
  int row = 1;
  const bool table = setup.arrangement == Arrangement::kTable;
  const Setup m = ModelSetup();
  PanelLine(row, LightCyan, table ? "Sferette sul tavolo" : "Pendolini appesi");
  double q1 = table ? m.charge1_c : state.charge_c[0];
  double q2 = table ? m.charge2_c : state.charge_c[1];
  PanelLine(row, White, ChargeText(0, q1));
  PanelLine(row, White, ChargeText(1, q2));
  PanelLine(row, White,
            SimParamText(kMass1, setup.mass1_g) + "  " + SimParamText(kMass2, setup.mass2_g));
  if (!table)
    PanelLine(row, White,
              SimParamText(kThread, setup.thread_m) + "  " + SimParamText(kGap, setup.gap_cm));
  // The medium and its εr stand in the scene's header line.
  SetColor(DarkGray);
  Line(kPanelX + 8, SimRowY(row) - 6, 624, SimRowY(row) - 6);
  PanelLine(row, LightGreen, DistanceCmText() + DistanceMText());
  // The force, and after it in yellow what kind it is.
  const std::string force = ForceText();
  SimText(kPanelX + 8, SimRowY(row), LightGreen, force);
  SimText(kPanelX + 8 + 8 * static_cast<int>(force.size() + 2), SimRowY(row), Yellow,
          ForceKindText());
  ++row;
  if (!table) {
    const Readouts r = Read(m, state);
    for (int i = 0; i < 2; ++i)
      PanelLine(row, LightGreen,
                FormatReadout(i == 0 ? "m1\xFAg" : "m2\xFAg", r.weight_n[i], "N", {4}));
    PanelLine(row, LightGreen, AlphaText(0) + " " + AlphaText(1));
    // tan α beside F/(m·g) for each sphere, in columns: at rest they read
    // alike.
    PanelLine(row, LightGreen, "    tan \xE0      F/(m\xFAg)");
    for (int i = 0; i < 2; ++i) {
      std::string tan_alpha = TanAlphaText(i).substr(TanAlphaText(i).find("= ") + 2);
      std::string ratio = ForceOverWeightText(i).substr(ForceOverWeightText(i).find("= ") + 2);
      tan_alpha.resize(std::max<std::size_t>(tan_alpha.size(), 10), ' ');
      PanelLine(row, LightGreen, std::string(i == 0 ? "1:  " : "2:  ") + tan_alpha + " " + ratio);
    }
    const char* state_text = swing == Swing::kHanging    ? "fermi: Invio per lasciarli"
                             : swing == Swing::kStopped  ? "fermati: fuori dalla scena"
                             : swing != Swing::kSwinging ? "in equilibrio"
                             : slowed                    ? "in moto (smorzato, lento)"
                                                         : "in moto (smorzato)";
    PanelLine(row, LightCyan, state_text);
    // The spheres touched: in the panel's free rows, clear of the scene's
    // arrows.
    std::string contact = ContactText();
    if (!contact.empty()) {
      PanelLine(row, kSimWarningColor, "Le sferette, toccandosi,");
      PanelLine(row, kSimWarningColor, "si sono divise la carica:");
      PanelLine(row, kSimWarningColor, contact.substr(contact.find(": ") + 2));
    }
  }
  SimText(kPanelX + 8, SimRowY(18), LightCyan, "F = k\xFAq1\xFAq2 / (\xEEr\xFAr\xFD)");
  SimText(kPanelX + 8, SimRowY(19), LightGray,
          "k = 8.98\xFA"
          "10^9 N\xFAm\xFD/C\xFD");
  if (!table) SimText(kPanelX + 8, SimRowY(20), LightGray, "g = 9.81 m/s\xFD");
}

void DrawKeys() {
  static constexpr std::string_view kLines[] = {
      "F1: masse  F2: cariche  L: fili  D: distanza  M: aria/acqua  F5: tavolo",
      "Sin/Des: distanza di 1 cm  PgSu/PgGi\x97: di 10 cm   +/-: zoom   R: Registra",
  };
  // Two lines on the rows above the message line: Enter and ESC are in the
  // help line below.
  SimKeyPanel(402, 440, SimOnRows(14, 21), kLines, 2);
}

void Draw() {
  SimClearScene();
  SimText(16, SimRowY(1), Yellow, "S1  La legge di Coulomb: due sferette cariche");
  SetViewPort(kSceneX1, kSceneY1, kSceneX2, kSceneY2, ClipOn);
  if (setup.arrangement == Arrangement::kTable)
    DrawTable();
  else
    DrawPendulums();
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
  DrawPanel();
  DrawKeys();
}

// A charge typed in µC: accepted only from 1 nC to 1 mC in size; a
// smaller one leaves the charge as it was and says why in `warning`.
bool EditCharge(const SimParam& param, double& value_uc, std::string& warning) {
  double typed = value_uc;
  if (!SimInputBox(param, typed)) return false;
  if (std::abs(typed) < kChargeMin_uc) {
    warning =
        "La carica va da 1 nC a 1 mC (da 0,001 a 1000 \xE6"
        "C), con il segno.";
    return false;
  }
  value_uc = typed;
  return true;
}

void Record() {
  const Setup m = ModelSetup();
  if (setup.arrangement == Arrangement::kTable) {
    double values[5] = {setup.table_cm / 100, ShownForce_n(), m.charge1_c, m.charge2_c,
                        m.epsilon_r};
    SimRecord(values, 5);
    return;
  }
  // Seven columns, the law's (the masses and the angle are on the scene);
  // the last three are the student's.
  const Readouts r = Read(m, state);
  double values[7] = {r.distance_m, r.force_n,      state.charge_c[0],     state.charge_c[1],
                      m.epsilon_r,  r.tan_alpha[0], r.force_over_weight[0]};
  SimRecord(values, 7);
}

void StepDistance(int steps) {
  if (setup.arrangement == Arrangement::kTable)
    setup.table_cm = SimStep(kTableDistance, setup.table_cm, steps);
  else
    setup.gap_cm = SimStep(kGap, setup.gap_cm, steps);
}

void Init() {
  setup = kDefaults;
  Reset();
  SheetSetTitle(0, "r [m]");
  SheetSetTitle(1, "F [N]");
  SheetSetTitle(2, "q1 [C]");
  SheetSetTitle(3, "q2 [C]");
  SheetSetTitle(4, "\xEEr");
  SheetSetTitle(5, "tan \xE0");
  SheetSetTitle(6, "F/(m\xFAg)");
}

void Run() {
  Draw();
  for (;;) {
    const bool moving = setup.arrangement == Arrangement::kPendulums && swing == Swing::kSwinging;
    int key = moving ? SimFrameKey(kFrameMs) : SimWaitKey();
    if (key == 0) {
      SwingFrame();
      Draw();
      continue;
    }
    std::string note;
    int note_color = kSimNoteColor;
    bool changed = true;  // a set-up changed: the pendulums hang again
    switch (key) {
      case Key::kEsc:
        return;
      case Key::kEnter:
        changed = false;
        if (setup.arrangement == Arrangement::kTable) {
          note = "Sul tavolo le sferette restano ferme: la forza si legge nel pannello.";
        } else if (swing == Swing::kHanging) {
          swing = Swing::kSwinging;
        } else {
          Reset();
        }
        break;
      case 'r':
      case 'R':
        Draw();
        Record();
        continue;
      case '+':
        setup.zoom = std::min(setup.zoom + 1, kZoomCount - 1);
        changed = false;
        break;
      case '-':
        setup.zoom = std::max(setup.zoom - 1, 0);
        changed = false;
        break;
      case 'm':
      case 'M':
        setup.water = !setup.water;
        break;
      case 'l':
      case 'L':
        Draw();
        changed = SimInputBox(kThread, setup.thread_m);
        break;
      case 'd':
      case 'D':
        Draw();
        if (setup.arrangement == Arrangement::kTable)
          changed = SimInputBox(kTableDistance, setup.table_cm);
        else
          changed = SimInputBox(kGap, setup.gap_cm);
        break;
      case kSimExtended + Scan::kF1:
        Draw();
        changed = SimInputBox(kMass1, setup.mass1_g);
        if (changed) SimInputBox(kMass2, setup.mass2_g);
        break;
      case kSimExtended + Scan::kF2: {
        Draw();
        std::string warning;
        changed = EditCharge(kCharge1, setup.charge1_uc, warning);
        if (changed) {
          Reset();
          Draw();
          EditCharge(kCharge2, setup.charge2_uc, warning);
        }
        if (!warning.empty()) {
          note = warning;
          note_color = kSimWarningColor;
        } else if (!changed) {
          continue;
        }
        break;
      }
      case kSimExtended + Scan::kF5:
        setup.arrangement = setup.arrangement == Arrangement::kTable ? Arrangement::kPendulums
                                                                     : Arrangement::kTable;
        break;
      case kSimExtended + Scan::kRight:
      case kSimExtended + Scan::kLeft:
      case kSimExtended + Scan::kPgUp:
      case kSimExtended + Scan::kPgDn:
        // Every press of a run taken during the swing counts (+ and - are
        // the zoom here, above).
        StepDistance(SimStepKey(key));
        break;
      default:
        continue;
    }
    if (changed) Reset();
    Draw();
    if (!note.empty()) SimMessage(note, note_color);
  }
}

// The sweep: 15 distances on the table from 5 to 75 cm with the student's
// charges and medium; the graph then shows F against r, where the student
// can lay k*q1*q2/X^2 over the points.
// The distance on the table in round steps from 5 cm to 75 cm.
void Experiment(int first_row, int rows) {
  const Setup m = ModelSetup();
  const SimSweep sweep = SimRoundSweep(kSweepFrom_m, kSweepTo_m, rows);
  for (int i = 0; i < sweep.count; ++i) {
    const int row = first_row + i;
    const double r = sweep.At(i);
    SheetSetNumber(0, row, r);
    SheetSetNumber(1, row, TableForce_n(m, r));
    SheetSetNumber(2, row, m.charge1_c);
    SheetSetNumber(3, row, m.charge2_c);
    SheetSetNumber(4, row, m.epsilon_r);
    for (int column = 5; column <= 6; ++column) SheetClearCell(column, row);
  }
}

}  // namespace

const StudentSetup& CurrentSetup() {
  return setup;
}

Setup ModelSetup() {
  Setup m;
  m.mass1_kg = setup.mass1_g / 1000;
  m.mass2_kg = setup.mass2_g / 1000;
  m.charge1_c = Charge_c(setup.charge1_uc);
  m.charge2_c = Charge_c(setup.charge2_uc);
  m.thread_m = setup.thread_m;
  m.support_gap_m = setup.gap_cm / 100;
  m.epsilon_r = setup.water ? kEpsilonWater : kEpsilonAir;
  return m;
}

const State& CurrentMotion() {
  return state;
}

Swing CurrentSwing() {
  return swing;
}

double ShownDistance_m() {
  if (setup.arrangement == Arrangement::kTable) return setup.table_cm / 100;
  return Distance_m(ModelSetup(), state);
}

double ShownForce_n() {
  if (setup.arrangement == Arrangement::kTable)
    return TableForce_n(ModelSetup(), ShownDistance_m());
  return Read(ModelSetup(), state).force_n;
}

std::string DistanceCmText() {
  return FormatReadout("r", ShownDistance_m() * 100, "cm", {4, ReadoutForm::kPlain});
}

std::string DistanceMText() {
  return "  = " + FormatQuantity(ShownDistance_m(), "m", {4, ReadoutForm::kPlain});
}

std::string ForceText() {
  return FormatReadout("F", ShownForce_n(), "N", kForceStyle);
}

std::string ForceKindText() {
  return ForceKind(ShownForce_n());
}

std::string AlphaText(int sphere) {
  const Readouts r = Read(ModelSetup(), state);
  std::string name = sphere == 0 ? "\xE0"
                                   "1"
                                 : "\xE0"
                                   "2";
  // Under a degree three decimals, as the angle is read on a protractor
  // (a hair's breadth from the vertical is 0.000°, not a power of ten that
  // would not fit the panel); above, four significant digits.
  const double alpha = r.alpha_deg[sphere];
  std::string value;
  if (std::abs(alpha) < 1) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", std::abs(alpha) < 0.0005 ? 0.0 : alpha);
    value = text;
  } else {
    value = FormatQuantity(alpha, "", {4, ReadoutForm::kPlain});
  }
  return name + " = " + value + "\xF8";
}

namespace {

// tan α and F/(m·g) to four significant digits; both below 5·10^-6 are 0,
// under what the settled swing is exact to, so that they read alike.
std::string RatioText(double v) {
  return FormatQuantity(std::abs(v) < 5e-6 ? 0.0 : v, "", {4, ReadoutForm::kPlain, true});
}

}  // namespace

std::string TanAlphaText(int sphere) {
  const Readouts r = Read(ModelSetup(), state);
  return std::string(sphere == 0 ? "tan \xE0"
                                   "1"
                                 : "tan \xE0"
                                   "2") +
         " = " + RatioText(r.tan_alpha[sphere]);
}

std::string ForceOverWeightText(int sphere) {
  const Readouts r = Read(ModelSetup(), state);
  return std::string(sphere == 0 ? "F/(m1\xFAg)" : "F/(m2\xFAg)") + " = " +
         RatioText(r.force_over_weight[sphere]);
}

std::string ContactText() {
  if (state.contacts == 0) return {};
  return "si sono divise la carica: q1 = q2 = " +
         FormatQuantity(state.charge_c[0], "C", kChargeStyle);
}

bool SwingFrame() {
  if (swing != Swing::kSwinging) return false;
  const Setup m = ModelSetup();
  const double until = state.time_s + kFrameMs / 1000.0;
  int steps = 0;
  while (state.time_s < until && steps < kMaxStepsPerFrame) {
    Step(m, state);
    ++steps;
  }
  slowed = state.time_s < until;
  // The last of a damped swing moves the spheres by less than half a pixel
  // for many seconds while the numbers creep to their equilibrium: that
  // tail is run at once (the same steps, only not paced), so the student
  // does not wait for a motion that cannot be seen.
  if (!Settled(m, state) && RestDistance_rad(m, state) * kPendulumPx * Zoom() < 0.5) {
    for (int tail = 0; tail < kMaxTailSteps && !Settled(m, state); ++tail) Step(m, state);
  }
  if (Settled(m, state)) {
    swing = Swing::kSettled;
    return false;
  }
  // A swing that would carry the spheres out of the scene stops there, and
  // the scene says why.
  if (!Picture(m, Read(m, state)).fits) {
    swing = Swing::kStopped;
    return false;
  }
  return true;
}

}  // namespace s1

const SimSection kSimSection1{
    1, {}, s1::Init, s1::Draw, s1::Run, s1::Experiment, 0, 1,
};
