// Code page 437 text constants written readably in the source.
//
// "intensità"_cp437 is the CP437 form of a UTF-8 literal, converted while
// compiling: the result is a std::string_view onto a constant object holding
// the CP437 bytes. Only plain ASCII and the few letters and signs the quiz
// uses are accepted; any other character stops the build, so a stray typo
// cannot slip into the screens.
#pragma once

#include <cstddef>
#include <string_view>

namespace cp437_text {

struct Mapping {
  unsigned char lead, trail;  // the two UTF-8 bytes
  char cp437;
};

// The characters beyond ASCII that the quiz's texts contain.
inline constexpr Mapping kMappings[] = {
    {0xC3, 0xA0, '\x85'},  // à
    {0xC3, 0xA8, '\x8A'},  // è
    {0xC3, 0xA9, '\x82'},  // é
    {0xC3, 0xAC, '\x8D'},  // ì
    {0xC3, 0xB2, '\x95'},  // ò
    {0xC3, 0xB9, '\x97'},  // ù
    {0xCE, 0xA9, '\xEA'},  // Ω
    {0xC2, 0xB2, '\xFD'},  // ²
    {0xC2, 0xB5, '\xE6'},  // µ
};

template <std::size_t N>
struct Text {
  char bytes[N]{};
  std::size_t size = 0;

  consteval Text(const char (&utf8)[N]) {
    for (std::size_t i = 0; i + 1 < N;) {
      unsigned char c = static_cast<unsigned char>(utf8[i]);
      if (c >= 0x20 && c < 0x7F) {
        bytes[size++] = utf8[i++];
        continue;
      }
      bool found = false;
      if (i + 2 < N) {
        unsigned char t = static_cast<unsigned char>(utf8[i + 1]);
        for (const Mapping& m : kMappings) {
          if (m.lead == c && m.trail == t) {
            bytes[size++] = m.cp437;
            found = true;
            break;
          }
        }
      }
      if (!found) throw "character not allowed in a CP437 text constant";
      i += 2;
    }
  }
  constexpr std::string_view view() const { return std::string_view(bytes, size); }
};

}  // namespace cp437_text

template <cp437_text::Text T>
constexpr std::string_view operator""_cp437() {
  return T.view();
}
