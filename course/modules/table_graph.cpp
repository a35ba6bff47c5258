// The table and graph screens of a simulation section as they stand until
// the simulations fill them: each one says what it will hold, and hands
// back to the simulation on a key.
#include "common/console.h"
#include "common/cp437_literal.h"
#include "course/graph/graph.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "course/modules/sections.h"

using namespace cp437_literal;

void DrawPanelScreen() {
  int max_x = GetMaxX();
  int max_y = GetMaxY();
  SetFillStyle(SolidFill, DarkGray);
  Bar(0, 0, max_x, max_y);
  SetFillStyle(SolidFill, Black);
  Bar(10, 30, max_x - 10, max_y - 50);
  FramePanel(10, 30, static_cast<std::int16_t>(max_x - 10), static_cast<std::int16_t>(max_y - 50));
}

void ShowTableScreen() {
  CenteredText(50, Yellow, 2, "Tabella dei dati");
  CenteredText(100, White, 1, "Qui la simulazione raccoglierà i suoi dati in una tabella"_cp437);
  CenteredText(118, White, 1, "di celle: le colonne da A a K, le righe da 0 a 15.");
  CenteredText(148, LightCyan, 1, "In una cella potrai scrivere una formula, per esempio A1=2*3,");
  CenteredText(166, LightCyan, 1, "e il risultato comparirà nella cella indicata.");
  CenteredText(208, LightGray, 1, "T: prendi i dati della simulazione");
  CenteredText(226, LightGray, 1, "un altro tasto: torna alla simulazione");
}

void TableKeyT() {
  int max_x = GetMaxX();
  SetFillStyle(SolidFill, Black);
  Bar(20, 200, max_x - 20, 240);
  CenteredText(208, Yellow, 1, "I dati della simulazione entreranno qui, riga per riga.");
  CenteredText(226, LightGray, 1, "Premi un tasto per tornare alla simulazione.");
  WaitKeyPress();
}

void BeginGraphScreen() {
  ClearDevice();
  DrawPanelScreen();
}

void OpenGraphScreen() {
  int max_x = GetMaxX();
  int max_y = GetMaxY();
  // Axes with a few marks, where the points and the curves will stand.
  int x0 = 70, y0 = max_y - 90, x1 = max_x - 40, y1 = 90;
  SetColor(LightGray);
  Line(x0, y0, x1, y0);
  Line(x0, y0, x0, y1);
  for (int x = x0 + 50; x <= x1; x += 50) Line(x, y0, x, y0 + 4);
  for (int y = y0 - 50; y >= y1; y -= 50) Line(x0 - 4, y, x0, y);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(x1 - 8, y0 + 10, "x");
  OutTextXY(x0 - 20, y1, "y");
  CenteredText(50, Yellow, 2, "Grafico");
  CenteredText(150, White, 1, "Qui i dati della tabella compariranno come punti,");
  CenteredText(168, White, 1,
               "insieme alle funzioni di x che scriverai, per esempio sin(x)*2+x^2.");
  CenteredText(210, LightGray, 1, "Premi un tasto per tornare alla simulazione.");
}

void RunGraphScreen() {
  WaitKeyPress();
}
