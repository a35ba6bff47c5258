// Resistors and a generator: two in series, two in parallel, or R1 in
// series with R2 and R3 in parallel; or the generator driving an ideal
// motor that lifts a mass.
//
// Physics. The generator has the electromotive force fem and the internal
// resistance r: with the current I, its terminals keep V = fem - r I, and
// the circuit of equivalent resistance Req takes I = fem / (Req + r).
// In series the same current flows through both resistors:
// Req = R1 + R2, I = I1 = I2, and the voltage divides, V1 = R1 I,
// V2 = R2 I, V = V1 + V2. In parallel both resistors have the terminals'
// voltage: 1 / Req = 1 / R1 + 1 / R2, I1 = V / R1, I2 = V / R2, and the
// current divides, I = I1 + I2. In the mixed circuit R1 carries the whole
// current (I1 = I) and R2, R3 share what is left of the voltage:
// Req = R1 + R2 R3 / (R2 + R3), V1 = R1 I, V2 = V3 = V - V1,
// I2 = V2 / R2, I3 = V3 / R3, I = I2 + I3. Each resistor takes the power
// P = V I = R I^2 = V^2 / R; the circuit takes P = V I, the generator
// gives fem I and loses r I^2 inside; in a time t the circuit takes the
// energy E = P t (in J, and in kWh: 1 kWh = 3.6e6 J).
// Instead of the generator's fem a known current may be given (the total
// one, or the one through one resistor); the voltages follow from it, and
// the fem is V + r I.
// The ideal motor turns all the power P = V I it takes into work: lifting
// the mass m by the height h takes the work L = m g h, hence the time
// t = m g h / (V I), at the steady speed v = P / (m g). Its current is set
// by the student (an ideal motor takes what its load asks), V follows from
// the fem as above.
//
// How a view uses it. Params hold the student's circuit, within the
// k...Range limits (the view's parameters are built from them); Solve()
// gives every readout at once in Readings, the checks V1 + V2 and I1 + I2
// among them, and says when a known current needs more than the generator
// gives. For the moving charges, keep a ChargeFlow and call StepCharges()
// each frame: the charges in the main line and in each branch advance with
// speeds that follow the currents.
// SweepR2() fills the experiment's table.
#pragma once

#include <array>
#include <cstdint>

#include "course/modules/simkit/physics.h"

namespace s7 {

// The student's ranges and steps, the one place they are written.
struct Range {
  double min;
  double max;
  double step;  // what one press of a stepping key changes
  bool Holds(double value) const { return value >= min && value <= max; }
};

inline constexpr Range kResistanceRange_ohm = {1.0, 1000.0, 1.0};
inline constexpr Range kInternalResistanceRange_ohm = {0.0, 100.0, 0.1};
inline constexpr Range kVoltageRange_V = {0.0, 250.0, 1.0};
inline constexpr Range kKnownCurrentRange_A = {0.0, 20.0, 0.01};
inline constexpr Range kTimeRange_s = {0.0, 1e7, 60.0};  // a minute a step
inline constexpr Range kMotorCurrentRange_A = {0.0, 100.0, 0.1};
inline constexpr Range kMassRange_kg = {0.1, 10000.0, 1.0};
inline constexpr Range kHeightRange_m = {0.1, 1000.0, 1.0};
inline constexpr double kJoulesPerKWh = 3.6e6;

// F5 goes round them in this order.
enum class Connection : std::uint8_t { kSeries, kParallel, kMixed, kMotor };
enum class Source : std::uint8_t { kVoltage, kKnownCurrent };
// Whose current is known: the generator's, or one resistor's.
enum class Branch : std::uint8_t { kTotal, kR1, kR2, kR3 };

// The default circuit is the final test's first one on resistors: 10 and
// 40 ohm in series at 100 V, from an ideal generator. The motor's defaults
// are the course text's worked example (100 V, 12 A, 80 kg lifted by 6 m).
struct Params {
  Connection connection = Connection::kSeries;
  double r1_ohm = 10.0;
  double r2_ohm = 40.0;
  double r3_ohm = 60.0;  // the mixed circuit's third resistor
  Source source = Source::kVoltage;
  double voltage_V = 100.0;  // the generator's fem
  double internal_ohm = 0.0;
  Branch known_branch = Branch::kR1;
  double known_current_A = 2.0;
  double time_s = 3600.0;          // for the energy E = P t
  double wanted_energy_J = 3.6e6;  // for the time it takes to deliver
  double motor_current_A = 12.0;
  double mass_kg = 80.0;
  double height_m = 6.0;
};

struct Readings {
  double req_ohm = 0.0;          // the load as the generator sees it (the motor: V / I)
  double fem_V = 0.0;            // the generator's: set, or found from the known current
  double voltage_V = 0.0;        // at the generator's terminals, V = fem - r I
  double internal_drop_V = 0.0;  // r I
  double current_A = 0.0;        // the generator's
  double i1_A = 0.0, i2_A = 0.0, i3_A = 0.0;
  double v1_V = 0.0, v2_V = 0.0, v3_V = 0.0;
  double p1_W = 0.0, p2_W = 0.0, p3_W = 0.0;
  double power_W = 0.0;            // what the circuit takes, V I
  double generator_power_W = 0.0;  // what the generator gives, fem I
  double internal_loss_W = 0.0;    // r I^2, heat inside the generator
  double energy_J = 0.0;
  double energy_kWh = 0.0;
  // The time for the wanted energy, E / P; none when no power flows.
  bool has_time_for_energy = false;
  double time_for_energy_s = 0.0;
  // The checks shown on the screen: V1 + V2 (in series and in the mixed
  // circuit equal to V) and I1 + I2 (in parallel equal to I; in the mixed
  // circuit it is I2 + I3, equal to I1 = I).
  double v_sum_V = 0.0;
  double i_sum_A = 0.0;
  // A known current that needs an fem beyond the generator's range.
  bool voltage_beyond_generator = false;
  // The motor: more current than the generator can drive through its own
  // resistance (the terminals' voltage would be below zero).
  bool motor_beyond_generator = false;
  // The motor's lift: the work m g h, the time it takes and the speed.
  double lift_work_J = 0.0;
  bool has_lift_time = false;
  double lift_time_s = 0.0;
  double lift_speed_m_s = 0.0;
};

// The resistors' equivalent resistance (the motor has none of its own:
// 0 there).
double EquivalentResistance_ohm(Connection connection, double r1_ohm, double r2_ohm,
                                double r3_ohm = 0.0);
Readings Solve(const Params& params);

// How high the motor has lifted the mass after t seconds: v t, up to h.
double LiftedHeight_m(const Params& params, const Readings& readings, double t_s);

// --- The moving charges ---

// Speeds as fractions of the view's full speed: a current of
// kFullSpeedCurrent_A or more in the main line moves its charges at full
// speed, a smaller one in proportion; each branch of the parallel (R1 and
// R2; in the mixed circuit R2 and R3) moves in proportion to its share of
// the main line's speed, so that the split of the current shows as a split
// of the speed.
inline constexpr double kFullSpeedCurrent_A = 1.0;
struct ChargeSpeeds {
  double main = 0.0;
  double branch1 = 0.0;
  double branch2 = 0.0;
};
ChargeSpeeds SpeedsOf(const Readings& readings, Connection connection = Connection::kSeries);

// Where the drawn charges stand on each path, as the fraction 0 <= f < 1 of
// one spacing between charges; the view puts its charges at
// (k + phase) * spacing along each wire.
struct ChargeFlow {
  double main = 0.0;
  double branch1 = 0.0;
  double branch2 = 0.0;
};
// At full speed the charges advance this many spacings per second.
inline constexpr double kSpacingsPerSecondAtFullSpeed = 2.0;
void StepCharges(ChargeFlow& flow, const Readings& readings, double dt_s,
                 Connection connection = Connection::kSeries);

// --- The experiment ---

inline constexpr int kSweepRows = 15;
struct SweepRow {
  double r2_ohm;
  double req_ohm;
  double current_A;  // the generator's, at the params' source
};
// R2 from one step to 15 steps, the step a round value (1, 2 or 5 times a
// power of ten) of at least a third of R1, at most 50 ohm so that every R2
// stays inside the range; the rest from the params.
std::array<SweepRow, kSweepRows> SweepR2(const Params& params);

}  // namespace s7
