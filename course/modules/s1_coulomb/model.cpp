#include "course/modules/s1_coulomb/model.h"

#include <algorithm>
#include <cmath>

#include "course/modules/simkit/physics.h"

namespace s1 {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A contact is a distance below 2 R by more than rounding; touching, for the
// readout, is within a hair above it.
constexpr double kContactSlack = 1e-9;
constexpr double kTouchingSlack = 1e-6;
// Steps per period of the fastest oscillation the set-up can show.
constexpr double kStepsPerPeriod = 100.0;
constexpr double kStepMin_s = 1e-8, kStepMax_s = 2e-3;
// At rest: speeds and accelerations below this fraction of the pendulum's
// own scale (sqrt(g/L) and g/L) times the threads' angle (at least
// kRestAngleFloor), so that tan alpha and F / (m g) agree to far more than
// the four digits shown, small angles included.
constexpr double kRestFraction = 1e-6;
constexpr double kRestAngleFloor_rad = 1e-4;

// Angular accelerations of the two pendulums.
struct Accelerations {
  std::array<double, 2> angular_rad_s2;
};

// The Coulomb force on sphere 1 from sphere 0 (sphere 0 feels the
// opposite), with the distance between them.
struct PairForce {
  double fx_n, fy_n, signed_n, distance_m;
};

PairForce PairForceOf(const Setup& setup, const State& state) {
  const Point p0 = SphereCentre(setup, state, 0);
  const Point p1 = SphereCentre(setup, state, 1);
  const double dx = p1.x_m - p0.x_m, dy = p1.y_m - p0.y_m;
  const double r = std::hypot(dx, dy);
  const double f = CoulombForce_n(state.charge_c[0], state.charge_c[1], r, setup.epsilon_r);
  if (r <= 0.0) return {0.0, 0.0, 0.0, 0.0};
  return {f * dx / r, f * dy / r, f, r};
}

double Mass(const Setup& setup, int sphere) {
  return sphere == 0 ? setup.mass1_kg : setup.mass2_kg;
}

Accelerations AccelerationsOf(const Setup& setup, const State& state) {
  const PairForce pf = PairForceOf(setup, state);
  Accelerations a{};
  for (int i = 0; i < 2; ++i) {
    const double sign = i == 0 ? -1.0 : 1.0;
    const double fx = sign * pf.fx_n, fy = sign * pf.fy_n;
    const double th = state.theta_rad[i];
    a.angular_rad_s2[i] =
        (fx * std::cos(th) + fy * std::sin(th)) / (Mass(setup, i) * setup.thread_m) -
        physics::kGravity / setup.thread_m * std::sin(th);
  }
  return a;
}

// The fixed step: a hundredth of the shortest period the present charges
// can give, counting the force at contact when they attract (the force
// then grows as they close in) and the force here when they repel (it only
// weakens as they part).
double ChooseStep_s(const Setup& setup, const State& state) {
  const double r_now = Distance_m(setup, state);
  const double q1q2 = state.charge_c[0] * state.charge_c[1];
  const double r = q1q2 < 0.0 ? 2.0 * setup.radius_m : std::max(r_now, 2.0 * setup.radius_m);
  const double f =
      std::abs(CoulombForce_n(state.charge_c[0], state.charge_c[1], r, setup.epsilon_r));
  const double m = std::min(setup.mass1_kg, setup.mass2_kg);
  const double omega2 =
      physics::kGravity / setup.thread_m + f / m * (1.0 / setup.thread_m + 2.0 / r);
  return std::clamp(2.0 * kPi / std::sqrt(omega2) / kStepsPerPeriod, kStepMin_s, kStepMax_s);
}

// The damping rate of a pendulum: a fraction of its frequency under gravity
// and the present force together.
double DampingRate_s(const Setup& setup, const State& state, int sphere) {
  const PairForce pf = PairForceOf(setup, state);
  const double a = std::abs(pf.signed_n) / Mass(setup, sphere);
  const double g_eff = std::hypot(physics::kGravity, a);
  return 2.0 * setup.damping_ratio * std::sqrt(g_eff / setup.thread_m);
}

// A contact: the equal spheres share their charge and stop where they met.
void Share(State& state) {
  state.charge_before_contact_c = state.charge_c;
  const double each = 0.5 * (state.charge_c[0] + state.charge_c[1]);
  state.charge_c = {each, each};
  ++state.contacts;
}

void Rephase(const Setup& setup, State& state) {
  state.step_s = ChooseStep_s(setup, state);
}

}  // namespace

double CoulombForce_n(double q1_c, double q2_c, double distance_m, double epsilon_r) {
  if (distance_m <= 0.0) return 0.0;
  return physics::kCoulomb * q1_c * q2_c / (epsilon_r * distance_m * distance_m);
}

const char* ForceKind(double force_n) {
  if (force_n > 0.0) return "repulsiva";
  if (force_n < 0.0) return "attrattiva";
  return "nulla";
}

Point SphereCentre(const Setup& setup, const State& state, int sphere) {
  const double pivot = (sphere == 0 ? -0.5 : 0.5) * setup.support_gap_m;
  const double th = state.theta_rad[sphere];
  return {pivot + setup.thread_m * std::sin(th), -setup.thread_m * std::cos(th)};
}

double Distance_m(const Setup& setup, const State& state) {
  const Point p0 = SphereCentre(setup, state, 0);
  const Point p1 = SphereCentre(setup, state, 1);
  return std::hypot(p1.x_m - p0.x_m, p1.y_m - p0.y_m);
}

State Start(const Setup& setup) {
  State s;
  s.charge_c = {setup.charge1_c, setup.charge2_c};
  s.charge_before_contact_c = s.charge_c;
  const double gap = 2.0 * setup.radius_m - setup.support_gap_m;
  if (gap > 0.0) {
    // Hanging side by side the spheres would overlap: the threads open
    // symmetrically until they just touch, and touching they share.
    const double th = std::asin(std::min(1.0, gap / (2.0 * setup.thread_m)));
    s.theta_rad = {-th, th};
    Share(s);
  }
  Rephase(setup, s);
  return s;
}

void Step(const Setup& setup, State& state) {
  const double h = state.step_s;
  std::array<double, 2> decay{};
  for (int i = 0; i < 2; ++i) decay[i] = std::exp(-0.5 * h * DampingRate_s(setup, state, i));

  const State before = state;
  for (int i = 0; i < 2; ++i) state.omega_rad_s[i] *= decay[i];
  Accelerations a = AccelerationsOf(setup, state);
  for (int i = 0; i < 2; ++i) {
    state.omega_rad_s[i] += 0.5 * h * a.angular_rad_s2[i];
    state.theta_rad[i] += h * state.omega_rad_s[i];
  }
  state.time_s += h;

  if (Distance_m(setup, state) < 2.0 * setup.radius_m * (1.0 - kContactSlack)) {
    // They met during this step: back to where they were, at rest, and the
    // charge shared; a pair that already shared (equal charges) just stays.
    const double t = state.time_s;
    state = before;
    state.time_s = t;
    state.omega_rad_s = {0.0, 0.0};
    if (state.charge_c[0] != state.charge_c[1]) {
      Share(state);
      Rephase(setup, state);
    }
    return;
  }

  a = AccelerationsOf(setup, state);
  for (int i = 0; i < 2; ++i) {
    state.omega_rad_s[i] += 0.5 * h * a.angular_rad_s2[i];
    state.omega_rad_s[i] *= decay[i];
  }
}

bool Touching(const Setup& setup, const State& state) {
  return Distance_m(setup, state) <= 2.0 * setup.radius_m * (1.0 + kTouchingSlack);
}

double RestDistance_rad(const Setup& setup, const State& state) {
  const double w = std::sqrt(physics::kGravity / setup.thread_m);
  const Accelerations a = AccelerationsOf(setup, state);
  double farthest = 0.0;
  for (int i = 0; i < 2; ++i) {
    farthest = std::max(farthest, std::abs(state.omega_rad_s[i]) / w);
    // Held by the other sphere: a push into it is not a motion (sphere 0
    // hangs on the left, so it pushes with a positive acceleration).
    const double inward = i == 0 ? a.angular_rad_s2[i] : -a.angular_rad_s2[i];
    const bool held = inward > 0.0 && Touching(setup, state);
    if (!held) farthest = std::max(farthest, std::abs(a.angular_rad_s2[i]) / (w * w));
  }
  return farthest;
}

bool Settled(const Setup& setup, const State& state) {
  const double angle =
      std::max({std::abs(state.theta_rad[0]), std::abs(state.theta_rad[1]), kRestAngleFloor_rad});
  return RestDistance_rad(setup, state) <= kRestFraction * angle;
}

StopReason RunUntilSettled(const Setup& setup, State& state, double max_time_s) {
  while (state.time_s < max_time_s) {
    Step(setup, state);
    if (Settled(setup, state)) return StopReason::kSettled;
  }
  return StopReason::kNone;
}

double Energy_j(const Setup& setup, const State& state) {
  double e = 0.0;
  for (int i = 0; i < 2; ++i) {
    const double m = Mass(setup, i), l = setup.thread_m;
    e += 0.5 * m * l * l * state.omega_rad_s[i] * state.omega_rad_s[i] +
         m * physics::kGravity * l * (1.0 - std::cos(state.theta_rad[i]));
  }
  const double r = Distance_m(setup, state);
  if (r > 0.0)
    e += physics::kCoulomb * state.charge_c[0] * state.charge_c[1] / (setup.epsilon_r * r);
  return e;
}

Readouts Read(const Setup& setup, const State& state) {
  Readouts r{};
  const PairForce pf = PairForceOf(setup, state);
  r.distance_m = Distance_m(setup, state);
  r.force_n = pf.signed_n;
  for (int i = 0; i < 2; ++i) {
    const double outward = i == 0 ? -state.theta_rad[i] : state.theta_rad[i];
    r.weight_n[i] = Mass(setup, i) * physics::kGravity;
    r.alpha_deg[i] = outward * 180.0 / kPi;
    r.tan_alpha[i] = std::tan(outward);
    r.force_over_weight[i] = r.force_n / r.weight_n[i];
  }
  r.touching = Touching(setup, state);
  return r;
}

double TableForce_n(const Setup& setup, double distance_m) {
  return CoulombForce_n(setup.charge1_c, setup.charge2_c, distance_m, setup.epsilon_r);
}

}  // namespace s1
