// The section S2 followed through its keys, headless: the final test's
// problems 2 and 3 set up on the grid, the test charge released, T opening
// the table through the frame, recording and the sweep, the scene as a
// picture.
#include "course/modules/s2_field/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console/screen_text.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "tests/course/graphics/reference_image.h"
#include "tests/course/modules/simkit/sim_view_fixture.h"

namespace {

using sim_view_test::QuizAccepts;
using sim_view_test::ScenePixels;
using sim_view_test::ToCp437;

// Problem 2: Q1 = 100 µC at (0, 4), Q2 = 200 µC at (5, 0), q0 = 0,01 µC
// at the origin, all in cm.
constexpr const char* kProblemTwo =
    "{F2}1{Enter}100{Enter}0{Enter}4{Enter}"
    "{F2}2{Enter}200{Enter}5{Enter}0{Enter}"
    "{F2}0{Enter}0,01{Enter}0{Enter}0{Enter}";

class S2ViewTest : public sim_view_test::SimViewTest {
 protected:
  S2ViewTest() : SimViewTest(kSimSection2) {}
  // Keys, then the loop left to run until it waits for a key again (the
  // released charge has stopped), then ESC.
  static void RunUntilWaiting(HeadlessPresenter* p) {
    p->set_exhausted_handler([p] { p->AddKeys("{Esc}"); });
    kSimSection2.run();
  }
};

TEST_F(S2ViewTest, ProblemTwoReadsTheResultant) {
  RunKeys(std::string(kProblemTwo) + "{Esc}");
  const s2::StudentSetup& s = s2::CurrentSetup();
  EXPECT_EQ(s.selected, s2::kTestSlot);
  EXPECT_EQ(s.fixed[0].y_cm, 4);
  EXPECT_EQ(s.fixed[1].q_uc, 200);
  EXPECT_EQ(s2::ForceText(1), "F2 = 7.184 N  r = 5.000 cm");
  EXPECT_EQ(s2::ComponentsText(1), "  Fx=-7.184 N Fy=0.000 N");
  EXPECT_EQ(s2::ResultantText(), "F = 9.116 N");
  EXPECT_TRUE(QuizAccepts(2, s2::ResultantText()));
  EXPECT_EQ(s2::DirectionText(), ToCp437("direzione: -142.0°"));
  EXPECT_EQ(s2::FieldText(), ToCp437("E = 9.116469·10^8 N/C"));
  EXPECT_TRUE(MatchesReference("s2_problem2"));
}

TEST_F(S2ViewTest, ProblemThreeOnTheWideGrid) {
  // 80 cm lie beyond the 10 cm grid: G switches to -100..100 cm. Q1 = 1 µC
  // at the origin, Q2 taken away (0), the test charge at (0, 80).
  RunKeys(
      "G{F2}1{Enter}1{Enter}0{Enter}0{Enter}{F2}2{Enter}0{Enter}"
      "{F2}0{Enter}0,01{Enter}0{Enter}80{Enter}{Esc}");
  EXPECT_TRUE(s2::CurrentSetup().wide);
  EXPECT_FALSE(s2::CurrentSetup().fixed[1].present);
  EXPECT_EQ(s2::FieldText(), "E = 14031.25 N/C");
  EXPECT_TRUE(QuizAccepts(3, s2::FieldText()));
  // On the narrow grid 80 cm is out of range: the place is refused.
  CloseGraph();
  RunKeys("{F2}0{Enter}0,01{Enter}0{Enter}80{Enter}{Esc}{Esc}");
  EXPECT_EQ(s2::CurrentSetup().test.y_cm, 5);
}

TEST_F(S2ViewTest, ArrowsNearTheGridsEdgeStayOnItWithTheirLabels) {
  // Four charges, q0 at (0, 5): the resultant points up, towards the
  // grid's top edge 5 cm away. All the arrows are shortened alike so that
  // it ends, with its "F", below the edge; nothing yellow (the resultant's
  // colour) in the grid's top 10 rows.
  RunKeys("{F2}3{Enter}1{Enter}0{Enter}-5{Enter}{F2}4{Enter}-3{Enter}-8{Enter}8{Enter}{Esc}");
  const int top = 44, left = 32, right = 372;
  EXPECT_EQ(sim_view_test::PixelsOf(Yellow, left, top, right + 1, top + 10), 0);
  // The resultant is there, and thick.
  EXPECT_GT(sim_view_test::PixelsOf(Yellow, left, top, right + 1, top + 170), 100);
}

TEST_F(S2ViewTest, TheArrowsTellTheTruthAtEverySetting) {
  // The forces on q0 and their resultant: longer for a larger force, one
  // linear scale where they fit (then the forces laid head to tail end on
  // the resultant's tip), and every arrow on the grid.
  struct Case {
    const char* what;
    const char* keys;
    bool linear;
  };
  const Case cases[] = {
      {"the defaults", "", true},
      {"problem 2", kProblemTwo, true},
      {"four charges, q0 near the top edge",
       "{F2}3{Enter}1{Enter}0{Enter}-5{Enter}{F2}4{Enter}-3{Enter}-8{Enter}8{Enter}", true},
      {"q0 near the left edge", "0{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}", true},
      {"problem 3 on the wide grid",
       "G{F2}1{Enter}1{Enter}0{Enter}0{Enter}{F2}2{Enter}0{Enter}"
       "{F2}0{Enter}0,01{Enter}0{Enter}80{Enter}",
       true},
      {"1 µC beside 100 µC", "{F2}2{Enter}-100{Enter}9{Enter}0{Enter}", false},
      {"three charges, one far weaker",
       "{F2}3{Enter}0,001{Enter}0{Enter}9{Enter}{F2}2{Enter}-3{Enter}5{Enter}0{Enter}", false},
  };
  constexpr int kGrid[] = {32, 44, 372, 384};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunKeys(std::string(c.keys) + "{Esc}");
    const auto forces = sim_view_test::ArrowsDrawn({LightRed, LightMagenta, LightGreen, LightBlue});
    const auto resultant = sim_view_test::ArrowsDrawn({Yellow});
    auto all = forces;
    all.insert(all.end(), resultant.begin(), resultant.end());
    ASSERT_FALSE(forces.empty());
    EXPECT_TRUE(sim_view_test::ArrowsInside(kGrid[0], kGrid[1], kGrid[2], kGrid[3]));
    EXPECT_TRUE(sim_view_test::TextKeepsItsRows());  // the labels, as a terminal shows them
    EXPECT_TRUE(sim_view_test::LengthsGrowWithMagnitude(all));
    EXPECT_EQ(sim_view_test::OneLinearScale(all), c.linear);
    if (c.linear && resultant.size() == 1) {
      double sx = 0, sy = 0;
      for (const DrawnArrow& a : forces) {
        sx += a.x2 - a.x1;
        sy += a.y2 - a.y1;
      }
      EXPECT_NEAR(sx, resultant[0].x2 - resultant[0].x1, 1.0);
      EXPECT_NEAR(sy, resultant[0].y2 - resultant[0].y1, 1.0);
    }
    // The scale bar says which scale.
    const std::string screen = TextRunsScreen(Video());
    EXPECT_NE(screen.find(c.linear ? "(lineare)" : "a tacca"), std::string::npos);
    CloseGraph();
  }
  // On the left edge the forces point out of the grid: no arrow could
  // stay on it, and the scene says so instead.
  RunKeys("0{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Esc}");
  EXPECT_TRUE(sim_view_test::ArrowsDrawn().empty());
  EXPECT_NE(TextRunsScreen(Video()).find("uscirebbero dalla griglia"), std::string::npos);
}

TEST_F(S2ViewTest, TheFieldAsArrowsAndLinesAndThePotential) {
  // Problem 3 on the wide grid: E and V at q0 against the closed forms
  // (14031.25 N/C, k Q / r = 11225 V), then the field's grid of arrows and
  // its lines.
  const std::string problem3 =
      "G{F2}1{Enter}1{Enter}0{Enter}0{Enter}{F2}2{Enter}0{Enter}"
      "{F2}0{Enter}0,01{Enter}0{Enter}80{Enter}";
  RunKeys(problem3 + "{Esc}");
  EXPECT_EQ(s2::FieldText(), "E = 14031.25 N/C");
  EXPECT_EQ(s2::PotentialText(), "V = 11225 V");
  CloseGraph();
  // The defaults' dipole with both views: each field arrow longer where E
  // is stronger, all on the grid.
  RunKeys("EL{Esc}");
  EXPECT_TRUE(s2::CurrentSetup().field_grid);
  EXPECT_TRUE(s2::CurrentSetup().field_lines);
  const auto field = sim_view_test::ArrowsDrawn({Cyan});
  EXPECT_EQ(field.size(), 100u);
  EXPECT_TRUE(sim_view_test::LengthsGrowWithMagnitude(field));
  EXPECT_TRUE(sim_view_test::ArrowsInside(32, 44, 372, 384));
  EXPECT_EQ(s2::PotentialText(), "V = 0 V");  // on the dipole's middle line
  EXPECT_TRUE(MatchesReference("s2_field"));
  EXPECT_TRUE(sim_view_test::TextKeepsItsRows());
  CloseGraph();
  // E and L again take them away; the potential between two equal charges
  // is twice one's.
  RunKeys("ELEL{F2}2{Enter}2{Enter}5{Enter}0{Enter}{F2}0{Enter}0,01{Enter}0{Enter}0{Enter}{Esc}");
  EXPECT_FALSE(s2::CurrentSetup().field_grid);
  EXPECT_FALSE(s2::CurrentSetup().field_lines);
  EXPECT_TRUE(sim_view_test::ArrowsDrawn({Cyan}).empty());
  EXPECT_EQ(s2::PotentialText(), ToCp437("V = 7.1840·10^5 V"));
  EXPECT_EQ(s2::ResultantText(), "F = 0.000 N");
}

TEST_F(S2ViewTest, AnEmptySlotShowsNoValueInItsBox) {
  // Q3 is empty: its value box says so; Q1's shows its 2 µC.
  for (auto [keys, shown] : {std::pair{"{F2}3{Enter}", "Valore attuale: nessuno"},
                             std::pair{"{F2}1{Enter}", "Valore attuale: 2"}}) {
    SCOPED_TRACE(keys);
    RunKeys(
        keys,
        [shown = std::string(shown)] {
          EXPECT_NE(TextRunsScreen(Video()).find(shown), std::string::npos)
              << TextRunsScreen(Video());
        },
        "{Esc}{Esc}");
    CloseGraph();
  }
}

// The charge the student has selected: a fixed one or the test charge.
const s2::ChargeSlot& SelectedSlot() {
  const s2::StudentSetup& s = s2::CurrentSetup();
  return s.selected == s2::kTestSlot ? s.test : s.fixed[s.selected];
}

TEST_F(S2ViewTest, KeysSelectMoveAndSetTheCharges) {
  const std::vector<sim_view_test::KeySetting> setup = {
      {"selected", [] { return s2::CurrentSetup().selected; }},
      {"x_cm", [] { return SelectedSlot().x_cm; }},
      {"y_cm", [] { return SelectedSlot().y_cm; }},
      {"present", [] { return SelectedSlot().present; }},
      {"wide", [] { return s2::CurrentSetup().wide; }},
      {"test_mass_g", [] { return s2::CurrentSetup().test_mass_g; }},
  };
  const int q0 = s2::kTestSlot;
  const std::vector<sim_view_test::KeyScript> scripts = {
      {"{Esc}", {0, -5, 0, true, false, 1}},
      {"{Tab}{Esc}", {1, 5, 0, true, false, 1}},
      {"{Tab}{Tab}{Tab}{Tab}{Esc}", {q0, 0, 5, true, false, 1}},
      {"0{Up}{Up}{Left}{Esc}", {q0, -1, 7, true, false, 1}},
      {"0{Up}{Up}{Up}{Up}{Up}{Up}{Esc}", {q0, 0, 10, true, false, 1}},  // the edge
      {"3{Right}{Esc}", {2, 0, 5, false, false, 1}},                    // absent: not moved
      // While q0 moves the presses of a held key come as one run: each
      // press still counts.
      {"{Enter}{Right}{Right}{Right}{Esc}", {0, -2, 0, true, false, 1}},
      {"{F2}3{Enter}-1{Enter}2{Enter}{Esc}{Esc}", {2, 2, 5, true, false, 1}},
      {"{F2}1{Enter}0{Enter}{Esc}", {0, -5, 0, false, false, 1}},  // 0 takes it away
      {"{F2}4{Enter}5{Enter}20{Enter}{Esc}{Esc}", {3, 0, -5, true, false, 1}},
      {"G2{Right}{Esc}", {1, 10, 0, true, true, 1}},                 // steps of 10 cm
      {"G0{Up}{Up}{Up}{Up}{Up}G{Esc}", {q0, 0, 50, true, true, 1}},  // G refused
      {"GG{Esc}", {0, -5, 0, true, false, 1}},
      {"{F1}2,5{Enter}{Esc}", {0, -5, 0, true, false, 2.5}},  // F1: the test charge's mass
  };
  ExpectKeysSet(setup, scripts);
}

TEST_F(S2ViewTest, ReleasedTheTestChargeMovesUntilItStops) {
  // The default pair: +2 µC at (-5, 0), -2 µC at (5, 0); q0 > 0 moved
  // down to the origin is pushed by the one and pulled by the other until
  // it reaches Q2.
  HeadlessPresenter* p = Start("0{Down}{Down}{Down}{Down}{Down}{Enter}");
  OpenFresh();
  RunUntilWaiting(p);
  EXPECT_TRUE(s2::Released());
  EXPECT_EQ(s2::CurrentMotion().stop, s2::StopReason::kReachedCharge);
  EXPECT_EQ(s2::StopText(), "La carica di prova ha raggiunto Q2.");
  EXPECT_GT(p->elapsed_ms(), 400);  // frames paced by the console's delay
  // Enter puts it back.
  p->AddKeys("{Enter}{Esc}");
  kSimSection2.run();
  EXPECT_FALSE(s2::Released());
  EXPECT_EQ(s2::ModelSetup().test.x_m, 0);
  // Alone, a positive charge pushes q0 off the grid.
  p->AddKeys(
      "0{Up}{Up}{Up}{Up}{Up}{F2}2{Enter}0{Enter}{F2}1{Enter}2{Enter}0{Enter}0{Enter}{Enter}");
  RunUntilWaiting(p);
  EXPECT_EQ(s2::CurrentMotion().stop, s2::StopReason::kLeftGrid);
  EXPECT_EQ(s2::StopText(), ToCp437("La carica di prova è uscita dalla griglia."));
  EXPECT_NEAR(s2::CurrentMotion().y_m, 0.10, 1e-12);
  // Between two equal charges the force is zero: nothing to release.
  p->AddKeys(
      "{Enter}{F2}1{Enter}2{Enter}-5{Enter}0{Enter}{F2}2{Enter}2{Enter}5{Enter}0{Enter}{F2}0{Enter}"
      "0,01{Enter}0{Enter}0{Enter}{Enter}"
      "{Esc}");
  kSimSection2.run();
  EXPECT_FALSE(s2::Released());
  EXPECT_EQ(s2::ResultantText(), "F = 0.000 N");
  EXPECT_EQ(s2::DirectionText(), "direzione: nessuna");
}

TEST_F(S2ViewTest, AnOrbitThatNeverEndsIsStoppedAfterAMinute) {
  // The default pair with q0 above them: it swings round without reaching
  // a charge or leaving the grid; after a minute of frames it is stopped
  // and the panel says why, its place rounded to fit the panel's line.
  HeadlessPresenter* p = Start("{Enter}");
  OpenFresh();
  RunUntilWaiting(p);
  EXPECT_EQ(s2::CurrentMotion().stop, s2::StopReason::kNone);
  EXPECT_EQ(s2::StopText(), "Fermata dopo un minuto: oscilla senza uscire.");
  EXPECT_GE(p->elapsed_ms(), 60000);
  EXPECT_TRUE(MatchesReference("s2_stopped_after_a_minute"));
}

TEST_F(S2ViewTest, RecordAndTheSweepAlongALine) {
  RunKeys(std::string(kProblemTwo) + "r{Esc}");
  EXPECT_EQ(SheetTitle(0), "x [m]");
  EXPECT_EQ(SheetTitle(2), "F [N]");
  EXPECT_EQ(SheetTitle(5), "E [N/C]");
  EXPECT_EQ(SheetValue(0, 1), 0);
  EXPECT_NEAR(SheetValue(2, 1), 9.11647, 1e-5);
  EXPECT_NEAR(SheetValue(3, 1), -7.184, 1e-9);
  EXPECT_NEAR(SheetValue(5, 1), 9.11647e8, 1e3);
  kSimSection2.experiment(1, 15);
  // From the origin to (10, 0) cm in steps of 1 cm: row 6 falls on Q2 at
  // (5, 0), where the force is not defined and its cells stay empty.
  for (int row = 1; row <= 15; ++row) {
    SCOPED_TRACE(row);
    if (row <= 11) {
      EXPECT_NEAR(SheetValue(0, row), 0.01 * (row - 1), 1e-12);
    }
    EXPECT_EQ(SheetKind(2, row),
              row == 6 || row > 11 ? SheetCellKind::kEmpty : SheetCellKind::kNumber);
  }
  for (int column = 7; column < 10; ++column) EXPECT_EQ(SheetTitle(column), "");
  EXPECT_NEAR(SheetValue(2, 1), 9.11647, 1e-5);
  EXPECT_EQ(s2::CurrentSetup().test.x_cm, 0);  // the set-up is left alone
  EXPECT_EQ(kSimSection2.graph_x_column, 0);
  EXPECT_EQ(kSimSection2.graph_y_column, 2);
}

TEST_F(S2ViewTest, InATerminalTheHelpLineKeepsItsRow) {
  // A terminal shows graphics text on 80 x 25 cells, lines closer than a
  // cell's height pushed down a row: the scene's panels must leave the
  // bottom row to the help line.
  EXPECT_EQ(BottomRowInATerminal(),
            " Start/Reset: <┘  Pesi: F1  Cariche seleziona/valori: F2  Tabella: T  ESC: Menu");
}

TEST_F(S2ViewTest, InATerminalEveryLineKeepsItsOwnRow) {
  // The states a student meets, each drawn as the terminal shows it: the
  // defaults, problem 2, four charges with the test charge among them, on
  // the wide grid, a charge taken away, the released test charge stopped
  // on a charge, off the grid and after a minute, and a message under the
  // scene; then the test charge moving, paused by ESC and drawn again.
  ExpectEveryLineKeepsItsRow({
      {""},
      {kProblemTwo},
      {"{F2}3{Enter}1{Enter}0{Enter}-5{Enter}{F2}4{Enter}-3{Enter}-8{Enter}8{Enter}"},
      {"{F2}3{Enter}-0,5{Enter}-2{Enter}3{Enter}{F2}4{Enter}3{Enter}4{Enter}-3{Enter}0{Down}{Down}"
       "{Down}{Down}{Left}{Left}"},
      {"G{F2}1{Enter}1{Enter}0{Enter}0{Enter}{F2}2{Enter}0{Enter}"
       "{F2}0{Enter}0,01{Enter}0{Enter}80{Enter}"},
      {"0{Down}{Down}{Down}{Down}{Down}{Enter}"},
      {"0{Up}{Up}{Up}{Up}{Up}{F2}2{Enter}0{Enter}{F2}1{Enter}2{Enter}0{Enter}0{Enter}{Enter}"},
      {"{Enter}"},
      {"3{Right}"},
      {"{F2}1{Enter}-5{Enter}0{Enter}5{Enter}"},
      {"{Enter}", "", sim_view_test::LookedAt::kDrawnAgainAfterEsc, [] { return s2::Released(); }},
  });
}

TEST_F(S2ViewTest, TOpensTheTableAndTheSceneComesBackAsItWas) {
  // Simulazione with problem 2, ESC to the bar (the scene is taken), then
  // Simulazione again and T: the table screen (its keys ended with Esc, closed with a key), and the
  // bar over the scene drawn again; ESC leaves.
  HeadlessPresenter* p = Start(std::string("{Enter}") + kProblemTwo + "{Esc}");
  std::vector<std::uint8_t> before;
  int stage = 0;
  p->set_exhausted_handler([&] {
    if (stage == 0) {
      before = ScenePixels();
      TableShown = false;
      p->AddKeys("{Enter}T{Esc}x");
    } else {
      EXPECT_TRUE(TableShown);
      EXPECT_TRUE(ScenePixels() == before);
      p->AddKeys("{Esc}");
    }
    ++stage;
  });
  SimSection2 = true;
  RunSimSection(2);
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(Video().mode, VideoMode::kText80x25);
  EXPECT_EQ(
      MenuItems[1].HelpLine.view(),
      ToCp437("Start/Reset: <┘  Pesi: F1  Cariche seleziona/valori: F2  Tabella: T  ESC: Menu"));
  // A second visit of the run finds problem 2 as it was left.
  ExpectASecondVisitToShow(before);
  EXPECT_EQ(s2::ResultantText(), "F = 9.116 N");
  // The request of T does not outlive the section: the bar waits again.
  p = Start("{Esc}");
  SimRequestMenuItem('2');
  RunSimSection(5);
  EXPECT_EQ(p->keys_left(), 0u);
  SimSection2 = false;
}

}  // namespace
