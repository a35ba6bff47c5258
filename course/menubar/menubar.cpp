// The menu bar of a simulation screen.
//
// Each pass draws the two dark grey bars (top and bottom, the height of an
// "M" plus 5 in the default font) and the light grey border, lets the
// overlaid ChooseMenuItem take the student's choice into MenuKey, and runs
// the table screen ("2") or the graph screen ("3"); after either, the
// simulation is redrawn and the next pass draws the bars again over it.
// Any other choice ends the menu bar with the choice left in MenuKey.
#include "course/menubar/menubar.h"

#include "common/console/console.h"
#include "course/graphics/graphics.h"
#include "course/modules/entries.h"

MenuItem MenuItems[5];
char MenuKey = ' ';
std::int16_t MenuBarHeight = 0;
bool TableShown = false;
std::int16_t TableParam1 = 0, TableParam2 = 0, TableParam3 = 0, TableParam4 = 0;

namespace {

// "<" and the corner 217 picture the Enter key; 27, 24, 24, 26 are the
// arrows left, up, up, right.
constexpr const char* kSimulationHelpS1 =
    "Start/Reset: <\xD9  Pesi: F1   Cariche: F2   Zoom:+/-   Orizzont.: F5   ESC: Menu";
constexpr const char* kSimulationHelpS2 =
    "Start/Reset: <\xD9  Pesi: F1  Cariche seleziona/valori: F2  Tabella: T  ESC: Menu";
constexpr const char* kTableHelp =
    "Start: <\xD9      Naviga: \x1B\x18\x18\x1A     Invio: Scrivi     Canc: Cancella     Esc: Menu";
constexpr const char* kGraphHelp =
    "F1: Finestra   F2: Cursore/Dati   F3: Funzioni   Canc: Cancella     ESC: Menu";

void RedrawSimulation() {
  if (SimSection2) {
    RedrawSimulationS2();
  } else {
    RedrawSimulationS1();
  }
}

void BlackScreen() {
  SetFillStyle(SolidFill, Black);
  Bar(0, 0, GetMaxX(), GetMaxY());
}

void TableScreen() {
  const int max_x = GetMaxX(), max_y = GetMaxY();
  ClearDevice();
  bool section2 = SimSection2;
  SimSection2 = false;
  SetFillStyle(SolidFill, DarkGray);
  Bar(0, 0, max_x, max_y);
  SetFillStyle(SolidFill, Black);
  Bar(10, 30, max_x - 10, max_y - 50);
  FramePanel(10, 30, static_cast<std::int16_t>(max_x - 10), static_cast<std::int16_t>(max_y - 50));
  SetColor(Black);
  Rectangle(10, 30, max_x - 10, max_y - 50);
  TableParam1 = 50;
  TableParam2 = 60;
  TableParam3 = 15;
  TableParam4 = 9;
  ShowTableScreen();
  EnterMenuItem(2);
  // Only "T" does something more; any other key, also the 0 that starts an
  // extended key (whose scan code stays for the next read), closes the table.
  char key = ReadKey();
  if (key == 'T' || key == 't') TableKeyT();
  BlackScreen();
  SimSection2 = section2;
  RedrawSimulation();
  TableShown = true;
}

void GraphScreen() {
  BeginGraphScreen();
  MenuKey = 'E';
  OpenGraphScreen();
  EnterMenuItem(3);
  RunGraphScreen();
  BlackScreen();
  RedrawSimulation();
}

}  // namespace

void InitMenuBarTexts() {
  MenuItems[1].Caption = "Simulazione";
  MenuItems[1].HelpLine = SimSection2 ? kSimulationHelpS2 : kSimulationHelpS1;
  MenuItems[2].Caption = "Tabella";
  MenuItems[2].HelpLine = kTableHelp;
  MenuItems[3].Caption = "Grafico";
  MenuItems[3].HelpLine = kGraphHelp;
  MenuItems[4].Caption = "ESCI";
  MenuItems[4].HelpLine = "";
}

void SimulationMenuBar() {
  for (;;) {
    MenuKey = ' ';
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetColor(LightGray);
    MenuBarHeight = static_cast<std::int16_t>(TextWidth("M") + 5);
    const int h = MenuBarHeight, max_x = GetMaxX(), max_y = GetMaxY();
    SetFillStyle(SolidFill, DarkGray);
    Bar(0, 0, max_x, h);
    Rectangle(0, 0, max_x, h);
    Bar(0, max_y - h, max_x, max_y);
    Rectangle(0, 0, max_x, max_y);
    ChooseMenuItem(0, 0, MenuItems, MenuKey);
    if (MenuKey == '2') {
      TableScreen();
    } else if (MenuKey == '3') {
      GraphScreen();
    } else {
      return;
    }
  }
}
