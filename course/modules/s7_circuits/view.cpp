// The section S7: a generator with its internal resistance and either
// resistors (two in series, two in parallel, or R1 in series with R2 and
// R3 in parallel) or an ideal motor lifting a mass. The circuit on the
// left carries each resistor's values beside it; the panel on the right
// lists what the student sets and what the circuit gives, with the checks
// that fit the connection (V1 + V2 = V in series, I1 + I2 = I in
// parallel, the node and the loop in the mixed circuit).
//
// Keys: F1 R1 (the motor: its current), F2 R2 (the motor: the mass),
// F8 R3, F3 the generator's fem (or the known current), F9 its internal
// resistance r, F4 what is known (the fem, or a current), F5 the circuit
// (series, parallel, mixed, motor), F6 the time for the energy (the motor:
// the height), F7 the energy wanted; Up/Down choose a value in the panel,
// Left/Right or +/- step it (PgUp, PgDn ten steps); R records a row; Enter
// lets the charges flow (the motor: lifts the mass) and stops them; ESC
// back to the bar.
//
// The scene is static except for the charges and the motor's mass: the
// charges are drawn in XOR mode, so one frame erases them at the old
// places and draws them at the new; the mass and its rope are redrawn in
// their own column. Each path of the circuit (the generator's line, each
// branch) has its charges evenly spaced along it, moved by the model's
// phase for that path.
#include "course/modules/s7_circuits/view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/types/cp437_literal.h"
#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/panel.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace s7 {
namespace {

constexpr ReadoutStyle kReadStyle{4, ReadoutForm::kPlain};
constexpr SimParam kR1{"Resistenza",
                       "R1",
                       "Ω"_cp437,
                       kResistanceRange_ohm.min,
                       kResistanceRange_ohm.max,
                       kResistanceRange_ohm.step,
                       kSimParamStyle};
constexpr SimParam kR2{"Resistenza",
                       "R2",
                       "Ω"_cp437,
                       kResistanceRange_ohm.min,
                       kResistanceRange_ohm.max,
                       kResistanceRange_ohm.step,
                       kSimParamStyle};
constexpr SimParam kR3{"Resistenza",
                       "R3",
                       "Ω"_cp437,
                       kResistanceRange_ohm.min,
                       kResistanceRange_ohm.max,
                       kResistanceRange_ohm.step,
                       kSimParamStyle};
constexpr SimParam kVoltage{"Forza elettromotrice del generatore",
                            "fem",
                            "V",
                            kVoltageRange_V.min,
                            kVoltageRange_V.max,
                            kVoltageRange_V.step,
                            kSimParamStyle};
constexpr SimParam kInternal{"Resistenza interna del generatore",
                             "r",
                             "Ω"_cp437,
                             kInternalResistanceRange_ohm.min,
                             kInternalResistanceRange_ohm.max,
                             kInternalResistanceRange_ohm.step,
                             kSimParamStyle};
constexpr SimParam kTime{
    "Tempo di funzionamento", "t",           "s", kTimeRange_s.min, kTimeRange_s.max,
    kTimeRange_s.step,        kSimParamStyle};
constexpr SimParam kEnergy{"Energia da fornire", "E", "J", 0, 3.6e10, 3.6e5, kSimParamStyle};
constexpr SimParam kMotorCurrent{"Corrente del motore",
                                 "I",
                                 "A",
                                 kMotorCurrentRange_A.min,
                                 kMotorCurrentRange_A.max,
                                 kMotorCurrentRange_A.step,
                                 kSimParamStyle};
constexpr SimParam kMass{
    "Massa da sollevare", "m",           "kg", kMassRange_kg.min, kMassRange_kg.max,
    kMassRange_kg.step,   kSimParamStyle};
constexpr SimParam kHeight{
    "Altezza",           "h",           "m", kHeightRange_m.min, kHeightRange_m.max,
    kHeightRange_m.step, kSimParamStyle};

Params params;
bool flowing = false;
ChargeFlow flow;
// The motor's lift: the time run since Enter, in the model's seconds.
double lift_elapsed_s = 0.0;

// The chosen row of the panel (panel.h).
int selected = 0;

constexpr int kFrameMs = 40;
// The longest lift shown in real time; a longer one runs faster and says so.
constexpr double kLongestShownLift_s = 8.0;

// The circuit: the generator on the left side; in series both resistors on
// the top wire, in parallel one branch on the top wire and one below it,
// between the nodes A (top) and B (bottom right); the mixed circuit has R1
// on the top wire before A. Every label stands on a text row of its own
// (SimRowY), so that a terminal showing the scene as characters keeps each
// line whole; the wires run through the rows between the labels.
struct Point {
  int x, y;
};
constexpr int kLeft = 50, kRight = 360;
constexpr int kTop = SimRowY(5) + 4, kBranch2Y = SimRowY(10) + 4, kBottom = SimRowY(14) + 4;
constexpr int kParallelNodeAX = 130, kMixedNodeAX = 190, kParallelNodeBX = 330, kMixedNodeBX = 350;
constexpr int kBatteryY = SimRowY(12) + 10;    // the + plate, under the "+"
constexpr int kMinusPlateY = SimRowY(13) + 3;  // the - plate, beside the "-"
constexpr int kInternalY = SimRowY(9) + 4;     // the middle of r's zigzag
constexpr int kR1SeriesX = 140, kR2SeriesX = 270, kParallelX = 230;
constexpr int kMixedR1X = 110, kMixedBranchX = 270;
// The motor: on the right wire of a smaller loop, its drum beside it, the
// rope over a pulley down to the mass, which rises from the floor.
constexpr int kMotorLoopX = 230, kMotorY = (kTop + kBottom) / 2, kMotorRadius = 16;
constexpr int kDrumX = 282, kPulleyX = 330, kPulleyY = SimRowY(3) + 4, kWheelRadius = 7;
constexpr int kRopeX = kPulleyX + kWheelRadius;
constexpr int kFloorY = SimRowY(17) + 2, kLiftTopY = SimRowY(6);
constexpr int kMassHalfWidth = 14, kMassHeight = 20;
constexpr int kPanelX = 412;
// The panel's rows: its title, the values the student sets, then the
// readouts down to the row above the key panel.
constexpr int kPanelTitleRow = 1, kFirstValueRow = 2, kLastPanelRow = 18;
constexpr int kFirstKeyRow = 19;
constexpr int kChargeSpacing = 30;  // pixels

bool Series() {
  return params.connection == Connection::kSeries;
}
bool Mixed() {
  return params.connection == Connection::kMixed;
}
bool MotorShown() {
  return params.connection == Connection::kMotor;
}
// The node B, where the branches of the parallel meet.
int NodeBX() {
  return Mixed() ? kMixedNodeBX : kParallelNodeBX;
}

// What the known current is: the generator's, or one resistor's (in series
// every current is the same one).
std::string_view KnownSymbol() {
  if (Series()) return "I";
  switch (params.known_branch) {
    case Branch::kR1:
      return "I1";
    case Branch::kR2:
      return "I2";
    case Branch::kR3:
      return "I3";
    case Branch::kTotal:
      break;
  }
  return "I";
}

SimParam KnownParam() {
  return {"Corrente nota",
          KnownSymbol(),
          "A",
          kKnownCurrentRange_A.min,
          kKnownCurrentRange_A.max,
          kKnownCurrentRange_A.step,
          kSimParamStyle};
}

bool KnownCurrent() {
  return params.source == Source::kKnownCurrent && !MotorShown();
}

void Draw();

// The source's row: the generator's fem, or the current known.
SimParam SourceParam() {
  return KnownCurrent() ? KnownParam() : kVoltage;
}

double& SourceValue() {
  return KnownCurrent() ? params.known_current_A : params.voltage_V;
}

// The panel's rows for the connection shown: two or three resistors, the
// source, r, the time and the energy wanted; or the motor's.
constexpr SimRow kR1Row{.param = &kR1, .value = &params.r1_ohm, .key = SimFKey(1)};
constexpr SimRow kR2Row{.param = &kR2, .value = &params.r2_ohm, .key = SimFKey(2)};
constexpr SimRow kSourceRow{.key = SimFKey(3),
                            .param_now = SourceParam,
                            .get = [] { return SourceValue(); },
                            .set = [](double value) { SourceValue() = value; },
                            .text =
                                [] {
                                  if (KnownCurrent())
                                    return SimParamText(KnownParam(), params.known_current_A) +
                                           " (nota)";
                                  return SimParamText(kVoltage, params.voltage_V);
                                }};
constexpr SimRow kInternalRow{
    .param = &kInternal, .value = &params.internal_ohm, .key = SimFKey(9)};
constexpr SimRow kTimeRow{.param = &kTime, .value = &params.time_s, .key = SimFKey(6)};
constexpr SimRow kEnergyRow{
    .param = &kEnergy, .value = &params.wanted_energy_J, .key = SimFKey(7), .text = [] {
      // In kWh too, where the panel's 25 characters hold both.
      std::string joules = SimParamText(kEnergy, params.wanted_energy_J);
      std::string both =
          joules + " = " +
          FormatQuantity(params.wanted_energy_J / kJoulesPerKWh, "kWh", kSimParamStyle);
      return both.size() <= 25 ? both : joules;
    }};
constexpr SimRow kTwoRows[] = {kR1Row, kR2Row, kSourceRow, kInternalRow, kTimeRow, kEnergyRow};
constexpr SimRow kThreeRows[] = {
    kR1Row,     kR2Row,       {.param = &kR3, .value = &params.r3_ohm, .key = SimFKey(8)},
    kSourceRow, kInternalRow, kTimeRow,
    kEnergyRow};
constexpr SimRow kMotorRows[] = {
    kSourceRow,
    kInternalRow,
    {.param = &kMotorCurrent, .value = &params.motor_current_A, .key = SimFKey(1)},
    {.param = &kMass, .value = &params.mass_kg, .key = SimFKey(2)},
    {.param = &kHeight, .value = &params.height_m, .key = SimFKey(6)},
};
SimRows ShownRows() {
  if (Mixed()) return SimRowsOf(kThreeRows);
  if (MotorShown()) return SimRowsOf(kMotorRows);
  return SimRowsOf(kTwoRows);
}
constexpr SimParamPanel kPanel{.rows = ShownRows, .selected = &selected, .draw = Draw};

// F4: the fem, then the current known (I; in parallel also I1, I2; in the
// mixed circuit I2, I3, since I1 is I there).
void NextSource() {
  if (MotorShown()) return;
  if (params.source == Source::kVoltage) {
    params.source = Source::kKnownCurrent;
    params.known_branch = Branch::kTotal;
    return;
  }
  const Branch last = Mixed() ? Branch::kR3 : Branch::kR2;
  if (Series() || params.known_branch == last) {
    params.source = Source::kVoltage;
  } else if (params.known_branch == Branch::kTotal) {
    params.known_branch = Mixed() ? Branch::kR2 : Branch::kR1;
  } else {
    params.known_branch = last;
  }
}

// A known branch that the new connection lacks goes back to the total.
void NextConnection() {
  switch (params.connection) {
    case Connection::kSeries:
      params.connection = Connection::kParallel;
      break;
    case Connection::kParallel:
      params.connection = Connection::kMixed;
      break;
    case Connection::kMixed:
      params.connection = Connection::kMotor;
      break;
    case Connection::kMotor:
      params.connection = Connection::kSeries;
      break;
  }
  if ((params.known_branch == Branch::kR1 && Mixed()) ||
      (params.known_branch == Branch::kR3 && !Mixed()))
    params.known_branch = Branch::kTotal;
  selected = std::min(selected, kPanel.rows().count - 1);
}

// A resistor's zigzag on a horizontal wire, centred at (x, y), 80 pixels
// long; the wire under it is blacked out first.
void Resistor(int x, int y, int color) {
  SetFillStyle(SolidFill, Black);
  Bar(x - 40, y - 1, x + 40, y + 1);
  SetColor(color);
  int from_x = x - 40, from_y = y;
  for (int i = 0; i < 8; ++i) {
    int to_x = x - 40 + 10 * (i + 1);
    int to_y = i == 7 ? y : (i % 2 == 0 ? y - 8 : y + 8);
    Line(from_x, from_y, to_x, to_y);
    from_x = to_x;
    from_y = to_y;
  }
}

// The generator's internal resistance: a short zigzag on the left wire,
// upright, centred at (kLeft, kInternalY).
void InternalResistor() {
  SetFillStyle(SolidFill, Black);
  Bar(kLeft - 1, kInternalY - 12, kLeft + 1, kInternalY + 12);
  SetColor(Yellow);
  int from_x = kLeft, from_y = kInternalY - 12;
  for (int i = 0; i < 6; ++i) {
    int to_y = kInternalY - 12 + 4 * (i + 1);
    int to_x = i == 5 ? kLeft : (i % 2 == 0 ? kLeft - 6 : kLeft + 6);
    Line(from_x, from_y, to_x, to_y);
    from_x = to_x;
    from_y = to_y;
  }
}

void DrawGenerator(const Readings& r) {
  SetFillStyle(SolidFill, Black);
  Bar(kLeft - 1, kBatteryY + 1, kLeft + 1, kMinusPlateY - 1);
  SetColor(White);
  Line(kLeft - 22, kBatteryY, kLeft + 22, kBatteryY);  // + plate, the long one
  SetFillStyle(SolidFill, White);
  Bar(kLeft - 11, kMinusPlateY, kLeft + 11, kMinusPlateY + 2);  // - plate
  SimText(kLeft - 38, SimRowY(12), LightRed, "+");
  SimText(kLeft - 38, SimRowY(13), LightCyan, "-");
  SimText(kLeft + 30, SimRowY(12), LightGray, "generatore");
  const bool beyond = r.voltage_beyond_generator || r.motor_beyond_generator;
  SimText(kLeft + 30, SimRowY(13), beyond ? kSimWarningColor : White,
          FormatReadout("fem", r.fem_V, "V", kReadStyle));
  InternalResistor();
  SimText(kLeft + 12, SimRowY(9), Yellow, SimParamText(kInternal, params.internal_ohm));
}

void DrawSeries(const Readings& r) {
  SetColor(White);
  Rectangle(kLeft, kTop, kRight, kBottom);
  Resistor(kR1SeriesX, kTop, LightCyan);
  Resistor(kR2SeriesX, kTop, LightMagenta);
  SimCenteredText(kR1SeriesX, SimRowY(3), LightCyan, FormatReadout("P1", r.p1_W, "W", kReadStyle));
  SimCenteredText(kR2SeriesX, SimRowY(3), LightMagenta,
                  FormatReadout("P2", r.p2_W, "W", kReadStyle));
  SimCenteredText(kR1SeriesX, SimRowY(4), LightCyan, SimParamText(kR1, params.r1_ohm));
  SimCenteredText(kR2SeriesX, SimRowY(4), LightMagenta, SimParamText(kR2, params.r2_ohm));
  SimCenteredText(kR1SeriesX, SimRowY(6), LightCyan, FormatReadout("V1", r.v1_V, "V", kReadStyle));
  SimCenteredText(kR2SeriesX, SimRowY(6), LightMagenta,
                  FormatReadout("V2", r.v2_V, "V", kReadStyle));
  SimCenteredText(kR1SeriesX + 65, SimRowY(7), White,
                  FormatReadout("I", r.current_A, "A", kReadStyle));
  SimCenteredText(kR1SeriesX + 65, SimRowY(11), LightCyan, "Req = R1 + R2");
}

// Two resistors between the nodes A and B, the first on the top wire and
// the second on the branch below: R1 and R2, or R2 and R3 in the mixed
// circuit.
void DrawBranches(const Readings& r, int node_ax, int x, bool mixed) {
  SetColor(White);
  Line(node_ax, kTop, NodeBX(), kTop);
  Line(NodeBX(), kTop, NodeBX(), kBottom);
  Line(node_ax, kTop, node_ax, kBranch2Y);
  Line(node_ax, kBranch2Y, NodeBX(), kBranch2Y);
  SimDisc(node_ax, kTop, 3, White);
  SimDisc(NodeBX(), kBranch2Y, 3, White);
  SimText(node_ax - 4, SimRowY(4), White, "A");
  SimText(NodeBX() + 8, SimRowY(10), White, "B");
  const int top_color = mixed ? LightMagenta : LightCyan;
  const int low_color = mixed ? LightGreen : LightMagenta;
  Resistor(x, kTop, top_color);
  Resistor(x, kBranch2Y, low_color);
  const double top_p = mixed ? r.p2_W : r.p1_W, low_p = mixed ? r.p3_W : r.p2_W;
  const double top_i = mixed ? r.i2_A : r.i1_A, low_i = mixed ? r.i3_A : r.i2_A;
  const SimParam& top = mixed ? kR2 : kR1;
  const SimParam& low = mixed ? kR3 : kR2;
  const double top_r = mixed ? params.r2_ohm : params.r1_ohm;
  const double low_r = mixed ? params.r3_ohm : params.r2_ohm;
  const std::string top_n = mixed ? "2" : "1", low_n = mixed ? "3" : "2";
  SimCenteredText(x, SimRowY(2), top_color, FormatReadout("P" + top_n, top_p, "W", kReadStyle));
  SimCenteredText(x, SimRowY(3), top_color, SimParamText(top, top_r));
  SimCenteredText(x, SimRowY(4), top_color, FormatReadout("I" + top_n, top_i, "A", kReadStyle));
  const int low_x = x + (mixed ? 20 : 30);  // clear of the generator's labels
  SimCenteredText(low_x, SimRowY(11), low_color, SimParamText(low, low_r));
  SimCenteredText(low_x, SimRowY(12), low_color,
                  FormatReadout("I" + low_n, low_i, "A", kReadStyle));
  SimCenteredText(low_x, SimRowY(13), low_color,
                  FormatReadout("P" + low_n, low_p, "W", kReadStyle));
  SimCenteredText(x, SimRowY(6), LightGray,
                  FormatReadout(mixed ? "V2 = V3" : "V1 = V2", r.v2_V, "V", kReadStyle));
  SimCenteredText(x, SimRowY(8), top_color, mixed ? "R2·R3/(R2+R3)"_cp437 : "1/Req = 1/R1 + 1/R2");
}

void DrawParallel(const Readings& r) {
  SetColor(White);
  Line(kLeft, kTop, kParallelNodeAX, kTop);
  Line(kLeft, kBottom, NodeBX(), kBottom);
  Line(kLeft, kTop, kLeft, kBottom);
  DrawBranches(r, kParallelNodeAX, kParallelX, false);
}

void DrawMixed(const Readings& r) {
  SetColor(White);
  Line(kLeft, kTop, kMixedNodeAX, kTop);
  Line(kLeft, kBottom, NodeBX(), kBottom);
  Line(kLeft, kTop, kLeft, kBottom);
  Resistor(kMixedR1X, kTop, LightCyan);
  SimCenteredText(kMixedR1X, SimRowY(3), LightCyan, FormatReadout("P1", r.p1_W, "W", kReadStyle));
  SimCenteredText(kMixedR1X, SimRowY(4), LightCyan, SimParamText(kR1, params.r1_ohm));
  SimCenteredText(kMixedR1X, SimRowY(6), LightCyan, FormatReadout("V1", r.v1_V, "V", kReadStyle));
  DrawBranches(r, kMixedNodeAX, kMixedBranchX, true);
  // Kirchhoff's two checks, under the circuit (where a warning takes
  // their rows, it says why they fail).
  if (r.voltage_beyond_generator) return;
  SimText(16, SimRowY(16), Yellow, "Nodo:   " + ReadoutText(Readout::kCheck));
  SimText(16, SimRowY(17), Yellow, "Maglia: " + ReadoutText(Readout::kCheckLoop));
}

// The mass and its rope at the height reached, in their own column (the
// rest of the scene untouched), with the time run beside the floor.
void DrawLift(const Readings& r) {
  const double lifted_m = LiftedHeight_m(params, r, lift_elapsed_s);
  const double share = params.height_m > 0 ? lifted_m / params.height_m : 0.0;
  const int bottom = kFloorY - static_cast<int>(std::lround(share * (kFloorY - kLiftTopY)));
  SetFillStyle(SolidFill, Black);
  Bar(kRopeX - kMassHalfWidth - 1, kPulleyY + kWheelRadius + 1, kRopeX + kMassHalfWidth + 1,
      kFloorY);
  SetColor(LightGray);
  Line(kRopeX, kPulleyY, kRopeX, bottom - kMassHeight);
  SetFillStyle(SolidFill, Brown);
  Bar(kRopeX - kMassHalfWidth, bottom - kMassHeight, kRopeX + kMassHalfWidth, bottom);
  SetFillStyle(SolidFill, Black);
  Bar(16, SimRowY(18), 400, SimRowY(18) + 8);
  // A lift longer than kLongestShownLift_s runs faster, and says how much.
  if (r.has_lift_time && r.lift_time_s > kLongestShownLift_s && !r.motor_beyond_generator) {
    Bar(16, SimRowY(17), 400, SimRowY(17) + 8);
    // (Short of the mass's column, which is redrawn frame by frame.)
    SimText(16, SimRowY(17), DarkGray,
            "(tempo " +
                FormatQuantity(r.lift_time_s / kLongestShownLift_s, "", {3, ReadoutForm::kPlain}) +
                std::string(" volte più veloce)"_cp437));
  }
  if (lift_elapsed_s > 0) {
    const bool arrived = lift_elapsed_s >= r.lift_time_s;
    std::string text = arrived ? "Arrivata: " : "In salita: ";
    text += FormatReadout("t", std::min(lift_elapsed_s, r.lift_time_s), "s", kReadStyle);
    text += ", " + FormatReadout("quota", lifted_m, "m", kReadStyle);
    SimText(16, SimRowY(18), arrived ? LightGreen : White, text);
  }
}

void DrawMotor(const Readings& r) {
  SetColor(White);
  Rectangle(kLeft, kTop, kMotorLoopX, kBottom);
  SetFillStyle(SolidFill, Black);
  Bar(kMotorLoopX - kMotorRadius, kMotorY - kMotorRadius, kMotorLoopX + kMotorRadius,
      kMotorY + kMotorRadius);
  SetColor(LightCyan);
  Circle(kMotorLoopX, kMotorY, kMotorRadius);
  SimCenteredText(kMotorLoopX, kMotorY - 3, LightCyan, "M");
  SimText(kMotorLoopX - 60 - 8 * 8, SimRowY(7), LightCyan, "motore ideale");
  SimCenteredText(140, SimRowY(4), White, FormatReadout("I", r.current_A, "A", kReadStyle));
  SimCenteredText(140, SimRowY(6), LightCyan, FormatReadout("V", r.voltage_V, "V", kReadStyle));
  // The shaft, the drum and the rope over the pulley.
  SetColor(LightGray);
  Line(kMotorLoopX + kMotorRadius, kMotorY, kDrumX, kMotorY);
  Circle(kDrumX, kMotorY, kWheelRadius);
  Line(kDrumX, kMotorY - kWheelRadius, kPulleyX - kWheelRadius, kPulleyY);
  Circle(kPulleyX, kPulleyY, kWheelRadius);
  // The floor and the height to climb.
  SetColor(DarkGray);
  Line(kRopeX - 40, kFloorY + 1, kRopeX + 40, kFloorY + 1);
  SetColor(LightGreen);
  constexpr int kRuleX = kRopeX + kMassHalfWidth + 12;
  Line(kRuleX, kFloorY, kRuleX, kLiftTopY);
  Line(kRuleX - 3, kLiftTopY, kRuleX + 3, kLiftTopY);
  Line(kRuleX - 3, kFloorY, kRuleX + 3, kFloorY);
  SimText(kRuleX + 5, SimRowY(11), LightGreen, "h");
  SimCenteredText(kDrumX + 10, SimRowY(2), Brown, SimParamText(kMass, params.mass_kg));
  DrawLift(r);
  if (r.motor_beyond_generator) {
    SimText(16, SimRowY(16), kSimWarningColor, "Attenzione: la resistenza interna non lascia");
    SimText(16, SimRowY(17), kSimWarningColor,
            "passare questa corrente (V = fem - r·I < 0)."_cp437);
  }
}

void DrawCircuit(const Readings& r) {
  switch (params.connection) {
    case Connection::kSeries:
      DrawSeries(r);
      break;
    case Connection::kParallel:
      DrawParallel(r);
      break;
    case Connection::kMixed:
      DrawMixed(r);
      break;
    case Connection::kMotor:
      DrawMotor(r);
      break;
  }
  DrawGenerator(r);
  // The conventional current on the bottom wire, back to the generator.
  int arrow_x = MotorShown() ? 150 : 190;  // the arrow, its label from x = 70
  SetColor(Yellow);
  Line(arrow_x, kBottom, arrow_x + 12, kBottom - 5);
  Line(arrow_x, kBottom, arrow_x + 12, kBottom + 5);
  SimText(70, SimRowY(15), Yellow,
          FormatReadout("I", r.current_A, "A", kReadStyle) + " (verso convenzionale)");
  if (r.voltage_beyond_generator) {
    SimText(16, SimRowY(16), kSimWarningColor,
            "Attenzione: servirebbero " + FormatQuantity(r.fem_V, "V", kReadStyle) + ",");
    SimText(16, SimRowY(17), kSimWarningColor, "più dei 250 V che dà il generatore."_cp437);
  }
}

std::string_view PanelTitle() {
  switch (params.connection) {
    case Connection::kSeries:
      return "In serie";
    case Connection::kParallel:
      return "In parallelo";
    case Connection::kMixed:
      return "R1 in serie con R2 // R3";
    case Connection::kMotor:
      break;
  }
  return "Motore che solleva m";
}

// The readouts down the panel, one a row. The currents that are one and
// the same in series share a line ("I = I1 = I2 = 2.000 A"); each
// resistor's own values stand beside it in the circuit, and the formula of
// Req too.
void DrawReadouts(int first_row) {
  const Readings r = Solve(params);
  std::vector<std::pair<int, std::string>> lines;
  auto add = [&lines](int color, std::string text) { lines.emplace_back(color, std::move(text)); };
  add(LightGreen, ReadoutText(Readout::kTerminal));
  if (MotorShown()) {
    add(LightGreen, ReadoutText(Readout::kPower));
    add(LightGreen, ReadoutText(Readout::kGravity));
    add(LightGreen, ReadoutText(Readout::kLiftWork));
    add(Yellow, ReadoutText(Readout::kLiftTime));
    add(LightGreen, ReadoutText(Readout::kLiftSpeed));
  } else {
    add(LightGreen, ReadoutText(Readout::kReq));
    if (Series()) {
      add(LightGreen, FormatReadout("I = I1 = I2", r.current_A, "A", kReadStyle));
      add(LightGreen, ReadoutText(Readout::kV1));
      add(LightGreen, ReadoutText(Readout::kV2));
    } else if (Mixed()) {
      add(LightGreen, FormatReadout("I = I1", r.current_A, "A", kReadStyle));
    } else {
      add(LightGreen, ReadoutText(Readout::kCurrent));
      add(LightGreen, ReadoutText(Readout::kI1));
      add(LightGreen, ReadoutText(Readout::kI2));
    }
    add(LightGreen, ReadoutText(Readout::kPower));
    add(LightGreen, ReadoutText(Readout::kEnergyJ));
    add(LightGreen, ReadoutText(Readout::kEnergyKWh));
    add(LightGreen, ReadoutText(Readout::kTimeForEnergy));
    if (!Mixed()) add(Yellow, ReadoutText(Readout::kCheck));
  }
  int row = first_row;
  for (const auto& [color, text] : lines) {
    if (row > kLastPanelRow) break;
    SimText(kPanelX + 12, SimRowY(row++), color, text);
  }
}

void DrawPanel() {
  SimPanel(kPanelX, TileTop(kPanelTitleRow) - 2, 632, TileTop(kFirstKeyRow) - 3);
  SimText(kPanelX + 12, SimRowY(kPanelTitleRow), LightCyan, PanelTitle());
  const int first_readout = SimDrawRows(kPanel, SimOnRows(kPanelX + 4, kFirstValueRow));
  SetColor(DarkGray);
  Line(kPanelX + 8, TileTop(first_readout) - 1, 624, TileTop(first_readout) - 1);
  DrawReadouts(first_readout);
}

void DrawKeys() {
  static constexpr std::string_view kCircuitLines[] = {
      "F1: R1  F2: R2  F8: R3 (misto)  F3: fem o I nota  F4: noto  F9: r interna",
      "F5: circuito  F6: tempo t  F7: energia E  Su/Giù: scegli  +/-: cambia"_cp437,
      "R: Registra nella tabella   Invio: fai scorrere le cariche   ESC: Menu",
  };
  static constexpr std::string_view kMotorLines[] = {
      "F1: corrente I  F2: massa m  F6: altezza h  F3: fem  F9: r interna",
      "F5: circuito  Su/Giù: scegli  Sin/Des, +/-, PgSu/PgGiù: cambia"_cp437,
      "R: Registra nella tabella   Invio: solleva la massa, o giù   ESC: Menu"_cp437,
  };
  SimKeyPanel(TileTop(kFirstKeyRow) - 1, TileTop(kFirstKeyRow + 3) - 1, SimOnRows(14, kFirstKeyRow),
              MotorShown() ? kMotorLines : kCircuitLines, 3);
}

// The paths along which the charges move: the generator's line and the
// two branches of the parallel (in series and for the motor, one loop).
using Path = std::vector<Point>;
Path MainPath() {
  if (Series())
    return {{kLeft, kTop}, {kRight, kTop}, {kRight, kBottom}, {kLeft, kBottom}, {kLeft, kTop}};
  if (MotorShown())
    return {{kLeft, kTop},
            {kMotorLoopX, kTop},
            {kMotorLoopX, kBottom},
            {kLeft, kBottom},
            {kLeft, kTop}};
  const int ax = Mixed() ? kMixedNodeAX : kParallelNodeAX;
  return {{NodeBX(), kBranch2Y}, {NodeBX(), kBottom}, {kLeft, kBottom}, {kLeft, kTop}, {ax, kTop}};
}
Path TopBranch() {
  const int ax = Mixed() ? kMixedNodeAX : kParallelNodeAX;
  return {{ax, kTop}, {NodeBX(), kTop}, {NodeBX(), kBranch2Y}};
}
Path LowBranch() {
  const int ax = Mixed() ? kMixedNodeAX : kParallelNodeAX;
  return {{ax, kTop}, {ax, kBranch2Y}, {NodeBX(), kBranch2Y}};
}

// Where the k-th of a path's charges stands, `phase` spacings on.
void DrawPathCharges(const Path& path, double phase) {
  const std::size_t n = path.size();
  double length = 0;
  for (std::size_t i = 1; i < n; ++i)
    length += std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y);
  int count = std::max(1, static_cast<int>(std::lround(length / kChargeSpacing)));
  double spacing = length / count;
  for (int k = 0; k < count; ++k) {
    double d = (k + phase) * spacing;
    std::size_t i = 1;
    double seg = 0;
    for (; i < n; ++i) {
      seg = std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y);
      if (d < seg || i == n - 1) break;
      d -= seg;
    }
    double f = seg > 0 ? std::min(d / seg, 1.0) : 0;
    int x = path[i - 1].x + static_cast<int>(std::lround((path[i].x - path[i - 1].x) * f));
    int y = path[i - 1].y + static_cast<int>(std::lround((path[i].y - path[i - 1].y) * f));
    Rectangle(x - 2, y - 2, x + 2, y + 2);
  }
}

void DrawCharges() {
  SetWriteMode(XORPut);
  SetColor(LightRed);
  DrawPathCharges(MainPath(), flow.main);
  if (!Series() && !MotorShown()) {
    DrawPathCharges(TopBranch(), flow.branch1);
    DrawPathCharges(LowBranch(), flow.branch2);
  }
  SetWriteMode(CopyPut);
}

std::string_view Title() {
  return MotorShown() ? "S7  Un motore ideale solleva una massa"
                      : "S7  Resistenze in serie, in parallelo e miste";
}

void Draw() {
  SimClearScene();
  SimText(16, 22, Yellow, Title());
  Readings r = Solve(params);
  DrawCircuit(r);
  DrawPanel();
  DrawKeys();
  if (flowing) {
    if (!MotorShown())
      SimText(170, SimRowY(kLastPanelRow), DarkGray, "(velocità non in scala)"_cp437);
    DrawCharges();
  }
}

// One frame of the motion: the charges on, and the motor's mass up.
void Frame() {
  DrawCharges();  // erases them where they were
  const Readings r = Solve(params);
  StepCharges(flow, r, kFrameMs / 1000.0, params.connection);
  if (MotorShown() && r.has_lift_time && lift_elapsed_s < r.lift_time_s) {
    // A long lift runs faster, so that it ends within a few seconds.
    const double speedup = std::max(1.0, r.lift_time_s / kLongestShownLift_s);
    lift_elapsed_s = std::min(r.lift_time_s, lift_elapsed_s + speedup * kFrameMs / 1000.0);
    DrawLift(r);
  }
  DrawCharges();
  // The mass up, the motor stops: the scene stays with the time it took.
  if (MotorShown() && LiftArrived()) {
    flowing = false;
    Draw();
  }
}

// A row of the sheet: R2 and Req first (the graph's default), then the rest.
// Seven columns, the ones that tell the laws of the circuit (R1, the
// generator's voltage and the power are on the scene); the last three are
// the student's.
constexpr int kRowColumns = 7;
void RowValues(const Params& p, double* values) {
  Readings r = Solve(p);
  double row[kRowColumns] = {p.r2_ohm, r.req_ohm, r.current_A, r.i1_A, r.i2_A, r.v1_V, r.v2_V};
  std::copy(row, row + kRowColumns, values);
}

void Record() {
  double values[kRowColumns];
  RowValues(params, values);
  SimRecord(values, kRowColumns);
}

void Init() {
  params = Params{};
  flowing = false;
  flow = ChargeFlow{};
  lift_elapsed_s = 0.0;
  selected = 0;
  static constexpr std::string_view kTitles[kRowColumns] = {
      "R2 [Ω]"_cp437, "Req [Ω]"_cp437, "I [A]", "I1 [A]", "I2 [A]", "V1 [V]", "V2 [V]",
  };
  for (int column = 0; column < kRowColumns; ++column) SheetSetTitle(column, kTitles[column]);
}

void Run() {
  Draw();
  for (;;) {
    int key = flowing ? SimFrameKey(kFrameMs) : SimWaitKey();
    if (key == 0) {
      Frame();
      continue;
    }
    switch (key) {
      case Key::kEsc:
        if (flowing) {
          flowing = false;
          Draw();
        }
        return;
      case Key::kEnter:
        flowing = !flowing;
        flow = ChargeFlow{};
        lift_elapsed_s = 0.0;
        break;
      case 'r':
      case 'R':
        Draw();
        Record();
        continue;
      case kSimExtended + Scan::kF4:
        NextSource();
        SimChooseKey(kPanel, SimFKey(3));
        break;
      case kSimExtended + Scan::kF5:
        NextConnection();
        flow = ChargeFlow{};
        lift_elapsed_s = 0.0;
        break;
      default:
        if (SimPanelKey(kPanel, key) == SimPanelDone::kNone) continue;
        break;
    }
    Draw();
  }
}

// The sweep of R2 (the model's round steps), on the circuit as the student
// set it; every column of a recorded row.
void Experiment(int first_row, int rows) {
  // R2 in the model's round steps; with a known current the sweep stops
  // before the generator would need more than its 250 V.
  auto sweep = SweepR2(params);
  for (int i = 0; i < kSweepRows && i < rows; ++i) {
    Params at = params;
    at.r2_ohm = sweep[i].r2_ohm;
    if (Solve(at).voltage_beyond_generator || Solve(at).voltage_V > kVoltageRange_V.max) break;
    double values[kRowColumns];
    RowValues(at, values);
    for (int column = 0; column < kRowColumns; ++column)
      SheetSetNumber(column, first_row + i, values[column]);
  }
}

}  // namespace

const Params& CurrentSetup() {
  return params;
}

bool ChargesFlowing() {
  return flowing;
}

double LiftElapsed_s() {
  return lift_elapsed_s;
}

bool LiftArrived() {
  const Readings r = Solve(params);
  return r.has_lift_time && lift_elapsed_s >= r.lift_time_s;
}

std::string ReadoutText(Readout readout) {
  Readings r = Solve(params);
  switch (readout) {
    case Readout::kReq:
      return FormatReadout("Req", r.req_ohm, "Ω"_cp437, kReadStyle);
    case Readout::kVoltage:
      return FormatReadout("V", r.voltage_V, "V", kReadStyle);
    case Readout::kCurrent:
      return FormatReadout("I", r.current_A, "A", kReadStyle);
    case Readout::kI1:
      return FormatReadout("I1", r.i1_A, "A", kReadStyle);
    case Readout::kI2:
      return FormatReadout("I2", r.i2_A, "A", kReadStyle);
    case Readout::kI3:
      return FormatReadout("I3", r.i3_A, "A", kReadStyle);
    case Readout::kV1:
      return FormatReadout("V1", r.v1_V, "V", kReadStyle);
    case Readout::kV2:
      return FormatReadout("V2", r.v2_V, "V", kReadStyle);
    case Readout::kV3:
      return FormatReadout("V3", r.v3_V, "V", kReadStyle);
    case Readout::kP1:
      return FormatReadout("P1", r.p1_W, "W", kReadStyle);
    case Readout::kP2:
      return FormatReadout("P2", r.p2_W, "W", kReadStyle);
    case Readout::kP3:
      return FormatReadout("P3", r.p3_W, "W", kReadStyle);
    case Readout::kPower:
      return FormatReadout("P = V·I"_cp437, r.power_W, "W", kReadStyle);
    case Readout::kEnergyJ:
      return FormatReadout("E = P·t"_cp437, r.energy_J, "J", kReadStyle);
    case Readout::kEnergyKWh:
      return FormatReadout("E", r.energy_kWh, "kWh", kReadStyle);
    case Readout::kTimeForEnergy:
      if (!r.has_time_for_energy) return "t per E: nessuna potenza";
      return FormatReadout("t per E", r.time_for_energy_s, "s", kReadStyle);
    case Readout::kCheck:
      if (Series()) return FormatReadout("V1 + V2", r.v_sum_V, "V", kReadStyle) + " = V";
      if (Mixed()) return FormatReadout("I2 + I3", r.i_sum_A, "A", kReadStyle) + " = I";
      return FormatReadout("I1 + I2", r.i_sum_A, "A", kReadStyle) + " = I";
    case Readout::kCheckLoop:
      return FormatReadout("V1 + V2", r.v_sum_V, "V", kReadStyle) + " = V";
    case Readout::kEqual:
      if (Mixed()) return "I1 = I, V2 = V3";
      return Series() ? "I1 = I2 = I" : "V1 = V2 = V";
    case Readout::kFem:
      return FormatReadout("fem", r.fem_V, "V", kReadStyle);
    case Readout::kTerminal:
      return FormatReadout("V = fem - r·I"_cp437, r.voltage_V, "V", kReadStyle);
    case Readout::kInternal:
      return SimParamText(kInternal, params.internal_ohm);
    case Readout::kLiftWork:
      return FormatReadout("L = m·g·h"_cp437, r.lift_work_J, "J", kReadStyle);
    case Readout::kLiftTime:
      if (!r.has_lift_time) return "t = L/P: nessuna potenza";
      return FormatReadout("t = L/P", r.lift_time_s, "s", kReadStyle);
    case Readout::kLiftSpeed:
      return FormatReadout("v = P/(m·g)"_cp437, r.lift_speed_m_s, "m/s", kReadStyle);
    case Readout::kGravity:
      return FormatReadout("g", physics::kGravity, "m/s²"_cp437, {3, ReadoutForm::kPlain});
  }
  return {};
}

}  // namespace s7

const SimSection kSimSection7{
    7,        "Valori: F1-F3 F6-F9  Noto: F4  Circuito: F5  Start: <┘  ESC: Menu"_cp437,
    s7::Init, s7::Draw,
    s7::Run,  s7::Experiment,
    0,        1,
};
