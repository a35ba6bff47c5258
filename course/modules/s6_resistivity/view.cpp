// The section S6: a wire of a chosen material (or a resistor given
// directly) on a generator, the voltmeter across it and the ammeter in
// series, with their readings; the panel on the right lists what the
// student sets and what the meters give.
//
// Keys: F1 the next material, F2 the length (the resistance in the
// resistor mode), F3 the section, F4 the voltage, F5 wire or resistor;
// Up/Down choose a value in the panel, Left/Right or +/- step it (PgUp,
// PgDn ten steps); R records a row; Enter lets the charges flow round the
// circuit and stops them; ESC back to the bar.
//
// The scene is static except for the charges: they are drawn in XOR mode,
// so one frame erases them at the old places and draws them at the new.
#include "course/modules/s6_resistivity/view.h"

#include <algorithm>
#include <cmath>

#include "common/types/cp437_literal.h"
#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"
#include "course/modules/s6_resistivity/model.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/panel.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace s6 {
namespace {

constexpr SimParam kLength{"Lunghezza del filo", "L", "m", 1, 500, 1, kSimParamStyle};
constexpr SimParam kSection{"Sezione del filo", "S", "mm²"_cp437, 0.5, 10, 0.5, kSimParamStyle};
constexpr SimParam kResistor{"Resistenza", "R", "Ω"_cp437, 1, 1000, 1, kSimParamStyle};
constexpr SimParam kVoltage{"Tensione del generatore", "V", "V", 0, 250, 1, kSimParamStyle};

constexpr StudentSetup kDefaults{CircuitMode::kWire, 1, 100, 2.5, 100, 12};
StudentSetup setup = kDefaults;

// The chosen row of the panel (panel.h).
int selected = 0;

// The charges flowing round the circuit (Enter).
constexpr int kFrameMs = 40;
constexpr int kChargeCount = 22;
bool flowing = false;
double flow_offset = 0;  // pixels along the loop

// The circuit's loop and its parts.
constexpr int kLeft = 70, kRight = 370, kTop = 150, kBottom = 290;
constexpr int kWireX1 = 130, kWireX2 = 310;
constexpr int kMeterRadius = 20;
constexpr int kAmmeterY = 220, kVoltmeterX = 220, kVoltmeterY = 78;
constexpr int kBatteryY = 205;
constexpr int kPanelX = 432;

// The wire's drawing: 1 m is kShortestWirePx long, 500 m the whole span.
constexpr int kShortestWirePx = 24;
constexpr double kPxPerMm = 4;

int WireEndX() {
  if (setup.mode != CircuitMode::kWire) return kWireX2;
  const double share =
      std::log10(std::clamp(setup.length_m, kLength.min, kLength.max)) / std::log10(kLength.max);
  return kWireX1 + kShortestWirePx +
         static_cast<int>(std::lround(share * (kWireX2 - kWireX1 - kShortestWirePx)));
}

void Draw();

// The panel's rows: the wire's material (a list: F1 and the arrows go
// round it; its ρ is written under it), length and section, or the
// resistor given; and the voltage.
constexpr SimRow kVoltageRow{.param = &kVoltage, .value = &setup.voltage_v, .key = SimFKey(4)};
constexpr int kMaterialRhoPx = 14;
constexpr SimRow kWireRows[] = {
    {.key = SimFKey(1),
     .text = [] { return "Materiale: " + std::string(kMaterials[setup.material].name); },
     .step =
         [](int steps) {
           setup.material =
               std::clamp(setup.material + (steps > 0 ? 1 : -1), 0, kMaterialCount - 1);
         },
     .open = [] { setup.material = (setup.material + 1) % kMaterialCount; },
     .below_px = kMaterialRhoPx},
    {.param = &kLength, .value = &setup.length_m, .key = SimFKey(2)},
    {.param = &kSection, .value = &setup.section_mm2, .key = SimFKey(3)},
    kVoltageRow,
};
constexpr SimRow kResistorRows[] = {
    {.param = &kResistor, .value = &setup.resistor_ohm, .key = SimFKey(2)},
    kVoltageRow,
};
constexpr SimParamPanel kPanel{
    .rows =
        [] {
          return setup.mode == CircuitMode::kWire ? SimRowsOf(kWireRows) : SimRowsOf(kResistorRows);
        },
    .selected = &selected,
    .draw = Draw};

double SectionM2() {
  return setup.section_mm2 * 1e-6;
}

bool Overloaded() {
  return setup.mode == CircuitMode::kWire &&
         CurrentDensity(CircuitCurrent_a(), SectionM2()) > kMaxCurrentDensity;
}

// A meter: a circle with its letter, and its digital reading in a box.
void Meter(int x, int y, char letter, int box_x, int box_y, const std::string& reading) {
  SimDisc(x, y, kMeterRadius, Black);
  SetColor(White);
  Circle(x, y, kMeterRadius);
  SetTextStyle(DefaultFont, HorizDir, 2);
  SetTextJustify(CenterText, CenterText);
  SetColor(White);
  OutTextXY(x + 1, y + 1, std::string_view(&letter, 1));
  SetTextJustify(LeftText, TopText);
  int width = 8 * static_cast<int>(reading.size()) + 10;
  SetFillStyle(SolidFill, Black);
  Bar(box_x, box_y, box_x + width, box_y + 15);
  SetColor(DarkGray);
  Rectangle(box_x, box_y, box_x + width, box_y + 15);
  SimText(box_x + 5, box_y + 4, LightGreen, reading);
}

int MaterialColor(int material) {
  static constexpr int kColors[] = {LightGray, LightRed, Yellow, White, DarkGray, Brown, Magenta};
  return kColors[material];
}

void DrawWire() {
  SetColor(White);
  if (setup.mode == CircuitMode::kResistor) {
    // The resistor's symbol: a zigzag between two leads.
    Line(kWireX1, kTop, 160, kTop);
    Line(280, kTop, kWireX2, kTop);
    SetColor(LightCyan);
    int x = 160;
    for (int i = 0; i < 8; ++i) {
      int y = (i % 2 == 0) ? kTop - 8 : kTop + 8;
      Line(x, i == 0 ? kTop : (i % 2 == 0 ? kTop + 8 : kTop - 8), x + 15, y);
      x += 15;
    }
    Line(x, kTop + 8, 280, kTop);
    std::string label = SimParamText(kResistor, setup.resistor_ohm);
    SimText(220 - 4 * static_cast<int>(label.size()), kTop + 16, LightCyan, label);
    return;
  }
  // The wire drawn to its length and section: its length on a logarithmic
  // scale from kShortestWirePx for 1 m to the whole span for 500 m (every
  // length its own, longer for a longer wire), its diameter at
  // kPxPerMm pixels a millimetre (2 sqrt(S / pi), enlarged beside the
  // length); copper leads join it to the circuit.
  const int wire_x2 = WireEndX();
  const double diameter_mm = 2 * std::sqrt(setup.section_mm2 / 3.14159265358979323846);
  const int half = std::max(1, static_cast<int>(std::lround(diameter_mm * kPxPerMm / 2)));
  SetColor(White);
  Line(wire_x2, kTop, kWireX2, kTop);
  SetFillStyle(SolidFill, MaterialColor(setup.material));
  Bar(kWireX1, kTop - half, wire_x2, kTop + half);
  std::string label = std::string(kMaterials[setup.material].name) + ", " +
                      SimParamText(kLength, setup.length_m) + ", " +
                      SimParamText(kSection, setup.section_mm2);
  SimText(220 - 4 * static_cast<int>(label.size()), kTop + 14, White, label);
  SimText(220 - 4 * 37, kTop + 28, DarkGray, "(L in scala log., diametro 4 px/mm)");
}

void DrawBattery() {
  SetColor(White);
  Line(kLeft, kTop, kLeft, kBatteryY);
  Line(kLeft - 22, kBatteryY, kLeft + 22, kBatteryY);  // + plate, the long one
  SetFillStyle(SolidFill, White);
  Bar(kLeft - 11, kBatteryY + 12, kLeft + 11, kBatteryY + 14);  // - plate
  Line(kLeft, kBatteryY + 14, kLeft, kBottom);
  SimText(kLeft - 40, kBatteryY - 10, LightRed, "+");
  SimText(kLeft - 40, kBatteryY + 10, LightCyan, "-");
  SimText(kLeft + 30, kBatteryY - 4, LightGray, "generatore");
  SimText(kLeft + 30, kBatteryY + 8, White, SimParamText(kVoltage, setup.voltage_v));
}

void DrawCircuit() {
  SetColor(White);
  Line(kLeft, kTop, kWireX1, kTop);
  Line(kWireX2, kTop, kRight, kTop);
  Line(kRight, kTop, kRight, kBottom);
  Line(kLeft, kBottom, kRight, kBottom);
  DrawBattery();
  DrawWire();
  // The voltmeter across the wire, from its two ends.
  SetColor(LightGray);
  Line(kWireX1, kTop, kWireX1, kVoltmeterY);
  Line(kWireX1, kVoltmeterY, kVoltmeterX, kVoltmeterY);
  Line(WireEndX(), kTop, WireEndX(), kVoltmeterY);
  Line(kVoltmeterX, kVoltmeterY, WireEndX(), kVoltmeterY);
  SimDisc(kWireX1, kTop, 3, White);
  SimDisc(WireEndX(), kTop, 3, White);
  Meter(kVoltmeterX, kVoltmeterY, 'V', kVoltmeterX - 45, kVoltmeterY + 26,
        FormatQuantity(setup.voltage_v, "V", {4, ReadoutForm::kPrefix}));
  // The ammeter in series on the right-hand side.
  double current = CircuitCurrent_a();
  std::string reading = FormatQuantity(current, "A", {4, ReadoutForm::kPrefix});
  Meter(kRight, kAmmeterY, 'A', kRight - 40 - 8 * static_cast<int>(reading.size()), kAmmeterY - 8,
        reading);
  // The conventional current's arrow on the bottom side, towards the
  // generator's - pole.
  SetColor(Yellow);
  Line(210, kBottom, 222, kBottom - 5);
  Line(210, kBottom, 222, kBottom + 5);
  SimText(200, kBottom + 10, Yellow, "I (verso convenzionale)");
  if (Overloaded()) {
    double density = CurrentDensity(current, SectionM2());
    SimText(20, kBottom + 28, kSimWarningColor,
            "Attenzione: " + FormatQuantity(density, "A/mm²"_cp437, {3, ReadoutForm::kPlain}) +
                " sono troppi per un filo vero:");
    SimText(20, kBottom + 40, kSimWarningColor,
            "si scalderebbe e la sua R non resterebbe costante."_cp437);
  }
}

void DrawPanel() {
  SimPanel(kPanelX, 40, 632, 318);
  int y = 48;
  bool wire = setup.mode == CircuitMode::kWire;
  SimText(kPanelX + 16, y, LightCyan, wire ? "Modo: filo" : "Modo: resistore dato");
  y += 20;
  // The material's ρ on the line the row leaves free under it.
  if (wire)
    SimText(kPanelX + 16, y + kMaterialRhoPx, LightGray,
            std::string(1, kSimRho) + " = " +
                FormatQuantity(kMaterials[setup.material].rho_ohm_mm2_per_m, "Ω·mm²/m"_cp437,
                               kSimParamStyle));
  y = SimDrawRows(kPanel, SimAtPixels(kPanelX + 4, y, 16));
  SetColor(DarkGray);
  Line(kPanelX + 8, y, 624, y);
  y += 10;
  SimText(kPanelX + 16, y, LightGreen, ResistanceText());
  SimText(kPanelX + 16, y + 16, LightGreen, CurrentText());
  SimText(kPanelX + 16, y + 30, LightGreen, CurrentMilliText());
  SimText(kPanelX + 16, y + 46, LightGreen,
          FormatReadout("P", Power(setup.voltage_v, CircuitCurrent_a()), "W",
                        {4, ReadoutForm::kPrefix}));
  SimText(kPanelX + 16, 272, LightCyan,
          wire ? "R = " + std::string(1, kSimRho) + "\xFAL / S" : std::string("I = V / R"));
  SimText(kPanelX + 16, 286, LightCyan, wire ? "I = V / R" : "V = R·I"_cp437);
  if (wire)
    SimText(kPanelX + 16, 300, DarkGray,
            std::string(1, kSimRho) + std::string(": Ω·mm²/m  S: mm²"_cp437));
}

void DrawKeys() {
  static constexpr std::string_view kLines[] = {
      "F1: materiale  F2: L (o R)  F3: sezione  F4: tensione  F5: filo o resistore",
      "Su/Giù: scegli un valore   Sin/Des o +/-: cambialo   PgSu/PgGiù: di 10 passi"_cp437,
      "R: Registra nella tabella   Invio: fai scorrere le cariche   ESC: Menu",
  };
  SimKeyPanel(370, 412, SimAtPixels(14, 376, 12), kLines, 3);
}

// The charges: small squares spaced along the loop, drawn in XOR mode.
void ChargeAt(double distance, int& x, int& y) {
  constexpr double kWidth = kRight - kLeft, kHeight = kBottom - kTop;
  constexpr double kLoop = 2 * (kWidth + kHeight);
  double d = std::fmod(distance, kLoop);
  if (d < 0) d += kLoop;
  if (d < kWidth) {
    x = kLeft + static_cast<int>(d);
    y = kTop;
  } else if (d < kWidth + kHeight) {
    x = kRight;
    y = kTop + static_cast<int>(d - kWidth);
  } else if (d < 2 * kWidth + kHeight) {
    x = kRight - static_cast<int>(d - kWidth - kHeight);
    y = kBottom;
  } else {
    x = kLeft;
    y = kBottom - static_cast<int>(d - 2 * kWidth - kHeight);
  }
}

void DrawCharges() {
  constexpr double kLoop = 2.0 * ((kRight - kLeft) + (kBottom - kTop));
  SetWriteMode(XORPut);
  SetColor(LightRed);
  for (int i = 0; i < kChargeCount; ++i) {
    int x, y;
    ChargeAt(flow_offset + i * kLoop / kChargeCount, x, y);
    Rectangle(x - 2, y - 2, x + 2, y + 2);
  }
  SetWriteMode(CopyPut);
}

// Pixels per frame: more current, faster, on a logarithmic scale so that
// milliamperes still move and kiloamperes do not jump (not to scale).
double FlowSpeed() {
  double current = CircuitCurrent_a();
  if (current <= 0) return 0;
  return std::clamp(1 + 2 * std::log10(1 + current * 1000), 0.5, 12.0);
}

void Draw() {
  SimClearScene();
  SimText(16, 22, Yellow, "S6  La legge di Ohm e la resistività"_cp437);
  DrawCircuit();
  DrawPanel();
  DrawKeys();
  if (flowing) {
    SimText(200, kBottom + 50 + (Overloaded() ? 10 : 0), DarkGray, "(velocità non in scala)"_cp437);
    DrawCharges();
  }
}

void Record() {
  bool wire = setup.mode == CircuitMode::kWire;
  double values[6] = {setup.voltage_v,         CircuitCurrent_a(),
                      CircuitResistance_ohm(), setup.length_m,
                      setup.section_mm2,       kMaterials[setup.material].rho_ohm_mm2_per_m};
  SimRecord(values, wire ? 6 : 3);
}

void Init() {
  setup = kDefaults;
  selected = 0;
  SheetSetTitle(0, "V [V]");
  SheetSetTitle(1, "I [A]");
  SheetSetTitle(2, "R [Ω]"_cp437);
  SheetSetTitle(3, "L [m]");
  SheetSetTitle(4, "S [mm²]"_cp437);
  // 1 Ω·mm²/m is 1 µΩ·m: the course's numbers, in a title that fits its
  // cell.
  SheetSetTitle(5, "rho µΩ·m"_cp437);
}

void Run() {
  Draw();
  for (;;) {
    int key = flowing ? SimFrameKey(kFrameMs) : SimWaitKey();
    if (key == 0) {
      DrawCharges();  // erases them where they were
      flow_offset += FlowSpeed();
      DrawCharges();
      continue;
    }
    std::string note;
    switch (key) {
      case Key::kEsc:
        if (flowing) {
          flowing = false;
          Draw();
        }
        return;
      case Key::kEnter:
        flowing = !flowing;
        flow_offset = 0;
        break;
      case 'r':
      case 'R':
        Draw();
        Record();
        continue;
      case kSimExtended + Scan::kF5:
        setup.mode = setup.mode == CircuitMode::kWire ? CircuitMode::kResistor : CircuitMode::kWire;
        selected = 0;
        break;
      default:
        if (SimPanelKey(kPanel, key) != SimPanelDone::kNone) break;
        // The wire's own keys in the resistor mode.
        if (key == kSimExtended + Scan::kF1)
          note = "Nel modo resistore non c'è materiale: F5 torna al filo."_cp437;
        else if (key == kSimExtended + Scan::kF3)
          note = "Nel modo resistore la sezione non conta: F5 torna al filo.";
        else
          continue;
        break;
    }
    Draw();
    if (!note.empty()) SimMessage(note, kSimNoteColor);
  }
}

// The sweep: 15 voltages from a fifteenth of the generator's to the whole
// (up to 15 V when the generator is at 0, so that the line still shows),
// on the circuit as the student set it. Columns D to F take the wire's L,
// S and p as a recorded row has them (emptied in the resistor mode).
void Experiment(int first_row, int rows) {
  // The generator's voltage in round steps up to the one set.
  double top = setup.voltage_v > 0 ? setup.voltage_v : 15;
  double r = CircuitResistance_ohm();
  bool wire = setup.mode == CircuitMode::kWire;
  const SimSweep sweep = SimRoundSweep(top / rows, top, rows);
  for (int i = 0; i < sweep.count; ++i) {
    const int row = first_row + i;
    const double v = sweep.At(i);
    SheetSetNumber(0, row, v);
    SheetSetNumber(1, row, Current(v, r));
    SheetSetNumber(2, row, r);
    if (wire) {
      SheetSetNumber(3, row, setup.length_m);
      SheetSetNumber(4, row, setup.section_mm2);
      SheetSetNumber(5, row, kMaterials[setup.material].rho_ohm_mm2_per_m);
    } else {
      for (int column = 3; column <= 5; ++column) SheetClearCell(column, row);
    }
  }
}

}  // namespace

const StudentSetup& CurrentSetup() {
  return setup;
}

double CircuitResistance_ohm() {
  if (setup.mode == CircuitMode::kResistor) return setup.resistor_ohm;
  return WireResistance(ResistivityOhmMetre(kMaterials[setup.material].rho_ohm_mm2_per_m),
                        setup.length_m, SectionM2());
}

double CircuitCurrent_a() {
  return Current(setup.voltage_v, CircuitResistance_ohm());
}

std::string ResistanceText() {
  return FormatReadout("R", CircuitResistance_ohm(), "Ω"_cp437, {4, ReadoutForm::kPlain});
}

std::string CurrentText() {
  return FormatReadout("I", CircuitCurrent_a(), "A", {4, ReadoutForm::kPlain});
}

std::string CurrentMilliText() {
  return FormatReadout("I", CircuitCurrent_a() * 1000, "mA", {4, ReadoutForm::kPlain});
}

}  // namespace s6

const SimSection kSimSection6{
    6,        "Materiale: F1  L: F2  S: F3  V: F4  Filo/Resistore: F5  Registra: R  ESC: Menu",
    s6::Init, s6::Draw,
    s6::Run,  s6::Experiment,
    0,        1,
};
