// The section S6 followed through its keys, headless: set the wire up,
// read R, record, sweep, and the scene as a picture.
#include "course/modules/s6_resistivity/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console/screen_text.h"
#include "course/modules/entries.h"
#include "course/modules/s6_resistivity/model.h"
#include "course/modules/table/sheet.h"
#include "tests/course/graphics/reference_image.h"
#include "tests/course/modules/simkit/sim_view_fixture.h"

namespace {

using sim_view_test::LookedAt;
using sim_view_test::PixelsOf;
using sim_view_test::ToCp437;

class S6ViewTest : public sim_view_test::SimViewTest {
 protected:
  S6ViewTest() : SimViewTest(kSimSection6) {}
};

TEST_F(S6ViewTest, TheStudentSetsUpProblemNineReadsRAndRecordsIt) {
  // From the index's link: Simulazione; the material stepped away and back
  // to copper; 200 m; 1,5 mm²; R records; ESC to the bar; ESC leaves.
  RunFromTheLink("{Enter}{F1}{Left}{F2}200{Enter}{F3}1,5{Enter}r{Esc}{Esc}");
  const s6::StudentSetup& s = s6::CurrentSetup();
  EXPECT_EQ(s6::kMaterials[s.material].name, "rame");
  EXPECT_EQ(s.length_m, 200);
  EXPECT_EQ(s.section_mm2, 1.5);
  EXPECT_EQ(s6::ResistanceText(), ToCp437("R = 2.373 Ω"));
  // The recorded row, in the section's sheet kept for the run.
  SheetLoadForSection(6);
  EXPECT_EQ(SheetTitle(0), "V [V]");
  EXPECT_EQ(SheetTitle(1), "I [A]");
  EXPECT_EQ(SheetTitle(2), ToCp437("R [Ω]"));
  EXPECT_DOUBLE_EQ(SheetValue(0, 1), 12);
  EXPECT_NEAR(SheetValue(2, 1), 2.37333, 1e-5);
  EXPECT_NEAR(SheetValue(1, 1), 12 / 2.373333, 1e-5);
  EXPECT_EQ(SheetValue(3, 1), 200);
  EXPECT_EQ(SheetValue(4, 1), 1.5);
  EXPECT_NEAR(SheetValue(5, 1), 0.0178, 1e-12);
  EXPECT_EQ(SheetKind(0, 2), SheetCellKind::kEmpty);

  // Opened again in the same run, the section is as the student left it.
  Start("{Esc}");
  RunSimSection(6);
  EXPECT_EQ(s6::CurrentSetup().length_m, 200);
  SheetLoadForSection(6);
  EXPECT_NEAR(SheetValue(2, 1), 2.37333, 1e-5);
}

TEST_F(S6ViewTest, TheResistorModeGivesProblemTen) {
  RunKeys("{F5}{F2}100{Enter}{F4}50{Enter}{Esc}");
  EXPECT_EQ(s6::CurrentSetup().mode, s6::CircuitMode::kResistor);
  EXPECT_EQ(s6::CurrentText(), "I = 0.5000 A");
  EXPECT_EQ(s6::CurrentMilliText(), "I = 500.0 mA");
  // Recorded in the resistor mode: V, I, R only.
  RunKeys("{F5}{F2}100{Enter}{F4}50{Enter}R{Esc}");
  EXPECT_EQ(SheetValue(1, 1), 0.5);
  EXPECT_EQ(SheetKind(3, 1), SheetCellKind::kEmpty);
}

TEST_F(S6ViewTest, KeysStepAndTypeTheValuesWithinTheirRanges) {
  const std::vector<sim_view_test::KeySetting> wire = {
      {"length_m", [] { return s6::CurrentSetup().length_m; }},
      {"section_mm2", [] { return s6::CurrentSetup().section_mm2; }},
      {"voltage_v", [] { return s6::CurrentSetup().voltage_v; }},
      {"material", [] { return s6::kMaterials[s6::CurrentSetup().material].name; }},
  };
  const std::vector<sim_view_test::KeyScript> scripts = {
      {"{Esc}", {100, 2.5, 12, "rame"}},
      {"{Down}{Right}{Right}{Esc}", {102, 2.5, 12, "rame"}},
      {"{Down}{PgUp}-{Esc}", {109, 2.5, 12, "rame"}},
      {"{Down}{Down}+{Esc}", {100, 3, 12, "rame"}},
      {"{Up}{PgUp}{PgUp}{Esc}", {100, 2.5, 32, "rame"}},
      // Out of range, or not a number: unchanged.
      {"{F4}300{Enter}{Esc}{Esc}", {100, 2.5, 12, "rame"}},
      {"{F2}abc{Enter}{Esc}{Esc}", {100, 2.5, 12, "rame"}},
      {"{F2}2,5E2{Enter}{Esc}", {250, 2.5, 12, "rame"}},
      {"{F3}0,4{Enter}{Bksp}5{Enter}{Esc}", {100, 0.5, 12, "rame"}},
      {"{F1}{F1}{Esc}", {100, 2.5, 12, "alluminio"}},
      {"{Left}{Left}{Esc}", {100, 2.5, 12, "argento"}},
      {"{F1}{F1}{F1}{F1}{F1}{F1}{Esc}", {100, 2.5, 12, "argento"}},
      // The charges flow meanwhile.
      {"{Enter}{Right}{Enter}{Esc}", {100, 2.5, 12, "oro"}},
  };
  ExpectKeysSet(wire, scripts);
}

TEST_F(S6ViewTest, TheExperimentSweepsTheVoltageOverFifteenRows) {
  RunKeys("{F2}200{Enter}{F3}1,5{Enter}{F4}30{Enter}{Esc}");
  kSimSection6.experiment(1, 15);
  for (int row = 1; row <= 15; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NEAR(SheetValue(0, row), 2.0 * row, 1e-9);
    EXPECT_NEAR(SheetValue(1, row), 2.0 * row / 2.3733333, 1e-6);
    EXPECT_NEAR(SheetValue(2, row), 2.3733333, 1e-6);
  }
  // The student's set-up is left as it was.
  EXPECT_EQ(s6::CurrentSetup().voltage_v, 30);
  EXPECT_EQ(kSimSection6.graph_x_column, 0);
  EXPECT_EQ(kSimSection6.graph_y_column, 1);
}

TEST_F(S6ViewTest, TheSceneOfProblemNine) {
  RunKeys("{F2}200{Enter}{F3}1,5{Enter}{Esc}");
  kSimSection6.draw();
  EXPECT_TRUE(MatchesReference("s6_problem9"));
  CloseGraph();
  // Left while the charges flow, the scene is the same, with no charge
  // left behind.
  RunKeys("{F2}200{Enter}{F3}1,5{Enter}{Enter}{Esc}");
  EXPECT_TRUE(MatchesReference("s6_problem9"));
}

TEST_F(S6ViewTest, TheWireIsDrawnToItsLengthAndSection) {
  // The wire's bar in the material's colour (copper light red) on the top
  // side of the circuit: how far it runs and how thick it is.
  auto measure = [](int& length_px, int& thickness_px) {
    length_px = thickness_px = 0;
    for (int x = 120; x < 330; ++x) length_px += Video().framebuffer[150][x] == LightRed;
    for (int y = 120; y < 180; ++y) thickness_px += Video().framebuffer[y][140] == LightRed;
  };
  int last_length = 0;
  for (const char* length : {"1", "10", "100", "200", "500"}) {
    SCOPED_TRACE(length);
    RunKeys(std::string("{F2}") + length + "{Enter}{Esc}");
    int l = 0, t = 0;
    measure(l, t);
    EXPECT_GT(l, last_length);  // a longer wire, a longer drawing
    EXPECT_LE(l, 181);
    last_length = l;
    CloseGraph();
  }
  int last_thickness = 0;
  for (const char* section : {"0,5", "2,5", "10"}) {
    SCOPED_TRACE(section);
    RunKeys(std::string("{F3}") + section + "{Enter}{Esc}");
    int l = 0, t = 0;
    measure(l, t);
    EXPECT_GT(t, last_thickness);  // a thicker wire, a thicker drawing
    last_thickness = t;
    CloseGraph();
  }
  // 4 pixels a millimetre of diameter: 10 mm² is 3.57 mm across.
  EXPECT_NEAR(last_thickness, 15, 1);
}

TEST_F(S6ViewTest, ResistivityIsWrittenRho) {
  // Our own glyph in graphics mode; "p" where a terminal reads the text.
  RunKeys("{Esc}");
  const std::string screen = TextRunsScreen(Video());
  EXPECT_NE(screen.find("p = 0.0178"), std::string::npos) << screen;
  // The rho's cell in the panel: the "p" glyph's pixels are not there, a
  // rho's are (its bowl closed at the top, row 2 of the cell).
  int x = 0, y = 0;
  const VideoMemory& v = Video();
  for (int i = 0; i < v.text_run_count; ++i) {
    const TextRun& r = v.text_runs[i];
    // A run keeps the characters without the blanks between them.
    if (std::string(r.text, r.length).rfind("p=0.0178", 0) == 0) {
      x = r.x;
      y = r.y;
    }
  }
  ASSERT_GT(x, 0);
  const std::uint8_t rho[8] = {0x00, 0x00, 0x3C, 0x66, 0x66, 0x7C, 0x60, 0x60};
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      EXPECT_EQ(v.framebuffer[y + row][x + col] != 0, (rho[row] & (0x80 >> col)) != 0)
          << row << ", " << col;
}

TEST_F(S6ViewTest, InATerminalEveryLineKeepsItsOwnRow) {
  // The wire and the resistor, problems 9 and 10, the longest values, the
  // warning of too much current, the notes of the resistor mode; then the
  // charges flowing, looked at from F4's input box (the only wait for a
  // key while they move).
  constexpr const char* kFlowing = "(velocità non in scala)";
  ExpectEveryLineKeepsItsRow({
      {""},
      {"{F2}200{Enter}{F3}1,5{Enter}"},
      {"{F5}{F2}100{Enter}{F4}50{Enter}"},
      {"{F1}{F1}{F1}{F1}{F1}{F1}{F2}500{Enter}{F3}0,5{Enter}{F4}1{Enter}"},
      {"{F2}1{Enter}{F3}0,5{Enter}{F4}250{Enter}"},
      {"{F5}{F1}"},
      {"{F5}{F3}"},
      {"{Enter}{F4}", kFlowing, LookedAt::kDrawnAgainInABox},
      {"{F2}1{Enter}{F3}0,5{Enter}{F4}250{Enter}{Enter}{F4}", kFlowing,
       LookedAt::kDrawnAgainInABox},
      {"{F5}{Enter}{F4}", kFlowing, LookedAt::kDrawnAgainInABox},
  });
}

TEST_F(S6ViewTest, TooMuchCurrentForTheWireIsSaid) {
  // 250 V on 1 m of copper, 0.5 mm²: far beyond what a wire bears; the
  // warning's red text stands under the circuit.
  auto warning_drawn = [] { return PixelsOf(LightRed, 20, 318, 420, 342) > 0; };
  RunKeys("{Esc}");
  EXPECT_FALSE(warning_drawn());
  CloseGraph();
  RunKeys("{F2}1{Enter}{F3}0,5{Enter}{F4}250{Enter}{Esc}");
  EXPECT_TRUE(warning_drawn());
}

}  // namespace
