// The section S7: a generator and two resistors, in series or in parallel,
// with the currents, voltages and powers of each resistor, the energy in a
// time and the time for an energy; the panel on the right lists what the
// student sets and what the circuit gives, with the check that fits the
// connection (V1 + V2 = V in series, I1 + I2 = I in parallel).
//
// Keys: F1 R1, F2 R2, F3 the generator's voltage (or the known current),
// F4 what is known (the voltage, or the current I, I1 or I2), F5 series or
// parallel, F6 the time for the energy, F7 the energy wanted; Up/Down
// choose a value in the panel, Left/Right or +/- step it (PgUp, PgDn ten
// steps); R records a row; Enter lets the charges flow and stops them; ESC
// back to the bar.
//
// The scene is static except for the charges: they are drawn in XOR mode,
// so one frame erases them at the old places and draws them at the new.
// Each path of the circuit (the generator's line, each branch) has its
// charges evenly spaced along it, moved by the model's phase for that path.
#include "course/modules/s7/view.h"

#include <algorithm>
#include <cmath>

#include "common/cp437_literal.h"
#include "common/pc_key_codes.h"
#include "course/graph/graph.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace s7 {
namespace {

constexpr ReadoutStyle kParamStyle{4, ReadoutForm::kPlain, false, true};
constexpr ReadoutStyle kReadStyle{4, ReadoutForm::kPlain};
constexpr SimParam kR1{"Resistenza",
                       "R1",
                       "Ω"_cp437,
                       kResistanceRange_ohm.min,
                       kResistanceRange_ohm.max,
                       kResistanceRange_ohm.step,
                       kParamStyle};
constexpr SimParam kR2{"Resistenza",
                       "R2",
                       "Ω"_cp437,
                       kResistanceRange_ohm.min,
                       kResistanceRange_ohm.max,
                       kResistanceRange_ohm.step,
                       kParamStyle};
constexpr SimParam kVoltage{
    "Tensione del generatore", "V",        "V", kVoltageRange_V.min, kVoltageRange_V.max,
    kVoltageRange_V.step,      kParamStyle};
constexpr SimParam kTime{"Tempo di funzionamento", "t", "s",        kTimeRange_s.min,
                         kTimeRange_s.max,         60,  kParamStyle};
constexpr SimParam kEnergy{"Energia da fornire", "E", "J", 0, 3.6e10, 3.6e5, kParamStyle};

Params params;
bool flowing = false;
ChargeFlow flow;

enum class Row : unsigned char { kR1, kR2, kSource, kTime, kEnergy };
constexpr int kRowCount = 5;
int selected = 0;

constexpr int kFrameMs = 40;

// The circuit: the generator on the left side; in series both resistors on
// the top wire, in parallel one branch on the top wire and one below it,
// between the nodes A (top left) and B (bottom right). Every label stands
// on a text row of its own (SimRowY), so that a terminal showing the scene
// as characters keeps each line whole; the wires run through the rows
// between the labels.
struct Point {
  int x, y;
};
constexpr int kLeft = 50, kRight = 360;
constexpr int kTop = SimRowY(5) + 4, kBranch2Y = SimRowY(10) + 4, kBottom = SimRowY(14) + 4;
constexpr int kNodeAX = 130, kNodeBX = 330;
constexpr int kBatteryY = SimRowY(12) + 10;    // the + plate, under the "+"
constexpr int kMinusPlateY = SimRowY(13) + 3;  // the - plate, beside the "-"
constexpr int kR1SeriesX = 140, kR2SeriesX = 270, kParallelX = 230;
constexpr int kPanelX = 412;
// The panel's rows: its title, the five values the student sets, then
// the readouts down to the row above the key panel.
constexpr int kPanelTitleRow = 1, kFirstValueRow = 2, kFirstReadoutRow = 7, kLastPanelRow = 18;
constexpr int kFirstKeyRow = 19;
constexpr int kChargeSpacing = 30;  // pixels

constexpr Point kSeriesLoop[] = {
    {kLeft, kTop}, {kRight, kTop}, {kRight, kBottom}, {kLeft, kBottom}, {kLeft, kTop}};
constexpr Point kMainLine[] = {
    {kNodeBX, kBranch2Y}, {kNodeBX, kBottom}, {kLeft, kBottom}, {kLeft, kTop}, {kNodeAX, kTop}};
constexpr Point kBranch1[] = {{kNodeAX, kTop}, {kNodeBX, kTop}, {kNodeBX, kBranch2Y}};
constexpr Point kBranch2[] = {{kNodeAX, kTop}, {kNodeAX, kBranch2Y}, {kNodeBX, kBranch2Y}};

bool Series() {
  return params.connection == Connection::kSeries;
}

// What the known current is: the generator's, or a branch's (in series
// every current is the same one).
std::string_view KnownSymbol() {
  if (Series()) return "I";
  switch (params.known_branch) {
    case Branch::kR1:
      return "I1";
    case Branch::kR2:
      return "I2";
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
          kParamStyle};
}

// F4: the voltage, then the current known (I; in parallel also I1, I2).
void NextSource() {
  if (params.source == Source::kVoltage) {
    params.source = Source::kKnownCurrent;
    params.known_branch = Branch::kTotal;
  } else if (Series() || params.known_branch == Branch::kR2) {
    params.source = Source::kVoltage;
  } else {
    params.known_branch = params.known_branch == Branch::kTotal ? Branch::kR1 : Branch::kR2;
  }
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
  std::string v = FormatReadout("V", r.voltage_V, "V", kReadStyle);
  SimText(kLeft + 30, SimRowY(13), r.voltage_beyond_generator ? kSimWarningColor : White, v);
}

void DrawCircuit(const Readings& r) {
  SetColor(White);
  if (Series()) {
    Rectangle(kLeft, kTop, kRight, kBottom);
    Resistor(kR1SeriesX, kTop, LightCyan);
    Resistor(kR2SeriesX, kTop, LightMagenta);
    SimCenteredText(kR1SeriesX, SimRowY(4), LightCyan, SimParamText(kR1, params.r1_ohm));
    SimCenteredText(kR2SeriesX, SimRowY(4), LightMagenta, SimParamText(kR2, params.r2_ohm));
    SimCenteredText(kR1SeriesX, SimRowY(6), LightCyan,
                    FormatReadout("V1", r.v1_V, "V", kReadStyle));
    SimCenteredText(kR2SeriesX, SimRowY(6), LightMagenta,
                    FormatReadout("V2", r.v2_V, "V", kReadStyle));
    SimCenteredText(kR1SeriesX + 65, SimRowY(7), White,
                    FormatReadout("I", r.current_A, "A", kReadStyle));
    SimCenteredText(kR1SeriesX + 65, SimRowY(9), LightCyan, "Req = R1 + R2");
  } else {
    Line(kLeft, kTop, kNodeBX, kTop);
    Line(kNodeBX, kTop, kNodeBX, kBottom);
    Line(kLeft, kBottom, kNodeBX, kBottom);
    Line(kLeft, kTop, kLeft, kBottom);
    Line(kNodeAX, kTop, kNodeAX, kBranch2Y);
    Line(kNodeAX, kBranch2Y, kNodeBX, kBranch2Y);
    Resistor(kParallelX, kTop, LightCyan);
    Resistor(kParallelX, kBranch2Y, LightMagenta);
    SimDisc(kNodeAX, kTop, 3, White);
    SimDisc(kNodeBX, kBranch2Y, 3, White);
    SimText(kNodeAX - 4, SimRowY(4), White, "A");
    SimText(kNodeBX + 8, SimRowY(10), White, "B");
    SimCenteredText(kParallelX, SimRowY(3), LightCyan, SimParamText(kR1, params.r1_ohm));
    SimCenteredText(kParallelX, SimRowY(4), LightCyan,
                    FormatReadout("I1", r.i1_A, "A", kReadStyle));
    SimCenteredText(kParallelX, SimRowY(11), LightMagenta, SimParamText(kR2, params.r2_ohm));
    SimCenteredText(kParallelX, SimRowY(12), LightMagenta,
                    FormatReadout("I2", r.i2_A, "A", kReadStyle));
    SimCenteredText(kParallelX, SimRowY(6), LightGray,
                    FormatReadout("V1 = V2", r.v1_V, "V", kReadStyle));
    SimCenteredText(kParallelX, SimRowY(8), LightCyan, "1/Req = 1/R1 + 1/R2");
  }
  DrawGenerator(r);
  // The conventional current on the bottom wire, back to the generator.
  int arrow_x = 190;  // the arrow, its label from x = 70
  SetColor(Yellow);
  Line(arrow_x, kBottom, arrow_x + 12, kBottom - 5);
  Line(arrow_x, kBottom, arrow_x + 12, kBottom + 5);
  SimText(70, SimRowY(15), Yellow,
          FormatReadout("I", r.current_A, "A", kReadStyle) + " (verso convenzionale)");
  if (r.voltage_beyond_generator) {
    SimText(16, SimRowY(16), kSimWarningColor,
            "Attenzione: servirebbero " + FormatQuantity(r.voltage_V, "V", kReadStyle) + ",");
    SimText(16, SimRowY(17), kSimWarningColor, "più dei 250 V che dà il generatore."_cp437);
  }
}

std::string SourceRowText() {
  if (params.source == Source::kVoltage) return SimParamText(kVoltage, params.voltage_V);
  return SimParamText(KnownParam(), params.known_current_A) + " (nota)";
}

std::string RowText(Row row) {
  switch (row) {
    case Row::kR1:
      return SimParamText(kR1, params.r1_ohm);
    case Row::kR2:
      return SimParamText(kR2, params.r2_ohm);
    case Row::kSource:
      return SourceRowText();
    case Row::kTime:
      return SimParamText(kTime, params.time_s);
    case Row::kEnergy: {
      // In kWh too, where the panel's 25 characters hold both.
      std::string joules = SimParamText(kEnergy, params.wanted_energy_J);
      std::string both = joules + " = " +
                         FormatQuantity(params.wanted_energy_J / kJoulesPerKWh, "kWh", kParamStyle);
      return both.size() <= 25 ? both : joules;
    }
  }
  return {};
}

// The readouts down the panel, one a row. The currents that are one and
// the same in series share a line ("I = I1 = I2 = 2.000 A"), and so do the
// voltages in parallel; the formula of Req stands in the circuit.
void DrawReadouts() {
  const Readings r = Solve(params);
  std::string same = Series() ? FormatReadout("I = I1 = I2", r.current_A, "A", kReadStyle)
                              : FormatReadout("V = V1 = V2", r.voltage_V, "V", kReadStyle);
  const Readout kSeries[] = {Readout::kV1, Readout::kV2};
  const Readout kParallel[] = {Readout::kCurrent, Readout::kI1, Readout::kI2};
  const Readout kAfter[] = {Readout::kP1,      Readout::kP2,        Readout::kPower,
                            Readout::kEnergyJ, Readout::kEnergyKWh, Readout::kTimeForEnergy};
  int row = kFirstReadoutRow;
  auto line = [&row](int color, const std::string& text) {
    SimText(kPanelX + 12, SimRowY(row++), color, text);
  };
  line(LightGreen, ReadoutText(Readout::kReq));
  if (Series()) line(LightGreen, ReadoutText(Readout::kVoltage));
  line(LightGreen, same);
  if (Series()) {
    for (Readout readout : kSeries) line(LightGreen, ReadoutText(readout));
  } else {
    for (Readout readout : kParallel) line(LightGreen, ReadoutText(readout));
  }
  for (Readout readout : kAfter) line(LightGreen, ReadoutText(readout));
  line(Yellow, ReadoutText(Readout::kCheck));
}

void DrawPanel() {
  SimPanel(kPanelX, TileTop(kPanelTitleRow) - 2, 632, TileTop(kFirstKeyRow) - 3);
  SimText(kPanelX + 12, SimRowY(kPanelTitleRow), LightCyan, Series() ? "In serie" : "In parallelo");
  for (int i = 0; i < kRowCount; ++i)
    SimChoiceLine(kPanelX + 4, SimRowY(kFirstValueRow + i), i == selected,
                  RowText(static_cast<Row>(i)), White);
  SetColor(DarkGray);
  Line(kPanelX + 8, TileTop(kFirstReadoutRow) - 1, 624, TileTop(kFirstReadoutRow) - 1);
  DrawReadouts();
}

void DrawKeys() {
  static constexpr std::string_view kLines[] = {
      "F1: R1  F2: R2  F3: V o I nota  F4: noto V, I, I1 o I2  F5: serie/parallelo",
      "F6: tempo t  F7: energia E  Su/Giù: scegli  Sin/Des, +/-, PgSu/PgGiù: cambia"_cp437,
      "R: Registra nella tabella   Invio: fai scorrere le cariche   ESC: Menu",
  };
  SimPanel(8, TileTop(kFirstKeyRow) - 1, 632, TileTop(kFirstKeyRow + 3) - 1);
  SimKeyRows(14, kFirstKeyRow, kLines, 3);
}

// Where the k-th of a path's charges stands, `phase` spacings on.
template <std::size_t N>
void DrawPathCharges(const Point (&path)[N], double phase) {
  double length = 0;
  for (std::size_t i = 1; i < N; ++i)
    length += std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y);
  int count = std::max(1, static_cast<int>(std::lround(length / kChargeSpacing)));
  double spacing = length / count;
  for (int k = 0; k < count; ++k) {
    double d = (k + phase) * spacing;
    std::size_t i = 1;
    double seg = 0;
    for (; i < N; ++i) {
      seg = std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y);
      if (d < seg || i == N - 1) break;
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
  if (Series()) {
    DrawPathCharges(kSeriesLoop, flow.main);
  } else {
    DrawPathCharges(kMainLine, flow.main);
    DrawPathCharges(kBranch1, flow.branch1);
    DrawPathCharges(kBranch2, flow.branch2);
  }
  SetWriteMode(CopyPut);
}

void Draw() {
  SimClearScene();
  SimText(16, 22, Yellow, "S7  Resistenze in serie e in parallelo");
  Readings r = Solve(params);
  DrawCircuit(r);
  DrawPanel();
  DrawKeys();
  if (flowing) {
    SimText(170, SimRowY(kLastPanelRow), DarkGray, "(velocità non in scala)"_cp437);
    DrawCharges();
  }
}

double& ValueOf(Row row) {
  switch (row) {
    case Row::kR1:
      return params.r1_ohm;
    case Row::kR2:
      return params.r2_ohm;
    case Row::kSource:
      return params.source == Source::kVoltage ? params.voltage_V : params.known_current_A;
    case Row::kTime:
      return params.time_s;
    case Row::kEnergy:
      break;
  }
  return params.wanted_energy_J;
}

SimParam ParamOf(Row row) {
  switch (row) {
    case Row::kR1:
      return kR1;
    case Row::kR2:
      return kR2;
    case Row::kSource:
      return params.source == Source::kVoltage ? kVoltage : KnownParam();
    case Row::kTime:
      return kTime;
    case Row::kEnergy:
      break;
  }
  return kEnergy;
}

void Edit(Row row) {
  selected = static_cast<int>(row);
  Draw();
  SimInputBox(ParamOf(row), ValueOf(row));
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
      DrawCharges();  // erases them where they were
      StepCharges(flow, Solve(params), kFrameMs / 1000.0);
      DrawCharges();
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
        break;
      case 'r':
      case 'R':
        Draw();
        Record();
        continue;
      case kSimExtended + Scan::kF1:
        Edit(Row::kR1);
        break;
      case kSimExtended + Scan::kF2:
        Edit(Row::kR2);
        break;
      case kSimExtended + Scan::kF3:
        Edit(Row::kSource);
        break;
      case kSimExtended + Scan::kF4:
        NextSource();
        selected = static_cast<int>(Row::kSource);
        break;
      case kSimExtended + Scan::kF5:
        params.connection = Series() ? Connection::kParallel : Connection::kSeries;
        flow = ChargeFlow{};
        break;
      case kSimExtended + Scan::kF6:
        Edit(Row::kTime);
        break;
      case kSimExtended + Scan::kF7:
        Edit(Row::kEnergy);
        break;
      case kSimExtended + Scan::kUp:
        selected = (selected + kRowCount - 1) % kRowCount;
        break;
      case kSimExtended + Scan::kDown:
        selected = (selected + 1) % kRowCount;
        break;
      default: {
        int steps = SimStepKey(key);
        if (steps == 0) continue;
        Row row = static_cast<Row>(selected);
        ValueOf(row) = SimStep(ParamOf(row), ValueOf(row), steps);
        break;
      }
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

const Params& CurrentParams() {
  return params;
}

bool ChargesFlowing() {
  return flowing;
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
    case Readout::kV1:
      return FormatReadout("V1", r.v1_V, "V", kReadStyle);
    case Readout::kV2:
      return FormatReadout("V2", r.v2_V, "V", kReadStyle);
    case Readout::kP1:
      return FormatReadout("P1", r.p1_W, "W", kReadStyle);
    case Readout::kP2:
      return FormatReadout("P2", r.p2_W, "W", kReadStyle);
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
      return FormatReadout("I1 + I2", r.i_sum_A, "A", kReadStyle) + " = I";
    case Readout::kEqual:
      return Series() ? "I1 = I2 = I" : "V1 = V2 = V";
  }
  return {};
}

}  // namespace s7

const SimSection kSimSection7{
    7,        "R1/R2: F1/F2  V o I: F3/F4  Serie/Par.: F5  t/E: F6/F7  Start: <┘  ESC: Menu"_cp437,
    s7::Init, s7::Draw,
    s7::Run,  s7::Experiment,
    0,        1,
};
