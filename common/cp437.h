// Code page 437, the PC's character set, and its conversion to and from
// Unicode. Text is CP437 inside the programs; these conversions are used only
// at the edges (a terminal, a text dump, typed UTF-8 letters, font building).
// Codes 0x01 to 0x1F and 0x7F are the PC's glyphs (smileys, card suits,
// arrows, the house); 0x00 is a blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character of a CP437 code (0x00 gives U+0000).
char32_t Cp437ToUnicode(std::uint8_t code);
// The CP437 code of a Unicode character, or -1 when CP437 lacks it.
// Besides the table's own characters, a few common look-alikes are taken:
// U+00A0 no-break space as a blank, and the Greek capital Omega and the
// micro sign as the PC's Ω (0xEA) and µ (0xE6), whose table characters are
// U+03A9 and U+00B5.
int UnicodeToCp437(char32_t ch);

// CP437 text to UTF-8; 0x00 becomes a blank.
std::string Cp437ToUtf8(std::string_view cp437);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t ch);

// UTF-8 text to CP437; control characters (below 0x20, and 0x7F) keep
// their codes. Returns false at the first character that is not
// valid UTF-8 or that CP437 lacks; `bad_offset` then holds its byte offset.
bool Utf8ToCp437(std::string_view utf8, std::string& out, std::size_t* bad_offset = nullptr);

// Decodes one UTF-8 character at `pos`; on success advances `pos`. Returns
// false for a malformed or truncated sequence (pos unchanged).
bool DecodeUtf8(std::string_view s, std::size_t& pos, char32_t& ch);
