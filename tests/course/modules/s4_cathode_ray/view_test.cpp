// The section S4 followed through its keys, headless: the final test's two
// problems on the beam set up with their own numbers and read off the
// panel, the inverse mode, electrons fired to the screen and onto a plate,
// the keys' limits, the plate-voltage sweep with its graph, and the scenes
// as pictures.
#include "course/modules/s4_cathode_ray/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/console/screen_text.h"
#include "common/headless/headless_presenter.h"
#include "course/graphics/graphics.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "course/modules/plot/graph_screen.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/table/sheet.h"
#include "course/modules/table/table_screen.h"
#include "tests/course/graphics/reference_image.h"
#include "tests/course/modules/simkit/sim_view_fixture.h"
#include "tests/course/modules/table/table_fixture.h"

namespace {

using sim_view_test::QuizAccepts;
using sim_view_test::ToCp437;

// Problem 7's tube, typed: 10000 V, plates 4 cm long and 1 cm apart, the
// screen 10 cm from their edge.
constexpr std::string_view kProblemSevenTube =
    "{F1}10000{Enter}{F3}4{Enter}{F4}1{Enter}{F5}10{Enter}";

class S4ViewTest : public sim_view_test::SimViewTest {
 protected:
  S4ViewTest() : SimViewTest(kSimSection4) {}
};

TEST_F(S4ViewTest, ProblemSixReadsTheSpeedAndSaysHowFarTheClassicalValueIsOff) {
  // From the index's link: Simulazione; 15000 V; R records; ESC; ESC.
  RunFromTheLink("{Enter}{F1}15000{Enter}r{Esc}{Esc}");
  EXPECT_EQ(s4::SpeedKmText(), "v = 72637 km/s");
  EXPECT_EQ(s4::SpeedText(), ToCp437("v = 7.2637·10^7 m/s"));
  EXPECT_TRUE(QuizAccepts(6, s4::SpeedKmText()));
  // At 15 kV the classical speed is 2 % above the relativistic one.
  EXPECT_EQ(s4::RelativityText(),
            ToCp437("Velocità classica: +2.2% su quella relativistica, che è 71082 km/s."));
  // The recorded row, in the section's sheet.
  SheetLoadForSection(4);
  EXPECT_EQ(SheetTitle(0), "Vp [V]");
  EXPECT_EQ(SheetTitle(5), "v [km/s]");
  EXPECT_EQ(SheetValue(4, 1), 15000);
  EXPECT_NEAR(SheetValue(5, 1), 72637.318, 1e-3);
  EXPECT_EQ(SheetKind(0, 2), SheetCellKind::kEmpty);
  // Below a few kilovolts the classical speed is close enough: no note.
  RunKeys("{F1}2000{Enter}{Esc}");
  EXPECT_EQ(s4::RelativityText(), "");
}

TEST_F(S4ViewTest, ProblemSevenForwardsAndInTheInverseMode) {
  // Forwards: 200 V on the plates puts the spot 4.8 mm off the axis.
  RunKeys(std::string(kProblemSevenTube) + "{F2}200{Enter}{Esc}");
  EXPECT_EQ(s4::ScreenDeflectionText(), "y = +4.8 mm");
  EXPECT_EQ(s4::ExitDeflectionText(), "y1 = +0.8 mm");
  EXPECT_EQ(s4::AngleText(), ToCp437("α = +2.291°"));
  EXPECT_EQ(s4::TimeText(), "t = 674.44 ps");
  // Inverse: the deflection measured, 4,8 mm, gives the plates' 200 V.
  RunKeys("{F6}" + std::string(kProblemSevenTube) + "{F2}4,8{Enter}{Esc}");
  EXPECT_TRUE(s4::CurrentSetup().inverse);
  EXPECT_EQ(s4::InversePlateVoltageText(), "Vd = +200.0 V");
  EXPECT_TRUE(QuizAccepts(7, s4::InversePlateVoltageText()));
  EXPECT_NEAR(s4::ModelSetup().plate_V, 200, 1e-9);
  EXPECT_EQ(s4::InverseRefusalText(), "");
  // Back to the direct mode, the plates keep it; a deflection downwards
  // needs the voltage the other way round.
  RunKeys("{F6}" + std::string(kProblemSevenTube) + "{F2}-2,4{Enter}{F6}{Esc}");
  EXPECT_FALSE(s4::CurrentSetup().inverse);
  EXPECT_NEAR(s4::CurrentSetup().plate_v, -100, 1e-9);
  EXPECT_EQ(s4::ScreenDeflectionText(), "y = -2.4 mm");
}

TEST_F(S4ViewTest, SwitchingToTheInverseModeKeepsThePlatesVoltage) {
  // 100 V set, the inverse mode on, a box opened and cancelled (the mode
  // then follows its wanted deflection): still 100 V, and after the mode.
  RunKeys("{F2}100{Enter}{F6}{F1}{Esc}{F6}{Esc}");
  EXPECT_NEAR(s4::ModelSetup().plate_V, 100, 1e-9);
  EXPECT_FALSE(s4::CurrentSetup().inverse);
}

TEST_F(S4ViewTest, TheInverseModeSaysWhatThePlatesCannotGive) {
  // On problem 7's tube 10 mm would need 416.7 V, beyond the plates' 300.
  // The inverse mode starts from the spot where it is (4.8 mm at 200 V).
  RunKeys(std::string(kProblemSevenTube) + "{F2}200{Enter}{F6}{Esc}");
  EXPECT_NEAR(s4::CurrentSetup().wanted_deflection_mm, 4.8, 1e-9);
  EXPECT_EQ(s4::InverseRefusalText(), "");
  RunKeys(std::string(kProblemSevenTube) + "{F2}200{Enter}{F6}{F2}10{Enter}{Esc}");
  EXPECT_EQ(s4::InverseRefusalText(),
            "Per questa y servirebbe Vd = +416.7 V: le placche arrivano a 300 V.");
  // The plates keep the last voltage that worked, and the beam with it.
  EXPECT_EQ(s4::ModelSetup().plate_V, 200);
  EXPECT_EQ(s4::ScreenDeflectionText(), "y = +4.8 mm");
  // At 500 V, plates 10 cm long and 0,5 cm apart, 100 mm on a screen 30 cm
  // away asks for 14.3 V, and the beam reaches a plate from 2.5 V on.
  RunKeys("{F6}{F1}500{Enter}{F3}10{Enter}{F4}0,5{Enter}{F5}30{Enter}{F2}100{Enter}{Esc}");
  EXPECT_EQ(s4::InverseRefusalText(),
            "Con Vd = +14.29 V il fascio colpirebbe una placca: y non si raggiunge.");
}

TEST_F(S4ViewTest, FiredElectronsLeaveTheirSpotsOnTheScreen) {
  s4::Stage stage = s4::Stage::kBeforePlates;
  int spots = 0;
  double spot = 0, y = 0;
  bool fired = false;
  RunKeys(std::string(kProblemSevenTube) + "{F2}200{Enter}{Enter}", [&] {
    fired = s4::Fired();
    stage = s4::CurrentMotion().stage;
    y = s4::CurrentMotion().y_m;
    spots = s4::SpotCount();
    spot = spots > 0 ? s4::SpotAt(spots - 1) : 0;
  });
  EXPECT_TRUE(fired);
  EXPECT_EQ(stage, s4::Stage::kOnScreen);
  EXPECT_EQ(spots, 1);
  EXPECT_NEAR(spot, 0.0048, 1e-12);
  EXPECT_NEAR(y, 0.0048, 1e-12);
  // Left while the electron flies: no spot, the beam back at the gun.
  RunKeys("{Enter}{Esc}");
  EXPECT_EQ(s4::SpotCount(), 0);
  EXPECT_FALSE(s4::Fired());
}

TEST_F(S4ViewTest, AChangeOfTheTubePutsTheFiredBeamBackAtTheGun) {
  // A step, a typed value or the mode while the electron is on its way: the
  // beam goes back to the gun and waits for the next Enter.
  for (const char* keys :
       {"{Enter}{Right}", "{Enter}{Down}{PgDn}", "{Enter}{F2}150{Enter}", "{Enter}{F6}"}) {
    SCOPED_TRACE(keys);
    bool fired = true;
    RunKeys(keys, [&] { fired = s4::Fired(); });
    EXPECT_FALSE(fired);
  }
}

TEST_F(S4ViewTest, SpotsStayFromOneFiringToTheNextUntilCleared) {
  // Fired at 100 V, then put back (Enter), the plates at 200 V and fired
  // again: two spots, the newest last; C clears them.
  HeadlessPresenter* p = Start("{Enter}");
  OpenFresh();
  kSimSection4.draw();
  int stage = 0;
  p->set_exhausted_handler([&] {
    switch (stage++) {
      case 0:
        EXPECT_EQ(s4::SpotCount(), 1);
        p->AddKeys("{Enter}{F2}200{Enter}{Enter}");
        break;
      case 1:
        ASSERT_EQ(s4::SpotCount(), 2);
        EXPECT_NEAR(s4::SpotAt(1), 2 * s4::SpotAt(0), 1e-12);
        p->AddKeys("c{Esc}");
        break;
      default:
        ADD_FAILURE() << "the key script ended once too often";
        std::_Exit(kScriptExhaustedExit);
    }
  });
  kSimSection4.run();
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(s4::SpotCount(), 0);
}

TEST_F(S4ViewTest, ABeamThatHitsAPlateStopsThereWithAMessage) {
  // 500 V and 300 V on plates 10 cm long, 0,5 cm apart: the beam meets the
  // upper plate 0.9 cm past the entry edge.
  std::string message;
  s4::Stage stage = s4::Stage::kBeforePlates;
  double x = 0;
  RunKeys("{F1}500{Enter}{F2}300{Enter}{F3}10{Enter}{F4}0,5{Enter}{Enter}", [&] {
    stage = s4::CurrentMotion().stage;
    x = s4::CurrentMotion().x_m;
    message = s4::PlateHitText();
    EXPECT_TRUE(MatchesReference("s4_plate_hit"));
  });
  EXPECT_EQ(stage, s4::Stage::kOnPlate);
  EXPECT_NEAR(x, 0.005 * std::sqrt(2 * 500.0 / 300), 1e-12);
  EXPECT_EQ(message, "Il fascio si ferma sulla placca superiore, a 0.9 cm dall'ingresso.");
  EXPECT_EQ(s4::SpotCount(), 0);
  EXPECT_EQ(s4::ScreenDeflectionText(), "y = ---");
  // Recorded, the row has no deflection.
  RunKeys("{F1}500{Enter}{F2}-300{Enter}{F3}10{Enter}{F4}0,5{Enter}r{Esc}");
  EXPECT_NE(s4::PlateHitText().find("inferiore"), std::string::npos);
  EXPECT_EQ(SheetValue(0, 1), -300);
  EXPECT_EQ(SheetKind(1, 1), SheetCellKind::kEmpty);
}

TEST_F(S4ViewTest, KeysStepAndTypeTheValuesWithinTheirRanges) {
  const std::vector<sim_view_test::KeySetting> controls = {
      {"accelerating_v", [] { return s4::CurrentSetup().accelerating_v; }},
      {"plate_v", [] { return s4::CurrentSetup().plate_v; }},
      {"plate_length_cm", [] { return s4::CurrentSetup().plate_length_cm; }, 1e-12},
      {"plate_gap_cm", [] { return s4::CurrentSetup().plate_gap_cm; }, 1e-12},
      {"screen_distance_cm", [] { return s4::CurrentSetup().screen_distance_cm; }, 1e-12},
  };
  const std::vector<sim_view_test::KeyScript> scripts = {
      {"{Esc}", {5000, 100, 5, 1.5, 15}},
      {"{Right}{Right}{Esc}", {5200, 100, 5, 1.5, 15}},
      {"{Down}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Esc}", {5000, 50, 5, 1.5, 15}},
      {"{F2}-295{Enter}{PgDn}{Esc}", {5000, -300, 5, 1.5, 15}},
      {"{Down}{Down}+{Esc}", {5000, 100, 5.5, 1.5, 15}},
      {"{Up}{Up}-{Esc}", {5000, 100, 5, 1.4, 15}},
      {"{Up}{PgUp}{PgUp}{Esc}", {5000, 100, 5, 1.5, 30}},
      {"{F1}400{Enter}{Esc}{Esc}", {5000, 100, 5, 1.5, 15}},   // below 500 V
      {"{F2}-301{Enter}{Esc}{Esc}", {5000, 100, 5, 1.5, 15}},  // beyond the plates
      {"{F3}12{Enter}{Esc}{Esc}", {5000, 100, 5, 1.5, 15}},
      {"{F4}0,4{Enter}{Esc}{Esc}", {5000, 100, 5, 1.5, 15}},
      {"{F5}4{Enter}{Esc}{Esc}", {5000, 100, 5, 1.5, 15}},
      {"{F5}x{Enter}{Esc}{Esc}", {5000, 100, 5, 1.5, 15}},  // not a number
      {"{F1}2E4{Enter}{F2}-75,5{Enter}{Esc}", {20000, -75.5, 5, 1.5, 15}},
      {"{Enter}{Right}{Esc}", {5100, 100, 5, 1.5, 15}},  // stepping puts the beam back
  };
  ExpectKeysSet(controls, scripts, [] { EXPECT_FALSE(s4::Fired()); });
}

TEST_F(S4ViewTest, InATerminalEveryLineKeepsItsOwnRow) {
  // A terminal shows the text of graphics mode on 80 x 25 cells: in every
  // state the student meets, no two lines of the scene share a row, and
  // the readout that matters there reads whole.
  const std::string tube(kProblemSevenTube);
  ExpectEveryLineKeepsItsRow({
      {"", "y = +5.8 mm"},  // the defaults
      {tube + "{F2}200{Enter}", "t = 674.44 ps"},
      {tube + "{F2}200{Enter}{Enter}", "Il fascio arriva sullo schermo: y = +4.8 mm."},
      {"{F6}" + tube + "{F2}4,8{Enter}", "Vd = +200.0 V"},
      {"{F6}" + tube + "{F2}4,8{Enter}{Enter}", "Vd = +200.0 V"},
      {tube + "{F2}200{Enter}{F6}{F2}10{Enter}", "le placche arrivano a 300 V."},
      {"{F1}500{Enter}{F2}300{Enter}{F3}10{Enter}{F4}0,5{Enter}{Enter}",
       "Il fascio si ferma sulla placca superiore, a 0.9 cm dall'ingresso."},
      {"{F1}500{Enter}{F2}-240{Enter}{F3}2{Enter}{F4}1{Enter}{F5}30{Enter}{Enter}",
       "fuori dal disegno"},
      {"{F1}500{Enter}{F2}100{Enter}{F3}9{Enter}{F4}3{Enter}{F5}5{Enter}{Enter}",
       "y = +28.5 mm: fuori dal disegno"},  // above, beside the plates' label
      {"{F3}1{Enter}{F4}3{Enter}{F5}5{Enter}", "Vd = +100 V   d = 3 cm"},  // the widest
      {"{F3}10{Enter}{F4}0,5{Enter}{F5}30{Enter}{F2}-1{Enter}", "Vd = -1 V   d = 0.5 cm"},
      {"{F1}15000{Enter}r", "= 72637 km/s"},
      {"{F1}20000{Enter}{F2}-300{Enter}{F6}{Enter}", "Velocità classica"},
      {"{F1}500{Enter}{F2}300{Enter}{F3}10{Enter}{F4}0,5{Enter}{F6}{F2}100{Enter}",
       "il fascio colpirebbe una placca"},
  });
}

TEST_F(S4ViewTest, TheScenesOfProblemSeven) {
  RunKeys(std::string(kProblemSevenTube) + "{F2}200{Enter}{Esc}");
  EXPECT_TRUE(MatchesReference("s4_problem7"));
  CloseGraph();
  RunKeys(std::string(kProblemSevenTube) + "{F2}200{Enter}{Enter}",
          [] { EXPECT_TRUE(MatchesReference("s4_problem7_fired")); });
  CloseGraph();
  // A spot beyond the drawing (149 mm below the axis) is said at its edge.
  RunKeys("{F1}500{Enter}{F2}-240{Enter}{F3}2{Enter}{F4}1{Enter}{F5}30{Enter}{Enter}",
          [] { EXPECT_TRUE(MatchesReference("s4_off_drawing")); });
  EXPECT_EQ(s4::ScreenDeflectionText(), "y = -148.8 mm");
  CloseGraph();
  // The inverse mode: the measured 4,8 mm, and the plates' voltage found.
  RunKeys("{F6}" + std::string(kProblemSevenTube) + "{F2}4,8{Enter}{Enter}",
          [] { EXPECT_TRUE(MatchesReference("s4_problem7_inverse")); });
}

// The plate-voltage sweep on the table and graph screens' fixture.
class S4GraphTest : public table_test::ScreenTest {};

TEST_F(S4GraphTest, TheSweepPlotsYAgainstVpAsAStraightLine) {
  // The tube as it starts: 5000 V, L = 5 cm, d = 1,5 cm, D = 15 cm: the
  // slope L·(L/2 + D) / (2·d·Va) is 7/120 mm per volt.
  Start("{F3}X*7/120{Enter}{F3}r{Enter}{Esc}", &kSimSection4);
  CurrentGraphSettings() = GraphSettings{};
  kSimSection4.experiment(1, 15);
  for (int row = 1; row <= 15; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NEAR(SheetValue(0, row), 20.0 * (row - 1), 1e-9);
    EXPECT_NEAR(SheetValue(1, row), 20.0 * (row - 1) * 7 / 120, 1e-9);
    EXPECT_NEAR(SheetValue(2, row), 20.0 * (row - 1) * 0.05 * 0.05 / (4 * 0.015 * 5000) * 1000,
                1e-9);
    EXPECT_EQ(SheetValue(4, row), 5000);
  }
  RunGraph();
  const GraphSettings& g = CurrentGraphSettings();
  EXPECT_EQ(g.x_column, 0);
  EXPECT_EQ(g.y_column, 1);
  ASSERT_EQ(g.curves[0].kind, GraphCurveKind::kFormula);
  ASSERT_EQ(g.curves[1].kind, GraphCurveKind::kFitLine);
  for (int row = 1; row <= 15; ++row) {
    double on_formula = 0, on_line = 0;
    ASSERT_TRUE(GraphCurveValue(g.curves[0], SheetValue(0, row), on_formula));
    ASSERT_TRUE(GraphCurveValue(g.curves[1], SheetValue(0, row), on_line));
    EXPECT_NEAR(on_formula, SheetValue(1, row), 1e-6);
    EXPECT_NEAR(on_line, SheetValue(1, row), 1e-6);
  }
  EXPECT_TRUE(MatchesReference("s4_sweep_graph"));
}

}  // namespace
