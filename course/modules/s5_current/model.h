// Electric current: charge crossing a section of a wire.
//
// Physics. A steady current I carries the charge Q = I t through any section
// of the wire in the time t; so I = Q / t, and the charge is that of
// N = Q / e electrons. In a metal the charges that move are the electrons,
// drifting against the conventional current: the current's arrow points
// one way (+x here, left to right), the electrons move the other (-x).
//
// How a view uses it. Params hold the student's current and time scale;
// Counter holds what the section has counted. Enter: Reset() the counter;
// each animation frame (kStepsPerSecond of them per real second) calls
// Step() once, which adds one fixed step of simulated time
// (StepSeconds(scale)); pause is the view not calling Step, a single step is
// one call. The readouts come from the counter (Elapsed_s, ChargePassed_C,
// MeasuredCurrent_A, ElectronCount). DotPositions() places the few drawn
// electrons along the wire from the charge counted, so that each dot crossing
// the section stands for DotCharge_C of charge (ElectronsPerDot electrons):
// the dots and the counter always agree. A stop time in the params makes
// the counter halt exactly there (a problem's 15 ms).
#pragma once

#include <array>
#include <cstdint>

namespace s5 {

// The student's current (the view's other ranges are its own).
struct Range {
  double min;
  double max;
};
inline constexpr Range kCurrentRange_A = {0.0, 20.0};

// The time scales: how much simulated time one real second of the animation
// shows, from milliseconds to minutes.
enum class TimeScale : std::uint8_t { k1ms, k10ms, k100ms, k1s, k10s, k1min };
inline constexpr int kTimeScaleCount = 6;
inline constexpr double kScaleSeconds[kTimeScaleCount] = {0.001, 0.01, 0.1, 1.0, 10.0, 60.0};
double ScaleSeconds(TimeScale scale);  // simulated seconds per real second

// Animation frames (and so Steps) per real second.
inline constexpr int kStepsPerSecond = 50;
// The simulated time of one Step at this scale.
double StepSeconds(TimeScale scale);

struct Params {
  double current_A = 2.0;
  TimeScale scale = TimeScale::k1ms;
  // Where the counter halts by itself (0: it runs on until the view stops it).
  double stop_at_s = 0.0;
};

struct Counter {
  std::int64_t steps = 0;
  double elapsed_s = 0.0;
  double charge_C = 0.0;
  bool stopped = false;       // reached the params' stop time
  double dot_charge_C = 0.0;  // DotCharge_C of the params at the reset
};

// Back to zero (Enter). The dots' charge is fixed here for the run, so that
// a current changed while the counter runs changes the dots' speed with it.
void Reset(Counter& counter, const Params& params);
// One fixed step of simulated time at the params' scale and current; the
// last step before the stop time is shortened to end on it exactly, and a
// stopped counter stays as it is.
void Step(Counter& counter, const Params& params);

// --- Readouts ---
double Elapsed_s(const Counter& counter);
double ChargePassed_C(const Counter& counter);
// Q / t; false (and 0) before any time has passed, when there is no
// reading yet.
bool HasCurrentReading(const Counter& counter);
double MeasuredCurrent_A(const Counter& counter);
// N = Q / e.
double ElectronCount(const Counter& counter);

// The closed forms behind the readouts, for the problems.
double CurrentFromCharge_A(double charge_C, double time_s);
double ChargeFromCurrent_C(double current_A, double time_s);
double ElectronsInCharge(double charge_C);

// --- The drawn electrons ---

inline constexpr int kDrawnElectrons = 12;
// The dots go once round the whole drawn wire in this many real seconds at
// the params' current, whatever the scale.
inline constexpr double kDotLapSeconds = 6.0;
// The charge that moves the dots on by one dot's spacing, and how many real
// electrons each dot stands for (a current of 0 counts as 1 A here, so that
// the dots still move if the current is raised while the counter runs).
double DotCharge_C(const Params& params);
double ElectronsPerDot(const Params& params);
// Directions along the wire's x: the conventional current and the electrons.
inline constexpr int kCurrentDirection = +1;
inline constexpr int kElectronDirection = -1;
// Where the drawn electrons are, as fractions 0 <= f < 1 of the wire's
// length from its left end, after the charge counted (with the counter's
// dot charge); the section lies at the middle (0.5). At no charge they are
// evenly spaced with the first at 0.
std::array<double, kDrawnElectrons> DotPositions(const Counter& counter);

// --- The experiment ---

inline constexpr int kSweepRows = 15;
struct SweepRow {
  double time_s;
  double charge_C;
};
// The counter run from zero at the params' current, a row after every real
// second of the scale (t = 1 to 15 times ScaleSeconds): a straight line
// through the origin with slope I.
std::array<SweepRow, kSweepRows> ChargeSweep(const Params& params);

}  // namespace s5
