// The numbers of the course text worked out again: every result that a
// worked example writes, computed from its formula with the course's
// constants, and every value that a task with a simulation tells the
// student to expect, computed by that simulation's model from the set-up
// the task describes.
//
// Each case quotes a piece of the text (it must stand in the source, so
// that a changed line shows here) and the number within it, as written; the
// number must agree with the computed value to within its last written
// digit (half a unit, or `units` units where the text rounds a step before).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "course/modules/s1/model.h"
#include "course/modules/s2/model.h"
#include "course/modules/s3/model.h"
#include "course/modules/s4/model.h"
#include "course/modules/s5/model.h"
#include "course/modules/s6/model.h"
#include "course/modules/s7/model.h"

namespace {

// The course's constants.
constexpr double k = 8.98e9, e = 1.6022e-19, me = 9.11e-31, mp = 1.673e-27, g = 9.81,
                 eps0 = 8.854e-12;
const double pi = std::acos(-1.0);

// The source's record lines, comments left out, joined by line ends.
const std::string& CourseText() {
  static const std::string text = [] {
    std::ifstream in(std::string(SOURCE_ROOT) + "/course/text/testo2.src");
    std::string line, all;
    while (std::getline(in, line))
      if (line.rfind("//", 0) != 0) all += line + "\n";
    return all;
  }();
  return text;
}

struct Written {
  double value = 0;
  double unit = 0;  // one unit in the last written digit
};

// A number as the course writes it: "-8.011·10^-9", "2540", "0.0974".
Written Parse(std::string shown) {
  Written w;
  int exponent = 0;
  const std::string power = "\xC2\xB7"
                            "10^";  // "·10^"
  if (std::size_t p = shown.find(power); p != std::string::npos) {
    exponent = std::stoi(shown.substr(p + power.size()));
    shown.resize(p);
  }
  std::size_t dot = shown.find('.');
  int decimals = dot == std::string::npos ? 0 : static_cast<int>(shown.size() - dot - 1);
  w.value = std::stod(shown) * std::pow(10.0, exponent);
  w.unit = std::pow(10.0, exponent - decimals);
  return w;
}

struct Case {
  const char* quote;  // a piece of the text that holds the number
  const char* shown;  // the number, as written in the quote
  double value;       // worked out again
  double units = 0.5;
};

void CheckCases(const Case* begin, const Case* end) {
  const std::string& text = CourseText();
  ASSERT_FALSE(text.empty());
  for (const Case* c = begin; c != end; ++c) {
    std::string quote = c->quote;
    EXPECT_NE(text.find(quote), std::string::npos) << "not in the text: " << quote;
    EXPECT_NE(quote.find(c->shown), std::string::npos) << c->shown << " is not in: " << quote;
    Written w = Parse(c->shown);
    EXPECT_NEAR(w.value, c->value, c->units * w.unit * (1 + 1e-9) + 1e-12 * std::abs(c->value))
        << quote;
  }
}

// --- The tasks with the simulations, against the models ---

s1::Readouts SettledPendulums(const s1::Setup& setup) {
  s1::State state = s1::Start(setup);
  s1::RunUntilSettled(setup, state, 120.0);
  return s1::Read(setup, state);
}

s1::State TouchedPendulums(double q1_c, double q2_c) {
  s1::Setup setup;
  setup.charge1_c = q1_c;
  setup.charge2_c = q2_c;
  s1::State state = s1::Start(setup);
  s1::RunUntilSettled(setup, state, 60.0);
  return state;
}

s2::Setup TwoCharges(double q1_c, double x1, double y1, double q2_c, double x2, double y2,
                     double x0, double y0) {
  s2::Setup setup;
  setup.fixed[0] = {true, x1 / 100, y1 / 100, q1_c};
  setup.fixed[1] = {q2_c != 0, x2 / 100, y2 / 100, q2_c};
  setup.test.x_m = x0 / 100;
  setup.test.y_m = y0 / 100;
  setup.test.charge_c = 1e-8;
  return setup;
}

s3::Setup Plates(double v, double d_m, double s_m2) {
  s3::Setup setup;
  setup.voltage_v = v;
  setup.distance_m = d_m;
  setup.area_m2 = s_m2;
  setup.epsilon_r = 1.0;  // "vuoto"
  return setup;
}

s4::Params Tube(double va, double vd, double l_cm, double d_cm, double screen_cm) {
  return {va, vd, l_cm / 100, d_cm / 100, screen_cm / 100};
}

s5::Counter CountUntilStop(double charge_c, double stop_s) {
  s5::Params params;
  params.current_A = s5::CurrentFromCharge_A(charge_c, stop_s);
  params.stop_at_s = stop_s;
  s5::Counter counter;
  s5::Reset(counter, params);
  for (int i = 0; i < 100000 && !counter.stopped; ++i) s5::Step(counter, params);
  return counter;
}

double Wire(double rho, double length_m, double section_mm2) {
  return s6::WireResistance(s6::ResistivityOhmMetre(rho), length_m, section_mm2 * 1e-6);
}

s7::Readings Circuit(s7::Connection c, double r1, double r2, double v) {
  s7::Params p;
  p.connection = c;
  p.r1_ohm = r1;
  p.r2_ohm = r2;
  p.voltage_V = v;
  return s7::Solve(p);
}

TEST(CourseTextNumbers, EachTaskExpectsWhatItsSimulationShows) {
  using s7::Connection;
  const s1::Readouts hanging = SettledPendulums(s1::Setup{});
  const s1::State touched = TouchedPendulums(6e-9, -2e-9);
  const s2::Setup problem2 = TwoCharges(100e-6, 0, 4, 200e-6, 5, 0, 0, 0);
  const s2::Setup example1 = TwoCharges(2e-6, 0, 3, 4e-6, 4, 0, 0, 0);
  const s2::Setup equal = TwoCharges(2e-6, -5, 0, 2e-6, 5, 0, 0, 0);
  const s2::Setup problem3 = TwoCharges(1e-6, 0, 0, 0, 0, 0, 80, 0);
  const s2::Setup nearer = TwoCharges(1e-6, 0, 0, 0, 0, 0, 40, 0);
  const s2::Setup dipole_mid = TwoCharges(4e-9, -10, 0, -4e-9, 10, 0, 0, 0);
  const s2::Setup dipole_side = TwoCharges(4e-9, -10, 0, -4e-9, 10, 0, 0, 10);
  const s2::Setup single = TwoCharges(1e-9, -10, 0, 0, 0, 0, 0, 0);
  const s3::Readouts example3 = s3::Read(Plates(500, 0.001, 0.02));
  const s3::Readouts problem4 = s3::Read(Plates(400, 0.002, 0.01));
  s3::Setup given = Plates(0, 1e-4, 0.01);
  given.capacitance_given = true;
  given.capacitance_f = 100e-6;
  given.voltage_v = s3::VoltageForField_v(40000, 1e-4);
  const s3::Readouts problem20 = s3::Read(given);
  const s4::Params example3_tube = Tube(2000, 100, 3, 1, 12);
  const s5::Counter problem8 = CountUntilStop(0.03, 0.015);
  s7::Params known;
  known.connection = Connection::kParallel;
  known.r1_ohm = 60;
  known.r2_ohm = 40;
  known.source = s7::Source::kKnownCurrent;
  known.known_branch = s7::Branch::kR2;
  known.known_current_A = 3;
  const s7::Readings example3_circuit = s7::Solve(known);
  s7::Params energy;
  energy.connection = Connection::kParallel;
  energy.voltage_V = 200;
  energy.time_s = 3600;
  energy.wanted_energy_J = 3.6e6;
  const s7::Readings problem17 = s7::Solve(energy);

  const Case cases[] = {
      // S1: the charge shared by touching, the table, the pendulums.
      {"leggi nel pannello che si sono divise la carica: q1 = q2 = +2 nC.", "2",
       touched.charge_c[0] * 1e9},
      {"leggi nel pannello che si sono divise la carica: q1 = q2 = +2 nC.", "2",
       touched.charge_c[1] * 1e9},
      {"q2 = -2 µC, con D la distanza r = 12.5 cm. Leggi F = -574.72 N,", "-574.72",
       s1::TableForce_n(s1::Setup{0.01, 0.01, 500e-6, -2e-6}, 0.125)},
      {"      -8.98/X^2        (k·q1·q2 = -8.98 N·m²):", "-8.98", k * 500e-6 * -2e-6},
      {"pendolini si fermino. Leggi la distanza r = 9.69 cm, la forza", "9.69",
       hanging.distance_m * 100},
      {"F = 9.555 mN, l'angolo α = 5.56° e, una accanto all'altra,", "9.555",
       hanging.force_n * 1000, 1},
      {"F = 9.555 mN, l'angolo α = 5.56° e, una accanto all'altra,", "5.56",
       hanging.alpha_deg[1]},
      {"tan α = 0.0974 e F/(m·g) = 0.0974: sono uguali", "0.0974", hanging.tan_alpha[1]},
      {"tan α = 0.0974 e F/(m·g) = 0.0974: sono uguali", "0.0974",
       hanging.force_over_weight[1]},
      // S2: superposition, the field of one charge, the dipole.
      {"q0 = 0.01 µC in (0, 0). Leggi le due forze, 5.6125 N e 7.184 N,", "5.6125",
       s2::ForceOn(problem2, 0).magnitude_n},
      {"q0 = 0.01 µC in (0, 0). Leggi le due forze, 5.6125 N e 7.184 N,", "7.184",
       s2::ForceOn(problem2, 1).magnitude_n},
      {"perpendicolari, e la risultante F = 9.116 N, diretta a -142°.", "9.116",
       s2::ResultantOn(problem2).magnitude_n},
      {"perpendicolari, e la risultante F = 9.116 N, diretta a -142°.", "-142",
       s2::ResultantOn(problem2).angle_deg},
      {"2) L'esempio 1: 2 µC in (0, 3) e 4 µC in (4, 0): F = 0.3004 N,", "0.3004",
       s2::ResultantOn(example1).magnitude_n},
      {"diretta a -138.4° (in basso a sinistra", "-138.4", s2::ResultantOn(example1).angle_deg},
      {"(0, 0): F = 0, come nella domanda 7.", "0", s2::ResultantOn(equal).magnitude_n},
      {"E = F / q0 = 14031.25 N/C; cambia q0", "14031.25", s2::ResultantOn(problem3).field_n_c},
      {"volte più grande, 56125 N/C.", "56125", s2::ResultantOn(nearer).field_n_c},
      {"E = 2540 N/C, diretto a 0°, parallelo all'asse (esempio 9).", "2540",
       s2::ResultantOn(dipole_side).field_n_c},
      {"E = 2540 N/C, diretto a 0°, parallelo all'asse (esempio 9).", "0",
       s2::ResultantOn(dipole_side).field_angle_deg},
      {"All'inizio, a 10 cm dalla carica, E = 898 N/C.", "898", s2::ResultantOn(single).field_n_c},
      {"la funzione   8.98/(X+0.1)^2   cioè k·Q / r², con r = x + 0.1 m.", "8.98",
       s2::ResultantAt(single, 0.05, 0, 1e-8).field_n_c * 0.15 * 0.15, 0.005},
      {"Qui il potenziale è nullo (esempio 4), ma leggi E = 7184 N/C,", "7184",
       s2::ResultantOn(dipole_mid).field_n_c},
      {"diretto a 0°, verso la carica negativa.", "0", s2::ResultantOn(dipole_mid).angle_deg},
      {"leggi E = 2540 N/C, ancora a 0°, perpendicolare alla linea.", "2540",
       s2::ResultantOn(dipole_side).field_n_c},
      // S3: the capacitor.
      {"F1 V = 500 V. Leggi C = 177.1 pF, Q = 8.854·10^-8 C,", "177.1",
       example3.capacitance_f * 1e12},
      {"F1 V = 500 V. Leggi C = 177.1 pF, Q = 8.854·10^-8 C,", "8.854·10^-8", example3.charge_c},
      {"E = 500000 V/m e l'energia U = 2.214·10^-5 J.", "500000", example3.field_v_m},
      {"E = 500000 V/m e l'energia U = 2.214·10^-5 J.", "2.214·10^-5", example3.energy_j},
      {"E = 200000 V/m; sulla carica di prova q = 1 µC (F6) la forza è", "200000",
       problem4.field_v_m},
      {"F = q·E = 0.2 N. 3) Il problema 20:", "0.2", problem4.force_n},
      {"V = 4 V e Q = 4·10^-4 C = 0.4 mC.", "4", given.voltage_v},
      {"V = 4 V e Q = 4·10^-4 C = 0.4 mC.", "0.4", problem20.charge_c * 1000},
      {"prova con F3 la funzione 1E-4*X (C = 100 µF)", "100", problem20.capacitance_f * 1e6},
      // S4: the tube.
      {"Va = 15000 V, e leggi v = 72637 km/s;", "72637",
       s4::Speed_m_s(Tube(15000, 0, 4, 1, 10)) / 1000},
      {"velocità vera, relativistica, è più bassa (circa il 2%).", "2",
       s4::ClassicalErrorPercent(Tube(15000, 0, 4, 1, 10)), 0.5},
      {"y1 = 1.1 mm all'uscita delle placchette e y = 10.1 mm sullo", "1.1",
       s4::ExitDeflection_m(example3_tube) * 1000},
      {"y1 = 1.1 mm all'uscita delle placchette e y = 10.1 mm sullo", "10.1",
       s4::ScreenDeflection_m(example3_tube) * 1000},
      {"di Vd: nel grafico prova la funzione 0.10125*X (y in mm).", "0.10125",
       s4::ScreenDeflection_m(example3_tube) * 1000 / 100},
      {"d = 1 cm, D = 10 cm e la deflessione y = 4.8 mm: leggi Vd = 200 V.", "200",
       s4::PlateVoltageFor(Tube(10000, 0, 4, 1, 10), 0.0048).plate_V},
      {"d = 1 cm, D = 12.5 cm e y = 6 mm danno Vd = 80 V.", "80",
       s4::PlateVoltageFor(Tube(5000, 0, 5, 1, 12.5), 0.006).plate_V},
      {"Vd = 2·d²·Va / l² = 444 V, oltre i 300 V del generatore:", "444",
       s4::GrazingPlateVoltage_V(example3_tube)},
      // S5: the current.
      {"il contatore si ferma a 15 ms; leggi I = Q/t = 2 A e il numero", "15",
       s5::Elapsed_s(problem8) * 1000},
      {"il contatore si ferma a 15 ms; leggi I = Q/t = 2 A e il numero", "2",
       s5::MeasuredCurrent_A(problem8)},
      {"di elettroni N = Q/e = 1.8724·10^17.", "1.8724·10^17", s5::ElectronCount(problem8)},
      // S6: the wire and the resistor.
      {"R = 0.712 Ω. 2) Il problema 9 del test:", "0.712", Wire(0.0178, 100, 2.5)},
      {"R = 2.373 Ω; con F4 la tensione 5 V l'amperometro segna 2.107 A.", "2.373",
       Wire(0.0178, 200, 1.5)},
      {"R = 2.373 Ω; con F4 la tensione 5 V l'amperometro segna 2.107 A.", "2.107",
       s6::Current(5, Wire(0.0178, 200, 1.5))},
      {"I = 0.5 A. Nella tabella, Invio sulla riga 0", "0.5", s6::Current(50, 100)},
      {"è 1/R = 0.01 A/V.", "0.01", 1 / 100.0},
      // S7: series, parallel, a known current, powers and energy.
      {"R1 = 30 Ω (F1), R2 = 70 Ω (F2), V = 50 V (F3): leggi I = 0.5 A,", "0.5",
       Circuit(Connection::kSeries, 30, 70, 50).current_A},
      {"V1 = 15 V, V2 = 35 V e il controllo V1 + V2 = 50 V.", "15",
       Circuit(Connection::kSeries, 30, 70, 50).v1_V},
      {"V1 = 15 V, V2 = 35 V e il controllo V1 + V2 = 50 V.", "35",
       Circuit(Connection::kSeries, 30, 70, 50).v2_V},
      {"V1 = 15 V, V2 = 35 V e il controllo V1 + V2 = 50 V.", "50",
       Circuit(Connection::kSeries, 30, 70, 50).v_sum_V},
      {"in parallelo 30 Ω e 60 Ω a 120 V: Req = 20 Ω,", "20",
       Circuit(Connection::kParallel, 30, 60, 120).req_ohm},
      {"I1 = 4 A, I2 = 2 A e il controllo I1 + I2 = 6 A.", "4",
       Circuit(Connection::kParallel, 30, 60, 120).i1_A},
      {"I1 = 4 A, I2 = 2 A e il controllo I1 + I2 = 6 A.", "2",
       Circuit(Connection::kParallel, 30, 60, 120).i2_A},
      {"I1 = 4 A, I2 = 2 A e il controllo I1 + I2 = 6 A.", "6",
       Circuit(Connection::kParallel, 30, 60, 120).i_sum_A},
      {"100 V danno I1 = 2 A e I2 = 0.5 A; il 15: in serie, V1 = 20 V.", "2",
       Circuit(Connection::kParallel, 50, 200, 100).i1_A},
      {"100 V danno I1 = 2 A e I2 = 0.5 A; il 15: in serie, V1 = 20 V.", "0.5",
       Circuit(Connection::kParallel, 50, 200, 100).i2_A},
      {"100 V danno I1 = 2 A e I2 = 0.5 A; il 15: in serie, V1 = 20 V.", "20",
       Circuit(Connection::kSeries, 50, 200, 100).v1_V},
      {"parallelo con 60 Ω e 40 Ω: leggi V = 120 V e I1 = 2 A.", "120",
       example3_circuit.voltage_V},
      {"parallelo con 60 Ω e 40 Ω: leggi V = 120 V e I1 = 2 A.", "2", example3_circuit.i1_A},
      {"R1 = 20 Ω e R2 = 30 Ω a 120 V; in serie leggi P = 288 W, in", "288",
       Circuit(Connection::kSeries, 20, 30, 120).power_W},
      {"parallelo (F5) P = 1200 W, con P1 = 720 W e P2 = 480 W.", "1200",
       Circuit(Connection::kParallel, 20, 30, 120).power_W},
      {"parallelo (F5) P = 1200 W, con P1 = 720 W e P2 = 480 W.", "720",
       Circuit(Connection::kParallel, 20, 30, 120).p1_W},
      {"parallelo (F5) P = 1200 W, con P1 = 720 W e P2 = 480 W.", "480",
       Circuit(Connection::kParallel, 20, 30, 120).p2_W},
      {"parallelo P = 5000 W, in serie P = 800 W.", "5000", problem17.power_W},
      {"parallelo P = 5000 W, in serie P = 800 W.", "800",
       Circuit(Connection::kSeries, 10, 40, 200).power_W},
      {"tempo t = 3600 s, in parallelo: E = P·t = 1.8·10^7 J = 5 kWh;", "1.8·10^7",
       problem17.energy_J},
      {"tempo t = 3600 s, in parallelo: E = P·t = 1.8·10^7 J = 5 kWh;", "5",
       problem17.energy_kWh},
      {"è 720 s. Invio sulla riga 0", "720", problem17.time_for_energy_s},
      {"grafico di I in funzione di R2 prova la funzione 20+200/X.", "20",
       Circuit(Connection::kParallel, 10, 1e9, 200).current_A, 1e-3},
  };
  CheckCases(std::begin(cases), std::end(cases));
  EXPECT_GE(touched.contacts, 1);
}

}  // namespace
