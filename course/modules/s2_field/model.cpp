/*
 * Computes forces, fields and potentials by adding Coulomb terms over the fixed charges that are
 * present, and moves a test charge through them. Start checks the starting point and picks a time
 * step; Step then advances the same Motion until a stop reason is set. Field lines are traced
 * separately from FieldAt and need no test charge. An exact hit on a fixed charge's centre is
 * reported by a flag, since the formulas divide by the distance.
 */
#include "course/modules/s2_field/model.h"

#include <algorithm>
#include <cmath>

#include "course/modules/simkit/physics.h"

namespace s2 {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStepsToCross = 1000.0;
constexpr double kStepMin_s = 1e-9, kStepMax_s = 1e-2;

// The acceleration of the test charge at (x, y).
void Acceleration(const Setup& setup, double x, double y, double& ax, double& ay) {
  const Resultant r = ResultantAt(setup, x, y, setup.test.charge_c);
  ax = r.fx_n / setup.test.mass_kg;
  ay = r.fy_n / setup.test.mass_kg;
}

// The fraction t in [0, 1] of the segment a -> b closest to the point p.
double ClosestFraction(double ax, double ay, double bx, double by, double px, double py) {
  // The projection of p is clamped to the segment: for a = (0,0), b = (2,0), p = (3,1) it gives
  // 6/4 = 1.5, so 1. A zero-length segment would divide 0 by 0, hence the early return.
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0.0) return 0.0;
  return std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
}

// The edge itself counts as inside; a NaN coordinate counts as outside.
bool InsideGrid(const Setup& setup, double x, double y) {
  return std::abs(x) <= setup.grid_half_m && std::abs(y) <= setup.grid_half_m;
}

}  // namespace

Force ForceOf(const Setup& setup, int i, double x_m, double y_m, double q0_c) {
  const FixedCharge& c = setup.fixed[i];
  if (!c.present) return {0.0, 0.0, 0.0, 0.0, false};
  const double dx = x_m - c.x_m, dy = y_m - c.y_m;
  const double r = std::hypot(dx, dy);
  if (r == 0.0) return {0.0, 0.0, 0.0, 0.0, true};
  // Positive f: away from the fixed charge (like signs repel).
  const double f = physics::kCoulomb * c.charge_c * q0_c / (r * r);
  return {r, f * dx / r, f * dy / r, std::abs(f), false};
}

Force ForceOn(const Setup& setup, int i) {
  return ForceOf(setup, i, setup.test.x_m, setup.test.y_m, setup.test.charge_c);
}

double AngleDeg(double x, double y) {
  if (x == 0.0 && y == 0.0) return 0.0;
  return std::atan2(y, x) * 180.0 / kPi;
}

Resultant ResultantAt(const Setup& setup, double x_m, double y_m, double q0_c) {
  Resultant r{};
  for (int i = 0; i < kMaxCharges; ++i) {
    const Force f = ForceOf(setup, i, x_m, y_m, q0_c);
    r.fx_n += f.fx_n;
    r.fy_n += f.fy_n;
    r.coincident = r.coincident || f.coincident;
  }
  // One coincident charge voids the whole sum, so the partial total from the others is dropped.
  if (r.coincident) return {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, true};
  r.magnitude_n = std::hypot(r.fx_n, r.fy_n);
  r.angle_deg = AngleDeg(r.fx_n, r.fy_n);
  r.field_n_c = q0_c != 0.0 ? r.magnitude_n / std::abs(q0_c) : 0.0;
  // On a negative q0 the force points against the field, so both components are negated before
  // taking the angle, which stays within atan2's range.
  r.field_angle_deg = q0_c < 0.0 ? AngleDeg(-r.fx_n, -r.fy_n) : r.angle_deg;
  return r;
}

Resultant ResultantOn(const Setup& setup) {
  return ResultantAt(setup, setup.test.x_m, setup.test.y_m, setup.test.charge_c);
}

Field FieldAt(const Setup& setup, double x_m, double y_m) {
  Field f{0.0, 0.0, 0.0, false};
  for (const FixedCharge& c : setup.fixed) {
    if (!c.present) continue;
    const double dx = x_m - c.x_m, dy = y_m - c.y_m;
    const double r = std::hypot(dx, dy);
    if (r == 0.0) return {0.0, 0.0, 0.0, true};
    const double e = physics::kCoulomb * c.charge_c / (r * r);
    f.ex_n_c += e * dx / r;
    f.ey_n_c += e * dy / r;
  }
  f.magnitude_n_c = std::hypot(f.ex_n_c, f.ey_n_c);
  return f;
}

// Zero is also a valid potential, as midway between equal and opposite charges; only the flag
// tells it from a point on a charge.
double PotentialAt(const Setup& setup, double x_m, double y_m, bool* coincident) {
  double v = 0.0;
  if (coincident) *coincident = false;
  for (const FixedCharge& c : setup.fixed) {
    if (!c.present) continue;
    const double r = std::hypot(x_m - c.x_m, y_m - c.y_m);
    if (r == 0.0) {
      if (coincident) *coincident = true;
      return 0.0;
    }
    v += physics::kCoulomb * c.charge_c / r;
  }
  return v;
}

// Both arrays need room for max_points entries. The starting point takes the first, so a positive
// max_points returns at least 1.
int TraceFieldLine(const Setup& setup, double x_m, double y_m, bool forward, double step_m,
                   int max_points, double* xs, double* ys) {
  if (max_points <= 0) return 0;
  const double sign = forward ? 1.0 : -1.0;
  int n = 0;
  xs[n] = x_m;
  ys[n] = y_m;
  ++n;
  // The unit direction of E (times the sign) at a point; false where it has none.
  auto direction = [&](double x, double y, double& ux, double& uy) {
    const Field f = FieldAt(setup, x, y);
    // Written as a negated comparison so that a NaN magnitude is refused too.
    if (f.coincident || !(f.magnitude_n_c > 0.0) || !std::isfinite(f.magnitude_n_c)) return false;
    ux = sign * f.ex_n_c / f.magnitude_n_c;
    uy = sign * f.ey_n_c / f.magnitude_n_c;
    return true;
  };
  double x = x_m, y = y_m;
  while (n < max_points) {
    double ux, uy, mx, my;
    if (!direction(x, y, ux, uy)) break;
    // Midpoint rule: the direction found half a step ahead carries the full step, which follows
    // curved lines better than the direction at the start.
    if (!direction(x + 0.5 * step_m * ux, y + 0.5 * step_m * uy, mx, my)) break;
    x += step_m * mx;
    y += step_m * my;
    // A fixed charge within a step ends the line on it.
    for (const FixedCharge& c : setup.fixed) {
      if (c.present && std::hypot(x - c.x_m, y - c.y_m) < step_m) {
        xs[n] = c.x_m;
        ys[n] = c.y_m;
        return n + 1;
      }
    }
    if (!InsideGrid(setup, x, y)) {
      // Each axis is clamped by itself: with a half-width of 0.5, (0.52, 0.3) ends at (0.5, 0.3).
      xs[n] = std::clamp(x, -setup.grid_half_m, setup.grid_half_m);
      ys[n] = std::clamp(y, -setup.grid_half_m, setup.grid_half_m);
      return n + 1;
    }
    xs[n] = x;
    ys[n] = y;
    ++n;
  }
  return n;
}

Motion Start(const Setup& setup) {
  Motion m;
  m.x_m = setup.test.x_m;
  m.y_m = setup.test.y_m;
  const Resultant r = ResultantOn(setup);
  if (r.coincident) {
    m.stop = StopReason::kOnCharge;
    return m;
  }
  if (!InsideGrid(setup, m.x_m, m.y_m)) {
    m.stop = StopReason::kLeftGrid;
    return m;
  }
  const double a = r.magnitude_n / setup.test.mass_kg;
  // From rest, s = a t^2 / 2: the time to cross the grid's width.
  const double cross_s =
      a > 0.0 ? std::sqrt(2.0 * 2.0 * setup.grid_half_m / a) : kStepMax_s * kStepsToCross;
  // With a half-width of 0.5 m and a = 2 m/s², crossing 1 m takes 1 s, so the step is 1 ms. The
  // clamp bounds it for extreme accelerations.
  m.step_s = std::clamp(cross_s / kStepsToCross, kStepMin_s, kStepMax_s);
  return m;
}

void Step(const Setup& setup, Motion& m) {
  if (m.stop != StopReason::kNone) return;
  const double h = m.step_s;
  double ax, ay;
  Acceleration(setup, m.x_m, m.y_m, ax, ay);
  const double x0 = m.x_m, y0 = m.y_m;
  const double x1 = x0 + m.vx_m_s * h + 0.5 * ax * h * h;
  const double y1 = y0 + m.vy_m_s * h + 0.5 * ay * h * h;

  // Reached a fixed charge anywhere along the step: it stops on it.
  for (int i = 0; i < kMaxCharges; ++i) {
    const FixedCharge& c = setup.fixed[i];
    if (!c.present) continue;
    // Testing the whole segment catches a fast charge that would jump over the capture radius
    // between two end points. This runs before the grid check, so a capture wins over leaving in
    // the same step.
    const double t = ClosestFraction(x0, y0, x1, y1, c.x_m, c.y_m);
    const double cx = x0 + t * (x1 - x0), cy = y0 + t * (y1 - y0);
    if (std::hypot(cx - c.x_m, cy - c.y_m) < kCaptureRadius_m) {
      m.x_m = cx;
      m.y_m = cy;
      m.time_s += t * h;
      m.stop = StopReason::kReachedCharge;
      m.reached = i;
      return;
    }
  }

  if (!InsideGrid(setup, x1, y1)) {
    // Stop on the grid's edge where the step crosses it.
    double t = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    // The smaller fraction is the edge met first: from x = 0.4 to 0.6 with a half-width of 0.5, t
    // = 0.5. The step starts inside, so dx can't be zero here.
    if (std::abs(x1) > setup.grid_half_m)
      t = std::min(t, (std::copysign(setup.grid_half_m, x1) - x0) / dx);
    if (std::abs(y1) > setup.grid_half_m)
      t = std::min(t, (std::copysign(setup.grid_half_m, y1) - y0) / dy);
    m.x_m = x0 + t * dx;
    m.y_m = y0 + t * dy;
    m.time_s += t * h;
    m.stop = StopReason::kLeftGrid;
    return;
  }

  double bx, by;
  // Velocity Verlet: the position used the old acceleration, and the velocity takes the mean of
  // the old and new ones, so this must follow the move to (x1, y1).
  Acceleration(setup, x1, y1, bx, by);
  m.x_m = x1;
  m.y_m = y1;
  m.vx_m_s += 0.5 * (ax + bx) * h;
  m.vy_m_s += 0.5 * (ay + by) * h;
  m.time_s += h;
}

// Kinetic energy plus the test charge's potential energy with each fixed charge. Pairs of fixed
// charges are left out, being constant during the motion.
double Energy_j(const Setup& setup, const Motion& m) {
  double e = 0.5 * setup.test.mass_kg * (m.vx_m_s * m.vx_m_s + m.vy_m_s * m.vy_m_s);
  for (const FixedCharge& c : setup.fixed) {
    if (!c.present) continue;
    const double r = std::hypot(m.x_m - c.x_m, m.y_m - c.y_m);
    if (r > 0.0) e += physics::kCoulomb * c.charge_c * setup.test.charge_c / r;
  }
  return e;
}

}  // namespace s2
