// The two-resistor circuit; see model.h for the formulas.
#include "course/modules/s7/model.h"

#include <cmath>

namespace s7 {

bool ParamsValid(const Params& p) {
  // Only the chosen source's value is checked, because Solve() does not read the other one.
  const bool source_ok = p.source == Source::kVoltage
                             ? kVoltageRange_V.Holds(p.voltage_V)
                             : kKnownCurrentRange_A.Holds(p.known_current_A);
  // A NaN fails these comparisons too, and the 1 ohm minimum keeps the divisors in Solve() above
  // zero.
  return kResistanceRange_ohm.Holds(p.r1_ohm) && kResistanceRange_ohm.Holds(p.r2_ohm) &&
         source_ok && kTimeRange_s.Holds(p.time_s) && p.wanted_energy_J >= 0.0;
}

double EquivalentResistance_ohm(Connection connection, double r1_ohm, double r2_ohm) {
  return connection == Connection::kSeries ? r1_ohm + r2_ohm : r1_ohm * r2_ohm / (r1_ohm + r2_ohm);
}

namespace {

// The generator's voltage that drives the known current.
double VoltageForKnownCurrent(const Params& p, double req_ohm) {
  if (p.connection == Connection::kSeries) return p.known_current_A * req_ohm;
  switch (p.known_branch) {
    case Branch::kR1:
      // In parallel a branch has the whole generator voltage, so its own resistance is enough: 2 A
      // through 10 ohm means 20 V, whatever R2 is.
      return p.known_current_A * p.r1_ohm;
    case Branch::kR2:
      return p.known_current_A * p.r2_ohm;
    case Branch::kTotal:
      break;
  }
  return p.known_current_A * req_ohm;
}

}  // namespace

Readings Solve(const Params& p) {
  Readings r;
  r.req_ohm = EquivalentResistance_ohm(p.connection, p.r1_ohm, p.r2_ohm);
  r.voltage_V = p.source == Source::kVoltage ? p.voltage_V : VoltageForKnownCurrent(p, r.req_ohm);
  // The voltage is flagged, not clamped, so the other readings still match the known current.
  r.voltage_beyond_generator = r.voltage_V > kVoltageRange_V.max;
  r.current_A = r.voltage_V / r.req_ohm;
  if (p.connection == Connection::kSeries) {
    r.i1_A = r.i2_A = r.current_A;
    r.v1_V = p.r1_ohm * r.current_A;
    r.v2_V = p.r2_ohm * r.current_A;
  } else {
    r.v1_V = r.v2_V = r.voltage_V;
    r.i1_A = r.voltage_V / p.r1_ohm;
    r.i2_A = r.voltage_V / p.r2_ohm;
  }
  // The known current itself, as the student set it (not through V and back).
  if (p.source == Source::kKnownCurrent) {
    // Dividing V by R can miss the typed value by a rounding error. This must come before the
    // powers and sums below, which use the currents.
    const double known_A = p.known_current_A;
    if (p.connection == Connection::kSeries) {
      r.current_A = r.i1_A = r.i2_A = known_A;
    } else if (p.known_branch == Branch::kR1) {
      r.i1_A = known_A;
    } else if (p.known_branch == Branch::kR2) {
      r.i2_A = known_A;
    } else {
      r.current_A = known_A;
    }
  }
  r.p1_W = r.v1_V * r.i1_A;
  r.p2_W = r.v2_V * r.i2_A;
  r.power_W = r.voltage_V * r.current_A;
  r.energy_J = r.power_W * p.time_s;
  r.energy_kWh = r.energy_J / kJoulesPerKWh;
  r.has_time_for_energy = r.power_W > 0.0;
  // The 0.0 without power only avoids a division by zero; has_time_for_energy tells it from a real
  // zero.
  r.time_for_energy_s = r.has_time_for_energy ? p.wanted_energy_J / r.power_W : 0.0;
  r.v_sum_V = r.v1_V + r.v2_V;
  r.i_sum_A = r.i1_A + r.i2_A;
  return r;
}

ChargeSpeeds SpeedsOf(const Readings& r) {
  // The divisor is at least 1 A: a 0.5 A main current gives speed 0.5, while 4 A split into 3 and
  // 1 gives 1, 0.75 and 0.25.
  const double full_A = std::fmax(std::fabs(r.current_A), kFullSpeedCurrent_A);
  return {r.current_A / full_A, r.i1_A / full_A, r.i2_A / full_A};
}

void StepCharges(ChargeFlow& flow, const Readings& r, double dt_s) {
  const ChargeSpeeds speeds = SpeedsOf(r);
  auto advance = [dt_s](double& phase, double speed) {
    phase += speed * kSpacingsPerSecondAtFullSpeed * dt_s;
    phase -= std::floor(phase);
    // A tiny negative phase minus its floor of -1 can round to exactly 1.0, which would break
    // phase < 1.
    if (phase >= 1.0) phase = 0.0;
  };
  advance(flow.main, speeds.main);
  advance(flow.branch1, speeds.branch1);
  advance(flow.branch2, speeds.branch2);
}

std::array<SweepRow, kSweepRows> SweepR2(const Params& p) {
  constexpr double kRoundSteps_ohm[] = {1, 2, 5, 10, 20, 50};
  double step_ohm = 50.0;
  for (double candidate : kRoundSteps_ohm) {
    // For R1 = 10 the third is 3.33, so the step is 5 and R2 runs from 5 to 75. Above 150 ohm no
    // candidate fits and the step stays 50.
    if (candidate >= p.r1_ohm / 3.0) {
      step_ohm = candidate;
      break;
    }
  }
  std::array<SweepRow, kSweepRows> rows{};
  Params at = p;
  for (int i = 0; i < kSweepRows; ++i) {
    at.r2_ohm = step_ohm * (i + 1);
    const Readings r = Solve(at);
    rows[i] = {at.r2_ohm, r.req_ohm, r.current_A};
  }
  return rows;
}

}  // namespace s7
