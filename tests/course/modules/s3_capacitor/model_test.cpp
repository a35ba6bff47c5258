#include "course/modules/s3_capacitor/model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kE0 = 8.854e-12;

TEST(S3Capacitor, ReadoutsAgainstTheFormulas) {
  struct Case {
    double v, d, s, er, q;
  };
  const Case cases[] = {
      {600, 0.004, 0.01, 1.0, 2e-6},   // the course text's first example
      {1000, 1e-4, 1.0, 80.0, -1e-9},  // the extremes, in water, a negative charge
      {0, 0.02, 1e-4, 1.0006, 1e-6},   // no voltage
      {250, 0.01, 0.05, 7.0, 3e-8},    // glass
  };
  for (const Case& c : cases) {
    s3::Setup setup;
    setup.voltage_v = c.v;
    setup.distance_m = c.d;
    setup.area_m2 = c.s;
    setup.epsilon_r = c.er;
    setup.test_charge_c = c.q;
    setup.test_mass_kg = 1e-6;
    const s3::Readouts r = s3::Read(setup);
    const double cap = kE0 * c.er * c.s / c.d;
    EXPECT_NEAR(r.field_v_m, c.v / c.d, 1e-9 * (1 + c.v / c.d));
    EXPECT_NEAR(r.capacitance_f, cap, cap * 1e-12);
    EXPECT_NEAR(r.charge_c, cap * c.v, cap * c.v * 1e-12);
    EXPECT_NEAR(r.force_n, c.q * c.v / c.d, std::abs(c.q * c.v / c.d) * 1e-12);
    EXPECT_NEAR(r.energy_j, 0.5 * cap * c.v * c.v, cap * c.v * c.v * 1e-12);
    EXPECT_NEAR(r.arrival_speed_m_s, std::sqrt(2 * std::abs(c.q) * c.v / 1e-6), 1e-6);
  }
  // The course text's example: 600 V over 0.4 cm, q = 2e-6 C: E 150000 V/m, F 0.3 N.
  s3::Setup example;
  example.voltage_v = 600;
  example.distance_m = 0.004;
  example.test_charge_c = 2e-6;
  EXPECT_NEAR(s3::Field_v_m(example), 150000.0, 1e-9);
  EXPECT_NEAR(s3::Force_n(example), 0.3, 1e-12);
}

TEST(S3Capacitor, FinalTestProblemsFourAndFive) {
  // 400 V across plates 0.2 cm apart, in air; then q = 1e-6 C between them.
  s3::Setup setup;
  setup.voltage_v = 400;
  setup.distance_m = 0.002;
  setup.epsilon_r = s3::kInsulators[1].epsilon_r;
  setup.test_charge_c = 1e-6;
  EXPECT_NEAR(s3::Field_v_m(setup), 200000.0, 1e-9);  // stored 200000, tolerance 5.0
  EXPECT_NEAR(s3::Force_n(setup), 0.2, 1e-12);        // stored 0.2, tolerance 0.01
}

TEST(S3Capacitor, FinalTestProblemTwentyWithTheCapacitanceGiven) {
  // C = 100 uF, d = 0.1 mm, E = 40000 V/m: the voltage E d, then Q = C V in mC.
  s3::Setup setup;
  setup.capacitance_given = true;
  setup.capacitance_f = 100e-6;
  setup.distance_m = 1e-4;
  setup.voltage_v = s3::VoltageForField_v(40000, 1e-4);
  EXPECT_NEAR(setup.voltage_v, 4.0, 1e-12);
  EXPECT_NEAR(s3::Field_v_m(setup), 40000.0, 1e-9);
  EXPECT_NEAR(s3::Charge_c(setup) * 1e3, 0.4, 1e-12);  // stored 0.4 mC, tolerance 0.01
  // Area and insulator play no part in this mode, except in the area it implies.
  setup.area_m2 = 0.5;
  setup.epsilon_r = 80;
  EXPECT_NEAR(s3::Capacitance_f(setup), 100e-6, 1e-18);
  EXPECT_NEAR(s3::ImpliedArea_m2(setup), 100e-6 * 1e-4 / (kE0 * 80), 1e-9);
}

TEST(S3Insulators, TheCourseTextsTable) {
  ASSERT_EQ(s3::kInsulators.size(), 6u);
  EXPECT_EQ(s3::kInsulators[0].name, "vuoto");
  EXPECT_EQ(s3::kInsulators[5].name, "acqua");
  EXPECT_EQ(s3::kInsulators[5].epsilon_r, 80.0);
  for (const s3::Insulator& i : s3::kInsulators) {
    EXPECT_GE(i.epsilon_r, i.epsilon_min) << i.name;
    EXPECT_LE(i.epsilon_r, i.epsilon_max) << i.name;
  }
  // A dielectric multiplies the capacitance by its er.
  s3::Setup air, glass;
  glass.epsilon_r = s3::kInsulators[3].epsilon_r;
  EXPECT_NEAR(s3::Capacitance_f(glass), 7.0 * s3::Capacitance_f(air), 1e-20);
}

TEST(S3Capacitor, DisconnectedThePlatesKeepTheirCharge) {
  // The course text's example: 10 nF in air charged to 100 V, then taken
  // off the generator (Q = 1 µC) and the plates pulled to twice the
  // distance: 5 nF, 200 V, E the same, the energy from 5·10^-5 to 10^-4 J.
  s3::Setup s;
  s.distance_m = 0.0005;
  s.area_m2 = 10e-9 * 0.0005 / 8.854e-12;  // 10 nF
  s.epsilon_r = 1.0;
  s.voltage_v = 100;
  const double q = s3::Charge_c(s);
  EXPECT_NEAR(q, 1e-6, 1e-18);
  const double field = s3::Field_v_m(s);
  struct Case {
    const char* what;
    double distance_m, epsilon_r;
    double c_f, v, energy_j;
  };
  const Case cases[] = {
      {"as charged", 0.0005, 1, 10e-9, 100, 5e-5},
      {"twice the distance", 0.001, 1, 5e-9, 200, 1e-4},
      {"half the distance", 0.00025, 1, 20e-9, 50, 2.5e-5},
      {"glass slid in", 0.0005, 7, 70e-9, 100.0 / 7, 5e-5 / 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s3::Setup moved = s;
    moved.distance_m = c.distance_m;
    moved.epsilon_r = c.epsilon_r;
    moved.voltage_v = s3::VoltageForCharge_v(moved, q);
    EXPECT_NEAR(s3::Capacitance_f(moved), c.c_f, c.c_f * 1e-12);
    EXPECT_NEAR(moved.voltage_v, c.v, c.v * 1e-12);
    EXPECT_NEAR(s3::Charge_c(moved), q, 1e-18);  // Q stays
    EXPECT_NEAR(s3::Energy_j(moved), c.energy_j, c.energy_j * 1e-12);
    EXPECT_NEAR(s3::Energy_j(moved), q * q / (2 * s3::Capacitance_f(moved)), 1e-15);
    // E = Q / (e0 er S): the same at any distance, er times weaker.
    EXPECT_NEAR(s3::Field_v_m(moved), field / c.epsilon_r, field * 1e-12);
  }
  s3::Setup none = s;
  none.capacitance_given = true;
  none.capacitance_f = 0;
  EXPECT_EQ(s3::VoltageForCharge_v(none, q), 0);
}

TEST(S3Capacitor, AirIsOneAsTheCourseTextTakesIt) {
  // The text's example 3: 0.02 m² in air at 1 mm, 500 V: 177.1 pF.
  s3::Setup s;
  s.area_m2 = 0.02;
  s.distance_m = 0.001;
  s.voltage_v = 500;
  s.epsilon_r = s3::kInsulators[1].epsilon_r;
  EXPECT_EQ(s3::kInsulators[1].name, "aria");
  EXPECT_EQ(s3::kInsulators[1].epsilon_r, 1.0);
  EXPECT_EQ(s3::kInsulators[1].epsilon_max, 1.0006);  // the measured value may be typed
  EXPECT_NEAR(s3::Capacitance_f(s), 1.7708e-10, 1e-14);
  EXPECT_NEAR(s3::Charge_c(s), 8.854e-8, 1e-12);
  EXPECT_NEAR(s3::Field_v_m(s), 500000, 1e-6);
}

TEST(S3Flight, ArrivesWithTheClosedFormSpeed) {
  struct Case {
    double v, d, q, m;
  };
  const Case cases[] = {
      {1000, 0.02, 1e-6, 1e-6},
      {400, 0.002, -1e-6, 1e-3},                   // negative: starts from the negative plate
      {15000 / 15.0, 1e-4, 1.6022e-19, 9.11e-31},  // an electron's charge and mass
      {1, 0.01, 1e-9, 1e-3},
  };
  for (const Case& c : cases) {
    s3::Setup setup;
    setup.voltage_v = c.v;
    setup.distance_m = c.d;
    setup.test_charge_c = c.q;
    setup.test_mass_kg = c.m;
    s3::Flight f = s3::Start(setup);
    EXPECT_EQ(f.from_positive_plate, c.q > 0);
    EXPECT_EQ(s3::FromPositivePlate_m(setup, f), c.q > 0 ? 0.0 : c.d);
    int steps = 0;
    double previous = s3::FromPositivePlate_m(setup, f);
    while (f.stop == s3::StopReason::kNone && steps < 10000) {
      s3::Step(setup, f);
      ++steps;
      const double at = s3::FromPositivePlate_m(setup, f);
      EXPECT_TRUE(c.q > 0 ? at > previous : at < previous);  // always onwards
      previous = at;
    }
    ASSERT_EQ(f.stop, s3::StopReason::kArrived);
    EXPECT_NEAR(steps, 500, 1);
    const double speed = std::sqrt(2 * std::abs(c.q) * c.v / c.m);
    EXPECT_NEAR(f.speed_m_s, speed, speed * 1e-9);
    EXPECT_NEAR(s3::ArrivalSpeed_m_s(setup), speed, speed * 1e-12);
    const double time = std::sqrt(2 * c.d * c.m / (std::abs(c.q) * c.v / c.d));
    EXPECT_NEAR(f.time_s, time, time * 1e-9);
    EXPECT_NEAR(s3::FlightTime_s(setup), time, time * 1e-12);
    EXPECT_EQ(s3::FromPositivePlate_m(setup, f), c.q > 0 ? c.d : 0.0);
  }
}

TEST(S3Flight, NoVoltageOrNoChargeNoFlight) {
  s3::Setup setup;
  setup.voltage_v = 0;
  EXPECT_EQ(s3::Start(setup).stop, s3::StopReason::kNoForce);
  setup.voltage_v = 100;
  setup.test_charge_c = 0;
  s3::Flight f = s3::Start(setup);
  EXPECT_EQ(f.stop, s3::StopReason::kNoForce);
  s3::Step(setup, f);
  EXPECT_EQ(f.travelled_m, 0.0);
  EXPECT_EQ(s3::FlightTime_s(setup), 0.0);
}

}  // namespace
