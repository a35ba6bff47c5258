// The circuits against the textbook formulas and the final test's problems
// 11 to 19: series, parallel and R1 in series with R2 and R3 in parallel
// (the course text's worked examples), the generator's internal
// resistance, the known-current mode, the energy, the ideal motor, the
// moving charges and the sweep of R2.
#include "course/modules/s7_circuits/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "common/types/real48.h"
#include "quiz/question_bank.h"
#include "quiz/quiz.h"

namespace {

using s7::Branch;
using s7::Connection;
using s7::Params;
using s7::Readings;
using s7::Source;

constexpr Connection kSeries = Connection::kSeries;
constexpr Connection kParallel = Connection::kParallel;

Params Voltage(Connection c, double r1, double r2, double v) {
  Params p;
  p.connection = c;
  p.r1_ohm = r1;
  p.r2_ohm = r2;
  p.source = Source::kVoltage;
  p.voltage_V = v;
  return p;
}

Params Known(Connection c, double r1, double r2, Branch branch, double i) {
  Params p = Voltage(c, r1, r2, 0);
  p.source = Source::kKnownCurrent;
  p.known_branch = branch;
  p.known_current_A = i;
  return p;
}

bool QuizAccepts(int q, double value) {
  const Real48 correct = CorrectAnswers()[q];
  return AnswerIsRight(Real48::FromDouble(value), correct, ToleranceFor(correct));
}

TEST(S7Model, ReadoutsAgreeWithTheTextbookFormulas) {
  struct Case {
    Connection c;
    double r1, r2, v;
  };
  const Case cases[] = {
      {kSeries, 10, 40, 100},   {kSeries, 1, 1000, 250}, {kSeries, 333, 7, 1},
      {kParallel, 10, 40, 100}, {kParallel, 1, 1, 250},  {kParallel, 1000, 3, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.c == kSeries ? "series " : "parallel ") << c.r1 << ", "
                                    << c.r2 << ", " << c.v);
    const Params p = Voltage(c.c, c.r1, c.r2, c.v);
    const Readings r = s7::Solve(p);
    const double req = c.c == kSeries ? c.r1 + c.r2 : 1.0 / (1.0 / c.r1 + 1.0 / c.r2);
    const double i = c.v / req;
    const double i1 = c.c == kSeries ? i : c.v / c.r1;
    const double i2 = c.c == kSeries ? i : c.v / c.r2;
    const double tol = 1e-12 * (1 + c.v * c.v);
    EXPECT_NEAR(r.req_ohm, req, req * 1e-12);
    EXPECT_DOUBLE_EQ(r.voltage_V, c.v);
    EXPECT_NEAR(r.current_A, i, tol);
    EXPECT_NEAR(r.i1_A, i1, tol);
    EXPECT_NEAR(r.i2_A, i2, tol);
    EXPECT_NEAR(r.v1_V, c.r1 * i1, tol);
    EXPECT_NEAR(r.v2_V, c.r2 * i2, tol);
    EXPECT_NEAR(r.p1_W, c.r1 * i1 * i1, tol);
    EXPECT_NEAR(r.p2_W, c.r2 * i2 * i2, tol);
    EXPECT_NEAR(r.power_W, c.v * c.v / req, tol);
    EXPECT_NEAR(r.p1_W + r.p2_W, r.power_W, tol);
    // The checks on the screen.
    if (c.c == kSeries) {
      EXPECT_NEAR(r.v_sum_V, c.v, tol);
    } else {
      EXPECT_NEAR(r.i_sum_A, r.current_A, tol);
    }
    EXPECT_FALSE(r.voltage_beyond_generator);
  }
}

TEST(S7Model, FinalTestProblems11To18) {
  struct Problem {
    int q;
    Params p;
    double Readings::*readout;
    double stored;
  };
  const Problem problems[] = {
      // 10 and 40 ohm in series carry 2 A: the voltage across the series.
      {11, Known(kSeries, 10, 40, Branch::kTotal, 2), &Readings::voltage_V, 100},
      // 10 and 40 ohm in parallel: the equivalent resistance.
      {12, Voltage(kParallel, 10, 40, 0), &Readings::req_ohm, 8},
      // 50 and 200 ohm in parallel on 100 V: I1, then I2.
      {13, Voltage(kParallel, 50, 200, 100), &Readings::i1_A, 2},
      {14, Voltage(kParallel, 50, 200, 100), &Readings::i2_A, 0.5},
      // 50 and 200 ohm in series on 100 V: the drop V1 on R1.
      {15, Voltage(kSeries, 50, 200, 100), &Readings::v1_V, 20},
      // 100 and 80 ohm in parallel, 2.5 A through R2: the current through R1.
      {16, Known(kParallel, 100, 80, Branch::kR2, 2.5), &Readings::i1_A, 2},
      // 10 and 40 ohm on 200 V, in parallel and in series: the total power.
      {17, Voltage(kParallel, 10, 40, 200), &Readings::power_W, 5000},
      {18, Voltage(kSeries, 10, 40, 200), &Readings::power_W, 800},
  };
  for (const Problem& pr : problems) {
    SCOPED_TRACE(testing::Message() << "problem " << pr.q);
    const double value = s7::Solve(pr.p).*pr.readout;
    EXPECT_NEAR(value, pr.stored, 1e-9);
    EXPECT_EQ(CorrectAnswers()[pr.q], Real48::FromDouble(pr.stored));
    EXPECT_TRUE(QuizAccepts(pr.q, value));
  }
}

Params Mixed(double r1, double r2, double r3, double v) {
  Params p = Voltage(Connection::kMixed, r1, r2, 0);
  p.r3_ohm = r3;
  p.voltage_V = v;
  return p;
}

TEST(S7Model, R1InSeriesWithR2AndR3InParallel) {
  // The course text's worked examples 5 and 8 of the mixed circuit, then
  // the same circuits with one current known instead of the fem.
  struct Case {
    const char* what;
    Params p;
    double req, i, v1, v23, i2, i3;
  };
  auto known = [](Params p, Branch branch, double i) {
    p.source = Source::kKnownCurrent;
    p.known_branch = branch;
    p.known_current_A = i;
    return p;
  };
  const Case cases[] = {
      {"12 V on 2 + 3 // 6", Mixed(2, 3, 6, 12), 4, 3, 6, 6, 2, 1},
      {"90 V on 10 + 30 // 60", Mixed(10, 30, 60, 90), 30, 3, 30, 60, 2, 1},
      {"I = 3 A known", known(Mixed(10, 30, 60, 0), Branch::kTotal, 3), 30, 3, 30, 60, 2, 1},
      {"I2 = 2 A known", known(Mixed(10, 30, 60, 0), Branch::kR2, 2), 30, 3, 30, 60, 2, 1},
      {"I3 = 1 A known", known(Mixed(10, 30, 60, 0), Branch::kR3, 1), 30, 3, 30, 60, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Readings r = s7::Solve(c.p);
    EXPECT_NEAR(r.req_ohm, c.req, 1e-12);
    EXPECT_NEAR(r.current_A, c.i, 1e-12);
    EXPECT_NEAR(r.i1_A, c.i, 1e-12);
    EXPECT_NEAR(r.v1_V, c.v1, 1e-12);
    EXPECT_NEAR(r.v2_V, c.v23, 1e-12);
    EXPECT_NEAR(r.v3_V, c.v23, 1e-12);
    EXPECT_NEAR(r.i2_A, c.i2, 1e-12);
    EXPECT_NEAR(r.i3_A, c.i3, 1e-12);
    EXPECT_NEAR(r.voltage_V, c.v1 + c.v23, 1e-12);
    // Kirchhoff's checks: the node (I2 + I3 = I) and the loop (V1 + V2 = V).
    EXPECT_NEAR(r.i_sum_A, r.current_A, 1e-12);
    EXPECT_NEAR(r.v_sum_V, r.voltage_V, 1e-12);
    EXPECT_NEAR(r.p1_W + r.p2_W + r.p3_W, r.power_W, 1e-9);
  }
  EXPECT_DOUBLE_EQ(s7::EquivalentResistance_ohm(Connection::kMixed, 2, 3, 6), 4);
}

TEST(S7Model, TheInternalResistanceTakesItsShareOfTheFem) {
  // The course text's battery: fem 9 V, r = 1.5 ohm on 16.5 ohm (here
  // 10 + 6.5 in series): 0.5 A, 8.25 V at the terminals, 0.75 V lost.
  struct Case {
    const char* what;
    Params p;
    double r_int, i, v, fem;
  };
  auto with_r = [](Params p, double r_int) {
    p.internal_ohm = r_int;
    return p;
  };
  Params known = with_r(Voltage(kParallel, 30, 60, 0), 1);
  known.source = Source::kKnownCurrent;
  known.known_branch = Branch::kR2;
  known.known_current_A = 2;  // 120 V across the parallel, 6 A through r
  const Case cases[] = {
      {"battery", with_r(Voltage(kSeries, 10, 6.5, 9), 1.5), 1.5, 0.5, 8.25, 9},
      {"ideal", Voltage(kSeries, 10, 6.5, 9), 0, 9 / 16.5, 9, 9},
      {"parallel 30 // 60 on 21 V, r = 1", with_r(Voltage(kParallel, 30, 60, 21), 1), 1, 1, 20, 21},
      {"mixed 2 + 3 // 6 on 12 V, r = 2", with_r(Mixed(2, 3, 6, 12), 2), 2, 2, 8, 12},
      {"known I2 = 2 A: the fem follows", known, 1, 6, 120, 126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Readings r = s7::Solve(c.p);
    EXPECT_NEAR(r.current_A, c.i, 1e-12);
    EXPECT_NEAR(r.voltage_V, c.v, 1e-12);
    EXPECT_NEAR(r.fem_V, c.fem, 1e-12);
    EXPECT_NEAR(r.internal_drop_V, c.r_int * c.i, 1e-12);
    EXPECT_NEAR(r.voltage_V, r.fem_V - c.r_int * r.current_A, 1e-12);  // V = fem - r I
    EXPECT_NEAR(r.current_A, r.fem_V / (r.req_ohm + c.r_int), 1e-12);  // I = fem / (R + r)
    EXPECT_NEAR(r.generator_power_W, r.power_W + r.internal_loss_W, 1e-9);
  }
}

TEST(S7Model, TheIdealMotorLiftsTheMass) {
  struct Case {
    const char* what;
    double fem, r_int, i, m, h;
    double v, work, time;
  };
  const Case cases[] = {
      // The final test's problem 19: 200 V, 20 A, 200 kg by 10 m.
      {"problem 19", 200, 0, 20, 200, 10, 200, 19620, 4.905},
      // The course text's example: 100 V, 12 A, 80 kg by 6 m.
      {"the text's example", 100, 0, 12, 80, 6, 100, 4708.8, 3.924},
      // The same motor on a generator with 1 ohm inside: 220 - 20 = 200 V.
      {"problem 19 from a real generator", 220, 1, 20, 200, 10, 200, 19620, 4.905},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Params p;
    p.connection = Connection::kMotor;
    p.voltage_V = c.fem;
    p.internal_ohm = c.r_int;
    p.motor_current_A = c.i;
    p.mass_kg = c.m;
    p.height_m = c.h;
    const Readings r = s7::Solve(p);
    EXPECT_NEAR(r.voltage_V, c.v, 1e-12);
    EXPECT_NEAR(r.current_A, c.i, 1e-12);
    EXPECT_NEAR(r.power_W, c.v * c.i, 1e-9);
    EXPECT_NEAR(r.lift_work_J, c.work, 1e-9);
    ASSERT_TRUE(r.has_lift_time);
    EXPECT_NEAR(r.lift_time_s, c.time, 1e-12);
    EXPECT_NEAR(r.lift_speed_m_s, c.h / c.time, 1e-12);
    EXPECT_FALSE(r.motor_beyond_generator);
    // The mass rises steadily and stops at h.
    EXPECT_NEAR(s7::LiftedHeight_m(p, r, c.time / 2), c.h / 2, 1e-9);
    EXPECT_DOUBLE_EQ(s7::LiftedHeight_m(p, r, 2 * c.time), c.h);
    EXPECT_EQ(s7::LiftedHeight_m(p, r, 0), 0);
    if (std::string_view(c.what) == "problem 19") {
      EXPECT_TRUE(QuizAccepts(19, r.lift_time_s));
    }
  }
  // No current, no power: the mass never rises. More current than the
  // generator drives through its own 10 ohm: said, and no time given.
  Params p;
  p.connection = Connection::kMotor;
  p.motor_current_A = 0;
  EXPECT_FALSE(s7::Solve(p).has_lift_time);
  p.motor_current_A = 30;
  p.internal_ohm = 10;
  p.voltage_V = 200;
  const Readings r = s7::Solve(p);
  EXPECT_TRUE(r.motor_beyond_generator);
  EXPECT_EQ(r.voltage_V, 0);
  EXPECT_FALSE(r.has_lift_time);
}

TEST(S7Model, AKnownCurrentSetsTheGeneratorsVoltage) {
  struct Case {
    Params p;
    double voltage_V;
  };
  const Case cases[] = {
      {Known(kSeries, 10, 40, Branch::kR2, 2), 100},      // any branch of a series
      {Known(kParallel, 10, 40, Branch::kTotal, 5), 40},  // 5 A into 8 ohm
      {Known(kParallel, 10, 40, Branch::kR1, 3), 30},
      {Known(kParallel, 10, 40, Branch::kR2, 3), 120},
  };
  for (const Case& c : cases) {
    const Readings r = s7::Solve(c.p);
    EXPECT_NEAR(r.voltage_V, c.voltage_V, 1e-12);
    EXPECT_NEAR(r.current_A, c.voltage_V / r.req_ohm, 1e-12);
    EXPECT_NEAR(r.i_sum_A, c.p.connection == kSeries ? 2 * r.current_A : r.current_A, 1e-12);
    EXPECT_FALSE(r.voltage_beyond_generator);
  }
  // 3 A through 1000 + 1000 ohm needs 6000 V: more than the generator gives.
  const Readings high = s7::Solve(Known(kSeries, 1000, 1000, Branch::kTotal, 3));
  EXPECT_DOUBLE_EQ(high.voltage_V, 6000);
  EXPECT_TRUE(high.voltage_beyond_generator);
  // Exactly 250 V is still inside.
  EXPECT_FALSE(s7::Solve(Known(kSeries, 100, 25, Branch::kTotal, 2)).voltage_beyond_generator);
}

TEST(S7Model, EnergyInJoulesAndKilowattHoursAndTheTimeForAnEnergy) {
  Params p = Voltage(kSeries, 50, 50, 100);  // 100 W
  p.time_s = 3600;
  p.wanted_energy_J = 1e6;
  Readings r = s7::Solve(p);
  EXPECT_DOUBLE_EQ(r.power_W, 100);
  EXPECT_DOUBLE_EQ(r.energy_J, 360000);
  EXPECT_DOUBLE_EQ(r.energy_kWh, 0.1);
  ASSERT_TRUE(r.has_time_for_energy);
  EXPECT_DOUBLE_EQ(r.time_for_energy_s, 10000);
  // No voltage, no power: no time can deliver the energy.
  p.voltage_V = 0;
  r = s7::Solve(p);
  EXPECT_EQ(r.energy_J, 0);
  EXPECT_FALSE(r.has_time_for_energy);
}

TEST(S7Model, ChargeSpeedsFollowEachBranchsCurrent) {
  // Parallel 10 and 40 ohm at 100 V: 10 A and 2.5 A of 12.5 A.
  s7::ChargeSpeeds s = s7::SpeedsOf(s7::Solve(Voltage(kParallel, 10, 40, 100)));
  EXPECT_DOUBLE_EQ(s.main, 1.0);
  EXPECT_DOUBLE_EQ(s.branch1, 0.8);
  EXPECT_DOUBLE_EQ(s.branch2, 0.2);
  // In series all move alike; below the full-speed current, in proportion.
  s = s7::SpeedsOf(s7::Solve(Voltage(kSeries, 100, 150, 50)));  // 0.2 A
  EXPECT_DOUBLE_EQ(s.main, 0.2);
  EXPECT_DOUBLE_EQ(s.branch1, 0.2);
  EXPECT_DOUBLE_EQ(s.branch2, 0.2);
  s = s7::SpeedsOf(s7::Solve(Voltage(kSeries, 100, 150, 0)));
  EXPECT_EQ(s.main, 0.0);

  // The phases advance with the speeds and wrap round within one spacing.
  const Readings r = s7::Solve(Voltage(kParallel, 10, 40, 100));
  s7::ChargeFlow flow;
  for (int i = 0; i < 10; ++i) s7::StepCharges(flow, r, 0.02);
  const double moved = 0.2 * s7::kSpacingsPerSecondAtFullSpeed;  // spacings at full speed
  auto wrapped = [](double x) { return x - std::floor(x); };
  EXPECT_NEAR(flow.main, wrapped(moved), 1e-12);
  EXPECT_NEAR(flow.branch1, wrapped(0.8 * moved), 1e-12);
  EXPECT_NEAR(flow.branch2, wrapped(0.2 * moved), 1e-12);
  for (int i = 0; i < 1000; ++i) s7::StepCharges(flow, r, 0.02);
  for (double phase : {flow.main, flow.branch1, flow.branch2}) {
    EXPECT_GE(phase, 0.0);
    EXPECT_LT(phase, 1.0);
  }
}

TEST(S7Model, TheSweepOfR2GivesTheEquivalentResistance) {
  struct Case {
    Connection c;
    double r1, step;
  };
  const Case cases[] = {
      {kParallel, 10, 5},  {kSeries, 40, 20}, {kParallel, 1, 1},
      {kSeries, 1000, 50}, {kParallel, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "R1 = " << c.r1);
    const auto rows = s7::SweepR2(Voltage(c.c, c.r1, 500, 100));
    for (int i = 0; i < s7::kSweepRows; ++i) {
      const double r2 = c.step * (i + 1);
      EXPECT_DOUBLE_EQ(rows[i].r2_ohm, r2);
      EXPECT_TRUE(s7::kResistanceRange_ohm.Holds(r2));
      const double req = c.c == kSeries ? c.r1 + r2 : c.r1 * r2 / (c.r1 + r2);
      EXPECT_NEAR(rows[i].req_ohm, req, 1e-12 * req);
      EXPECT_NEAR(rows[i].current_A, 100 / req, 1e-12 * 100 / req);
    }
  }
}

}  // namespace
