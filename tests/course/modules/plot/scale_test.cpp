// The graph's arithmetic: round steps, windows, the least-squares line and
// units.
#include "course/modules/plot/scale.h"

#include <gtest/gtest.h>

namespace {

// The expected step is the smallest 1, 2 or 5 times a power of ten that is not below span /
// divisions: 51 / 5 = 10.2 gives 20, while 50 / 5 gives exactly 10. A zero or negative span gives
// 1.
TEST(ScaleTest, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double span;
    int divisions;
    double step;
  };
  const Case cases[] = {
      {10, 5, 2},       {10, 6, 2},  {1, 5, 0.2},     {0.75, 5, 0.2},  {15, 5, 5},
      {100, 5, 20},     {7, 5, 2},   {3e-6, 6, 5e-7}, {2.5e9, 5, 5e8}, {1, 1, 1},
      {0.01, 5, 0.002}, {50, 5, 10}, {51, 5, 20},     {0, 5, 1},       {-3, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    // The tolerance scales with the step, as the steps run from 5e-7 to 5e8.
    EXPECT_NEAR(NiceStep(c.span, c.divisions), c.step, c.step * 1e-12);
  }
}

TEST(ScaleTest, RangesWidenToWholeSteps) {
  struct Case {
    double lo, hi;
    double min, max, step;
  };
  // For -3.2 to 4.1, 7.3 / 5 = 1.46 gives step 2, and the ends move outwards to -4 and 6. Equal
  // ends are opened first (2 becomes 1 to 3), and reversed ends are swapped.
  const Case cases[] = {
      {1, 15, 0, 15, 5},  {0.05, 0.75, 0, 0.8, 0.2}, {-3.2, 4.1, -4, 6, 2},       {2, 2, 1, 3, 0.5},
      {0, 0, -1, 1, 0.5}, {-5, -1, -5, -1, 1},       {1e-6, 9e-6, 0, 1e-5, 2e-6}, {10, 1, 0, 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " " + std::to_string(c.hi));
    AxisRange r = NiceRange(c.lo, c.hi);
    EXPECT_NEAR(r.min, c.min, 1e-12 * c.step);
    EXPECT_NEAR(r.max, c.max, 1e-12 * c.step);
    EXPECT_NEAR(r.step, c.step, 1e-12 * c.step);
  }
}

TEST(ScaleTest, TheLeastSquaresLine) {
  const double x[] = {1, 2, 3, 4};
  const double y[] = {2.1, 3.9, 6.2, 7.8};
  LineFit fit = FitLine(x, y, 4);
  ASSERT_TRUE(fit.ok);
  // The means are 2.5 and 5, so the slope is 9.7 / 5 and the intercept 5 - 1.94 * 2.5.
  EXPECT_NEAR(fit.slope, 1.94, 1e-12);
  EXPECT_NEAR(fit.intercept, 0.15, 1e-12);
  // Ohm's law: the slope of I against V is 1/R.
  const double v[] = {0, 5, 10};
  const double i[] = {0, 5 / 2.373, 10 / 2.373};
  fit = FitLine(v, i, 3);
  EXPECT_NEAR(1 / fit.slope, 2.373, 1e-12);
  EXPECT_NEAR(fit.intercept, 0, 1e-12);
  // Not a line: one point, or all at one x.
  EXPECT_FALSE(FitLine(x, y, 1).ok);
  // With no spread in x the slope would divide by zero.
  const double same[] = {3, 3, 3};
  EXPECT_FALSE(FitLine(same, y, 3).ok);
}

TEST(ScaleTest, UnitsFromTheTitles) {
  EXPECT_EQ(TitleUnit("V [V]"), "V");
  EXPECT_EQ(TitleUnit("R [\xEA]"), "\xEA");
  EXPECT_EQ(TitleUnit("n"), "");
  // A closing bracket before the opening one encloses no unit.
  EXPECT_EQ(TitleUnit("x ]["), "");
  EXPECT_EQ(SlopeUnit("A", "V"), "A/V");
  EXPECT_EQ(SlopeUnit("", "V"), "1/V");
  EXPECT_EQ(SlopeUnit("N", ""), "N");
  // A compound divisor needs parentheses, or J/m/s would read as (J/m)/s.
  EXPECT_EQ(SlopeUnit("J", "m/s"), "J/(m/s)");
}

}  // namespace
