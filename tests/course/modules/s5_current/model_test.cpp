// The current's model: the counter against Q = I t, the final test's
// problem 8, the drawn electrons and the experiment.
#include "course/modules/s5_current/model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/types/real48.h"
#include "course/modules/simkit/physics.h"
#include "quiz/question_bank.h"
#include "quiz/quiz.h"

namespace {

using s5::Counter;
using s5::Params;
using s5::TimeScale;

bool QuizAccepts(int q, double value) {
  const Real48 correct = CorrectAnswers()[q];
  return AnswerIsRight(Real48::FromDouble(value), correct, ToleranceFor(correct));
}

Params Make(double current_A, TimeScale scale, double stop_at_s = 0.0) {
  Params p;
  p.current_A = current_A;
  p.scale = scale;
  p.stop_at_s = stop_at_s;
  return p;
}

Counter RunSteps(const Params& p, int steps) {
  Counter c;
  s5::Reset(c, p);
  for (int i = 0; i < steps; ++i) s5::Step(c, p);
  return c;
}

TEST(S5Model, TheCounterAddsChargeAsITimesT) {
  struct Case {
    double current_A;
    TimeScale scale;
    int steps;
    double step_s;
  };
  const Case cases[] = {
      {2.0, TimeScale::k1ms, 1, 20e-6},    {0.5, TimeScale::k10ms, 37, 200e-6},
      {20.0, TimeScale::k100ms, 50, 2e-3}, {0.001, TimeScale::k1s, 123, 0.02},
      {3.3, TimeScale::k10s, 9, 0.2},      {1.25, TimeScale::k1min, 500, 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current_A << " A, " << c.steps << " steps");
    const Params p = Make(c.current_A, c.scale);
    EXPECT_DOUBLE_EQ(s5::StepSeconds(c.scale), c.step_s);
    const Counter counter = RunSteps(p, c.steps);
    const double t = c.steps * c.step_s;
    EXPECT_NEAR(s5::Elapsed_s(counter), t, t * 1e-12);
    EXPECT_NEAR(s5::ChargePassed_C(counter), c.current_A * t, c.current_A * t * 1e-12);
    EXPECT_NEAR(s5::MeasuredCurrent_A(counter), c.current_A, c.current_A * 1e-12);
    EXPECT_NEAR(s5::ElectronCount(counter), c.current_A * t / physics::kElementaryCharge,
                c.current_A * t / physics::kElementaryCharge * 1e-12);
    EXPECT_FALSE(counter.stopped);
  }
}

TEST(S5Model, BeforeAnyTimeThereIsNoCurrentReading) {
  Counter c;
  s5::Reset(c, Params{});
  EXPECT_FALSE(s5::HasCurrentReading(c));
  EXPECT_EQ(s5::MeasuredCurrent_A(c), 0.0);
  EXPECT_EQ(s5::ElectronCount(c), 0.0);
  s5::Step(c, Params{});  // a single step gives one
  EXPECT_TRUE(s5::HasCurrentReading(c));
  EXPECT_DOUBLE_EQ(s5::Elapsed_s(c), s5::StepSeconds(Params{}.scale));
}

TEST(S5Model, FinalTestProblem8TwoAmpereFrom30mCIn15ms) {
  // 0.03 C through the section every 15 ms: the current.
  EXPECT_DOUBLE_EQ(s5::CurrentFromCharge_A(0.03, 0.015), 2.0);
  EXPECT_TRUE(QuizAccepts(8, s5::CurrentFromCharge_A(0.03, 0.015)));
  // On the screen: 2 A on the millisecond scale, stopped at 15 ms, shows the
  // 0.03 C and reads the 2 A back.
  const Params p = Make(2.0, TimeScale::k1ms, 0.015);
  Counter c;
  s5::Reset(c, p);
  int steps = 0;
  while (!c.stopped && steps < 10000) {
    s5::Step(c, p);
    ++steps;
  }
  EXPECT_EQ(steps, 750);
  EXPECT_DOUBLE_EQ(s5::Elapsed_s(c), 0.015);
  EXPECT_NEAR(s5::ChargePassed_C(c), 0.03, 1e-15);
  EXPECT_NEAR(s5::MeasuredCurrent_A(c), 2.0, 1e-12);
  EXPECT_TRUE(QuizAccepts(8, s5::MeasuredCurrent_A(c)));
  EXPECT_NEAR(s5::ElectronCount(c), 0.03 / 1.6022e-19, 1e3);
}

TEST(S5Model, TheStopTimeEndsTheCountExactlyAndHoldsIt) {
  // 15.01 ms is no whole number of 20 us steps: the last one is shortened.
  const Params p = Make(0.7, TimeScale::k1ms, 0.01501);
  Counter c = RunSteps(p, 2000);
  EXPECT_TRUE(c.stopped);
  EXPECT_EQ(c.steps, 751);
  EXPECT_DOUBLE_EQ(s5::Elapsed_s(c), 0.01501);
  EXPECT_NEAR(s5::ChargePassed_C(c), 0.7 * 0.01501, 1e-15);
  s5::Reset(c, p);
  EXPECT_FALSE(c.stopped);
  EXPECT_EQ(s5::Elapsed_s(c), 0.0);
}

TEST(S5Model, TheDrawnElectronsMoveAgainstTheCurrentWithTheChargeCounted) {
  static_assert(s5::kElectronDirection == -s5::kCurrentDirection);
  const Params p = Make(2.0, TimeScale::k10ms);
  constexpr int K = s5::kDrawnElectrons;
  // One lap of the wire in kDotLapSeconds real seconds at the set current.
  EXPECT_DOUBLE_EQ(s5::DotCharge_C(p), 2.0 * 0.01 * s5::kDotLapSeconds / K);
  EXPECT_DOUBLE_EQ(s5::ElectronsPerDot(p), s5::DotCharge_C(p) / physics::kElementaryCharge);
  Counter c;
  s5::Reset(c, p);
  for (int i = 0; i < K; ++i) EXPECT_DOUBLE_EQ(s5::DotPositions(c)[i], double(i) / K);
  // A quarter of a dot's charge: every dot a quarter spacing to the left
  // (towards smaller x), the first one wrapped round to the right end.
  c.charge_C = s5::DotCharge_C(p) / 4;
  auto at = s5::DotPositions(c);
  EXPECT_NEAR(at[0], 1.0 - 0.25 / K, 1e-12);
  for (int i = 1; i < K; ++i) EXPECT_NEAR(at[i], (i - 0.25) / K, 1e-12) << i;
  // Three dots' charge: the pattern shifted by three places.
  c.charge_C = 3 * s5::DotCharge_C(p);
  at = s5::DotPositions(c);
  for (int i = 0; i < K; ++i) {
    EXPECT_NEAR(at[i], double((i - 3 + K) % K) / K, 1e-12) << i;
    EXPECT_GE(at[i], 0.0);
    EXPECT_LT(at[i], 1.0);
  }
  // The dots follow the animation: kDotLapSeconds of frames make one lap.
  Counter lap = RunSteps(p, static_cast<int>(s5::kDotLapSeconds * s5::kStepsPerSecond));
  for (int i = 0; i < K; ++i) {
    const double f = s5::DotPositions(lap)[i];
    EXPECT_NEAR(std::fmin(std::fabs(f - double(i) / K), 1.0 - std::fabs(f - double(i) / K)), 0.0,
                1e-9);
  }
}

TEST(S5Model, ARaisedCurrentMovesTheDotsFaster) {
  Params p = Make(1.0, TimeScale::k1s);
  Counter slow = RunSteps(p, 10);
  Counter fast;
  s5::Reset(fast, p);
  p.current_A = 2.0;  // changed after the reset
  for (int i = 0; i < 10; ++i) s5::Step(fast, p);
  const double first_slow = 1.0 - s5::DotPositions(slow)[0];
  const double first_fast = 1.0 - s5::DotPositions(fast)[0];
  EXPECT_NEAR(first_fast, 2.0 * first_slow, 1e-12);
  // A run reset at 0 A still gives the dots a charge to move by.
  Counter idle;
  s5::Reset(idle, Make(0.0, TimeScale::k1s));
  EXPECT_GT(idle.dot_charge_C, 0.0);
  s5::Step(idle, Make(0.0, TimeScale::k1s));
  EXPECT_EQ(s5::ChargePassed_C(idle), 0.0);
  EXPECT_EQ(s5::MeasuredCurrent_A(idle), 0.0);
}

TEST(S5Model, TheExperimentRecordsChargeAgainstTimeOnAStraightLine) {
  for (TimeScale scale : {TimeScale::k1ms, TimeScale::k1s, TimeScale::k1min}) {
    const Params p = Make(2.0, scale, 0.005);  // the student's stop time plays no part
    const auto rows = s5::ChargeSweep(p);
    const double unit = s5::ScaleSeconds(scale);
    for (int i = 0; i < s5::kSweepRows; ++i) {
      EXPECT_NEAR(rows[i].time_s, unit * (i + 1), unit * 1e-12);
      EXPECT_NEAR(rows[i].charge_C, 2.0 * unit * (i + 1), unit * 1e-11);
    }
  }
  // On the millisecond scale, row 15 is the final test's problem: 15 ms, 0.03 C.
  const auto rows = s5::ChargeSweep(Make(2.0, TimeScale::k1ms));
  EXPECT_DOUBLE_EQ(rows[14].time_s, 0.015);
  EXPECT_NEAR(rows[14].charge_C, 0.03, 1e-15);
}

}  // namespace
