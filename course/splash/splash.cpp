// The title animation of the splash program.
//
// A positive and a negative sphere, with charges equal and opposite, and
// the field lines between them; the lines are traced once from the field of
// the two charges. Each sphere has the same number of lines: those that
// leave the + sphere and run off the picture are mirrored to lines that
// come in from outside to the - sphere, as the field of two equal and
// opposite charges is mirror-symmetric. Electrons run
// along them from the negative sphere to the positive one, each drawn over
// a saved copy of the screen under it and wiped out by putting that copy
// back; now and then a spark jumps between the spheres, drawn and taken
// away again in XOR mode. The title is written letter by letter meanwhile.
#include "course/splash/splash.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/console/console.h"
#include "course/graphics/graphics.h"

namespace {

constexpr int kFrames = 70;
constexpr int kFrameMs = 50;

constexpr int kPlusX = 150, kMinusX = 490, kChargeY = 315, kSphereRadius = 26;
// The region the field lines stay in.
constexpr int kFieldTop = 175, kFieldBottom = 455, kFieldLeft = 24, kFieldRight = 615;

// Lines leaving the + sphere; with their mirror images at most twice as
// many are drawn.
constexpr int kPlusLines = 14;
constexpr int kLines = 2 * kPlusLines;
constexpr int kMaxLinePoints = 600;
constexpr double kStep = 2.5;

struct FieldLine {
  std::int16_t x[kMaxLinePoints];
  std::int16_t y[kMaxLinePoints];
  int count;
};
FieldLine g_lines[kLines];
int g_line_count = 0;

// Traces a field line from the positive charge at the given angle until it
// reaches the negative sphere or leaves the region; true when it reached
// the sphere.
bool TraceLine(FieldLine& line, double angle) {
  double x = kPlusX + (kSphereRadius + 2) * std::cos(angle);
  double y = kChargeY - (kSphereRadius + 2) * std::sin(angle);
  line.count = 0;
  while (line.count < kMaxLinePoints) {
    line.x[line.count] = static_cast<std::int16_t>(std::lround(x));
    line.y[line.count] = static_cast<std::int16_t>(std::lround(y));
    ++line.count;
    double dx1 = x - kPlusX, dy1 = y - kChargeY;
    double dx2 = x - kMinusX, dy2 = y - kChargeY;
    double r1 = std::hypot(dx1, dy1), r2 = std::hypot(dx2, dy2);
    if (r2 < kSphereRadius + 3) return true;
    if (x < kFieldLeft || x > kFieldRight || y < kFieldTop || y > kFieldBottom) return false;
    double ex = dx1 / (r1 * r1 * r1) - dx2 / (r2 * r2 * r2);
    double ey = dy1 / (r1 * r1 * r1) - dy2 / (r2 * r2 * r2);
    double e = std::hypot(ex, ey);
    if (e == 0) return false;
    x += kStep * ex / e;
    y += kStep * ey / e;
  }
  return false;
}

// The mirror image of a line that left the picture from the + sphere: it
// comes in from outside and ends on the - sphere. The points are kept in the
// field's direction, from the outer end to the sphere.
void MirrorLine(const FieldLine& from, FieldLine& line) {
  line.count = from.count;
  for (int i = 0; i < from.count; ++i) {
    int j = from.count - 1 - i;
    line.x[i] = static_cast<std::int16_t>(kPlusX + kMinusX - from.x[j]);
    line.y[i] = from.y[j];
  }
}

void TraceField() {
  g_line_count = 0;
  int leaving[kPlusLines];
  int left = 0;
  for (int i = 0; i < kPlusLines; ++i) {
    FieldLine& line = g_lines[g_line_count++];
    if (!TraceLine(line, 2 * M_PI * (i + 0.5) / kPlusLines)) leaving[left++] = g_line_count - 1;
  }
  for (int i = 0; i < left; ++i) MirrorLine(g_lines[leaving[i]], g_lines[g_line_count++]);
}

void DrawSphere(int x, int y, int color, bool plus) {
  SetColor(color);
  SetFillStyle(SolidFill, color);
  FillEllipse(x, y, kSphereRadius, kSphereRadius);
  SetColor(White);
  SetFillStyle(SolidFill, White);
  FillEllipse(x - 13, y - 13, 4, 3);  // the shine
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(x - 10, y, x + 10, y);
  if (plus) Line(x, y - 10, x, y + 10);
  SetLineStyle(SolidLn, 0, NormWidth);
}

void DrawField() {
  SetColor(Cyan);
  for (int n = 0; n < g_line_count; ++n) {
    const FieldLine& line = g_lines[n];
    for (int i = 1; i < line.count; ++i) Line(line.x[i - 1], line.y[i - 1], line.x[i], line.y[i]);
  }
  DrawSphere(kPlusX, kChargeY, LightRed, true);
  DrawSphere(kMinusX, kChargeY, LightBlue, false);
}

// The electrons: a few on each field line, each with the screen under it.
// They run against the field, from each line's last point to its first:
// from the - sphere to the + sphere, in towards the + sphere from outside,
// and out from the - sphere.
constexpr int kPerLine = 3;
constexpr int kElectrons = kLines * kPerLine;
constexpr int kDot = 2;  // radius
constexpr int kSaveSide = 2 * kDot + 1;
struct Electron {
  int line;
  double at;  // position along the line, in points from its negative end
  int x, y;
  bool shown;
  std::uint8_t under[4 + kSaveSide * kSaveSide];
};
Electron g_electrons[kElectrons];
int g_electron_count = 0;

void HideElectrons() {
  for (int i = g_electron_count - 1; i >= 0; --i) {
    Electron& e = g_electrons[i];
    if (e.shown) PutImage(e.x - kDot, e.y - kDot, e.under, CopyPut);
    e.shown = false;
  }
}

void ShowElectrons(double advance) {
  for (int n = 0; n < g_electron_count; ++n) {
    Electron& e = g_electrons[n];
    const FieldLine& line = g_lines[e.line];
    if (line.count < 2) continue;
    e.at = std::fmod(e.at + advance, line.count);
    int index = line.count - 1 - static_cast<int>(e.at);  // negative end first
    e.x = line.x[index];
    e.y = line.y[index];
    GetImage(e.x - kDot, e.y - kDot, e.x + kDot, e.y + kDot, e.under);
    SetColor(Yellow);
    SetFillStyle(SolidFill, Yellow);
    FillEllipse(e.x, e.y, kDot, kDot);
    e.shown = true;
  }
}

// A spark between the spheres: a jagged line, drawn in XOR mode so that
// drawing it again takes it away.
constexpr int kSparkPoints = 12;
PointType g_spark[kSparkPoints];

void MakeSpark(int seed) {
  for (int i = 0; i < kSparkPoints; ++i) {
    int x =
        kPlusX + kSphereRadius + i * (kMinusX - kPlusX - 2 * kSphereRadius) / (kSparkPoints - 1);
    int jitter = ((seed * 37 + i * 53) % 23) - 11;
    if (i == 0 || i == kSparkPoints - 1) jitter = 0;
    g_spark[i] =
        PointType{static_cast<std::int16_t>(x), static_cast<std::int16_t>(kChargeY + jitter)};
  }
}

void ToggleSpark() {
  SetWriteMode(XORPut);
  SetColor(White);
  SetLineStyle(SolidLn, 0, ThickWidth);
  DrawPoly(kSparkPoints, g_spark);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetWriteMode(CopyPut);
}

constexpr char kTitle[] = "Elettricit\x85";  // the last letter is a with grave accent

void DrawTitleLetters(int letters) {
  SetTextStyle(SmallFont, HorizDir, 0);
  SetUserCharSize(6, 1, 6, 1);
  SetTextJustify(LeftText, TopText);
  std::string_view title(kTitle);
  int x = (GetMaxX() + 1 - TextWidth(title)) / 2;
  std::string_view shown = title.substr(0, static_cast<std::size_t>(letters));
  // Drawn four times, a pixel apart, for a bold stroke.
  SetColor(Brown);
  for (int d = 0; d < 4; ++d) OutTextXY(x + 3 + (d & 1), 38 + 3 + (d >> 1), shown);
  SetColor(Yellow);
  for (int d = 0; d < 4; ++d) OutTextXY(x + (d & 1), 38 + (d >> 1), shown);
}

void DrawFrameAndTexts() {
  const int max_x = GetMaxX(), max_y = GetMaxY();
  SetColor(DarkGray);
  Rectangle(4, 4, max_x - 4, max_y - 4);
  SetColor(Blue);
  Rectangle(7, 7, max_x - 7, max_y - 7);
  SetTextJustify(CenterText, TopText);
  SetTextStyle(DefaultFont, HorizDir, 2);
  SetColor(White);
  OutTextXY(max_x / 2, 112, "Corso interattivo di fisica");
  SetTextStyle(SmallFont, HorizDir, 5);
  SetColor(LightCyan);
  OutTextXY(max_x / 2, 140, "cariche  \xFA  campi  \xFA  correnti");
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(DarkGray);
  OutTextXY(max_x / 2, max_y - 20, "Kelvatro");
}

// True (and the keys dropped) when the student pressed a key.
bool KeyWasPressed() {
  if (!KeyPressed()) return false;
  while (KeyPressed()) ReadKey();
  return true;
}

}  // namespace

void RunSplash() {
  TraceField();
  g_electron_count = g_line_count * kPerLine;
  for (int i = 0; i < g_electron_count; ++i) {
    Electron& e = g_electrons[i];
    e.line = i % g_line_count;
    e.at = (i / g_line_count) * g_lines[e.line].count / double(kPerLine);
    e.shown = false;
  }
  SetBkColor(Black);
  ClearDevice();
  DrawFrameAndTexts();
  DrawField();

  constexpr int kTitleLength = sizeof kTitle - 1;
  bool spark = false;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (spark) ToggleSpark();
    HideElectrons();
    if (frame <= kTitleLength) DrawTitleLetters(frame);
    ShowElectrons(3.0);
    spark = frame % 16 == 12 || frame % 16 == 13;
    if (spark) {
      MakeSpark(frame);
      ToggleSpark();
    }
    Delay(kFrameMs);
    if (KeyWasPressed()) return;
  }
  if (spark) ToggleSpark();
  Delay(600);
  KeyWasPressed();
}
