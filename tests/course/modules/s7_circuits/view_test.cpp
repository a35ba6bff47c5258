// The section S7 followed through its keys, headless: the final test's
// problems 11 to 19 set up and read on the screen, the course text's mixed
// circuit and battery with its internal resistance, the values within their
// ranges, the sweep of R2 in the table and on the graph with a typed
// formula, and the scenes as pictures.
#include "course/modules/s7_circuits/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console/screen_text.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "course/modules/table/sheet.h"
#include "tests/course/graphics/reference_image.h"
#include "tests/course/modules/simkit/sim_view_fixture.h"

namespace {

using s7::Branch;
using s7::Connection;
using s7::Readout;
using s7::Source;

using sim_view_test::KeyLinesFit;
using sim_view_test::LookedAt;
using sim_view_test::PixelsOf;
using sim_view_test::QuizAccepts;
using sim_view_test::ToCp437;

class S7ViewTest : public sim_view_test::SimViewTest {
 protected:
  S7ViewTest() : SimViewTest(kSimSection7) {}
};

TEST_F(S7ViewTest, TheFinalTestsProblemsReadOnTheScreen) {
  // Each problem set up with the section's keys from the default circuit
  // (10 and 40 ohm in series on 100 V), then the readout that answers it.
  struct Problem {
    int q;
    const char* keys;
    Readout readout;
    const char* text;
  };
  const Problem problems[] = {
      // The current of the series known, 2 A: the voltage across it.
      {11, "{F4}{F3}2{Enter}", Readout::kVoltage, "V = 100.0 V"},
      {12, "{F5}", Readout::kReq, "Req = 8.000 Ω"},
      {13, "{F5}{F1}50{Enter}{F2}200{Enter}", Readout::kI1, "I1 = 2.000 A"},
      {14, "{F5}{F1}50{Enter}{F2}200{Enter}", Readout::kI2, "I2 = 0.5000 A"},
      {15, "{F1}50{Enter}{F2}200{Enter}", Readout::kV1, "V1 = 20.00 V"},
      // In parallel F4 goes from the voltage to I, I1 and I2 known.
      {16, "{F5}{F1}100{Enter}{F2}80{Enter}{F4}{F4}{F4}{F3}2,5{Enter}", Readout::kI1,
       "I1 = 2.000 A"},
      {17, "{F5}{F3}200{Enter}", Readout::kPower, "P = V·I = 5000 W"},
      {18, "{F3}200{Enter}", Readout::kPower, "P = V·I = 800.0 W"},
  };
  for (const Problem& pr : problems) {
    SCOPED_TRACE(testing::Message() << "problem " << pr.q);
    RunKeys(std::string(pr.keys) + "{Esc}");
    EXPECT_EQ(s7::ReadoutText(pr.readout), ToCp437(pr.text));
    const s7::Readings r = s7::Solve(s7::CurrentSetup());
    double value = 0;
    switch (pr.readout) {
      case Readout::kVoltage:
        value = r.voltage_V;
        break;
      case Readout::kReq:
        value = r.req_ohm;
        break;
      case Readout::kI1:
        value = r.i1_A;
        break;
      case Readout::kI2:
        value = r.i2_A;
        break;
      case Readout::kV1:
        value = r.v1_V;
        break;
      default:
        value = r.power_W;
        break;
    }
    EXPECT_TRUE(QuizAccepts(pr.q, value)) << value;
    CloseGraph();
  }
  // Problem 16's circuit as the student set it.
  RunKeys("{F5}{F1}100{Enter}{F2}80{Enter}{F4}{F4}{F4}{F3}2,5{Enter}{Esc}");
  const s7::Params& p = s7::CurrentSetup();
  EXPECT_EQ(p.connection, Connection::kParallel);
  EXPECT_EQ(p.source, Source::kKnownCurrent);
  EXPECT_EQ(p.known_branch, Branch::kR2);
  EXPECT_EQ(p.known_current_A, 2.5);
  EXPECT_EQ(s7::ReadoutText(Readout::kVoltage), "V = 200.0 V");
  EXPECT_EQ(s7::ReadoutText(Readout::kCheck), "I1 + I2 = 4.500 A = I");
}

TEST_F(S7ViewTest, Problem19TheMotorLiftsTheMassIn4905Seconds) {
  // F5 three times: series, parallel, mixed, the motor. The generator's
  // 200 V, the motor's 20 A, 200 kg lifted by 10 m.
  RunKeys("{F5}{F5}{F5}{F3}200{Enter}{F1}20{Enter}{F2}200{Enter}{F6}10{Enter}{Esc}");
  EXPECT_EQ(s7::CurrentSetup().connection, Connection::kMotor);
  const std::pair<Readout, const char*> expected[] = {
      {Readout::kTerminal, "V = fem - r·I = 200.0 V"},
      {Readout::kPower, "P = V·I = 4000 W"},
      {Readout::kGravity, "g = 9.81 m/s²"},
      {Readout::kLiftWork, "L = m·g·h = 19620 J"},
      {Readout::kLiftTime, "t = L/P = 4.905 s"},
      {Readout::kLiftSpeed, "v = P/(m·g) = 2.039 m/s"},
  };
  for (const auto& [readout, text] : expected) EXPECT_EQ(s7::ReadoutText(readout), ToCp437(text));
  EXPECT_TRUE(QuizAccepts(19, s7::Solve(s7::CurrentSetup()).lift_time_s));
  // The number the student reads after the last "= ".
  const std::string shown = s7::ReadoutText(Readout::kLiftTime);
  EXPECT_TRUE(sim_view_test::QuizAccepts(19, shown.substr(shown.rfind("= ") - 2)));
  EXPECT_TRUE(MatchesReference("s7_motor"));
  EXPECT_TRUE(KeyLinesFit());
  EXPECT_TRUE(sim_view_test::TextKeepsItsRows());
  // Enter lifts the mass: in real time (the lift takes under 8 s), the
  // motor stopping when it is up, the time it took on the screen.
  CloseGraph();
  HeadlessPresenter* p =
      RunKeys("{F5}{F5}{F5}{F3}200{Enter}{F1}20{Enter}{F2}200{Enter}{F6}10{Enter}{Enter}", [] {
        EXPECT_TRUE(s7::LiftArrived());
        EXPECT_FALSE(s7::ChargesFlowing());
        EXPECT_NEAR(s7::LiftElapsed_s(), 4.905, 1e-9);
        EXPECT_NE(TextRunsScreen(Video()).find("Arrivata: t = 4.905 s"), std::string::npos)
            << TextRunsScreen(Video());
        EXPECT_TRUE(MatchesReference("s7_motor_lifted"));
      });
  EXPECT_GE(p->elapsed_ms(), 4900);
  EXPECT_LT(p->elapsed_ms(), 6000);
  // 100 m take 49.05 s: shown six times faster, and said.
  CloseGraph();
  p = RunKeys("{F5}{F5}{F5}{F3}200{Enter}{F1}20{Enter}{F2}200{Enter}{F6}100{Enter}{Enter}", [] {
    EXPECT_TRUE(s7::LiftArrived());
    const std::string screen = TextRunsScreen(Video());
    EXPECT_NE(screen.find("Arrivata: t = 49.05 s"), std::string::npos) << screen;
    EXPECT_NE(screen.find("(tempo 6.13 volte pi"), std::string::npos) << screen;
    EXPECT_TRUE(sim_view_test::TextKeepsItsRows());
  });
  EXPECT_LT(p->elapsed_ms(), 9000);
  // A generator with 1 ohm inside needs 220 V for the same 200 V at the
  // motor; with 10 ohm the motor's 30 A cannot flow, and that is said.
  CloseGraph();
  RunKeys("{F5}{F5}{F5}{F9}1{Enter}{F3}220{Enter}{F1}20{Enter}{F2}200{Enter}{F6}10{Enter}{Esc}");
  EXPECT_EQ(s7::ReadoutText(Readout::kLiftTime), "t = L/P = 4.905 s");
  CloseGraph();
  RunKeys("{F5}{F5}{F5}{F9}10{Enter}{F3}200{Enter}{F1}30{Enter}{Esc}");
  EXPECT_TRUE(s7::Solve(s7::CurrentSetup()).motor_beyond_generator);
  EXPECT_EQ(s7::ReadoutText(Readout::kLiftTime), "t = L/P: nessuna potenza");
  EXPECT_TRUE(sim_view_test::TextKeepsItsRows());
}

TEST_F(S7ViewTest, TheMixedCircuitAndTheBatteryOfTheCourseText) {
  // R1 = 10 ohm in series with 30 // 60 ohm on 90 V: 3 A, 2 A and 1 A.
  RunKeys("{F5}{F5}{F1}10{Enter}{F2}30{Enter}{F8}60{Enter}{F3}90{Enter}{Esc}");
  EXPECT_EQ(s7::CurrentSetup().connection, Connection::kMixed);
  const std::pair<Readout, const char*> mixed[] = {
      {Readout::kReq, "Req = 30.00 Ω"},
      {Readout::kI1, "I1 = 3.000 A"},
      {Readout::kV1, "V1 = 30.00 V"},
      {Readout::kV2, "V2 = 60.00 V"},
      {Readout::kV3, "V3 = 60.00 V"},
      {Readout::kI2, "I2 = 2.000 A"},
      {Readout::kI3, "I3 = 1.000 A"},
      {Readout::kCheck, "I2 + I3 = 3.000 A = I"},
      {Readout::kCheckLoop, "V1 + V2 = 90.00 V = V"},
  };
  for (const auto& [readout, text] : mixed) EXPECT_EQ(s7::ReadoutText(readout), ToCp437(text));
  EXPECT_TRUE(MatchesReference("s7_mixed"));
  EXPECT_TRUE(KeyLinesFit());
  EXPECT_TRUE(sim_view_test::TextKeepsItsRows());
  // The same circuit from the 2 A known through R2 (F4: I, then I2).
  CloseGraph();
  RunKeys("{F5}{F5}{F1}10{Enter}{F2}30{Enter}{F8}60{Enter}{F4}{F4}{F3}2{Enter}{Esc}");
  EXPECT_EQ(s7::CurrentSetup().known_branch, Branch::kR2);
  EXPECT_EQ(s7::ReadoutText(Readout::kFem), "fem = 90.00 V");
  EXPECT_EQ(s7::ReadoutText(Readout::kI3), "I3 = 1.000 A");
  // The battery of fem 9 V and r = 1.5 ohm on 16.5 ohm (10 + 6.5 in series).
  CloseGraph();
  RunKeys("{F9}1,5{Enter}{F3}9{Enter}{F1}10{Enter}{F2}6,5{Enter}{Esc}");
  EXPECT_EQ(s7::ReadoutText(Readout::kInternal), ToCp437("r = 1.5 Ω"));
  EXPECT_EQ(s7::ReadoutText(Readout::kFem), "fem = 9.000 V");
  EXPECT_EQ(s7::ReadoutText(Readout::kCurrent), "I = 0.5000 A");
  EXPECT_EQ(s7::ReadoutText(Readout::kTerminal), ToCp437("V = fem - r·I = 8.250 V"));
  EXPECT_TRUE(sim_view_test::TextKeepsItsRows());
}

TEST_F(S7ViewTest, TheChecksAndTheEnergyOfTheDefaultCircuit) {
  // 10 and 40 ohm in series on 100 V for an hour: 2 A, 200 W, 0.2 kWh.
  RunKeys("{Esc}");
  const std::pair<Readout, const char*> expected[] = {
      {Readout::kReq, "Req = 50.00 Ω"},
      {Readout::kCurrent, "I = 2.000 A"},
      {Readout::kV1, "V1 = 20.00 V"},
      {Readout::kV2, "V2 = 80.00 V"},
      {Readout::kP1, "P1 = 40.00 W"},
      {Readout::kP2, "P2 = 160.0 W"},
      {Readout::kPower, "P = V·I = 200.0 W"},
      {Readout::kEnergyJ, "E = P·t = 720000 J"},
      {Readout::kEnergyKWh, "E = 0.2000 kWh"},
      {Readout::kTimeForEnergy, "t per E = 18000 s"},
      {Readout::kCheck, "V1 + V2 = 100.0 V = V"},
      {Readout::kEqual, "I1 = I2 = I"},
  };
  for (const auto& [readout, text] : expected) EXPECT_EQ(s7::ReadoutText(readout), ToCp437(text));
  // No voltage: no power, and so no time for the energy.
  CloseGraph();
  RunKeys("{F3}0{Enter}{Esc}");
  EXPECT_EQ(s7::ReadoutText(Readout::kTimeForEnergy), "t per E: nessuna potenza");
}

// The current the student gives the circuit from (its branch), or "none"
// when it is the voltage.
sim_view_test::Held KnownCurrent() {
  const s7::Params& p = s7::CurrentSetup();
  if (p.source == Source::kVoltage) return "none";
  return p.known_branch;
}

TEST_F(S7ViewTest, KeysStepAndTypeTheValuesWithinTheirRanges) {
  const std::vector<sim_view_test::KeySetting> params = {
      {"r1_ohm", [] { return s7::CurrentSetup().r1_ohm; }},
      {"r2_ohm", [] { return s7::CurrentSetup().r2_ohm; }},
      {"voltage_V", [] { return s7::CurrentSetup().voltage_V; }},
      {"time_s", [] { return s7::CurrentSetup().time_s; }},
      {"known current", KnownCurrent},
  };
  const std::vector<sim_view_test::KeyScript> scripts = {
      {"{Esc}", {10, 40, 100, 3600, "none"}},
      {"{Right}{Right}{Esc}", {12, 40, 100, 3600, "none"}},
      {"{Down}{PgDn}-{Esc}", {10, 29, 100, 3600, "none"}},
      {"{Left}{PgDn}{Esc}", {1, 40, 100, 3600, "none"}},           // not below 1 ohm
      {"{F1}1000{Enter}+{Esc}", {1000, 40, 100, 3600, "none"}},    // nor above 1000
      {"{F1}1001{Enter}{Esc}{Esc}", {10, 40, 100, 3600, "none"}},  // refused: unchanged
      {"{F2}0{Enter}{Esc}{Esc}", {10, 40, 100, 3600, "none"}},
      {"{F3}250{Enter}{Right}{Esc}", {10, 40, 250, 3600, "none"}},  // up to 250 V
      {"{F3}251{Enter}{Esc}{Esc}", {10, 40, 100, 3600, "none"}},
      {"{F3}abc{Enter}{Esc}{Esc}", {10, 40, 100, 3600, "none"}},
      {"{Up}{Up}{Right}{Esc}", {10, 40, 100, 3660, "none"}},  // the time, by minutes
      {"{F6}1,5E3{Enter}{Esc}", {10, 40, 100, 1500, "none"}},
      // F4 goes round what is known: in series the voltage or the
      // current; in parallel also the current through R1 or R2.
      {"{F4}{Esc}", {10, 40, 100, 3600, Branch::kTotal}},
      {"{F4}{F4}{Esc}", {10, 40, 100, 3600, "none"}},
      {"{F5}{F4}{F4}{Esc}", {10, 40, 100, 3600, Branch::kR1}},
      {"{F5}{F4}{F4}{F4}{F4}{Esc}", {10, 40, 100, 3600, "none"}},
  };
  ExpectKeysSet(params, scripts);
}

TEST_F(S7ViewTest, AKnownCurrentBeyondTheGeneratorIsSaid) {
  // 20 A through 1000 + 40 ohm would need 20800 V: said in red under the
  // circuit.
  auto warning_drawn = [] { return PixelsOf(LightRed, 16, TileTop(16), 400, TileTop(18)) > 0; };
  RunKeys("{F4}{F3}2{Enter}{Esc}");
  EXPECT_FALSE(warning_drawn());
  EXPECT_FALSE(s7::Solve(s7::CurrentSetup()).voltage_beyond_generator);
  CloseGraph();
  RunKeys("{F1}1000{Enter}{F4}{F3}20{Enter}{F6}1E7{Enter}{F7}3,6E10{Enter}{Esc}");
  EXPECT_TRUE(s7::Solve(s7::CurrentSetup()).voltage_beyond_generator);
  EXPECT_TRUE(warning_drawn());
  // The longest readouts still end inside the panel (x 412 to 632).
  EXPECT_TRUE(sim_view_test::OnlyBlackIn(625, TileTop(1), 632, TileTop(19) - 3));
}

TEST_F(S7ViewTest, RRecordsTheCircuitInSevenColumns) {
  // 10 and 40 ohm in parallel on 100 V, recorded twice: rows 1 and 2; the
  // last three columns are left to the student.
  RunKeys("{F5}rR{Esc}");
  const double expected[7] = {40, 8, 12.5, 10, 2.5, 100, 100};
  const char* titles[7] = {"R2 [Ω]", "Req [Ω]", "I [A]", "I1 [A]", "I2 [A]", "V1 [V]", "V2 [V]"};
  for (int column = 7; column < 10; ++column) EXPECT_EQ(SheetTitle(column), "");
  for (int column = 0; column < 7; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(SheetTitle(column), ToCp437(titles[column]));
    EXPECT_NEAR(SheetValue(column, 1), expected[column], 1e-9);
    EXPECT_NEAR(SheetValue(column, 2), expected[column], 1e-9);
  }
  EXPECT_EQ(SheetKind(0, 3), SheetCellKind::kEmpty);
}

TEST_F(S7ViewTest, TheChargesFlowAndLeaveNothingBehind) {
  // Enter starts them, and the scene left with them flowing is the one a
  // fresh drawing gives (the XOR drawing erases them), in both circuits.
  for (const char* keys : {"{Enter}{Esc}", "{F5}{Enter}{Esc}", "{Enter}{F5}{Esc}",
                           "{F5}{F5}{Enter}{Esc}", "{F5}{F5}{F5}{Enter}{Esc}"}) {
    SCOPED_TRACE(keys);
    RunKeys(keys);
    EXPECT_FALSE(s7::ChargesFlowing());
    EXPECT_TRUE(DrawnAgainTheSame());
    CloseGraph();
  }
  RunKeys("{Enter}{Enter}{Esc}");
  EXPECT_FALSE(s7::ChargesFlowing());
}

TEST_F(S7ViewTest, TheSweepOfR2FillsTheTableAndTheGraphTakesAFormula) {
  // Parallel, 10 ohm and R2 swept: the table from its titles' row (Enter),
  // then the graph of Req against R2 with the student's 10*X/(10+X).
  HeadlessPresenter* p = Start(
      "{Enter}{F5}{Esc}"                // Simulazione: parallel
      "{Right}{Enter}{Up}{Enter}{Esc}"  // Tabella: the experiment
      "{Right}{Right}{Enter}{F3}10*X/(10+X){Enter}");
  p->set_exhausted_handler([p] {
    EXPECT_TRUE(MatchesReference("s7_sweep_graph"));
    p->AddKeys("{Esc}{Esc}");
  });
  RunSimSection(7);
  EXPECT_EQ(Video().mode, VideoMode::kText80x25);
  EXPECT_EQ(s7::CurrentSetup().r2_ohm, 40);  // the student's R2 as it was
  SheetLoadForSection(7);
  EXPECT_EQ(SheetTitle(0), ToCp437("R2 [Ω]"));
  EXPECT_EQ(SheetTitle(1), ToCp437("Req [Ω]"));
  for (int row = 1; row <= 15; ++row) {
    SCOPED_TRACE(row);
    double r2 = SheetValue(0, row);
    EXPECT_NEAR(r2, 5.0 * row, 1e-9);
    EXPECT_NEAR(SheetValue(1, row), 10 * r2 / (10 + r2), 1e-9);
    EXPECT_NEAR(SheetValue(2, row), 100 / (10 * r2 / (10 + r2)), 1e-9);
    EXPECT_EQ(SheetValue(3, row), 10);
  }
  EXPECT_EQ(kSimSection7.graph_x_column, 0);
  EXPECT_EQ(kSimSection7.graph_y_column, 1);
}

TEST_F(S7ViewTest, InATerminalEveryLineKeepsItsOwnRow) {
  // Series and parallel, each current known, the warning of a voltage the
  // generator cannot give, the longest values; then the charges flowing
  // for as long as the student lets them: the scene as it is drawn while
  // they flow, looked at from F1's input box (the only wait for a key
  // while they move), in each circuit.
  auto flowing = [] { return s7::ChargesFlowing(); };
  ExpectEveryLineKeepsItsRow({
      {""},
      {"{F5}"},
      {"{F4}{F3}2{Enter}"},
      {"{F5}{F4}{F4}{F3}2{Enter}"},
      {"{F5}{F1}100{Enter}{F2}80{Enter}{F4}{F4}{F4}{F3}2,5{Enter}"},
      {"{F1}1000{Enter}{F4}{F3}20{Enter}{F6}1E7{Enter}{F7}3,6E10{Enter}"},
      {"{F5}{F1}1000{Enter}{F4}{F3}20{Enter}"},
      {"{F3}0{Enter}"},
      {"{F5}{F5}"},
      {"{F5}{F5}{F4}{F4}{F4}{F3}20{Enter}"},
      {"{F5}{F5}{F9}100{Enter}"},
      {"{F5}{F5}{F5}{F9}100{Enter}"},
      {"{Enter}{F1}", "", LookedAt::kDrawnAgainInABox, flowing},
      {"{F5}{Enter}{F1}", "", LookedAt::kDrawnAgainInABox, flowing},
      {"{F5}{F5}{Enter}{F1}", "", LookedAt::kDrawnAgainInABox, flowing},
      {"{F5}{F5}{F5}{Enter}{F1}", "", LookedAt::kDrawnAgainInABox, flowing},
  });
}

TEST_F(S7ViewTest, TheScenesOfSeriesAndParallel) {
  // Problem 15 in series, problem 13 in parallel.
  RunKeys("{F1}50{Enter}{F2}200{Enter}{Esc}");
  EXPECT_TRUE(MatchesReference("s7_series"));
  EXPECT_TRUE(KeyLinesFit());
  CloseGraph();
  RunKeys("{F5}{F1}50{Enter}{F2}200{Enter}{Esc}");
  EXPECT_TRUE(MatchesReference("s7_parallel"));
  EXPECT_TRUE(KeyLinesFit());
}

}  // namespace
