// Real48 arithmetic checked against an independent integer model: a Real48
// value is M * 2^k with a 40-bit M, and the exact result of each operation
// is formed in 128-bit integers and rounded there, ties to even.
#include "common/types/real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <optional>
#include <ostream>
#include <random>

#include "common/types/convert.h"

// Shows a Real48 in failure messages by its exact value.
static void PrintTo(const Real48& x, std::ostream* os) {
  *os << std::setprecision(17) << x.ToDouble();
}

namespace {

__extension__ typedef unsigned __int128 U128;
__extension__ typedef __int128 S128;

struct Parts {
  bool negative = false;
  std::uint64_t m = 0;  // 2^39 <= m < 2^40
  int k = 0;            // value = m * 2^k
};

Parts Split(Real48 x) {
  Parts p;
  double v = x.ToDouble();
  int e = 0;
  double frac = std::frexp(std::fabs(v), &e);
  p.negative = v < 0;
  p.m = static_cast<std::uint64_t>(std::ldexp(frac, 40));
  p.k = e - 40;
  return p;
}

Real48 Make(bool negative, std::uint64_t m, int k) {
  Real48 r;
  double v = std::ldexp(static_cast<double>(m), k);
  EXPECT_TRUE(Real48::TryFromDouble(negative ? -v : v, r));
  EXPECT_EQ(std::fabs(r.ToDouble()), std::fabs(v)) << "not a Real48 value";
  return r;
}

int BitLength(U128 x) {
  int n = 0;
  while (x != 0) {
    ++n;
    x >>= 1;
  }
  return n;
}

// mag * 2^k (plus something below its last bit when `sticky`) rounded to 40
// bits; nullopt beyond the range, 0 below the smallest magnitude.
std::optional<double> Round(bool negative, U128 mag, int k, bool sticky) {
  if (mag == 0) return 0.0;
  int shift = std::max(0, BitLength(mag) - 40);
  if (sticky) {
    EXPECT_GE(shift, 2) << "the model needs guard bits";
  }
  U128 m = mag >> shift;
  if (shift > 0) {
    U128 rest = mag & ((U128{1} << shift) - 1);
    U128 half = U128{1} << (shift - 1);
    if (rest > half || (rest == half && (sticky || (m & 1) != 0))) ++m;
  }
  double v = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(m)), k + shift);
  if (v >= std::ldexp(1.0, 127)) return std::nullopt;
  if (v < std::ldexp(1.0, -128)) return 0.0;
  return negative ? -v : v;
}

std::optional<double> ModelAdd(Real48 a, Real48 b) {
  if (a.IsZero()) return b.ToDouble();
  if (b.IsZero()) return a.ToDouble();
  Parts x = Split(a), y = Split(b);
  if (x.k < y.k) std::swap(x, y);
  int d = x.k - y.k;
  // Too far apart to matter: the larger one, unchanged.
  if (d > 80)
    return std::fabs(a.ToDouble()) > std::fabs(b.ToDouble()) ? a.ToDouble() : b.ToDouble();
  S128 sx = static_cast<S128>(U128{x.m} << d);
  S128 sy = static_cast<S128>(y.m);
  S128 s = (x.negative ? -sx : sx) + (y.negative ? -sy : sy);
  return Round(s < 0, static_cast<U128>(s < 0 ? -s : s), y.k, false);
}

std::optional<double> ModelMul(Real48 a, Real48 b) {
  if (a.IsZero() || b.IsZero()) return 0.0;
  Parts x = Split(a), y = Split(b);
  return Round(x.negative != y.negative, U128{x.m} * y.m, x.k + y.k, false);
}

std::optional<double> ModelDiv(Real48 a, Real48 b) {
  if (a.IsZero()) return 0.0;
  Parts x = Split(a), y = Split(b);
  U128 n = U128{x.m} << 82;
  return Round(x.negative != y.negative, n / y.m, x.k - y.k - 82, n % y.m != 0);
}

U128 ISqrt(U128 n) {
  U128 r = 0;
  U128 bit = U128{1} << 126;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= r + bit) {
      n -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return r;
}

std::optional<double> ModelSqrt(Real48 a) {
  if (a.IsZero()) return 0.0;
  Parts x = Split(a);
  int s = ((x.k - 80) % 2 == 0) ? 80 : 81;
  U128 n = U128{x.m} << s;
  U128 r = ISqrt(n);
  return Round(false, r, (x.k - s) / 2, r * r != n);
}

// Random Real48 operands: full random fractions, and sparse ones whose
// products and sums often land exactly on or next to a half-way point.
struct Operands {
  std::mt19937_64 rng{12345};
  Real48 Next(int min_k, int max_k) {
    std::uint64_t m = rng() & ((std::uint64_t{1} << 39) - 1);
    switch (rng() % 4) {
      case 0:
        m &= 0xFFFFF;
        break;  // low bits only
      case 1:
        m &= ~std::uint64_t{0} << 20;
        break;  // high bits only
      case 2:
        m = (rng() % 2) ? 0 : (std::uint64_t{1} << 39) - 1;
        break;
      default:
        break;
    }
    int k = min_k + static_cast<int>(rng() % static_cast<std::uint64_t>(max_k - min_k + 1));
    return Make(rng() % 2, m | (std::uint64_t{1} << 39), k);
  }
};

constexpr int kMinK = -128 - 39;  // the smallest magnitude is 2^39 * 2^-167
constexpr int kMaxK = 126 - 39;

void ExpectSame(bool ok, Real48 got, std::optional<double> want, const char* what, Real48 a,
                Real48 b) {
  ASSERT_EQ(ok, want.has_value()) << what << " " << a.ToDouble() << " " << b.ToDouble();
  if (ok) {
    ASSERT_EQ(got.ToDouble(), *want) << what << " " << a.ToDouble() << " " << b.ToDouble();
  }
}

TEST(Real48Arithmetic, MatchesExactlyRoundedModel) {
  Operands gen;
  for (int i = 0; i < 200000; ++i) {
    // Near exponents for sums (so that the bits overlap), the whole range
    // for the rest (so that overflow and underflow occur).
    Real48 a = gen.Next(-60, 20), b = gen.Next(-60, 20);
    Real48 r;
    bool ok = Real48::TryAdd(a, b, r);
    ExpectSame(ok, r, ModelAdd(a, b), "add", a, b);
    ok = Real48::TrySub(a, b, r);
    ExpectSame(ok, r, ModelAdd(a, -b), "sub", a, b);
    Real48 c = gen.Next(kMinK, kMaxK), d = gen.Next(kMinK, kMaxK);
    ok = Real48::TryAdd(c, d, r);
    ExpectSame(ok, r, ModelAdd(c, d), "add", c, d);
    ok = Real48::TryMul(c, d, r);
    ExpectSame(ok, r, ModelMul(c, d), "mul", c, d);
    ok = Real48::TryDiv(c, d, r);
    ExpectSame(ok, r, ModelDiv(c, d), "div", c, d);
    ok = TrySqrt(Abs(c), r);
    ExpectSame(ok, r, ModelSqrt(Abs(c)), "sqrt", c, c);
  }
}

// Cases where the double nearest to the exact result lies exactly half-way
// between two Real48 values: only the sign of what the double drops decides.
TEST(Real48Arithmetic, HalfWayCasesRoundOnTheExactResult) {
  const Real48 one = Real48::FromInt(1);
  const Real48 one_odd = Make(false, (std::uint64_t{1} << 39) + 1, -39);  // 1 + 2^-39
  struct Case {
    Real48 a, b;
    double sum;
  } cases[] = {
      // exact half-way: to the even fraction
      {one, Make(false, 1, -40), 1.0},
      {one_odd, Make(false, 1, -40), 1.0 + std::ldexp(1.0, -38)},
      // 2^-40 + 2^-79: just above half-way
      {one, Make(false, (std::uint64_t{1} << 39) + 1, -79), 1.0 + std::ldexp(1.0, -39)},
      // 2^-40 - 2^-80: just below half-way
      {one, Make(false, (std::uint64_t{1} << 40) - 1, -80), 1.0},
      {one_odd, Make(false, (std::uint64_t{1} << 40) - 1, -80), 1.0 + std::ldexp(1.0, -39)},
      // the same below zero
      {-one, -Make(false, (std::uint64_t{1} << 39) + 1, -79), -1.0 - std::ldexp(1.0, -39)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((c.a + c.b).ToDouble(), c.sum) << c.a.ToDouble() << " + " << c.b.ToDouble();
    EXPECT_EQ((c.b + c.a).ToDouble(), c.sum);
  }
  // (1 + 2^-20)^2 = 1 + 2^-19 + 2^-40: exactly half-way, stays even.
  Real48 x = Make(false, (std::uint64_t{1} << 39) + (std::uint64_t{1} << 19), -39);
  EXPECT_EQ((x * x).ToDouble(), 1.0 + std::ldexp(1.0, -19));
}

TEST(Real48Range, OverflowAndUnderflow) {
  const Real48 max = Real48Max();
  const Real48 min = Real48MinPositive();
  EXPECT_EQ(max.ToDouble(), std::ldexp(1.0, 127) - std::ldexp(1.0, 87));
  EXPECT_EQ(min.ToDouble(), std::ldexp(1.0, -128));
  Real48 r;
  EXPECT_FALSE(Real48::TryAdd(max, max, r));
  EXPECT_FALSE(Real48::TryMul(max, Real48::FromInt(2), r));
  EXPECT_FALSE(Real48::TryDiv(max, Real48::FromDecimal("0.5"), r));
  EXPECT_FALSE(Real48::TryDiv(Real48::FromInt(1), Real48(), r));
  // Half a unit above the largest value rounds to the even 2^127: beyond.
  EXPECT_FALSE(Real48::TryAdd(max, Make(false, 1, 86), r));
  // Anything less stays the largest value.
  ASSERT_TRUE(Real48::TryAdd(max, Make(false, (std::uint64_t{1} << 40) - 1, 86 - 40), r));
  EXPECT_EQ(r, max);
  // A failed Try form leaves `out` alone.
  Real48 keep = Real48::FromInt(7);
  EXPECT_FALSE(Real48::TryMul(max, max, keep));
  EXPECT_EQ(keep, Real48::FromInt(7));

  EXPECT_TRUE((min / Real48::FromInt(2)).IsZero());
  EXPECT_TRUE((min * min).IsZero());
  EXPECT_EQ((min * Real48::FromInt(3) - min - min), min);
  EXPECT_TRUE(Exp(Real48::FromInt(-89)).IsZero());

  EXPECT_FALSE(Real48::TryFromDouble(1e39, r));
  EXPECT_FALSE(Real48::TryFromDouble(std::numeric_limits<double>::quiet_NaN(), r));
  EXPECT_FALSE(Real48::TryFromDouble(std::numeric_limits<double>::infinity(), r));
  EXPECT_TRUE(Real48::FromDouble(1e-39).IsZero());
  EXPECT_EQ(Real48::FromDouble(0.1).ToDouble(), Real48::FromDecimal("0.1").ToDouble());
}

TEST(Real48Range, RunTimeErrors) {
  const Real48 max = Real48Max();
  EXPECT_EXIT(Real48::FromDouble(1e39), testing::ExitedWithCode(205), "");
  EXPECT_EXIT(max * max, testing::ExitedWithCode(205), "");
  EXPECT_EXIT(max + max, testing::ExitedWithCode(205), "");
  EXPECT_EXIT(-max - max, testing::ExitedWithCode(205), "");
  EXPECT_EXIT(Real48::FromInt(1) / Real48(), testing::ExitedWithCode(200), "");
  EXPECT_EXIT(Exp(Real48::FromInt(89)), testing::ExitedWithCode(205), "");
  EXPECT_EXIT(Ln(Real48()), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(Sqrt(Real48::FromInt(-1)), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(Trunc(max), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(Real48::FromDecimal("1,5"), testing::ExitedWithCode(106), "");
}

TEST(Real48Pack, KnownBytes) {
  using Bytes = std::array<std::uint8_t, 6>;
  struct Case {
    Real48 value;
    Bytes bytes;
  } cases[] = {
      {Real48(), {0, 0, 0, 0, 0, 0}},
      {Real48::FromInt(1), {0x81, 0, 0, 0, 0, 0}},
      {Real48::FromInt(-1), {0x81, 0, 0, 0, 0, 0x80}},
      {Real48::FromInt(10), {0x84, 0, 0, 0, 0, 0x20}},
      {Real48::FromDecimal("0.1"), {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {Real48::FromDecimal("-0.5"), {0x80, 0, 0, 0, 0, 0x80}},
      {Real48Max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {Real48MinPositive(), {0x01, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.Pack(), c.bytes) << c.value.ToDouble();
    EXPECT_EQ(Real48::Unpack(c.bytes), c.value) << c.value.ToDouble();
  }
  // An exponent byte of 0 is the value 0, whatever the other bytes hold.
  EXPECT_TRUE(Real48::Unpack({0, 0x12, 0x34, 0x56, 0x78, 0x9A}).IsZero());
}

TEST(Real48Pack, RoundTrips) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::array<std::uint8_t, 6> bytes;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    if (bytes[0] == 0) bytes[0] = 1;
    Real48 x = Real48::Unpack(bytes);
    ASSERT_EQ(x.Pack(), bytes);
    ASSERT_EQ(Real48::Unpack(x.Pack()), x);
    Real48 same;
    ASSERT_TRUE(Real48::TryFromDouble(x.ToDouble(), same));
    ASSERT_EQ(same, x);
  }
}

TEST(Real48Conversions, FromIntRoundsBeyondFortyBits) {
  const std::int64_t two40 = std::int64_t{1} << 40;
  EXPECT_EQ(Real48::FromInt(two40 - 1).ToDouble(), double(two40 - 1));
  EXPECT_EQ(Real48::FromInt(two40 + 1).ToDouble(), double(two40));  // half-way: even
  EXPECT_EQ(Real48::FromInt(two40 + 3).ToDouble(), double(two40 + 4));
  // 2^62 + 2^22 + 1 is just above half-way; a detour through a double
  // (53 bits) would drop the 1 and round to even, downwards.
  EXPECT_EQ(Real48::FromInt((std::int64_t{1} << 62) + (std::int64_t{1} << 22) + 1).ToDouble(),
            std::ldexp(1.0, 62) + std::ldexp(1.0, 23));
  EXPECT_EQ(Real48::FromInt(std::numeric_limits<std::int64_t>::min()).ToDouble(),
            -std::ldexp(1.0, 63));
  EXPECT_EQ(Real48::FromInt(-32768).ToDouble(), -32768.0);
}

TEST(Real48Conversions, TruncAndFrac) {
  struct Case {
    const char* text;
    std::int64_t trunc;
    double frac;
  } cases[] = {
      {"2.75", 2, 0.75},   {"-2.75", -2, -0.75},         {"0.5", 0, 0.5},
      {"-0.25", 0, -0.25}, {"1E12", 1000000000000, 0.0}, {"7", 7, 0.0},
  };
  for (const Case& c : cases) {
    Real48 x = Real48::FromDecimal(c.text);
    EXPECT_EQ(Trunc(x), c.trunc) << c.text;
    EXPECT_EQ(Frac(x).ToDouble(), c.frac) << c.text;
  }
  std::int64_t out = 0;
  EXPECT_TRUE(TryTrunc(Real48::FromInt(std::numeric_limits<std::int64_t>::min()), out));
  EXPECT_EQ(out, std::numeric_limits<std::int64_t>::min());
  EXPECT_FALSE(TryTrunc(-Real48::FromInt(std::numeric_limits<std::int64_t>::min()), out));
}

TEST(Real48Functions, NearestToTheTrueValue) {
  // The true values to 30 digits; their nearest Real48 is the nearest to the
  // function's value.
  const Real48 one = Real48::FromInt(1);
  struct Case {
    const char* name;
    Real48 got;
    const char* want;
  } cases[] = {
      {"sin 1", Sin(one), "0.841470984807896506652502321630"},
      {"cos 1", Cos(one), "0.540302305868139717400936607443"},
      {"arctan 1", ArcTan(one), "0.785398163397448309615660845820"},
      {"exp 1", Exp(one), "2.71828182845904523536028747135"},
      {"exp -10", Exp(Real48::FromInt(-10)), "4.53999297624848515355915155605E-5"},
      {"ln 2", Ln(Real48::FromInt(2)), "0.693147180559945309417232121458"},
      {"ln 10", Ln(Real48::FromInt(10)), "2.30258509299404568401799145468"},
      {"sqrt 2", Sqrt(Real48::FromInt(2)), "1.41421356237309504880168872421"},
      {"sqrt 0.1", Sqrt(Real48::FromDecimal("0.1")), "0.316227766016873750723712580137"},
      {"sin -0.5", Sin(Real48::FromDecimal("-0.5")), "-0.479425538604203000273287935216"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, Real48::FromDecimal(c.want)) << c.name;
  EXPECT_EQ(Sqrt(Real48::FromInt(144)), Real48::FromInt(12));
  EXPECT_EQ(Exp(Real48()), one);
  EXPECT_TRUE(Ln(one).IsZero());
  EXPECT_TRUE(Sqrt(Real48()).IsZero());
  Real48 r;
  EXPECT_FALSE(TryLn(-one, r));
  EXPECT_FALSE(TrySqrt(-one, r));
  EXPECT_TRUE(TryExp(Real48::FromInt(88), r));
  EXPECT_FALSE(TryExp(Real48::FromInt(89), r));
}

// Whether `x` is the nearest Real48 to num / 10^den_digits, checked against
// both neighbours in integers.
bool IsNearest(Real48 x, std::int64_t num, int den_digits) {
  Parts p = Split(x);
  bool neg = num < 0;
  if (neg != p.negative) return false;
  U128 n = static_cast<U128>(neg ? -num : num);
  U128 ten = 1;
  for (int i = 0; i < den_digits; ++i) ten *= 10;
  // Compare x = m * 2^k with n / ten, scaled by ten * 2^-k (k < 0 here).
  if (p.k >= 0 || -p.k > 70) return false;
  U128 lhs = U128{p.m} * ten;  // x, scaled
  U128 rhs = n << (-p.k);      // the decimal, scaled
  U128 diff = lhs > rhs ? lhs - rhs : rhs - lhs;
  // Neighbours lie one unit away (half a unit below a power of two).
  bool lower_is_closer = p.m == (std::uint64_t{1} << 39) && rhs < lhs;
  return (lower_is_closer ? 4 * diff : 2 * diff) < ten;
}

TEST(Real48Decimals, ConstantsAreNearestValues) {
  struct Case {
    const char* text;
    std::int64_t num;
    int den_digits;
  } cases[] = {
      {"0.1", 1, 1},
      {"0.05", 5, 2},
      {"0.01", 1, 2},
      {"0.001", 1, 3},
      {"-574.72", -57472, 2},
      {"9.116", 9116, 3},
      {"14031.25", 1403125, 2},
      {"72637.318", 72637318, 3},
      {"2.37", 237, 2},
      {"4.905", 4905, 3},
      {"0.4", 4, 1},
      {"0.2", 2, 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(IsNearest(Real48::FromDecimal(c.text), c.num, c.den_digits)) << c.text;
  }
  EXPECT_EQ(Real48::FromDecimal("0.1").ToDouble(), 879609302221.0 / 8796093022208.0);
  EXPECT_NE(Real48::FromDecimal("0.1").ToDouble(), 0.1);
}

// The quiz's verdict: right when |given - correct| <= tolerance, all three
// Real48 values and the difference rounded to Real48. At the tolerance's edge
// the verdict follows the Real48 values, not the decimals. The expected
// verdicts were worked out with exact rational arithmetic; several differ
// from what double arithmetic would give.
TEST(Real48Decimals, ToleranceEdges) {
  struct Case {
    const char* correct;
    const char* tolerance;
    const char* given;
    bool right;
  } cases[] = {
      {"-574.72", "1", "-573.72", true},   {"-574.72", "1", "-575.72", true},
      {"9.116", "0.05", "9.166", false},   {"9.116", "0.05", "9.066", true},
      {"0.2", "0.01", "0.21", true},       {"0.2", "0.01", "0.19", true},
      {"4.905", "0.05", "4.955", false},   {"4.905", "0.05", "4.855", true},
      {"0.4", "0.01", "0.41", true},       {"0.4", "0.01", "0.39", false},
      {"2", "0.05", "2.05", true},         {"2", "0.05", "1.95", true},
      {"2.37", "0.05", "2.42", true},      {"2.37", "0.05", "2.32", true},
      {"20", "0.1", "20.1", false},        {"20", "0.1", "19.9", false},
      {"8", "0.05", "8.05", false},        {"8", "0.05", "7.95", false},
      {"0.5", "0.01", "0.51", false},      {"72637.318", "5", "72642.318", true},
      {"14031.25", "5", "14026.25", true},
  };
  for (const Case& c : cases) {
    Real48 diff = Real48::FromDecimal(c.given) - Real48::FromDecimal(c.correct);
    EXPECT_EQ(Abs(diff) <= Real48::FromDecimal(c.tolerance), c.right)
        << c.given << " against " << c.correct;
  }
}

}  // namespace
