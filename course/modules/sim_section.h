// One simulation section as the frame of the overlay sees it: what the
// section does on each of the menu bar's items. Each simulation defines one
// SimSection (in its own folder) and the frame (RunSimSection, in
// section_table/) looks it up by number. Below the struct: what the frame
// tells the sections and the table and graph screens, which sit under it
// and so cannot include its own header.
//
// The frame's order of calls for a section n:
//   first visit of the run: init() once, then the sheet gets its titles;
//   every visit: draw() before the menu bar's first pass;
//   item "Simulazione": run(), which returns on ESC with the scene drawn;
//   after the table and graph screens: draw() (RedrawSimulationS1/S2);
//   Enter on row 0 of the table: experiment(first_row, rows), which fills
//   the rows after the recorded ones (or, once the student agreed, all).
// The section's own state (its parameters, its model) lives in its own
// file-level variables for the whole run, so a second visit finds it as the
// student left it.
#pragma once

#include <cstdint>
#include <string_view>

struct SimSection {
  int number;  // 1 to 7
  // The help line of the item "Simulazione" in code page 437, at most 80
  // characters; empty keeps the line that InitMenuBarTexts set (S1, S2).
  std::string_view help_line;
  // Once per run, before anything else: defaults of the parameters and the
  // titles of the sheet's columns (SheetSetTitle).
  void (*init)();
  // The whole scene between the two bars, from the state as it is; draws
  // no bar. Must not change the state.
  void (*draw)();
  // The simulation's own keys until ESC; the scene stays drawn on return.
  void (*run)();
  // The experiment: at most `rows` rows of the sheet from `first_row` on
  // filled with a sweep of the main parameter in round steps
  // (SimRoundSweep, SheetSetNumber), leaving the student's parameters as
  // they were and the rows outside untouched. May be null (the table then
  // says there is none).
  void (*experiment)(int first_row, int rows);
  // The columns that the graph plots by default (0 = A).
  int graph_x_column;
  int graph_y_column;
};

// A choice of the menu bar made from the section's own keys (S2's T opens
// the table): once run() has returned, the bar's next ChooseMenuItem takes
// `menu_key` ('2' Tabella, '3' Grafico) as if the student had chosen it,
// without waiting for a key.
void SimRequestMenuItem(char menu_key);

// The section that RunSimSection shows (1 to 7), 0 outside a section.
extern int CurrentSection;

// The section whose screen is shown (between RunSimSection's start and
// end), or null outside a section: the one whose table and graph the table
// and graph screens show.
const SimSection* ShownSimSection();
