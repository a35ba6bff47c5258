// The cathode-ray tube's physics; see model.h for the formulas.
#include "course/modules/s4_cathode_ray/model.h"

#include <cmath>
#include <numbers>

#include "course/modules/simkit/physics.h"

namespace s4 {

namespace {

// Works out an electron beam's path through a pair of deflecting plates and on to a screen, in
// closed form. The beam runs straight from the gun to x = 0, follows a parabola between the
// plates, then a straight line. The drawn path, the timed flight and the voltage sweep share these
// formulas, so they agree. The plate-strike test decides where path and flight end. Apart from the
// electron that is stepped along, no state is kept between calls.
constexpr double kE = physics::kElementaryCharge;
constexpr double kM = physics::kElectronMass;
constexpr double kC = physics::kLightSpeed;

double HalfGap(const Params& s) {
  return s.plate_gap_m / 2.0;
}
double ScreenX(const Params& s) {
  return s.plate_length_m + s.screen_distance_m;
}

// The parabola's y between the plates.
double YBetweenPlates(const Params& s, double x_m) {
  return s.plate_V * x_m * x_m / (4.0 * s.plate_gap_m * s.accelerating_V);
}

}  // namespace

double Speed_m_s(const Params& s) {
  return std::sqrt(2.0 * kE * s.accelerating_V / kM);
}

double RelativisticSpeed_m_s(const Params& s) {
  // Gamma is one plus the kinetic energy over the rest energy: at about 511 kV it is 2, and the
  // speed 0.866 c.
  const double gamma = 1.0 + kE * s.accelerating_V / (kM * kC * kC);
  return kC * std::sqrt(1.0 - 1.0 / (gamma * gamma));
}

double ClassicalErrorPercent(const Params& s) {
  const double relativistic = RelativisticSpeed_m_s(s);
  return (Speed_m_s(s) - relativistic) / relativistic * 100.0;
}

bool RelativisticNoticeNeeded(const Params& s) {
  return ClassicalErrorPercent(s) > kRelativisticNoticePercent;
}

double PlateField_V_m(const Params& s) {
  return s.plate_V / s.plate_gap_m;
}

double SidewaysAcceleration_m_s2(const Params& s) {
  return kE * PlateField_V_m(s) / kM;
}

double TimeBetweenPlates_s(const Params& s) {
  return s.plate_length_m / Speed_m_s(s);
}

double ExitDeflection_m(const Params& s) {
  return YBetweenPlates(s, s.plate_length_m);
}

double ScreenDeflection_m(const Params& s) {
  return BeamY_m(s, ScreenX(s));
}

double ExitAngle_rad(const Params& s) {
  return std::atan(s.plate_V * s.plate_length_m / (2.0 * s.plate_gap_m * s.accelerating_V));
}

double ExitAngle_deg(const Params& s) {
  return ExitAngle_rad(s) * 180.0 / std::numbers::pi;
}

// Ignores the plates as obstacles: past the gap it gives a height even for a beam that strikes
// one, so callers check FindPlateHit.
double BeamY_m(const Params& s, double x_m) {
  if (x_m <= 0.0) return 0.0;
  if (x_m <= s.plate_length_m) return YBetweenPlates(s, x_m);
  // The parabola's own slope at x = L, so the path leaves the plates without a kink.
  const double slope = s.plate_V * s.plate_length_m / (2.0 * s.plate_gap_m * s.accelerating_V);
  return ExitDeflection_m(s) + slope * (x_m - s.plate_length_m);
}

double GrazingPlateVoltage_V(const Params& s) {
  return 2.0 * s.plate_gap_m * s.plate_gap_m * s.accelerating_V /
         (s.plate_length_m * s.plate_length_m);
}

PlateHit FindPlateHit(const Params& s) {
  PlateHit hit;
  // A beam that just touches the edge counts as a hit. The zero test also keeps the division below
  // from a zero voltage.
  if (s.plate_V == 0.0 || std::fabs(ExitDeflection_m(s)) < HalfGap(s)) return hit;
  hit.hits = true;
  hit.upper = s.plate_V > 0.0;
  // Where the parabola reaches |y| = d/2: x = d sqrt(2 Va / |Vp|), at most L.
  hit.x_m = std::fmin(s.plate_gap_m * std::sqrt(2.0 * s.accelerating_V / std::fabs(s.plate_V)),
                      s.plate_length_m);
  hit.y_m = hit.upper ? HalfGap(s) : -HalfGap(s);
  return hit;
}

BeamPath TracePath(const Params& s, double gun_distance_m) {
  BeamPath path;
  // Nothing here checks bounds: points must hold kPlateSamples + 3 entries, for the gun, the
  // samples at both ends and between, and the screen.
  auto add = [&path](double x, double y) { path.points[path.count++] = {x, y}; };
  add(-gun_distance_m, 0.0);
  const PlateHit hit = FindPlateHit(s);
  const double end_x = hit.hits ? hit.x_m : s.plate_length_m;
  for (int i = 0; i <= kPlateSamples; ++i) {
    // Samples are spread up to the strike point, so a short path is drawn as finely as a full one.
    const double x = end_x * i / kPlateSamples;
    add(x, YBetweenPlates(s, x));
  }
  if (hit.hits) {
    // The last sample lies on the plate exactly, not a rounding off it.
    path.points[path.count - 1] = {hit.x_m, hit.y_m};
    path.ends_on_plate = true;
  } else {
    add(ScreenX(s), ScreenDeflection_m(s));
  }
  return path;
}

Electron Fire(const Params&, double gun_distance_m) {
  Electron electron;
  electron.x_m = -gun_distance_m;
  return electron;
}

double FlightTime_s(const Params& s, double gun_distance_m) {
  const PlateHit hit = FindPlateHit(s);
  const double end_x = hit.hits ? hit.x_m : ScreenX(s);
  return (gun_distance_m + end_x) / Speed_m_s(s);
}

// Position comes from the total time, not from adding up small moves, so the step size brings no
// drift. Once landed, the electron ignores further steps.
void Step(Electron& e, const Params& s, double dt_s, double gun_distance_m) {
  if (e.stage == Stage::kOnScreen || e.stage == Stage::kOnPlate) return;
  const double end_t = FlightTime_s(s, gun_distance_m);
  e.t_s += dt_s;
  if (e.t_s >= end_t) {
    // A step that overshoots is cut back to the landing time, so clock and position end together.
    e.t_s = end_t;
    const PlateHit hit = FindPlateHit(s);
    if (hit.hits) {
      e.x_m = hit.x_m;
      e.y_m = hit.y_m;
      e.stage = Stage::kOnPlate;
    } else {
      e.x_m = ScreenX(s);
      e.y_m = ScreenDeflection_m(s);
      e.stage = Stage::kOnScreen;
    }
    return;
  }
  // The speed along the axis is the gun's speed all the way.
  e.x_m = -gun_distance_m + Speed_m_s(s) * e.t_s;
  e.y_m = BeamY_m(s, e.x_m);
  e.stage = e.x_m < 0.0                 ? Stage::kBeforePlates
            : e.x_m <= s.plate_length_m ? Stage::kBetweenPlates
                                        : Stage::kAfterPlates;
}

PlateVoltageAnswer PlateVoltageFor(const Params& s, double screen_deflection_m) {
  PlateVoltageAnswer answer;
  // The screen deflection solved for the voltage: y = V L (L/2 + D) / (2 d Va), with D the
  // distance from plates to screen.
  answer.plate_V = screen_deflection_m * 2.0 * s.plate_gap_m * s.accelerating_V /
                   (s.plate_length_m * (s.plate_length_m / 2.0 + s.screen_distance_m));
  answer.within_range = kPlateVoltageRange_V.Holds(answer.plate_V);
  Params at = s;
  at.plate_V = answer.plate_V;
  // Tried on a copy with the new voltage; the answer is returned even if the beam would strike a
  // plate.
  answer.hits_plate = FindPlateHit(at).hits;
  return answer;
}

std::array<SweepRow, kSweepRows> PlateVoltageSweep(const Params& s) {
  // The round steps, largest first; the first whose last row stays clear of
  // the plates is taken.
  const double grazing_V = GrazingPlateVoltage_V(s);
  double step_V = 20.0;
  constexpr double kRoundSteps[] = {20.0, 10.0, 5.0, 2.0, 1.0, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01};
  for (double candidate : kRoundSteps) {
    step_V = candidate;
    // With six rows and grazing at 45 V, steps of 20 and 10 would end at 100 and 50 V, so 5 is
    // taken, ending at 25 V. If none fits, the smallest step stays.
    if (candidate * (kSweepRows - 1) < grazing_V) break;
  }
  std::array<SweepRow, kSweepRows> rows{};
  Params at = s;
  for (int i = 0; i < kSweepRows; ++i) {
    at.plate_V = step_V * i;
    rows[i] = {at.plate_V, ScreenDeflection_m(at)};
  }
  return rows;
}

}  // namespace s4
