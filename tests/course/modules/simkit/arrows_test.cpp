// The arrows' one rule: lengths that grow with the magnitude, linear where
// the magnitudes fit and logarithmic beyond, and the scale bar's text.
#include "course/modules/simkit/arrows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ArrowScaleTest, LinearWhereTheMagnitudesFitElseLogarithmic) {
  struct Case {
    std::vector<double> magnitudes;
    bool logarithmic;
  };
  // Between 8 and 80 pixels: linear up to a ratio of 10.
  const Case cases[] = {
      {{5.613, 3.592, 9.116}, false},  // the final test's problem 2
      {{1, 10}, false},
      {{-1, 10, 0}, false},  // signs and zeros do not count
      {{1, 10.5}, true},
      {{1e-9, 1e3}, true},
      {{574.72, 0.0981, 0.0981}, true},  // problem 1's force beside m·g
      {{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.magnitudes.size() << " magnitudes");
    const ArrowScale s =
        ChooseArrowScale(c.magnitudes.data(), static_cast<int>(c.magnitudes.size()), 8, 80);
    EXPECT_EQ(s.logarithmic, c.logarithmic);
    double lo = 0, hi = 0;
    for (double m : c.magnitudes) {
      if (m == 0) continue;
      lo = lo == 0 ? std::fabs(m) : std::min(lo, std::fabs(m));
      hi = std::max(hi, std::fabs(m));
    }
    if (hi == 0) continue;
    // The strongest at the longest, the weakest not under the shortest.
    EXPECT_NEAR(ArrowLength_px(s, hi), 80, 1e-9);
    EXPECT_GE(ArrowLength_px(s, lo), 8 - 1e-9);
    if (!s.logarithmic) {
      for (double m : c.magnitudes) EXPECT_NEAR(ArrowLength_px(s, m), std::fabs(m) * 80 / hi, 1e-9);
    }
    // Monotonic everywhere between, and nothing for no magnitude.
    double last = 0;
    for (double m = lo; m <= hi; m *= 1.01) {
      const double px = ArrowLength_px(s, m);
      EXPECT_GE(px, last);
      last = px;
    }
    EXPECT_EQ(ArrowLength_px(s, 0), 0);
  }
}

TEST(ArrowScaleTest, AFixedLogarithmicScaleGrowsAtEverySetting) {
  // Problem 1's 574.72 N and the 1403 N of the same charges at 8 cm: the
  // stronger force has the longer arrow (each factor of ten 6 px more).
  const ArrowScale s = FixedLogScale(1e-10, 6, 6, 120);
  EXPECT_GT(ArrowLength_px(s, 1403), ArrowLength_px(s, 574.72));
  EXPECT_NEAR(ArrowLength_px(s, 1e-9) - ArrowLength_px(s, 1e-10), 6, 1e-9);
  EXPECT_EQ(ArrowLength_px(s, 1e-20), 6);   // the shortest
  EXPECT_EQ(ArrowLength_px(s, 1e30), 120);  // the longest
  // Shrunk, the proportions stay.
  const ArrowScale half = ShrunkScale(s, 0.5);
  EXPECT_NEAR(ArrowLength_px(half, 574.72), ArrowLength_px(s, 574.72) / 2, 1e-9);
}

TEST(ArrowScaleTest, TheScaleBarSaysWhichScale) {
  const double linear[] = {9.116, 5.613};
  const ArrowScale s = ChooseArrowScale(linear, 2, 8, 120);
  // 120 px for 9.116 N: 60 px hold 4.558 N, the bar is 2 N.
  EXPECT_EQ(ArrowBarMagnitude(s), 2);
  EXPECT_EQ(ArrowScaleText(s, "N"), "2 N (lineare)");
  // Four factors of ten in 112 pixels: 28 a tick; a factor of 16
  // in 112 pixels: a tick for each factor of two.
  const double wide[] = {1e-3, 10};
  EXPECT_EQ(ArrowScaleText(ChooseArrowScale(wide, 2, 8, 120), "N"), "log: x10 a tacca");
  const double near[] = {1, 16};
  EXPECT_EQ(ArrowScaleText(ChooseArrowScale(near, 2, 8, 120), "N"), "log: x2 a tacca");
}

}  // namespace
