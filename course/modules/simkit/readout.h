// Numbers as the simulations read and write them: pure functions, no
// screen, so that every section parses and shows values alike.
//
// Reading: the student writes a number with a decimal point or a decimal
// comma (the Italian habit) and, if wanted, an exponent: "2,5", "-0.75",
// "1.5E-6", "1,5e-6", "3e4". Nothing else is accepted (no thousands
// separators, no units, no "inf").
//
// Writing: a value with a fixed number of significant digits, and either
//   kPrefix  an SI prefix before the unit: "4.427 nF", "500.0 mA";
//   kPower   the course's powers of ten, written "7.2637·10^7" because the
//            8 x 8 font has no superscripts, when the value is below 0.001
//            or from 100000 on; plain digits in between: "14031 N/C";
//   kPlain   plain digits wherever they fit (0.001 to 999999), else as
//            kPower: for parameters the student typed in their own unit.
// The texts are code page 437 ("·" is 250, "µ" 230).
#pragma once

#include <string>
#include <string_view>

enum class ReadoutForm : unsigned char { kPrefix, kPower, kPlain };

struct ReadoutStyle {
  int digits = 4;  // significant digits, 1 to 8
  ReadoutForm form = ReadoutForm::kPrefix;
  bool plus_sign = false;   // "+2.000 nC": a sign the course teaches
  bool trim_zeros = false;  // "2.5 m" instead of "2.500 m" (parameters)
};

// The number in `text`, or false when it is not one (value then unchanged).
bool ParseNumber(std::string_view text, double& value);

// "4.427 nF" (value and unit; the unit may be empty: "4.427 n" is then
// avoided and the prefix written as a power of ten instead). A value that
// is not finite gives "---".
std::string FormatQuantity(double value, std::string_view unit, ReadoutStyle style = {});
// "C = 4.427 nF"
std::string FormatReadout(std::string_view symbol, double value, std::string_view unit,
                          ReadoutStyle style = {});
