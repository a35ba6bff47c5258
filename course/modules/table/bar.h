// What the table and graph screens share: the two bars (the menu bar's
// captions at the top, an item's help line, a message or a typed input line
// at the bottom) and the frame of the panel between them, the numbers as
// the student types them (a point or a comma, an exponent with its sign),
// and values written to fit a narrow field.
#pragma once

#include <string>
#include <string_view>

#include "course/modules/menu_bar_state.h"

// The height of each bar in pixels: MenuBarHeight once the menu bar has
// measured it, 13 before.
int BarHeight();

// The captions of `items` in the top bar, `item` highlighted, and its help
// line in the bottom bar. Each caption stands in the middle of its quarter
// of the bar; its place is kept in the item's free word (ItemWord).
void DrawMenuItems(MenuItem (&items)[kMenuItemCount + 1], int item);
// The same for the menu bar's own items (MenuItems).
void DrawMenuItems(int item);
// One caption again, highlighted or not, where DrawMenuItems placed it.
void DrawMenuCaption(const MenuItem (&items)[kMenuItemCount + 1], int item, bool chosen);
// The help line of `item` alone in the bottom bar.
void DrawMenuHelpLine(const MenuItem (&items)[kMenuItemCount + 1], int item);

// The help line of menu item `item` back in the bottom bar (with the top
// bar's captions, the item highlighted).
void RestoreBar(int item);
// A message in the bottom bar in place of the help line (code page 437,
// cut at the bar's width).
void ShowBarText(std::string_view cp437, int color);
// A line typed in the bottom bar after `prompt`, opening with `initial`
// selected (line_edit.h): printable characters up to `max_length`,
// Backspace, Canc, Left/Right, Home/End; Enter accepts (true) and gives
// the line, Esc cancels (false, `line` untouched).
bool ReadBarLine(std::string_view prompt, std::string_view initial, int max_length,
                 std::string& line);
// The characters a line typed after `prompt` can show in the bottom bar.
int BarLineRoom(std::string_view prompt);

// A number as typed: blanks around it, an optional sign, digits with at most
// one decimal point or comma, an optional exponent (E or e, an optional
// sign, digits). False for anything else or beyond the range of the cells'
// numbers.
bool ParseTypedNumber(std::string_view text, double& value);
// A number written as ParseTypedNumber takes it, but beyond that range.
bool TypedNumberTooLarge(std::string_view text);

// `value` as the student could type it back into a cell, a formula or a
// box: up to 11 significant digits, a point, an exponent as "1.5E-6".
std::string TypedForm(double value);

// `value` in at most `width` characters (at least 7): plain decimals when
// they fit with enough significant digits, else the exponent form "1.2346E-6".
std::string FormatFitted(double value, int width);
// `value` to `digits` significant digits, exponent form outside 1E-4..1E7.
std::string FormatSignificant(double value, int digits);
