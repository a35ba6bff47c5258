/*
 * Converts text between code page 437 and UTF-8, with Unicode code points as the middle step. Both
 * directions rest on kCp437Unicode: a byte indexes it directly, while a code point is searched for
 * in it. The string converters work one character at a time, and only the way into CP437 can fail.
 * No state is kept between calls.
 */
#include "common/types/cp437.h"

char32_t Cp437ToUnicode(std::uint8_t code) {
  return kCp437Unicode[code];
}

int UnicodeToCp437(char32_t ch) {
  if (ch < 0x80 && ch != 0x7F && ch >= 0x20) return static_cast<int>(ch);
  // This and the next two code points get fixed answers before the scan, so they convert whatever
  // the table holds; a no-break space becomes a plain blank.
  if (ch == 0x00A0) return 0x20;
  if (ch == 0x2126) return 0xEA;  // OHM SIGN
  if (ch == 0x03BC) return 0xE6;  // GREEK SMALL LETTER MU
  // A linear scan of 256 entries; this runs per typed or converted character
  // at the edges only.
  for (int i = 1; i < 256; ++i)
    if (kCp437Unicode[i] == ch) return i;
  return -1;
}

// The caller must pass a valid code point, as nothing is checked here. U+2550 takes the three-byte
// branch and gives E2 95 90.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed, and index
    // before the table.
    auto code = static_cast<std::uint8_t>(c);
    AppendUtf8(out, code == 0 ? U' ' : kCp437Unicode[code]);
  }
  return out;
}

// On failure `pos` and `ch` stay unchanged, so a caller that wants to go on must advance `pos`
// itself.
bool DecodeUtf8(std::string_view s, std::size_t& pos, char32_t& ch) {
  if (pos >= s.size()) return false;
  auto b0 = static_cast<std::uint8_t>(s[pos]);
  int extra;
  char32_t value;
  if (b0 < 0x80) {
    ch = b0;
    ++pos;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    value = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    value = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    value = b0 & 0x07;
  } else {
    return false;
  }
  // The last byte needed is at pos + extra, so that index must lie inside the text.
  if (pos + extra >= s.size()) return false;
  for (int i = 1; i <= extra; ++i) {
    auto b = static_cast<std::uint8_t>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return false;
    value = (value << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // For example, C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused.
  if (value < kMin[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  ch = value;
  pos += extra + 1;
  return true;
}

bool Utf8ToCp437(std::string_view utf8, std::string& out, std::size_t* bad_offset) {
  out.clear();
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // Decoding moves `pos` even when the character then has no CP437 code, so its start is saved
    // for `bad_offset`.
    std::size_t at = pos;
    char32_t ch;
    int code = -1;
    if (DecodeUtf8(utf8, pos, ch)) {
      // Control characters keep their codes (they are not glyphs in text).
      code = (ch < 0x20 || ch == 0x7F) ? static_cast<int>(ch) : UnicodeToCp437(ch);
    }
    if (code < 0) {
      if (bad_offset) *bad_offset = at;
      // `out` keeps what was converted before the bad character.
      return false;
    }
    out += static_cast<char>(code);
  }
  return true;
}
