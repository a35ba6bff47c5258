// The current's counter and its drawn electrons; see model.h.
#include "course/modules/s5_current/model.h"

#include <cmath>

#include "course/modules/simkit/physics.h"

namespace s5 {

double ScaleSeconds(TimeScale scale) {
  return kScaleSeconds[static_cast<int>(scale)];
}

double StepSeconds(TimeScale scale) {
  return ScaleSeconds(scale) / kStepsPerSecond;
}

void Reset(Counter& c, const Params& p) {
  c = Counter{};
  c.dot_charge_C = DotCharge_C(p);
}

void Step(Counter& c, const Params& p) {
  if (c.stopped) return;
  double dt = StepSeconds(p.scale);
  // The stop time ends the step that reaches it (or nearly: a rounding
  // short of it must not leave a sliver of a step for later).
  if (p.stop_at_s > 0.0 && c.elapsed_s + dt * (1.0 + 1e-9) >= p.stop_at_s) {
    dt = std::fmax(p.stop_at_s - c.elapsed_s, 0.0);
    c.stopped = true;
  }
  c.elapsed_s += dt;
  c.charge_C += p.current_A * dt;
  ++c.steps;
}

double Elapsed_s(const Counter& c) {
  return c.elapsed_s;
}

double ChargePassed_C(const Counter& c) {
  return c.charge_C;
}

bool HasCurrentReading(const Counter& c) {
  return c.elapsed_s > 0.0;
}

double MeasuredCurrent_A(const Counter& c) {
  return HasCurrentReading(c) ? CurrentFromCharge_A(c.charge_C, c.elapsed_s) : 0.0;
}

double ElectronCount(const Counter& c) {
  return ElectronsInCharge(c.charge_C);
}

double CurrentFromCharge_A(double charge_C, double time_s) {
  return charge_C / time_s;
}

double ChargeFromCurrent_C(double current_A, double time_s) {
  return current_A * time_s;
}

double ElectronsInCharge(double charge_C) {
  return charge_C / physics::kElementaryCharge;
}

double DotCharge_C(const Params& p) {
  const double current_A = p.current_A > 0.0 ? p.current_A : 1.0;
  return current_A * ScaleSeconds(p.scale) * kDotLapSeconds / kDrawnElectrons;
}

double ElectronsPerDot(const Params& p) {
  return ElectronsInCharge(DotCharge_C(p));
}

std::array<double, kDrawnElectrons> DotPositions(const Counter& c) {
  // The dots move against the current by one spacing per dot charge.
  const double shift = c.dot_charge_C > 0.0
                           ? kElectronDirection * c.charge_C / c.dot_charge_C / kDrawnElectrons
                           : 0.0;
  std::array<double, kDrawnElectrons> positions{};
  for (int i = 0; i < kDrawnElectrons; ++i) {
    double f = static_cast<double>(i) / kDrawnElectrons + shift;
    f -= std::floor(f);
    positions[i] = f < 1.0 ? f : 0.0;  // a rounding up to 1 is the wire's start
  }
  return positions;
}

std::array<SweepRow, kSweepRows> ChargeSweep(const Params& p) {
  Params run = p;
  run.stop_at_s = 0.0;
  Counter c;
  Reset(c, run);
  std::array<SweepRow, kSweepRows> rows{};
  for (int row = 0; row < kSweepRows; ++row) {
    // One real second of the scale per row, counted the way the screen does.
    run.stop_at_s = ScaleSeconds(p.scale) * (row + 1);
    c.stopped = false;
    while (!c.stopped) Step(c, run);
    rows[row] = {Elapsed_s(c), ChargePassed_C(c)};
  }
  return rows;
}

}  // namespace s5
