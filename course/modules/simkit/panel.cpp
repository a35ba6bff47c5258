// The parameter panel: choosing, stepping and typing a row, drawing the
// rows and the key panel (see panel.h).
#include "course/modules/simkit/panel.h"

#include <algorithm>

#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"

namespace {

// param_now wins over param when both are set. A list row may leave both null, so it needs its own
// step, open and text hooks; without them this would dereference a null pointer.
SimParam ParamOf(const SimRow& row) {
  return row.param_now ? row.param_now() : *row.param;
}

double ValueOf(const SimRow& row) {
  return row.get ? row.get() : *row.value;
}

// The set hook takes precedence even when value is not null, so a row can be read straight from
// its double and still be written through a function.
void SetValue(const SimRow& row, double value) {
  if (row.set)
    row.set(value);
  else
    *row.value = value;
}

void Step(const SimRow& row, int steps) {
  if (row.step)
    row.step(steps);
  else
    SetValue(row, SimStep(ParamOf(row), ValueOf(row), steps));
}

// The box opens over the scene as it stands with the row chosen.
void Open(const SimParamPanel& panel, const SimRow& row) {
  // A row with its own open hook skips the redraw and the input box, so the hook does all its own
  // drawing.
  if (row.open) {
    row.open();
    return;
  }
  // SimPanelKey has already moved the selection, so this redraw puts the marker on the right row
  // before the box covers the scene.
  panel.draw();
  // The box edits a local copy, so Esc changes nothing and a set hook runs only for an accepted
  // number.
  double value = ValueOf(row);
  if (SimInputBox(ParamOf(row), value)) SetValue(row, value);
}

// False, with the reason in the note, for a row that cannot change now.
bool Free(const SimParamPanel& panel, const SimRow& row) {
  if (!row.locked) return true;
  const std::string_view reason = row.locked();
  if (reason.empty()) return true;
  if (panel.note) SimSetNote(*panel.note, std::string(reason), kSimNoteColor);
  return false;
}

int LineY(const SimPlace& place, int i, int pixels_below) {
  if (place.pitch_px == 0) return SimRowY(place.first + i);
  return place.first + place.pitch_px * i + pixels_below;
}

}  // namespace

void SimSetNote(SimNote& note, std::string text, int color) {
  note.text = std::move(text);
  note.color = color;
}

void SimShowNote(const SimNote& note) {
  if (!note.text.empty()) SimMessage(note.text, note.color);
}

const SimRow* SimChosenRow(const SimParamPanel& panel) {
  const SimRows rows = panel.rows();
  if (rows.count <= 0) return nullptr;
  // The index is clamped for this lookup but not written back, since the table in use can be
  // shorter than the one it was chosen in.
  return &rows.rows[std::clamp(*panel.selected, 0, rows.count - 1)];
}

void SimChooseKey(const SimParamPanel& panel, int key) {
  const SimRows rows = panel.rows();
  for (int i = 0; i < rows.count; ++i)
    if (rows.rows[i].key == key) *panel.selected = i;
}

SimPanelDone SimPanelKey(const SimParamPanel& panel, int key) {
  const SimRows rows = panel.rows();
  if (rows.count <= 0) return SimPanelDone::kNone;
  int& selected = *panel.selected;
  if (key == kSimExtended + Scan::kUp) {
    // Adding the count before the remainder keeps the index from going negative: with 5 rows, Up
    // from row 0 gives 4 % 5 = 4, the last row.
    selected = (selected + rows.count - 1) % rows.count;
    return SimPanelDone::kChosen;
  }
  if (key == kSimExtended + Scan::kDown) {
    selected = (selected + 1) % rows.count;
    return SimPanelDone::kChosen;
  }
  if (const int steps = SimStepKey(key); steps != 0) {
    const SimRow& row = *SimChosenRow(panel);
    // The lock is tested before the before hook, so a refused key has no side effect beyond the
    // note.
    if (!Free(panel, row)) return SimPanelDone::kLocked;
    if (panel.before) panel.before();
    Step(row, steps);
    if (panel.after) panel.after();
    return SimPanelDone::kChanged;
  }
  for (int i = 0; i < rows.count; ++i) {
    const SimRow& row = rows.rows[i];
    // Rows without a function key hold 0 and must not match a key of 0.
    if (row.key == 0 || row.key != key) continue;
    if (!Free(panel, row)) return SimPanelDone::kLocked;
    if (panel.before) panel.before();
    selected = i;
    Open(panel, row);
    if (panel.after) panel.after();
    return SimPanelDone::kChanged;
  }
  return SimPanelDone::kNone;
}

int SimDrawRows(const SimParamPanel& panel, SimPlace place) {
  const SimRows rows = panel.rows();
  int below = 0;
  for (int i = 0; i < rows.count; ++i) {
    const SimRow& row = rows.rows[i];
    const std::string text = row.text ? row.text() : SimParamText(ParamOf(row), ValueOf(row));
    SimChoiceLine(place.x, LineY(place, i, below), i == *panel.selected, text, White);
    // The space is added after the row is written, so it moves only the rows that follow.
    below += row.below_px;
  }
  return place.pitch_px == 0 ? place.first + rows.count : LineY(place, rows.count, below);
}

void SimKeyPanel(int y1, int y2, SimPlace place, const std::string_view* lines, int count) {
  SimPanel(8, y1, 632, y2);
  for (int i = 0; i < count; ++i) SimText(place.x, LineY(place, i, 0), LightGray, lines[i]);
}
