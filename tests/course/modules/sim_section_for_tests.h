// The tests' stand-in for the shown section: ShownSimSection(), which the
// table and graph screens ask for the section whose sheet they show, gives
// `section` until it is called with null (back to the frame's own). Defined
// by the section table, so a test opens those screens on a section of its
// own without a visit (RunSimSection).
#pragma once

struct SimSection;

void UseSimSectionForTests(const SimSection* section);
