// The frame of the simulation sections: the table of the seven sections by
// number, a section's visit (RunSimSection, in entries.h) and the choice
// among the menu bar's items. It sits on everything else in the overlay;
// nothing below it includes this header.
#pragma once

struct SimSection;

// The item of the top bar that ChooseMenuItem starts from (1 to 4).
extern int CurrentMenuItem;

// The section with this number (1 to 7), or null for any other number.
const SimSection* FindSimSection(int n);

// The request that a section's own keys left for the bar
// (SimRequestMenuItem), taken once; 0 when there is none.
char TakeRequestedMenuItem();
