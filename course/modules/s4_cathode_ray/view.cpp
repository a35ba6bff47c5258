// The section S4: a cathode-ray tube seen from the side, to scale: the
// electron gun on the left, the two deflecting plates, the screen on the
// right at its distance from the plates' exit edge. Enter fires the
// electrons: the beam runs straight from the gun, bends along a parabola
// between the plates and flies straight on to the screen, where its spot
// stays (older spots stay too, dimmer, until C clears them). Under the tube
// the readouts on the left and what the student sets on the right.
//
// Every line of text stands on a row of its own (SimRowY), so that a
// terminal showing the screen as characters keeps each one whole: the tube
// and its labels on rows 1 to 11, a note or the warnings on rows 12 and 13,
// the panels on rows 14 to 20, the keys on 21 and 22, the message line
// under them.
//
// Keys: F1 the accelerating voltage, F2 the plates' voltage (in the inverse
// mode the wanted deflection on the screen), F3 the plates' length, F4
// their gap, F5 the screen's distance, F6 the inverse mode; Up/Down choose
// a value in the panel, Left/Right or +/- step it (PgUp, PgDn ten steps);
// R records a row; C clears the spots; Enter fires and puts the beam back;
// ESC back to the bar.
//
// The beam is drawn segment by segment as the electron goes; its head is a
// small square in XOR mode, erased and drawn again each frame.
#include "course/modules/s4_cathode_ray/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/types/cp437_literal.h"
#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"
#include "course/modules/plot/graph_screen.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/panel.h"
#include "course/modules/simkit/physics.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

namespace s4 {
namespace {

constexpr ReadoutStyle kParamStyle{5, ReadoutForm::kPlain, false, true};
constexpr ReadoutStyle kSignedParamStyle{5, ReadoutForm::kPlain, true, true};
constexpr SimParam kAccelerating{
    "Tensione di accelerazione", "Va", "V", 500, 20000, 100, kParamStyle};
constexpr SimParam kPlateVoltage{
    "Tensione fra le placche", "Vd", "V", kPlateVoltageRange_V.min, kPlateVoltageRange_V.max, 1,
    kSignedParamStyle};
constexpr SimParam kLength{"Lunghezza delle placche", "l", "cm", 1, 10, 0.5, kParamStyle};
constexpr SimParam kGap{"Distanza fra le placche", "d", "cm", 0.5, 3, 0.1, kParamStyle};
constexpr SimParam kScreen{
    "Distanza dello schermo dal bordo delle placche", "D", "cm", 5, 30, 1, kParamStyle};
constexpr SimParam kWanted{
    "Deflessione voluta sullo schermo", "y", "mm", -500, 500, 0.1, kSignedParamStyle};

constexpr StudentSetup kDefaults{5000, 100, 5, 1.5, 15, false, 5};
StudentSetup controls = kDefaults;

// The chosen row of the panel (panel.h).
int selected = 0;

// The electron fired by Enter, and the spots on the screen.
constexpr int kFrameMs = 40;
constexpr int kFramesPerFlight = 50;  // two seconds from the gun to the screen
bool fired = false;
Electron electron;
double frame_dt_s = 0;
constexpr int kMaxSpots = 15;
double spots[kMaxSpots];
int spot_count = 0;

// The last message of the message line, drawn again with the scene.
SimNote note;

// The sheet's columns.
constexpr int kColumnVp = 0, kColumnY = 1;

// The tube on the screen: the beam leaves the gun's anode at kBeamStartX
// and the screen stands at most at kScreenMaxX; the axis at kAxisY (low in
// row 6, so that the widest plates leave row 2 free above them for their
// label), and the drawing reaches kHalfPx above and below it (rows 3 to
// 10), the dimensions' labels on row 11 under it.
constexpr int kGunLeft = 16, kBeamStartX = 64, kScreenMaxX = 596;
constexpr int kAxisY = 132, kHalfPx = 76;
constexpr int kTop = kAxisY - kHalfPx, kBottom = kAxisY + kHalfPx;
constexpr int kPlateThickness = 4;
constexpr int kLabelRow = 2, kGunLabelRow = 8, kDimensionRow = 11, kNoteRow = 12;
// The panels on rows 14 to 20, the keys' panel on 21 and 22 under them.
constexpr int kPanelsRow = 14, kKeysRow = 21;
constexpr int kPanelsY = (SimRowY(kPanelsRow - 1) + 8 + SimRowY(kPanelsRow)) / 2;
constexpr int kPanelsBottom = (SimRowY(kKeysRow - 1) + 8 + SimRowY(kKeysRow)) / 2;
constexpr int kSplitX = 336;

// The text row of a pixel row.
int RowOfY(int y) {
  return kTileRowOfY.row[std::clamp(y, 0, kGraphicsHeight - 1)];
}

// Pixels per metre, the same along and across the tube: the whole length
// from the gun to the screen fills the width.
double Scale() {
  double length_m = kGunDistance_m + (controls.plate_length_cm + controls.screen_distance_cm) / 100;
  return (kScreenMaxX - kBeamStartX) / length_m;
}

int PixelX(double x_m) {
  return kBeamStartX + static_cast<int>(std::lround((x_m + kGunDistance_m) * Scale()));
}

int PixelY(double y_m) {
  return kAxisY - static_cast<int>(std::lround(y_m * Scale()));
}

// "+4.8 mm": a length in millimetres to a tenth, signed where it is not 0.
std::string Millimetres(double metres) {
  double tenths = std::round(metres * 1e4);
  char text[32];
  if (tenths == 0)
    std::snprintf(text, sizeof text, "0.0 mm");
  else
    std::snprintf(text, sizeof text, "%+.1f mm", tenths / 10);
  return text;
}

PlateVoltageAnswer Answer() {
  Params p;
  p.accelerating_V = controls.accelerating_v;
  p.plate_V = controls.plate_v;
  p.plate_length_m = controls.plate_length_cm / 100;
  p.plate_gap_m = controls.plate_gap_cm / 100;
  p.screen_distance_m = controls.screen_distance_cm / 100;
  return PlateVoltageFor(p, controls.wanted_deflection_mm / 1000);
}

bool AnswerUsable(const PlateVoltageAnswer& answer) {
  return answer.within_range && !answer.hits_plate;
}

bool Moving() {
  return fired && (electron.stage != Stage::kOnScreen && electron.stage != Stage::kOnPlate);
}

void Draw();
void ResetBeam();
void FollowInverse();

// The panel's rows, opened by F1 to F5 in their order; in the inverse mode
// the second is the wanted deflection instead of the plates' voltage.
constexpr SimRow kAcceleratingRow{
    .param = &kAccelerating, .value = &controls.accelerating_v, .key = SimFKey(1)};
constexpr SimRow kLengthRow{
    .param = &kLength, .value = &controls.plate_length_cm, .key = SimFKey(3)};
constexpr SimRow kGapRow{.param = &kGap, .value = &controls.plate_gap_cm, .key = SimFKey(4)};
constexpr SimRow kScreenRow{
    .param = &kScreen, .value = &controls.screen_distance_cm, .key = SimFKey(5), .text = [] {
      return SimParamText(kScreen, controls.screen_distance_cm) + " dal bordo placche";
    }};
constexpr SimRow kDirectRows[] = {
    kAcceleratingRow, {.param = &kPlateVoltage, .value = &controls.plate_v, .key = SimFKey(2)},
    kLengthRow,       kGapRow,
    kScreenRow,
};
constexpr SimRow kInverseRows[] = {
    kAcceleratingRow,
    {.param = &kWanted,
     .value = &controls.wanted_deflection_mm,
     .key = SimFKey(2),
     .text = [] { return SimParamText(kWanted, controls.wanted_deflection_mm) + " voluta"; }},
    kLengthRow,
    kGapRow,
    kScreenRow,
};
// Whatever a row changes, the beam goes back to the gun.
constexpr SimParamPanel kPanel{
    .rows = [] { return controls.inverse ? SimRowsOf(kInverseRows) : SimRowsOf(kDirectRows); },
    .selected = &selected,
    .draw = Draw,
    .before = ResetBeam,
    .after = FollowInverse,
};

// A dimension line from x1 to x2 at y, with its label under it: centred,
// but kept between left and right so that two labels side by side never
// overlap.
void Dimension(int x1, int x2, int y, std::string_view label, int left, int right) {
  SetColor(LightGray);
  Line(x1, y, x2, y);
  Line(x1, y - 3, x1, y + 3);
  Line(x2, y - 3, x2, y + 3);
  int width = 8 * static_cast<int>(label.size());
  int x = std::clamp((x1 + x2 - width) / 2, left, std::max(left, right - width));
  SimText(x, SimRowY(kDimensionRow), LightGray, label);
}

void DrawGun() {
  // The heated cathode and the anode with its hole, around the axis.
  SetFillStyle(SolidFill, DarkGray);
  Bar(kGunLeft, kAxisY - 12, kBeamStartX - 10, kAxisY + 12);
  SetColor(LightGray);
  Rectangle(kGunLeft, kAxisY - 12, kBeamStartX - 10, kAxisY + 12);
  SetColor(LightRed);
  Line(kGunLeft + 6, kAxisY - 6, kGunLeft + 6, kAxisY + 6);  // the cathode
  SetColor(White);
  Line(kBeamStartX - 2, kAxisY - 14, kBeamStartX - 2, kAxisY - 3);  // the anode
  Line(kBeamStartX - 2, kAxisY + 3, kBeamStartX - 2, kAxisY + 14);
  SimText(kGunLeft, SimRowY(kGunLabelRow), LightGray, "cannone");
  SimText(kGunLeft, SimRowY(kGunLabelRow + 1), White,
          SimParamText(kAccelerating, controls.accelerating_v));
}

// The row of the upper plate's sign: the one of the plate, or above it
// where that one would touch the beam's axis.
int UpperSignRow(const Params& p) {
  int row = RowOfY(PixelY(p.plate_gap_m / 2) - 2);
  while (row > kLabelRow && SimRowY(row) + 8 >= kAxisY) --row;
  return row;
}

// The row of the plates' label: the lowest whose text stays clear above
// the upper plate, and above the row of its sign where it can.
int PlateLabelRow(const Params& p) {
  int top = PixelY(p.plate_gap_m / 2) - kPlateThickness;
  int row = kLabelRow;
  while (SimRowY(row + 1) + 10 <= top) ++row;
  if (row == UpperSignRow(p) && row > kLabelRow) --row;
  return row;
}

std::string PlateLabel(const Params& p) {
  return SimParamText(kPlateVoltage, p.plate_V) + "   " + SimParamText(kGap, controls.plate_gap_cm);
}

void DrawPlates(const Params& p) {
  int x1 = PixelX(0), x2 = PixelX(p.plate_length_m);
  int upper = PixelY(p.plate_gap_m / 2), lower = PixelY(-p.plate_gap_m / 2);
  int upper_color = p.plate_V > 0 ? LightRed : p.plate_V < 0 ? LightBlue : LightGray;
  int lower_color = p.plate_V > 0 ? LightBlue : p.plate_V < 0 ? LightRed : LightGray;
  SetFillStyle(SolidFill, upper_color);
  Bar(x1, upper - kPlateThickness, x2, upper - 1);
  SetFillStyle(SolidFill, lower_color);
  Bar(x1, lower + 1, x2, lower + kPlateThickness);
  // The plates' signs before their entry edge, each on the row nearest to
  // its plate that keeps clear of the beam's axis: the plates may be closer
  // together than two rows.
  if (p.plate_V != 0) {
    int upper_row = UpperSignRow(p);
    int lower_row = RowOfY(lower + 2);
    while (lower_row < kDimensionRow - 1 && SimRowY(lower_row) <= kAxisY + 1) ++lower_row;
    SimText(x1 - 12, SimRowY(upper_row), upper_color, p.plate_V > 0 ? "+" : "-");
    SimText(x1 - 12, SimRowY(lower_row), lower_color, p.plate_V > 0 ? "-" : "+");
  }
  SimText(x1, SimRowY(PlateLabelRow(p)), White, PlateLabel(p));
}

void DrawScreen(const Params& p) {
  int x = PixelX(p.plate_length_m + p.screen_distance_m);
  SetFillStyle(SolidFill, Green);
  Bar(x, kTop, x + 3, kBottom);
  SimText(std::min(x - 24, 639 - 7 * 8), SimRowY(kLabelRow), LightGreen, "schermo");
  // The spots: the newest bright, the older ones dim.
  for (int i = 0; i < spot_count; ++i) {
    int y = PixelY(spots[i]);
    if (y < kTop || y > kBottom) continue;
    int color = i == spot_count - 1 ? Yellow : LightGreen;
    SetFillStyle(SolidFill, color);
    Bar(x, y - 1, x + 3, y + 1);
  }
  // A spot beyond the drawing's edge is said at that edge.
  if (FindPlateHit(p).hits) return;
  double deflection = ScreenDeflection_m(p);
  int y = PixelY(deflection);
  if (y >= kTop && y <= kBottom) return;
  // On the drawing's first or last row, a row further in where the plates'
  // label takes the first one in the same columns.
  std::string text = "y = " + Millimetres(deflection) + ": fuori dal disegno";
  int tx = x - 8 - 8 * static_cast<int>(text.size());
  int row = y < kTop ? RowOfY(kTop) + 1 : kDimensionRow - 1;
  int label_x = PixelX(0), label_end = label_x + 8 * static_cast<int>(PlateLabel(p).size());
  if (row == PlateLabelRow(p) && tx < label_end) ++row;
  SimText(tx, SimRowY(row), Yellow, text);
}

void DrawDimensions(const Params& p) {
  int entry = PixelX(0), exit = PixelX(p.plate_length_m);
  int screen = PixelX(p.plate_length_m + p.screen_distance_m);
  const int y = kBottom + 3;
  Dimension(entry, exit, y, SimParamText(kLength, controls.plate_length_cm), 8, exit - 4);
  Dimension(exit, screen, y, SimParamText(kScreen, controls.screen_distance_cm), exit + 4, 632);
}

// The beam from x_from to x_to (m along the tube), on the path as it is:
// the model's points between them joined by lines, cut at the drawing's
// upper and lower edge.
void DrawBeam(const Params& p, double x_from, double x_to) {
  if (x_to <= x_from) return;
  const BeamPath path = TracePath(p);
  auto line = [](double xa, double ya, double xb, double yb) {
    int ax = PixelX(xa), bx = PixelX(xb);
    double ay = kAxisY - ya * Scale(), by = kAxisY - yb * Scale();
    // Cut the segment where it leaves the drawing.
    for (double edge : {static_cast<double>(kTop), static_cast<double>(kBottom)}) {
      bool a_out = edge == kTop ? ay < edge : ay > edge;
      bool b_out = edge == kTop ? by < edge : by > edge;
      if (a_out && b_out) return;
      if (a_out != b_out) {
        double t = (edge - ay) / (by - ay);
        int cx = ax + static_cast<int>(std::lround(t * (bx - ax)));
        if (a_out) {
          ax = cx;
          ay = edge;
        } else {
          bx = cx;
          by = edge;
        }
      }
    }
    Line(ax, static_cast<int>(std::lround(ay)), bx, static_cast<int>(std::lround(by)));
  };
  SetColor(LightCyan);
  double x = x_from, y = BeamY_m(p, x_from);
  for (int i = 0; i < path.count; ++i) {
    const Point& point = path.points[i];
    if (point.x_m <= x_from) continue;
    if (point.x_m >= x_to) break;
    line(x, y, point.x_m, point.y_m);
    x = point.x_m;
    y = point.y_m;
  }
  double end_y =
      electron.stage == Stage::kOnPlate && x_to >= electron.x_m ? electron.y_m : BeamY_m(p, x_to);
  line(x, y, x_to, end_y);
}

// The electron's head, in XOR mode: drawn twice at one place, it is gone.
void DrawHead() {
  int x = PixelX(electron.x_m), y = PixelY(electron.y_m);
  if (y < kTop || y > kBottom) return;
  SetWriteMode(XORPut);
  SetColor(White);
  Rectangle(x - 2, y - 2, x + 2, y + 2);
  SetWriteMode(CopyPut);
}

void DrawTube() {
  Params p = ModelSetup();
  // The axis, faint, from the gun to the screen.
  SetColor(DarkGray);
  for (int x = kBeamStartX; x < PixelX(p.plate_length_m + p.screen_distance_m); x += 6)
    PutPixel(x, kAxisY, DarkGray);
  DrawGun();
  DrawPlates(p);
  DrawScreen(p);
  DrawDimensions(p);
  if (fired) {
    DrawBeam(p, -kGunDistance_m, electron.x_m);
    if (Moving()) DrawHead();
  }
}

// The readouts on the left, a row each: the speed both ways, the time
// between the plates, the deflections and the angle, then the formulas and
// the constants they use.
void DrawReadouts() {
  const int x = 14;
  SimPanel(8, kPanelsY, kSplitX - 4, kPanelsBottom);
  SimText(x, SimRowY(kPanelsRow), LightGreen, SpeedText() + " = " + SpeedKmText().substr(4));
  SimText(x, SimRowY(kPanelsRow + 1), LightGreen, TimeText() + " fra le placche");
  SimText(x, SimRowY(kPanelsRow + 2), LightGreen,
          ExitDeflectionText() + ", " + AngleText() + " all'uscita");
  SimText(x, SimRowY(kPanelsRow + 3), LightGreen, ScreenDeflectionText() + " sullo schermo");
  SimRowRule(x - 2, kSplitX - 12, kPanelsRow + 3);
  SimText(x, SimRowY(kPanelsRow + 4), LightCyan, "v = √(2·e·Va/m)   y1 = Vd·l²/(4·d·Va)"_cp437);
  SimText(x, SimRowY(kPanelsRow + 5), LightCyan, "t = l/v   y = Vd·l·(l/2+D)/(2·d·Va)"_cp437);
  SimText(x, SimRowY(kPanelsRow + 6), DarkGray, "e = 1.6022·10^-19 C  m = 9.11·10^-31 kg"_cp437);
}

// What the student sets on the right, a row each: the mode, the five
// values, and the inverse mode's answer (the experiment in the direct
// mode).
void DrawControls() {
  const int x = kSplitX + 4;
  SimPanel(kSplitX, kPanelsY, 632, kPanelsBottom);
  SimText(x + 12, SimRowY(kPanelsRow), LightCyan,
          controls.inverse ? "Modo inverso: Vd dalla y voluta" : "Modo: diretto");
  SimDrawRows(kPanel, SimOnRows(x, kPanelsRow + 1));
  SimRowRule(x + 4, 624, kPanelsRow + 5);
  const int y = SimRowY(kPanelsRow + 6);
  if (controls.inverse) {
    std::string answer = InversePlateVoltageText();
    SimText(x + 12, y, AnswerUsable(InverseAnswer()) ? LightGreen : kSimWarningColor,
            answer + " per la y voluta");
  } else {
    SimText(x + 12, y, LightGray, "Esperimento: y contro Vd");
  }
}

// The keys beyond the help line, a row each, across the screen.
void DrawKeys() {
  static constexpr std::string_view kLines[] = {
      "F1: Va  F2: Vd (y voluta)  F3: l  F4: d  F5: D  F6: modo diretto o inverso",
      "Su/Giù: scegli  Sin/Des +/- PgSu/PgGiù: cambia  R: Registra  C: pulisci"_cp437,
  };
  SimKeyPanel(kPanelsBottom, SimRowY(kKeysRow + 1) + 13, SimOnRows(14, kKeysRow), kLines, 2);
}

// Under the tube: the warnings that hold (two at most), and while there is
// room the note on the drawing's scale first.
void DrawWarnings() {
  struct Warning {
    std::string text;
    int color;
  };
  Warning lines[2];
  int count = 0;
  for (const std::string& text : {PlateHitText(), InverseRefusalText(), RelativityText()}) {
    if (text.empty() || count == 2) continue;
    lines[count++] = {text, text == RelativityText() ? kSimNoteColor : kSimWarningColor};
  }
  int row = kNoteRow;
  if (count < 2) {
    SimCenteredText((kScreenMaxX + kBeamStartX) / 2, SimRowY(row++), DarkGray,
                    "Disegno in scala; D dal bordo d'uscita delle placche allo schermo.");
  }
  for (int i = 0; i < count; ++i) SimText(8, SimRowY(row++), lines[i].color, lines[i].text);
}

void Draw() {
  SimClearScene();
  SimText(16, SimRowY(1), Yellow, "S4  Il fascio di elettroni nel tubo a raggi catodici");
  DrawTube();
  DrawReadouts();
  DrawControls();
  DrawKeys();
  DrawWarnings();
  SimShowNote(note);
}

void ResetBeam() {
  fired = false;
  electron = Electron{};
}

void AddSpot(double y_m) {
  if (spot_count == kMaxSpots) {
    std::copy(spots + 1, spots + kMaxSpots, spots);
    --spot_count;
  }
  spots[spot_count++] = y_m;
}

void Fire() {
  Params p = ModelSetup();
  electron = s4::Fire(p);
  frame_dt_s = FlightTime_s(p) / kFramesPerFlight;
  fired = true;
}

// One frame of the flight: the beam drawn on from where the head was.
void Advance() {
  Params p = ModelSetup();
  double from = electron.x_m;
  DrawHead();  // erases it
  s4::Step(electron, p, frame_dt_s);
  DrawBeam(p, from, electron.x_m);
  if (Moving()) {
    DrawHead();
    return;
  }
  if (electron.stage == Stage::kOnScreen) {
    AddSpot(electron.y_m);
    SimSetNote(note, "Il fascio arriva sullo schermo: y = " + Millimetres(electron.y_m) + ".",
               kSimNoteColor);
  } else {
    SimSetNote(note, "Nessun punto sullo schermo: abbassa Vd, oppure aumenta d o Va.",
               kSimWarningColor);
  }
  Draw();
}

// The inverse mode's voltage becomes the plates' own when it can be used,
// so that the beam and the readouts follow it and leaving the mode keeps it.
void FollowInverse() {
  if (!controls.inverse) return;
  PlateVoltageAnswer answer = InverseAnswer();
  if (AnswerUsable(answer)) controls.plate_v = answer.plate_V;
}

void Record() {
  Params p = ModelSetup();
  bool hit = FindPlateHit(p).hits;
  // Seven columns (the plates' length and gap and the screen's distance are
  // on the scene); the last three are the student's.
  double values[7] = {
      p.plate_V,        ScreenDeflection_m(p) * 1000, ExitDeflection_m(p) * 1000,  ExitAngle_deg(p),
      p.accelerating_V, Speed_m_s(p) / 1000,          TimeBetweenPlates_s(p) * 1e9};
  int row = SimRecord(values, 7);
  if (row > 0 && hit) {
    // The beam ends on a plate: it has no deflection at the exit or on the
    // screen, and no angle after the plates.
    for (int column = 1; column <= 3; ++column) SheetClearCell(column, row);
  }
  SimSetNote(note,
             SimRecordMessage(row) + (row > 0 && hit ? " (il fascio colpisce una placca)" : ""),
             row > 0 ? kSimNoteColor : kSimWarningColor);
}

void Init() {
  controls = kDefaults;
  selected = 0;
  ResetBeam();
  spot_count = 0;
  note.text.clear();
  SheetSetTitle(0, "Vp [V]");
  SheetSetTitle(1, "Y [mm]");
  SheetSetTitle(2, "y [mm]");
  SheetSetTitle(3, "α [°]"_cp437);
  SheetSetTitle(4, "Va [V]");
  SheetSetTitle(5, "v [km/s]");
  SheetSetTitle(6, "t [ns]");
}

// F6, the mode: the beam goes back to the gun, and the plates' row is
// chosen.
void ToggleInverse() {
  ResetBeam();
  if (!controls.inverse) {
    // The wanted deflection starts exactly where the spot is now (not
    // rounded), so that the mode gives back the plates' voltage the
    // student set instead of a neighbouring one.
    double now_mm = ScreenDeflection_m(ModelSetup()) * 1000;
    controls.wanted_deflection_mm = std::clamp(now_mm, kWanted.min, kWanted.max);
  }
  controls.inverse = !controls.inverse;
  SimChooseKey(kPanel, SimFKey(2));
}

void Run() {
  Draw();
  for (;;) {
    int key = Moving() ? SimFrameKey(kFrameMs) : SimWaitKey();
    if (key == 0) {
      Advance();
      continue;
    }
    switch (key) {
      case Key::kEsc:
        if (Moving()) {
          ResetBeam();
          Draw();
        }
        return;
      case Key::kEnter:
        note.text.clear();
        if (fired)
          ResetBeam();
        else
          Fire();
        break;
      case 'r':
      case 'R':
        Draw();
        Record();
        continue;
      case 'c':
      case 'C':
        spot_count = 0;
        SimSetNote(note, "Schermo pulito: i punti lasciati dal fascio sono cancellati.",
                   kSimNoteColor);
        break;
      case kSimExtended + Scan::kF6:
        ToggleInverse();
        note.text.clear();
        break;
      default:
        switch (SimPanelKey(kPanel, key)) {
          case SimPanelDone::kNone:
            continue;
          case SimPanelDone::kChanged:
            note.text.clear();
            break;
          default:
            break;
        }
        break;
    }
    Draw();
  }
}

// The sweep of the plate voltage from 0 V in round steps (20 V, or smaller
// where the beam would reach a plate), on the tube as set; the graph then
// shows Y against Vp, a straight line through the origin whose slope is
// L·(L/2 + D) / (2·d·Va).
void Experiment(int first_row, int rows) {
  Params p = ModelSetup();
  // The model's round steps of the plate voltage, as many rows as there
  // are free.
  auto sweep = PlateVoltageSweep(p);
  for (int i = 0; i < kSweepRows && i < rows; ++i) {
    int row = first_row + i;
    Params at = p;
    at.plate_V = sweep[i].plate_V;
    SheetSetNumber(0, row, at.plate_V);
    SheetSetNumber(1, row, sweep[i].screen_deflection_m * 1000);
    SheetSetNumber(2, row, ExitDeflection_m(at) * 1000);
    SheetSetNumber(3, row, ExitAngle_deg(at));
    SheetSetNumber(4, row, at.accelerating_V);
    SheetSetNumber(5, row, Speed_m_s(at) / 1000);
    SheetSetNumber(6, row, TimeBetweenPlates_s(at) * 1e9);
  }
  GraphSettings& graph = CurrentGraphSettings();
  graph.x_column = kColumnVp;
  graph.y_column = kColumnY;
}

}  // namespace

const StudentSetup& CurrentSetup() {
  return controls;
}

Params ModelSetup() {
  Params p;
  p.accelerating_V = controls.accelerating_v;
  p.plate_V = controls.plate_v;
  p.plate_length_m = controls.plate_length_cm / 100;
  p.plate_gap_m = controls.plate_gap_cm / 100;
  p.screen_distance_m = controls.screen_distance_cm / 100;
  if (controls.inverse) {
    PlateVoltageAnswer answer = Answer();
    if (AnswerUsable(answer)) p.plate_V = answer.plate_V;
  }
  return p;
}

PlateVoltageAnswer InverseAnswer() {
  return Answer();
}

bool Fired() {
  return fired;
}

const Electron& CurrentMotion() {
  return electron;
}

int SpotCount() {
  return spot_count;
}

double SpotAt(int i) {
  return spots[i];
}

std::string SpeedText() {
  return FormatReadout("v", Speed_m_s(ModelSetup()), "m/s", {5, ReadoutForm::kPower});
}

std::string SpeedKmText() {
  return FormatReadout("v", Speed_m_s(ModelSetup()) / 1000, "km/s", {5, ReadoutForm::kPlain});
}

std::string TimeText() {
  return FormatReadout("t", TimeBetweenPlates_s(ModelSetup()), "s", {5, ReadoutForm::kPrefix});
}

std::string ExitDeflectionText() {
  Params p = ModelSetup();
  if (FindPlateHit(p).hits) return "y1 = ---";
  return "y1 = " + Millimetres(ExitDeflection_m(p));
}

std::string ScreenDeflectionText() {
  Params p = ModelSetup();
  if (FindPlateHit(p).hits) return "y = ---";
  return "y = " + Millimetres(ScreenDeflection_m(p));
}

std::string AngleText() {
  Params p = ModelSetup();
  if (FindPlateHit(p).hits) return std::string("α = ---"_cp437);
  // The degree sign close to the number, as angles are written.
  return std::string("α = "_cp437) +
         FormatQuantity(ExitAngle_deg(p), "", {4, ReadoutForm::kPlain, true}) +
         std::string("°"_cp437);
}

std::string InversePlateVoltageText() {
  return FormatReadout("Vd", InverseAnswer().plate_V, "V", {4, ReadoutForm::kPlain, true});
}

std::string PlateHitText() {
  Params p = ModelSetup();
  PlateHit hit = FindPlateHit(p);
  if (!hit.hits) return {};
  char where[16];
  std::snprintf(where, sizeof where, "%.1f", hit.x_m * 100);
  return std::string("Il fascio si ferma sulla placca ") + (hit.upper ? "superiore" : "inferiore") +
         ", a " + where + " cm dall'ingresso.";
}

std::string RelativityText() {
  Params p = ModelSetup();
  if (!RelativisticNoticeNeeded(p)) return {};
  char percent[16];
  std::snprintf(percent, sizeof percent, "%.1f", ClassicalErrorPercent(p));
  return std::string("Velocità classica: +"_cp437) + percent +
         std::string("% su quella relativistica, che è "_cp437) +
         FormatQuantity(RelativisticSpeed_m_s(p) / 1000, "km/s", {5, ReadoutForm::kPlain}) + ".";
}

std::string InverseRefusalText() {
  if (!controls.inverse) return {};
  PlateVoltageAnswer answer = InverseAnswer();
  std::string needed = FormatQuantity(answer.plate_V, "V", {4, ReadoutForm::kPlain, true});
  if (!answer.within_range)
    return "Per questa y servirebbe Vd = " + needed + ": le placche arrivano a 300 V.";
  if (answer.hits_plate)
    return "Con Vd = " + needed + " il fascio colpirebbe una placca: y non si raggiunge.";
  return {};
}

}  // namespace s4

const SimSection kSimSection4{
    4,        "Start/Reset: <┘  Va: F1  Vd: F2  l: F3  d: F4  D: F5  Inverso: F6  ESC: Menu"_cp437,
    s4::Init, s4::Draw,
    s4::Run,  s4::Experiment,
    0,        1,
};
