// Conversions between decimal text and numbers, as the run time does them.
//
// Text to number (ValReal, ValInt): leading blanks are skipped; the number
// must run to the end of the text. `code` is 0 on success, otherwise the
// 1-based position of the first character that could not be taken (the
// length + 1 when the text ends too early, for example an empty text or a
// sign alone). On failure the value is 0.
//
// Number to text (StrReal, StrInt): fixed-point or integer text, padded on
// the left with blanks to at least `width` characters, never cut.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/types/real48.h"
#include "common/types/short_string.h"

// Decimal text to Real48: an optional sign "+" or "-", decimal digits with
// at most one decimal point (digits may be missing on one side of the point,
// not on both), optionally "E" or "e", an optional sign and decimal digits,
// the exponent at most 63 in magnitude (a longer exponent fails at the digit
// that takes it past 63). Only blanks count as leading blanks, not tabs. The
// result is the nearest Real48 to the decimal value, computed exactly. A
// value beyond the range of Real48 (after rounding) does not convert (code:
// the length + 1); one below the smallest magnitude gives 0.
void ValReal(std::string_view text, Real48& value, int& code);

// Decimal text to a signed 16-bit integer: an optional sign and decimal
// digits, the value within -32768..32767. A value outside that range fails at
// the digit that takes it out.
void ValInt(std::string_view text, std::int16_t& value, int& code);

// Fixed-point text: "-" for a negative value, the integer digits, "." and
// exactly `decimals` decimals (no point when `decimals` is 0). The exact
// value is first rounded (half away from zero) to 12 significant decimal
// digits, and the last decimal shown is rounded half away from zero from
// those digits. -574.72 with width 6 and 3 decimals is "-574.720"; 8.25
// with 1 decimal is "8.3". A value that rounds to zero is written without a
// sign: -0.0004 with 3 decimals is "0.000". Decimals below 0 count as 0,
// above 200 as 200.
ShortString<255> StrReal(Real48 value, int width, int decimals);

// Integer text, right-aligned in at least `width` characters.
ShortString<255> StrInt(std::int64_t value, int width = 0);
