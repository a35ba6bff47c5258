// The menu bar of a simulation screen: the four items "Simulazione",
// "Tabella", "Grafico" and "ESCI" in a dark grey bar at the top, the help
// line of an item in a bar at the bottom, and the loop that opens the table
// and graph screens and hands back to the simulation.
#pragma once

#include <cstdint>

#include "common/types/short_string.h"

struct MenuItem {
  ShortString<15> Caption;
  std::int16_t ItemWord;  // free for ChooseMenuItem
  ShortString<80> HelpLine;
};

// Items 1 to 4; index 0 is unused so that the numbers read as in the bar.
extern MenuItem MenuItems[5];
extern char MenuKey;
extern std::int16_t MenuBarHeight;
extern bool TableShown;
extern std::int16_t TableParam1, TableParam2, TableParam3, TableParam4;

void InitMenuBarTexts();
void SimulationMenuBar();
