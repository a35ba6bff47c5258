// The cathode-ray tube's model against the textbook formulas, the final
// test's two problems on the beam, and a beam that hits a plate.
#include "course/modules/s4_cathode_ray/model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/types/real48.h"
#include "course/modules/simkit/physics.h"
#include "quiz/question_bank.h"
#include "quiz/quiz.h"

namespace {

using s4::Params;

constexpr double kE = physics::kElementaryCharge;
constexpr double kM = physics::kElectronMass;

// The deflections worked out the way a textbook does, from the time between
// the plates and the sideways acceleration, not from the model's formula.
struct Expected {
  double speed, time, exit_y, slope, screen_y;
};
Expected Textbook(const Params& s) {
  Expected e;
  e.speed = std::sqrt(2.0 * kE * s.accelerating_V / kM);
  e.time = s.plate_length_m / e.speed;
  const double a = kE * (s.plate_V / s.plate_gap_m) / kM;
  e.exit_y = 0.5 * a * e.time * e.time;
  e.slope = a * e.time / e.speed;
  e.screen_y = e.exit_y + e.slope * s.screen_distance_m;
  return e;
}

Params Make(double va, double vp, double l, double d, double D) {
  Params s;
  s.accelerating_V = va;
  s.plate_V = vp;
  s.plate_length_m = l;
  s.plate_gap_m = d;
  s.screen_distance_m = D;
  return s;
}

// The quiz's verdict on a value given for question q.
bool QuizAccepts(int q, double value) {
  const Real48 correct = CorrectAnswers()[q];
  return AnswerIsRight(Real48::FromDouble(value), correct, ToleranceFor(correct));
}

TEST(S4Model, ReadoutsAgreeWithTheTextbookFormulas) {
  const Params cases[] = {
      Make(10000, 200, 0.04, 0.01, 0.10),  Make(500, 1, 0.01, 0.005, 0.05),
      Make(20000, -300, 0.10, 0.03, 0.30), Make(2500, 37.5, 0.055, 0.012, 0.18),
      Make(15000, -80, 0.02, 0.02, 0.25),
  };
  for (const Params& s : cases) {
    SCOPED_TRACE(testing::Message() << "Va=" << s.accelerating_V << " Vp=" << s.plate_V);
    const Expected e = Textbook(s);
    EXPECT_NEAR(s4::Speed_m_s(s), e.speed, e.speed * 1e-12);
    EXPECT_NEAR(s4::TimeBetweenPlates_s(s), e.time, e.time * 1e-12);
    EXPECT_NEAR(s4::ExitDeflection_m(s), e.exit_y, 1e-15);
    EXPECT_NEAR(s4::ScreenDeflection_m(s), e.screen_y, 1e-15);
    EXPECT_NEAR(std::tan(s4::ExitAngle_rad(s)), e.slope, 1e-14);
    EXPECT_NEAR(s4::ExitAngle_deg(s), s4::ExitAngle_rad(s) * 180.0 / M_PI, 1e-12);
    EXPECT_FALSE(s4::FindPlateHit(s).hits);
  }
}

TEST(S4Model, ThePathFollowsTheParabolaAndThenAStraightLine) {
  const Params s = Make(8000, -150, 0.06, 0.015, 0.2);
  const Expected e = Textbook(s);
  const s4::BeamPath path = s4::TracePath(s, 0.03);
  ASSERT_EQ(path.count, s4::kPlateSamples + 3);
  EXPECT_FALSE(path.ends_on_plate);
  EXPECT_DOUBLE_EQ(path.points[0].x_m, -0.03);
  EXPECT_DOUBLE_EQ(path.points[0].y_m, 0.0);
  // Between the plates: y = a t^2 / 2 at the time t = x / v.
  const double a = kE * s.plate_V / s.plate_gap_m / kM;
  for (int i = 1; i <= s4::kPlateSamples + 1; ++i) {
    const s4::Point p = path.points[i];
    const double t = p.x_m / e.speed;
    EXPECT_NEAR(p.y_m, 0.5 * a * t * t, 1e-15) << "x=" << p.x_m;
  }
  EXPECT_DOUBLE_EQ(path.points[s4::kPlateSamples + 1].x_m, s.plate_length_m);
  // The last point is the spot on the screen.
  const s4::Point spot = path.points[path.count - 1];
  EXPECT_DOUBLE_EQ(spot.x_m, s.plate_length_m + s.screen_distance_m);
  EXPECT_NEAR(spot.y_m, e.screen_y, 1e-15);
  // After the plates the beam is straight: every x on it lies on the line
  // from the exit point with the exit slope.
  for (double x : {0.07, 0.1, 0.2, 0.26})
    EXPECT_NEAR(s4::BeamY_m(s, x), e.exit_y + e.slope * (x - s.plate_length_m), 1e-15);
  EXPECT_EQ(s4::BeamY_m(s, -0.01), 0.0);
}

TEST(S4Model, ABeamThatHitsAPlateEndsOnIt) {
  // 1 kV, plates 10 cm long and 1 cm apart: 20 V grazes, 100 V hits at
  // x = d sqrt(2 Va / Vp) = 4.47 cm.
  Params s = Make(1000, 100, 0.10, 0.01, 0.1);
  EXPECT_NEAR(s4::GrazingPlateVoltage_V(s), 20.0, 1e-12);
  const s4::PlateHit hit = s4::FindPlateHit(s);
  ASSERT_TRUE(hit.hits);
  EXPECT_TRUE(hit.upper);
  EXPECT_NEAR(hit.x_m, 0.01 * std::sqrt(20.0), 1e-15);
  EXPECT_DOUBLE_EQ(hit.y_m, 0.005);
  // At that x the parabola indeed reaches the plate.
  EXPECT_NEAR(s4::BeamY_m(s, hit.x_m), 0.005, 1e-15);

  const s4::BeamPath path = s4::TracePath(s);
  EXPECT_TRUE(path.ends_on_plate);
  EXPECT_EQ(path.count, s4::kPlateSamples + 2);
  EXPECT_DOUBLE_EQ(path.points[path.count - 1].x_m, hit.x_m);
  EXPECT_DOUBLE_EQ(path.points[path.count - 1].y_m, 0.005);
  for (int i = 0; i < path.count; ++i) EXPECT_LE(path.points[i].y_m, 0.005 + 1e-15);

  // The other sign hits the lower plate; just at the grazing voltage the
  // beam touches the exit edge, which counts as a hit.
  s.plate_V = -100;
  EXPECT_FALSE(s4::FindPlateHit(s).upper);
  EXPECT_DOUBLE_EQ(s4::FindPlateHit(s).y_m, -0.005);
  s.plate_V = 20.0;
  EXPECT_TRUE(s4::FindPlateHit(s).hits);
  EXPECT_DOUBLE_EQ(s4::FindPlateHit(s).x_m, 0.10);
  s.plate_V = 19.9;
  EXPECT_FALSE(s4::FindPlateHit(s).hits);
}

TEST(S4Model, AnElectronInFlightKeepsToThePathAndStopsWhereItEnds) {
  for (double vp : {120.0, 10.0}) {  // one hits the upper plate, one reaches the screen
    const Params s = Make(1500, vp, 0.05, 0.01, 0.15);
    const bool hits = s4::FindPlateHit(s).hits;
    ASSERT_EQ(hits, vp == 120.0);
    const double dt = s4::FlightTime_s(s) / 97.0;
    s4::Electron e = s4::Fire(s);
    EXPECT_EQ(e.stage, s4::Stage::kBeforePlates);
    EXPECT_DOUBLE_EQ(e.x_m, -s4::kGunDistance_m);
    bool was_between = false, was_after = false;
    for (int i = 0; i < 200; ++i) {
      s4::Step(e, s, dt);
      was_between |= e.stage == s4::Stage::kBetweenPlates;
      was_after |= e.stage == s4::Stage::kAfterPlates;
      if (e.stage != s4::Stage::kOnScreen && e.stage != s4::Stage::kOnPlate) {
        EXPECT_NEAR(e.x_m, -s4::kGunDistance_m + s4::Speed_m_s(s) * e.t_s, 1e-12);
        EXPECT_NEAR(e.y_m, s4::BeamY_m(s, e.x_m), 1e-15);
      }
    }
    EXPECT_TRUE(was_between);
    EXPECT_EQ(was_after, !hits);
    EXPECT_DOUBLE_EQ(e.t_s, s4::FlightTime_s(s));
    if (hits) {
      EXPECT_EQ(e.stage, s4::Stage::kOnPlate);
      EXPECT_DOUBLE_EQ(e.y_m, 0.005);
    } else {
      EXPECT_EQ(e.stage, s4::Stage::kOnScreen);
      EXPECT_DOUBLE_EQ(e.x_m, 0.20);
      EXPECT_DOUBLE_EQ(e.y_m, s4::ScreenDeflection_m(s));
    }
  }
}

TEST(S4Model, FinalTestProblem6SpeedAt15kV) {
  // Electrons accelerated by 15000 V: their speed in km/s.
  Params s;
  s.accelerating_V = 15000;
  s.plate_V = 0;
  const double km_s = s4::Speed_m_s(s) / 1000.0;
  EXPECT_NEAR(km_s, 72637.318, 0.01);
  EXPECT_TRUE(QuizAccepts(6, km_s));
  // The readout's five significant digits, as the student types them.
  EXPECT_TRUE(QuizAccepts(6, 72637.0));
}

TEST(S4Model, FinalTestProblem7PlateVoltageFromTheDeflection) {
  // 10 kV, plates 4 cm long and 1 cm apart, the screen 10 cm from their
  // edge, 4.8 mm on the screen: the plate voltage.
  const Params s = Make(10000, 0, 0.04, 0.01, 0.10);
  const s4::PlateVoltageAnswer answer = s4::PlateVoltageFor(s, 0.0048);
  EXPECT_NEAR(answer.plate_V, 200.0, 1e-9);
  EXPECT_TRUE(answer.within_range);
  EXPECT_FALSE(answer.hits_plate);
  EXPECT_TRUE(QuizAccepts(7, answer.plate_V));
  // And forwards: 200 V gives the 4.8 mm.
  EXPECT_NEAR(s4::ScreenDeflection_m(Make(10000, 200, 0.04, 0.01, 0.10)), 0.0048, 1e-15);
}

TEST(S4Model, TheInverseModeSaysWhenTheVoltageIsOutOfReach) {
  const Params s = Make(10000, 0, 0.04, 0.01, 0.10);
  const s4::PlateVoltageAnswer down = s4::PlateVoltageFor(s, -0.0012);
  EXPECT_NEAR(down.plate_V, -50.0, 1e-9);
  EXPECT_TRUE(down.within_range);
  // 10 mm would need 416.7 V, beyond the plates' supply.
  const s4::PlateVoltageAnswer far = s4::PlateVoltageFor(s, 0.010);
  EXPECT_NEAR(far.plate_V, 416.6667, 1e-4);
  EXPECT_FALSE(far.within_range);
  EXPECT_FALSE(far.hits_plate);
  // 1 kV, plates 10 cm long and 1 cm apart: no spot beyond 15 mm reaches
  // the screen; 20 mm would need 26.67 V, and the beam hits the plate.
  const s4::PlateVoltageAnswer blocked = s4::PlateVoltageFor(Make(1000, 0, 0.10, 0.01, 0.1), 0.020);
  EXPECT_NEAR(blocked.plate_V, 80.0 / 3.0, 1e-9);
  EXPECT_TRUE(blocked.within_range);
  EXPECT_TRUE(blocked.hits_plate);
}

TEST(S4Model, RelativisticSpeedAndHowFarTheClassicalOneIsOff) {
  struct Case {
    double va, percent;
    bool notice;
  };
  // gamma = 1 + eV / (m c^2); the classical value is always the larger.
  const Case cases[] = {{500, 0.0734, false}, {15000, 2.188, true}, {20000, 2.912, true}};
  for (const Case& c : cases) {
    Params s;
    s.accelerating_V = c.va;
    const double mc2 = kM * physics::kLightSpeed * physics::kLightSpeed;
    const double gamma = 1 + kE * c.va / mc2;
    const double v = physics::kLightSpeed * std::sqrt(1 - 1 / (gamma * gamma));
    EXPECT_NEAR(s4::RelativisticSpeed_m_s(s), v, v * 1e-12);
    EXPECT_NEAR(s4::ClassicalErrorPercent(s), c.percent, 0.005) << c.va;
    EXPECT_EQ(s4::RelativisticNoticeNeeded(s), c.notice) << c.va;
  }
}

TEST(S4Model, ThePlateVoltageSweepIsAStraightLineThatStaysClearOfThePlates) {
  struct Case {
    Params s;
    double step_V;
  };
  const Case cases[] = {
      {Make(10000, 200, 0.04, 0.01, 0.10), 20.0},  // grazes at 1250 V
      {Make(1000, 0, 0.04, 0.01, 0.10), 5.0},      // grazes at 125 V: 14 x 10 V would hit
      {Make(500, 0, 0.10, 0.005, 0.10), 0.1},      // grazes at 2.5 V
  };
  for (const Case& c : cases) {
    const auto rows = s4::PlateVoltageSweep(c.s);
    const double step = c.step_V;
    for (int i = 0; i < s4::kSweepRows; ++i) {
      Params at = c.s;
      at.plate_V = rows[i].plate_V;
      EXPECT_DOUBLE_EQ(rows[i].plate_V, step * i);
      EXPECT_FALSE(s4::FindPlateHit(at).hits) << i;
      EXPECT_NEAR(rows[i].screen_deflection_m, Textbook(at).screen_y, 1e-15);
    }
  }
}

}  // namespace
