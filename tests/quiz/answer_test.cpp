// Judging an answer: the tolerance ladder, the conversion of the typed text
// and the check against the correct answer, at the exact edges.
//
// The expected Real48 values are built here from their bits with exact
// integer arithmetic on the 40-bit significand, not through the conversions
// under test.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/types/convert.h"
#include "quiz/quiz.h"

namespace {

__extension__ typedef unsigned __int128 u128;

// Real48 from its parts: magnitude m * 2^-shift with m in [2^39, 2^40).
Real48 FromParts(std::uint64_t m, int shift, bool negative) {
  std::array<std::uint8_t, 6> bytes{};
  bytes[0] = static_cast<std::uint8_t>(129 + 39 - shift);
  std::uint64_t fraction = m - (std::uint64_t{1} << 39);
  for (int i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<std::uint8_t>(fraction & 0xFF);
    fraction >>= 8;
  }
  if (negative) bytes[5] |= 0x80;
  return Real48::Unpack(bytes);
}

// The nearest Real48 to num / den (ties to the even significand).
Real48 Nearest(u128 num, u128 den, bool negative = false) {
  if (num == 0) return Real48();
  const u128 low = u128{1} << 39, high = u128{1} << 40;
  int shift = 0;
  auto quotient = [&](u128& rem, u128& div) {
    u128 n = shift >= 0 ? num << shift : num;
    div = shift >= 0 ? den : den << -shift;
    rem = n % div;
    return n / div;
  };
  u128 rem, div;
  while (quotient(rem, div) >= high) --shift;
  while (quotient(rem, div) < low) ++shift;
  u128 m = quotient(rem, div);
  if (2 * rem > div || (2 * rem == div && (m & 1))) ++m;
  if (m == high) {
    m = low;
    --shift;
  }
  return FromParts(static_cast<std::uint64_t>(m), shift, negative);
}

// The Real48 `steps` significand units away from x (x not 0), moving the
// magnitude.
Real48 Step(Real48 x, int steps) {
  std::array<std::uint8_t, 6> b = x.Pack();
  bool negative = (b[5] & 0x80) != 0;
  std::uint64_t combined = 0;  // exponent above the 39-bit fraction: monotonic in the magnitude
  for (int i = 5; i >= 1; --i) combined = (combined << 8) | (i == 5 ? b[i] & 0x7F : b[i]);
  combined |= std::uint64_t{b[0]} << 39;
  combined += steps;
  b[0] = static_cast<std::uint8_t>(combined >> 39);
  for (int i = 1; i <= 5; ++i) {
    b[i] = static_cast<std::uint8_t>(combined & 0xFF);
    combined >>= 8;
  }
  b[5] = static_cast<std::uint8_t>((b[5] & 0x7F) | (negative ? 0x80 : 0));
  return Real48::Unpack(b);
}

Real48 Int(std::int64_t n) {
  return n < 0 ? Nearest(-n, 1, true) : Nearest(n, 1);
}

const Real48 kTol5 = Int(5), kTol2 = Int(2), kTol1 = Int(1);
const Real48 kTol0_1 = Nearest(1, 10), kTol0_05 = Nearest(1, 20), kTol0_01 = Nearest(1, 100),
             kTol0_001 = Nearest(1, 1000);

std::string Show(Real48 x) {
  return StrReal(x, 0, 15).str();
}

TEST(AnswerTest, HelpersAgreeWithTheFormat) {
  // 0.1 has the significand round(0.1 * 2^43) = 879609302221, just above 0.1.
  EXPECT_EQ(kTol0_1.ToDouble(), 879609302221.0 / 8796093022208.0);
  EXPECT_EQ(Step(Int(1), -1).ToDouble(), 1.0 - 1.0 / 1099511627776.0);    // 1 - 2^-40
  EXPECT_EQ(Step(Int(-2), 1).ToDouble(), -(2.0 + 1.0 / 274877906944.0));  // -(2 + 2^-38)
}

TEST(AnswerTest, ToleranceLadderByMagnitude) {
  struct Case {
    Real48 correct;
    Real48 tolerance;
  } cases[] = {
      {Int(200000), kTol5},
      {Step(Int(10000), 1), kTol5},
      {Int(10000), kTol2},
      {Step(Int(1000), 1), kTol2},
      {Int(1000), kTol1},
      {Int(100), kTol1},  // the strict test: exactly 100 keeps 1.0
      {Step(Int(100), -1), kTol0_1},
      {Step(Int(10), 1), kTol0_1},
      {Int(10), kTol0_05},
      {Step(Int(1), 1), kTol0_05},
      {Int(1), kTol0_01},
      {Step(kTol0_1, 1), kTol0_01},
      {kTol0_1, kTol0_001},
      {Int(0), kTol0_001},
      {Int(-574), kTol1},  // the magnitude decides
      {Step(Int(-100), -1), kTol0_1},
      {Int(-10000), kTol2},
  };
  for (const Case& c : cases) EXPECT_EQ(ToleranceFor(c.correct), c.tolerance) << Show(c.correct);
}

TEST(AnswerTest, CorrectAnswersAndTheirTolerances) {
  struct Case {
    std::uint64_t num, den;
    bool negative;
    Real48 tolerance;
  } bank[kQuestionCount] = {
      {57472, 100, true, kTol1},     {9116, 1000, false, kTol0_05}, {1403125, 100, false, kTol5},
      {200000, 1, false, kTol5},     {2, 10, false, kTol0_01},      {72637318, 1000, false, kTol5},
      {200, 1, false, kTol1},        {2, 1, false, kTol0_05},       {237, 100, false, kTol0_05},
      {5, 10, false, kTol0_01},      {100, 1, false, kTol1},        {8, 1, false, kTol0_05},
      {2, 1, false, kTol0_05},       {5, 10, false, kTol0_01},      {20, 1, false, kTol0_1},
      {2, 1, false, kTol0_05},       {5000, 1, false, kTol2},       {800, 1, false, kTol1},
      {4905, 1000, false, kTol0_05}, {4, 10, false, kTol0_01},
  };
  for (int q = 1; q <= kQuestionCount; ++q) {
    const Case& c = bank[q - 1];
    Real48 expected = Nearest(c.num, c.den, c.negative);
    EXPECT_EQ(CorrectAnswers()[q], expected) << "question " << q;
    EXPECT_EQ(ToleranceFor(CorrectAnswers()[q]), c.tolerance) << "question " << q;
  }
}

TEST(AnswerTest, AnswerTextConversion) {
  struct Case {
    const char* text;
    Real48 value;
  } cases[] = {
      {"2", Int(2)},
      {"2E0", Int(2)},
      {"2e0", Int(2)},
      {"+2", Int(2)},
      {"   2", Int(2)},
      {"2.", Int(2)},
      {".5", Nearest(1, 2)},
      {"-574.72", Nearest(57472, 100, true)},
      {"-574", Int(-574)},
      {"1E3", Int(1000)},
      {"2.5e-1", Nearest(1, 4)},
      {"2.05", Nearest(205, 100)},
      {"1E38", Nearest(u128{10000000000000000000ull} * 10000000000000000000ull, 1)},
      // One decimal comma reads as the point.
      {"2,0", Int(2)},
      {"-574,72", Nearest(57472, 100, true)},
      {"9,116", Nearest(9116, 1000)},
      {",5", Nearest(1, 2)},
      {"2,5e-1", Nearest(1, 4)},
      {"  +2,", Int(2)},
      // Not numbers: they count as 0.
      {"2 ", Int(0)},
      {"1.000,5", Int(0)},
      {"1,000.5", Int(0)},
      {"1,2,3", Int(0)},
      {",", Int(0)},
      {"2,0 ", Int(0)},
      {"2E1,5", Int(0)},
      {"2 A", Int(0)},
      {"", Int(0)},
      {"-", Int(0)},
      {".", Int(0)},
      {"E5", Int(0)},
      {"1E", Int(0)},
      {"esci", Int(0)},
      {"ESCI ", Int(0)},
      {"1E39", Int(0)},  // beyond the range
      {"1E64", Int(0)},
  };
  for (const Case& c : cases) EXPECT_EQ(AnswerValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(AnswerTest, CheckAtTheEdgeOfTheTolerance) {
  const Real48 two = Int(2), twenty = Int(20), q1 = Nearest(57472, 100, true);
  const Real48 n2_05 = Nearest(205, 100), n1_95 = Nearest(195, 100), n20_1 = Nearest(201, 10);
  struct Case {
    const char* what;
    Real48 given, correct, tolerance;
    bool right;
  } cases[] = {
      // A difference equal to the tolerance is right; one unit more is wrong.
      {"0 + tolerance", kTol0_05, Int(0), kTol0_05, true},
      {"0 - tolerance", -kTol0_05, Int(0), kTol0_05, true},
      {"just beyond", Step(kTol0_05, 1), Int(0), kTol0_05, false},
      {"201 for 200", Int(201), Int(200), kTol1, true},
      {"just above 201", Step(Int(201), 1), Int(200), kTol1, false},
      {"199 for 200", Int(199), Int(200), kTol1, true},
      {"just below 199", Step(Int(199), -1), Int(200), kTol1, false},
      // The nearest Real48 to 2.05 is the last right one above 2, that to 1.95
      // the last below.
      {"2.05 for 2", n2_05, two, kTol0_05, true},
      {"above 2.05", Step(n2_05, 1), two, kTol0_05, false},
      {"1.95 for 2", n1_95, two, kTol0_05, true},
      {"below 1.95", Step(n1_95, -1), two, kTol0_05, false},
      // 20.1 lies just beyond 20 + 0.1 in Real48: wrong; the unit below is right.
      {"20.1 for 20", n20_1, twenty, kTol0_1, false},
      {"below 20.1", Step(n20_1, -1), twenty, kTol0_1, true},
      // The sign of the correct answer matters.
      {"574.72 for -574.72", Nearest(57472, 100), q1, kTol1, false},
      {"-573.72 for -574.72", Nearest(57372, 100, true), q1, kTol1, true},
      {"-575.72 for -574.72", Nearest(57572, 100, true), q1, kTol1, true},
      {"-575.7201 for -574.72", Nearest(5757201, 10000, true), q1, kTol1, false},
      // A difference beyond the range is simply wrong.
      {"huge opposite", Real48Max(), -Real48Max(), kTol5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnswerIsRight(c.given, c.correct, c.tolerance), c.right) << c.what;
}

}  // namespace
