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

#include "course/modules/s1_coulomb/model.h"
#include "course/modules/s2_field/model.h"
#include "course/modules/s3_capacitor/model.h"
#include "course/modules/s4_cathode_ray/model.h"
#include "course/modules/s5_current/model.h"
#include "course/modules/s6_resistivity/model.h"
#include "course/modules/s7_circuits/model.h"

namespace {

// The course's constants.
constexpr double k = 8.98e9, e = 1.6022e-19, me = 9.11e-31, mp = 1.673e-27, g = 9.81,
                 eps0 = 8.854e-12;
// std::acos is not guaranteed to work in a constant expression, so this is const while the plain
// literals above are constexpr. The arc cosine of -1 gives pi to the precision of a double, with
// no digits to type.
const double pi = std::acos(-1.0);

// The source's record lines, comments left out, joined by line ends.
const std::string& CourseText() {
  // A static local initialised by a lambda that is called at once: the source is read on the first
  // call, and later calls in the same run return the same string. Callers get a reference to it,
  // so the text is not copied for each test.
  static const std::string text = [] {
    // SOURCE_ROOT must be defined by the build as the root folder of the sources. An ifstream that
    // cannot open its file throws nothing here: the loop below ends at once and the text stays
    // empty, which is the case CheckCases asserts against.
    std::ifstream in(std::string(SOURCE_ROOT) + "/course/text/testo2.src");
    std::string line, all;
    // rfind with position 0 can match at the start of the line and nowhere else, so this is a
    // starts-with test: a line that begins with two slashes is dropped, and one that has them
    // further on is kept whole. getline removes the line end, so it is added back; a quote without
    // a line end in it must therefore stand within a single source line.
    while (std::getline(in, line))
      if (line.rfind("//", 0) != 0) all += line + "\n";
    return all;
  }();
  return text;
}

// What Parse gets out of a written number: its value and how finely it was written. CheckCases
// scales its tolerance by the unit, so a number written with more digits is checked more strictly.
// For "-8.011·10^-9" the value is -8.011e-9 and the unit 1e-12.
struct Written {
  double value = 0;
  // A whole number has the unit 1, whatever zeros it ends in: "2540" with the default half unit
  // accepts 2539.5 to 2540.5. Zeros after the point count as written digits, so "4.490" has the
  // unit 0.001 and not 0.01.
  double unit = 0;  // one unit in the last written digit
};

// A number as the course writes it: "-8.011·10^-9", "2540", "0.0974".
Written Parse(std::string shown) {
  // The parameter is taken by value because the exponent is cut off it further down. The string
  // must start with a number: std::stoi and std::stod throw when they find no digits to convert.
  Written w;
  // This form has to be caught first. "10^-4" holds no middle dot, so the code below would find no
  // exponent and std::stod would stop at the caret and return 10.
  if (shown.rfind("10^", 0) == 0) {  // a bare power of ten
    // The exponent begins after the three characters "10^", so "10^-4" gives std::stoi("-4") and
    // the value 1e-4. With no mantissa digits the unit is the power itself, and half a unit then
    // accepts 0.5e-4 to 1.5e-4.
    w.value = w.unit = std::pow(10.0, std::stoi(shown.substr(3)));
    return w;
  }
  int exponent = 0;
  // The middle dot is two bytes in UTF-8, C2 B7. The literal is split in two because a hex escape
  // takes in as many hex digits as follow it: joined up, the 1 and the 0 of "10^" would be read as
  // part of the escape that starts with B7.
  const std::string power =
      "\xC2\xB7"
      "10^";  // "·10^"
  // In "-8.011·10^-9" the separator is found after "-8.011". Its size is five bytes, two for the
  // dot and three for "10^", so the exponent is read from "-9". Without a separator the exponent
  // stays 0 and the string is left whole.
  if (std::size_t p = shown.find(power); p != std::string::npos) {
    exponent = std::stoi(shown.substr(p + power.size()));
    // The mantissa must stand alone before its decimals are counted, since the count below runs to
    // the end of the string. The exponent has to be read before this cut, which throws it away.
    shown.resize(p);
  }
  std::size_t dot = shown.find('.');
  // All the characters after the point are counted, so the string must end with its last digit; a
  // unit or a blank left behind would make the number look more precise than it is. "-8.011" has
  // six characters with the point at index 2, hence 6 - 2 - 1 = 3 decimals.
  int decimals = dot == std::string::npos ? 0 : static_cast<int>(shown.size() - dot - 1);
  w.value = std::stod(shown) * std::pow(10.0, exponent);
  // The last digit's place is the exponent less the decimals: for "-8.011·10^-9" that is -9 - 3 =
  // -12, so the unit is 1e-12. The sign of the number plays no part, and the unit is always
  // positive.
  w.unit = std::pow(10.0, exponent - decimals);
  return w;
}

// One row of the tables below, filled in the order of its fields. A sentence with several numbers
// is quoted in several rows, one for each number, so that each gets its own computed value.
struct Case {
  const char* quote;  // a piece of the text that holds the number
  // It has to be copied from the quote character for character, since it is searched for there,
  // and it must also be in a form that Parse reads: digits with a point, an optional "·10^n", or a
  // bare "10^n".
  const char* shown;  // the number, as written in the quote
  // It must be in the unit that the text prints and not in SI units. A capacitance in farads is
  // multiplied by 1e12 for a quote in pF, a deflection in metres by 1000 for one in mm.
  double value;       // worked out again
  // The tolerance in units of the last written digit; a row that leaves it out gets half a unit,
  // which is ordinary rounding. Rows give 1 where the text rounds or cuts a number more coarsely,
  // and a small fraction such as 0.005 where the value should match far better than its digits
  // show.
  double units = 0.5;
};

// Checks the rows from begin up to, but not including, end. The function returns void because
// ASSERT_FALSE leaves it with a plain return; the test that called it carries on after the call.
void CheckCases(const Case* begin, const Case* end) {
  const std::string& text = CourseText();
  // An unreadable source gives an empty text, and then no quote could be found. Stopping here
  // reports that one cause instead of a failure for each row of the table.
  ASSERT_FALSE(text.empty());
  for (const Case* c = begin; c != end; ++c) {
    std::string quote = c->quote;
    // These are EXPECT checks, so the loop goes on after a failure and one run lists all the rows
    // that disagree. The search takes blanks and accents as they are: a quote that starts with
    // several blanks needs the same blanks in the source.
    EXPECT_NE(text.find(quote), std::string::npos) << "not in the text: " << quote;
    EXPECT_NE(quote.find(c->shown), std::string::npos) << c->shown << " is not in: " << quote;
    Written w = Parse(c->shown);
    // The two small extras let exact halves through in spite of floating-point rounding. The force
    // at 20 cm in the superposition table works out to 5.6125·10^-4 and is written 5.613·10^-4:
    // the difference is exactly half a unit, and a bare half could fail by the last bit of a
    // double. The second extra grows with the value, for rounding made while it was computed.
    EXPECT_NEAR(w.value, c->value, c->units * w.unit * (1 + 1e-9) + 1e-12 * std::abs(c->value))
        << quote;
  }
}

// --- The tasks with the simulations, against the models ---

s1::Readouts SettledPendulums(const s1::Setup& setup) {
  // The same state goes through the three calls in this order: Start sets it up, RunUntilSettled
  // moves it on and Read turns it into the figures shown. Reading before the run would give the
  // start of the swing and not the rest position that the text quotes.
  s1::State state = s1::Start(setup);
  s1::RunUntilSettled(setup, state, 120.0);
  return s1::Read(setup, state);
}

// Returns the state itself and not the readouts, because the caller needs the charges left on the
// spheres and the number of contacts. Everything but the two charges, given in coulombs, keeps the
// default of s1::Setup.
s1::State TouchedPendulums(double q1_c, double q2_c) {
  s1::Setup setup;
  setup.charge1_c = q1_c;
  setup.charge2_c = q2_c;
  // The set-up is complete before Start is called, since the state is made from it. With +6 nC and
  // -2 nC on equal spheres, touching shares the total of 4 nC, and each ends with +2 nC.
  s1::State state = s1::Start(setup);
  s1::RunUntilSettled(setup, state, 60.0);
  return state;
}

// Positions are given in centimetres, as the tasks state them, and charges in coulombs. The last
// pair is the place of the test charge. All the parameters are doubles, so a swapped pair would
// compile without a word.
s2::Setup TwoCharges(double q1_c, double x1, double y1, double q2_c, double x2, double y2,
                     double x0, double y0) {
  s2::Setup setup;
  setup.fixed[0] = {true, x1 / 100, y1 / 100, q1_c};
  // The first field says whether the charge is there. A second charge of 0 means a task with one
  // charge: its slot is switched off, and the position passed for it, (0, 0) in the calls below,
  // has no say.
  setup.fixed[1] = {q2_c != 0, x2 / 100, y2 / 100, q2_c};
  setup.test.x_m = x0 / 100;
  setup.test.y_m = y0 / 100;
  // This is the 0.01 µC that the tasks call q0. The forces in the table depend on it: 100 µC at 4
  // cm gives 8.98e9 · 1e-4 · 1e-8 / 0.0016 = 5.6125 N. The field does not, since the force is
  // divided by the same charge.
  setup.test.charge_c = 1e-8;
  return setup;
}

// Unlike TwoCharges, this takes metres and square metres directly. Plates(500, 0.001, 0.02) has
// the capacitance 8.854e-12 · 0.02 / 0.001 = 1.771e-10 F, the 177.1 pF of the text.
s3::Setup Plates(double v, double d_m, double s_m2) {
  s3::Setup setup;
  setup.voltage_v = v;
  setup.distance_m = d_m;
  setup.area_m2 = s_m2;
  // Set here so that the results do not hang on the default of s3::Setup; another dielectric would
  // multiply the capacitance and the charge by its constant.
  setup.epsilon_r = 1.0;  // "vuoto"
  return setup;
}

s4::Params Tube(double va, double vd, double l_cm, double d_cm, double screen_cm) {
  // The values are placed by position, so their order must follow the fields of s4::Params:
  // accelerating voltage, plate voltage, plate length, plate distance, distance of the screen.
  // Lengths come in centimetres: 3, 1 and 12 become 0.03, 0.01 and 0.12 m.
  return {va, vd, l_cm / 100, d_cm / 100, screen_cm / 100};
}

// Runs the counter of the simulation step by step until it stops by itself, so that the table
// checks what the counter measured and not just the quotient that was put in.
s5::Counter CountUntilStop(double charge_c, double stop_s) {
  s5::Params params;
  // The student sets a current and a time, while the task gives a charge: 0.03 C in 0.015 s needs
  // 2 A. The current must be worked out before Reset, which receives the parameters.
  params.current_A = s5::CurrentFromCharge_A(charge_c, stop_s);
  params.stop_at_s = stop_s;
  s5::Counter counter;
  s5::Reset(counter, params);
  // The limit on the steps keeps a counter that never stops from hanging the test. In that case
  // the loop ends with an elapsed time and a charge that do not fit the text, and the rows fail
  // instead.
  for (int i = 0; i < 100000 && !counter.stopped; ++i) s5::Step(counter, params);
  return counter;
}

double Wire(double rho, double length_m, double section_mm2) {
  // The resistivity comes in the technical unit Ω·mm²/m and the model turns it into Ω·m; the
  // section comes in mm² and is turned into m² here. The two factors of 1e-6 cancel: 1.78e-8 · 100
  // / 2.5e-6 = 0.712 Ω, the same as 0.0178 · 100 / 2.5.
  return s6::WireResistance(s6::ResistivityOhmMetre(rho), length_m, section_mm2 * 1e-6);
}

// Solves a circuit fed with a given voltage. The source is left at its default, and so are the
// time and the energy; the task with a known current builds its own parameters below. In series,
// 30 Ω and 70 Ω at 50 V give 50 / 100 = 0.5 A.
s7::Readings Circuit(s7::Connection c, double r1, double r2, double v) {
  s7::Params p;
  p.connection = c;
  p.r1_ohm = r1;
  p.r2_ohm = r2;
  p.voltage_V = v;
  return s7::Solve(p);
}

// The expected numbers come from the simulations' own code here, so a change of a model's constant
// or default shows up against the text. The set-ups that serve several rows are built first; those
// used once or twice stand in the rows.
TEST(CourseTextNumbers, EachTaskExpectsWhatItsSimulationShows) {
  using s7::Connection;
  // The quoted 9.69 cm, 9.555 mN and 5.56° belong to the set-up with which the simulation opens.
  // Changing a default of s1::Setup therefore means working the text out again.
  const s1::Readouts hanging = SettledPendulums(s1::Setup{});
  const s1::State touched = TouchedPendulums(6e-9, -2e-9);
  // Two positive charges push the test charge at the origin away from both: 5.6125 N down from the
  // one on the y axis and 7.184 N left from the one on the x axis. The resultant is √(5.6125² +
  // 7.184²) = 9.116 N and points into the third quadrant, hence the negative angle -142°.
  const s2::Setup problem2 = TwoCharges(100e-6, 0, 4, 200e-6, 5, 0, 0, 0);
  const s2::Setup example1 = TwoCharges(2e-6, 0, 3, 4e-6, 4, 0, 0, 0);
  const s2::Setup equal = TwoCharges(2e-6, -5, 0, 2e-6, 5, 0, 0, 0);
  // One charge of 1 µC seen from 80 cm gives 8980 / 0.64 = 14031.25 N/C. The next set-up halves
  // the distance, which makes the field four times as large, 56125 N/C.
  const s2::Setup problem3 = TwoCharges(1e-6, 0, 0, 0, 0, 0, 80, 0);
  const s2::Setup nearer = TwoCharges(1e-6, 0, 0, 0, 0, 0, 40, 0);
  // The same pair of opposite charges is seen from two places. Midway between them the fields add
  // up, 2 · 3592 = 7184 N/C; 10 cm off the line their parts across the axis cancel and 2540 N/C
  // remain.
  const s2::Setup dipole_mid = TwoCharges(4e-9, -10, 0, -4e-9, 10, 0, 0, 0);
  const s2::Setup dipole_side = TwoCharges(4e-9, -10, 0, -4e-9, 10, 0, 0, 10);
  // The charge sits at x = -10 cm, so the distance from a point x is x + 0.1 m, as in the function
  // that the task has the student try. The row for that function takes the field at x = 0.05 and
  // multiplies it by 0.15², which must give back the constant 8.98.
  const s2::Setup single = TwoCharges(1e-9, -10, 0, 0, 0, 0, 0, 0);
  const s3::Readouts example3 = s3::Read(Plates(500, 0.001, 0.02));
  const s3::Readouts problem4 = s3::Read(Plates(400, 0.002, 0.01));
  // The voltage 0 is a stopgap, replaced three lines down. The distance must be the same 1e-4 m
  // that is passed to VoltageForField_v, or the field would not be the 40000 V/m of the task.
  s3::Setup given = Plates(0, 1e-4, 0.01);
  // The task gives the capacitance instead of deriving it from the plates. Without this the plates
  // alone would make 8.854e-12 · 0.01 / 1e-4 = 8.854e-10 F, far from the 100 µF expected in the
  // table.
  given.capacitance_given = true;
  given.capacitance_f = 100e-6;
  // 40000 V/m over 0.1 mm is 4 V, and the charge follows as 100e-6 · 4 = 4e-4 C, quoted as 0.4 mC.
  given.voltage_v = s3::VoltageForField_v(40000, 1e-4);
  const s3::Readouts problem20 = s3::Read(given);
  // One tube serves five rows. At 100 V on the plates the spot moves 10.125 mm, written as 10.1;
  // divided by the 100 V it gives the slope 0.10125 mm per volt. The beam grazes the plate at 2 ·
  // 0.01² · 2000 / 0.03² = 444 V.
  const s4::Params example3_tube = Tube(2000, 100, 3, 1, 12);
  const s5::Counter problem8 = CountUntilStop(0.03, 0.015);
  // Here the current of one branch is known and the voltage is a result, so voltage_V is left
  // alone. The 3 A through 40 Ω make 120 V across both branches, and the other branch carries 120
  // / 60 = 2 A.
  s7::Params known;
  known.connection = Connection::kParallel;
  known.r1_ohm = 60;
  known.r2_ohm = 40;
  known.source = s7::Source::kKnownCurrent;
  known.known_branch = s7::Branch::kR2;
  known.known_current_A = 3;
  const s7::Readings example3_circuit = s7::Solve(known);
  // The resistances are not set, so the rows that use this result rest on the defaults of
  // s7::Params: 5000 W at 200 V means 200² / 5000 = 8 Ω in parallel, which is what 10 Ω and 40 Ω
  // give.
  s7::Params energy;
  energy.connection = Connection::kParallel;
  energy.voltage_V = 200;
  energy.time_s = 3600;
  // At 5000 W an energy of 3.6e6 J, which is 1 kWh, takes 720 s. The hour set above it gives the
  // other pair of figures, 5000 · 3600 = 1.8e7 J or 5 kWh.
  energy.wanted_energy_J = 3.6e6;
  const s7::Readings problem17 = s7::Solve(energy);

  // The last row stands for a limit. The curve 20 + 200/X flattens to 20 as R2 grows, so R2 = 1e9
  // Ω stands in for an open branch: what it adds to the current, 200 / 1e9 = 2e-7 A, is well
  // inside the tolerance of 1e-3.
  const Case cases[] = {
      // S1: the charge shared by touching, the table, the pendulums.
      {"Q1 = Q2 = +2 nC; registra di nuovo.", "2", touched.charge_c[0] * 1e9},
      {"Q1 = Q2 = +2 nC; registra di nuovo.", "2", touched.charge_c[1] * 1e9},
      {"Q2 = -2 µC, con D la distanza r = 12.5 cm. Leggi F = -574.72 N,", "-574.72",
       s1::TableForce_n(s1::Setup{0.01, 0.01, 500e-6, -2e-6}, 0.125)},
      {"      -8.98/X^2        (k·Q1·Q2 = -8.98 N·m²):", "-8.98", k * 500e-6 * -2e-6},
      {"pendolini si fermino. Leggi la distanza r = 9.69 cm, la forza", "9.69",
       hanging.distance_m * 100},
      {"F = 9.555 mN, l'angolo α = 5.56° e, una accanto all'altra,", "9.555",
       hanging.force_n * 1000, 1},
      {"F = 9.555 mN, l'angolo α = 5.56° e, una accanto all'altra,", "5.56", hanging.alpha_deg[1]},
      {"tan α = 0.0974 e F/(m·g) = 0.0974: sono uguali", "0.0974", hanging.tan_alpha[1]},
      {"tan α = 0.0974 e F/(m·g) = 0.0974: sono uguali", "0.0974", hanging.force_over_weight[1]},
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
      {"E = 2540 N/C, ancora a 0°, perpendicolare alla linea. Registra i", "2540",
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
      {"parallelo con 60 Ω e 40 Ω: leggi V = 120 V e I1 = 2 A.", "120", example3_circuit.voltage_V},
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
      {"tempo t = 3600 s, in parallelo: E = P·t = 1.8·10^7 J = 5 kWh;", "5", problem17.energy_kWh},
      {"è 720 s. Invio sulla riga 0", "720", problem17.time_for_energy_s},
      {"grafico di I in funzione di R2 prova la funzione 20+200/X.", "20",
       Circuit(Connection::kParallel, 10, 1e9, 200).current_A, 1e-3},
  };
  // The bounds come from the array itself, so a row added to the table is checked with nothing
  // else to change.
  CheckCases(std::begin(cases), std::end(cases));
  // With the suspension points 10 cm apart the spheres keep the charges as
  // set (and do not swing into each other); at s = 0 they touch and share.
  EXPECT_GE(touched.contacts, 1);
  // The counterpart of TouchedPendulums, with the same charges and the same run but the supports
  // 10 cm apart. It is written out here because that helper has no parameter for the gap.
  s1::Setup apart;
  apart.support_gap_m = 0.10;
  apart.charge1_c = 6e-9;
  apart.charge2_c = -2e-9;
  s1::State before = s1::Start(apart);
  s1::RunUntilSettled(apart, before, 60.0);
  // With no contact the charges have no occasion to be shared. This checks the cause, and the two
  // lines below check its effect on the charges.
  EXPECT_EQ(before.contacts, 0);
  // The charge is only carried from the set-up to the state, so it must come back equal to within
  // a few last bits and not just to the written digits. A shared charge would read 2e-9 on both
  // spheres.
  EXPECT_DOUBLE_EQ(before.charge_c[0], 6e-9);
  EXPECT_DOUBLE_EQ(before.charge_c[1], -2e-9);
}

// --- The worked examples, against their formulas ---

TEST(CourseTextNumbers, TheWorkedExamplesOfChargeCoulombAndSuperposition) {
  // The forces of the first superposition example, 0.19956 N along y and 0.2245 N along x. They
  // stand at right angles, so rows below combine them with std::hypot and take the angle from f1 /
  // f2. They keep their full precision, and each row rounds for itself.
  const double f1 = k * 2e-6 * 1e-8 / (0.03 * 0.03), f2 = k * 4e-6 * 1e-8 / (0.04 * 0.04);
  // The force at 10 cm, 2.245e-3 N. The rows for 20, 30 and 5 cm do not divide or multiply this
  // value as the text does; they go back to Coulomb's law with the new distance, which checks the
  // factors 4 and 9 as well.
  const double f6 = k * 5e-8 * 5e-8 / (0.10 * 0.10);
  // Forces of 3 N along x and 2 N at 60° are added by components: 3 + 2 · 0.5 = 4 N and 2 · 0.866
  // = 1.732 N. The sum of the squares is 16 + 3 = 19, the number under the root in the text.
  const double fx = 3 + 2 * std::cos(pi / 3), fy = 2 * std::sin(pi / 3);
  // From here on no simulation is involved: the values are written as formulas with the constants
  // at the top of the namespace. Angles are turned from radians into degrees with 180 / pi,
  // because the text gives degrees.
  const Case cases[] = {
      // 1: charge.
      {"Q = -N·e = -5·10^10 · 1.6022·10^-19 = -8.011·10^-9 C", "-8.011·10^-9", -5e10 * e},
      {"= 2.996·10^10, circa 3·10^10 elettroni.", "2.996·10^10", 4.8e-9 / e},
      {"ha +3 nC, e la carica totale resta 6 nC", "3", 6.0 / 2},
      {"N = 12·10^-9 / 1.6022·10^-19 = 7.49·10^10.", "7.49·10^10", 12e-9 / e},
      // 2: Coulomb's law.
      {"k = 1 / (4·π·ε0) = 8.988·10^9 N·m²/C²", "8.988·10^9", 1 / (4 * pi * eps0)},
      {"F = 8.98·10^9 · (4·10^-6) · (-5·10^-6) / 0.09 = -1.996 N", "-1.996",
       k * 4e-6 * -5e-6 / 0.09},
      {"F = -1.996 / 80 = -0.02494 N", "-0.02494", k * 4e-6 * -5e-6 / 0.09 / 80, 1},
      {"= 0.0898 m²,      quindi   r = √0.0898 = 0.2997 m", "0.0898", k * 1e-12 / 0.1},
      {"= 0.0898 m²,      quindi   r = √0.0898 = 0.2997 m", "0.2997", std::sqrt(k * 1e-12 / 0.1)},
      {"m·g = 0.002 · 9.81 = 0.01962 N, quindi", "0.01962", 0.002 * g},
      {"tan α = F / (m·g) = 0.01 / 0.01962 = 0.5097   e   α = 27°", "0.5097", 0.01 / (0.002 * g)},
      {"tan α = F / (m·g) = 0.01 / 0.01962 = 0.5097   e   α = 27°", "27",
       std::atan(0.01 / (0.002 * g)) * 180 / pi},
      {"  = -8.21·10^-8 N      (attrattiva)", "-8.21·10^-8", k * e * -e / (5.3e-11 * 5.3e-11)},
      {"un'accelerazione di circa 9·10^22 m/s²", "9·10^22", k * e * e / (5.3e-11 * 5.3e-11) / me,
       0.5},
      {"le stesse particelle è di circa 3.6·10^-47 N: la forza elettrica", "3.6·10^-47",
       6.674e-11 * me * mp / (5.3e-11 * 5.3e-11)},
      {"F = 8.98·10^9 · 5·10^-8 · 5·10^-8 / 0.10² = 2.245·10^-3 N", "2.245·10^-3", f6},
      {"  a 20 cm:  F / 4 = 5.613·10^-4 N", "5.613·10^-4", k * 5e-8 * 5e-8 / (0.2 * 0.2)},
      {"  a 30 cm:  F / 9 = 2.494·10^-4 N", "2.494·10^-4", k * 5e-8 * 5e-8 / (0.3 * 0.3)},
      {"  a  5 cm:  F · 4 = 8.980·10^-3 N", "8.980·10^-3", k * 5e-8 * 5e-8 / (0.05 * 0.05)},
      // 3: superposition.
      {"F1 = 8.98·10^9 · 2·10^-6 · 10^-8 / 0.03² = 0.19956 N (asse y)", "0.19956", f1},
      {"F2 = 8.98·10^9 · 4·10^-6 · 10^-8 / 0.04² = 0.2245 N  (asse x)", "0.2245", f2},
      {"F = √(F1² + F2²) = √(0.19956² + 0.2245²) = 0.30037 N", "0.30037", std::hypot(f1, f2)},
      {"tan α = F1/F2 = 0.889, α = 41.6°.", "0.889", f1 / f2},
      {"tan α = F1/F2 = 0.889, α = 41.6°.", "41.6", std::atan(f1 / f2) * 180 / pi},
      {"F1 = 8.98·10^9 · 3·10^-6 · 10^-6 / 0.10² = 2.694 N", "2.694", k * 3e-12 / 0.01},
      {"F2 = 8.98·10^9 · 2·10^-6 · 10^-6 / 0.10² = 1.796 N", "1.796", k * 2e-12 / 0.01},
      {"La risultante vale F = 2.694 + 1.796 = 4.490 N, verso Q2.", "4.490", k * 5e-12 / 0.01},
      {"risultante varrebbe 2.694 - 1.796 = 0.898 N", "0.898", k * 1e-12 / 0.01},
      {"F2y = 2·sin 60° = 1.732 N", "1.732", fy},
      {"F = √(4² + 1.732²) = √19 = 4.359 N", "4.359", std::hypot(fx, fy)},
      {"F = √(4² + 1.732²) = √19 = 4.359 N", "19", fx * fx + fy * fy},
      {"con tan α = 1.732 / 4 = 0.433,", "0.433", fy / fx},
      {"cioè α = 23.4° sopra il semiasse positivo delle x.", "23.4", std::atan(fy / fx) * 180 / pi},
      // Where the forces of 4 and 1 µC, 0.30 m apart, cancel: 4 / x² = 1 / (0.30 - x)².
      {"e quindi x = 0.20 m: il punto di equilibrio", "0.20", 0.30 * 2 / (2 + 1)},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// The final speed of the electron is reached in two ways, as in the text: from the acceleration
// over 1 cm, and from the energy gained across 1000 · 0.01 = 10 V. Both rows must give 1.875·10^6
// m/s.
TEST(CourseTextNumbers, TheWorkedExamplesOfTheField) {
  // The 0.02 is a squared distance: the point lies 10 cm along and 10 cm across from each charge,
  // and 0.10² + 0.10² = 0.02 m². That makes 1796 N/C for one charge; two of them at 45° give 2 ·
  // 1796 · 0.7071 = 2540 N/C.
  const double dipole_each = k * 4e-9 / 0.02;
  const Case cases[] = {
      {"E = 8.98·10^9 · 2·10^-6 / 0.50² = 71840 N/C", "71840", k * 2e-6 / 0.25},
      {"F = q·E = 1.6022·10^-19 · 2·10^4 = 3.204·10^-15 N", "3.204·10^-15", e * 2e4},
      {"a = F / m = 3.204·10^-15 / 1.673·10^-27 = 1.915·10^12 m/s²", "1.915·10^12", e * 2e4 / mp},
      {"un'accelerazione circa 1836 volte più grande", "1836", mp / me, 1},
      {"0.20 m: ognuna dà E = 8.98·10^9 · 4·10^-9 / 0.10² = 3592 N/C", "3592", k * 4e-9 / 0.01},
      {"entrambi i campi puntano verso Q2: in tutto E = 7184 N/C.", "7184", 2 * k * 4e-9 / 0.01},
      {"0.03 m²: Φ = 2000 · 0.03 = 60 N·m²/C.", "60", 2000 * 0.03},
      {"Φ = 3·10^-9 / 8.854·10^-12 = 338.8 N·m²/C", "338.8", 3e-9 / eps0},
      {"E = 8.98·10^9 · 5·10^-9 / 0.10² = 4490 N/C;", "4490", k * 5e-9 / 0.01},
      {"a r = 0.30 m    E = 8.98·10^9 · 5·10^-9 / 0.30² = 498.9 N/C;", "498.9", k * 5e-9 / 0.09},
      {"564.7 N·m²/C, come attraverso ogni altra superficie", "564.7", 5e-9 / eps0},
      {"E = σ / (2·ε0) = 8.854·10^-8 / (2 · 8.854·10^-12) = 5000 N/C,", "5000",
       8.854e-8 / (2 * eps0)},
      {"E = 8.854·10^-9 / (8.854·10^-12 · 0.10) = 10000 N/C", "10000", 8.854e-9 / (eps0 * 0.10)},
      {"dista √(0.10² + 0.10²) = 0.1414 m e dà il campo", "0.1414", std::hypot(0.1, 0.1)},
      {"8.98·10^9 · 4·10^-9 / 0.02 = 1796 N/C, inclinato di 45° sull'asse.", "1796", dipole_each},
      {"E = 2 · 1796 · cos 45° = 2540 N/C, come dà la formula:", "2540",
       2 * dipole_each * std::cos(pi / 4)},
      {"E = 8.98·10^9 · 4·10^-9 · 0.20 / 0.02^(3/2) = 2540 N/C.", "2540",
       k * 4e-9 * 0.20 / std::pow(0.02, 1.5)},
      {"q = m·g / E = 1.6·10^-15 · 9.81 / 4.9·10^4 = 3.203·10^-19 C", "3.203·10^-19",
       1.6e-15 * g / 4.9e4},
      {"1000 N/C. La forza è F = e·E = 1.6022·10^-16 N", "1.6022·10^-16", e * 1000},
      {"a = F / m = 1.6022·10^-16 / 9.11·10^-31 = 1.759·10^14 m/s².", "1.759·10^14", e * 1000 / me},
      {"Per percorrere 1 cm impiega t = √(2·s / a) = 1.066·10^-8 s", "1.066·10^-8",
       std::sqrt(2 * 0.01 / (e * 1000 / me))},
      {"arriva con la velocità v = a·t = 1.875·10^6 m/s.", "1.875·10^6",
       std::sqrt(2 * e * 1000 * 0.01 / me)},
      {"è F·s = 1.6022·10^-16 · 0.01 = 1.6022·10^-18 J", "1.6022·10^-18", e * 1000 * 0.01},
      {"                     = 1.875·10^6 m/s.", "1.875·10^6", std::sqrt(2 * e * 10 / me)},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST(CourseTextNumbers, TheWorkedExamplesOfPotentialAndCapacitors) {
  // The potential energies at 30 cm and 60 cm, 2.993e-4 J and half of that. The work done on the
  // way is their difference, which therefore equals ub; the table also works it out from the two
  // potentials as a cross-check.
  const double ua = k * 5e-6 * 2e-9 / 0.30, ub = k * 5e-6 * 2e-9 / 0.60;
  // The capacitor of 200 cm² and 1 mm, 1.7708e-10 F. Charge and energy are computed from this
  // unrounded value, since the printed 1.771·10^-10 would shift their last digits.
  const double c3 = eps0 * 0.02 / 0.001;
  // The energy for each cubic metre at 500000 V/m, 1.10675 J. Multiplied by the volume 0.02 ·
  // 0.001 = 2e-5 m³ it must give the same 2.2135e-5 J as ½·C·V² with c3. Written as 2.214·10^-5,
  // this is again an exact half unit.
  const double u3 = 0.5 * eps0 * 500000.0 * 500000.0;
  // The charging rows use powers of e: after one time constant 1 - exp(-1) = 0.632 of the final
  // value is reached, after five 0.993. With 300 V these are the 189.6 V after 2 s and the 298 V
  // after 10 s.
  const Case cases[] = {
      // 5: potential.
      {"ddp di 50 V: il campo compie il lavoro L = 2·10^-6 · 50 = 10^-4 J.", "10^-4", 2e-6 * 50},
      {"E = 200 / 0.005 = 40000 V/m", "40000", 200 / 0.005},
      {"F = q·E = 3·10^-9 · 40000 = 1.2·10^-4 N, uguale in ogni punto.", "1.2·10^-4", 3e-9 * 40000},
      {"V = 8.98·10^9 · 4·10^-9 / 0.20 = 179.6 V", "179.6", k * 4e-9 / 0.20},
      {"i due potenziali valgono +359.2 V e -359.2 V", "359.2", k * 4e-9 / 0.10},
      {"UA = 8.98·10^9 · 5·10^-6 · 2·10^-9 / 0.30 = 2.993·10^-4 J", "2.993·10^-4", ua},
      {"UB = 1.497·10^-4 J (la distanza è doppia, U è la metà).", "1.497·10^-4", ub},
      {"Il campo compie il lavoro L = UA - UB = 1.497·10^-4 J.", "1.497·10^-4", ua - ub},
      {"Lo stesso con i potenziali: VA = 149667 V, VB = 74833 V e", "149667", k * 5e-6 / 0.30},
      {"Lo stesso con i potenziali: VA = 149667 V, VB = 74833 V e", "74833", k * 5e-6 / 0.60},
      {"L = q·(VA - VB) = 2·10^-9 · 74833 = 1.497·10^-4 J.", "1.497·10^-4",
       2e-9 * (k * 5e-6 / 0.30 - k * 5e-6 / 0.60)},
      {"e·V = 1.6022·10^-19 · 100 = 1.6022·10^-17 J = 100 eV.", "1.6022·10^-17", e * 100},
      {"Dritta:  L = q·E·s = 3·10^-9 · 40000 · 0.003 = 3.6·10^-7 J.", "3.6·10^-7",
       3e-9 * 40000 * 0.003},
      {"E = -(130 - 150) / 0.002 = 10000 V/m, nel verso da A a B.", "10000",
       -(130.0 - 150) / 0.002},
      {"179.6 V a 0.20 m e 171.05 V a 0.21 m:", "171.05", k * 4e-9 / 0.21},
      {"E = -(171.05 - 179.6) / 0.01 = 855 V/m", "855", -(171.05 - 179.6) / 0.01},
      {"metà strada, k·Q / 0.205² = 854.7 N/C.", "854.7", k * 4e-9 / (0.205 * 0.205)},
      {"di 1000 V. Il campo compie il lavoro e·V = 1.6022·10^-16 J, che", "1.6022·10^-16",
       e * 1000},
      {"  = 4.376·10^5 m/s", "4.376·10^5", std::sqrt(2 * e * 1000 / mp)},
      {"ma è molto più leggero: va a 1.875·10^7 m/s, circa 43 volte più", "1.875·10^7",
       std::sqrt(2 * e * 1000 / me)},
      {"veloce (√1836 = 42.8).", "42.8", std::sqrt(1836.0)},
      // 6: the capacitor.
      {"E = V / d = 600 / 0.004 = 150000 V/m", "150000", 600 / 0.004},
      {"F = q·E = 2·10^-6 · 150000 = 0.3 N", "0.3", 2e-6 * 150000},
      {"Prima la ddp: V = E·d = 30000 · 0.0002 = 6 V. Poi", "6", 30000 * 0.0002},
      {"Q = C·V = 50·10^-6 · 6 = 3·10^-4 C = 0.3 mC (millicoulomb)", "3·10^-4", 50e-6 * 6},
      {"C = 8.854·10^-12 · 0.02 / 0.001 = 1.771·10^-10 F = 177.1 pF", "1.771·10^-10", c3},
      {"Q = C·V = 1.771·10^-10 · 500 = 8.854·10^-8 C", "8.854·10^-8", c3 * 500},
      {"E = V / d = 500 / 0.001 = 500000 V/m, e lo stesso dà", "500000", 500 / 0.001},
      {"E = Q / (ε0·S) = 8.854·10^-8 / (8.854·10^-12 · 0.02) = 500000 V/m", "500000",
       8.854e-8 / (eps0 * 0.02)},
      {"U = ½·C·V² = ½ · 100·10^-6 · 12² = 7.2·10^-3 J", "7.2·10^-3", 0.5 * 100e-6 * 144},
      {"U = ½ · 100·10^-6 · 24² = 2.88·10^-2 J.", "2.88·10^-2", 0.5 * 100e-6 * 576},
      {"U = ½ · 200·10^-6 · 300² = 9 J,   e   Q = C·V = 0.06 C.", "9", 0.5 * 200e-6 * 90000},
      {"U = ½ · 200·10^-6 · 300² = 9 J,   e   Q = C·V = 0.06 C.", "0.06", 200e-6 * 300},
      {"Se si scarica in 1 ms, la potenza media è 9 / 0.001 = 9000 W:", "9000",
       0.5 * 200e-6 * 90000 / 0.001},
      {"100 V e poi staccato dal generatore: la carica Q = C·V = 10^-6 C", "10^-6", 10e-9 * 100},
      {"V = Q / C = 10^-6 / 5·10^-9 = 200 V.", "200", 1e-6 / 5e-9},
      {"lo stesso. L'energia passa da ½·Q·V = 5·10^-5 J a 10^-4 J", "5·10^-5", 0.5 * 1e-6 * 100},
      {"lo stesso. L'energia passa da ½·Q·V = 5·10^-5 J a 10^-4 J", "10^-4", 0.5 * 1e-6 * 200},
      {"serie 1/C = 1/10 + 1/40 = 5/40, cioè C = 8 µF, meno del minore.", "8",
       1 / (1 / 10.0 + 1 / 40.0)},
      {"Collegati in parallelo a 12 V, portano Q1 = 120 µC e Q2 = 480 µC,", "120", 10 * 12},
      {"Collegati in parallelo a 12 V, portano Q1 = 120 µC e Q2 = 480 µC,", "480", 40 * 12},
      {"in tutto 600 µC = 50 µF · 12 V.", "600", 50 * 12},
      {"u = ½ · 8.854·10^-12 · 500000² = 1.107 J/m^3.", "1.107", u3},
      {"U = u·S·d = 1.107 · 2·10^-5 = 2.214·10^-5 J, proprio quanto dà", "2.214·10^-5",
       u3 * 0.02 * 0.001},
      {"½·C·V² = ½ · 1.771·10^-10 · 500² = 2.214·10^-5 J.", "2.214·10^-5", 0.5 * c3 * 250000},
      {"u = ½ · 8.854·10^-12 · (3·10^6)² = 39.84 J/m^3, poca cosa.", "39.84", 0.5 * eps0 * 9e12},
      {"1.114·10^-11 F = 11.14 pF. Con la carica di 10 nC il potenziale è", "1.114·10^-11",
       0.10 / k},
      {"V = Q / C = 10^-8 / 1.114·10^-11 = 898 V.", "898", 1e-8 / (0.10 / k)},
      {"7.09·10^-4 F: il farad è proprio un'unità enorme.", "7.09·10^-4", 6.37e6 / k},
      {"tutto 12 nC. Da Q1 / Q2 = R1 / R2 = 5:  Q1 = 10 nC e Q2 = 2 nC.", "10",
       12 * 0.10 / (0.10 + 0.02)},
      {"tutto 12 nC. Da Q1 / Q2 = R1 / R2 = 5:  Q1 = 10 nC e Q2 = 2 nC.", "2",
       12 * 0.02 / (0.10 + 0.02)},
      {"Il potenziale comune è V = 8.98·10^9 · 10^-8 / 0.10 = 898 V.", "898", k * 1e-8 / 0.10},
      {"  E1 = 8.98·10^9 · 10^-8 / 0.10² = 8980 N/C", "8980", k * 1e-8 / 0.01},
      {"  E2 = 8.98·10^9 · 2·10^-9 / 0.02² = 44900 N/C, cinque volte E1.", "44900",
       k * 2e-9 / 0.0004},
      {"La carica si addensa dove il raggio è piccolo: σ2 = 5·σ1.", "5",
       (2e-9 / (0.02 * 0.02)) / (10e-9 / (0.10 * 0.10))},
      {"Dopo il tempo τ il condensatore ha il 63% della carica finale,", "63",
       100 * (1 - std::exp(-1.0))},
      {"dopo 5·τ il 99.3%: è praticamente carico.", "99.3", 100 * (1 - std::exp(-5.0))},
      {"Dopo τ resta il 37% della carica, dopo 5·τ meno dell'1%.", "37", 100 * std::exp(-1.0)},
      {"Esempio 11. R = 10 kΩ, C = 200 µF: τ = R·C = 10^4 · 2·10^-4 = 2 s.", "2", 1e4 * 200e-6},
      {"300 · (1 - exp(-1)) = 189.6 V, dopo 10 s a 298 V.", "189.6", 300 * (1 - std::exp(-1.0))},
      {"300 · (1 - exp(-1)) = 189.6 V, dopo 10 s a 298 V.", "298", 300 * (1 - std::exp(-5.0))},
      {"iniziale è 300 / 10^4 = 0.03 A = 30 mA.", "0.03", 300 / 1e4},
      {"τ = 5 · 200·10^-6 = 10^-3 s = 1 ms.", "10^-3", 5 * 200e-6},
      {"millesimo di secondo, con la corrente iniziale 300 / 5 = 60 A:", "60", 300 / 5.0},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST(CourseTextNumbers, TheWorkedExamplesOfElectronBeams) {
  // The electron's speed after 2000 V, from e·V = ½·m·v²: 2.652e7 m/s. It is the classical
  // formula, as in the text, and the time between the plates depends on it.
  const double v2000 = std::sqrt(2 * e * 2000 / me);
  // The acceleration between plates 1 cm apart at 100 V, and the time to cross 3 cm of them.
  // Together they give ½·a·t² = 1.125e-3 m, which a later row reaches again from the voltages
  // alone, without e or the mass.
  const double a = e * 100 / (me * 0.01), t = 0.03 / v2000;
  // The relativistic factor after 15000 V is 1 plus the kinetic energy over the rest energy m·c²:
  // 2.403e-15 / 8.188e-14 = 0.0294, so 1.0294.
  const double gamma15 = 1 + e * 15000 / (me * 2.998e8 * 2.998e8);
  // The true speed follows from the factor as c·√(1 - 1/γ²), about 7.108e7 m/s. The classical
  // formula gives 7.264e7, which is 2.2% more: that is the error the text rounds to 2%.
  const double v15_rel = 2.998e8 * std::sqrt(1 - 1 / (gamma15 * gamma15));
  // The same for 5000 V, where the factor is about 1.0098 and the classical speed is some 0.7% too
  // high.
  const double gamma5 = 1 + e * 5000 / (me * 2.998e8 * 2.998e8);
  const double v5_rel = 2.998e8 * std::sqrt(1 - 1 / (gamma5 * gamma5));
  // The text writes 41 937 km/s with a blank between the thousands, which Parse does not read as
  // one number. That row takes the "41" alone and compares it with 41.937 thousand km/s, which is
  // why it allows a whole unit.
  const Case cases[] = {
      {"v = √(2 · 1.6022·10^-19 · 5000 / 9.11·10^-31) = 4.194·10^7 m/s", "4.194·10^7",
       std::sqrt(2 * e * 5000 / me)},
      {"cioè circa 41 937 km/s (per i km/s dividi per 1000).", "41",
       std::sqrt(2 * e * 5000 / me) / 1e6, 1},
      {"0.5%: a 5000 V circa lo 0.7%; a 15 kV, tensione tipica dei tubi", "0.7",
       100 * (std::sqrt(2 * e * 5000 / me) / v5_rel - 1)},
      {"dei monitor (e quella del test finale), circa il 2%.", "2",
       100 * (std::sqrt(2 * e * 15000 / me) / v15_rel - 1), 0.5},
      {"Vd = 100 V. La velocità è v = √(2·e·Va / m) = 2.652·10^7 m/s, il", "2.652·10^7", v2000},
      {"tempo tra le placchette t = 0.03 / 2.652·10^7 = 1.131·10^-9 s,", "1.131·10^-9", t},
      {"l'accelerazione a = e·Vd / (m·d) = 1.759·10^15 m/s², e all'uscita", "1.759·10^15", a},
      {"y1 = ½·a·t² = 1.125·10^-3 m. La formula y1 = Vd·l² / (4·d·Va)", "1.125·10^-3",
       0.5 * a * t * t},
      {"dà lo stesso:  100 · 0.03² / (4 · 0.01 · 2000) = 1.125·10^-3 m.", "1.125·10^-3",
       100 * 0.03 * 0.03 / (4 * 0.01 * 2000)},
      {"  = 0.075 · 0.135 = 0.010125 m, circa 1 cm.", "0.010125",
       100 * 0.03 / (2 * 0.01 * 2000) * (0.015 + 0.12)},
      {"   = 0.6 / 0.0075 = 80 V", "80", 2 * 0.01 * 5000 * 0.006 / (0.05 * (0.025 + 0.125))},
      {"e·Va = 2000 eV = 2000 · 1.6022·10^-19 J = 3.204·10^-16 J.", "3.204·10^-16", 2000 * e},
      {"secondo colpivano lo schermo 6.24·10^15 elettroni.", "6.24·10^15", 1e-3 / e},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST(CourseTextNumbers, TheWorkedExamplesOfCurrentAndOhmsLaws) {
  // The drift speed is the current divided by the carrier density, the charge of one carrier and
  // the section: 2 / (8.5e28 · 1.6022e-19 · 1.5e-6) = 9.79e-5 m/s. The section of 1.5 mm² has to
  // be in square metres here.
  const double drift = 2 / (8.5e28 * e * 1.5e-6);
  // The decimal points in the formulas matter: 12 / 48 in integers would be 0, while 12 / 48.0 is
  // the 0.25 wanted. The circuit with two sources is solved for the voltage of its node, (15/1 +
  // 9/3) / (1/1 + 1/3 + 1/6) = 18 / 1.5 = 12 V, the same as the 108 / 9 of the text.
  const Case cases[] = {
      // 8: current.
      {"t = 20 ms = 0.020 s, quindi I = 0.06 / 0.020 = 3 A.", "3", 0.06 / 0.020},
      {"corrente di 2 A in 10 minuti (600 s) trasporta 1200 C.", "1200", 2 * 600.0},
      {"= 3.121·10^18 elettroni. Eppure gli elettroni avanzano lentissimi,", "3.121·10^18",
       0.5 / e},
      {"v = 2 / (8.5·10^28 · 1.6022·10^-19 · 1.5·10^-6) = 9.79·10^-5 m/s", "9.79·10^-5", drift},
      {"elettrone impiega 1 / 9.79·10^-5 = 1.02·10^4 s, quasi tre ore.", "1.02·10^4", 1 / 9.79e-5},
      {"ciclo la tensione oscilla tra +325 V e -325 V (325 = 230·√2).", "325",
       230 * std::sqrt(2.0)},
      {"Esempio 5. Con f = 50 Hz il periodo è T = 1 / 50 = 0.02 s = 20 ms;", "0.02", 1 / 50.0},
      {"Q = I·t = 0.2 · 5 · 3600 = 3600 C, cioè 1 A·h (amperora): la", "3600", 0.2 * 5 * 3600},
      // 9: Ohm's laws, resistivity, temperature, emf.
      {"Esempio 1. V = 12 V ai capi di R = 48 Ω: I = 12 / 48 = 0.25 A.", "0.25", 12 / 48.0},
      {"R = 0.0178 · 100 / 2.5 = 0.712 Ω", "0.712", 0.0178 * 100 / 2.5},
      {"R = 0.712 · (1 + 0.0039 · (70 - 20)) = 0.712 · 1.195 = 0.8508 Ω,", "1.195",
       1 + 0.0039 * 50},
      {"R = 0.712 · (1 + 0.0039 · (70 - 20)) = 0.712 · 1.195 = 0.8508 Ω,", "0.8508",
       0.712 * (1 + 0.0039 * 50)},
      {"quasi il 20% in più.", "20", 100 * 0.0039 * 50, 1},
      {"R = 40 · (1 + 0.0045 · (2500 - 20)) = 486.4 Ω, dodici volte di", "486.4",
       40 * (1 + 0.0045 * 2480)},
      {"44 Ω?  Dalla seconda legge:  l = R·S / p = 44 · 0.5 / 1.1 = 20 m.", "20", 44 * 0.5 / 1.1},
      {"I = V / R = 230 / 44 = 5.227 A: è la resistenza di una stufetta.", "5.227", 230 / 44.0},
      {"l = 44 · 0.25 / 1.1 = 10 m.", "10", 44 * 0.25 / 1.1},
      {"La corrente è I = 9 / (16.5 + 1.5) = 0.5 A e la tensione ai poli", "0.5", 9 / (16.5 + 1.5)},
      {"V = 9 - 1.5 · 0.5 = 8.25 V: la pila «perde» 0.75 V al suo", "8.25", 9 - 1.5 * 0.5},
      {"V = 9 - 1.5 · 0.5 = 8.25 V: la pila «perde» 0.75 V al suo", "0.75", 1.5 * 0.5},
      {"interno. Verifica: R·I = 16.5 · 0.5 = 8.25 V.", "8.25", 16.5 * 0.5},
      {"massima I = fem / r = 9 / 1.5 = 6 A, e la tensione ai poli scende", "6", 9 / 1.5},
      {"0.5 V per 5 A in più, quindi r = 0.5 / 5 = 0.1 Ω e", "0.1", (12.0 - 11.5) / (6 - 1)},
      {"fem = 12.0 + 0.1 · 1 = 12.1 V.", "12.1", 12.0 + 0.1 * 1},
      {"Il rapporto V / I vale sempre 20: il conduttore è ohmico, con", "20", 8.0 / 0.40},
      {"conduttore si è scaldato: R = 6.0 / 0.25 = 24 Ω.", "24", 6.0 / 0.25},
      {"sezione 10 mm², ha la resistenza R = 0.0178 · 2000 / 10 = 3.56 Ω.", "3.56",
       0.0178 * 2000 / 10},
      {"Se porta 20 A, su di essa cadono R·I = 3.56 · 20 = 71.2 V: per", "71.2",
       0.0178 * 2000 / 10 * 20},
      {"R = 1.1·10^-6 · 5 / 2·10^-7 = 27.5 Ω; con le unità tecniche,", "27.5", 1.1e-6 * 5 / 2e-7},
      {"R = 1.1 · 5 / 0.2 = 27.5 Ω.", "27.5", 1.1 * 5 / 0.2},
      // 10: series, parallel, Kirchhoff.
      {"Req = 100 Ω, I = V / Req = 50 / 100 = 0.5 A,", "0.5", 50 / (30.0 + 70)},
      {"V1 = 30 · 0.5 = 15 V, V2 = 70 · 0.5 = 35 V (e 15 + 35 = 50 V).", "15", 30 * 0.5},
      {"V1 = 30 · 0.5 = 15 V, V2 = 70 · 0.5 = 35 V (e 15 + 35 = 50 V).", "35", 70 * 0.5},
      {"Req = 30·60 / 90 = 20 Ω, I1 = 120/30 = 4 A, I2 = 120/60 = 2 A,", "20",
       30.0 * 60 / (30 + 60)},
      {"Req = 30·60 / 90 = 20 Ω, I1 = 120/30 = 4 A, I2 = 120/60 = 2 A,", "4", 120 / 30.0},
      {"Req = 30·60 / 90 = 20 Ω, I1 = 120/30 = 4 A, I2 = 120/60 = 2 A,", "2", 120 / 60.0},
      {"I = I1 + I2 = 6 A, proprio come V / Req = 120 / 20.", "6", 120 / 20.0},
      {"V = R2·I2 = 40 · 3 = 120 V, quindi I1 = V / R1 = 120 / 60 = 2 A.", "120", 40 * 3.0},
      {"V = R2·I2 = 40 · 3 = 120 V, quindi I1 = V / R1 = 120 / 60 = 2 A.", "2", 40 * 3.0 / 60},
      {"I = 200 / 100 = 2 A e la cdt su R1 è V1 = 20 · 2 = 40 V.", "40", 20 * 200 / 100.0},
      {"I = 200 / 100 = 2 A e la cdt su R1 è V1 = 20 · 2 = 40 V.", "2", 200 / (20.0 + 80)},
      {"quello di R3. Il parallelo vale 3·6 / 9 = 2 Ω, Req = 2 + 2 = 4 Ω,", "4", 2 + 3.0 * 6 / 9},
      {"e la corrente del generatore è I = 12 / 4 = 3 A. Su R1 cadono", "3", 12 / 4.0},
      {"R1·I = 6 V, sul parallelo restano 6 V: I2 = 6 / 3 = 2 A e", "2", (12 - 2 * 3.0) / 3},
      {"I3 = 6 / 6 = 1 A.  Nodi: I = I2 + I3, infatti 3 A = 2 A + 1 A.", "1", (12 - 2 * 3.0) / 6},
      {"90 - 6·V + 18 - 2·V = V, cioè V = 108 / 9 = 12 V.", "12",
       (15 / 1.0 + 9 / 3.0) / (1 / 1.0 + 1 / 3.0 + 1 / 6.0)},
      {"Quindi I1 = 3 A, I2 = (9 - 12) / 3 = -1 A e in R passano 2 A.", "-1", (9 - 12.0) / 3},
      {"Quindi I1 = 3 A, I2 = (9 - 12) / 3 = -1 A e in R passano 2 A.", "2", 12 / 6.0},
      {"Esempio 7. Tre resistenze da 60 Ω in parallelo: Req = 20 Ω.", "20", 60 / 3.0},
      {"30·60 / 90 = 20 Ω, la serie Req = 10 + 20 = 30 Ω, e la corrente", "30",
       10 + 30.0 * 60 / 90},
      {"totale è I = 90 / 30 = 3 A. Su R1 cadono 30 V e sul parallelo", "3", 90 / 30.0},
      {"60 V: I2 = 60 / 30 = 2 A e I3 = 60 / 60 = 1 A (2 + 1 = 3 A).", "2", (90 - 30.0) / 30},
      // 11: power.
      {"Esempio 1. Una stufa a 230 V assorbe 8 A: P = 230 · 8 = 1840 W.", "1840", 230 * 8.0},
      {"In serie: Req = 50 Ω, P = 120² / 50 = 288 W.", "288", 120.0 * 120 / 50},
      {"In parallelo: Req = 12 Ω, P = 120² / 12 = 1200 W.", "12", 20.0 * 30 / 50},
      {"In parallelo: Req = 12 Ω, P = 120² / 12 = 1200 W.", "1200", 120.0 * 120 / 12},
      {"In parallelo è la somma di 120²/20 = 720 W e 120²/30 = 480 W.", "720", 120.0 * 120 / 20},
      {"L = 80 · 9.81 · 6 = 4708.8 J, P = 100 · 12 = 1200 W e", "4708.8", 80 * g * 6},
      {"t = 4708.8 / 1200 = 3.924 s. Un motore reale impiega più tempo.", "3.924",
       80 * g * 6 / 1200},
      {"900 W. Per sollevare 80 kg all'altezza di 6 m (L = 4708.8 J)", "900", 0.75 * 1200},
      {"impiega t = 4708.8 / 900 = 5.232 s; il resto dell'energia,", "5.232", 80 * g * 6 / 900},
      {"1200 · 5.232 - 4708.8 = 1569.6 J, diventa calore.", "1569.6",
       1200 * (80 * g * 6 / 900) - 80 * g * 6},
      {"300000 J, quindi il rendimento è 255000 / 300000 = 0.85 = 85%.", "0.85",
       255000 / (2000 * 150.0)},
      {"totale 0.5 Ω. A 230 V la corrente è I = 10000 / 230 = 43.48 A e", "43.48", 10000 / 230.0},
      {"nei fili si perdono 0.5 · 43.48² = 945 W, quasi un decimo.", "945",
       0.5 * (10000 / 230.0) * (10000 / 230.0)},
      {"perdita diecimila volte minore: 0.5 · 0.4348² = 0.0945 W.", "0.0945",
       0.5 * (10000 / 23000.0) * (10000 / 23000.0)},
      {"resistenza R = V² / P = 230² / 60 = 881.7 Ω ciascuna.", "881.7", 230.0 * 230 / 60},
      {"P = 115² / 881.7 = 15 W, un quarto: le due insieme fanno 30 W,", "15",
       115.0 * 115 / (230.0 * 230 / 60)},
      {"1 kWh = 1000 W · 3600 s = 3.6·10^6 J (vedi il #chilowattora#).", "3.6·10^6", 1000 * 3600.0},
      {"Esempio 8. Un forno da 2 kW acceso per 30 minuti consuma 1 kWh.", "1", 2 * 0.5},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// Short examples from many topics, so the rows share no precomputed values and each can be read
// alone.
TEST(CourseTextNumbers, TheWorkedExamplesOfTheCards) {
  // Two rows show what rounding the constant k to 9e9 costs: 9 / 8.98 is 0.2% too large, which
  // turns 50000 N/C into 50111. The square "more than 10 km" on a side measures 10.63 km, further
  // from 10 than half a unit, so its row allows a whole one.
  const Case cases[] = {
      {"                              = 179.6·10^-3 = 0.1796", "0.1796", k * 4e-6 * 5e-6},
      {"(1.6022 / 9.11)·10^(-19+31) = 0.17587·10^12 = 1.7587·10^11", "1.7587·10^11", e / me},
      {"Esempi:  (2·10^-6) · (3·10^-6) = 6·10^-12", "6·10^-12", 2e-6 * 3e-6},
      {"1 mC = 10^-3 C, quindi 4.0·10^-4 C = 0.4 mC.", "0.4", 4.0e-4 / 1e-3},
      {"ognuna ha +4 nC. Con un filo di nylon", "4", 8 / 2.0},
      {"Esempio 1. Un'area di 50 cm² è 50 · 10^-4 = 5·10^-3 m².", "5·10^-3", 50 * 1e-4},
      {"r = 0.125 m e r² = 0.015625 m², non 156.25.", "0.015625", 0.125 * 0.125},
      {"vale √(36 + 64) = √100 = 10 N; forma con la forza di 8 N", "10", std::hypot(6.0, 8.0)},
      {"l'angolo α con tan α = 6 / 8 = 0.75, cioè α = 36.9°.", "36.9", std::atan(0.75) * 180 / pi},
      {"componenti  Fx = 10·cos 30° = 8.660 N  e  Fy = 10·sin 30° = 5 N.", "8.660",
       10 * std::cos(pi / 6)},
      {"componenti  Fx = 10·cos 30° = 8.660 N  e  Fy = 10·sin 30° = 5 N.", "5",
       10 * std::sin(pi / 6)},
      {"L = 50 · 9.81 · 4 = 1962 J.", "1962", 50 * g * 4},
      {"½ · 2 · 3² = 9 J. Se una forza compie su di esso altri 16 J,", "9", 0.5 * 2 * 9},
      {"l'energia cinetica diventa 25 J e la velocità √(2·25/2) = 5 m/s.", "5",
       std::sqrt(2 * 25 / 2.0)},
      {"altezza. Cade in t = √(2·h / g) = √(2 · 5 / 9.81) = 1.010 s e in", "1.010",
       std::sqrt(2 * 5 / g)},
      {"quel tempo avanza di 10 · 1.010 = 10.10 m.", "10.10", 10 * std::sqrt(2 * 5 / g), 1},
      {"½ · 10^15 · (10^-9)² = 5·10^-4 m = 0.5 mm.", "5·10^-4", 0.5 * 1e15 * 1e-18},
      {"e / m = 1.6022·10^-19 / 9.11·10^-31 = 1.759·10^11 C/kg,", "1.759·10^11", e / me},
      {"massa mp / m = 1.673·10^-27 / 9.11·10^-31 = 1836 volte maggiore.", "1836", mp / me, 1},
      {"grandi dello 0.2% e nel test finale possono risultare sbagliati.", "0.2",
       100 * (9e9 / k - 1)},
      {"(1 / 1.6022·10^-19 = 6.24·10^18).", "6.24·10^18", 1 / e},
      {"respingerebbero con F = 8.98·10^9 · 1 · 1 / 1000² = 8980 N, il", "8980", k / 1e6},
      {"dare 50 A per un'ora, cioè la carica Q = 50 · 3600 = 180000 C.", "180000", 50 * 3600.0},
      {"L = q·V = 2 · 12 = 24 J.", "24", 2 * 12.0},
      {"15000 · 1.6022·10^-19 = 2.403·10^-15 J.", "2.403·10^-15", 15000 * e},
      {"la carica totale è Q = 3 · 20 · 3600 = 216000 C.", "216000", 3 * 20 * 3600.0},
      {"attraversa la carica Q = 0.020 · 60 = 1.2 C, cioè circa", "1.2", 0.020 * 60},
      {"7.5·10^18 elettroni.", "7.5·10^18", 1.2 / e},
      {"I = 9 / 4700 = 1.915·10^-3 A, circa 1.9 mA.", "1.915·10^-3", 9 / 4700.0},
      {"50 kΩ, passerebbero 230 / 50000 = 4.6 mA, una corrente che si", "4.6", 1e3 * 230 / 50000},
      {"1 mm di distanza, ha C = 8.854·10^-12 · 1 / 0.001 = 8.85·10^-9 F.", "8.85·10^-9",
       eps0 / 0.001},
      {"carica Q = 2.2·10^-6 · 5 = 1.1·10^-5 C = 11 µC.", "1.1·10^-5", 2.2e-6 * 5},
      {"S = C·d / ε0 = 1 · 0.001 / 8.854·10^-12 = 1.13·10^8 m²,", "1.13·10^8", 0.001 / eps0},
      {"un quadrato di più di 10 km di lato", "10", std::sqrt(0.001 / eps0) / 1000, 1},
      {"Esempio 1. Una lampadina da 10 W accesa 100 ore consuma 1 kWh.", "1", 10 * 100 / 1000.0},
      {"2 kW · 3 h = 6 kWh. Se un kWh costa 0.25 euro, la spesa è", "6", 2 * 3.0},
      {"6 · 0.25 = 1.50 euro.", "1.50", 6 * 0.25},
      {"e notte: in un anno consuma 1 W · 8760 h = 8.76 kWh.", "8.76", 1 * 8760 / 1000.0},
      {"(εr = 6), diventa da 6 · 2 = 12 nF.", "12", 6 * 2.0},
      {"R = 0.10 · 10 / 1 = 1 Ω; uno di rame uguale R = 0.178 Ω.", "0.178", 0.0178 * 10 / 1},
      {"S = p·l / R = 0.028 · 100 / 1 = 2.8 mm².", "2.8", 0.028 * 100 / 1},
      {"0.0178 Ω·mm²/m = 0.0178·10^-6 Ω·m = 1.78·10^-8 Ω·m.", "1.78·10^-8", 0.0178e-6},
      {"4 A e un'altra, che vale quindi 5 + 2 - 4 = 3 A.", "3", 5 + 2 - 4.0},
      {"4.5 - 1.5 - 2 = 1 V.", "1", 4.5 - 1.5 - 2},
      {"l'amperometro in serie 0.12 A: R = 6 / 0.12 = 50 Ω.", "50", 6 / 0.12},
      {"a 10 V, assorbe solo I = 10 / 10^7 = 10^-6 A = 1 µA: disturba", "10^-6", 10 / 1e7},
      {"9·10^9 un campo di 50000 N/C diventerebbe 50111 N/C, sbagliato.", "50111", 50000 * 9e9 / k},
  };
  // A failing row has no number in the output. It is found by its quote, which CheckCases prints
  // with the failure, so the quotes should stay long enough to be told apart.
  CheckCases(std::begin(cases), std::end(cases));
}

}  // namespace
