// The section S5: a stretch of wire with a marked cross-section. The
// student sets the current and the time scale (how much simulated time one
// real second shows, from a millisecond to a minute); Enter starts the
// counter at the section, which adds the charge that crosses it and the
// time, and reads I = Q/t and N = Q/e. The electrons (dots) drift one way,
// the conventional current's arrow points the other.
//
// Keys: F1 the current, F2 the next time scale, F3 the stop time (the
// counter halts there by itself; 0 for none), F4 the charge Q that crosses
// the section in that time (the current becomes Q/t: a problem's own
// numbers); Up/Down choose a value in the panel, Left/Right or +/- step it
// (PgUp, PgDn ten steps); Enter starts the counter and, pressed again,
// puts it back to zero; P pauses and goes on; S moves it by one step
// (paused); R records a row; ESC back to the bar (a running counter is
// left paused, as it stood).
//
// Each frame of the kit's pacing is one step of the model: the dots are
// drawn in XOR mode (one drawing erases them where they were) and only the
// counter's readouts are written again.
#include "course/modules/s5_current/view.h"

#include <algorithm>
#include <cmath>

#include "common/types/cp437_literal.h"
#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/panel.h"
#include "course/modules/simkit/physics.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace s5 {
namespace {

constexpr SimParam kCurrent{"Intensità di corrente"_cp437, "I", "A",           kCurrentRange_A.min,
                            kCurrentRange_A.max,           0.1, kSimParamStyle};
constexpr double kMaxStopMs = 3.6e6;  // an hour: a minute a second takes a minute to show it

constexpr std::string_view kScaleNames[kTimeScaleCount] = {"1 ms", "10 ms", "100 ms",
                                                           "1 s",  "10 s",  "1 min"};

Params params;
double stop_ms = 0;  // as typed; params.stop_at_s follows it
Counter counter;
Counting counting = Counting::kIdle;

// The chosen row of the panel (panel.h).
int selected = 0;

constexpr int kFrameMs = 1000 / kStepsPerSecond;

// The wire and its section.
constexpr int kWireX1 = 40, kWireX2 = 600, kWireTop = 110, kWireBottom = 170;
constexpr int kWireY = (kWireTop + kWireBottom) / 2;
constexpr int kSectionX = (kWireX1 + kWireX2) / 2;
constexpr int kDotRows[3] = {kWireY - 16, kWireY, kWireY + 16};
// The panels under the wire.
constexpr int kCounterX = 8, kPanelTop = 206, kPanelBottom = 362, kDataX = 400;

// The stop time's parameter: its step is one unit of the scale, so that the
// arrows move it by what one real second shows.
SimParam StopParam() {
  return {"Tempo di arresto (0: nessuno)",   "t",           "ms", 0, kMaxStopMs,
          ScaleSeconds(params.scale) * 1000, kSimParamStyle};
}

double StopSeconds() {
  return stop_ms / 1000;
}

// The charge that crosses the section in the stop time: setting it sets
// the current to Q/t, so its range and step are the current's times t.
SimParam ChargeParam() {
  double t = StopSeconds();
  return {"Carica che passa nel tempo t",
          "Q",
          "C",
          0,
          kCurrent.max * t,
          kCurrent.step * t,
          kSimParamStyle};
}

// A new stop time: one at or below the time already counted halts the
// counter there; a later one (or none) lets a halted counter go on.
void SetStopMs(double ms) {
  stop_ms = ms;
  params.stop_at_s = StopSeconds();
  if (counting == Counting::kIdle) return;
  bool reached = params.stop_at_s > 0 && Elapsed_s(counter) >= params.stop_at_s * (1 - 1e-9);
  counter.stopped = reached;
  if (reached)
    counting = Counting::kDone;
  else if (counting == Counting::kDone)
    counting = Counting::kPaused;
}

// The current that lets the charge q cross in the stop time (none yet
// without a stop time).
void SetChargeInStopTime(double q) {
  if (stop_ms > 0) params.current_A = std::clamp(q / StopSeconds(), kCurrent.min, kCurrent.max);
}

void Draw();

// The panel's rows: the current, the time scale (a list: F2 and the arrows
// go round it), the stop time and the charge in that time.
constexpr SimRow kRows[] = {
    {.param = &kCurrent, .value = &params.current_A, .key = SimFKey(1)},
    {.key = SimFKey(2),
     // What one second of the screen's motion stands for (not an
     // equation between seconds and milliseconds).
     .text =
         [] {
           return "1 s sullo schermo = " + std::string(kScaleNames[static_cast<int>(params.scale)]);
         },
     .step =
         [](int steps) {
           int scale = std::clamp(static_cast<int>(params.scale) + (steps > 0 ? 1 : -1), 0,
                                  kTimeScaleCount - 1);
           params.scale = static_cast<TimeScale>(scale);
         },
     .open =
         [] {
           params.scale =
               static_cast<TimeScale>((static_cast<int>(params.scale) + 1) % kTimeScaleCount);
         }},
    {.value = &stop_ms,
     .key = SimFKey(3),
     .param_now = StopParam,
     .set = SetStopMs,
     .text =
         [] {
           if (stop_ms <= 0) return std::string("t: senza arresto");
           return SimParamText(StopParam(), stop_ms);
         }},
    {.key = SimFKey(4),
     .param_now = ChargeParam,
     .get = [] { return params.current_A * StopSeconds(); },
     .set = SetChargeInStopTime,
     .text =
         [] {
           if (stop_ms <= 0) return std::string("Q in t: prima t (F3)");
           return SimParamText(ChargeParam(), params.current_A * StopSeconds()) + " in t";
         }},
};
constexpr SimParamPanel kPanel{
    .rows = [] { return SimRowsOf(kRows); }, .selected = &selected, .draw = Draw};

void ArrowHead(int x, int y, int direction, int color) {
  SetColor(color);
  Line(x, y, x - 10 * direction, y - 5);
  Line(x, y, x - 10 * direction, y + 5);
}

void DrawWire() {
  // The wire's walls, its inside black so that the dots show their colour.
  SetFillStyle(SolidFill, Black);
  Bar(kWireX1, kWireTop, kWireX2, kWireBottom);
  SetFillStyle(SolidFill, Brown);
  Bar(kWireX1, kWireTop - 4, kWireX2, kWireTop - 1);
  Bar(kWireX1, kWireBottom + 1, kWireX2, kWireBottom + 4);
  SimText(kWireX1 - 24, kWireY - 4, LightRed, "+");
  SimText(kWireX2 + 12, kWireY - 4, LightCyan, "-");
  SimText(kWireX1, kWireTop - 20, LightGray, "filo di rame");
  // The marked section.
  SetColor(Yellow);
  Ellipse(kSectionX, kWireY, 0, 360, 12, (kWireBottom - kWireTop) / 2 + 4);
  SimText(kSectionX - 28, kWireBottom + 10, Yellow, "sezione");
  // The conventional current one way, the electrons the other.
  SetColor(Yellow);
  Line(360, 96, 560, 96);
  ArrowHead(560, 96, kCurrentDirection, Yellow);
  SimText(360, 80, Yellow, "corrente I (verso convenzionale)");
  SetColor(LightCyan);
  Line(80, 186, 270, 186);
  ArrowHead(80, 186, kElectronDirection, LightCyan);
  SimText(80, 192, LightCyan, "moto degli elettroni (carica -e)");
}

void DrawDots() {
  auto positions = DotPositions(counter);
  SetWriteMode(XORPut);
  SetColor(LightCyan);
  const double span = kWireX2 - kWireX1 - 12;
  for (int i = 0; i < kDrawnElectrons; ++i) {
    int x = kWireX1 + 6 + static_cast<int>(positions[i] * span);
    int y = kDotRows[i % 3];
    Rectangle(x - 4, y - 4, x + 4, y + 4);
    Line(x - 2, y, x + 2, y);  // the minus sign inside
  }
  SetWriteMode(CopyPut);
}

std::string StatusText() {
  switch (counting) {
    case Counting::kIdle:
      return "Fermo: Invio avvia il contatore.";
    case Counting::kRunning:
      return "In moto: P pausa, S un passo, Invio azzera.";
    case Counting::kPaused:
      return "In pausa: P riprende, S passo, Invio azzera";
    case Counting::kDone:
      return "Arrivato al tempo di arresto: Invio azzera.";
  }
  return {};
}

// The part of the counter's panel that changes while it runs.
void DrawCounter() {
  SetFillStyle(SolidFill, Black);
  Bar(kCounterX + 4, 228, kDataX - 12, 330);
  SimText(kCounterX + 12, 232, LightGreen, ChargeText());
  SimText(kCounterX + 12, 248, LightGreen, TimeMsText());
  SimText(kCounterX + 12, 262, LightGreen, TimeSText());
  SimText(kCounterX + 12, 282, LightGreen, CurrentText());
  SimText(kCounterX + 12, 298, LightGreen, ElectronsText());
  SimText(kCounterX + 12, 318, counting == Counting::kDone ? Yellow : White, StatusText());
}

void DrawCounterPanel() {
  SimPanel(kCounterX, kPanelTop, kDataX - 8, kPanelBottom);
  SimText(kCounterX + 12, kPanelTop + 8, LightCyan, "Contatore alla sezione");
  DrawCounter();
  double per_dot = ElectronsInCharge(counter.dot_charge_C);
  SimText(kCounterX + 12, 342, LightGray,
          "ogni pallino = " + FormatQuantity(per_dot, "elettroni", {4, ReadoutForm::kPower}));
}

void DrawDataPanel() {
  SimPanel(kDataX, kPanelTop, 632, kPanelBottom);
  SimText(kDataX + 12, kPanelTop + 8, LightCyan, "Dati");
  SimDrawRows(kPanel, SimAtPixels(kDataX + 4, 232, 16));
  SimText(kDataX + 12, 302, LightCyan, "I = Q / t");
  SimText(kDataX + 12, 316, LightCyan, "N = Q / e");
  SimText(kDataX + 12, 334, LightGray,
          FormatReadout("e", physics::kElementaryCharge, "C", {5, ReadoutForm::kPower}));
  if (params.current_A <= 0) SimText(kDataX + 12, 348, kSimNoteColor, "I = 0: nulla passa");
}

void DrawKeys() {
  static constexpr std::string_view kLines[] = {
      "F1: I   F2: scala dei tempi   F3: tempo t di arresto   F4: carica Q in t",
      "Su/Giù: scegli   Sin/Des o +/-: cambia   PgSu/PgGiù: 10 passi   R: Registra"_cp437,
      "Invio: avvia/azzera   P: pausa/riprendi   S: un passo   ESC: Menu",
  };
  SimKeyPanel(370, 412, SimAtPixels(14, 376, 12), kLines, 3);
}

void Draw() {
  SimClearScene();
  SimText(16, 22, Yellow, "S5  La corrente elettrica");
  SimText(16, 38, LightGray, "Quanta carica attraversa la sezione del filo, e in quanto tempo?");
  DrawWire();
  DrawCounterPanel();
  DrawDataPanel();
  DrawKeys();
  DrawDots();
}

// One step of the counter, and the scene's moving parts with it.
void Advance() {
  DrawDots();  // erases them where they were
  Step(counter, params);
  if (counter.stopped) counting = Counting::kDone;
  DrawDots();
  DrawCounter();
}

void Restart() {
  Reset(counter, params);
}

void Record() {
  double t = Elapsed_s(counter);
  double q = ChargePassed_C(counter);
  // Before any time has passed the current is the one set.
  double i = HasCurrentReading(counter) ? MeasuredCurrent_A(counter) : params.current_A;
  double values[4] = {t, q, i, ElectronCount(counter)};
  SimRecord(values, 4);
}

void Init() {
  params = Params{};
  counting = Counting::kIdle;
  SetStopMs(0);
  Restart();
  selected = 0;
  SheetSetTitle(0, "t [s]");
  SheetSetTitle(1, "Q [C]");
  SheetSetTitle(2, "I [A]");
  SheetSetTitle(3, "N");
}

void Run() {
  Draw();
  for (;;) {
    int key = counting == Counting::kRunning ? SimFrameKey(kFrameMs) : SimWaitKey();
    if (key == 0) {
      Advance();
      continue;
    }
    std::string note;
    switch (key) {
      case Key::kEsc:
        if (counting == Counting::kRunning) counting = Counting::kPaused;
        Draw();
        return;
      case Key::kEnter:
        Restart();
        counting = counting == Counting::kIdle ? Counting::kRunning : Counting::kIdle;
        break;
      case 'p':
      case 'P':
        if (counting == Counting::kRunning) {
          counting = Counting::kPaused;
        } else if (counting == Counting::kPaused) {
          counting = Counting::kRunning;
        } else if (counting == Counting::kIdle) {
          Restart();
          counting = Counting::kRunning;
        } else {
          note = "Il contatore è al tempo di arresto: Invio lo azzera."_cp437;
        }
        break;
      case 's':
      case 'S':
        if (counting == Counting::kDone) {
          SimMessage("Il contatore è al tempo di arresto: Invio lo azzera."_cp437, kSimNoteColor);
          continue;
        }
        if (counting == Counting::kIdle) {
          Restart();
          counting = Counting::kPaused;
          Draw();
        } else if (counting == Counting::kRunning) {
          counting = Counting::kPaused;
          DrawCounter();
        }
        Advance();
        continue;
      case 'r':
      case 'R':
        Draw();
        Record();
        continue;
      case kSimExtended + Scan::kF4:
        // Without a stop time there is no charge in it to type: the stop
        // time's row is chosen instead, and the message says why.
        if (stop_ms <= 0) {
          SimChooseKey(kPanel, SimFKey(3));
          note = "Prima il tempo t (F3): la carica Q passa in quel tempo, e I = Q/t.";
          break;
        }
        SimPanelKey(kPanel, key);
        break;
      default:
        if (SimPanelKey(kPanel, key) == SimPanelDone::kNone) continue;
        break;
    }
    // A counter at rest takes the new current and scale at once, so that
    // what a dot stands for is what the next start will count.
    if (counting == Counting::kIdle) Restart();
    Draw();
    if (!note.empty()) SimMessage(note, kSimNoteColor);
  }
}

// The experiment: the counter run from zero at the current set, a row after
// every real second of the scale (t from one to fifteen units of it).
void Experiment(int first_row, int rows) {
  // One second of the time scale per row.
  auto sweep = ChargeSweep(params);
  for (int i = 0; i < kSweepRows && i < rows; ++i) {
    const int row = first_row + i;
    const SweepRow& r = sweep[i];
    SheetSetNumber(0, row, r.time_s);
    SheetSetNumber(1, row, r.charge_C);
    SheetSetNumber(2, row, CurrentFromCharge_A(r.charge_C, r.time_s));
    SheetSetNumber(3, row, ElectronsInCharge(r.charge_C));
  }
}

}  // namespace

const Params& CurrentSetup() {
  return params;
}

double StopTime_ms() {
  return stop_ms;
}

const Counter& CurrentCounter() {
  return counter;
}

Counting CurrentCounting() {
  return counting;
}

std::string ChargeText() {
  return FormatReadout("Q", ChargePassed_C(counter), "C", {4, ReadoutForm::kPlain});
}

std::string TimeMsText() {
  return FormatReadout("t", Elapsed_s(counter) * 1000, "ms", {4, ReadoutForm::kPlain});
}

std::string TimeSText() {
  return FormatReadout("t", Elapsed_s(counter), "s", {4, ReadoutForm::kPlain});
}

std::string CurrentText() {
  if (!HasCurrentReading(counter)) return "I = Q/t: ancora nessun tempo";
  return FormatReadout("I = Q/t", MeasuredCurrent_A(counter), "A", {4, ReadoutForm::kPlain});
}

std::string ElectronsText() {
  // No charge yet: no electron, written as the count it is.
  if (ElectronCount(counter) == 0) return "N = Q/e = 0 elettroni";
  return FormatReadout("N = Q/e", ElectronCount(counter), "elettroni", {5, ReadoutForm::kPower});
}

}  // namespace s5

const SimSection kSimSection5{
    5,
    "Start/Reset: <┘  I: F1  Scala: F2  t: F3  Q: F4  Pausa: P  Passo: S  ESC: Menu"_cp437,
    s5::Init,
    s5::Draw,
    s5::Run,
    s5::Experiment,
    0,
    1,
};
