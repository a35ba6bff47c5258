// Superposition: the force of up to four fixed point charges on a test
// charge in a plane.
//
// Physics. Each fixed charge Qi at Pi pushes the test charge q0 at P with
// Coulomb's force Fi = k Qi q0 / ri^2 along Pi -> P (away from Qi when the
// signs agree, towards it when they differ); the resultant is the vector
// sum F = F1 + F2 + ..., and the field there is E = F / q0 (it does not
// depend on q0). Released, the test charge (mass m) moves under F: velocity
// Verlet with a fixed step, until it reaches a fixed charge (comes within
// kCaptureRadius_m of it, checked along the whole step) or leaves the grid.
//
// The field and the potential of the fixed charges alone, anywhere:
// E = sum of k Qi / ri^2 along Pi -> P (N/C), V = sum of k Qi / ri (V, zero
// far away). A field line follows E's direction from a point, in short
// steps of the midpoint rule, until it reaches a charge, leaves the grid or
// has run its length.
//
// How a view uses it: the grid runs from -10 to +10 cm on both axes; the
// model takes metres (kGridHalf_m). Fill a Setup, read each Force() and the
// Resultant() at the test charge for the arrows and readouts (the kit's
// arrow rule gives their lengths), FieldAt() and PotentialAt() anywhere,
// TraceFieldLine() for the field lines, Start() a Motion and call Step()
// per frame until its stop reason is not kNone; ResultantAt() anywhere
// gives the experiment's rows.
#pragma once

#include <array>

namespace s2 {

inline constexpr int kMaxCharges = 4;
inline constexpr double kGridHalf_m = 0.10;  // the grid: -10 to +10 cm
// Closer than this the test charge has reached a fixed charge.
inline constexpr double kCaptureRadius_m = 0.002;

struct FixedCharge {
  bool present = false;
  double x_m = 0.0, y_m = 0.0;
  double charge_c = 0.0;
};

struct TestCharge {
  double x_m = 0.0, y_m = 0.0;
  double charge_c = 1e-8;
  double mass_kg = 0.001;
};

struct Setup {
  std::array<FixedCharge, kMaxCharges> fixed{};
  TestCharge test;
  // Half the grid's side: the moving test charge stops at its edge. The
  // forces themselves are given anywhere (the final test's field at 0.80 m
  // lies beyond the 10 cm grid; a view that shows it needs a wider one).
  double grid_half_m = kGridHalf_m;
};

struct Force {
  double distance_m;  // from the fixed charge to the test charge
  double fx_n, fy_n;
  double magnitude_n;
  // The test charge sits on this fixed charge: no force can be given.
  bool coincident;
};
// The force of fixed charge `i` on a test charge of `q0_c` at (x, y); all
// zero for an absent charge.
Force ForceOf(const Setup& setup, int i, double x_m, double y_m, double q0_c);
// The same at the set-up's test charge.
Force ForceOn(const Setup& setup, int i);

struct Resultant {
  double fx_n, fy_n;
  double magnitude_n;
  double angle_deg;  // from the +x axis, counter-clockwise, -180 to 180; 0 for no force
  double field_n_c;  // |E| = |F| / q0
  // E's direction: along F for a positive q0, against it for a negative one.
  double field_angle_deg;
  bool coincident;  // on a fixed charge: undefined there
};
Resultant ResultantAt(const Setup& setup, double x_m, double y_m, double q0_c);
Resultant ResultantOn(const Setup& setup);

struct Field {
  double ex_n_c, ey_n_c;
  double magnitude_n_c;
  bool coincident;  // on a fixed charge: undefined there
};
Field FieldAt(const Setup& setup, double x_m, double y_m);
// The potential; `coincident` set (and 0 returned) on a fixed charge.
double PotentialAt(const Setup& setup, double x_m, double y_m, bool* coincident = nullptr);

// A field line from (x, y): along E (`forward`) or against it, steps of
// `step_m`, at most `max_points` points written to xs, ys (the first is
// the start); returns how many. It ends within `step_m` of a fixed charge
// (the charge's place is its last point), at the grid's edge, or where
// the field vanishes.
int TraceFieldLine(const Setup& setup, double x_m, double y_m, bool forward, double step_m,
                   int max_points, double* xs, double* ys);

// Direction of a vector in degrees from the +x axis (0 for the zero vector).
double AngleDeg(double x, double y);

enum class StopReason { kNone, kReachedCharge, kLeftGrid, kOnCharge };

struct Motion {
  double x_m = 0.0, y_m = 0.0;
  double vx_m_s = 0.0, vy_m_s = 0.0;
  double time_s = 0.0;
  double step_s = 1e-4;
  StopReason stop = StopReason::kNone;
  int reached = -1;  // the fixed charge reached, with kReachedCharge
};

// The test charge at rest at its place, with a step that lets it cross the
// grid from rest under its present force in about a thousand steps.
Motion Start(const Setup& setup);
// One fixed step (nothing once stopped).
void Step(const Setup& setup, Motion& motion);
// Kinetic + electric energy of the moving test charge (J), to check Step.
double Energy_j(const Setup& setup, const Motion& motion);

}  // namespace s2
