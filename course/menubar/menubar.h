// The menu bar of a simulation screen: the four items "Simulazione",
// "Tabella", "Grafico" and "ESCI" in a dark grey bar at the top, the help
// line of an item in a bar at the bottom, and the loop that opens the table
// and graph screens and hands back to the simulation.
#pragma once

#include "course/modules/menu_bar_state.h"

// The captions and help lines of the four items, the first one's for the
// simulation that SimSection2 names.
void InitMenuBarTexts();
// The bar's passes until the student chooses neither Tabella nor Grafico;
// the choice is left in MenuKey.
void SimulationMenuBar();
