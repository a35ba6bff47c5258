// Coulomb's law with two charged pendulums, and the same two spheres lying
// on an insulating table.
//
// Physics. Two small conducting spheres (mass m1, m2, charge q1, q2, radius
// R) hang on threads of length L from two suspension points a distance s
// apart on one horizontal support. Each thread makes an angle theta with
// the vertical (positive to the right). On each sphere act gravity, the
// thread's tension and the Coulomb force F = k q1 q2 / (er r^2) along the
// line between the centres (er the medium's relative permittivity; k stays
// the course's 8.98e9). With the tension eliminated each pendulum obeys
//   m L^2 theta'' = tangential component of (gravity + Coulomb) times L
// and a light damping (a rate proportional to the pendulum's own
// frequency) lets the pair settle where tan(alpha) = F / (m g) for equal
// masses (alpha the thread's angle, F the force at the final distance).
// The integrator is velocity Verlet (symplectic: an undamped run keeps its
// energy within a small bounded error), with the damping applied as an
// exact decay of the angular speeds in two half steps around it.
//
// Touching spheres. The spheres are conductors: when they touch, the charge
// that the course says is conserved and moves freely in a conductor is
// shared equally between the two equal spheres, (q1 + q2) / 2 each, and the
// spheres stop where they met. Charges of one sign then push them apart
// again; opposite equal charges leave both neutral, hanging as they are.
// The model counts the contacts and keeps the charges before the last one,
// so the view can say what happened.
//
// How a view uses it: fill a Setup (SI units) from the student's
// parameters, Start() it into a State (the spheres hanging still, just
// touching when the suspension points are closer than 2 R), then call Step()
// as many times per frame as its pace needs (each advances state.step_s of
// simulated time; strong charges make the step short, so a view caps the
// steps of one frame) until Settled(). The readouts (distance, force with
// its sign, m g, alpha, tan alpha, F / (m g), touching) come from Read();
// state.contacts and charge_before_contact_c tell that the spheres touched
// and shared. The horizontal arrangement needs no motion: TableForce_n().
#pragma once

#include <array>

namespace s1 {

// The student's ranges are the view's (its SimParams, in the units typed).
inline constexpr double kEpsilonAir = 1.0, kEpsilonWater = 80.0;
// Radius of each sphere: small enough that the table's closest distance,
// 1 cm between the centres, still leaves them apart.
inline constexpr double kSphereRadius_m = 0.004;

struct Setup {
  double mass1_kg = 0.010, mass2_kg = 0.010;
  double charge1_c = 1e-7, charge2_c = 1e-7;  // with their signs
  double thread_m = 0.5;
  double support_gap_m = 0.0;  // between the two suspension points
  double epsilon_r = kEpsilonAir;
  double radius_m = kSphereRadius_m;
  // Damping as a fraction of each pendulum's frequency; 0 swings forever.
  double damping_ratio = 0.12;
};

enum class StopReason { kNone, kSettled };

struct State {
  std::array<double, 2> theta_rad{};  // from the vertical, positive to the right
  std::array<double, 2> omega_rad_s{};
  std::array<double, 2> charge_c{};  // present charges (shared after a contact)
  std::array<double, 2> charge_before_contact_c{};
  int contacts = 0;
  double time_s = 0.0;
  double step_s = 1e-3;  // the fixed step, chosen by Start() and after a contact
};

// Sphere centres: sphere 0 hangs from (-s/2, 0), sphere 1 from (+s/2, 0).
struct Point {
  double x_m, y_m;
};
Point SphereCentre(const Setup& setup, const State& state, int sphere);
double Distance_m(const Setup& setup, const State& state);

// The Coulomb force between two point charges in a medium, with its sign:
// positive repels, negative attracts.
double CoulombForce_n(double q1_c, double q2_c, double distance_m, double epsilon_r = 1.0);
// "repulsiva", "attrattiva", or "nulla" for a zero force.
const char* ForceKind(double force_n);

// The spheres hanging still from their points; when the points are closer
// than 2 R the threads open just enough for the spheres to touch.
State Start(const Setup& setup);
// One fixed step of state.step_s.
void Step(const Setup& setup, State& state);
// The spheres touch (their centres at most 2 R apart, within a hair).
bool Touching(const Setup& setup, const State& state);
// How far the pair is from rest, as an angle: the larger of each thread's
// angular speed over the pendulum's frequency and its angular acceleration
// over the frequency squared (a push into the other sphere, which holds
// it, not counted). Near the equilibrium it is about the swing's amplitude.
double RestDistance_rad(const Setup& setup, const State& state);
// At rest: speeds and accelerations negligible beside the pendulum's scale.
bool Settled(const Setup& setup, const State& state);
// Steps until Settled() or max_time_s of simulated time; returns the reason.
StopReason RunUntilSettled(const Setup& setup, State& state, double max_time_s);

// Kinetic + gravitational + electric energy (J), zero of gravity at the
// suspension height minus L, the electric one k q1 q2 / (er r).
double Energy_j(const Setup& setup, const State& state);

struct Readouts {
  double distance_m;
  double force_n;                  // with its sign, at the present distance and charges
  std::array<double, 2> weight_n;  // m g
  // The thread's angle from the vertical, positive when the sphere is
  // pushed outwards (away from the other), degrees.
  std::array<double, 2> alpha_deg;
  std::array<double, 2> tan_alpha;
  // F / (m g) with the sign of F, beside tan alpha (both negative when an
  // attraction pulls the threads inwards).
  std::array<double, 2> force_over_weight;
  bool touching;
};
Readouts Read(const Setup& setup, const State& state);

// The horizontal arrangement: spheres on an insulating table.
double TableForce_n(const Setup& setup, double distance_m);

// The experiment's distances on the table: from 5 to 75 cm.
inline constexpr double kSweepFrom_m = 0.05, kSweepTo_m = 0.75;

}  // namespace s1
