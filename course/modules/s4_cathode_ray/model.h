// The cathode-ray tube: an electron beam accelerated by a voltage Va and
// bent by two parallel deflecting plates, then flying straight to the screen.
//
// Physics. The gun gives each electron the speed v = sqrt(2 e Va / m)
// (classical, as the course and its final test compute it). Between the
// plates (length L, gap d, voltage Vp) the field Vp / d pulls the electron
// sideways with the constant acceleration a = e Vp / (m d) while its speed
// along the tube stays v, so its path there is the parabola
// y = Vp x^2 / (4 d Va). It leaves the plates at the angle
// tan(theta) = Vp L / (2 d Va) and flies straight on, so at the screen, a
// distance D past the plates' exit edge, the spot lies at
// Y = Vp L (L / 2 + D) / (2 d Va). These deflections do not depend on e or m.
// Where the parabola reaches a plate (|y| = d / 2) before the exit edge, the
// beam ends on that plate.
//
// Coordinates: x along the tube's axis from the plates' entry edge (the gun
// lies before it, at negative x), y across it; the plates lie at y = +d/2
// (the upper plate) and y = -d/2 from x = 0 to x = L, the screen at
// x = L + D. Vp is the upper plate's potential against the lower one: the
// electron, being negative, is pulled towards the positive plate, so a
// positive Vp bends the beam upwards (y > 0). All values are SI.
//
// How a view uses it: keep a Params (the student's values, within the
// view's ranges), read the readouts straight from it (Speed_m_s,
// TimeBetweenPlates_s, ExitDeflection_m, ScreenDeflection_m,
// ExitAngle_deg ...), draw TracePath's points to scale, and report
// FindPlateHit and RelativisticNoticeNeeded in words. For the flying
// electron, Fire() one and Step() it with a fixed time step (FlightTime_s
// tells how long the whole flight lasts, so that the view can slow it to a
// visible pace); its stage says where it is and where it stopped.
#pragma once

#include <array>

namespace s4 {

struct Range {
  double min;
  double max;
  bool Holds(double value) const { return value >= min && value <= max; }
};

// What the plates can be given, the student's range of their voltage too
// (the inverse mode's answer must lie in it). The other ranges are the
// view's.
inline constexpr Range kPlateVoltageRange_V = {-300.0, 300.0};

// The gun's anode before the plates' entry edge, where the drawn beam starts.
inline constexpr double kGunDistance_m = 0.05;

// Above this difference between the classical and the relativistic speed the
// screen says that the classical value is no longer exact.
inline constexpr double kRelativisticNoticePercent = 1.0;

// The default set-up is the final test's problem of the deflection: 10 kV,
// plates 4 cm long and 1 cm apart, the screen 10 cm past their edge, 200 V.
struct Params {
  double accelerating_V = 10000.0;
  double plate_V = 200.0;
  double plate_length_m = 0.04;
  double plate_gap_m = 0.01;
  double screen_distance_m = 0.10;  // from the plates' exit edge
};

// --- Readouts ---

// The speed out of the gun, classical: sqrt(2 e Va / m).
double Speed_m_s(const Params& setup);
// The same speed from the relativistic energy: the kinetic energy e Va
// gives gamma = 1 + e Va / (m c^2) and v = c sqrt(1 - 1 / gamma^2).
double RelativisticSpeed_m_s(const Params& setup);
// How far the classical speed lies above the relativistic one, in percent
// of the relativistic one (about 2 % at 15 kV).
double ClassicalErrorPercent(const Params& setup);
// Whether the view must say that the classical value is off.
bool RelativisticNoticeNeeded(const Params& setup);

// The field between the plates, Vp / d, and the sideways acceleration it
// gives the electron (signed as the deflection).
double PlateField_V_m(const Params& setup);
double SidewaysAcceleration_m_s2(const Params& setup);

// The time an electron spends between the plates, L / v.
double TimeBetweenPlates_s(const Params& setup);

// The deflection at the plates' exit edge and on the screen, signed, as if
// no plate were in the way (FindPlateHit tells whether one is).
double ExitDeflection_m(const Params& setup);
double ScreenDeflection_m(const Params& setup);
// The beam's angle to the axis after the plates, signed.
double ExitAngle_rad(const Params& setup);
double ExitAngle_deg(const Params& setup);

// The beam's y at a given x along the tube (before, between or after the
// plates), as if no plate were in the way.
double BeamY_m(const Params& setup, double x_m);

struct PlateHit {
  bool hits = false;
  bool upper = false;  // which plate: the upper (y = +d/2) or the lower
  double x_m = 0.0;    // where, from the plates' entry edge
  double y_m = 0.0;
};
// Whether the beam ends on a plate, and where. A beam that just reaches the
// plate's exit edge counts as hitting it.
PlateHit FindPlateHit(const Params& setup);

// The smallest plate voltage (in magnitude) that makes the beam hit a plate:
// 2 d^2 Va / L^2.
double GrazingPlateVoltage_V(const Params& setup);

// --- The beam's path, for drawing to scale ---

struct Point {
  double x_m;
  double y_m;
};
inline constexpr int kPlateSamples = 40;
inline constexpr int kMaxPathPoints = kPlateSamples + 3;

struct BeamPath {
  std::array<Point, kMaxPathPoints> points{};
  int count = 0;
  bool ends_on_plate = false;  // the last point lies on a plate, not on the screen
};
// The path from the gun (x = -gun_distance_m, on the axis) to the plates'
// entry, the parabola between the plates in kPlateSamples equal steps of x,
// then the straight line to the screen; or up to the point where the beam
// meets a plate.
BeamPath TracePath(const Params& setup, double gun_distance_m = kGunDistance_m);

// --- One electron in flight ---

enum class Stage { kBeforePlates, kBetweenPlates, kAfterPlates, kOnScreen, kOnPlate };

struct Electron {
  double t_s = 0.0;  // since it left the gun
  double x_m = 0.0;
  double y_m = 0.0;
  Stage stage = Stage::kBeforePlates;
};

// An electron leaving the gun at x = -gun_distance_m.
Electron Fire(const Params& setup, double gun_distance_m = kGunDistance_m);
// Moves the electron on by dt_s of its own time. The position comes from the
// closed form at the new time (no error adds up over the steps); it stops
// where it meets the screen or a plate, and stays there.
void Step(Electron& electron, const Params& setup, double dt_s,
          double gun_distance_m = kGunDistance_m);
// The time from the gun to the screen, or to the plate the beam hits.
double FlightTime_s(const Params& setup, double gun_distance_m = kGunDistance_m);

// --- The inverse mode ---

struct PlateVoltageAnswer {
  double plate_V = 0.0;
  bool within_range = false;  // inside kPlateVoltageRange_V
  bool hits_plate = false;    // at that voltage the beam ends on a plate
};
// The plate voltage that puts the spot at the wanted (signed) deflection on
// the screen, the other values taken from the set-up.
PlateVoltageAnswer PlateVoltageFor(const Params& setup, double screen_deflection_m);

// --- The experiment ---

inline constexpr int kSweepRows = 15;
struct SweepRow {
  double plate_V;
  double screen_deflection_m;
};
// The plate voltage from 0 in 14 equal round steps (20 V, up to 280 V),
// the step made smaller (a 1, 2 or 5 times a power of ten) where the beam
// would otherwise hit a plate, so that every row reaches the screen; the
// other values from the set-up.
std::array<SweepRow, kSweepRows> PlateVoltageSweep(const Params& setup);

}  // namespace s4
