/*
 * Derives a capacitor's readouts from a Setup in closed form and moves a test charge across the
 * gap in time steps. Field and capacitance are the base from which charge, force, energy and
 * flight time follow. A flight begins with Start(), which fixes its side and step length; Step()
 * then changes only the Flight and reads the acceleration from the Setup again, so the Setup must
 * stay the same until the flight stops.
 */
#include "course/modules/s3_capacitor/model.h"

#include <cmath>

#include "course/modules/simkit/physics.h"

namespace s3 {

namespace {

constexpr double kStepsToCross = 500.0;

// The size of the test charge's acceleration between the plates.
double Acceleration_m_s2(const Setup& setup) {
  // Unsigned, because the flight measures its path from the starting plate; the mass must not be
  // zero.
  return std::abs(Force_n(setup)) / setup.test_mass_kg;
}

}  // namespace

double Field_v_m(const Setup& setup) {
  return setup.voltage_v / setup.distance_m;
}

double Capacitance_f(const Setup& setup) {
  if (setup.capacitance_given) return setup.capacitance_f;
  return physics::kEpsilon0 * setup.epsilon_r * setup.area_m2 / setup.distance_m;
}

double Charge_c(const Setup& setup) {
  return Capacitance_f(setup) * setup.voltage_v;
}

double Force_n(const Setup& setup) {
  return setup.test_charge_c * Field_v_m(setup);
}

double Energy_j(const Setup& setup) {
  return 0.5 * Capacitance_f(setup) * setup.voltage_v * setup.voltage_v;
}

double ArrivalSpeed_m_s(const Setup& setup) {
  return std::sqrt(2.0 * std::abs(setup.test_charge_c * setup.voltage_v) / setup.test_mass_kg);
}

double FlightTime_s(const Setup& setup) {
  const double a = Acceleration_m_s2(setup);
  // Zero means no crossing, which Start() turns into kNoForce. With the default Setup a = 0.05 N /
  // 1e-6 kg = 50000 m/s^2, giving about 0.283 ms.
  return a > 0.0 ? std::sqrt(2.0 * setup.distance_m / a) : 0.0;
}

double ImpliedArea_m2(const Setup& setup) {
  return Capacitance_f(setup) * setup.distance_m / (physics::kEpsilon0 * setup.epsilon_r);
}

double VoltageForCharge_v(const Setup& setup, double charge_c) {
  const double c = Capacitance_f(setup);
  return c > 0.0 ? charge_c / c : 0.0;
}

double VoltageForField_v(double field_v_m, double distance_m) {
  return field_v_m * distance_m;
}

Readouts Read(const Setup& setup) {
  return {Field_v_m(setup), Capacitance_f(setup),    Charge_c(setup),    Force_n(setup),
          Energy_j(setup),  ArrivalSpeed_m_s(setup), FlightTime_s(setup)};
}

Flight Start(const Setup& setup) {
  Flight f;
  // A negative voltage swaps the plates' roles; the charge always starts
  // where it is repelled.
  f.from_positive_plate = (setup.test_charge_c >= 0.0) == (setup.voltage_v >= 0.0);
  const double t = FlightTime_s(setup);
  if (t <= 0.0) {
    f.stop = StopReason::kNoForce;
    return f;
  }
  f.step_s = t / kStepsToCross;
  return f;
}

void Step(const Setup& setup, Flight& f) {
  if (f.stop != StopReason::kNone) return;
  const double a = Acceleration_m_s2(setup), h = f.step_s, d = setup.distance_m;
  // Exact for constant acceleration, provided the speed is still the one at the step's beginning.
  const double next = f.travelled_m + f.speed_m_s * h + 0.5 * a * h * h;
  if (next < d) {
    f.travelled_m = next;
    f.speed_m_s += a * h;
    f.time_s += h;
    return;
  }
  // It reaches the other plate within this step: end there, at the moment
  // and with the speed of its arrival.
  const double left = d - f.travelled_m;
  // The positive root of left = v t + a t^2 / 2; a is above zero here because Start() stops a
  // flight without force.
  const double t = (-f.speed_m_s + std::sqrt(f.speed_m_s * f.speed_m_s + 2.0 * a * left)) / a;
  f.travelled_m = d;
  f.speed_m_s += a * t;
  f.time_s += t;
  f.stop = StopReason::kArrived;
}

double FromPositivePlate_m(const Setup& setup, const Flight& f) {
  return f.from_positive_plate ? f.travelled_m : setup.distance_m - f.travelled_m;
}

}  // namespace s3
