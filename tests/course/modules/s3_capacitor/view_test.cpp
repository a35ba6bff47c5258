// The section S3 followed through its keys, headless: the final test's
// three problems on the capacitor set up and read off the panel, the test
// charge's crossing, the keys' limits, the sweeps with their graph, and the
// scene as a picture.
#include "course/modules/s3_capacitor/view.h"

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

class S3ViewTest : public sim_view_test::SimViewTest {
 protected:
  S3ViewTest() : SimViewTest(kSimSection3) {}
};

TEST_F(S3ViewTest, ProblemsFourAndFiveAreReadOffThePanel) {
  // From the index's link: Simulazione; 400 V; 0,2 cm typed as 2 mm; air
  // is the insulator offered; the test charge of 10^-6 C typed; R records.
  RunFromTheLink("{Enter}{F1}400{Enter}{F2}2{Enter}{F6}1E-6{Enter}r{Esc}{Esc}");
  const s3::StudentSetup& c = s3::CurrentSetup();
  EXPECT_EQ(s3::kInsulators[c.insulator].name, "aria");
  EXPECT_EQ(s3::FieldText(), "E = 200000 V/m");
  EXPECT_EQ(s3::ForceText(), "F = +0.2000 N");
  EXPECT_TRUE(QuizAccepts(4, s3::FieldText()));
  EXPECT_TRUE(QuizAccepts(5, s3::ForceText()));
  // The recorded row: V, d, E, C, Q, F, U; H to J are the student's.
  SheetLoadForSection(3);
  EXPECT_EQ(SheetTitle(0), "V [V]");
  EXPECT_EQ(SheetTitle(2), "E [V/m]");
  EXPECT_EQ(SheetTitle(6), "U [J]");
  EXPECT_EQ(SheetTitle(7), "");
  EXPECT_EQ(SheetValue(0, 1), 400);
  EXPECT_NEAR(SheetValue(1, 1), 0.002, 1e-14);
  EXPECT_NEAR(SheetValue(2, 1), 200000, 1e-6);
  EXPECT_NEAR(SheetValue(5, 1), 0.2, 1e-12);
  EXPECT_NEAR(SheetValue(3, 1), 8.854e-12 * 1.0 * 0.01 / 0.002, 1e-20);
  EXPECT_EQ(SheetKind(0, 2), SheetCellKind::kEmpty);

  // Opened again in the same run, the section is as the student left it.
  Start("{Esc}");
  RunSimSection(3);
  EXPECT_EQ(s3::CurrentSetup().voltage_v, 400);
  EXPECT_EQ(s3::FieldText(), "E = 200000 V/m");
}

TEST_F(S3ViewTest, ProblemTwentyWithTheCapacitanceGivenAndTheWantedField) {
  // F5 gives the capacitance directly (100 µF offered, typed again here),
  // d = 0,1 mm, and F8 the wanted field: the voltage becomes E·d = 4 V.
  RunKeys("{F5}{F3}100{Enter}{F2}0,1{Enter}{F8}40000{Enter}{Esc}");
  const s3::StudentSetup& c = s3::CurrentSetup();
  EXPECT_TRUE(c.capacitance_given);
  EXPECT_DOUBLE_EQ(c.voltage_v, 4);
  EXPECT_EQ(s3::FieldText(), "E = 40000 V/m");
  EXPECT_EQ(s3::ChargeMilliText(), "Q = 0.4000 mC");
  EXPECT_EQ(s3::ChargePrefixText(), ToCp437("Q = 400.0 µC"));
  EXPECT_EQ(s3::CapacitanceText(), ToCp437("C = 100.0 µF"));
  EXPECT_TRUE(QuizAccepts(20, s3::ChargeMilliText()));
  // A field the generator cannot give leaves the voltage as it was.
  RunKeys("{F2}20{Enter}{F8}1E6{Enter}{Esc}");
  EXPECT_EQ(s3::CurrentSetup().voltage_v, 100);
}

TEST_F(S3ViewTest, TheReleasedChargeArrivesWithTheExpectedSpeed) {
  // 1000 V, the charge of 10^-6 C and mass 10^-6 kg offered: v = √2000 =
  // 44.72 m/s on arrival; the scene shows both the simulated and the
  // expected speed.
  std::string arrived, expected;
  bool started = false;
  s3::StopReason stop = s3::StopReason::kNone;
  RunKeys("{F1}1000{Enter}{Enter}", [&] {
    started = s3::FlightStarted();
    stop = s3::CurrentMotion().stop;
    arrived = s3::ArrivalSpeedText();
    expected = s3::ExpectedSpeedText();
  });
  EXPECT_TRUE(started);
  EXPECT_EQ(stop, s3::StopReason::kArrived);
  EXPECT_EQ(arrived, "v = 44.72 m/s");
  EXPECT_EQ(expected, "v = 44.72 m/s");
  // Enter again puts the charge back on its plate.
  RunKeys("{F1}1000{Enter}{Enter}{Enter}{Esc}");
  EXPECT_FALSE(s3::FlightStarted());
  EXPECT_EQ(s3::ArrivalSpeedText(), "");
  // With no voltage nothing pushes it: it is not released, and the
  // message line says why.
  bool said = false;
  RunKeys("{F1}0{Enter}{Enter}", [&] {
    said = sim_view_test::PixelsOf(kSimNoteColor, 8, kSimMessageY + 3, 400, kSimMessageY + 4) > 0;
  });
  EXPECT_FALSE(s3::FlightStarted());
  EXPECT_TRUE(said);
}

TEST_F(S3ViewTest, KeysStepAndTypeTheValuesWithinTheirRanges) {
  const std::vector<sim_view_test::KeySetting> controls = {
      {"voltage_v", [] { return s3::CurrentSetup().voltage_v; }},
      {"distance_mm", [] { return s3::CurrentSetup().distance_mm; }, 1e-12},
      {"area_m2", [] { return s3::CurrentSetup().area_m2; }, 1e-12},
      {"insulator", [] { return s3::kInsulators[s3::CurrentSetup().insulator].name; }},
      {"epsilon_r", [] { return s3::CurrentSetup().epsilon_r; }},
  };
  const std::vector<sim_view_test::KeyScript> scripts = {
      {"{Esc}", {100, 2, 0.01, "aria", 1.0}},
      {"{Right}{Right}{Esc}", {102, 2, 0.01, "aria", 1.0}},
      {"{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Esc}",
       {0, 2, 0.01, "aria", 1.0}},
      {"{Down}-{Esc}", {100, 1.9, 0.01, "aria", 1.0}},
      {"{Down}{Down}{PgUp}{Esc}", {100, 2, 0.11, "aria", 1.0}},
      {"{F1}1001{Enter}{Esc}{Esc}", {100, 2, 0.01, "aria", 1.0}},  // out of range
      {"{F2}0,05{Enter}{Esc}{Esc}", {100, 2, 0.01, "aria", 1.0}},  // below 0.1 mm
      {"{F2}abc{Enter}{Esc}{Esc}", {100, 2, 0.01, "aria", 1.0}},   // not a number
      {"{F2}2E1{Enter}{Esc}", {100, 20, 0.01, "aria", 1.0}},
      {"{F3}1,5E-4{Enter}{Esc}", {100, 2, 1.5e-4, "aria", 1.0}},
      {"{F4}{Esc}", {100, 2, 0.01, "carta", 3}},
      {"{F4}{F9}2,5{Enter}{Esc}", {100, 2, 0.01, "carta", 2.5}},
      {"{F4}{F9}5{Enter}{Esc}{Esc}", {100, 2, 0.01, "carta", 3}},  // beyond paper's 2 to 4
      {"{F4}{F4}{F4}{F4}{Esc}", {100, 2, 0.01, "acqua", 80}},
      {"{F4}{F4}{F4}{F4}{F4}{Esc}", {100, 2, 0.01, "vuoto", 1}},
      {"{F9}1,0006{Enter}{Esc}", {100, 2, 0.01, "aria", 1.0006}},     // air as measured
      {"{F9}1,1{Enter}{Esc}{Esc}", {100, 2, 0.01, "aria", 1.0}},      // beyond it
      {"{F4}{F4}{F4}{F4}{F4}{F9}{Esc}", {100, 2, 0.01, "vuoto", 1}},  // one value only
      {"{Enter}{Right}{Esc}", {101, 2, 0.01, "aria", 1.0}},  // stepping puts the charge back
  };
  ExpectKeysSet(controls, scripts, [] { EXPECT_FALSE(s3::FlightStarted()); });
}

TEST_F(S3ViewTest, OffTheGeneratorThePlatesKeepTheirCharge) {
  // 100 V on 2 mm (E = 50000 V/m, 5 lines of 10 kV/m). G takes the
  // generator off: pulling the plates to 4 mm doubles V and the energy,
  // E and its lines stay; glass (er 7) slid in divides V and E by 7.
  struct Case {
    const char* keys;
    const char* voltage;
    const char* field;
    const char* energy;
    int lines;
  };
  const Case cases[] = {
      {"", "V = 100 V", "E = 50000 V/m", "U = 221.3 nJ", 5},
      {"G", "V = Q/C = 100.0 V", "E = 50000 V/m", "U = 221.3 nJ", 5},
      {"G{F2}4{Enter}", "V = Q/C = 200.0 V", "E = 50000 V/m", "U = 442.7 nJ", 5},
      {"G{F2}1{Enter}", "V = Q/C = 50.00 V", "E = 50000 V/m", "U = 110.7 nJ", 5},
      {"G{F4}{F4}", "V = Q/C = 14.29 V", "E = 7143 V/m", "U = 31.62 nJ", 1},
      // Still on the generator: V stays, E and the lines follow d.
      {"{F2}1{Enter}", "V = 100 V", "E = 100000 V/m", "U = 442.7 nJ", 10},
      {"{F2}4{Enter}", "V = 100 V", "E = 25000 V/m", "U = 110.7 nJ", 3},
      // Off, the voltage is not the student's to set; G puts it back.
      {"G{F2}4{Enter}{F1}", "V = Q/C = 200.0 V", "E = 50000 V/m", "U = 442.7 nJ", 5},
      {"G{F2}4{Enter}G", "V = 100 V", "E = 25000 V/m", "U = 110.7 nJ", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunKeys(std::string(c.keys) + "{Esc}");
    EXPECT_EQ(s3::VoltageText(), c.voltage);
    EXPECT_EQ(s3::FieldText(), c.field);
    EXPECT_EQ(s3::EnergyText(), c.energy);
    EXPECT_EQ(s3::FieldLineCount(), c.lines);
    EXPECT_EQ(s3::FieldLineScaleText(), "1 linea: 10 kV/m");
    EXPECT_TRUE(sim_view_test::TextKeepsItsRows());
    CloseGraph();
  }
  RunKeys("G{F2}4{Enter}{Esc}");
  EXPECT_TRUE(s3::CurrentSetup().disconnected);
  EXPECT_NEAR(s3::Charge_c(s3::ModelSetup()), 100 * 8.854e-12 * 0.01 / 0.002, 1e-20);
  EXPECT_TRUE(MatchesReference("s3_disconnected"));
  CloseGraph();
  // With the capacitance given there are no plates to pull: G says so.
  RunKeys("{F5}G{Esc}");
  EXPECT_FALSE(s3::CurrentSetup().disconnected);
}

TEST_F(S3ViewTest, TheReadoutsChooseTheirUnits) {
  // 1 cm² at 2 cm in vacuum is below a picofarad, written with its power
  // of ten; 1 m² at 0,1 mm in water is 7 µF.
  RunKeys("{F3}1E-4{Enter}{F2}20{Enter}{F4}{F4}{F4}{F4}{F4}{Esc}");
  EXPECT_EQ(s3::CapacitanceText(), ToCp437("C = 4.427·10^-14 F"));
  RunKeys("{F3}0,5{Enter}{F2}5{Enter}{Esc}");
  EXPECT_EQ(s3::CapacitanceText(), "C = 885.4 pF");
  EXPECT_EQ(s3::ChargePrefixText(), "Q = 88.54 nC");
  RunKeys("{F3}1{Enter}{F2}1{Enter}{F4}{F4}{Esc}");
  EXPECT_EQ(s3::CapacitanceText(), "C = 61.98 nF");
  RunKeys("{F3}1{Enter}{F2}0,1{Enter}{F4}{F4}{F4}{F4}{Esc}");
  EXPECT_EQ(s3::CapacitanceText(), ToCp437("C = 7.083 µF"));
  EXPECT_EQ(s3::ChargeText(), ToCp437("Q = 7.083·10^-4 C"));
  EXPECT_EQ(s3::EnergyText(), "U = 35.42 mJ");
  // A negative test charge is pushed the other way.
  RunKeys("{F6}-2E-6{Enter}{Esc}");
  EXPECT_EQ(s3::ForceText(), "F = -0.1000 N");
}

TEST_F(S3ViewTest, OffTheGeneratorTheExperimentPullsThePlatesWithTheChargeHeld) {
  // 100 V on 2 mm, then G: the experiment sweeps the distance (whatever
  // the sweep chosen), Q stays, V = Q·d/(ε0·S) grows in a straight line and
  // E stays; the graph plots V against d.
  RunKeys("G{Esc}");
  UseSimSectionForTests(&kSimSection3);
  CurrentGraphSettings() = GraphSettings{};
  kSimSection3.experiment(1, 15);
  const double q = 100 * 8.854e-12 * 0.01 / 0.002;
  int rows = 0;
  for (int row = 1; row <= 15; ++row) {
    const double d = SheetValue(1, row);
    if (!(d > 0)) continue;
    ++rows;
    SCOPED_TRACE(row);
    EXPECT_NEAR(SheetValue(4, row), q, 1e-20);
    EXPECT_NEAR(SheetValue(0, row), q * d / (8.854e-12 * 0.01), 1e-6);
    EXPECT_NEAR(SheetValue(2, row), 50000, 1e-6);
  }
  EXPECT_GE(rows, 5);
  EXPECT_TRUE(s3::CurrentSetup().disconnected);
  EXPECT_EQ(CurrentGraphSettings().x_column, 1);
  EXPECT_EQ(CurrentGraphSettings().y_column, 0);
  CloseGraph();
}

TEST_F(S3ViewTest, TheVoltageSweepPlotsQAgainstVAsAStraightLine) {
  RunKeys("{F1}300{Enter}{Esc}");
  UseSimSectionForTests(&kSimSection3);
  CurrentGraphSettings() = GraphSettings{};
  kSimSection3.experiment(1, 15);
  const double c = 8.854e-12 * 1.0 * 0.01 / 0.002;
  for (int row = 1; row <= 15; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NEAR(SheetValue(0, row), 20.0 * row, 1e-9);
    EXPECT_NEAR(SheetValue(1, row), 0.002, 1e-14);
    EXPECT_NEAR(SheetValue(2, row), 20.0 * row / 0.002, 1e-6);
    EXPECT_NEAR(SheetValue(4, row), c * 20 * row, 1e-20);
  }
  EXPECT_EQ(s3::CurrentSetup().voltage_v, 300);  // the set-up as it was
  const GraphSettings& g = CurrentGraphSettings();
  EXPECT_EQ(g.x_column, 0);
  EXPECT_EQ(g.y_column, 4);
  // The least-squares line through Q against V has the capacitance as its
  // slope, and the formula C·X goes through every point.
  ASSERT_TRUE(AddGraphCurve("X*4.427/10^11"));
  ASSERT_TRUE(AddGraphCurve("R"));
  for (int row = 1; row <= 15; ++row) {
    double on_formula = 0, on_line = 0;
    ASSERT_TRUE(GraphCurveValue(g.curves[0], SheetValue(0, row), on_formula));
    ASSERT_TRUE(GraphCurveValue(g.curves[1], SheetValue(0, row), on_line));
    EXPECT_NEAR(on_formula, SheetValue(4, row), SheetValue(4, row) * 1e-4);
    EXPECT_NEAR(on_line, SheetValue(4, row), SheetValue(4, row) * 1e-9);
  }
}

TEST_F(S3ViewTest, TheDistanceSweepPlotsTheCapacitanceAsAHyperbola) {
  // E switches the sweep to the distance: 1 to 15 mm for d = 15 mm.
  RunKeys("{F2}15{Enter}e{Esc}");
  EXPECT_EQ(s3::CurrentSetup().sweep, s3::SweepOf::kDistance);
  UseSimSectionForTests(&kSimSection3);
  CurrentGraphSettings() = GraphSettings{};
  kSimSection3.experiment(1, 15);
  for (int row = 1; row <= 15; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NEAR(SheetValue(1, row), 0.001 * row, 1e-12);
    EXPECT_EQ(SheetValue(0, row), 100);
    // Twice the gap, half the capacitance: C·d stays ε0·εr·S.
    EXPECT_NEAR(SheetValue(3, row) * SheetValue(1, row), 8.854e-12 * 1.0 * 0.01, 1e-24);
  }
  EXPECT_EQ(CurrentGraphSettings().x_column, 1);
  EXPECT_EQ(CurrentGraphSettings().y_column, 3);
  EXPECT_DOUBLE_EQ(s3::CurrentSetup().distance_mm, 15);
  // With the capacitance given, the distance changes only the field.
  RunKeys("{F5}e{Esc}");
  UseSimSectionForTests(&kSimSection3);
  kSimSection3.experiment(1, 15);
  EXPECT_EQ(CurrentGraphSettings().y_column, 2);
  EXPECT_EQ(SheetValue(3, 1), SheetValue(3, 2));
  EXPECT_EQ(SheetKind(9, 1), SheetCellKind::kEmpty);
}

TEST_F(S3ViewTest, InATerminalEveryLineKeepsItsOwnRow) {
  // A terminal shows the text of graphics mode on 80 x 25 cells: in every
  // state the student meets, no two lines of the scene share a row, and
  // the readout that matters there reads whole.
  ExpectEveryLineKeepsItsRow({
      {"", "U = 221.3 nJ"},  // the defaults
      {"{F5}", "Modo: capacità data"},
      {"{F5}{F3}100{Enter}{F2}0,1{Enter}{F8}40000{Enter}", "= 0.4000 mC = 400.0 µC"},  // 20
      {"{F1}400{Enter}{F2}2{Enter}{F6}1E-6{Enter}r", "F = +0.2000 N  verso -Q"},       // 4, 5
      {"{F3}1{Enter}{F2}0,1{Enter}{F4}{F4}{F4}{F4}", "Non in scala: la distanza d è ingrandita"},
      {"{F3}1E-4{Enter}{F2}10{Enter}", "In scala:"},
      {"{F3}1E-4{Enter}{F2}20{Enter}", "In scala:"},  // the smallest plates, far apart
      {"{F1}1000{Enter}{F3}1{Enter}{F2}0,1{Enter}{F4}{F4}{F4}{F4}", "= 7.083 mC"},  // the most Q
      {"{F6}-2E-6{Enter}", "F = -0.1000 N  verso +Q"},
      {"{F1}1000{Enter}{Enter}", "atteso  √(2·q·V/m): v = 44.72 m/s"},
      {"{F1}0{Enter}{Enter}", "Nessuna forza: la carica resta ferma"},
      {"{F2}20{Enter}{F8}1E6{Enter}", "il generatore arriva a 1000 V."},
      {"e", "Grafico: C contro d, iperbole"},
      {"{F5}e", "Grafico: E contro d, iperbole"},
  });
}

TEST_F(S3ViewTest, TheScenesOfTheFinalTestsProblems) {
  RunKeys("{F1}400{Enter}{F2}2{Enter}{Esc}");
  EXPECT_TRUE(MatchesReference("s3_problem4"));
  CloseGraph();
  RunKeys("{F5}{F2}0,1{Enter}{F8}40000{Enter}{Esc}");
  EXPECT_TRUE(MatchesReference("s3_problem20"));
  CloseGraph();
  // Plates to scale (1 cm² at 1 cm), the charge on its way: the scene as
  // it stands when the student leaves, then ESC ends the crossing.
  RunKeys("{F3}1E-4{Enter}{F2}10{Enter}{F1}1000{Enter}{Enter}", [] {
    EXPECT_TRUE(s3::DrawnToScale());
    EXPECT_TRUE(MatchesReference("s3_arrived"));
  });
}

}  // namespace

namespace {

// The sweeps on the table and graph screens, as the student reaches them.
class S3TableTest : public table_test::ScreenTest {};

TEST_F(S3TableTest, TheDistanceSweepOnTheTableAndItsHyperbolaOnTheGraph) {
  // E in the simulation chooses the distance; Enter on the table's titles
  // runs the sweep; the graph gets C = ε0·εr·S / d typed as a function.
  Start("e{Esc}{Up}{Enter}{Esc}{F3}8.854/10^14/X{Enter}{Esc}", &kSimSection3);
  CurrentGraphSettings() = GraphSettings{};
  kSimSection3.draw();
  kSimSection3.run();
  OpenTable();
  // Round steps up to d = 2 mm: 0.2 mm to 2 mm in ten rows.
  for (int row = 1; row <= 10; ++row) EXPECT_NEAR(SheetValue(1, row), 2e-4 * row, 1e-14);
  EXPECT_EQ(SheetKind(1, 11), SheetCellKind::kEmpty);
  EXPECT_TRUE(MatchesReference("s3_distance_table"));
  RunGraph();
  const GraphSettings& g = CurrentGraphSettings();
  EXPECT_EQ(g.x_column, 1);
  EXPECT_EQ(g.y_column, 3);
  for (int row = 1; row <= 10; ++row) {
    double y = 0;
    ASSERT_TRUE(GraphCurveValue(g.curves[0], SheetValue(1, row), y));
    EXPECT_NEAR(y, SheetValue(3, row), SheetValue(3, row) * 1e-4);
  }
  EXPECT_TRUE(MatchesReference("s3_distance_graph"));
}

}  // namespace
