// The menu bar's item table and the globals around it, which the course
// program's menu bar (course/menubar) and the overlaid modules both use:
// the program defines them, the overlay's ChooseMenuItem and the table and
// graph screens read and write them. Neither side includes the other's
// headers for these; both include this one.
#pragma once

#include <cstdint>

#include "common/types/short_string.h"

struct MenuItem {
  ShortString<15> Caption;
  std::int16_t ItemWord;  // free for ChooseMenuItem
  ShortString<80> HelpLine;
};

// Items 1 to 4; index 0 is unused so that the numbers read as in the bar.
inline constexpr int kMenuItemCount = 4;
extern MenuItem MenuItems[kMenuItemCount + 1];
extern char MenuKey;
extern std::int16_t MenuBarHeight;
extern bool TableShown;
extern std::int16_t TableParam1, TableParam2, TableParam3, TableParam4;
