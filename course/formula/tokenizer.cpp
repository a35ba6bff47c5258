#include "course/formula/tokenizer.h"

#include <array>
#include <string_view>

#include "common/types/convert.h"
#include "course/formula/cells.h"

ShortString<40> Formula;
std::int16_t FormulaPos = 1;
ShortString<40> Token;
TokenKinds TokenKind = NoToken;
std::int16_t FoundFunction = 0;
ShortString<40> LookupName;

namespace {

// Character classes, one bit each, for all 256 byte values.
constexpr std::uint8_t kBlank = 1, kLetter = 2, kDigit = 4, kDelimiter = 8;

constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> t{};
  t[' '] |= kBlank;
  t['\t'] |= kBlank;
  t['\r'] |= kBlank;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kLetter;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kLetter;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit;
  // The delimiters are also the operator characters.
  for (char c : std::string_view(" +-/*^=()$,")) t[static_cast<std::uint8_t>(c)] |= kDelimiter;
  return t;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

inline bool Is(char ch, std::uint8_t cls) {
  return (kClasses[static_cast<std::uint8_t>(ch)] & cls) != 0;
}

// Takes the characters from `pos` up to the next delimiter into Token and
// moves FormulaPos past them. The first one is a letter or a digit. Each
// character is copied as it is passed; the end of Formula ends the word like
// a delimiter, so nothing past the text is read.
void ScanWord(int pos) {
  const int end_of_text = Formula.Length();
  int from = pos - 1;  // 0-based index of the next character
  int count = 0;
  do {
    Token.chars[count++] = Formula.chars[from++];
  } while (from < end_of_text && !Is(Formula.chars[from], kDelimiter));
  Token.len = static_cast<std::uint8_t>(count);
  FormulaPos = static_cast<std::int16_t>(pos + count);
}

// The first seven characters of a word and its length (in the top byte)
// packed into one integer, so that a whole name is compared at once.
constexpr int kPackedChars = 7;
constexpr std::uint64_t PackName(const char* chars, int len) {
  std::uint64_t key = static_cast<std::uint64_t>(len) << 56;
  for (int i = 0; i < len && i < kPackedChars; ++i) {
    key |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(chars[i])) << (8 * i);
  }
  return key;
}

constexpr std::array<std::uint64_t, FunctionCount> MakePackedNames() {
  std::array<std::uint64_t, FunctionCount> t{};
  for (int i = 0; i < FunctionCount; ++i) {
    t[i] = PackName(FunctionNames[i].chars.data(), FunctionNames[i].Length());
  }
  return t;
}
constexpr std::array<std::uint64_t, FunctionCount> kPackedNames = MakePackedNames();
static_assert(FunctionNames[0].Capacity() <= kPackedChars, "a packed name holds a whole name");

// No two names are alike, so a word equals one name at most.
constexpr bool NamesDiffer() {
  for (int i = 0; i < FunctionCount; ++i) {
    for (int k = i + 1; k < FunctionCount; ++k) {
      if (kPackedNames[i] == kPackedNames[k]) return false;
    }
  }
  return true;
}
static_assert(NamesDiffer());

// Each name's place in a table of 64, by the top six bits of its packed form
// times kNameMultiplier: a multiplier under which no two names share a place,
// so that a word is compared with one name at most.
constexpr int NamePlace(std::uint64_t key, std::uint64_t multiplier) {
  return static_cast<int>((key * multiplier) >> 58);
}
constexpr std::uint64_t FindNameMultiplier() {
  for (std::uint64_t m = 0x9E3779B97F4A7C15u;; m += 2) {
    std::array<bool, 64> taken{};
    bool apart = true;
    for (std::uint64_t key : kPackedNames) {
      const int place = NamePlace(key, m);
      apart = apart && !taken[place];
      taken[place] = true;
    }
    if (apart) return m;
  }
}
constexpr std::uint64_t kNameMultiplier = FindNameMultiplier();
// The number of the name at each place, 0 for none.
constexpr std::array<std::int8_t, 64> MakeNameTable() {
  std::array<std::int8_t, 64> t{};
  for (int i = 0; i < FunctionCount; ++i) {
    t[NamePlace(kPackedNames[i], kNameMultiplier)] = static_cast<std::int8_t>(i + 1);
  }
  return t;
}
constexpr std::array<std::int8_t, 64> kNameTable = MakeNameTable();

// The look-up of LookupFunction over `len` characters: LookupName receives
// them up-cased, and the result is the number of the function name they
// equal, or 0. The word is packed as it is up-cased; no name is longer than
// kPackedChars, so a longer word equals none.
std::int16_t FindFunction(const char* chars, int len) {
  std::uint64_t key = static_cast<std::uint64_t>(len) << 56;
  for (int i = 0; i < len; ++i) {
    const char up = UpCase(chars[i]);
    LookupName.chars[i] = up;
    if (i < kPackedChars)
      key |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(up)) << (8 * i);
  }
  LookupName.len = static_cast<std::uint8_t>(len);
  if (len > kPackedChars) return 0;
  const int number = kNameTable[NamePlace(key, kNameMultiplier)];
  return number != 0 && kPackedNames[number - 1] == key ? static_cast<std::int16_t>(number) : 0;
}

// ScanWord (pos) for a word that begins with a letter, with the look-up of
// FindFunction over the same characters: each one goes into Token as it is
// and into LookupName up-cased.
std::int16_t ScanName(int pos) {
  const int end_of_text = Formula.Length();
  int from = pos - 1;
  int count = 0;
  std::uint64_t packed = 0;
  do {
    const char ch = Formula.chars[from++];
    const char up = UpCase(ch);
    Token.chars[count] = ch;
    LookupName.chars[count] = up;
    if (count < kPackedChars)
      packed |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(up)) << (8 * count);
    ++count;
  } while (from < end_of_text && !Is(Formula.chars[from], kDelimiter));
  Token.len = static_cast<std::uint8_t>(count);
  LookupName.len = static_cast<std::uint8_t>(count);
  FormulaPos = static_cast<std::int16_t>(pos + count);
  if (count > kPackedChars) return 0;
  const std::uint64_t key = packed | static_cast<std::uint64_t>(count) << 56;
  const int number = kNameTable[NamePlace(key, kNameMultiplier)];
  return number != 0 && kPackedNames[number - 1] == key ? static_cast<std::int16_t>(number) : 0;
}

}  // namespace

bool IsBlank(char Ch) {
  return Is(Ch, kBlank);
}
bool IsLetter(char Ch) {
  return Is(Ch, kLetter);
}
bool IsDigit(char Ch) {
  return Is(Ch, kDigit);
}
bool IsDelimiter(char Ch) {
  return Is(Ch, kDelimiter);
}

bool LookupFunction(ShortString<40> Name, std::int16_t& Index) {
  Index = FindFunction(Name.chars.data(), Name.Length());
  return Index != 0;
}

void NextToken() {
  TokenKind = NoToken;
  if (ErrorFlag) return;
  Token.len = 0;
  const int len = Formula.Length();
  int pos = FormulaPos;
  // FormulaChar (pos), then past the blanks (there are none before the
  // first character).
  char ch = pos > len ? '$' : pos >= 1 ? Formula.chars[pos - 1] : '\0';
  std::uint8_t cls = kClasses[static_cast<std::uint8_t>(ch)];
  while (cls & kBlank) {
    ++pos;
    ch = pos > len ? '$' : Formula.chars[pos - 1];
    cls = kClasses[static_cast<std::uint8_t>(ch)];
  }
  FormulaPos = static_cast<std::int16_t>(pos);
  if (cls & kDelimiter) {
    Token.chars[0] = ch;
    Token.len = 1;
    TokenKind = OperatorToken;
    FormulaPos = static_cast<std::int16_t>(pos + 1);
  } else if (cls & kLetter) {
    TokenKind = IdentifierToken;
    // ScanWord (pos) and LookupFunction (Token, FoundFunction) in one pass
    // over the characters.
    FoundFunction = ScanName(pos);
    if (FoundFunction != 0) {
      TokenKind = FunctionToken;
      Token = FunctionNames[FoundFunction - 1];
    }
  } else if (cls & kDigit) {
    ScanWord(pos);
    TokenKind = NumberToken;
  } else {
    SetError(5);
  }
}

void UngetToken() {
  FormulaPos = static_cast<std::int16_t>(FormulaPos - Token.Length());
}

namespace {

constexpr std::array<std::int64_t, 18> MakePowersOfTen() {
  std::array<std::int64_t, 18> t{};
  std::int64_t power = 1;
  for (auto& p : t) {
    p = power;
    power *= 10;
  }
  return t;
}
constexpr std::array<std::int64_t, 18> kPowersOfTen = MakePowersOfTen();

// The nearest Real48 to digits * 10^exp10 when that can be had exactly from
// Real48 arithmetic: digits below 10^12 (< 2^40) are exact, so are the powers
// 10^0 to 10^17 (5^17 < 2^40), and one multiplication or division rounds the
// exact result once. False when the number lies outside these bounds.
bool ExactSmallDecimal(std::int64_t digits, int exp10, Real48& value) {
  if (exp10 < -17 || exp10 > 17) return false;
  const Real48 d = Real48::FromInt(digits);
  if (exp10 == 0) {
    value = d;
    return true;
  }
  const Real48 scale = Real48::FromInt(kPowersOfTen[exp10 < 0 ? -exp10 : exp10]);
  return exp10 < 0 ? Real48::TryDiv(d, scale, value) : Real48::TryMul(d, scale, value);
}

}  // namespace

bool NumberValue(const ShortString<40>& Text, Real48& Value) {
  const int len = Text.Length();
  const char* const c = Text.chars.data();
  // The significant digits (up to 12 of them: below 10^12, so exact in
  // Real48) and the power of ten they are scaled by, in one pass over the
  // text; more digits go to the general conversion. Leading zeros are not
  // significant; every digit after the point lowers the power.
  std::int64_t digits = 0;
  int significant = 0;
  int exp10 = 0;
  int i = 0;
  for (; i < len && IsDigit(c[i]); ++i) {
    if (significant == 0 && c[i] == '0') continue;
    if (significant < 13) digits = digits * 10 + (c[i] - '0');
    ++significant;
  }
  if (i == 0) return false;
  if (i < len && c[i] == '.') {
    for (++i; i < len && IsDigit(c[i]); ++i) {
      --exp10;
      if (significant == 0 && c[i] == '0') continue;
      if (significant < 13) digits = digits * 10 + (c[i] - '0');
      ++significant;
    }
  }
  if (i < len && (c[i] == 'E' || c[i] == 'e')) {
    ++i;
    int exponent = 0;
    int exp_digits = 0;
    for (; i < len && IsDigit(c[i]); ++i) {
      if (exponent <= 63) exponent = exponent * 10 + (c[i] - '0');
      ++exp_digits;
    }
    if (exp_digits == 0 || exponent > 63) return false;
    exp10 += exponent;
  }
  if (i < len) return false;
  if (significant <= 12) {
    if (significant == 0) {
      Value = Real48();
      return true;
    }
    while (exp10 < 0 && digits % 10 == 0) {
      digits /= 10;
      ++exp10;
    }
    Real48 v;
    if (ExactSmallDecimal(digits, exp10, v)) {
      Value = v;
      return true;
    }
  }
  Real48 v;
  int code = 0;
  ValReal(Text.view(), v, code);
  if (code != 0) return false;
  Value = v;
  return true;
}
