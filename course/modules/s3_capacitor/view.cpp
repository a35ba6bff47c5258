// The section S3: a parallel-plate capacitor on a generator, seen from the
// side (the positive plate on the left), with the uniform field between
// its plates, the charges on them and a test charge with the force on it;
// the panel on the right lists what the student sets and what follows.
//
// Keys: F1 the voltage, F2 the distance, F3 the area (the capacitance in
// the mode where it is given), F4 the next insulator, F5 plates or a given
// capacitance, F6 the test charge, F7 its mass, F8 a wanted field (the
// voltage becomes E·d), F9 the insulator's εr within the course's range;
// Up/Down choose a value in the panel, Left/Right or +/- step it (PgUp,
// PgDn ten steps); R records a row; E chooses what the experiment sweeps;
// Enter releases the test charge, which crosses to the other plate, and
// puts it back; G takes the generator off (the plates keep their charge,
// V = Q/C follows d and the insulator) and on again; ESC back to the bar.
//
// The field lines are as many as E asks at a scale (V/m a line) that stays
// while the student changes the set-up, so that their density follows E;
// the scale is said on the title's row.
//
// The plates are drawn to scale where the screen allows: a square plate's
// side and the gap at one scale. A gap too thin to show the charge is
// widened and the screen says so. While the charge moves only the gap is
// drawn again, frame by frame.
//
// Every line of text stands on a row of its own (SimRowY), so that a
// terminal showing the screen as characters keeps each one whole: the
// panel on rows 1 to 19, the notes under the plates on rows 16 to 19, the
// keys on rows 20 to 22 and the message line below them.
#include "course/modules/s3_capacitor/view.h"

#include <algorithm>
#include <cmath>

#include "common/types/cp437_literal.h"
#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"
#include "course/modules/plot/graph_screen.h"
#include "course/modules/simkit/arrows.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/panel.h"
#include "course/modules/simkit/physics.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace s3 {
namespace {

// Air's 1.0006 needs five digits.
constexpr ReadoutStyle kEpsilonStyle{5, ReadoutForm::kPlain, false, true};
constexpr ReadoutStyle kPowerParamStyle{4, ReadoutForm::kPower, false, true};
constexpr SimParam kVoltage{"Tensione del generatore", "V", "V", 0, 1000, 1, kSimParamStyle};
constexpr SimParam kDistance{"Distanza tra le armature", "d", "mm", 0.1, 20, 0.1, kSimParamStyle};
constexpr SimParam kArea{"Area di un'armatura", "S", "m²"_cp437, 1e-4, 1, 0.01, kSimParamStyle};
constexpr SimParam kCapacitance{
    "Capacità del condensatore"_cp437, "C", "µF"_cp437, 1e-6, 1e6, 1, kSimParamStyle};
constexpr SimParam kCharge{
    "Carica di prova", "q", "C", -1e-3, 1e-3, 0, {4, ReadoutForm::kPower, true, true}};
constexpr SimParam kMass{
    "Massa della carica di prova", "m", "kg", 1e-31, 1e-2, 0, kPowerParamStyle};
constexpr SimParam kField{"Campo voluto tra le armature", "E", "V/m", 0, 1e7, 0, kSimParamStyle};
// The plates' closest distance in SI, for the experiment.
constexpr double kDistanceMin_m = kDistance.min * 1e-3;

constexpr StudentSetup kDefaults{false, 100, 2, 0.01, 100, 1, 1.0, 1e-6, 1e-6, SweepOf::kVoltage};
StudentSetup controls = kDefaults;

// The chosen row of the panel (panel.h).
int selected = 0;

// The sheet's columns that the graph plots.
constexpr int kColumnV = 0, kColumnD = 1, kColumnE = 2, kColumnC = 3, kColumnQ = 4;

// The test charge's crossing (Enter).
constexpr int kFrameMs = 40;
constexpr int kStepsPerFrame = 10;  // of the model's 500 steps: two seconds in all
bool flight_started = false;
Flight flight;

// The field lines' scale: so many V/m a line. It stays while the student
// changes the set-up, so that the lines thin out as E falls and crowd as it
// grows; it is chosen again (about 8 lines) only when the lines would be
// fewer than one or more than kMostLines.
double field_per_line_v_m = 0.0;
constexpr int kMostLines = 24;

double LineScaleFor(double field_v_m) {
  const double at_least = field_v_m / 8;
  const double p = std::pow(10.0, std::floor(std::log10(at_least)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= at_least * (1 - 1e-9)) return m * p;
  return 10 * p;
}

void UpdateLineScale() {
  const double e = Field_v_m(ModelSetup());
  if (!(e > 0)) return;
  const double n = field_per_line_v_m > 0 ? e / field_per_line_v_m : 0;
  if (n < 0.5 || n > kMostLines + 0.5) field_per_line_v_m = LineScaleFor(e);
}

// The last message of the message line, drawn again with the scene.
SimNote note;

// The scene: the plates around (kCx, kCy), the generator above them, its
// label on row 2 and its poles' signs on row 3; the test charge on row 10
// (y 192 to 210) and the force's label on the row above it.
constexpr int kCx = 200, kCy = 200;
constexpr int kMaxGapPx = 280, kMinGapPx = 40, kMaxPlatePx = 200, kGivenPlatePx = 200;
constexpr int kPlateWidth = 10;
constexpr int kBatteryY = 74;
constexpr int kChargeRadius = 6;
constexpr int kForceLabelY = kCy - 16;
// The notes under the plates (whose bottom is at most kCy + 100, row 15).
constexpr int kNoteRow = 16, kFlightRow = 18;
// The panel on the right: the mode on row 1, the values from row 2.
constexpr int kPanelX = 376, kPanelTextX = kPanelX + 16;
constexpr int kKeysRow = 20;
constexpr int kKeysTop = SimRowY(kKeysRow) - 6;

const Insulator& CurrentInsulator() {
  return kInsulators[controls.insulator];
}

void Draw();
void ResetFlight();

constexpr std::string_view kOff =
    "Il generatore è staccato: V = Q/C segue d e l'isolante. G lo ricollega."_cp437;

// Off the generator the voltage is Q/C: it cannot be set.
std::string_view VoltageLocked() {
  return controls.disconnected ? kOff : std::string_view();
}

void NextInsulator(int steps) {
  int n = static_cast<int>(kInsulators.size());
  controls.insulator = ((controls.insulator + steps) % n + n) % n;
  controls.epsilon_r = CurrentInsulator().epsilon_r;
}

std::string InsulatorText() {
  return std::string(CurrentInsulator().name) + std::string(" (εr = "_cp437) +
         FormatQuantity(controls.epsilon_r, "", kEpsilonStyle) + ")";
}

// The panel's rows: with plates, their area and the insulator (a list that
// F4 and the arrows go round; F9 types its εr); with the capacitance given,
// the capacitance instead.
constexpr SimRow kVoltageRow{.param = &kVoltage,
                             .value = &controls.voltage_v,
                             .key = SimFKey(1),
                             .text = VoltageText,
                             .locked = VoltageLocked};
constexpr SimRow kDistanceRow{
    .param = &kDistance, .value = &controls.distance_mm, .key = SimFKey(2)};
constexpr SimRow kChargeRow{.param = &kCharge, .value = &controls.charge_c, .key = SimFKey(6)};
constexpr SimRow kMassRow{.param = &kMass, .value = &controls.mass_kg, .key = SimFKey(7)};
constexpr SimRow kPlateRows[] = {
    kVoltageRow,
    kDistanceRow,
    {.param = &kArea, .value = &controls.area_m2, .key = SimFKey(3)},
    {.value = &controls.epsilon_r,
     .key = SimFKey(4),
     .text = InsulatorText,
     .step = [](int steps) { NextInsulator(steps > 0 ? 1 : -1); },
     .open = [] { NextInsulator(1); }},
    kChargeRow,
    kMassRow,
};
constexpr SimRow kGivenRows[] = {
    kVoltageRow,
    kDistanceRow,
    {.param = &kCapacitance, .value = &controls.capacitance_uf, .key = SimFKey(3)},
    kChargeRow,
    kMassRow,
};
constexpr SimParamPanel kPanel{
    .rows =
        [] { return controls.capacitance_given ? SimRowsOf(kGivenRows) : SimRowsOf(kPlateRows); },
    .selected = &selected,
    .draw = Draw,
    .before = ResetFlight,
    .note = &note,
};

bool Moving() {
  return flight_started && flight.stop == StopReason::kNone;
}

// Where the plates stand on the screen, from the set-up.
struct Geometry {
  int gap_px;    // between the inner faces
  int plate_px;  // the plates' height
  bool to_scale;
  double px_per_m;
  int left, right;  // the gap's first and last pixel columns
  int top, bottom;
};

Geometry GeometryOf() {
  Geometry g{};
  double d = controls.distance_mm * 1e-3;
  if (controls.capacitance_given) {
    // No area to draw: the plates at a fixed size, the gap growing with d.
    g.plate_px = kGivenPlatePx;
    g.gap_px = kMinGapPx + static_cast<int>(std::lround((kMaxGapPx - kMinGapPx) *
                                                        (controls.distance_mm - kDistance.min) /
                                                        (kDistance.max - kDistance.min)));
    g.to_scale = false;
  } else {
    double side = std::sqrt(controls.area_m2);
    g.px_per_m = std::min(kMaxPlatePx / side, kMaxGapPx / d);
    g.plate_px = std::max(2, static_cast<int>(std::lround(side * g.px_per_m)));
    g.gap_px = static_cast<int>(std::lround(d * g.px_per_m));
    g.to_scale = g.gap_px >= kMinGapPx;
    if (!g.to_scale) g.gap_px = kMinGapPx;
  }
  g.left = kCx - g.gap_px / 2;
  g.right = g.left + g.gap_px;
  g.top = kCy - g.plate_px / 2;
  g.bottom = g.top + g.plate_px;
  return g;
}

// The test charge's pixel column for its place between the plates.
int ChargeX(const Geometry& g, double from_positive_m) {
  int x_min = g.left + kChargeRadius + 2, x_max = g.right - kChargeRadius - 2;
  double f = from_positive_m / (controls.distance_mm * 1e-3);
  return x_min + static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * (x_max - x_min)));
}

// A round 1, 2 or 5 times a power of ten.
double RoundLength(double at_least) {
  double p = std::pow(10.0, std::floor(std::log10(at_least)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= at_least * (1 - 1e-9)) return m * p;
  return 10 * p;
}

// The text rows that lie wholly beside a plate: the first, and how many.
struct PlateRows {
  int first, count;
};

PlateRows PlateRowsOf(const Geometry& g) {
  PlateRows rows{0, 0};
  for (int r = 1; r < kNoteRow; ++r) {
    if (SimRowY(r) < g.top || SimRowY(r) + 7 > g.bottom) continue;
    if (rows.count == 0) rows.first = r;
    ++rows.count;
  }
  return rows;
}

// The signs of the charges on the plates, one on a row: more for a bigger
// Q, on a logarithmic scale (from a picocoulomb one sign, one more per
// factor ten), as many as the plate has rows.
int SignCount(const Geometry& g) {
  double q = Charge_c(ModelSetup());
  if (q <= 0) return 0;
  int n = 1 + static_cast<int>(std::lround(std::log10(q) + 12));
  return std::clamp(n, 1, std::max(1, PlateRowsOf(g).count));
}

void DrawGenerator(const Geometry& g) {
  int lx = g.left - kPlateWidth / 2, rx = g.right + kPlateWidth / 2;
  SetColor(White);
  // Disconnected, both wires end short of the plates.
  const int wire_end = controls.disconnected ? kBatteryY + 6 : g.top;
  Line(lx, wire_end, lx, kBatteryY);
  Line(lx, kBatteryY, kCx - 4, kBatteryY);
  Line(rx, wire_end, rx, kBatteryY);
  Line(kCx + 4, kBatteryY, rx, kBatteryY);
  if (controls.disconnected) {
    // The open ends, and the plates' own short leads.
    SimDisc(lx, wire_end, 2, White);
    SimDisc(rx, wire_end, 2, White);
    SetColor(DarkGray);
    Line(lx, g.top, lx, g.top - 4);
    Line(rx, g.top, rx, g.top - 4);
  }
  // The + pole is the long stroke, on the side of the left plate.
  Line(kCx - 4, kBatteryY - 11, kCx - 4, kBatteryY + 11);
  SetFillStyle(SolidFill, White);
  Bar(kCx + 3, kBatteryY - 6, kCx + 5, kBatteryY + 6);
  SimText(kCx - 16, SimRowY(3), LightRed, "+");
  SimText(kCx + 10, SimRowY(3), LightCyan, "-");
  SimCenteredText(kCx, SimRowY(2), controls.disconnected ? DarkGray : White,
                  (controls.disconnected ? "generatore staccato  " : "generatore  ") +
                      SimParamText(kVoltage, controls.voltage_v));
}

void DrawPlates(const Geometry& g) {
  SetFillStyle(SolidFill, LightRed);
  Bar(g.left - kPlateWidth, g.top, g.left - 1, g.bottom);
  SetFillStyle(SolidFill, LightBlue);
  Bar(g.right + 1, g.top, g.right + kPlateWidth, g.bottom);
  // The signs spread evenly over the rows beside the plates.
  int n = SignCount(g);
  PlateRows rows = PlateRowsOf(g);
  for (int i = 0; i < n; ++i) {
    int y = SimRowY(rows.first + (2 * i + 1) * rows.count / (2 * n));
    SimText(g.left - kPlateWidth + 1, y, White, "+");
    SimText(g.right + 2, y, White, "-");
  }
  if (n > 0) {
    SimText(g.left - kPlateWidth - 28, kCy - 4, LightRed, "+Q");
    SimText(g.right + kPlateWidth + 6, kCy - 4, LightCyan, "-Q");
  }
}

// The force's arrow from the charge at x, towards the negative plate for
// a positive charge, on the kit's fixed logarithmic scale (it grows with
// |F| at every setting: 10 pixels at 10 pN, 4.5 more for each factor of
// ten), within the gap; too little room for it, no arrow.
const ArrowScale kForceArrows = FixedLogScale(1e-11, 4.5, 10, 100);

void DrawForceArrow(const Geometry& g, int x, double force_n) {
  if (force_n == 0) return;
  int dir = force_n > 0 ? 1 : -1;
  int length = static_cast<int>(std::lround(ArrowLength_px(kForceArrows, force_n)));
  int start = x + dir * (kChargeRadius + 2);
  int room = dir > 0 ? g.right - 3 - start : start - (g.left + 3);
  length = std::clamp(length, 0, room);
  if (length < 8) return;
  SimArrow(start, kCy, dir * length, 0, Yellow, force_n);
  SimText(start + dir * length / 2 - 4, kForceLabelY, Yellow, "F");
}

// The inside of the gap: the field lines, the test charge and its force.
void DrawGap(const Geometry& g) {
  SetFillStyle(SolidFill, Black);
  Bar(g.left, g.top, g.right, g.bottom);
  Setup setup = ModelSetup();
  if (setup.voltage_v > 0) {
    // As many lines as E asks at the present scale: their density follows E.
    const int lines = FieldLineCount();
    SetColor(DarkGray);
    for (int i = 0; i < lines; ++i) {
      int y = g.top + (2 * i + 1) * g.plate_px / (2 * lines);
      Line(g.left, y, g.right, y);
      // The field points from the positive plate to the negative one.
      SetColor(LightGray);
      Line(kCx + 2, y, kCx - 3, y - 3);
      Line(kCx + 2, y, kCx - 3, y + 3);
      SetColor(DarkGray);
    }
  }
  Flight shown = flight_started ? flight : Start(setup);
  int x = ChargeX(g, FromPositivePlate_m(setup, shown));
  bool positive = controls.charge_c > 0;
  SimDisc(x, kCy, kChargeRadius, controls.charge_c == 0 ? DarkGray : Yellow);
  if (controls.charge_c != 0) {
    SetColor(Black);
    SetTextJustify(CenterText, CenterText);
    OutTextXY(x + 1, kCy + 1, positive ? "+" : "-");
    SetTextJustify(LeftText, TopText);
  }
  if (!flight_started || flight.stop == StopReason::kNone) DrawForceArrow(g, x, Force_n(setup));
}

// Below the plates: whether they are to scale.
void DrawScaleNote(const Geometry& g) {
  const int y = SimRowY(kNoteRow);
  if (controls.capacitance_given) {
    Setup setup = ModelSetup();
    SimCenteredText(kCx, y, LightGray, "Capacità data: armature non in scala"_cp437);
    SimCenteredText(
        kCx, SimRowY(kNoteRow + 1), DarkGray,
        "(con " + std::string(CurrentInsulator().name) + " servirebbe S = " +
            FormatQuantity(ImpliedArea_m2(setup), "m²"_cp437, {4, ReadoutForm::kPlain}) + ")");
    return;
  }
  if (controls.epsilon_r == 1.0 && CurrentInsulator().name == "aria")
    SimCenteredText(kCx, SimRowY(kNoteRow + 1), DarkGray,
                    "aria: \xEEr = 1 (misurato: 1.0006, con F9)");
  if (!g.to_scale) {
    SimCenteredText(kCx, y, LightGray, "Non in scala: la distanza d è ingrandita"_cp437);
    return;
  }
  double bar_m = RoundLength(30 / g.px_per_m);
  int bar_px = static_cast<int>(std::lround(bar_m * g.px_per_m));
  std::string label = "In scala:" + std::string(static_cast<std::size_t>(bar_px / 8) + 2, ' ') +
                      FormatQuantity(bar_m, "m", {3, ReadoutForm::kPrefix, false, true});
  int x = kCx - 4 * static_cast<int>(label.size());
  SimText(x, y, LightGray, label);
  int bx = x + 80;
  SetColor(White);
  Line(bx, y + 3, bx + bar_px, y + 3);
  Line(bx, y, bx, y + 6);
  Line(bx + bar_px, y, bx + bar_px, y + 6);
}

// The crossing's two rows under the plates.
void DrawFlightText() {
  const int y = SimRowY(kFlightRow);
  SetFillStyle(SolidFill, Black);
  Bar(8, y, kPanelX - 4, SimRowY(kFlightRow + 1) + 7);
  Setup setup = ModelSetup();
  ReadoutStyle speed{4, ReadoutForm::kPower};
  ReadoutStyle time{4, ReadoutForm::kPrefix};
  if (!flight_started) {
    bool force = Force_n(setup) != 0;
    SimCenteredText(
        kCx, y, force ? LightGray : DarkGray,
        force ? "Invio: libera la carica di prova" : "Nessuna forza: la carica resta ferma");
    return;
  }
  if (flight.stop == StopReason::kNone) {
    SimCenteredText(kCx, y, White,
                    "In moto: t = " + FormatQuantity(flight.time_s, "s", time) + "   " +
                        FormatReadout("v", flight.speed_m_s, "m/s", speed));
    return;
  }
  SimCenteredText(
      kCx, y, LightGreen,
      "Arrivata dopo " + FormatQuantity(flight.time_s, "s", time) + ": " + ArrivalSpeedText());
  SimCenteredText(kCx, SimRowY(kFlightRow + 1), LightCyan,
                  std::string("atteso  √(2·q·V/m): "_cp437) + ExpectedSpeedText());
}

void DrawScene() {
  Geometry g = GeometryOf();
  DrawGenerator(g);
  DrawPlates(g);
  DrawGap(g);
  DrawScaleNote(g);
  DrawFlightText();
}

// A grey rule across the panel halfway between two rows.
void PanelRule(int row_above) {
  SimRowRule(kPanelX + 8, 624, row_above);
}

// The panel, a row for each line: the mode (row 1), the values to set
// (rows 2 to 7), the readouts (8 to 13), the formulas (14 to 16) and the
// experiment (17 to 19). It reaches down to the key panel, which shares
// its lower edge.
void DrawPanel() {
  SimPanel(kPanelX, kSimSceneTop + 1, 632, kKeysTop);
  const int x = kPanelTextX;
  SimText(x, SimRowY(1), LightCyan,
          controls.capacitance_given ? "Modo: capacità data"_cp437 : "Modo: armature");
  SimDrawRows(kPanel, SimOnRows(kPanelX + 4, 2));
  PanelRule(7);
  SimText(x, SimRowY(8), LightGreen, FieldText());
  SimText(x, SimRowY(9), LightGreen, CapacitanceText());
  SimText(x, SimRowY(10), LightGreen, ChargeText());
  // The same charge again under it: in millicoulombs and with the prefix
  // that fits from a microcoulomb on (where millicoulombs read naturally),
  // else with the prefix alone; nothing more for no charge.
  double charge = Charge_c(ModelSetup());
  if (charge != 0) {
    std::string again = ChargePrefixText().substr(2);
    if (std::fabs(charge) >= 1e-6) {
      std::string milli = ChargeMilliText().substr(2);
      again = milli == again ? milli : milli + " " + again;
    }
    SimText(x, SimRowY(11), LightGreen, "  " + again);
  }
  // The force and where it pushes: towards the plate of the other sign.
  Setup setup = ModelSetup();
  double force = Force_n(setup);
  std::string towards = force > 0 ? "  verso -Q" : force < 0 ? "  verso +Q" : "";
  SimText(x, SimRowY(12), LightGreen, ForceText() + towards);
  SimText(x, SimRowY(13), LightGreen, EnergyText());
  PanelRule(13);
  SimText(x, SimRowY(14), LightCyan, "E = V/d   Q = C·V   F = q·E"_cp437);
  SimText(x, SimRowY(15), LightCyan,
          controls.capacitance_given ? "U = ½·C·V²"_cp437 : "C = ε0·εr·S/d   U = ½·C·V²"_cp437);
  SimText(x, SimRowY(16), DarkGray, "ε0 = 8.854·10^-12 F/m"_cp437);
  PanelRule(16);
  const bool held = controls.disconnected && !controls.capacitance_given;
  SimText(x, SimRowY(17), LightGray,
          held                                  ? "Esperimento: d, Q fissa"
          : controls.sweep == SweepOf::kVoltage ? "Esperimento: V fino a V"
                                                : "Esperimento: d fino a d");
  SimText(x, SimRowY(18), DarkGray, "(Tabella, riga 0: Invio)");
  std::string_view plotted = held                                  ? "Grafico: V contro d, retta"
                             : controls.sweep == SweepOf::kVoltage ? "Grafico: Q contro V, retta"
                             : controls.capacitance_given          ? "Grafico: E contro d, iperbole"
                                                          : "Grafico: C contro d, iperbole";
  SimText(x, SimRowY(19), DarkGray, plotted);
}

// The keys beyond the help line, a row each, in a panel across the screen
// under the scene.
void DrawKeys() {
  static constexpr std::string_view kLines[] = {
      "F1: tensione  F2: distanza  F3: area (o capacità)  F4: isolante  F9: εr"_cp437,
      "F5: armature/C data  F6: carica q  F7: massa m  F8: E voluto  G: generatore",
      "Su/Giù: scegli  Sin/Des +/- PgSu/PgGiù: cambia  R: Registra  E: esperimento"_cp437,
  };
  SimKeyPanel(kKeysTop, SimRowY(kKeysRow + 2) + 13, SimOnRows(14, kKeysRow), kLines, 3);
}

void Draw() {
  SimClearScene();
  SimText(16, SimRowY(1), Yellow, "S3  Il condensatore piano");
  if (Field_v_m(ModelSetup()) > 0) SimText(232, SimRowY(1), DarkGray, FieldLineScaleText());
  DrawScene();
  DrawPanel();
  DrawKeys();
  SimShowNote(note);
}

void ResetFlight() {
  flight_started = false;
  flight = Flight{};
}

void Release() {
  Flight f = Start(ModelSetup());
  if (f.stop == StopReason::kNoForce) {
    SimSetNote(note,
               std::string(controls.charge_c == 0
                               ? "La carica di prova è nulla: nessuna forza la muove (F6)."_cp437
                               : "Senza tensione non c'è campo: la carica resta ferma (F1)."_cp437),
               kSimNoteColor);
    return;
  }
  flight = f;
  flight_started = true;
}

// F8: the field that the student wants; the voltage becomes E·d when the
// generator can give it.
void EditField() {
  Draw();
  Setup setup = ModelSetup();
  double field = Field_v_m(setup);
  if (!SimInputBox(kField, field)) return;
  double v = VoltageForField_v(field, setup.distance_m);
  std::string needed = FormatQuantity(v, "V", {4, ReadoutForm::kPlain});
  if (v > kVoltage.max * (1 + 1e-12)) {
    SimSetNote(
        note,
        std::string("Servirebbe V = E·d = "_cp437) + needed + ": il generatore arriva a 1000 V.",
        kSimWarningColor);
    return;
  }
  controls.voltage_v = std::min(v, kVoltage.max);
  SimChooseKey(kPanel, SimFKey(1));
  SimSetNote(note, std::string("V = E·d = "_cp437) + needed, kSimNoteColor);
}

// F9: εr typed within the course's range for the insulator.
void EditEpsilon() {
  const Insulator& ins = CurrentInsulator();
  if (ins.epsilon_min == ins.epsilon_max) {
    SimSetNote(note,
               "Per " + std::string(ins.name) + std::string(" εr vale "_cp437) +
                   FormatQuantity(ins.epsilon_r, "", kEpsilonStyle) +
                   ": solo carta, vetro e mica hanno un intervallo.",
               kSimNoteColor);
    return;
  }
  std::string name = "Costante dielettrica di " + std::string(ins.name);
  SimParam param{name, "εr"_cp437, "", ins.epsilon_min, ins.epsilon_max, 0.1, kSimParamStyle};
  SimChooseKey(kPanel, SimFKey(4));
  Draw();
  SimInputBox(param, controls.epsilon_r);
}

void Record() {
  Setup setup = ModelSetup();
  Readouts r = Read(setup);
  // Seven columns (the test charge, the insulator and the area are on the
  // scene); the last three are the student's.
  double values[7] = {setup.voltage_v, setup.distance_m, r.field_v_m, r.capacitance_f,
                      r.charge_c,      r.force_n,        r.energy_j};
  int row = SimRecord(values, 7);
  SimSetNote(note, SimRecordMessage(row), row > 0 ? kSimNoteColor : kSimWarningColor);
}

void Init() {
  controls = kDefaults;
  selected = 0;
  field_per_line_v_m = 0.0;
  ResetFlight();
  note.text.clear();
  SheetSetTitle(0, "V [V]");
  SheetSetTitle(1, "d [m]");
  SheetSetTitle(2, "E [V/m]");
  SheetSetTitle(3, "C [F]");
  SheetSetTitle(4, "Q [C]");
  SheetSetTitle(5, "F [N]");
  SheetSetTitle(6, "U [J]");
}

// G: the generator off (the plates keep the charge they have) or on again
// (the voltage is the generator's again). With the capacitance given there
// are no plates to move: the generator stays on.
void ToggleGenerator() {
  if (controls.capacitance_given) {
    SimSetNote(
        note,
        std::string(
            "Con la capacità data il generatore resta collegato: F5 torna alle armature."_cp437),
        kSimNoteColor);
    return;
  }
  if (!controls.disconnected) {
    controls.held_charge_c = Charge_c(ModelSetup());
    controls.disconnected = true;
    SimSetNote(note, "Generatore staccato: Q resta, V = Q/C cambia con d e con l'isolante.",
               kSimNoteColor);
  } else {
    controls.disconnected = false;
    SimSetNote(note, std::string("Generatore collegato: V è di nuovo la sua, Q = C·V."_cp437),
               kSimNoteColor);
  }
  SimChooseKey(kPanel, SimFKey(2));
}

// The keys that change the set-up beyond the panel's rows; false for a key
// that is none of them. The test charge goes back to its plate whatever
// the key changes.
bool SetupKey(int key) {
  bool plates = !controls.capacitance_given;
  constexpr std::string_view kNoInsulator =
      "Con la capacità data l'isolante è già nella C: F5 torna alle armature."_cp437;
  switch (key) {
    case 'g':
    case 'G':
      ResetFlight();
      ToggleGenerator();
      return true;
    case kSimExtended + Scan::kF4:
      // With plates the insulator is a row of the panel.
      SimSetNote(note, std::string(kNoInsulator), kSimNoteColor);
      return true;
    case kSimExtended + Scan::kF5:
      if (controls.disconnected) {
        SimSetNote(
            note,
            std::string(
                "Con la capacità data il generatore resta collegato: prima G lo ricollega."_cp437),
            kSimNoteColor);
        return true;
      }
      ResetFlight();
      controls.capacitance_given = !controls.capacitance_given;
      selected = 0;
      return true;
    case kSimExtended + Scan::kF8:
      if (controls.disconnected) {
        SimSetNote(note, std::string(kOff), kSimNoteColor);
        return true;
      }
      ResetFlight();
      EditField();
      return true;
    case kSimExtended + Scan::kF9:
      if (!plates) {
        SimSetNote(note, std::string(kNoInsulator), kSimNoteColor);
        return true;
      }
      ResetFlight();
      EditEpsilon();
      return true;
    default:
      return false;
  }
}

bool KnownKey(int key) {
  switch (key) {
    case Key::kEsc:
    case Key::kEnter:
    case 'r':
    case 'R':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case kSimExtended + Scan::kUp:
    case kSimExtended + Scan::kDown:
      return true;
    default:
      return (key >= kSimExtended + Scan::kF1 && key <= kSimExtended + Scan::kF9) ||
             SimStepKey(key) != 0;
  }
}

void Run() {
  UpdateLineScale();
  Draw();
  for (;;) {
    int key = Moving() ? SimFrameKey(kFrameMs) : SimWaitKey();
    if (key == 0) {
      Setup setup = ModelSetup();
      for (int i = 0; i < kStepsPerFrame; ++i) Step(setup, flight);
      DrawGap(GeometryOf());
      DrawFlightText();
      continue;
    }
    if (!KnownKey(key)) continue;
    note.text.clear();
    switch (key) {
      case Key::kEsc:
        if (Moving()) {
          ResetFlight();
          Draw();
        }
        return;
      case Key::kEnter:
        if (flight_started)
          ResetFlight();
        else
          Release();
        break;
      case 'r':
      case 'R':
        Draw();
        Record();
        continue;
      case 'e':
      case 'E':
        controls.sweep =
            controls.sweep == SweepOf::kVoltage ? SweepOf::kDistance : SweepOf::kVoltage;
        SimSetNote(note,
                   std::string(
                       controls.sweep == SweepOf::kVoltage
                           ? "L'esperimento cambierà la tensione: Q, E, F e U crescono con V."_cp437
                           : "L'esperimento cambierà la distanza: C ed E calano come 1/d."_cp437),
                   kSimNoteColor);
        break;
      default:
        if (SimPanelKey(kPanel, key) == SimPanelDone::kNone) SetupKey(key);
        break;
    }
    UpdateLineScale();
    Draw();
  }
}

// The graph's columns for the sweep: Q against V (a straight line through
// the origin, its slope the capacitance), or against d the capacitance
// (C = ε0·εr·S / d, a hyperbola) or, with C given, the field (E = V / d).
void PlotTheSweep() {
  GraphSettings& graph = CurrentGraphSettings();
  if (controls.disconnected && !controls.capacitance_given) {
    // Off the generator: V grows with d, a straight line.
    graph.x_column = kColumnD;
    graph.y_column = kColumnV;
  } else if (controls.sweep == SweepOf::kVoltage) {
    graph.x_column = kColumnV;
    graph.y_column = kColumnQ;
  } else {
    graph.x_column = kColumnD;
    graph.y_column = controls.capacitance_given ? kColumnE : kColumnC;
  }
}

// The sweep: the student's voltage (or distance) in round steps up to the
// one set, on the capacitor as set. With no voltage it sweeps up to 150 V;
// the distance goes up to at least 1.5 mm, so that its steps stay within
// the plates' range. Off the generator there is no voltage to set: the
// distance is swept with the charge held, V following it. The graph then
// plots what the sweep shows.
void Experiment(int first_row, int rows) {
  Setup setup = ModelSetup();
  const bool held = controls.disconnected && !controls.capacitance_given;
  bool voltage = controls.sweep == SweepOf::kVoltage && !held;
  // The generator's voltage up to the one set, or the distance up to the
  // one set, in round steps.
  const double top = voltage ? (setup.voltage_v > 0 ? setup.voltage_v : 150)
                             : std::max(setup.distance_m, 15 * kDistanceMin_m);
  const double low = voltage ? top / rows : std::max(kDistanceMin_m, top / rows);
  const SimSweep sweep = SimRoundSweep(low, top, rows);
  for (int i = 0; i < sweep.count; ++i) {
    const int row = first_row + i;
    Setup at = setup;
    (voltage ? at.voltage_v : at.distance_m) = sweep.At(i);
    if (held) at.voltage_v = VoltageForCharge_v(at, controls.held_charge_c);
    const Readouts r = Read(at);
    SheetSetNumber(0, row, at.voltage_v);
    SheetSetNumber(1, row, at.distance_m);
    SheetSetNumber(2, row, r.field_v_m);
    SheetSetNumber(3, row, r.capacitance_f);
    SheetSetNumber(4, row, r.charge_c);
    SheetSetNumber(5, row, r.force_n);
    SheetSetNumber(6, row, r.energy_j);
  }
  PlotTheSweep();
}

}  // namespace

const StudentSetup& CurrentSetup() {
  return controls;
}

Setup ModelSetup() {
  Setup s;
  s.voltage_v = controls.voltage_v;
  s.distance_m = controls.distance_mm * 1e-3;
  s.area_m2 = controls.area_m2;
  s.epsilon_r = controls.epsilon_r;
  s.capacitance_given = controls.capacitance_given;
  s.capacitance_f = controls.capacitance_uf * 1e-6;
  s.test_charge_c = controls.charge_c;
  s.test_mass_kg = controls.mass_kg;
  // Off the generator the plates keep their charge: V follows C.
  if (controls.disconnected) s.voltage_v = VoltageForCharge_v(s, controls.held_charge_c);
  return s;
}

int FieldLineCount() {
  const double e = Field_v_m(ModelSetup());
  if (!(e > 0)) return 0;
  const double per_line = field_per_line_v_m > 0 ? field_per_line_v_m : LineScaleFor(e);
  return std::clamp(static_cast<int>(std::lround(e / per_line)), 1, kMostLines);
}

std::string FieldLineScaleText() {
  const double e = Field_v_m(ModelSetup());
  const double per_line = field_per_line_v_m > 0 ? field_per_line_v_m : LineScaleFor(e);
  return "1 linea: " + FormatQuantity(per_line, "V/m", {3, ReadoutForm::kPrefix, false, true});
}

std::string VoltageText() {
  if (!controls.disconnected) return SimParamText(kVoltage, controls.voltage_v);
  return FormatReadout("V = Q/C", ModelSetup().voltage_v, "V", {4, ReadoutForm::kPlain});
}

bool FlightStarted() {
  return flight_started;
}

const Flight& CurrentMotion() {
  return flight;
}

std::string FieldText() {
  return FormatReadout("E", Field_v_m(ModelSetup()), "V/m", {4, ReadoutForm::kPlain});
}

std::string CapacitanceText() {
  double c = Capacitance_f(ModelSetup());
  // pF, nF and µF by their prefixes; from a millifarad on in farads, as
  // the course never writes mF.
  if (c < 1e-3) return FormatReadout("C", c, "F", {4, ReadoutForm::kPrefix});
  return FormatReadout("C", c, "F", {4, ReadoutForm::kPlain});
}

std::string ChargeText() {
  return FormatReadout("Q", Charge_c(ModelSetup()), "C", {4, ReadoutForm::kPower});
}

std::string ChargeMilliText() {
  return FormatReadout("Q", Charge_c(ModelSetup()) * 1e3, "mC", {4, ReadoutForm::kPlain});
}

std::string ChargePrefixText() {
  return FormatReadout("Q", Charge_c(ModelSetup()), "C", {4, ReadoutForm::kPrefix});
}

std::string ForceText() {
  return FormatReadout("F", Force_n(ModelSetup()), "N", {4, ReadoutForm::kPlain, true});
}

std::string EnergyText() {
  return FormatReadout("U", Energy_j(ModelSetup()), "J", {4, ReadoutForm::kPrefix});
}

std::string ArrivalSpeedText() {
  if (!flight_started || flight.stop != StopReason::kArrived) return {};
  return FormatReadout("v", flight.speed_m_s, "m/s", {4, ReadoutForm::kPower});
}

std::string ExpectedSpeedText() {
  if (!flight_started || flight.stop != StopReason::kArrived) return {};
  return FormatReadout("v", ArrivalSpeed_m_s(ModelSetup()), "m/s", {4, ReadoutForm::kPower});
}

bool DrawnToScale() {
  return GeometryOf().to_scale;
}

}  // namespace s3

const SimSection kSimSection3{
    3,        "Start/Reset: <┘  V: F1  d: F2  S/C: F3  Isolante: F4  C data: F5  ESC: Menu"_cp437,
    s3::Init, s3::Draw,
    s3::Run,  s3::Experiment,
    0,        4,
};
