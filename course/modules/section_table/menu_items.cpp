// The items of a simulation screen's menu bar: choosing among them with
// Left, Right and Enter, and entering the chosen one. The bars themselves
// are drawn by table/bar.cpp.
#include "common/console/console.h"
#include "course/graphics/graphics.h"
#include "course/modules/entries.h"
#include "course/modules/menu_bar_state.h"
#include "course/modules/section_table/section_table.h"
#include "course/modules/sim_section.h"
#include "course/modules/table/bar.h"
#include "course/modules/table/table_screen.h"

namespace {

constexpr char kEnter = 13;
constexpr char kEsc = 27;

}  // namespace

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
  int item = CurrentMenuItem >= 1 && CurrentMenuItem <= kMenuItemCount ? CurrentMenuItem : 1;
  DrawMenuItems(items, item);
  for (;;) {
    char c = ReadKey();
    if (c == 0) {
      auto scan = static_cast<std::uint8_t>(ReadKey());
      int next = item;
      if (scan == Scan::kLeft) next = item == 1 ? kMenuItemCount : item - 1;
      if (scan == Scan::kRight) next = item == kMenuItemCount ? 1 : item + 1;
      if (scan == Scan::kHome) next = 1;
      if (scan == Scan::kEnd) next = kMenuItemCount;
      if (next != item) {
        DrawMenuCaption(items, item, false);
        item = next;
        DrawMenuCaption(items, item, true);
        DrawMenuHelpLine(items, item);
      }
    } else if (c == kEnter) {
      CurrentMenuItem = item;
      key = item == kMenuItemCount ? 'E' : static_cast<char>('0' + item);
      return;
    } else if (c == kEsc) {
      key = 'E';
      return;
    }
  }
}

void EnterMenuItem(std::int16_t ItemNo) {
  if (ItemNo < 1 || ItemNo > kMenuItemCount) return;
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
