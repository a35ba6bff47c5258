/*
 * Section 2's entry: one callback draws its screen, another does nothing.
 */
#include "course/modules/s2/view.h"
#include "course/modules/sections.h"
const SimSection kSimSection2{2, {}, nullptr, [] { DrawSectionScreen(2); }, [] {}, nullptr, 0, 1};
