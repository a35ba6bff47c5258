// The simulation kit: what every simulation's view is built from, so that
// the seven screens behave alike. (Numbers are read and written by
// readout.h; the constants are in physics.h; the frame is sim_section.h.)
//
// HOW TO BUILD A SIMULATION ON THE KIT (S6, in course/modules/s6_resistivity/, is the
// worked example; copy its shape):
//
// 1. model.h / model.cpp: the physics as plain functions over SI values,
//    no screen, no globals of the view; tests in
//    tests/course/modules/sN_topic/model_test.cpp as a table of closed-form cases
//    with the final test's own problems and numbers.
//
// 2. view.cpp: the section's state as file-level variables (they live for
//    the whole run, so a second visit finds them as the student left
//    them), and one `const SimSection kSimSectionN` (sim_section.h), declared
//    `extern` in sN_topic/view.h; section_table/section_table.cpp includes that header and returns
//    it from FindSimSection (`case N: return &kSimSectionN;`). Its fields:
//      init()  the defaults of the parameters, and the sheet's titles
//              (SheetSetTitle(column, "V [V]"), "symbol [unit]", CP437);
//      draw()  the whole scene between the bars from the state: clear the
//              scene with SimClearScene(), draw, then the readouts panel
//              (SimPanel, SimText) and the key panel; never changes state;
//      run()   the keys of "Simulazione" until ESC (see 4); the scene stays
//              drawn on return;
//      experiment(first_row, rows)  at most `rows` rows from `first_row`
//              by SheetSetNumber, a sweep of the main parameter in round
//              steps (SimRoundSweep) within its range, the student's
//              parameters left as they were;
//      help_line  the bottom bar's line for "Simulazione", CP437, at most
//              78 characters, naming the real keys ("<┘" is "<" and 217);
//      graph_x_column / graph_y_column  what the graph plots by default.
//    view.h shows the frame and the tests the section's state under one
//    scheme of names:
//      CurrentSetup()   what the student has set, in the units typed (a
//                       StudentSetup, or the model's Params where the
//                       student's values are the model's own);
//      ModelSetup()     the same in SI for the model, where its units
//                       differ;
//      CurrentMotion()  the model's state of what moves (the pendulums,
//                       the test charge, the electron ...), with its phase
//                       as a question (Released(), Fired()) or as
//                       Current<Phase>() for an enum of phases (Swing);
//      ...Text()        a readout as the panel writes it, and Name_unit()
//                       a number with its unit (ShownForce_n()).
//
// 3. Parameters: one constexpr SimParam each (Italian name, symbol, unit,
//    range, step, display style), the one place its range is written. Its
//    value is a double in the parameter's own unit (mm² for a section
//    typed in mm²); the view converts to SI for the model. The panel of
//    the parameters is the kit's (simkit/panel.h): the section lists its
//    rows as data (a SimRow each: the SimParam, the double its value lives
//    in, the function key that opens its box) and SimPanelKey does what
//    the keys ask: Up/Down choose a row, Right/Left or +/- step the chosen
//    one, PgUp/PgDn ten steps, its function key opens SimInputBox over the
//    scene; SimDrawRows writes the rows. On their own: SimInputBox(param,
//    value) returns true when the student accepted a new value in range,
//    false on Esc (value unchanged), and restores the screen under the box
//    itself; `int steps = SimStepKey(key)` (0 for any other key), then
//    value = SimStep(param, value, steps); SimParamText(param, value) is
//    "L = 100 m".
//
// 4. Keys and pacing. SimWaitKey() waits for one key with ReadKey (no CPU
//    while the scene is settled) and returns the character, or
//    kSimExtended + scan code for an extended key (Scan::kF1 etc. of
//    common/types/pc_key_codes.h). While something moves, SimFrameKey(frame_ms)
//    paces one frame: a key already waiting comes at once, without the
//    frame's wait; with none it waits frame_ms through the console's Delay
//    and returns a key if one came, else 0. A run of the
//    same stepping key comes as one key whose SimStepKey counts every
//    press, so a long auto-repeat is one step of the sum and Esc acts
//    right after it. Advance the model by one fixed time step per 0 and
//    redraw only what moves. The loop:
//        for (;;) {
//          int key = moving ? SimFrameKey(kFrameMs) : SimWaitKey();
//          if (key == 0) { Step(kDt); DrawMoving(); continue; }
//          if (key == Key::kEsc) return;
//          if (key == Key::kEnter) { moving = !moving; if (!moving) Reset(); }
//          ...
//        }
//    Enter is "Start/Reset" in every section that moves.
//
// 5. Readouts: FormatReadout("R", r_ohm, "Ω"_cp437, {4}) -> "R = 2.373 Ω";
//    ReadoutStyle chooses digits (4 or 5), SI prefix or power of ten, a
//    "+" sign. Write them with SimText inside a SimPanel.
//
// 6. Recording: R ("Registra") calls SimRecord(values, count): the values
//    (parameters and readouts in the order of the sheet's titles) become
//    the next row of the sheet, and the message line says which row, or
//    that the table is full. Keys beyond the help line (R, the stepping
//    keys) are listed in the section's own key panel with SimKeyPanel.
//
// 7. Messages and limits: SimMessage(text, color) writes one line just
//    above the bottom bar (kSimMessageY), SimClearMessage() clears it.
//    Where the set-up leaves the model's validity, say so there (or in the
//    scene) in plain Italian, in kSimWarningColor, instead of drawing
//    nonsense.
//
// 8. Texts: CP437, written with the "..."_cp437 literal of
//    common/types/cp437_literal.h ("Ω" is 234, "²" 253, "·" 250).
//
// 9. Arrows of forces and fields: simkit/arrows.h, one rule for all the
//    scenes (ChooseArrowScale or FixedLogScale, ArrowLength_px, SimArrow,
//    SimArrowScaleBar); SimArrow notes each arrow for the tests.
//    Rho, which code page 437 lacks, is kSimRho in SimText's texts.
//
// 10. Tests: the model's as tables of cases; the view's through the
//    headless presenter with scripted keys (StartHeadlessConsole("{F2}200
//    {Enter}r{Esc}"), then init(), draw(), run()) and the section's state
//    or readout texts checked afterwards; to look at the screen while the
//    view waits, set the presenter's exhausted handler, read Video() there
//    and AddKeys("{Esc}"). Headless, a waiting key is always there while
//    the script lasts, so SimFrameKey never returns 0 then and a moving
//    scene whose script has run out ends the test: test the motion on the
//    model's time step, and let the view's script stop it (Enter or ESC).
//    The scene of one test problem as a reference PNG
//    (tests/course/graphics/reference_image.h). The fixture
//    tests/course/modules/simkit/sim_view_fixture.h does the set-up,
//    takes the scene's pixels and checks a readout the way the quiz checks
//    the student's answer; see tests/course/modules/s1_coulomb/ and s2_field/.
//
// Screen layout: 640 x 480; the bars take y 0..13 and 466..479; the scene
// is y kSimSceneTop..kSimSceneBottom; text in the 8 x 8 font, CP437.
#pragma once

#include <string>
#include <string_view>

#include "common/console/video_memory.h"
#include "course/modules/simkit/readout.h"

// Text rows. A terminal without pixel pictures shows the text of graphics
// mode as characters on its 80 x 25 cells, a cell 19.2 pixels high: two
// lines closer than a cell fall on one row there and their characters mix.
// Lines of text placed at SimRowY(row) each keep a row of their own, in the
// window and in the terminal alike: the top pixel of 8-pixel text centred
// in the cells' row `row` (1 to 23 lie between the bars).
constexpr int SimRowY(int row) {
  return TileTop(row) + (TileTop(row + 1) - TileTop(row) - 8) / 2;
}

inline constexpr int kSimSceneTop = 15;
inline constexpr int kSimSceneBottom = 464;
inline constexpr int kSimMessageY = 454;     // the message line, 8 pixels high
inline constexpr int kSimExtended = 256;     // SimWaitKey: 256 + scan code
inline constexpr int kSimWarningColor = 12;  // light red
inline constexpr int kSimNoteColor = 14;     // yellow

// One parameter the student sets. `name` is Italian ("Lunghezza del
// filo"), `symbol` short ("L"), `unit` the unit the value is kept and typed
// in ("m", "mm²"); all CP437.
struct SimParam {
  std::string_view name;
  std::string_view symbol;
  std::string_view unit;
  double min;
  double max;
  double step;
  ReadoutStyle style;
};

// The style of a parameter's value: four digits, no trailing zeros.
inline constexpr ReadoutStyle kSimParamStyle{4, ReadoutForm::kPlain, false, true};

// "L = 100 m" in the parameter's style.
std::string SimParamText(const SimParam& param, double value);
// The value moved by `steps` steps and snapped to the step's grid, kept
// within the range.
double SimStep(const SimParam& param, double value, int steps);
// The steps that a key asks of the chosen parameter: Right and + one up,
// Left and - one down, PgUp and PgDn ten; 0 for any other key. For the key
// just taken by SimFrameKey or SimWaitKey, times the presses it stands for.
int SimStepKey(int key);
// The typed text checked against the parameter: an empty message and the
// number in `value`, or the Italian message (value unchanged).
std::string SimCheckInput(const SimParam& param, std::string_view text, double& value);
// The input box in graphics mode (see the overview); true when `value`
// took a new number. Without `has_value` (an empty slot) the box says the
// present value is none.
bool SimInputBox(const SimParam& param, double& value, bool has_value = true);

// Keys (see the overview).
int SimWaitKey();
int SimFrameKey(int frame_ms);

// Rho, which code page 437 lacks, written as this code in the texts of
// SimText: graphics mode draws our own glyph for it, while a terminal that
// shows the text as characters reads "p", as the course text writes it.
inline constexpr char kSimRho = '\x9E';

// Drawing helpers, the 8 x 8 font, CP437.
void SimClearScene();                           // black between the bars
void SimPanel(int x1, int y1, int x2, int y2);  // a framed black panel
void SimText(int x, int y, int color, std::string_view cp437);
// Text centred on x (8 pixels a character).
void SimCenteredText(int x, int y, int color, std::string_view cp437);
// A filled circle of radius r in one colour.
void SimDisc(int x, int y, int r, int color);
// A dark grey rule from x1 to x2 halfway between text row `row_above`'s
// line and the next row's.
void SimRowRule(int x1, int x2, int row_above);
// A row of a panel at (x, y): the chosen one in yellow after a marker, the
// others in `color`, all indented by 12 pixels for the marker.
void SimChoiceLine(int x, int y, bool chosen, std::string_view cp437, int color);
void SimMessage(std::string_view cp437, int color);
void SimClearMessage();

// A sweep in round steps: the multiples of a step of 1, 2 or 5 × 10^n from
// `low` up to `high` (both taken when they are multiples), at most `rows`
// of them, with the smallest such step; `count` 0 when high < low.
struct SimSweep {
  double step = 0;
  long first = 0;  // the first value is first × step
  int count = 0;
  // Value i (0 to count - 1), as exact as a decimal can be in a double.
  double At(int i) const;
};
SimSweep SimRoundSweep(double low, double high, int rows);

// The row as SimRecord reports it: "Registrato nella riga 3 della
// tabella." or, for row 0, that the table is full.
std::string SimRecordMessage(int row);
// The values as the next row of the sheet, and the message shown; returns
// the row (0 when the sheet was full).
int SimRecord(const double* values, int count);
