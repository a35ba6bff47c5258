#include "course/modules/s2_field/model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kK = 8.98e9;

s2::Setup WithCharges(std::initializer_list<s2::FixedCharge> charges) {
  s2::Setup setup;
  int i = 0;
  for (const s2::FixedCharge& c : charges) setup.fixed[i++] = c;
  return setup;
}

s2::FixedCharge At(double x_cm, double y_cm, double q_c) {
  return {true, x_cm / 100, y_cm / 100, q_c};
}

TEST(S2Force, OneChargeAgainstCoulombWithItsDirection) {
  struct Case {
    double qx_cm, qy_cm, q, tx_cm, ty_cm, q0;
    double expected_angle_deg;  // of the force on the test charge
  };
  const Case cases[] = {
      {0, 0, 1e-6, 5, 0, 1e-8, 0},                    // pushed away along +x
      {0, 0, -1e-6, 5, 0, 1e-8, 180},                 // pulled back towards the charge
      {0, 0, 1e-6, 0, -3, 1e-8, -90},                 // pushed down
      {2, 2, 2e-7, 5, 6, -1e-9, -126.8698976458440},  // attraction along (-3, -4)
      {-10, -10, 5e-5, 10, 10, 2e-8, 45},             // corner to corner
  };
  for (const Case& c : cases) {
    s2::Setup setup = WithCharges({At(c.qx_cm, c.qy_cm, c.q)});
    setup.test = {c.tx_cm / 100, c.ty_cm / 100, c.q0, 0.001};
    const double r = std::hypot(c.tx_cm - c.qx_cm, c.ty_cm - c.qy_cm) / 100;
    const double magnitude = kK * std::abs(c.q * c.q0) / (r * r);
    const s2::Force f = s2::ForceOn(setup, 0);
    EXPECT_NEAR(f.distance_m, r, 1e-15);
    EXPECT_NEAR(f.magnitude_n, magnitude, magnitude * 1e-12);
    EXPECT_NEAR(std::hypot(f.fx_n, f.fy_n), magnitude, magnitude * 1e-12);
    const s2::Resultant total = s2::ResultantOn(setup);
    EXPECT_NEAR(total.angle_deg, c.expected_angle_deg, 1e-9) << c.qx_cm << " " << c.tx_cm;
    EXPECT_NEAR(total.field_n_c, kK * std::abs(c.q) / (r * r),
                kK * std::abs(c.q) / (r * r) * 1e-12);
    // The field points away from a positive source, whatever the sign of q0.
    const double away = s2::AngleDeg(c.tx_cm - c.qx_cm, c.ty_cm - c.qy_cm);
    const double field_expected =
        c.q > 0 ? away : s2::AngleDeg(c.qx_cm - c.tx_cm, c.qy_cm - c.ty_cm);
    EXPECT_NEAR(total.field_angle_deg, field_expected, 1e-9);
  }
}

TEST(S2Force, FinalTestProblemTwo) {
  // Q1 = 1e-4 C at A(0,4), Q2 = 2e-4 C at B(5,0), Qo = 1e-8 C at O; cm.
  s2::Setup setup = WithCharges({At(0, 4, 1e-4), At(5, 0, 2e-4)});
  setup.test = {0.0, 0.0, 1e-8, 0.001};
  const s2::Force f1 = s2::ForceOn(setup, 0), f2 = s2::ForceOn(setup, 1);
  EXPECT_NEAR(f1.magnitude_n, 5.6125, 1e-12);
  EXPECT_NEAR(f2.magnitude_n, 7.184, 1e-12);
  EXPECT_NEAR(f1.fy_n, -5.6125, 1e-12);  // pushed away from A, downwards
  EXPECT_NEAR(f2.fx_n, -7.184, 1e-12);   // and away from B, to the left
  const s2::Resultant r = s2::ResultantOn(setup);
  // Stored answer 9.116, quiz tolerance 0.05; shown to 4 digits it is 9.116.
  EXPECT_NEAR(r.magnitude_n, 9.116, 0.05);
  EXPECT_NEAR(r.magnitude_n, 9.1165, 5e-5);
  EXPECT_NEAR(r.angle_deg, std::atan2(-5.6125, -7.184) * 180 / M_PI, 1e-9);
  EXPECT_NEAR(r.field_n_c, r.magnitude_n / 1e-8, 1e-3);
}

TEST(S2Force, FinalTestProblemThreeTheFieldAtEightyCentimetres) {
  s2::Setup setup = WithCharges({At(0, 0, 1e-6)});
  for (double q0 : {1e-8, 1e-10, -3e-9}) {  // the field does not depend on q0
    const s2::Resultant r = s2::ResultantAt(setup, 0.0, 0.80, q0);
    EXPECT_NEAR(r.field_n_c, 14031.25, 1e-6) << q0;  // stored answer, tolerance 5.0
  }
}

TEST(S2Field, FieldAndPotentialAgainstTheClosedForms) {
  struct Case {
    const char* what;
    s2::Setup setup;
    double x_cm, y_cm;
    double ex, ey, v;
  };
  const double q = 1e-6;
  const Case cases[] = {
      // The final test's problem 3: 1 µC, 0.80 m away: 14031.25 N/C, 11225 V.
      {"problem 3", WithCharges({At(0, 0, q)}), 80, 0, 14031.25, 0, 11225},
      {"below a negative charge", WithCharges({At(0, 0, -q)}), 0, -50, 0, kK * q / 0.25,
       -kK * q / 0.5},
      // Midway between equal charges: no field, twice the potential.
      {"between equal charges", WithCharges({At(-5, 0, q), At(5, 0, q)}), 0, 0, 0, 0,
       2 * kK * q / 0.05},
      // Midway in a dipole: the field of both towards the negative one, no
      // potential.
      {"between + and -", WithCharges({At(-5, 0, q), At(5, 0, -q)}), 0, 0, 2 * kK * q / 0.0025, 0,
       0},
      // Problem 2's charges at O: the field is the force over 1e-8 C.
      {"problem 2", WithCharges({At(0, 4, 1e-4), At(5, 0, 2e-4)}), 0, 0, -kK * 2e-4 / 0.0025,
       -kK * 1e-4 / 0.0016, kK * 1e-4 / 0.04 + kK * 2e-4 / 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const s2::Field f = s2::FieldAt(c.setup, c.x_cm / 100, c.y_cm / 100);
    const double scale = 1e-12 * (1 + std::hypot(c.ex, c.ey));
    EXPECT_NEAR(f.ex_n_c, c.ex, scale);
    EXPECT_NEAR(f.ey_n_c, c.ey, scale);
    EXPECT_NEAR(f.magnitude_n_c, std::hypot(c.ex, c.ey), scale);
    EXPECT_FALSE(f.coincident);
    bool on_charge = true;
    EXPECT_NEAR(s2::PotentialAt(c.setup, c.x_cm / 100, c.y_cm / 100, &on_charge), c.v,
                1e-9 * (1 + std::fabs(c.v)));
    EXPECT_FALSE(on_charge);
  }
  // The field is the force on a test charge over its charge.
  s2::Setup two = WithCharges({At(0, 4, 1e-4), At(5, 0, 2e-4)});
  two.test = {0.0, 0.0, 1e-8, 0.001};
  EXPECT_NEAR(s2::FieldAt(two, 0, 0).magnitude_n_c * 1e-8, s2::ResultantOn(two).magnitude_n, 1e-12);
  // On a charge neither is defined.
  bool on_charge = false;
  EXPECT_TRUE(s2::FieldAt(two, 0, 0.04).coincident);
  s2::PotentialAt(two, 0, 0.04, &on_charge);
  EXPECT_TRUE(on_charge);
}

TEST(S2Field, FieldLinesRunFromPlusToMinus) {
  double xs[400], ys[400];
  // From a lone positive charge the line runs straight out to the edge.
  s2::Setup one = WithCharges({At(0, 0, 1e-6)});
  int n = s2::TraceFieldLine(one, 0.005, 0.005, true, 0.002, 400, xs, ys);
  ASSERT_GT(n, 2);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(xs[i], ys[i], 1e-9);
  EXPECT_NEAR(std::max(std::fabs(xs[n - 1]), std::fabs(ys[n - 1])), one.grid_half_m, 1e-12);
  // In a dipole a line leaving + ends on -, and the line traced against E
  // from near - ends on +.
  s2::Setup dipole = WithCharges({At(-4, 0, 1e-6), At(4, 0, -1e-6)});
  n = s2::TraceFieldLine(dipole, -0.035, 0.003, true, 0.001, 400, xs, ys);
  EXPECT_DOUBLE_EQ(xs[n - 1], 0.04);
  EXPECT_DOUBLE_EQ(ys[n - 1], 0.0);
  // Along the line, E is tangent: each step goes where E points.
  for (int i = 1; i + 1 < n; ++i) {
    const s2::Field f = s2::FieldAt(dipole, xs[i], ys[i]);
    const double dx = xs[i + 1] - xs[i - 1], dy = ys[i + 1] - ys[i - 1];
    EXPECT_GT((dx * f.ex_n_c + dy * f.ey_n_c) / (std::hypot(dx, dy) * f.magnitude_n_c), 0.99);
  }
  n = s2::TraceFieldLine(dipole, 0.035, 0.003, false, 0.001, 400, xs, ys);
  EXPECT_DOUBLE_EQ(xs[n - 1], -0.04);
  // The length limit holds.
  EXPECT_EQ(s2::TraceFieldLine(dipole, -0.035, 0.003, true, 0.0001, 10, xs, ys), 10);
}

TEST(S2Force, ZeroForceWhereEqualChargesBalance) {
  struct Case {
    s2::Setup setup;
    double x_m, y_m;
  };
  const Case cases[] = {
      {WithCharges({At(-5, 0, 2e-6), At(5, 0, 2e-6)}), 0.0, 0.0},        // midpoint
      {WithCharges({At(-3, -7, -1e-6), At(9, 5, -1e-6)}), 0.03, -0.01},  // a slanting pair
      {WithCharges({At(-4, -4, 1e-6), At(4, -4, 1e-6), At(4, 4, 1e-6), At(-4, 4, 1e-6)}), 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const s2::Resultant r = s2::ResultantAt(c.setup, c.x_m, c.y_m, 1e-8);
    const double one = s2::ForceOf(c.setup, 0, c.x_m, c.y_m, 1e-8).magnitude_n;
    EXPECT_GT(one, 0.01);
    EXPECT_LT(r.magnitude_n, one * 1e-12);
    EXPECT_FALSE(r.coincident);
  }
  // Off the midpoint the nearer charge wins: pushed back towards the middle.
  const s2::Setup pair = WithCharges({At(-5, 0, 2e-6), At(5, 0, 2e-6)});
  EXPECT_NEAR(s2::ResultantAt(pair, 0.01, 0.0, 1e-8).angle_deg, 180.0, 1e-12);
}

TEST(S2Force, AbsentChargesAndTheTestChargeOnACharge) {
  s2::Setup setup = WithCharges({At(1, 1, 1e-6)});
  setup.fixed[2] = {false, 0.05, 0.05, 5e-5};  // not placed: no force
  setup.test = {0.01, 0.01, 1e-8, 0.001};
  EXPECT_TRUE(s2::ForceOn(setup, 0).coincident);
  EXPECT_EQ(s2::ForceOn(setup, 2).magnitude_n, 0.0);
  const s2::Resultant r = s2::ResultantOn(setup);
  EXPECT_TRUE(r.coincident);
  EXPECT_EQ(r.magnitude_n, 0.0);
  EXPECT_EQ(s2::Start(setup).stop, s2::StopReason::kOnCharge);
}

TEST(S2Motion, PushedOffTheGridWithTheEnergyItGained) {
  s2::Setup setup = WithCharges({At(0, 0, 1e-7)});
  setup.test = {0.01, 0.005, 1e-8, 1e-4};
  s2::Motion m = s2::Start(setup);
  const double e0 = s2::Energy_j(setup, m);
  int steps = 0;
  while (m.stop == s2::StopReason::kNone && steps < 100000) {
    s2::Step(setup, m);
    ++steps;
  }
  ASSERT_EQ(m.stop, s2::StopReason::kLeftGrid);
  // Stopped on the edge, straight out along the line from the charge.
  EXPECT_NEAR(m.x_m, 0.10, 1e-12);
  EXPECT_NEAR(m.y_m, 0.05, 1e-4);
  const double v2 = m.vx_m_s * m.vx_m_s + m.vy_m_s * m.vy_m_s;
  const double r0 = std::hypot(0.01, 0.005), r1 = std::hypot(m.x_m, m.y_m);
  // Kinetic energy gained = electric energy lost, k Q q0 (1/r0 - 1/r1).
  EXPECT_NEAR(0.5 * 1e-4 * v2, kK * 1e-7 * 1e-8 * (1 / r0 - 1 / r1), 1e-3 * kK * 1e-15 / r0);
  EXPECT_NEAR(s2::Energy_j(setup, m), e0, 1e-3 * std::abs(e0));
}

TEST(S2Motion, AttractedOntoAFixedCharge) {
  s2::Setup setup = WithCharges({At(5, 0, 1e-7), At(-6, 2, -2e-7)});
  setup.test = {0.0, 0.02, 1e-8, 1e-4};
  s2::Motion m = s2::Start(setup);
  for (int i = 0; i < 100000 && m.stop == s2::StopReason::kNone; ++i) s2::Step(setup, m);
  ASSERT_EQ(m.stop, s2::StopReason::kReachedCharge);
  EXPECT_EQ(m.reached, 1);
  EXPECT_LT(std::hypot(m.x_m + 0.06, m.y_m - 0.02), s2::kCaptureRadius_m);
  // Nothing moves once stopped.
  const s2::Motion stopped = m;
  s2::Step(setup, m);
  EXPECT_EQ(m.x_m, stopped.x_m);
  EXPECT_EQ(m.time_s, stopped.time_s);
}

// Between two equal charges, off the midpoint on their line: it swings
// about the midpoint and keeps its energy.
TEST(S2Motion, OscillatesBetweenEqualCharges) {
  s2::Setup setup = WithCharges({At(-5, 0, 1e-7), At(5, 0, 1e-7)});
  setup.test = {0.02, 0.0, 1e-8, 1e-4};
  s2::Motion m = s2::Start(setup);
  const double e0 = s2::Energy_j(setup, m);
  double min_x = m.x_m;
  for (int i = 0; i < 20000; ++i) {
    s2::Step(setup, m);
    min_x = std::min(min_x, m.x_m);
    EXPECT_NEAR(s2::Energy_j(setup, m), e0, 1e-4 * std::abs(e0));
  }
  EXPECT_EQ(m.stop, s2::StopReason::kNone);
  EXPECT_NEAR(min_x, -0.02, 1e-4);  // the mirror turning point
  EXPECT_EQ(m.y_m, 0.0);
}

TEST(S2Motion, NoForceNoMotion) {
  s2::Setup setup = WithCharges({At(-5, 0, 1e-7), At(5, 0, 1e-7)});
  setup.test = {0.0, 0.0, 1e-8, 1e-4};
  s2::Motion m = s2::Start(setup);
  for (int i = 0; i < 100; ++i) s2::Step(setup, m);
  EXPECT_EQ(m.stop, s2::StopReason::kNone);
  EXPECT_EQ(m.x_m, 0.0);
  EXPECT_EQ(m.y_m, 0.0);
}

}  // namespace
