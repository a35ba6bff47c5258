// The kit's parameters, input box, keys, recording and parameter panel,
// through the headless presenter.
#include "course/modules/simkit/kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/console/console.h"
#include "common/headless/headless_presenter.h"
#include "common/types/cp437.h"
#include "common/types/pc_key_codes.h"
#include "course/graphics/graphics.h"
#include "course/modules/simkit/panel.h"
#include "course/modules/table/sheet.h"
#include "tests/course/graphics/reference_image.h"

namespace {

// Steps and checks parameters, runs the input box, reads keys and records rows, comparing the
// results with known answers. The SimParamTest cases work on plain values, while the KitTest cases
// open graphics on a headless console, play a key script and look at the framebuffer or the sheet.
// Start must come before anything is drawn or any key is read, and TearDown closes graphics
// afterwards. Expected texts with accents or symbols are written in UTF-8 and pass through
// ToCp437, because the kit's texts are in code page 437.
std::string ToCp437(std::string_view utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp437(utf8, out));
  return out;
}

constexpr SimParam kLength{
    "Lunghezza del filo", "L", "m", 1, 500, 1, {4, ReadoutForm::kPlain, false, true}};
// The unit ends in the code page 437 byte for ², given as an escape because it does not pass
// through ToCp437. Steps of 0.5 put 0.7 between two grid points.
constexpr SimParam kSection{
    "Sezione del filo", "S", "mm\xFD", 0.5, 10, 0.5, {3, ReadoutForm::kPlain, false, true}};

class KitTest : public testing::Test {
 protected:
  // Tests with several cases call this once per case, so each gets its own key script. The driver
  // check is an EXPECT because the ASSERT forms need a function that returns void.
  HeadlessPresenter* Start(std::string_view keys) {
    HeadlessPresenter* p = StartHeadlessConsole(keys);
    RegisterBGIdriver(&EgaVgaDriverProc);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_GE(driver, 0);
    return p;
  }
  void TearDown() override { CloseGraph(); }
};

TEST(SimParamTest, StepsSnapToTheGridAndStayInRange) {
  struct Case {
    const SimParam* param;
    double value;
    int steps;
    double result;
  };
  // A step goes to the next grid point instead of adding to the value: 2.4 goes to 3 or 2, not 3.4
  // or 1.4. Steps past an end stop there, so 9.5 plus three steps of 0.5 gives 10, not 11.
  const Case cases[] = {
      {&kLength, 100, 1, 101},  {&kLength, 100, -1, 99},   {&kLength, 2.4, 1, 3},
      {&kLength, 2.4, -1, 2},   {&kLength, 1, -1, 1},      {&kLength, 500, 1, 500},
      {&kLength, 495, 10, 500}, {&kLength, 100, -10, 90},  {&kSection, 0.5, 1, 1.0},
      {&kSection, 0.7, 1, 1.0}, {&kSection, 0.7, -1, 0.5}, {&kSection, 9.5, 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.steps);
    EXPECT_DOUBLE_EQ(SimStep(*c.param, c.value, c.steps), c.result);
  }
  EXPECT_EQ(SimParamText(kSection, 2.5), ToCp437("S = 2.5 mm²"));
}

TEST(SimParamTest, StepKeysAreArrowsPlusMinusAndPages) {
  struct Case {
    int key;
    int steps;
  };
  const Case cases[] = {
      {'+', 1},
      {'-', -1},
      {kSimExtended + Scan::kRight, 1},
      {kSimExtended + Scan::kLeft, -1},
      {kSimExtended + Scan::kPgUp, 10},
      {kSimExtended + Scan::kPgDn, -10},
      {kSimExtended + Scan::kUp, 0},
      {'r', 0},
      {Key::kEnter, 0},
      // 'K' and 'M' are the scan codes of Left and Right as plain letters.
      {'K', 0},
      {'M', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(SimStepKey(c.key), c.steps);
  }
}

TEST(SimParamTest, CheckInputSaysWhatIsWrongInItalian) {
  struct Case {
    const char* text;
    const char* message;  // UTF-8, empty when accepted
    double value;         // afterwards, from 7
  };
  const Case cases[] = {
      {"2,5", "", 2.5},
      {"1.5e1", "", 15},
      {"500", "", 500},
      {"1", "", 1},
      {"0,5", "Fuori dai limiti: da 1 a 500 m", 7},
      {"501", "Fuori dai limiti: da 1 a 500 m", 7},
      {"-3", "Fuori dai limiti: da 1 a 500 m", 7},
      {"dieci", "Non è un numero: scrivi per esempio 2,5 oppure 1,5E-6", 7},
      {"1.5e999", "Numero troppo grande: da 1 a 500 m", 7},
      {"-2,5E+400", "Numero troppo grande: da 1 a 500 m", 7},
      {"1E99", "Fuori dai limiti: da 1 a 500 m", 7},
      {"", "Non è un numero: scrivi per esempio 2,5 oppure 1,5E-6", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 7;
    EXPECT_EQ(SimCheckInput(kLength, c.text, v), ToCp437(c.message));
    EXPECT_EQ(v, c.value);
  }
}

TEST(SimSweepTest, RoundStepsWithinTheRange) {
  struct Case {
    double low, high;
    int rows;
    double step, first, last;
    int count;
  };
  const Case cases[] = {
      {2, 30, 15, 2, 2, 30, 15},               // 30 V in 15 rows: 2 V steps
      {250.0 / 15, 250, 15, 20, 20, 240, 12},  // never beyond 250 V
      {30.0 / 13, 30, 13, 5, 5, 30, 6},
      {0.05, 0.75, 15, 0.05, 0.05, 0.75, 15},
      {0, 0.1, 15, 0.01, 0, 0.1, 11},  // from the origin
      {-0.1, 0.1, 15, 0.02, -0.1, 0.1, 11},
      {2e-4 * 2 / 3, 2e-3, 15, 2e-4, 2e-4, 2e-3, 10},
      {1, 1, 15, 0.1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.high);
    const SimSweep s = SimRoundSweep(c.low, c.high, c.rows);
    EXPECT_EQ(s.count, c.count);
    EXPECT_NEAR(s.step, c.step, c.step * 1e-12);
    EXPECT_NEAR(s.At(0), c.first, 1e-15);
    EXPECT_NEAR(s.At(s.count - 1), c.last, 1e-15);
    EXPECT_LE(s.count, c.rows);
  }
  EXPECT_EQ(SimRoundSweep(1, 30, 15).At(2), 6);  // exact decimals
  EXPECT_EQ(SimRoundSweep(0.1, 1.5, 15).At(2), 0.3);
  EXPECT_EQ(SimRoundSweep(5, 1, 15).count, 0);
}

TEST_F(KitTest, TheInputBoxTakesATypedNumberAndRestoresTheScreen) {
  struct Case {
    const char* keys;
    bool accepted;
    double value;
  };
  const Case cases[] = {
      {"12,5{Enter}", true, 12.5},
      {"1,5E2{Enter}", true, 150},
      {"7{Bksp}42{Enter}", true, 42},
      {"42{Esc}", false, 100},
      {"900{Enter}{Esc}", false, 100},             // out of range, then cancelled
      {"900{Enter}{Bksp}{Bksp}{Enter}", true, 9},  // mended after the message
      {"abc{Enter}{Bksp}{Bksp}{Bksp}3{Enter}", true, 3},
      // The box opens with 100 selected: a typed character replaces it,
      // the editing keys edit it.
      {"{Enter}", true, 100},
      {"{Bksp}{Enter}", true, 10},
      {"{Left}{Bksp}5{Enter}", true, 150},
      {"{Home}{Del}2{Enter}", true, 200},
      {"{End}{Bksp}{Bksp}5{Enter}", true, 15},
      {"{Del}3{Enter}", true, 3},
      {"{F1}5{Enter}", true, 5},  // a key of no use keeps the selection
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessPresenter* p = Start(c.keys);
    SetFillStyle(SolidFill, Green);
    Bar(0, 0, GetMaxX(), GetMaxY());
    double value = 100;
    EXPECT_EQ(SimInputBox(kLength, value), c.accepted);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(p->keys_left(), 0u);
    for (int y : {180, 230, 280})
      for (int x : {60, 300, 579}) EXPECT_EQ(Video().framebuffer[y][x], Green);
  }
}

TEST_F(KitTest, TheBoxOpensWithTheValueSelectedAndShowsTheCursorOnceEdited) {
  struct Case {
    const char* keys;
    const char* picture;
  };
  const Case cases[] = {{"", "kit_box_selected"}, {"{Left}", "kit_box_cursor"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessPresenter* p = Start(c.keys);
    p->set_exhausted_handler([&] {
      EXPECT_TRUE(MatchesReference(c.picture));
      p->AddKeys("{Esc}");
    });
    double value = 150;
    EXPECT_FALSE(SimInputBox(kLength, value));
    EXPECT_EQ(value, 150);
    CloseGraph();
  }
}

TEST_F(KitTest, TheBoxShowsItsMessageInTheWarningColour) {
  // When the script runs out the box waits for the next key: look at its
  // message line then, and cancel.
  struct Case {
    const char* keys;
    bool warning;
  };
  const Case cases[] = {{"900{Enter}", true}, {"abc{Enter}", true}, {"90", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessPresenter* p = Start(c.keys);
    int warning_pixels = -1;
    // The handler runs before SimInputBox returns, so the pixels counted belong to the open box.
    // The added Esc gives the waiting box a key to end on.
    p->set_exhausted_handler([&] {
      warning_pixels = 0;
      for (int y = 248; y < 256; ++y)
        for (int x = 72; x < 560; ++x)
          if (Video().framebuffer[y][x] == kSimWarningColor) ++warning_pixels;
      p->AddKeys("{Esc}");
    });
    double value = 100;
    EXPECT_FALSE(SimInputBox(kLength, value));
    EXPECT_EQ(value, 100);
    EXPECT_EQ(warning_pixels > 0, c.warning);
  }
}

TEST_F(KitTest, KeysComeWholeAndFramesArePacedByTheConsoleDelay) {
  HeadlessPresenter* p = Start("a{F2}{Up}");
  EXPECT_EQ(SimWaitKey(), 'a');
  EXPECT_EQ(SimWaitKey(), kSimExtended + Scan::kF2);
  std::int64_t before = p->elapsed_ms();
  // A key already waiting is taken without a frame's wait.
  EXPECT_EQ(SimFrameKey(20), kSimExtended + Scan::kUp);
  EXPECT_EQ(SimFrameKey(20), 0);
  EXPECT_EQ(SimFrameKey(20), 0);
  EXPECT_EQ(p->elapsed_ms() - before, 40);
}

TEST_F(KitTest, WhileASceneMovesEveryWaitingKeyIsTakenAndStepsAreSummed) {
  // A thousand keys of auto-repeat, then Esc, then the menu bar's keys.
  std::string keys;
  for (int i = 0; i < 1000; ++i) keys += "+";
  keys += "{Right}{Right}-{Up}{Up}{Esc}{Right}{Enter}";
  HeadlessPresenter* p = Start(keys);
  const std::int64_t before = p->elapsed_ms();
  EXPECT_EQ(SimFrameKey(40), '+');
  EXPECT_EQ(SimStepKey('+'), 1000);
  EXPECT_EQ(SimFrameKey(40), kSimExtended + Scan::kRight);
  EXPECT_EQ(SimStepKey(kSimExtended + Scan::kRight), 2);
  EXPECT_EQ(SimFrameKey(40), '-');
  EXPECT_EQ(SimStepKey('-'), -1);
  // Keys that do not step come one by one.
  EXPECT_EQ(SimFrameKey(40), kSimExtended + Scan::kUp);
  EXPECT_EQ(SimWaitKey(), kSimExtended + Scan::kUp);
  EXPECT_EQ(SimFrameKey(40), Key::kEsc);
  EXPECT_EQ(p->elapsed_ms() - before, 0);  // no frame waited for them
  // What follows Esc is left for the screen after the scene.
  EXPECT_EQ(static_cast<unsigned char>(ReadKey()), 0);
  EXPECT_EQ(static_cast<unsigned char>(ReadKey()), Scan::kRight);
  EXPECT_EQ(static_cast<unsigned char>(ReadKey()), Key::kEnter);
}

TEST_F(KitTest, RecordingFillsTheSheetRowByRowAndSaysWhenItIsFull) {
  Start("");
  // The sheet is shared state that outlives a test, so it is emptied before and after.
  SheetClear();
  double values[3] = {1, 2, 3};
  for (int row = 1; row <= 15; ++row) {
    values[0] = row;
    EXPECT_EQ(SimRecord(values, 3), row);
  }
  EXPECT_EQ(SheetValue(0, 15), 15);
  EXPECT_EQ(SheetValue(2, 15), 3);
  // All 15 rows are taken, so the sixteenth record returns 0 and the last row keeps its values.
  EXPECT_EQ(SimRecord(values, 3), 0);
  EXPECT_EQ(SheetValue(0, 15), 15);
  EXPECT_EQ(SimRecordMessage(3), "Registrato nella riga 3 della tabella.");
  EXPECT_NE(SimRecordMessage(0).find("Tabella piena"), std::string::npos);
  // The message line is drawn.
  bool drawn = false;
  for (int x = 8; x < 400; ++x)
    if (Video().framebuffer[kSimMessageY + 3][x] != Black) drawn = true;
  EXPECT_TRUE(drawn);
  SheetClear();
}

// The parameter panel (panel.h): a small panel of its own with a plain
// number, a list, a value worked out from another and a row that can be
// locked, the keys typed as a student types them.

constexpr SimParam kHalf{"Metà della lunghezza", "h", "m", 0.5, 250, 0.5, kSimParamStyle};
constexpr SimParam kVoltage{"Tensione", "V", "V", 0, 250, 1, kSimParamStyle};

double length_m = 100;
int material = 0;  // a list of four
double voltage_v = 12;
bool locked = false;
int selected = 0;
int draws = 0, befores = 0, afters = 0;
SimNote note;

constexpr SimRow kRows[] = {
    {.param = &kLength, .value = &length_m, .key = SimFKey(2)},
    {.key = SimFKey(1),
     .text = [] { return "Materiale " + std::to_string(material); },
     .step = [](int steps) { material = std::clamp(material + (steps > 0 ? 1 : -1), 0, 3); },
     .open = [] { material = (material + 1) % 4; },
     .below_px = 14},
    // Half the length, typed or stepped: the length follows.
    {.key = SimFKey(3),
     .param_now = [] { return kHalf; },
     .get = [] { return length_m / 2; },
     .set = [](double half) { length_m = 2 * half; }},
    {.param = &kVoltage,
     .value = &voltage_v,
     .key = SimFKey(4),
     .locked = [] { return locked ? std::string_view("Bloccata.") : std::string_view(); }},
};
constexpr SimRow kShortRows[] = {kRows[3]};
bool short_panel = false;

constexpr SimParamPanel kPanel{
    .rows = [] { return short_panel ? SimRowsOf(kShortRows) : SimRowsOf(kRows); },
    .selected = &selected,
    .draw = [] { ++draws; },
    .before = [] { ++befores; },
    .after = [] { ++afters; },
    .note = &note,
};

// The panel's state back as it starts, for each case.
class SimPanelTest : public KitTest {
 protected:
  HeadlessPresenter* StartPanel(std::string_view keys) {
    length_m = 100;
    material = 0;
    voltage_v = 12;
    locked = false;
    short_panel = false;
    selected = 0;
    draws = befores = afters = 0;
    note = {};
    return Start(keys);
  }
  // Every key of the script through the panel, as a section's loop does.
  void TakeKeys(HeadlessPresenter* p) {
    while (p->keys_left() > 0) SimPanelKey(kPanel, SimWaitKey());
  }
};

TEST_F(SimPanelTest, ArrowsChooseAndStepAFunctionKeyOpensItsRowsBox) {
  struct Case {
    const char* keys;
    int selected;
    double length_m;
    int material;
    int draws;  // the boxes opened over the scene
  };
  const Case cases[] = {
      {"{Right}", 0, 101, 0, 0},
      {"{PgDn}-", 0, 89, 0, 0},
      {"{Up}", 3, 100, 0, 0},  // from the first row to the last
      {"{Up}{Down}", 0, 100, 0, 0},
      {"{Down}{Right}{Right}{Right}{Right}", 1, 100, 3, 0},  // a list stops at its end
      {"{Down}{Down}{Right}", 2, 101, 0, 0},                 // half a metre more of the half
      {"{Down}{Down}{PgUp}", 2, 110, 0, 0},
      {"{F2}250{Enter}{PgUp}", 0, 260, 0, 1},
      {"{F2}250{Esc}", 0, 100, 0, 1},          // cancelled: as it was
      {"{F2}900{Enter}{Esc}", 0, 100, 0, 1},   // out of range: refused
      {"{F3}20{Enter}", 2, 40, 0, 1},          // the half typed, the length follows
      {"{Down}{Down}{F1}{F1}", 1, 100, 2, 0},  // a list's key goes round it, no box
      {"{F9}", 0, 100, 0, 0},                  // no row's key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TakeKeys(StartPanel(c.keys));
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(length_m, c.length_m);
    EXPECT_EQ(material, c.material);
    EXPECT_EQ(draws, c.draws);
    EXPECT_EQ(befores, afters);
  }
  // Within the range, however many steps.
  TakeKeys(StartPanel(std::string(60, '+')));
  EXPECT_EQ(length_m, 160);
  std::string pages;
  for (int i = 0; i < 50; ++i) pages += "{PgUp}";
  TakeKeys(StartPanel(pages));
  EXPECT_EQ(length_m, 500);
}

TEST_F(SimPanelTest, SaysWhatTheKeyDidAndALockedRowChangesNot) {
  HeadlessPresenter* p = StartPanel("");
  p->AddKeys("{Down}");
  EXPECT_EQ(SimPanelKey(kPanel, SimWaitKey()), SimPanelDone::kChosen);
  p->AddKeys("r");
  EXPECT_EQ(SimPanelKey(kPanel, SimWaitKey()), SimPanelDone::kNone);
  p->AddKeys("+");
  EXPECT_EQ(SimPanelKey(kPanel, SimWaitKey()), SimPanelDone::kChanged);
  EXPECT_EQ(befores, 1);
  EXPECT_EQ(afters, 1);
  locked = true;
  p->AddKeys("{F4}");
  EXPECT_EQ(SimPanelKey(kPanel, SimWaitKey()), SimPanelDone::kLocked);
  EXPECT_EQ(selected, 1);  // not chosen either
  SimChooseKey(kPanel, SimFKey(4));
  EXPECT_EQ(selected, 3);
  p->AddKeys("{Right}");
  EXPECT_EQ(SimPanelKey(kPanel, SimWaitKey()), SimPanelDone::kLocked);
  EXPECT_EQ(voltage_v, 12);
  EXPECT_EQ(note.text, "Bloccata.");
  EXPECT_EQ(befores, 1);  // nothing changed, nothing to prepare
  locked = false;
  p->AddKeys("{Right}");
  EXPECT_EQ(SimPanelKey(kPanel, SimWaitKey()), SimPanelDone::kChanged);
  EXPECT_EQ(voltage_v, 13);
}

TEST_F(SimPanelTest, TheRowsOfAnotherModeAndWhereTheNextRowStands) {
  StartPanel("");
  selected = 3;
  EXPECT_EQ(SimChosenRow(kPanel), &kRows[3]);
  short_panel = true;
  // An index beyond the shorter table reads as its last row.
  EXPECT_EQ(SimChosenRow(kPanel), &kShortRows[0]);
  EXPECT_EQ(SimDrawRows(kPanel, SimOnRows(400, 5)), 6);
  short_panel = false;
  EXPECT_EQ(SimDrawRows(kPanel, SimOnRows(400, 5)), 9);
  // By pixels, 16 apart and the list's 14 under it.
  EXPECT_EQ(SimDrawRows(kPanel, SimAtPixels(400, 68, 16)), 68 + 4 * 16 + 14);
}

}  // namespace
