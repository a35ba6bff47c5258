// The bars of the table and graph screens, the frame of their panel, typed
// numbers and fitted values.
#include "course/modules/table/bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/console/console.h"
#include "common/types/real48.h"
#include "course/graphics/graphics.h"
#include "course/modules/entries.h"
#include "course/modules/menu_bar_state.h"
#include "course/modules/table/line_edit.h"

namespace {

// Goes back to full-screen coordinates and left/top text, which ShowBarText and ReadBarLine rely
// on when they write after it. The fill stays one pixel inside the screen's edges.
void ClearBar() {
  const int max_x = GetMaxX(), max_y = GetMaxY(), h = BarHeight();
  SetViewPort(0, 0, max_x, max_y, ClipOn);
  SetFillStyle(SolidFill, DarkGray);
  Bar(1, max_y - h + 1, max_x - 1, max_y - 1);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, TopText);
}

// Centres the 8-pixel font in the bottom bar. With a bar of 13 and a GetMaxY of 479 this is 479 -
// 13 + 2 + 1 = 469.
int BarTextY() {
  const int h = BarHeight();
  return GetMaxY() - h + (h - 8) / 2 + 1;
}

// At 8 pixels a character, 78 columns from x = 8 end at pixel 631 of a 640-pixel screen.
constexpr int kBarColumns = 78;

// The exponent of printf's "%e" in its short form: "e-06" becomes "E-6".
std::string ShortExponent(const std::string& text) {
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  // atoi drops the plus sign and the leading zeros, so "e+07" becomes "E7".
  int exponent = std::atoi(text.c_str() + e + 1);
  return mantissa + "E" + std::to_string(exponent);
}

// Trailing zeros of a decimal fraction dropped ("2.500" to "2.5", "3." to "3").
std::string TrimZeros(std::string text) {
  // Without a decimal point the zeros are part of the number: "100" must not become "1".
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

// Each item has a quarter of the bar; its caption stands in the middle.
constexpr int kSlotWidth = 160;

}  // namespace

int BarHeight() {
  // Falls back to 13 pixels while MenuBarHeight holds no positive height.
  return MenuBarHeight > 0 ? MenuBarHeight : 13;
}

void DrawMenuCaption(const MenuItem (&items)[kMenuItemCount + 1], int item, bool chosen) {
  const MenuItem& entry = items[item];
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, TopText);
  int h = BarHeight();
  int width = TextWidth(entry.Caption.view());
  // ItemWord is the caption's x, so DrawMenuItems must have laid out the items before a caption is
  // drawn on its own.
  int x = entry.ItemWord;
  SetFillStyle(SolidFill, chosen ? LightGray : DarkGray);
  Bar(x - 6, 2, x + width + 5, h - 2);
  SetColor(chosen ? Black : White);
  OutTextXY(x, (h - 8) / 2 + 1, entry.Caption.view());
}

void DrawMenuHelpLine(const MenuItem (&items)[kMenuItemCount + 1], int item) {
  int max_x = GetMaxX();
  int max_y = GetMaxY();
  int h = BarHeight();
  SetFillStyle(SolidFill, DarkGray);
  Bar(1, max_y - h + 1, max_x - 1, max_y - 1);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(CenterText, TopText);
  SetColor(White);
  OutTextXY(max_x / 2, max_y - h + (h - 8) / 2 + 1, items[item].HelpLine.view());
  // Left alignment is put back because text drawn later may take x as its left edge.
  SetTextJustify(LeftText, TopText);
}

void DrawMenuItems(MenuItem (&items)[kMenuItemCount + 1], int item) {
  SetTextStyle(DefaultFont, HorizDir, 1);
  for (int i = 1; i <= kMenuItemCount; ++i) {
    int width = TextWidth(items[i].Caption.view());
    // Entries count from 1, and the position is stored for later redraws of single captions. A
    // caption 40 pixels wide in item 2 starts at 160 + (160 - 40) / 2 = 220.
    items[i].ItemWord = static_cast<std::int16_t>((i - 1) * kSlotWidth + (kSlotWidth - width) / 2);
  }
  for (int i = 1; i <= kMenuItemCount; ++i) DrawMenuCaption(items, i, i == item);
  DrawMenuHelpLine(items, item);
}

void DrawMenuItems(int item) {
  DrawMenuItems(MenuItems, item);
}

// A sunken frame just outside the panel: dark above and to the left, light
// below and to the right, as a window of the screen set into the surround.
// An entry (entries.h): the program's menu bar frames the table with it.
void FramePanel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  SetLineStyle(SolidLn, 0, NormWidth);
  // Two rings one pixel apart make the edge. White is drawn after black, so the top right and
  // bottom left corners, which both colours share, end up white.
  for (int d = 1; d <= 2; ++d) {
    SetColor(Black);
    Line(x1 - d, y1 - d, x2 + d, y1 - d);
    Line(x1 - d, y1 - d, x1 - d, y2 + d);
    SetColor(White);
    Line(x1 - d, y2 + d, x2 + d, y2 + d);
    Line(x2 + d, y1 - d, x2 + d, y2 + d);
  }
  SetColor(LightGray);
  Rectangle(x1 - 3, y1 - 3, x2 + 3, y2 + 3);
}

void RestoreBar(int item) {
  // The menu is laid out in screen coordinates, so a viewport left on a part of the screen has to
  // be undone first.
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
  DrawMenuItems(item);
}

void ShowBarText(std::string_view cp437, int color) {
  ClearBar();
  SetColor(color);
  // Text beyond 78 characters is cut off, not wrapped.
  OutTextXY(8, BarTextY(), cp437.substr(0, kBarColumns));
}

bool ReadBarLine(std::string_view prompt, std::string_view initial, int max_length,
                 std::string& line) {
  // A negative max_length is raised to 0 first, because the cast to an unsigned size would make it
  // huge.
  LineEdit edit = LineEditOpen(initial, static_cast<std::size_t>(std::max(0, max_length)));
  for (;;) {
    // The whole line is drawn again before each key, so characters that were deleted leave no
    // trace. On return the prompt is still on the bar; RestoreBar brings the menu back.
    ClearBar();
    SetColor(Yellow);
    OutTextXY(8, BarTextY(), prompt);
    DrawLineEdit(8 + TextWidth(prompt), BarTextY(), edit, White, DarkGray);
    switch (LineEditKey(edit, LineEditReadKey())) {
      case LineEditResult::kAccept:
        // The caller's line is written only on acceptance, so a cancel leaves it as it was.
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

// Copies the text into a form strtod reads, turning a decimal comma into a point, and checks the
// grammar on the way. The value is written only when the result is kNumber.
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
  // Digits on either side of the point will do: "5." and ",5" pass, while "-" and "." are refused.
  if (digits == 0) return Typed::kNotANumber;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    plain.push_back('e');
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) plain.push_back(text[i++]);
    // An exponent mark needs at least one digit after it, so "3e" and "3e-" are not numbers.
    if (!digit(i)) return Typed::kNotANumber;
    while (digit(i)) plain.push_back(text[i++]);
  }
  // Anything left over, such as a unit or a second comma, refuses the whole text.
  if (i != end) return Typed::kNotANumber;
  double v = std::strtod(plain.c_str(), nullptr);
  Real48 r;
  // Well-formed text can still fail here: "1e999" becomes infinite in strtod, and Real48 may
  // refuse a finite double.
  if (!std::isfinite(v) || !Real48::TryFromDouble(v, r)) return Typed::kTooLarge;
  // The value makes the round trip through Real48, so the caller gets the number as that type
  // holds it, not the double that was parsed.
  value = r.ToDouble();
  return Typed::kNumber;
}

}  // namespace

bool ParseTypedNumber(std::string_view text, double& value) {
  return ReadTyped(text, value) == Typed::kNumber;
}

bool TypedNumberTooLarge(std::string_view text) {
  double value = 0;
  // The parsed value is dropped. False covers both a good number and text that is no number, so
  // ParseTypedNumber is needed to tell those apart.
  return ReadTyped(text, value) == Typed::kTooLarge;
}

std::string TypedForm(double value) {
  if (!std::isfinite(value)) return {};
  char buffer[40];
  // %g drops trailing zeros itself and changes to an exponent for very small or large values:
  // 0.0000025 comes out as "2.5e-06" and is returned as "2.5E-6".
  std::snprintf(buffer, sizeof buffer, "%.11g", value);
  return ShortExponent(buffer);
}

std::string FormatFitted(double value, int width) {
  // Seven columns hold the longest one-digit exponent form of a double, such as "-1E-100".
  if (width < 7) width = 7;
  if (value == 0.0) return "0";
  if (!std::isfinite(value)) return "?";
  const double magnitude = std::fabs(value);
  // Plain decimals for numbers from 0.001 on, as many as the width leaves.
  if (magnitude >= 1e-3) {
    std::string whole = Printf("%.*f", 0, value);
    if (static_cast<int>(whole.size()) <= width) {
      // One column goes to the point. At width 7, 3.14159265 has the whole part "3", which leaves
      // 7 - 1 - 1 = 5 decimals and gives "3.14159".
      int decimals = std::min(8, width - static_cast<int>(whole.size()) - 1);
      if (decimals <= 0) return whole;
      for (; decimals >= 0; --decimals) {
        std::string text = TrimZeros(Printf("%.*f", decimals, value));
        if (static_cast<int>(text.size()) <= width) return text;
      }
    }
  }
  // Digits are given up one at a time until the text fits. At width 7, 0.000123456789 fails as
  // "1.235E-4" with 8 characters and fits as "1.23E-4".
  for (int precision = width; precision >= 0; --precision) {
    std::string text = ShortExponent(Printf("%.*e", precision, value));
    std::size_t e = text.find('E');
    // Only the mantissa is trimmed, as the zero of an exponent like "E10" counts.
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
    // Counts the digits before the point, and is zero or negative below 0.1. For 0.0123 it is -1,
    // so four digits need 4 + 1 = 5 decimals: "0.01230", trimmed to "0.0123".
    int leading = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    // Whole digits are kept even beyond the number asked for: 123456 at four digits stays
    // "123456".
    int decimals = std::max(0, digits - leading);
    return TrimZeros(Printf("%.*f", decimals, value));
  }
  // The digit before the point is significant too, hence one decimal fewer than digits.
  std::string text = ShortExponent(Printf("%.*e", digits - 1, value));
  std::size_t e = text.find('E');
  return TrimZeros(text.substr(0, e)) + text.substr(e);
}
