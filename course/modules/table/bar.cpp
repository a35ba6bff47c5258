// The bottom bar of the table and graph screens, typed numbers and fitted
// values.
#include "course/modules/table/bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/console/console.h"
#include "common/types/real48.h"
#include "course/graphics/graphics.h"
#include "course/modules/menu_bar_state.h"
#include "course/modules/sections.h"
#include "course/modules/table/line_edit.h"

namespace {

int BarHeight() {
  return MenuBarHeight > 0 ? MenuBarHeight : 13;
}

void ClearBar() {
  const int max_x = GetMaxX(), max_y = GetMaxY(), h = BarHeight();
  SetViewPort(0, 0, max_x, max_y, ClipOn);
  SetFillStyle(SolidFill, DarkGray);
  Bar(1, max_y - h + 1, max_x - 1, max_y - 1);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, TopText);
}

int BarTextY() {
  const int h = BarHeight();
  return GetMaxY() - h + (h - 8) / 2 + 1;
}

constexpr int kBarColumns = 78;

// The exponent of printf's "%e" in its short form: "e-06" becomes "E-6".
std::string ShortExponent(const std::string& text) {
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  int exponent = std::atoi(text.c_str() + e + 1);
  return mantissa + "E" + std::to_string(exponent);
}

// Trailing zeros of a decimal fraction dropped ("2.500" to "2.5", "3." to "3").
std::string TrimZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string Printf(const char* format, int precision, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, precision, value);
  return buffer;
}

}  // namespace

void RestoreBar(int item) {
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
  DrawMenuItems(item);
}

void ShowBarText(std::string_view cp437, int color) {
  ClearBar();
  SetColor(color);
  OutTextXY(8, BarTextY(), cp437.substr(0, kBarColumns));
}

bool ReadBarLine(std::string_view prompt, std::string_view initial, int max_length,
                 std::string& line) {
  LineEdit edit = LineEditOpen(initial, static_cast<std::size_t>(std::max(0, max_length)));
  for (;;) {
    ClearBar();
    SetColor(Yellow);
    OutTextXY(8, BarTextY(), prompt);
    DrawLineEdit(8 + TextWidth(prompt), BarTextY(), edit, White, DarkGray);
    switch (LineEditKey(edit, LineEditReadKey())) {
      case LineEditResult::kAccept:
        line = edit.text;
        return true;
      case LineEditResult::kCancel:
        return false;
      case LineEditResult::kGoOn:
        break;
    }
  }
}

int BarLineRoom(std::string_view prompt) {
  // One column is left for the cursor after the last character.
  return std::max(1, kBarColumns - static_cast<int>(prompt.size()) - 1);
}

namespace {

enum class Typed { kNumber, kNotANumber, kTooLarge };

Typed ReadTyped(std::string_view text, double& value) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  std::string plain;
  std::size_t i = begin;
  auto digit = [&](std::size_t k) { return k < end && text[k] >= '0' && text[k] <= '9'; };
  if (i < end && (text[i] == '+' || text[i] == '-')) plain.push_back(text[i++]);
  int digits = 0;
  while (digit(i)) plain.push_back(text[i++]), ++digits;
  if (i < end && (text[i] == '.' || text[i] == ',')) {
    plain.push_back('.');
    ++i;
    while (digit(i)) plain.push_back(text[i++]), ++digits;
  }
  if (digits == 0) return Typed::kNotANumber;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    plain.push_back('e');
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) plain.push_back(text[i++]);
    if (!digit(i)) return Typed::kNotANumber;
    while (digit(i)) plain.push_back(text[i++]);
  }
  if (i != end) return Typed::kNotANumber;
  double v = std::strtod(plain.c_str(), nullptr);
  Real48 r;
  if (!std::isfinite(v) || !Real48::TryFromDouble(v, r)) return Typed::kTooLarge;
  value = r.ToDouble();
  return Typed::kNumber;
}

}  // namespace

bool ParseTypedNumber(std::string_view text, double& value) {
  return ReadTyped(text, value) == Typed::kNumber;
}

bool TypedNumberTooLarge(std::string_view text) {
  double value = 0;
  return ReadTyped(text, value) == Typed::kTooLarge;
}

std::string TypedForm(double value) {
  if (!std::isfinite(value)) return {};
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.11g", value);
  return ShortExponent(buffer);
}

std::string FormatFitted(double value, int width) {
  if (width < 7) width = 7;
  if (value == 0.0) return "0";
  if (!std::isfinite(value)) return "?";
  const double magnitude = std::fabs(value);
  // Plain decimals for numbers from 0.001 on, as many as the width leaves.
  if (magnitude >= 1e-3) {
    std::string whole = Printf("%.*f", 0, value);
    if (static_cast<int>(whole.size()) <= width) {
      int decimals = std::min(8, width - static_cast<int>(whole.size()) - 1);
      if (decimals <= 0) return whole;
      for (; decimals >= 0; --decimals) {
        std::string text = TrimZeros(Printf("%.*f", decimals, value));
        if (static_cast<int>(text.size()) <= width) return text;
      }
    }
  }
  for (int precision = width; precision >= 0; --precision) {
    std::string text = ShortExponent(Printf("%.*e", precision, value));
    std::size_t e = text.find('E');
    text = TrimZeros(text.substr(0, e)) + text.substr(e);
    if (static_cast<int>(text.size()) <= width) return text;
  }
  return ShortExponent(Printf("%.*e", 0, value));
}

std::string FormatSignificant(double value, int digits) {
  if (value == 0.0) return "0";
  if (!std::isfinite(value)) return "?";
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-4 && magnitude < 1e7) {
    int leading = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    int decimals = std::max(0, digits - leading);
    return TrimZeros(Printf("%.*f", decimals, value));
  }
  std::string text = ShortExponent(Printf("%.*e", digits - 1, value));
  std::size_t e = text.find('E');
  return TrimZeros(text.substr(0, e)) + text.substr(e);
}
