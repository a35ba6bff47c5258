// The parameter panel of a simulation: the rows of values the student
// chooses with Up/Down, steps with Right/Left, +/-, PgUp/PgDn and types in
// the box that a row's function key opens; and the key panel under the
// scene.
//
// A section describes its rows as data: one SimRow a row (its SimParam,
// the double its value lives in, its function key), with a small hook only
// where a row is more than a number in range (a list of insulators to go
// round, a value worked out from others, a line of its own). The rows shown
// together are one constexpr table; a section with modes keeps a table a
// mode, and its SimParamPanel's rows() returns the one in use. The kit then
// does the rest the same way in every section: SimPanelKey takes the keys,
// SimDrawRows writes the rows with the chosen one marked, and a row that
// cannot change now leaves its reason in the section's SimNote.
//
// Rows and key lines stand where a SimPlace puts them: each on a text row
// of its own (SimOnRows, so that a terminal shows every line whole), or at
// pixels a fixed distance apart (SimAtPixels) for a panel laid out by
// pixels.
#pragma once

#include <string>
#include <string_view>

#include "common/types/pc_key_codes.h"
#include "course/modules/simkit/kit.h"

// A line of the message line that stays while the scene is drawn again,
// until the section clears it (an empty text shows nothing).
struct SimNote {
  std::string text;
  int color = kSimNoteColor;
};
void SimSetNote(SimNote& note, std::string text, int color);
// The note on the message line, when there is one.
void SimShowNote(const SimNote& note);

// Function key n (1 to 10) as SimWaitKey returns it: F1 is SimFKey(1).
constexpr int SimFKey(int n) {
  return kSimExtended + Scan::kF1 + n - 1;
}

// One row of the panel. Without hooks it is a number: its line is
// SimParamText(*param, *value), a stepping key moves *value by SimStep and
// its key opens SimInputBox on it. Each hook, where set, replaces one of
// those for a row that needs it.
struct SimRow {
  const SimParam* param = nullptr;  // null where param_now gives it, or for a list (step)
  double* value = nullptr;          // null where get gives it
  int key = 0;                      // its function key (SimFKey), 0 for none
  // The parameter when it depends on the set-up (a step of one time unit).
  SimParam (*param_now)() = nullptr;
  // A value worked out from others (the charge in a time) or kept in
  // different places by mode: read by get, written by set. A value that
  // lives in *value but must be taken through a function has set alone.
  double (*get)() = nullptr;
  void (*set)(double value) = nullptr;
  // The row's line, where it is not SimParamText.
  std::string (*text)() = nullptr;
  // A row that is a list (a material, an insulator): what a stepping key
  // does, and what its function key does instead of opening a box.
  void (*step)(int steps) = nullptr;
  void (*open)() = nullptr;
  // Why the row cannot change now, or empty: a locked row is neither
  // stepped nor opened, and the reason becomes the panel's note.
  std::string_view (*locked)() = nullptr;
  // Pixels left free under the row (SimAtPixels only) for a line that the
  // section writes there.
  int below_px = 0;
};

// The rows shown together.
struct SimRows {
  const SimRow* rows;
  int count;
};
template <int N>
constexpr SimRows SimRowsOf(const SimRow (&rows)[N]) {
  return {rows, N};
}

// The section's panel: its rows now, where the chosen row's index lives
// (the section's, kept for the whole run), its scene (drawn before a box
// opens over it) and what must happen around a change.
struct SimParamPanel {
  SimRows (*rows)();
  int* selected;
  void (*draw)();
  void (*before)() = nullptr;  // before a row changes (a moving charge goes back)
  void (*after)() = nullptr;   // after a row's step or box (a value that follows it)
  SimNote* note = nullptr;     // where a locked row's reason goes
};

// What SimPanelKey did with a key.
enum class SimPanelDone : unsigned char {
  kNone,     // not a key of the panel
  kChosen,   // Up or Down chose another row
  kChanged,  // a row was stepped, or its key was pressed (its box opened)
  kLocked,   // the row is locked: nothing changed, the note says why
};
// Up/Down choose the row above or below (round the ends); a stepping key
// (SimStepKey) steps the chosen row; a row's function key chooses it and
// opens its box. Any other key is left to the section.
SimPanelDone SimPanelKey(const SimParamPanel& panel, int key);
// Chooses the row that the function key opens, when it is shown.
void SimChooseKey(const SimParamPanel& panel, int key);
// The chosen row, or null when none is shown.
const SimRow* SimChosenRow(const SimParamPanel& panel);

// Where lines stand: line i at SimRowY(first + i) when pitch_px is 0, else
// at the pixel y first + i × pitch_px (plus the rows' below_px).
struct SimPlace {
  int x;
  int first;
  int pitch_px;
};
constexpr SimPlace SimOnRows(int x, int first_row) {
  return {x, first_row, 0};
}
constexpr SimPlace SimAtPixels(int x, int y, int pitch_px) {
  return {x, y, pitch_px};
}

// The rows as SimChoiceLine writes them (the chosen one marked, the others
// in White); returns where a next row would stand: its text row, or its y.
int SimDrawRows(const SimParamPanel& panel, SimPlace place);
// The key panel across the screen: a framed panel from y1 to y2 and the
// lines "R: Registra" in LightGray where `place` puts them.
void SimKeyPanel(int y1, int y2, SimPlace place, const std::string_view* lines, int count);
