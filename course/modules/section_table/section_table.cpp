// The seven simulation sections: each visit enters graphics mode, loads the
// section's own sheet, draws its scene and runs the menu bar (Simulazione,
// Tabella, Grafico, ESCI) until ESCI, which leaves in text mode.
#include "course/modules/section_table/section_table.h"

#include "common/console/console.h"
#include "course/graphics/graphics.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "course/modules/s1_coulomb/view.h"
#include "course/modules/s2_field/view.h"
#include "course/modules/s3_capacitor/view.h"
#include "course/modules/s4_cathode_ray/view.h"
#include "course/modules/s5_current/view.h"
#include "course/modules/s6_resistivity/view.h"
#include "course/modules/s7_circuits/view.h"
#include "course/modules/sim_section.h"
#include "course/modules/table/sheet.h"

int CurrentSection = 0;
int CurrentMenuItem = 1;

namespace {

const SimSection* shown_section = nullptr;
// A section that the tests of the table and graph screens show there in
// place of the frame's (tests/course/modules/sim_section_for_tests.h).
const SimSection* stand_in_section = nullptr;
char requested_menu_key = 0;

}  // namespace

const SimSection* FindSimSection(int n) {
  switch (n) {
    case 1:
      return &kSimSection1;
    case 2:
      return &kSimSection2;
    case 3:
      return &kSimSection3;
    case 4:
      return &kSimSection4;
    case 5:
      return &kSimSection5;
    case 6:
      return &kSimSection6;
    case 7:
      return &kSimSection7;
    default:
      return nullptr;
  }
}

void SimRequestMenuItem(char menu_key) {
  requested_menu_key = menu_key;
}

char TakeRequestedMenuItem() {
  char key = requested_menu_key;
  requested_menu_key = 0;
  return key;
}

const SimSection* ShownSimSection() {
  return stand_in_section != nullptr ? stand_in_section : shown_section;
}

void UseSimSectionForTests(const SimSection* section) {
  stand_in_section = section;
}

// A section's visit: graphics mode, the section's own sheet loaded (its
// defaults and titles on the first visit of the run), the scene, and the
// menu bar until ESCI; the sheet is kept for the next visit.
void RunSimSection(std::int16_t n) {
  const SimSection* found = FindSimSection(n);
  if (found == nullptr) return;
  int driver = Detect;
  int mode = 0;
  InitGraph(driver, mode, "");
  if (driver < 0) return;
  const SimSection& section = *found;
  CurrentSection = n;
  CurrentMenuItem = 1;
  requested_menu_key = 0;
  bool first_visit = !SheetSectionVisited(n);
  SheetLoadForSection(n);
  if (first_visit && section.init) section.init();
  shown_section = &section;
  section.draw();
  InitMenuBarTexts();
  if (!section.help_line.empty()) MenuItems[1].HelpLine = section.help_line;
  for (;;) {
    SimulationMenuBar();
    if (MenuKey != '1') break;
    section.run();
  }
  SheetSaveForSection(n);
  shown_section = nullptr;
  requested_menu_key = 0;
  CloseGraph();
  CurrentSection = 0;
}

void RedrawSimulationS1() {
  if (shown_section) shown_section->draw();
}

void RedrawSimulationS2() {
  if (shown_section) shown_section->draw();
}
