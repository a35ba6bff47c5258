// The resistive circuits and the motor; see model.h for the formulas.
#include "course/modules/s7_circuits/model.h"

#include <cmath>

namespace s7 {

// Only kMixed reads r3_ohm, and kMotor falls out to 0. The divisions are unguarded, so the caller
// must keep the resistances positive. With 10, 40 and 60 ohm: series 50, parallel 8, mixed 10 + 24
// = 34.
double EquivalentResistance_ohm(Connection connection, double r1_ohm, double r2_ohm,
                                double r3_ohm) {
  switch (connection) {
    case Connection::kSeries:
      return r1_ohm + r2_ohm;
    case Connection::kParallel:
      return r1_ohm * r2_ohm / (r1_ohm + r2_ohm);
    case Connection::kMixed:
      return r1_ohm + r2_ohm * r3_ohm / (r2_ohm + r3_ohm);
    case Connection::kMotor:
      break;
  }
  return 0.0;
}

namespace {

// The current the generator gives when the known one flows where the
// student said.
double TotalForKnownCurrent(const Params& p, double req_ohm) {
  const double known_A = p.known_current_A;
  switch (p.connection) {
    case Connection::kSeries:
    case Connection::kMotor:
      return known_A;
    case Connection::kParallel:
      // R1 and the whole circuit share one voltage, so known * R1 = total * Req. With 2 A through
      // 10 ohm beside 40 ohm, that is 20 V over 8 ohm, a total of 2.5 A.
      if (p.known_branch == Branch::kR1) return known_A * p.r1_ohm / req_ohm;
      if (p.known_branch == Branch::kR2) return known_A * p.r2_ohm / req_ohm;
      return known_A;
    case Connection::kMixed: {
      // Taking R1 off Req leaves R2 and R3 in parallel, whose shared voltage gives the total as
      // above. A current known in R1 needs no conversion, since R1 carries the total.
      const double r23_ohm = req_ohm - p.r1_ohm;
      if (p.known_branch == Branch::kR2) return known_A * p.r2_ohm / r23_ohm;
      if (p.known_branch == Branch::kR3) return known_A * p.r3_ohm / r23_ohm;
      return known_A;
    }
  }
  return known_A;
}

void Motor(const Params& p, Readings& r) {
  r.fem_V = p.voltage_V;
  r.current_A = r.i1_A = p.motor_current_A;
  r.internal_drop_V = p.internal_ohm * r.current_A;
  r.voltage_V = r.fem_V - r.internal_drop_V;
  // The flag must be taken before the clamp below, which hides the sign. With fem 100 V, r 10 ohm
  // and 12 A the terminals would be at -20 V; they read 0, and so do Req, the power and the speed,
  // with no lift time.
  r.motor_beyond_generator = r.voltage_V < 0.0;
  if (r.motor_beyond_generator) r.voltage_V = 0.0;
  r.v1_V = r.voltage_V;
  r.req_ohm = r.current_A > 0.0 ? r.voltage_V / r.current_A : 0.0;
  r.p1_W = r.voltage_V * r.current_A;
  r.lift_work_J = p.mass_kg * physics::kGravity * p.height_m;
  const double power_W = r.p1_W;
  r.has_lift_time = power_W > 0.0;
  r.lift_time_s = r.has_lift_time ? r.lift_work_J / power_W : 0.0;
  r.lift_speed_m_s = power_W / (p.mass_kg * physics::kGravity);
}

}  // namespace

Readings Solve(const Params& p) {
  Readings r;
  if (p.connection == Connection::kMotor) {
    Motor(p, r);
  } else {
    r.req_ohm = EquivalentResistance_ohm(p.connection, p.r1_ohm, p.r2_ohm, p.r3_ohm);
    if (p.source == Source::kVoltage) {
      r.fem_V = p.voltage_V;
      // Resistances within their range keep Req at 0.5 ohm or more, so this divisor stays positive
      // even with r = 0.
      r.current_A = r.fem_V / (r.req_ohm + p.internal_ohm);
      r.voltage_V = r.req_ohm * r.current_A;
    } else {
      r.current_A = TotalForKnownCurrent(p, r.req_ohm);
      r.voltage_V = r.req_ohm * r.current_A;
      // With a known current the order is reversed: current first, then the terminals' voltage,
      // then the fem that would drive it.
      r.fem_V = r.voltage_V + p.internal_ohm * r.current_A;
    }
    r.internal_drop_V = p.internal_ohm * r.current_A;
    r.voltage_beyond_generator = r.fem_V > kVoltageRange_V.max;
    switch (p.connection) {
      case Connection::kSeries:
        r.i1_A = r.i2_A = r.current_A;
        r.v1_V = p.r1_ohm * r.current_A;
        r.v2_V = p.r2_ohm * r.current_A;
        break;
      case Connection::kParallel:
        r.v1_V = r.v2_V = r.voltage_V;
        r.i1_A = r.voltage_V / p.r1_ohm;
        r.i2_A = r.voltage_V / p.r2_ohm;
        break;
      case Connection::kMixed:
      // The motor was handled above, so only the mixed circuit arrives here.
      case Connection::kMotor:
        r.i1_A = r.current_A;
        r.v1_V = p.r1_ohm * r.current_A;
        r.v2_V = r.v3_V = r.voltage_V - r.v1_V;
        r.i2_A = r.v2_V / p.r2_ohm;
        r.i3_A = r.v3_V / p.r3_ohm;
        break;
    }
    // The known current itself, as the student set it (not through V and
    // back), where it stands.
    if (p.source == Source::kKnownCurrent) {
      // This comes before the powers so that they use the exact current too.
      const double known_A = p.known_current_A;
      if (p.connection == Connection::kSeries) {
        r.current_A = r.i1_A = r.i2_A = known_A;
      } else if (p.known_branch == Branch::kTotal) {
        r.current_A = known_A;
        if (p.connection == Connection::kMixed) r.i1_A = known_A;
      } else if (p.known_branch == Branch::kR1) {
        r.i1_A = known_A;
      } else if (p.known_branch == Branch::kR2) {
        r.i2_A = known_A;
      } else {
        r.i3_A = known_A;
      }
    }
    r.p1_W = r.v1_V * r.i1_A;
    r.p2_W = r.v2_V * r.i2_A;
    r.p3_W = r.v3_V * r.i3_A;
  }
  r.power_W = r.voltage_V * r.current_A;
  r.generator_power_W = r.fem_V * r.current_A;
  r.internal_loss_W = p.internal_ohm * r.current_A * r.current_A;
  r.energy_J = r.power_W * p.time_s;
  r.energy_kWh = r.energy_J / kJoulesPerKWh;
  r.has_time_for_energy = r.power_W > 0.0;
  // At zero power the time stays 0, and has_time_for_energy tells that apart from a real zero.
  r.time_for_energy_s = r.has_time_for_energy ? p.wanted_energy_J / r.power_W : 0.0;
  r.v_sum_V = r.v1_V + r.v2_V;
  // In series this sum is twice I, so it serves as a check only in the parallel and mixed
  // circuits.
  r.i_sum_A = p.connection == Connection::kMixed ? r.i2_A + r.i3_A : r.i1_A + r.i2_A;
  return r;
}

double LiftedHeight_m(const Params& p, const Readings& r, double t_s) {
  if (!r.has_lift_time || t_s <= 0.0) return 0.0;
  return std::fmin(p.height_m, r.lift_speed_m_s * t_s);
}

ChargeSpeeds SpeedsOf(const Readings& r, Connection connection) {
  const double full_A = std::fmax(std::fabs(r.current_A), kFullSpeedCurrent_A);
  if (connection == Connection::kMixed)
    return {r.current_A / full_A, r.i2_A / full_A, r.i3_A / full_A};
  return {r.current_A / full_A, r.i1_A / full_A, r.i2_A / full_A};
}

void StepCharges(ChargeFlow& flow, const Readings& r, double dt_s, Connection connection) {
  const ChargeSpeeds speeds = SpeedsOf(r, connection);
  auto advance = [dt_s](double& phase, double speed) {
    phase += speed * kSpacingsPerSecondAtFullSpeed * dt_s;
    phase -= std::floor(phase);
    // A tiny negative phase plus 1 can round to exactly 1.0, which would break phase < 1.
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
    // For R1 = 10 the limit is 3.33, so the step is 5 and R2 runs from 5 to 75. Above 150 ohm no
    // candidate fits and 50 stays, ending at 750.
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
