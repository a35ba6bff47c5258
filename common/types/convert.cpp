// Conversions between decimal text and numbers.
//
// Text to Real48 is exact: the decimal is read into a big integer D and a
// power of ten, D * 10^E, and the 40 significant bits of the nearest Real48
// come from an integer division of D * 10^E by a power of two (or of a power
// of two by 10^-E), with the remainder deciding the rounding. No double is
// involved, so the result is never rounded twice.
//
// Real48 to text is exact as well: a Real48 value M * 2^k is the decimal
// M * 5^-k * 10^k, whose digits come from a big integer. They are rounded to
// 12 significant digits, and then to the decimals asked for.
#include "common/types/convert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Unsigned big integer of fixed size, enough for every number below: under
// 2^900 in the conversion from text, under 2^500 in the conversion to text.
struct BigInt {
  static constexpr int kLimbs = 80;  // 32 bits each
  std::array<std::uint32_t, kLimbs> limb{};
  int used = 0;  // limbs in use; limb[used - 1] != 0 unless used == 0

  void Trim() {
    while (used > 0 && limb[used - 1] == 0) --used;
  }
  bool IsZero() const { return used == 0; }

  void MulAdd(std::uint32_t mul, std::uint32_t add) {
    std::uint64_t carry = add;
    for (int i = 0; i < used; ++i) {
      std::uint64_t t = std::uint64_t{limb[i]} * mul + carry;
      limb[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0 && used < kLimbs) limb[used++] = static_cast<std::uint32_t>(carry);
  }

  // Divides by `div` and returns the remainder.
  std::uint32_t DivSmall(std::uint32_t div) {
    std::uint64_t rem = 0;
    for (int i = used - 1; i >= 0; --i) {
      std::uint64_t t = (rem << 32) | limb[i];
      limb[i] = static_cast<std::uint32_t>(t / div);
      rem = t % div;
    }
    Trim();
    return static_cast<std::uint32_t>(rem);
  }

  void MulPow10(int n) {
    for (; n >= 9; n -= 9) MulAdd(1000000000u, 0);
    for (; n > 0; --n) MulAdd(10, 0);
  }
  void MulPow5(int n) {
    for (; n >= 13; n -= 13) MulAdd(1220703125u, 0);  // 5^13
    for (; n > 0; --n) MulAdd(5, 0);
  }

  int BitLength() const {
    if (used == 0) return 0;
    int bits = 32 * (used - 1);
    for (std::uint32_t top = limb[used - 1]; top != 0; top >>= 1) ++bits;
    return bits;
  }

  void ShiftLeft(int n) {
    if (used == 0 || n <= 0) return;
    int whole = n / 32, part = n % 32;
    int new_used = std::min(kLimbs, used + whole + 1);
    for (int i = new_used - 1; i >= 0; --i) {
      int src = i - whole;
      std::uint64_t hi = (src >= 0 && src < used) ? limb[src] : 0;
      std::uint64_t lo = (src - 1 >= 0 && src - 1 < used) ? limb[src - 1] : 0;
      limb[i] = static_cast<std::uint32_t>(((hi << 32 | lo) << part) >> 32);
    }
    used = new_used;
    Trim();
  }

  void ShiftRightOne() {
    for (int i = 0; i < used; ++i) {
      std::uint32_t next = (i + 1 < used) ? limb[i + 1] : 0;
      limb[i] = (limb[i] >> 1) | (next << 31);
    }
    Trim();
  }

  friend int Compare(const BigInt& a, const BigInt& b) {
    if (a.used != b.used) return a.used < b.used ? -1 : 1;
    for (int i = a.used - 1; i >= 0; --i) {
      if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    }
    return 0;
  }

  // *this -= b, where b <= *this.
  void Subtract(const BigInt& b) {
    std::int64_t borrow = 0;
    for (int i = 0; i < used; ++i) {
      std::int64_t t = std::int64_t{limb[i]} - (i < b.used ? b.limb[i] : 0) - borrow;
      borrow = t < 0;
      limb[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    Trim();
  }
};

// Digits kept from the text. A value half-way between two Real48 values has
// fewer than 140 significant decimal digits, so the digits past 200 only
// matter through whether one of them is not zero; that is kept as one more
// digit 1, which lies on the same side of every half-way value.
constexpr int kKeptDigits = 200;

// The nearest Real48 to digits * 10^exp10 (digits is not zero); false when
// it lies beyond the range.
bool NearestReal48(const BigInt& digits, int exp10, bool negative, Real48& out) {
  BigInt num = digits;
  BigInt den;
  den.limb[0] = 1;
  den.used = 1;
  if (exp10 >= 0) {
    num.MulPow10(exp10);
  } else {
    den.MulPow10(-exp10);
  }
  // Scale by 2^-k so that the quotient has 41 or 42 bits.
  int k = num.BitLength() - den.BitLength() - 41;
  if (k > 0) {
    den.ShiftLeft(k);
  } else {
    num.ShiftLeft(-k);
  }
  // Long division, one bit at a time.
  constexpr int kTopBit = 42;
  den.ShiftLeft(kTopBit);
  std::uint64_t q = 0;
  for (int bit = kTopBit; bit >= 0; --bit) {
    if (Compare(num, den) >= 0) {
      num.Subtract(den);
      q |= std::uint64_t{1} << bit;
    }
    den.ShiftRightOne();
  }
  bool sticky = !num.IsZero();
  // Keep 40 bits of q, rounding the rest to nearest, ties to even.
  int shift = 0;
  while ((q >> shift) >= (std::uint64_t{1} << 40)) ++shift;
  std::uint64_t rest = q & ((std::uint64_t{1} << shift) - 1);
  std::uint64_t half = std::uint64_t{1} << (shift - 1);
  std::uint64_t m = q >> shift;
  if (rest > half || (rest == half && (sticky || (m & 1) != 0))) ++m;
  double mag = std::ldexp(static_cast<double>(m), k + shift);
  // The value is exact; FromDouble only checks the range.
  return Real48::TryFromDouble(negative ? -mag : mag, out);
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// The decimal digits of a Real48 value: value = digits * 10^exp10, digits
// without leading zeros ("" for 0).
void ExactDigits(double value, std::string& digits, int& exp10) {
  digits.clear();
  exp10 = 0;
  if (value == 0.0) return;
  int e = 0;
  double m = std::frexp(std::fabs(value), &e);
  auto mant = static_cast<std::uint64_t>(std::ldexp(m, 53));
  int k = e - 53;
  while ((mant & 1) == 0) {
    mant >>= 1;
    ++k;
  }
  BigInt n;
  n.limb[0] = static_cast<std::uint32_t>(mant);
  n.limb[1] = static_cast<std::uint32_t>(mant >> 32);
  n.used = 2;
  n.Trim();
  if (k >= 0) {
    n.ShiftLeft(k);
  } else {
    n.MulPow5(-k);
    exp10 = k;
  }
  std::string reversed;
  while (!n.IsZero()) {
    std::uint32_t chunk = n.DivSmall(1000000000u);
    for (int i = 0; i < 9; ++i) {
      reversed.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
    }
  }
  while (!reversed.empty() && reversed.back() == '0') reversed.pop_back();
  digits.assign(reversed.rbegin(), reversed.rend());
}

// Rounds digits * 10^exp10 half away from zero so that only `keep` digits
// remain (keep may be 0 or negative: the result is then 0 or one unit of a
// higher place). Returns the new digits and adjusts exp10.
void RoundDigits(std::string& digits, int& exp10, int keep) {
  int n = static_cast<int>(digits.size());
  if (keep >= n) return;
  bool up = keep >= 0 && digits[keep] >= '5';
  if (keep < 0) keep = 0;
  int dropped = n - keep;
  digits.resize(keep);
  exp10 += dropped;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
    }
  }
  // Leading zeros cannot arise; strip trailing zeros into the exponent.
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
    ++exp10;
  }
}

template <std::size_t N>
void PadLeft(ShortString<N>& out, std::string_view text, int width) {
  for (int i = static_cast<int>(text.size()); i < width; ++i) out.Append(' ');
  out.Append(text);
}

}  // namespace

void ValReal(std::string_view text, Real48& value, int& code) {
  value = Real48();
  const int len = static_cast<int>(text.size());
  int i = 0;
  auto fail = [&](int at) { code = at + 1; };  // at: 0-based index
  while (i < len && text[i] == ' ') ++i;
  bool negative = false;
  if (i < len && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  BigInt digits;
  int kept = 0;         // significant digits in `digits`
  bool sticky = false;  // a non-zero digit was dropped
  int exp10 = 0;        // value = digits * 10^exp10 * 10^exponent
  int count = 0;        // digits read, significant or not
  auto take = [&](char ch, bool after_point) {
    ++count;
    int d = ch - '0';
    if (kept == 0 && d == 0) {
      if (after_point) --exp10;
      return;
    }
    if (kept < kKeptDigits) {
      digits.MulAdd(10, static_cast<std::uint32_t>(d));
      ++kept;
      if (after_point) --exp10;
    } else {
      if (d != 0) sticky = true;
      if (!after_point) ++exp10;
    }
  };
  while (i < len && IsDigit(text[i])) take(text[i++], false);
  if (i < len && text[i] == '.') {
    ++i;
    while (i < len && IsDigit(text[i])) take(text[i++], true);
  }
  if (count == 0) return fail(i);
  int exponent = 0;
  if (i < len && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exp_negative = false;
    if (i < len && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    if (i >= len || !IsDigit(text[i])) return fail(i);
    while (i < len && IsDigit(text[i])) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > 63) return fail(i);
      ++i;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (i < len) return fail(i);

  code = 0;
  if (kept == 0) return;  // the value 0
  if (sticky) {
    digits.MulAdd(10, 1);
    --exp10;
  }
  exp10 += exponent;
  // The leading digit's place: beyond 10^38 lies above the range (about
  // 1.7e38, so 10^39 and up never fit); below 10^-40 everything rounds to 0.
  int lead = exp10 + (kept + (sticky ? 1 : 0)) - 1;
  if (lead > 38) return fail(len);
  if (lead < -40) return;
  if (!NearestReal48(digits, exp10, negative, value)) {
    value = Real48();
    fail(len);
  }
}

void ValInt(std::string_view text, std::int16_t& value, int& code) {
  value = 0;
  const int len = static_cast<int>(text.size());
  int i = 0;
  while (i < len && text[i] == ' ') ++i;
  bool negative = false;
  if (i < len && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= len) {
    code = len + 1;
    return;
  }
  const int limit = negative ? 32768 : 32767;
  int mag = 0;
  for (; i < len; ++i) {
    if (!IsDigit(text[i])) {
      code = i + 1;
      return;
    }
    mag = mag * 10 + (text[i] - '0');
    if (mag > limit) {
      code = i + 1;
      return;
    }
  }
  value = static_cast<std::int16_t>(negative ? -mag : mag);
  code = 0;
}

ShortString<255> StrReal(Real48 value, int width, int decimals) {
  decimals = std::clamp(decimals, 0, 200);
  std::string digits;
  int exp10 = 0;
  ExactDigits(value.ToDouble(), digits, exp10);
  RoundDigits(digits, exp10, 12);
  // Round to `decimals` places: keep the digits down to the place 10^-decimals.
  int n = static_cast<int>(digits.size());
  RoundDigits(digits, exp10, n - (-decimals - exp10));
  // digits * 10^exp10 now has no digit below 10^-decimals.
  std::string text;
  if (!digits.empty() && value.ToDouble() < 0.0) text.push_back('-');
  // Digit at place p (p = 0 units, p = -1 first decimal, ...).
  auto digit_at = [&](int p) -> char {
    int idx = static_cast<int>(digits.size()) - 1 - (p - exp10);
    if (idx < 0 || idx >= static_cast<int>(digits.size())) return '0';
    return digits[idx];
  };
  int top = digits.empty() ? 0 : std::max(0, exp10 + static_cast<int>(digits.size()) - 1);
  for (int p = top; p >= 0; --p) text.push_back(digit_at(p));
  if (decimals > 0) {
    text.push_back('.');
    for (int p = -1; p >= -decimals; --p) text.push_back(digit_at(p));
  }
  ShortString<255> out;
  PadLeft(out, text, width);
  return out;
}

ShortString<255> StrInt(std::int64_t value, int width) {
  std::string text;
  std::uint64_t mag =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    text.push_back(static_cast<char>('0' + mag % 10));
    mag /= 10;
  } while (mag != 0);
  if (value < 0) text.push_back('-');
  std::reverse(text.begin(), text.end());
  ShortString<255> out;
  PadLeft(out, text, width);
  return out;
}
