// The parallel-plate capacitor on a generator, with a test charge between
// its plates.
//
// Physics. Plates of area S at a distance d, an insulator of relative
// permittivity er between them, a voltage V across them:
//   C = e0 er S / d      (or C given directly)
//   E = V / d            (uniform between the plates)
//   Q = C V              U = C V^2 / 2
//   F = q E              on a test charge q between the plates.
// Disconnected from the generator, the plates keep their charge Q: the
// voltage then follows the capacitance, V = Q / C, so that pulling the
// plates apart raises V (E = Q / (e0 er S) stays) and an insulator lowers
// V and E by er; the energy Q^2 / (2 C) changes by the work done.
// Released at rest from the plate that repels it, the test charge (mass m)
// crosses the gap with the constant acceleration qE/m and arrives with the
// speed sqrt(2 |q| V / m) after the time sqrt(2 d m / (|q| E)).
//
// How a view uses it: fill a Setup (SI units: a voltage in V, the distance
// in m, the area in m^2, the insulator's er from kInsulators or typed), read
// Read() for the readouts, Start() a Flight and call Step() per frame until
// its stop is not kNone; ArrivalSpeed_m_s() is the closed form to show
// beside the simulated speed.
#pragma once

#include <array>
#include <string_view>

namespace s3 {

// The student's ranges are the view's (its SimParams, in the units typed).

// The course text's table of relative permittivities. Where it gives a
// range (paper 2-4) the value offered is the middle of it, and the student
// may type another one within the range.
struct Insulator {
  std::string_view name;
  double epsilon_r;  // the value offered
  double epsilon_min, epsilon_max;
};
inline constexpr std::array<Insulator, 6> kInsulators = {{
    {"vuoto", 1.0, 1.0, 1.0},
    // Air is 1 as the course text takes it; 1.0006, its measured value,
    // may be typed.
    {"aria", 1.0, 1.0, 1.0006},
    {"carta", 3.0, 2.0, 4.0},
    {"vetro", 7.0, 4.0, 10.0},
    {"mica", 6.0, 5.0, 7.0},
    {"acqua", 80.0, 80.0, 80.0},
}};

struct Setup {
  double voltage_v = 100.0;
  double distance_m = 0.002;
  double area_m2 = 0.01;
  double epsilon_r = 1.0;
  // The mode in which the capacitance is given instead of area and er.
  bool capacitance_given = false;
  double capacitance_f = 100e-6;
  double test_charge_c = 1e-6;
  double test_mass_kg = 1e-6;
};

double Field_v_m(const Setup& setup);
double Capacitance_f(const Setup& setup);
double Charge_c(const Setup& setup);          // on the positive plate
double Force_n(const Setup& setup);           // q E, with the sign of q
double Energy_j(const Setup& setup);          // C V^2 / 2
double ArrivalSpeed_m_s(const Setup& setup);  // sqrt(2 |q| V / m)
double FlightTime_s(const Setup& setup);      // 0 when nothing pushes it
// The area that a given capacitance would need with the set insulator.
double ImpliedArea_m2(const Setup& setup);
// The voltage of plates that keep the charge Q (the generator
// disconnected): Q / C; 0 for no capacitance.
double VoltageForCharge_v(const Setup& setup, double charge_c);
// The voltage that gives the field E across the gap d (E d).
double VoltageForField_v(double field_v_m, double distance_m);

struct Readouts {
  double field_v_m, capacitance_f, charge_c, force_n, energy_j;
  double arrival_speed_m_s, flight_time_s;
};
Readouts Read(const Setup& setup);

enum class StopReason { kNone, kArrived, kNoForce };

// The test charge's crossing: it starts at the positive plate when it is
// positive, at the negative one when it is negative.
struct Flight {
  bool from_positive_plate = true;
  double travelled_m = 0.0;  // from its starting plate
  double speed_m_s = 0.0;
  double time_s = 0.0;
  double step_s = 1e-6;  // a five-hundredth of the crossing time
  StopReason stop = StopReason::kNone;
};
Flight Start(const Setup& setup);
// One fixed step; the last one ends exactly on the other plate.
void Step(const Setup& setup, Flight& flight);
// Where the test charge is, measured from the positive plate.
double FromPositivePlate_m(const Setup& setup, const Flight& flight);

// What the experiment sweeps: the voltage or the distance, the rest of
// the set-up as it is (Read() on each).
enum class SweepOf { kVoltage, kDistance };

}  // namespace s3
