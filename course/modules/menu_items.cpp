// The items of a simulation screen's menu bar: choosing among them with
// Left, Right and Enter, showing the chosen item's help line, and the frame
// of the table screen's panel.
#include "common/console/console.h"
#include "course/graphics/graphics.h"
#include "course/modules/entries.h"
#include "course/modules/menu_bar_state.h"
#include "course/modules/sections.h"
#include "course/modules/sim_section.h"
#include "course/modules/table/table_screen.h"

namespace {

constexpr char kEnter = 13;
constexpr char kEsc = 27;
constexpr int kItemCount = 4;
// Each item has a quarter of the bar; its caption stands in the middle.
constexpr int kSlotWidth = 160;

int BarHeight() {
  return MenuBarHeight > 0 ? MenuBarHeight : 13;
}

using ItemTable = MenuItem[5];

void DrawCaption(const ItemTable& items, int item, bool chosen) {
  const MenuItem& entry = items[item];
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, TopText);
  int h = BarHeight();
  int width = TextWidth(entry.Caption.view());
  int x = entry.ItemWord;
  SetFillStyle(SolidFill, chosen ? LightGray : DarkGray);
  Bar(x - 6, 2, x + width + 5, h - 2);
  SetColor(chosen ? Black : White);
  OutTextXY(x, (h - 8) / 2 + 1, entry.Caption.view());
}

void DrawHelpLine(const ItemTable& items, int item) {
  int max_x = GetMaxX();
  int max_y = GetMaxY();
  int h = BarHeight();
  SetFillStyle(SolidFill, DarkGray);
  Bar(1, max_y - h + 1, max_x - 1, max_y - 1);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(CenterText, TopText);
  SetColor(White);
  OutTextXY(max_x / 2, max_y - h + (h - 8) / 2 + 1, items[item].HelpLine.view());
  SetTextJustify(LeftText, TopText);
}

void DrawItems(ItemTable& items, int item) {
  // The caption's place is kept in the item's free word.
  SetTextStyle(DefaultFont, HorizDir, 1);
  for (int i = 1; i <= kItemCount; ++i) {
    int width = TextWidth(items[i].Caption.view());
    items[i].ItemWord = static_cast<std::int16_t>((i - 1) * kSlotWidth + (kSlotWidth - width) / 2);
  }
  for (int i = 1; i <= kItemCount; ++i) DrawCaption(items, i, i == item);
  DrawHelpLine(items, item);
}

}  // namespace

void DrawMenuItems(int item) {
  DrawItems(MenuItems, item);
}

// The menu bar calls this with two leading zeros; the bar has a single
// layout, so they select nothing. Left and Right move over the items, Enter
// chooses ("1" to "3", "E" for ESCI), Esc leaves with "E". A choice that
// the section's own keys asked for (S2's T: the table) is taken at once.
void ChooseMenuItem(std::int16_t a, std::int16_t b, MenuItem (&items)[5], char& key) {
  (void)a;
  (void)b;
  if (char requested = TakeRequestedMenuItem()) {
    key = requested;
    return;
  }
  int item = CurrentMenuItem >= 1 && CurrentMenuItem <= kItemCount ? CurrentMenuItem : 1;
  DrawItems(items, item);
  for (;;) {
    char c = ReadKey();
    if (c == 0) {
      auto scan = static_cast<std::uint8_t>(ReadKey());
      int next = item;
      if (scan == Scan::kLeft) next = item == 1 ? kItemCount : item - 1;
      if (scan == Scan::kRight) next = item == kItemCount ? 1 : item + 1;
      if (scan == Scan::kHome) next = 1;
      if (scan == Scan::kEnd) next = kItemCount;
      if (next != item) {
        DrawCaption(items, item, false);
        item = next;
        DrawCaption(items, item, true);
        DrawHelpLine(items, item);
      }
    } else if (c == kEnter) {
      CurrentMenuItem = item;
      key = item == kItemCount ? 'E' : static_cast<char>('0' + item);
      return;
    } else if (c == kEsc) {
      key = 'E';
      return;
    }
  }
}

void EnterMenuItem(std::int16_t ItemNo) {
  if (ItemNo < 1 || ItemNo > kItemCount) return;
  int max_x = GetMaxX();
  int h = BarHeight();
  SetFillStyle(SolidFill, DarkGray);
  Bar(0, 0, max_x, h);
  SetColor(LightGray);
  Rectangle(0, 0, max_x, h);
  DrawMenuItems(ItemNo);
  // The table's keys run here, between ShowTableScreen and the key that the
  // menu bar reads itself; the graph runs its keys in RunGraphScreen.
  if (ItemNo == 2) RunTableKeys();
}

// A sunken frame just outside the panel: dark above and to the left, light
// below and to the right, as a window of the screen set into the surround.
void FramePanel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  SetLineStyle(SolidLn, 0, NormWidth);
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
