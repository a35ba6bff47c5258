// Text to number and number to text.
#include "common/types/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>

// Shows a Real48 in failure messages by its exact value.
static void PrintTo(const Real48& x, std::ostream* os) {
  *os << std::setprecision(17) << x.ToDouble();
}

namespace {

struct ValCase {
  std::string text;
  int code;
  double value;  // when code is 0
};

double Real48OfTenth() {
  return 879609302221.0 / 8796093022208.0;
}  // nearest to 0.1

TEST(ValReal, SyntaxAndErrorPositions) {
  const ValCase cases[] = {
      // converts
      {"2", 0, 2},
      {"2E0", 0, 2},
      {"+2", 0, 2},
      {"  2", 0, 2},
      {"-574.72", 0, -574.71999999973922968},
      {"2.5e3", 0, 2500},
      {"2.5E+3", 0, 2500},
      {"25E-1", 0, 2.5},
      {".5", 0, 0.5},
      {"-5.", 0, -5},
      {"+.25", 0, 0.25},
      {"00012", 0, 12},
      {"0.000", 0, 0},
      {"-0", 0, 0},
      {"1E-1", 0, Real48OfTenth()},
      {"0.1E0", 0, Real48OfTenth()},
      {"1E0010", 0, 1e10},
      {"1e-63", 0, 0},  // below the smallest magnitude
      {"-1E-63", 0, 0},
      {"1E-39", 0, 0},
      // does not convert: the position of the first character not taken
      {"2 ", 2, 0},
      {"2,0", 2, 0},
      {"2 A", 2, 0},
      {"", 1, 0},
      {"   ", 4, 0},
      {"-", 2, 0},
      {".", 2, 0},
      {"-.", 3, 0},
      {".E1", 2, 0},
      {"E5", 1, 0},
      {"--2", 2, 0},
      {"2..5", 3, 0},
      {"2.5.1", 4, 0},
      {"1E", 3, 0},
      {"1E+", 4, 0},
      {"1E 2", 3, 0},
      {"1E2.5", 4, 0},
      {"1E64", 4, 0},  // the digit that takes the exponent past 63
      {"1e-64", 5, 0},
      {"1E100", 5, 0},
      {"\t2", 1, 0},  // only blanks are skipped
      {"x", 1, 0},
      {"1E63", 5, 0},  // beyond the range: length + 1
      {"-1.8E38", 8, 0},
      {"1000000000000000000000000000000000000000", 41, 0},
  };
  for (const ValCase& c : cases) {
    Real48 value = Real48::FromInt(99);
    int code = -1;
    ValReal(c.text, value, code);
    EXPECT_EQ(code, c.code) << '"' << c.text << '"';
    if (c.code == 0) {
      EXPECT_EQ(value.ToDouble(), c.value) << '"' << c.text << '"';
    } else {
      EXPECT_TRUE(value.IsZero()) << '"' << c.text << '"';
    }
  }
}

// The result is the decimal rounded once to the nearest Real48: long texts
// and values on or next to a half-way point between two Real48 values.
TEST(ValReal, ExactRoundingOfLongDecimals) {
  const std::string tie = "1.0000000000009094947017729282379150390625";  // 1 + 2^-40
  const double one_up = 1.0 + std::ldexp(1.0, -39);
  const std::string min_half_way =  // 2^-128 - 2^-169, half-way below the smallest
      "2.9387358770543823875667952452325439263130881509908112053318267413470621798907377328084"
      "126848206647508732203277759253978729248046875E-39";
  std::string min_below = min_half_way;
  min_below[min_below.find("875E")] = '7';  // ...8046875 -> ...8046775, a little less
  const ValCase cases[] = {
      {tie, 0, 1.0},  // half-way: to the even fraction
      {"-" + tie, 0, -1.0},
      {tie + "0001", 0, one_up},
      {tie + std::string(250, '0') + "1", 0, one_up},  // the 1 lies past the digits kept
      {"-" + tie + std::string(250, '0') + "1", 0, -one_up},
      {"1.00000000000090949470177292823791503906249999", 0, 1.0},
      {"0." + std::string(62, '0') + "1E63", 0, 1.0},
      {"1" + std::string(70, '0') + "E-63", 0, 1e7},
      {"1" + std::string(300, '0'), 302, 0},  // beyond the range: length + 1
      {"1" + std::string(300, '0') + "E-63", 306, 0},
      {"170141183460391860479231967448702910463", 0, std::ldexp((1LL << 40) - 1, 87)},
      {"170141183460391860479231967448702910464", 40, 0},  // half-way above the largest
      {min_half_way, 0, std::ldexp(1.0, -128)},
      {min_below, 0, 0},
      {"2.93873587705571876992184134305561419454666E-39", 0, std::ldexp(1.0, -128)},
  };
  for (const ValCase& c : cases) {
    Real48 value;
    int code = -1;
    ValReal(c.text, value, code);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(value.ToDouble(), c.value) << c.text;
  }
  // 250 nines after 29 zeros: below 1e-29 by far less than any Real48 step.
  Real48 value;
  int code = -1;
  ValReal("0." + std::string(29, '0') + std::string(250, '9'), value, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value, Real48::FromDecimal("1E-29"));
}

TEST(ValInt, SyntaxAndRange) {
  struct Case {
    const char* text;
    int code;
    int value;
  } cases[] = {
      {"123", 0, 123}, {"-32768", 0, -32768}, {"32767", 0, 32767}, {"+5", 0, 5},
      {" 7", 0, 7},    {"007", 0, 7},         {"32768", 5, 0},     {"-32769", 6, 0},
      {"99999", 5, 0}, {"100000", 6, 0},      {"7 ", 2, 0},        {"", 1, 0},
      {"-", 2, 0},     {"1.0", 2, 0},         {"1E2", 2, 0},       {"a1", 1, 0},
  };
  for (const Case& c : cases) {
    std::int16_t value = 42;
    int code = -1;
    ValInt(c.text, value, code);
    EXPECT_EQ(code, c.code) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(StrReal, FixedPoint) {
  struct Case {
    Real48 value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {Real48::FromDecimal("-574.72"), 6, 3, "-574.720"},
      {Real48::FromDecimal("4.905"), 6, 3, " 4.905"},
      {Real48::FromDecimal("0.2"), 6, 3, " 0.200"},
      {Real48::FromDecimal("72637.318"), 6, 3, "72637.318"},
      {Real48::FromDecimal("14031.25"), 6, 3, "14031.250"},
      {Real48::FromInt(200000), 6, 3, "200000.000"},
      {Real48::FromInt(100), 3, 1, "100.0"},
      {Real48::FromDecimal("8.25"), 2, 1, "8.3"},
      {Real48::FromDecimal("8.75"), 2, 1, "8.8"},
      {Real48::FromDecimal("6.25"), 3, 1, "6.3"},
      {Real48::FromDecimal("50"), 3, 1, "50.0"},
      {Real48(), 3, 1, "0.0"},
      {Real48::FromInt(5), 8, 2, "    5.00"},
      {Real48::FromDecimal("99.95"), 0, 1, "100.0"},  // the carry runs through
      {Real48::FromDecimal("-0.05"), 0, 1, "-0.1"},   // half away from zero
      {Real48::FromDecimal("-0.0005"), 0, 3, "-0.001"},
      {Real48::FromDecimal("-0.0004"), 0, 3, "0.000"},  // rounds to zero: no sign
      {Real48::FromDecimal("2.5"), 0, 0, "3"},
      {Real48::FromDecimal("-2.5"), 4, 0, "  -3"},
      // Rounded to 12 significant digits first: 0.12499999999988631...
      // becomes 0.125000000000, then 0.13.
      {Real48::FromDecimal("0.1249999999999"), 0, 2, "0.13"},
      {Real48::FromDecimal("0.1"), 0, 15, "0.100000000000000"},
      {Real48::FromDecimal("1234567.891234567"), 0, 6, "1234567.891240"},
      {Real48::FromDecimal("0.000123456789012345"), 0, 20, "0.00012345678901200000"},
      {Real48::FromDecimal("1.7E38"), 0, 0, "170000000000000000000000000000000000000"},
      {Real48Max(), 0, 1, "170141183460000000000000000000000000000.0"},
      {Real48MinPositive(), 0, 3, "0.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrReal(c.value, c.width, c.decimals).str(), c.text) << c.value.ToDouble();
  }
}

TEST(StrInt, Width) {
  EXPECT_EQ(StrInt(0).str(), "0");
  EXPECT_EQ(StrInt(-5, 3).str(), " -5");
  EXPECT_EQ(StrInt(42, 6).str(), "    42");
  EXPECT_EQ(StrInt(12345, 3).str(), "12345");
  EXPECT_EQ(StrInt(std::numeric_limits<std::int64_t>::min()).str(), "-9223372036854775808");
}

}  // namespace
