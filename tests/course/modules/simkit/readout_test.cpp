// Reading and writing the simulations' numbers.
#include "course/modules/simkit/readout.h"

#include <gtest/gtest.h>

#include "common/types/cp437.h"

namespace {

// The tables hold UTF-8, but the formatted text is compared in CP437, so both the unit and the
// expected text pass through here. A failed conversion marks the test failed without stopping it.
std::string ToCp437(std::string_view utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp437(utf8, out));
  return out;
}

TEST(ParseNumberTest, AcceptsPointCommaAndExponents) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"2", 2},           {"2,5", 2.5},
      {"2.5", 2.5},       {"-0.75", -0.75},
      {"+3", 3},          {",5", 0.5},
      {"5.", 5},          {"1.5E-6", 1.5e-6},
      {"1,5e-6", 1.5e-6}, {"3e4", 3e4},
      {"2E+3", 2000},     {"  12,25  ", 12.25},
      {"0", 0},           {"-1,602E-19", -1.602e-19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects -99, so a parse that reports success without storing a number still fails the
    // comparison.
    double v = -99;
    ASSERT_TRUE(ParseNumber(c.text, v));
    EXPECT_DOUBLE_EQ(v, c.value);
  }
}

TEST(ParseNumberTest, RejectsWhatIsNotANumberAndLeavesTheValue) {
  // Spaces are refused only inside the text, since the table above accepts them around a number.
  // "1e999" has a valid form but overflows a double.
  for (const char* text : {"", " ", "abc", "1,2,3", "1.2.3", "1,2.3", "e5", "1e", "1e+", "--1",
                           "1 2", "5 V", "1e999", "inf", "nan", ".", "-", "0x10", "1e5.5"}) {
    SCOPED_TRACE(text);
    double v = 42;
    EXPECT_FALSE(ParseNumber(text, v));
    EXPECT_EQ(v, 42);
  }
}

TEST(FormatQuantityTest, WritesDigitsPrefixesAndPowers) {
  using F = ReadoutForm;
  struct Case {
    double value;
    const char* unit;  // UTF-8
    // Significant digits, form, then two flags: a plus sign on positive values, and trailing zeros
    // dropped, so 2.5 at four digits gives "2.5" and not "2.500".
    ReadoutStyle style;
    const char* text;  // UTF-8
  };
  // The prefix must suit the rounded value: 999.96 at four digits becomes 1000, hence "1.000 kV".
  // Where no prefix fits, as for 1.5e-15, or there is no unit to carry one, a power of ten takes
  // over.
  const Case cases[] = {
      {-574.7154, "N", {5, F::kPrefix}, "-574.72 N"},
      {4.4270e-9, "F", {4, F::kPrefix}, "4.427 nF"},
      {7.26372e7, "m/s", {5, F::kPower}, "7.2637·10^7 m/s"},
      {14031.25, "N/C", {7, F::kPower}, "14031.25 N/C"},
      {9.1163, "N", {4, F::kPower}, "9.116 N"},
      {2.3732, "Ω", {4, F::kPrefix}, "2.373 Ω"},
      {0.5, "A", {4, F::kPrefix}, "500.0 mA"},
      {0.5, "A", {4, F::kPlain}, "0.5000 A"},
      {2e-6, "F", {3, F::kPrefix}, "2.00 µF"},
      {1.5e-12, "F", {2, F::kPrefix}, "1.5 pF"},
      {1.5e-15, "F", {2, F::kPrefix}, "1.5·10^-15 F"},
      {3.2e10, "Ω", {3, F::kPrefix}, "32.0 GΩ"},
      {999.96, "V", {4, F::kPrefix}, "1.000 kV"},
      {0.00099996, "A", {4, F::kPrefix}, "1.000 mA"},
      {0, "A", {4, F::kPrefix}, "0.000 A"},
      {-0.0, "V", {3, F::kPlain}, "0.00 V"},
      {1.6022e-19, "C", {5, F::kPower}, "1.6022·10^-19 C"},
      {0.001, "s", {4, F::kPower}, "0.001000 s"},
      {100000, "m", {3, F::kPower}, "1.00·10^5 m"},
      {2e-9, "C", {4, F::kPrefix, true}, "+2.000 nC"},
      {-2e-9, "C", {4, F::kPrefix, true}, "-2.000 nC"},
      {2.5, "m", {4, F::kPlain, false, true}, "2.5 m"},
      {100, "m", {4, F::kPlain, false, true}, "100 m"},
      {0.5, "mm²", {4, F::kPlain, false, true}, "0.5 mm²"},
      {1234567, "", {4, F::kPlain}, "1.235·10^6"},
      {4.427e-9, "", {4, F::kPrefix}, "4.427·10^-9"},
      {12.5, "", {4, F::kPrefix}, "12.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatQuantity(c.value, ToCp437(c.unit), c.style), ToCp437(c.text));
  }
}

TEST(FormatQuantityTest, ANonFiniteValueIsDashes) {
  // The division gives infinity in IEEE arithmetic; the unit still follows the dashes.
  EXPECT_EQ(FormatQuantity(1.0 / 0.0, "A"), "--- A");
  EXPECT_EQ(FormatReadout("F", -574.7154, "N", {5, ReadoutForm::kPrefix}), "F = -574.72 N");
}

}  // namespace
