// The kit's parameter panel through the headless presenter: a small panel
// of its own with a plain number, a list, a value worked out from another
// and a row that can be locked, the keys typed as a student types them.
#include "course/modules/simkit/panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/console/console.h"
#include "common/headless/headless_presenter.h"
#include "course/graphics/graphics.h"

namespace {

constexpr ReadoutStyle kStyle{4, ReadoutForm::kPlain, false, true};
constexpr SimParam kLength{"Lunghezza del filo", "L", "m", 1, 500, 1, kStyle};
constexpr SimParam kHalf{"Metà della lunghezza", "h", "m", 0.5, 250, 0.5, kStyle};
constexpr SimParam kVoltage{"Tensione", "V", "V", 0, 250, 1, kStyle};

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

class SimPanelTest : public testing::Test {
 protected:
  HeadlessPresenter* Start(std::string_view keys) {
    HeadlessPresenter* p = StartHeadlessConsole(keys);
    RegisterBGIdriver(&EgaVgaDriverProc);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_GE(driver, 0);
    length_m = 100;
    material = 0;
    voltage_v = 12;
    locked = false;
    short_panel = false;
    selected = 0;
    draws = befores = afters = 0;
    note = {};
    return p;
  }
  // Every key of the script through the panel, as a section's loop does.
  void TakeKeys(HeadlessPresenter* p) {
    while (p->keys_left() > 0) SimPanelKey(kPanel, SimWaitKey());
  }
  void TearDown() override { CloseGraph(); }
};

TEST_F(SimPanelTest, ArrowsChooseRoundTheEndsAndStepTheChosenRow) {
  struct Case {
    const char* keys;
    int selected;
    double length_m;
    int material;
  };
  const Case cases[] = {
      {"{Right}", 0, 101, 0},
      {"{PgDn}-", 0, 89, 0},
      {"{Up}", 3, 100, 0},  // from the first row to the last
      {"{Up}{Down}", 0, 100, 0},
      {"{Down}{Right}{Right}{Right}{Right}", 1, 100, 3},  // a list stops at its end
      {"{Down}{Down}{Right}", 2, 101, 0},                 // half a metre more of the half
      {"{Down}{Down}{PgUp}", 2, 110, 0},
      {"{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}"
       "{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}"
       "{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}"
       "{PgUp}{PgUp}{PgUp}{PgUp}",
       0, 500, 0},  // kept within the range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TakeKeys(Start(c.keys));
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(length_m, c.length_m);
    EXPECT_EQ(material, c.material);
    EXPECT_EQ(draws, 0);  // no box opened
  }
}

TEST_F(SimPanelTest, AFunctionKeyChoosesItsRowAndOpensItsBoxOverTheScene) {
  struct Case {
    const char* keys;
    int selected;
    double length_m;
    int material;
    int draws;
  };
  const Case cases[] = {
      {"{F2}250{Enter}", 0, 250, 0, 1},
      {"{F2}250{Esc}", 0, 100, 0, 1},         // cancelled: as it was
      {"{F2}900{Enter}{Esc}", 0, 100, 0, 1},  // out of range: refused
      {"{F3}20{Enter}", 2, 40, 0, 1},         // the half typed, the length follows
      {"{F1}{F1}", 1, 100, 2, 0},             // a list's key goes round it, no box
      {"{F9}", 0, 100, 0, 0},                 // no row's key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TakeKeys(Start(c.keys));
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(length_m, c.length_m);
    EXPECT_EQ(material, c.material);
    EXPECT_EQ(draws, c.draws);
    EXPECT_EQ(befores, afters);
  }
}

TEST_F(SimPanelTest, SaysWhatTheKeyDidAndALockedRowChangesNot) {
  HeadlessPresenter* p = Start("");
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
  Start("");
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
