// Two resistors and a generator, in series or in parallel.
//
// Physics. In series the same current flows through both resistors:
// Req = R1 + R2, I = I1 = I2 = V / Req, and the voltage divides,
// V1 = R1 I, V2 = R2 I, V = V1 + V2. In parallel both resistors have the
// generator's voltage: 1 / Req = 1 / R1 + 1 / R2, I1 = V / R1, I2 = V / R2,
// and the current divides, I = I1 + I2. Each resistor takes the power
// P = V I = R I^2 = V^2 / R; the total P1 + P2 = V I, and in a time t the
// circuit takes the energy E = P t (in J, and in kWh: 1 kWh = 3.6e6 J).
// Instead of the generator's voltage a known current may be given (the
// total one, or the one through R1 or R2); the voltage follows from it.
//
// How a view uses it. Params hold the student's circuit (checked against
// the k...Range limits); Solve() gives every readout at once in Readings,
// the checks V1 + V2 and I1 + I2 among them, and says when a known current
// needs more than the generator gives. For the moving charges, keep a
// ChargeFlow and call StepCharges() each frame: the charges in the main
// line and in each branch advance with speeds that follow the currents.
// SweepR2() fills the experiment's table.
#pragma once

#include <array>
#include <cstdint>

namespace s7 {

struct Range {
  double min;
  double max;
  double step;  // the smallest change a student can make
  bool Holds(double value) const { return value >= min && value <= max; }
};

inline constexpr Range kResistanceRange_ohm = {1.0, 1000.0, 1.0};
inline constexpr Range kVoltageRange_V = {0.0, 250.0, 1.0};
inline constexpr Range kKnownCurrentRange_A = {0.0, 20.0, 0.01};
inline constexpr Range kTimeRange_s = {0.0, 1e7, 1.0};
inline constexpr double kJoulesPerKWh = 3.6e6;

enum class Connection : std::uint8_t { kSeries, kParallel };
enum class Source : std::uint8_t { kVoltage, kKnownCurrent };
enum class Branch : std::uint8_t { kTotal, kR1, kR2 };  // whose current is known

// The default circuit is the final test's first one on resistors: 10 and
// 40 ohm in series at 100 V.
struct Params {
  Connection connection = Connection::kSeries;
  double r1_ohm = 10.0;
  double r2_ohm = 40.0;
  Source source = Source::kVoltage;
  double voltage_V = 100.0;
  Branch known_branch = Branch::kR1;
  double known_current_A = 2.0;
  double time_s = 3600.0;          // for the energy E = P t
  double wanted_energy_J = 3.6e6;  // for the time it takes to deliver
};

// Whether every value lies inside its range.
bool ParamsValid(const Params& params);

struct Readings {
  double req_ohm = 0.0;
  double voltage_V = 0.0;  // the generator's: set, or found from the known current
  double current_A = 0.0;  // the generator's
  double i1_A = 0.0, i2_A = 0.0;
  double v1_V = 0.0, v2_V = 0.0;
  double p1_W = 0.0, p2_W = 0.0;
  double power_W = 0.0;  // the generator's, V I
  double energy_J = 0.0;
  double energy_kWh = 0.0;
  // The time for the wanted energy, E / P; none when no power flows.
  bool has_time_for_energy = false;
  double time_for_energy_s = 0.0;
  // The checks shown on the screen: V1 + V2 (in series equal to V) and
  // I1 + I2 (in parallel equal to I).
  double v_sum_V = 0.0;
  double i_sum_A = 0.0;
  // A known current that needs a voltage beyond the generator's range.
  bool voltage_beyond_generator = false;
};

double EquivalentResistance_ohm(Connection connection, double r1_ohm, double r2_ohm);
Readings Solve(const Params& params);

// --- The moving charges ---

// Speeds as fractions of the view's full speed: a current of
// kFullSpeedCurrent_A or more in the main line moves its charges at full
// speed, a smaller one in proportion; each branch moves in proportion to its
// share of the main line's speed, so that the split of the current in
// parallel shows as a split of the speed.
inline constexpr double kFullSpeedCurrent_A = 1.0;
struct ChargeSpeeds {
  double main = 0.0;
  double branch1 = 0.0;
  double branch2 = 0.0;
};
ChargeSpeeds SpeedsOf(const Readings& readings);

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
void StepCharges(ChargeFlow& flow, const Readings& readings, double dt_s);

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
