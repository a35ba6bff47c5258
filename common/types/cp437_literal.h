// Code page 437 text written readably in the source: "Elettricità ═══"_cp437
// is the CP437 form of the UTF-8 literal, converted while compiling into a
// constant; the result is a std::string_view. A character that CP437 lacks
// stops the build, and so do the codes below 0x10, which are control codes
// on the screen.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/types/cp437.h"

namespace cp437_literal {

consteval int CodeOf(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  for (int code = 0x10; code < 0x100; ++code) {
    if (code >= 0x20 && code < 0x80) continue;
    if (kCp437Unicode[code] == ch) return code;
  }
  return -1;
}

template <std::size_t N>
struct Text {
  char bytes[N]{};
  std::size_t size = 0;

  consteval Text(const char (&utf8)[N]) {
    for (std::size_t i = 0; i + 1 < N;) {
      auto b0 = static_cast<unsigned char>(utf8[i]);
      char32_t ch;
      std::size_t length;
      if (b0 < 0x80) {
        ch = b0;
        length = 1;
      } else if ((b0 & 0xE0) == 0xC0) {
        ch = b0 & 0x1F;
        length = 2;
      } else if ((b0 & 0xF0) == 0xE0) {
        ch = b0 & 0x0F;
        length = 3;
      } else {
        throw "not a UTF-8 character that code page 437 has";
      }
      if (i + length >= N) throw "a UTF-8 character cut short";
      for (std::size_t k = 1; k < length; ++k)
        ch = (ch << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      int code = CodeOf(ch);
      if (code < 0) throw "a character that code page 437 lacks";
      bytes[size++] = static_cast<char>(code);
      i += length;
    }
  }
};

template <Text T>
constexpr std::string_view operator""_cp437() {
  return std::string_view(T.bytes, T.size);
}

}  // namespace cp437_literal
