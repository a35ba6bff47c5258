// Globals of the course program that the overlaid modules share.
#include "course/modules/entries.h"

bool SimSection2 = false;
std::int16_t StartupFlag0 = 0;
std::int16_t StartupFlag1 = 0;
