// The section S1 followed through its keys, headless: the final test's
// problem 1 on the table, the pendulums let go to their equilibrium, the
// spheres that touch, recording and the sweep, the scenes as pictures.
#include "course/modules/s1_coulomb/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/console/screen_text.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "course/modules/plot/graph_screen.h"
#include "tests/course/graphics/reference_image.h"
#include "tests/course/modules/simkit/sim_view_fixture.h"

namespace {

using sim_view_test::QuizAccepts;
using sim_view_test::ScenePixels;
using sim_view_test::ToCp437;

class S1ViewTest : public sim_view_test::SimViewTest {
 protected:
  S1ViewTest() : SimViewTest(kSimSection1) {}
  // The swing run frame by frame, as the section's loop does between keys.
  static int SwingToRest() {
    int frames = 0;
    while (s1::SwingFrame() && frames < 10000) ++frames;
    return frames;
  }
};

TEST_F(S1ViewTest, ProblemOneOnTheTableReadsItsForce) {
  // q1 = 500 µC, q2 = -2 µC, 12,5 cm apart on the table.
  RunKeys("{F5}{F2}500{Enter}-2{Enter}d12,5{Enter}{Esc}");
  EXPECT_EQ(s1::CurrentSetup().arrangement, s1::Arrangement::kTable);
  EXPECT_EQ(s1::ForceText(), "F = -574.72 N");
  EXPECT_TRUE(QuizAccepts(1, s1::ForceText()));
  EXPECT_EQ(s1::ForceKindText(), "attrattiva");
  EXPECT_EQ(s1::DistanceCmText(), "r = 12.50 cm");
  EXPECT_EQ(s1::DistanceMText(), "  = 0.1250 m");
  EXPECT_TRUE(MatchesReference("s1_problem1"));
}

// Whether the segments a-b and c-d cross.
bool Cross(const DrawnArrow& a, const DrawnArrow& b) {
  auto side = [](double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  const double d1 = side(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1);
  const double d2 = side(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2);
  const double d3 = side(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1);
  const double d4 = side(b.x1, b.y1, b.x2, b.y2, a.x2, a.y2);
  return d1 * d2 < 0 && d3 * d4 < 0;
}

TEST_F(S1ViewTest, TheArrowsTellTheTruthAtEverySetting) {
  // F (yellow) and m·g (green) on the pendulums, F on the table: longer for
  // a larger force, F and m·g in one linear scale where they fit (the
  // triangle tan α = F/(m·g) then closes), F on each sphere's outer side
  // (attracting it points at the other sphere and ends at its own, so the
  // two never cross), and everything in the scene or, where it cannot be,
  // a sentence instead.
  struct Case {
    const char* what;
    const char* keys;
    bool linear;  // F and m·g
    bool drawn;   // else the scene says why not
  };
  const Case cases[] = {
      {"the defaults, hanging", "", true, true},
      {"attracting, hanging", "{F2}0,2{Enter}-0,2{Enter}", true, true},
      {"a weak force beside m·g", "{F2}0,01{Enter}0,01{Enter}", false, true},
      {"a strong one", "{F2}2{Enter}2{Enter}", false, true},
      {"the threads 1 m long, zoom 2x", "L1{Enter}+", true, true},
      {"in water", "M{F2}0,5{Enter}0,5{Enter}", true, true},
      {"zoom 16x, 30 cm apart", "d30{Enter}++++", true, false},
      {"problem 1 on the table", "{F5}{F2}500{Enter}-2{Enter}d12,5{Enter}", false, true},
      {"the table at 1 m, repelling", "{F5}{F2}1000{Enter}1000{Enter}d100{Enter}", false, true},
      {"the table at 1 cm, zoom 16x", "{F5}{F2}0,001{Enter}-0,001{Enter}d1{Enter}++++", false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunKeys(std::string(c.keys) + "{Esc}");
    const auto forces = sim_view_test::ArrowsDrawn({Yellow});
    const auto all = sim_view_test::ArrowsDrawn();
    EXPECT_TRUE(sim_view_test::ArrowsInside(1, 32, 403, 400));
    // The labels as a terminal shows them: each whole on its row.
    EXPECT_TRUE(sim_view_test::TextKeepsItsRows());
    const std::string screen = TextRunsScreen(Video());
    if (!c.drawn) {
      EXPECT_TRUE(all.empty());
      EXPECT_NE(screen.find("uscirebbero dalla scena"), std::string::npos) << screen;
      CloseGraph();
      continue;
    }
    ASSERT_EQ(forces.size(), 2u);
    EXPECT_TRUE(sim_view_test::LengthsGrowWithMagnitude(all));
    EXPECT_FALSE(Cross(forces[0], forces[1]));
    if (s1::CurrentSetup().arrangement == s1::Arrangement::kPendulums) {
      EXPECT_EQ(sim_view_test::OneLinearScale(all), c.linear);
      EXPECT_NE(screen.find(c.linear ? "(lineare)" : "a tacca"), std::string::npos);
    }
    if (std::string_view(c.what) == "attracting, hanging") {
      EXPECT_TRUE(MatchesReference("s1_attracting"));
    }
    if (std::string_view(c.what) == "in water") {
      EXPECT_TRUE(MatchesReference("s1_water"));
    }
    if (std::string_view(c.what) == "a weak force beside m·g") {
      EXPECT_TRUE(MatchesReference("s1_weak_force"));
    }
    // Attracting, each arrow points at the other sphere.
    const bool attracting = s1::ShownForce_n() < 0;
    const bool left_points_right = forces[0].x2 > forces[0].x1;
    EXPECT_EQ(left_points_right, attracting);
    CloseGraph();
  }
  // On the table the same charges closer pull harder: a longer arrow.
  RunKeys("{F5}{F2}500{Enter}-2{Enter}d12,5{Enter}{Esc}");
  const double at_12_5_cm = sim_view_test::ArrowLength(sim_view_test::ArrowsDrawn({Yellow})[0]);
  CloseGraph();
  RunKeys("{F5}{F2}500{Enter}-2{Enter}d8{Enter}{Esc}");
  EXPECT_NEAR(s1::ShownForce_n(), -1403.1, 0.1);
  EXPECT_GT(sim_view_test::ArrowLength(sim_view_test::ArrowsDrawn({Yellow})[0]), at_12_5_cm);
}

TEST_F(S1ViewTest, ASwingThatWouldLeaveTheSceneStopsAndSaysWhy) {
  // +5 µC and -1 µC 2 cm apart: they meet, share +2 µC each and fly apart
  // over the horizontal. The swing stops where the picture would leave the
  // scene, and the scene says why.
  RunKeys("d2{Enter}{F2}5{Enter}-1{Enter}{Enter}{Esc}");
  SwingToRest();
  EXPECT_GE(s1::CurrentMotion().contacts, 1);
  EXPECT_EQ(s1::CurrentSwing(), s1::Swing::kStopped);
  kSimSection1.draw();
  EXPECT_TRUE(sim_view_test::ArrowsDrawn().empty());
  const std::string screen = TextRunsScreen(Video());
  EXPECT_NE(screen.find("oltre l'orizzontale"), std::string::npos) << screen;
  EXPECT_NE(screen.find("fermati: fuori dalla scena"), std::string::npos);
  EXPECT_TRUE(sim_view_test::TextKeepsItsRows());
  EXPECT_TRUE(MatchesReference("s1_beyond_scene"));
}

TEST_F(S1ViewTest, KeysStepAndTypeTheValuesWithinTheirRanges) {
  const std::vector<sim_view_test::KeySetting> setup = {
      {"mass1_g", [] { return s1::CurrentSetup().mass1_g; }},
      {"mass2_g", [] { return s1::CurrentSetup().mass2_g; }},
      {"charge1_uc", [] { return s1::CurrentSetup().charge1_uc; }},
      {"charge2_uc", [] { return s1::CurrentSetup().charge2_uc; }},
      {"thread_m", [] { return s1::CurrentSetup().thread_m; }},
      {"gap_cm", [] { return s1::CurrentSetup().gap_cm; }},
      {"table_cm", [] { return s1::CurrentSetup().table_cm; }},
      {"water", [] { return s1::CurrentSetup().water; }},
  };
  const std::vector<sim_view_test::KeyScript> scripts = {
      {"{Esc}", {10, 10, 0.1, 0.1, 0.5, 4, 10, false}},
      {"{F1}20{Enter}5{Enter}{Esc}", {20, 5, 0.1, 0.1, 0.5, 4, 10, false}},
      {"{F1}20{Enter}{Esc}{Esc}", {20, 10, 0.1, 0.1, 0.5, 4, 10, false}},
      {"{F1}60{Enter}{Esc}{Esc}", {10, 10, 0.1, 0.1, 0.5, 4, 10, false}},  // out of range
      {"{F2}-0,5{Enter}2E-3{Enter}{Esc}", {10, 10, -0.5, 0.002, 0.5, 4, 10, false}},
      {"{F2}0{Enter}{Esc}", {10, 10, 0.1, 0.1, 0.5, 4, 10, false}},  // below 1 nC: refused
      {"{F2}1{Enter}0,0001{Enter}{Esc}", {10, 10, 1, 0.1, 0.5, 4, 10, false}},
      {"l0,8{Enter}{Esc}", {10, 10, 0.1, 0.1, 0.8, 4, 10, false}},
      {"L2{Enter}{Esc}{Esc}", {10, 10, 0.1, 0.1, 0.5, 4, 10, false}},
      {"{Right}{Right}{PgUp}{Esc}", {10, 10, 0.1, 0.1, 0.5, 16, 10, false}},
      // While the spheres swing the presses of a held key come as one run:
      // each press still counts.
      {"{Enter}{Right}{Right}{Right}{Esc}", {10, 10, 0.1, 0.1, 0.5, 7, 10, false}},
      {"d0{Enter}{Left}{Esc}", {10, 10, 0.1, 0.1, 0.5, 0, 10, false}},
      {"{F5}{Left}{PgUp}{PgUp}{Esc}", {10, 10, 0.1, 0.1, 0.5, 4, 29, false}},
      {"{F5}d150{Enter}{Esc}d100{Enter}{PgUp}{Esc}", {10, 10, 0.1, 0.1, 0.5, 4, 100, false}},
      {"m{Esc}", {10, 10, 0.1, 0.1, 0.5, 4, 10, true}},
      {"mM{Esc}", {10, 10, 0.1, 0.1, 0.5, 4, 10, false}},
  };
  ExpectKeysSet(setup, scripts);
}

TEST_F(S1ViewTest, WaterWeakensTheForceEightyTimes) {
  RunKeys("{F5}{Esc}");
  double in_air = s1::ShownForce_n();
  CloseGraph();
  RunKeys("{F5}m{Esc}");
  EXPECT_NEAR(s1::ShownForce_n() * 80, in_air, std::abs(in_air) * 1e-12);
}

TEST_F(S1ViewTest, LetGoThePendulumsSwingToTheirEquilibrium) {
  // Enter lets go; the loop runs its frames while no key is waiting and,
  // once the spheres are at rest, waits for a key: the script's end.
  HeadlessPresenter* p = Start("{F2}0,2{Enter}0,2{Enter}{Enter}");
  s1::Swing when_waiting = s1::Swing::kSwinging;
  p->set_exhausted_handler([&] {
    when_waiting = s1::CurrentSwing();
    p->AddKeys("{Esc}");
  });
  OpenFresh();
  kSimSection1.run();
  EXPECT_EQ(when_waiting, s1::Swing::kSettled);
  // Real time, paced by the console's delay: some seconds of swinging, but
  // no long wait for the end of a swing too small to see.
  EXPECT_GT(p->elapsed_ms(), 2000);
  EXPECT_LT(p->elapsed_ms(), 15000);
  // At rest tan α = F / (m g) for both (equal masses, repelling).
  const s1::Readouts r = s1::Read(s1::ModelSetup(), s1::CurrentMotion());
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(r.alpha_deg[i], 1);
    EXPECT_NEAR(r.tan_alpha[i], r.force_over_weight[i], 1e-4 * r.force_over_weight[i]);
  }
  EXPECT_EQ(s1::TanAlphaText(0).substr(9), s1::ForceOverWeightText(0).substr(11));
  EXPECT_EQ(s1::ForceKindText(), "repulsiva");
  // The equilibrium as a picture: threads opened, arrows, readouts.
  EXPECT_TRUE(MatchesReference("s1_equilibrium"));
  // Enter again hangs them back, still.
  p->AddKeys("{Enter}{Esc}");
  kSimSection1.run();
  EXPECT_EQ(s1::CurrentSwing(), s1::Swing::kHanging);
  EXPECT_EQ(s1::Read(s1::ModelSetup(), s1::CurrentMotion()).alpha_deg[0], 0);
  // ESC during the swing pauses it; the next Simulazione goes on.
  p->AddKeys("{Enter}{Esc}");
  kSimSection1.run();
  EXPECT_EQ(s1::CurrentSwing(), s1::Swing::kSwinging);
}

TEST_F(S1ViewTest, OppositeChargesMeetShareAndTheScreenSaysSo) {
  // +0,3 µC and -0,1 µC, 2 cm apart: they attract, touch and share
  // +0,1 µC each, which then pushes them apart.
  HeadlessPresenter* p = RunKeys("d2{Enter}{F2}0,3{Enter}-0,1{Enter}{Enter}{Esc}");
  EXPECT_TRUE(s1::ContactText().empty());
  EXPECT_GT(SwingToRest(), 1);
  const s1::State& st = s1::CurrentMotion();
  EXPECT_GE(st.contacts, 1);
  EXPECT_NEAR(st.charge_c[0], 1e-7, 1e-15);
  EXPECT_NEAR(st.charge_c[1], 1e-7, 1e-15);
  EXPECT_EQ(s1::ContactText(), ToCp437("si sono divise la carica: q1 = q2 = +100.0 nC"));
  EXPECT_EQ(s1::ForceKindText(), "repulsiva");
  // The warning's red text stands in the panel, below the readouts.
  kSimSection1.draw();
  EXPECT_GT(sim_view_test::PixelsOf(LightRed, 412, 284, 630, 360), 0);
  EXPECT_TRUE(MatchesReference("s1_contact"));
  // Reset gives the student's charges back.
  p->AddKeys("{Enter}{Esc}");
  kSimSection1.run();
  EXPECT_EQ(s1::CurrentMotion().contacts, 0);
  EXPECT_NEAR(s1::CurrentMotion().charge_c[0], 3e-7, 1e-18);
}

TEST_F(S1ViewTest, AnglesAndRatiosFitThePanelFromTinyToWide) {
  // Equal and opposite charges meet and leave both neutral: the threads
  // hang straight again, within what the swing settles to. Weak charges
  // open them by a quarter of a degree, strong ones by some fifteen; tan α
  // and F/(m·g) read alike to the last digit shown.
  struct Case {
    const char* keys;
    const char *alpha, *tan_alpha;
  };
  const Case cases[] = {
      {"{F2}0,3{Enter}-0,3{Enter}{Enter}{Esc}", "α1 = 0.000°", "tan α1 = 0.000"},
      {"{F2}0,01{Enter}0,01{Enter}{Enter}{Esc}", "α1 = 0.264°", "tan α1 = +0.004602"},
      {"{F2}0,5{Enter}0,5{Enter}{Enter}{Esc}", "α1 = 14.76°", "tan α1 = +0.2634"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunKeys(c.keys);
    SwingToRest();
    EXPECT_EQ(s1::AlphaText(0), ToCp437(c.alpha));
    EXPECT_EQ(s1::TanAlphaText(0), ToCp437(c.tan_alpha));
    EXPECT_EQ(s1::TanAlphaText(0).substr(9), s1::ForceOverWeightText(0).substr(11));
    // Both angles on one line of the panel (26 characters).
    EXPECT_LE((s1::AlphaText(0) + " " + s1::AlphaText(1)).size(), 26u);
    CloseGraph();
  }
}

TEST_F(S1ViewTest, RecordAndTheSweepOfTheDistance) {
  RunKeys("{F5}{F2}500{Enter}-2{Enter}d12,5{Enter}r{Esc}");
  EXPECT_EQ(SheetTitle(0), "r [m]");
  EXPECT_EQ(SheetTitle(1), "F [N]");
  EXPECT_EQ(SheetTitle(4), ToCp437("εr"));
  EXPECT_EQ(SheetTitle(5), ToCp437("tan α"));
  EXPECT_EQ(SheetTitle(7), "");  // H to J are the student's
  EXPECT_NEAR(SheetValue(0, 1), 0.125, 1e-12);
  EXPECT_NEAR(SheetValue(1, 1), -574.72, 1e-8);
  EXPECT_NEAR(SheetValue(2, 1), 5e-4, 1e-15);
  EXPECT_NEAR(SheetValue(3, 1), -2e-6, 1e-17);
  EXPECT_EQ(SheetKind(5, 1), SheetCellKind::kEmpty);  // no angle on the table
  kSimSection1.experiment(1, 15);
  for (int row = 1; row <= 15; ++row) {
    SCOPED_TRACE(row);
    double r = SheetValue(0, row);
    EXPECT_NEAR(r, 0.05 + 0.05 * (row - 1), 1e-12);
    EXPECT_NEAR(SheetValue(1, row), 8.98e9 * 5e-4 * -2e-6 / (r * r), 1e-7);
  }
  EXPECT_EQ(s1::CurrentSetup().table_cm, 12.5);  // the set-up is left alone
  EXPECT_EQ(kSimSection1.graph_x_column, 0);
  EXPECT_EQ(kSimSection1.graph_y_column, 1);
  // A row of the pendulums carries the angle.
  CloseGraph();
  RunKeys("R{Esc}");
  EXPECT_NEAR(SheetValue(0, 1), 0.04, 1e-12);
  EXPECT_EQ(SheetKind(5, 1), SheetCellKind::kNumber);
  EXPECT_EQ(SheetKind(6, 1), SheetCellKind::kNumber);
  for (int column = 7; column < 10; ++column)
    EXPECT_EQ(SheetKind(column, 1), SheetCellKind::kEmpty);
}

TEST_F(S1ViewTest, ZoomKeepsThePhysicsAndStopsAtItsEnds) {
  RunKeys("++++++{Esc}");
  EXPECT_EQ(s1::CurrentSetup().zoom, 4);
  double f = s1::ShownForce_n();
  CloseGraph();
  RunKeys("+-{Esc}");
  EXPECT_EQ(s1::CurrentSetup().zoom, 0);
  EXPECT_EQ(s1::ShownForce_n(), f);
}

TEST_F(S1ViewTest, TheSectionKeepsItsSetUpAndScenePastTheTableAndASecondVisit) {
  // Through the frame: Simulazione, problem 1 on the table, ESC to the bar
  // (the script's end: the scene is taken); the table screen (its keys ended with Esc, closed with
  // a key) and back (the scene again); ESCI.
  HeadlessPresenter* p = Start("{Enter}{F5}{F2}500{Enter}-2{Enter}d12,5{Enter}{Esc}");
  std::vector<std::uint8_t> before;
  int stage = 0;
  p->set_exhausted_handler([&] {
    if (stage == 0) {
      before = ScenePixels();
      p->AddKeys("{Right}{Enter}{Esc}x");
    } else {
      EXPECT_TRUE(ScenePixels() == before);
      p->AddKeys("{Esc}");
    }
    ++stage;
  });
  SimSection2 = false;
  RunSimSection(1);
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(s1::ForceText(), "F = -574.72 N");
  // Its help line is the menu bar's own.
  EXPECT_EQ(
      MenuItems[1].HelpLine.view(),
      ToCp437("Start/Reset: <┘  Pesi: F1   Cariche: F2   Zoom:+/-   Orizzont.: F5   ESC: Menu"));
  // A second visit in the same run finds the scene as it was left.
  ExpectASecondVisitToShow(before);
  EXPECT_EQ(s1::CurrentSetup().table_cm, 12.5);
}

TEST_F(S1ViewTest, InATerminalTheHelpLineKeepsItsRow) {
  // A terminal shows graphics text on 80 x 25 cells, lines closer than a
  // cell's height pushed down a row: the scene's panels must leave the
  // bottom row to the help line.
  EXPECT_EQ(BottomRowInATerminal(),
            " Start/Reset: <┘  Pesi: F1   Cariche: F2   Zoom:+/-   Orizzont.: F5   ESC: Menu");
}

TEST_F(S1ViewTest, InATerminalEveryLineKeepsItsOwnRow) {
  // The states a student meets, each drawn as the terminal shows it: the
  // defaults, at rest after the swing, the spheres that touched, water and
  // the largest zoom, unequal masses, and on the table problem 1, a weak
  // and a strong force, a message under the scene; then a swing paused by
  // ESC, drawn again.
  ExpectEveryLineKeepsItsRow({
      {""},
      {"{F2}0,2{Enter}0,2{Enter}{Enter}"},
      {"d2{Enter}{F2}0,3{Enter}-0,1{Enter}{Enter}"},
      {"m++"},
      {"++++{F2}0,5{Enter}0,5{Enter}{Enter}"},
      {"{F1}5{Enter}40{Enter}{F2}0,3{Enter}0,3{Enter}{Enter}"},
      {"{F2}0,05{Enter}-0,05{Enter}d20{Enter}"},
      {"{F5}"},
      {"{F5}{F2}500{Enter}-2{Enter}d12,5{Enter}"},
      {"{F5}m{F2}-0,001{Enter}0,001{Enter}d100{Enter}"},
      {"{F5}++++d1{Enter}{Enter}"},
      {"{Enter}", "", sim_view_test::LookedAt::kDrawnAgainAfterEsc,
       [] { return s1::CurrentSwing() == s1::Swing::kSwinging; }},
  });
}

TEST_F(S1ViewTest, TheSweepOnTheGraphFollowsTheStudentsInverseSquare) {
  // Problem 1's charges on the table, ESC to the bar (the scene is taken);
  // Tabella: Enter on row 0 runs the sweep of r, Esc and a key; Grafico: F3
  // the law k*q1*q2/X^2 with the test's numbers (the graph is looked at);
  // ESC back to the bar (the scene again); ESCI.
  HeadlessPresenter* p = Start("{Enter}{F5}{F2}500{Enter}-2{Enter}d12,5{Enter}{Esc}");
  std::vector<std::uint8_t> before;
  int stage = 0;
  p->set_exhausted_handler([&] {
    switch (stage++) {
      case 0:
        before = ScenePixels();
        p->AddKeys(
            "{Right}{Enter}{Up}{Enter}{Esc}x"
            "{Right}{Enter}{F3}8.98*10^9*5*10^(-4)*(-2*10^(-6))/X^2{Enter}");
        return;
      case 1: {
        p->AddKeys("{Esc}");
        const GraphSettings& g = CurrentGraphSettings();
        EXPECT_EQ(g.x_column, 0);
        EXPECT_EQ(g.y_column, 1);
        EXPECT_EQ(g.curves[0].kind, GraphCurveKind::kFormula);
        // The function goes through every point of the sweep.
        for (int row = 1; row <= 15; ++row) {
          SCOPED_TRACE(row);
          double y = 0;
          EXPECT_TRUE(GraphCurveValue(g.curves[0], SheetValue(0, row), y));
          EXPECT_NEAR(y, SheetValue(1, row), 1e-6 * std::fabs(SheetValue(1, row)));
        }
        EXPECT_TRUE(MatchesReference("s1_graph"));
        return;
      }
      default:
        EXPECT_TRUE(ScenePixels() == before);
        p->AddKeys("{Right}{Enter}");
    }
  });
  SimSection2 = false;
  RunSimSection(1);
  EXPECT_EQ(stage, 3);
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_EQ(MenuKey, 'E');
  EXPECT_TRUE(TableShown);
  EXPECT_NEAR(SheetValue(1, 1), -8.98 / (0.05 * 0.05), 1e-6);
  EXPECT_EQ(s1::ForceText(), "F = -574.72 N");
  CurrentGraphSettings() = GraphSettings{};
}

}  // namespace
