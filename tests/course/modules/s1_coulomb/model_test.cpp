#include "course/modules/s1_coulomb/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kK = 8.98e9;
constexpr double kG = 9.81;

TEST(S1Force, TableOfCasesAgainstCoulomb) {
  struct Case {
    double q1, q2, r, er;
  };
  const Case cases[] = {
      {5e-4, -2e-6, 0.125, 1},  // the final test's problem 1
      {4e-6, -5e-6, 0.30, 1},   // the course text's example
      {1e-9, 1e-9, 0.01, 1},    // smallest charges, closest distance
      {1e-3, 1e-3, 1.0, 80},    // largest, in water
      {-2e-7, -3e-7, 0.5, 80},
  };
  for (const Case& c : cases) {
    const double expected = kK * c.q1 * c.q2 / (c.er * c.r * c.r);
    EXPECT_NEAR(s1::CoulombForce_n(c.q1, c.q2, c.r, c.er), expected, std::abs(expected) * 1e-12)
        << c.q1 << " " << c.q2 << " " << c.r;
  }
}

TEST(S1Force, FinalTestProblemOneOnTheTable) {
  s1::Setup setup;
  setup.charge1_c = 5e-4;
  setup.charge2_c = -2e-6;
  const double f = s1::TableForce_n(setup, 0.125);
  // The stored answer -574.72, within the quiz's tolerance for it (1.0)
  // and in fact to the last digit shown.
  EXPECT_NEAR(f, -574.72, 1e-9);
  EXPECT_EQ(std::string(s1::ForceKind(f)), "attrattiva");
}

TEST(S1Force, SignNamesAndMedium) {
  EXPECT_EQ(std::string(s1::ForceKind(1.0)), "repulsiva");
  EXPECT_EQ(std::string(s1::ForceKind(-1.0)), "attrattiva");
  EXPECT_EQ(std::string(s1::ForceKind(0.0)), "nulla");
  s1::Setup air, water;
  water.epsilon_r = s1::kEpsilonWater;
  EXPECT_NEAR(s1::TableForce_n(water, 0.2) * 80.0, s1::TableForce_n(air, 0.2), 1e-15);
}

s1::Setup EqualPendulums(double q_c, double mass_kg, double gap_m) {
  s1::Setup setup;
  setup.charge1_c = setup.charge2_c = q_c;
  setup.mass1_kg = setup.mass2_kg = mass_kg;
  setup.support_gap_m = gap_m;
  setup.thread_m = 0.5;
  return setup;
}

// The settled angle against the course's condition tan(alpha) = F / (m g),
// F the force at the final distance computed here from Coulomb's law.
TEST(S1Pendulums, SettleWhereTanAlphaEqualsForceOverWeight) {
  struct Case {
    double q, m, gap, er;
  };
  const Case cases[] = {
      {1e-7, 0.010, 0.05, 1},   // a few degrees
      {5e-7, 0.005, 0.02, 1},   // wide open
      {2e-6, 0.020, 0.10, 80},  // in water
      {1e-7, 0.010, 0.0, 1},    // from one point, starting in contact
  };
  for (const Case& c : cases) {
    s1::Setup setup = EqualPendulums(c.q, c.m, c.gap);
    setup.epsilon_r = c.er;
    s1::State state = s1::Start(setup);
    ASSERT_EQ(s1::RunUntilSettled(setup, state, 600.0), s1::StopReason::kSettled) << c.q;
    const s1::Readouts r = s1::Read(setup, state);
    const double f =
        kK * state.charge_c[0] * state.charge_c[1] / (c.er * r.distance_m * r.distance_m);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(r.tan_alpha[i], f / (c.m * kG), 1e-4 * (1 + f / (c.m * kG))) << c.q << " " << i;
      EXPECT_NEAR(r.force_over_weight[i], r.tan_alpha[i], 1e-4 * (1 + r.tan_alpha[i]));
      EXPECT_GT(r.alpha_deg[i], 0.0);
    }
    EXPECT_NEAR(r.distance_m, c.gap + 2 * 0.5 * std::sin(r.alpha_deg[0] * M_PI / 180), 1e-9);
    EXPECT_FALSE(r.touching);
  }
}

// Unequal masses: the heavier sphere hangs steeper; both threads point
// along gravity plus the force of the other sphere.
TEST(S1Pendulums, UnequalMassesBalanceTheirOwnForces) {
  s1::Setup setup = EqualPendulums(3e-7, 0.010, 0.03);
  setup.mass2_kg = 0.040;
  s1::State state = s1::Start(setup);
  ASSERT_EQ(s1::RunUntilSettled(setup, state, 600.0), s1::StopReason::kSettled);
  const s1::Point p0 = s1::SphereCentre(setup, state, 0), p1 = s1::SphereCentre(setup, state, 1);
  const double r = std::hypot(p1.x_m - p0.x_m, p1.y_m - p0.y_m);
  const double f = kK * 3e-7 * 3e-7 / (r * r);
  const double fx = f * (p1.x_m - p0.x_m) / r, fy = f * (p1.y_m - p0.y_m) / r;
  // Sphere 1 is pushed by (fx, fy), sphere 0 by the opposite.
  EXPECT_NEAR(std::tan(state.theta_rad[1]), fx / (0.040 * kG - fy), 1e-5);
  EXPECT_NEAR(std::tan(-state.theta_rad[0]), fx / (0.010 * kG + fy), 1e-5);
  const s1::Readouts read = s1::Read(setup, state);
  EXPECT_GT(read.alpha_deg[0], read.alpha_deg[1]);
}

TEST(S1Pendulums, UndampedRunKeepsItsEnergy) {
  s1::Setup setup = EqualPendulums(2e-7, 0.010, 0.04);
  setup.mass2_kg = 0.025;
  setup.damping_ratio = 0.0;
  s1::State state = s1::Start(setup);
  const double e0 = s1::Energy_j(setup, state);
  double highest = e0, lowest = e0;
  const double swing = std::abs(e0 - s1::Energy_j(setup, [&] {
                                  s1::State settled = state;
                                  s1::Setup damped = setup;
                                  damped.damping_ratio = 0.1;
                                  s1::RunUntilSettled(damped, settled, 600.0);
                                  return settled;
                                }()));
  // Energy over the first and the last of 20 stretches of the run.
  constexpr int kSteps = 200000, kStretch = kSteps / 20;
  double first_high = e0, last_high = -1e300;
  for (int i = 0; i < kSteps; ++i) {
    s1::Step(setup, state);
    const double e = s1::Energy_j(setup, state);
    highest = std::max(highest, e);
    lowest = std::min(lowest, e);
    if (i < kStretch) first_high = std::max(first_high, e);
    if (i >= kSteps - kStretch) last_high = std::max(last_high, e);
  }
  ASSERT_GT(state.time_s, 20.0);  // many swings
  ASSERT_EQ(state.contacts, 0);
  // The energy wanders by a small bounded amount (the integrator's error)
  // and does not drift upwards from one swing to the next.
  EXPECT_LT(highest - lowest, 1e-3 * swing);
  EXPECT_LT(last_high - first_high, 1e-5 * swing);
  // It really swung: the potential energy released is not small.
  EXPECT_GT(swing, 1e-4);
}

TEST(S1Pendulums, DampedRunOnlyLosesEnergy) {
  s1::Setup setup = EqualPendulums(2e-7, 0.010, 0.04);
  s1::State state = s1::Start(setup);
  double previous = s1::Energy_j(setup, state);
  for (int i = 0; i < 20000; ++i) {
    s1::Step(setup, state);
    const double e = s1::Energy_j(setup, state);
    EXPECT_LE(e, previous + 1e-12);
    previous = e;
  }
}

// Opposite charges: the spheres fly together, touch and share the charge;
// equal and opposite, both are left neutral and swing back to hang straight.
TEST(S1Contact, OppositeEqualChargesNeutraliseOnContact) {
  s1::Setup setup = EqualPendulums(5e-7, 0.010, 0.04);
  setup.charge2_c = -5e-7;
  s1::State state = s1::Start(setup);
  EXPECT_EQ(state.contacts, 0);
  ASSERT_EQ(s1::RunUntilSettled(setup, state, 600.0), s1::StopReason::kSettled);
  EXPECT_EQ(state.contacts, 1);
  EXPECT_EQ(state.charge_c[0], 0.0);
  EXPECT_EQ(state.charge_c[1], 0.0);
  EXPECT_EQ(state.charge_before_contact_c[0], 5e-7);
  EXPECT_EQ(state.charge_before_contact_c[1], -5e-7);
  const s1::Readouts r = s1::Read(setup, state);
  EXPECT_FALSE(r.touching);
  EXPECT_NEAR(r.alpha_deg[0], 0.0, 1e-3);
  EXPECT_NEAR(r.distance_m, 0.04, 1e-6);
}

// Unequal charges of opposite sign: after the contact both carry half the
// total, of one sign, and push apart to a new equilibrium.
TEST(S1Contact, SharedChargeRepelsToANewEquilibrium) {
  s1::Setup setup = EqualPendulums(6e-7, 0.010, 0.04);
  setup.charge2_c = -2e-7;
  s1::State state = s1::Start(setup);
  ASSERT_EQ(s1::RunUntilSettled(setup, state, 600.0), s1::StopReason::kSettled);
  EXPECT_EQ(state.contacts, 1);
  EXPECT_DOUBLE_EQ(state.charge_c[0], 2e-7);
  EXPECT_DOUBLE_EQ(state.charge_c[1], 2e-7);
  const s1::Readouts r = s1::Read(setup, state);
  EXPECT_FALSE(r.touching);
  EXPECT_GT(r.force_n, 0.0);
  EXPECT_NEAR(r.tan_alpha[0], r.force_n / (0.010 * kG), 1e-4);
}

TEST(S1Contact, StartingInContactSharesAtOnce) {
  s1::Setup setup = EqualPendulums(3e-7, 0.010, 0.0);
  setup.charge2_c = 1e-7;
  const s1::State state = s1::Start(setup);
  EXPECT_EQ(state.contacts, 1);
  EXPECT_DOUBLE_EQ(state.charge_c[0], 2e-7);
  EXPECT_TRUE(s1::Touching(setup, state));
  EXPECT_NEAR(s1::Distance_m(setup, state), 2 * setup.radius_m, 1e-12);
}

TEST(S1Pendulums, UnchargedHangStraightDown) {
  s1::Setup setup = EqualPendulums(0.0, 0.010, 0.05);
  s1::State state = s1::Start(setup);
  EXPECT_TRUE(s1::Settled(setup, state));
  const s1::Readouts r = s1::Read(setup, state);
  EXPECT_EQ(r.force_n, 0.0);
  EXPECT_EQ(r.alpha_deg[0], 0.0);
  EXPECT_NEAR(r.weight_n[0], 0.010 * kG, 1e-15);
  EXPECT_NEAR(r.distance_m, 0.05, 1e-15);
}

// The strongest set-up the student can make still settles in a bounded
// number of steps and stays finite.
TEST(S1Pendulums, ExtremeChargesStayFiniteAndSettle) {
  s1::Setup setup = EqualPendulums(1e-3, 0.001, 0.0);
  setup.thread_m = 0.1;
  s1::State state = s1::Start(setup);
  long steps = 0;
  while (!s1::Settled(setup, state) && steps < 5000000) {
    s1::Step(setup, state);
    ++steps;
  }
  EXPECT_TRUE(s1::Settled(setup, state));
  EXPECT_TRUE(std::isfinite(state.theta_rad[0]));
  // Nearly horizontal threads, wide apart.
  EXPECT_GT(s1::Read(setup, state).alpha_deg[1], 89.0);
}

}  // namespace
