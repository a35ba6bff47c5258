// What the simulation sections share inside the overlay: the section being
// shown, its screen, and the drawing of the menu bar's items.
#pragma once

#include <cstdint>
#include <string_view>

// The section that RunSimSection shows (1 to 7), 0 outside a section.
extern int CurrentSection;
// The item of the top bar that ChooseMenuItem starts from (1 to 4).
extern int CurrentMenuItem;

// The captions of the top bar with `item` highlighted, and its help line in
// the bottom bar.
void DrawMenuItems(int item);

// Centred text in the default font at magnification `size`.
void CenteredText(int y, int color, int size, std::string_view cp437);
// A dark grey screen with a black panel inset as the table screen has it.
void DrawPanelScreen();
