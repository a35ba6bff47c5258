// The laws of Ohm against their closed forms, the final test's problems 9
// and 10 with their own numbers among them.
#include "course/modules/s6_resistivity/model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "course/modules/simkit/readout.h"

namespace {

TEST(S6ModelTest, TheWiresResistanceIsRhoLOverS) {
  struct Case {
    const char* what;
    double rho_ohm_mm2_per_m, length_m, section_mm2;
    double r_ohm;
  };
  const Case cases[] = {
      // Problem 9: copper, 200 m, 1.5 mm²; the test's answer 2.373 Ω.
      {"problem 9", 0.0178, 200, 1.5, 2.3733333333333},
      // The course text's example: 100 m of copper, 2.5 mm², 0.712 Ω.
      {"text example", 0.0178, 100, 2.5, 0.712},
      {"twice as long", 0.0178, 400, 2.5, 2.848},
      {"twice the section", 0.0178, 100, 5, 0.356},
      {"nichrome 1 m 0.5 mm2", 1.1, 1, 0.5, 2.2},
      {"silver 500 m 10 mm2", 0.016, 500, 10, 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double r = s6::WireResistance(s6::ResistivityOhmMetre(c.rho_ohm_mm2_per_m), c.length_m,
                                  c.section_mm2 * 1e-6);
    EXPECT_NEAR(r, c.r_ohm, 1e-9 * c.r_ohm);
  }
  // Read to four significant digits as the screen writes it.
  double r9 = s6::WireResistance(s6::ResistivityOhmMetre(0.0178), 200, 1.5e-6);
  EXPECT_EQ(FormatQuantity(r9, "", {4, ReadoutForm::kPlain}), "2.373");
}

TEST(S6ModelTest, TheCurrentIsVOverR) {
  struct Case {
    double v, r, i;
  };
  const Case cases[] = {
      {50, 100, 0.5},  // problem 10: 50 V on 100 Ω, 0.5 A
      {12, 48, 0.25},  // the course text's example
      {0, 10, 0},     {250, 1, 250}, {1, 1000, 0.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " V on " << c.r << " ohm");
    EXPECT_DOUBLE_EQ(s6::Current(c.v, c.r), c.i);
    EXPECT_DOUBLE_EQ(s6::Power(c.v, c.i), c.v * c.i);
  }
  EXPECT_EQ(FormatQuantity(s6::Current(50, 100), "A", {4, ReadoutForm::kPlain}), "0.5000 A");
}

TEST(S6ModelTest, TheMaterialsAreTheCourseTextsTable) {
  ASSERT_EQ(s6::kMaterialCount, 7);
  EXPECT_EQ(s6::kMaterials[1].name, "rame");
  EXPECT_EQ(s6::kMaterials[1].rho_ohm_mm2_per_m, 0.0178);
  for (int i = 1; i < s6::kMaterialCount; ++i)
    EXPECT_LT(s6::kMaterials[i - 1].rho_ohm_mm2_per_m, s6::kMaterials[i].rho_ohm_mm2_per_m);
  // 12 V on the text's copper wire: 16.85 A over 2.5 mm², 6.7 A/mm².
  EXPECT_NEAR(s6::CurrentDensity(12 / 0.712, 2.5e-6), 6.742, 1e-3);
}

}  // namespace
