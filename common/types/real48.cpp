// Real48 arithmetic.
//
// A Real48 keeps a double whose value is always a Real48 value (40
// significant bits, magnitude 0 or 2^-128 up to just below 2^127). Every
// operation finds the double nearest to the exact result together with the
// sign of what that double misses (error-free transformations: the rounding
// error of a sum, fma for a product, the remainder of a quotient or a square
// root), and then rounds the double once to 40 significant bits. The sign of
// the error decides the cases where the double lies exactly half-way between
// two Real48 values, so the result is the exact result rounded once, ties to
// the even fraction.
//
// Inputs are Real48 values, so no intermediate double can overflow or
// become subnormal: products and quotients stay between 2^-256 and 2^255.
//
// The functions of the run time (Sin, Cos, ...) are computed in double, whose
// error (below one unit in its 53rd bit) is far below half a unit of a
// Real48, and rounded to the nearest Real48.
#include "common/types/real48.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/runtime/runtime.h"
#include "common/types/convert.h"

// Builds a Real48 from a double that is already a Real48 value.
struct Real48Access {
  static constexpr Real48 Make(double exact) { return Real48(exact, Real48::Exact{}); }
};

namespace {

constexpr int kSignificantBits = 40;
// A constant, not computed at start-up, so that constant tables elsewhere
// may use Real48 while the program starts.
constexpr double kMinimum = 0x1p-128;  // smallest magnitude

// Rounds `hi` + (a quantity of sign `error_sign` and magnitude below half a
// unit in the last place of `hi`) to 40 significant bits, ties to even.
// Returns false when the result lies beyond the range; a result below the
// smallest magnitude becomes 0.
//
// It works on the bits of the double: of its 52 fraction bits the top 39
// stay, and the 13 below decide the rounding (the error's sign breaks the
// exact half).
bool RoundToReal48(double hi, int error_sign, double& out) {
  std::uint64_t bits;
  std::memcpy(&bits, &hi, sizeof bits);
  const std::uint64_t sign = bits & (std::uint64_t{1} << 63);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  if (exponent == 0x7FF) return false;  // infinity or NaN
  if (exponent == 0) {                  // zero, or far below the smallest magnitude
    out = 0.0;
    return true;
  }
  constexpr int kDropped = 52 - (kSignificantBits - 1);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDropped - 1);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t dropped = fraction & ((std::uint64_t{1} << kDropped) - 1);
  fraction >>= kDropped;
  // The error's sign as seen from the magnitude.
  const int toward_larger = sign ? -error_sign : error_sign;
  bool up = dropped > kHalf;
  if (dropped == kHalf) up = toward_larger > 0 || (toward_larger == 0 && (fraction & 1) != 0);
  if (up && ++fraction == (std::uint64_t{1} << (kSignificantBits - 1))) {
    fraction = 0;
    ++exponent;
  }
  const int power = exponent - 1023;  // |result| = 1.f * 2^power
  if (power > 126) return false;
  if (power < -128) {
    out = 0.0;
    return true;
  }
  bits = sign | (static_cast<std::uint64_t>(exponent) << 52) | (fraction << kDropped);
  std::memcpy(&out, &bits, sizeof out);
  return true;
}

// True when the 13 bits of `d` below a Real48's 40 are exactly a half: only
// then does the sign of the exact error decide the rounding, so only then
// is it worth computing.
bool IsHalfway(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return (bits & 0x1FFF) == 0x1000;
}

int Sign(double x) {
  return (x > 0.0) - (x < 0.0);
}

Real48 OrRunError(bool ok, double value, int code) {
  if (!ok) RunError(code);
  return Real48Access::Make(value);
}

}  // namespace

bool Real48::TryFromDouble(double d, Real48& out) {
  double r = 0.0;
  if (!RoundToReal48(d, 0, r)) return false;
  out = Real48(r, Exact{});
  return true;
}

Real48 Real48::FromDouble(double d) {
  double r = 0.0;
  bool ok = RoundToReal48(d, 0, r);
  return OrRunError(ok, r, std::isnan(d) ? kInvalidFloatOperation : kFloatingPointOverflow);
}

Real48 Real48::FromInt(std::int64_t i) {
  // Rounded in integers, so that a 64-bit value is not rounded twice
  // (once to a double's 53 bits, then to 40).
  std::uint64_t mag = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
  int shift = 0;
  while ((mag >> shift) >= (std::uint64_t{1} << kSignificantBits)) ++shift;
  if (shift > 0) {
    std::uint64_t rest = mag & ((std::uint64_t{1} << shift) - 1);
    std::uint64_t half = std::uint64_t{1} << (shift - 1);
    mag >>= shift;
    if (rest > half || (rest == half && (mag & 1) != 0)) ++mag;
  }
  double r = std::ldexp(static_cast<double>(mag), shift);
  return Real48(i < 0 ? -r : r, Exact{});
}

Real48 Real48::FromDecimal(std::string_view text) {
  Real48 value;
  int code = 0;
  ValReal(text, value, code);
  if (code != 0) RunError(kInvalidNumericFormat);
  return value;
}

std::array<std::uint8_t, 6> Real48::Pack() const {
  std::array<std::uint8_t, 6> bytes{};
  if (v_ == 0.0) return bytes;
  int e = 0;
  double m = std::frexp(std::fabs(v_), &e);  // |v| = m * 2^e, m in [0.5, 1)
  // |v| = 1.f * 2^(e - 1), so the exponent byte is e - 1 + 129.
  bytes[0] = static_cast<std::uint8_t>(e + 128);
  std::uint64_t fraction =
      static_cast<std::uint64_t>(std::ldexp(m, kSignificantBits)) - (std::uint64_t{1} << 39);
  for (int i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<std::uint8_t>(fraction & 0xFF);
    fraction >>= 8;
  }
  if (v_ < 0.0) bytes[5] |= 0x80;
  return bytes;
}

Real48 Real48::Unpack(const std::array<std::uint8_t, 6>& bytes) {
  if (bytes[0] == 0) return Real48();
  std::uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
  bool negative = (fraction >> 39) != 0;
  fraction &= (std::uint64_t{1} << 39) - 1;
  double mag =
      std::ldexp(static_cast<double>(fraction | (std::uint64_t{1} << 39)), bytes[0] - 129 - 39);
  return Real48(negative ? -mag : mag, Exact{});
}

bool Real48::AddRounded(Real48 a, Real48 b, Real48& out) {
  // TwoSum: s + err is exactly a + b.
  double s = a.v_ + b.v_;
  double bb = s - a.v_;
  double err = (a.v_ - (s - bb)) + (b.v_ - bb);
  double r = 0.0;
  if (!RoundToReal48(s, Sign(err), r)) return false;
  out = Real48(r, Exact{});
  return true;
}

bool Real48::MulRounded(Real48 a, Real48 b, Real48& out) {
  double p = a.v_ * b.v_;
  int error_sign = IsHalfway(p) ? Sign(std::fma(a.v_, b.v_, -p)) : 0;
  double r = 0.0;
  if (!RoundToReal48(p, error_sign, r)) return false;
  out = Real48(r, Exact{});
  return true;
}

bool Real48::DivRounded(Real48 a, Real48 b, Real48& out) {
  if (b.v_ == 0.0) return false;
  double q = a.v_ / b.v_;
  // a - q * b exactly; a / b - q has the sign of that remainder times the
  // sign of b.
  int error_sign = IsHalfway(q) ? Sign(std::fma(-q, b.v_, a.v_)) * Sign(b.v_) : 0;
  double r = 0.0;
  if (!RoundToReal48(q, error_sign, r)) return false;
  out = Real48(r, Exact{});
  return true;
}

Real48 operator+(Real48 a, Real48 b) {
  Real48 r;
  if (!Real48::TryAdd(a, b, r)) RunError(kFloatingPointOverflow);
  return r;
}

Real48 operator-(Real48 a, Real48 b) {
  Real48 r;
  if (!Real48::TrySub(a, b, r)) RunError(kFloatingPointOverflow);
  return r;
}

Real48 operator*(Real48 a, Real48 b) {
  Real48 r;
  if (!Real48::TryMul(a, b, r)) RunError(kFloatingPointOverflow);
  return r;
}

Real48 operator/(Real48 a, Real48 b) {
  Real48 r;
  if (b.IsZero()) RunError(kDivisionByZero);
  if (!Real48::TryDiv(a, b, r)) RunError(kFloatingPointOverflow);
  return r;
}

bool TryTrunc(Real48 x, std::int64_t& out) {
  double t = std::trunc(x.ToDouble());
  // -2^63 is the lowest 64-bit integer, 2^63 already beyond the highest.
  if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) return false;
  out = static_cast<std::int64_t>(t);
  return true;
}

std::int64_t Trunc(Real48 x) {
  std::int64_t r = 0;
  if (!TryTrunc(x, r)) RunError(kInvalidFloatOperation);
  return r;
}

Real48 Abs(Real48 x) {
  return Real48Access::Make(std::fabs(x.ToDouble()));
}

Real48 Frac(Real48 x) {
  // Exact in doubles, and the fraction of a Real48 value is a Real48 value.
  double v = x.ToDouble();
  double f = v - std::trunc(v);
  return Real48Access::Make(f == 0.0 ? 0.0 : f);
}

Real48 Sin(Real48 x) {
  double r = 0.0;
  bool ok = RoundToReal48(std::sin(x.ToDouble()), 0, r);
  return OrRunError(ok, r, kInvalidFloatOperation);
}

Real48 Cos(Real48 x) {
  double r = 0.0;
  bool ok = RoundToReal48(std::cos(x.ToDouble()), 0, r);
  return OrRunError(ok, r, kInvalidFloatOperation);
}

Real48 ArcTan(Real48 x) {
  double r = 0.0;
  bool ok = RoundToReal48(std::atan(x.ToDouble()), 0, r);
  return OrRunError(ok, r, kInvalidFloatOperation);
}

bool TryExp(Real48 x, Real48& out) {
  double r = 0.0;
  if (!RoundToReal48(std::exp(x.ToDouble()), 0, r)) return false;
  out = Real48Access::Make(r);
  return true;
}

bool TryLn(Real48 x, Real48& out) {
  if (x.ToDouble() <= 0.0) return false;
  double r = 0.0;
  if (!RoundToReal48(std::log(x.ToDouble()), 0, r)) return false;
  out = Real48Access::Make(r);
  return true;
}

bool TrySqrt(Real48 x, Real48& out) {
  double a = x.ToDouble();
  if (a < 0.0) return false;
  double s = std::sqrt(a);
  // sqrt(a) - s has the sign of a - s * s, which fma gives exactly.
  double r = 0.0;
  if (!RoundToReal48(s, Sign(std::fma(-s, s, a)), r)) return false;
  out = Real48Access::Make(r);
  return true;
}

Real48 Exp(Real48 x) {
  Real48 r;
  if (!TryExp(x, r)) RunError(kFloatingPointOverflow);
  return r;
}

Real48 Ln(Real48 x) {
  Real48 r;
  if (!TryLn(x, r)) RunError(kInvalidFloatOperation);
  return r;
}

Real48 Sqrt(Real48 x) {
  Real48 r;
  if (!TrySqrt(x, r)) RunError(kInvalidFloatOperation);
  return r;
}

Real48 Real48Max() {
  // (2 - 2^-39) * 2^126: exponent byte 255, every fraction bit set.
  return Real48Access::Make(
      std::ldexp(static_cast<double>((std::uint64_t{1} << 40) - 1), 127 - 40));
}

Real48 Real48MinPositive() {
  return Real48Access::Make(kMinimum);
}
