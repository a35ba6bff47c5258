// The section S5 followed through its keys, headless: problem 8 counted at
// the section, the counter's start, pause, step and reset, the values
// within their ranges, the experiment and the scene as a picture.
#include "course/modules/s5_current/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/console/screen_text.h"
#include "course/modules/entries.h"
#include "course/modules/table/sheet.h"
#include "tests/course/graphics/reference_image.h"
#include "tests/course/modules/simkit/sim_view_fixture.h"

namespace {

using s5::Counting;
using s5::TimeScale;

using sim_view_test::KeyLinesFit;
using sim_view_test::LookedAt;
using sim_view_test::Pixels;
using sim_view_test::QuizAccepts;
using sim_view_test::ToCp437;

class S5ViewTest : public sim_view_test::SimViewTest {
 protected:
  S5ViewTest() : SimViewTest(kSimSection5) {}
};

// Problem 8 on the screen: 0.03 C in 15 ms. On the 100 ms scale a step is
// 2 ms, so eight single steps reach the stop time (the last one short).
constexpr std::string_view kProblem8 = "{F2}{F2}{F3}15{Enter}{F4}0,03{Enter}SSSSSSSS";

TEST_F(S5ViewTest, TheStudentCountsProblemEightAtTheSectionAndRecordsIt) {
  // From the index's link: Simulazione; the problem's own numbers; R
  // records; ESC to the bar; ESC leaves.
  RunFromTheLink("{Enter}" + std::string(kProblem8) + "r{Esc}{Esc}");
  EXPECT_EQ(s5::CurrentSetup().scale, TimeScale::k100ms);
  EXPECT_EQ(s5::StopTime_ms(), 15);
  EXPECT_NEAR(s5::CurrentSetup().current_A, 2.0, 1e-12);
  EXPECT_EQ(s5::CurrentCounting(), Counting::kDone);
  EXPECT_EQ(s5::CurrentCounter().steps, 8);
  EXPECT_EQ(s5::ChargeText(), "Q = 0.03000 C");
  EXPECT_EQ(s5::TimeMsText(), "t = 15.00 ms");
  EXPECT_EQ(s5::TimeSText(), "t = 0.01500 s");
  EXPECT_EQ(s5::CurrentText(), "I = Q/t = 2.000 A");
  EXPECT_EQ(s5::ElectronsText(), ToCp437("N = Q/e = 1.8724·10^17 elettroni"));
  EXPECT_TRUE(QuizAccepts(8, s5::MeasuredCurrent_A(s5::CurrentCounter())));
  // The recorded row, in the section's sheet kept for the run.
  SheetLoadForSection(5);
  EXPECT_EQ(SheetTitle(0), "t [s]");
  EXPECT_EQ(SheetTitle(1), "Q [C]");
  EXPECT_EQ(SheetTitle(2), "I [A]");
  EXPECT_EQ(SheetTitle(3), "N");
  EXPECT_NEAR(SheetValue(0, 1), 0.015, 1e-15);
  EXPECT_NEAR(SheetValue(1, 1), 0.03, 1e-12);
  EXPECT_TRUE(QuizAccepts(8, SheetValue(2, 1)));
  EXPECT_NEAR(SheetValue(3, 1), 0.03 / 1.6022e-19, 1e6);
  EXPECT_EQ(SheetKind(0, 2), SheetCellKind::kEmpty);
  // Its help line names the keys that the section reads.
  for (std::string_view key : {"F1", "F2", "F3", "F4", "P", "S", "ESC"})
    EXPECT_NE(kSimSection5.help_line.find(key), std::string_view::npos) << key;

  // Opened again in the same run, the section is as the student left it.
  Start("{Esc}");
  RunSimSection(5);
  EXPECT_EQ(s5::StopTime_ms(), 15);
  EXPECT_EQ(s5::ChargeText(), "Q = 0.03000 C");
  SheetLoadForSection(5);
  EXPECT_NEAR(SheetValue(1, 1), 0.03, 1e-12);
}

TEST_F(S5ViewTest, TheTextsSayWhatTheyMean) {
  // At rest no electron has passed: a count, "0", not "0.0000". The time
  // scale is said as what a second on the screen stands for.
  RunKeys("{Esc}");
  EXPECT_EQ(s5::ElectronsText(), "N = Q/e = 0 elettroni");
  std::string screen = TextRunsScreen(Video());
  EXPECT_NE(screen.find("1 s sullo schermo = 1 ms"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("1 s = 1 ms"), std::string::npos);
  EXPECT_TRUE(sim_view_test::TextKeepsItsRows());
  CloseGraph();
  RunKeys("{F2}{F2}{F2}{F2}{F2}{Esc}");
  screen = TextRunsScreen(Video());
  EXPECT_NE(screen.find("1 s sullo schermo = 1 min"), std::string::npos) << screen;
  CloseGraph();
  // The boxes of t and Q: their first line ends inside the box (x 60 to
  // 579, 12 pixels in).
  for (const char* keys : {"{F3}", "{F3}15{Enter}{F4}"}) {
    SCOPED_TRACE(keys);
    RunKeys(
        keys,
        [] {
          const VideoMemory& v = Video();
          int widest = 0;
          for (int i = 0; i < v.text_run_count; ++i)
            if (v.text_runs[i].y == 192)
              widest = std::max(widest, v.text_runs[i].x + v.text_runs[i].width);
          EXPECT_GT(widest, 72);
          EXPECT_LE(widest, 579 - 12);
        },
        "{Esc}{Esc}");
    CloseGraph();
  }
}

TEST_F(S5ViewTest, EnterPauseAndStepDriveTheCounter) {
  const std::vector<sim_view_test::KeySetting> counter = {
      {"motion", [] { return s5::CurrentCounting(); }},
      {"steps", [] { return s5::CurrentCounter().steps; }},
  };
  const std::vector<sim_view_test::KeyScript> scripts = {
      {"{Esc}", {Counting::kIdle, 0}},
      {"{Enter}{Esc}", {Counting::kPaused, 0}},  // ESC leaves a running counter paused
      {"{Enter}p{Esc}", {Counting::kPaused, 0}},
      {"{Enter}pp{Esc}", {Counting::kPaused, 0}},  // going on, then ESC
      {"S{Esc}", {Counting::kPaused, 1}},          // a step from rest starts paused
      {"SSS{Esc}", {Counting::kPaused, 3}},
      {"{Enter}SS{Esc}", {Counting::kPaused, 2}},  // a step pauses a running counter
      {"SS{Enter}{Esc}", {Counting::kIdle, 0}},    // Enter puts it back to zero
      {"SSp{Esc}", {Counting::kPaused, 2}},        // running again, then ESC
      {"p{Esc}", {Counting::kPaused, 0}},          // P from rest starts it
      // At the stop time the counter halts and holds; S and P say so.
      {"{F3}0,04{Enter}SSSSS{Esc}", {Counting::kDone, 2}},
      {"{F3}0,04{Enter}SSp{Esc}", {Counting::kDone, 2}},
      // A later stop time lets it go on, an earlier one halts it at once.
      {"{F3}0,04{Enter}SS{F3}1{Enter}S{Esc}", {Counting::kPaused, 3}},
      {"SSS{F3}0,02{Enter}{Esc}", {Counting::kDone, 3}},
  };
  ExpectKeysSet(counter, scripts);
  // One step on the 1 ms scale at 2 A: a fiftieth of a millisecond.
  RunKeys("S{Esc}");
  EXPECT_EQ(s5::TimeMsText(), "t = 0.02000 ms");
  EXPECT_EQ(s5::ChargeText(), ToCp437("Q = 4.000·10^-5 C"));
  EXPECT_NEAR(s5::ChargePassed_C(s5::CurrentCounter()), 4e-5, 1e-18);
  EXPECT_EQ(s5::CurrentText(), "I = Q/t = 2.000 A");
  CloseGraph();
  // At rest there is no reading of I yet.
  RunKeys("{Esc}");
  EXPECT_EQ(s5::CurrentText(), "I = Q/t: ancora nessun tempo");
}

TEST_F(S5ViewTest, KeysStepAndTypeTheValuesWithinTheirRanges) {
  const std::vector<sim_view_test::KeySetting> params = {
      {"current_A", [] { return s5::CurrentSetup().current_A; }, 1e-12},
      {"scale", [] { return s5::CurrentSetup().scale; }},
      {"stop_ms", [] { return s5::StopTime_ms(); }},
  };
  const std::vector<sim_view_test::KeyScript> scripts = {
      {"{Esc}", {2, TimeScale::k1ms, 0}},
      {"{Right}{Right}{Esc}", {2.2, TimeScale::k1ms, 0}},
      {"{PgDn}-{Esc}", {0.9, TimeScale::k1ms, 0}},
      {"{PgDn}{PgDn}{PgDn}{Esc}", {0, TimeScale::k1ms, 0}},  // not below 0
      {"{F1}20{Enter}+{Esc}", {20, TimeScale::k1ms, 0}},     // not above 20 A
      {"{F1}25{Enter}{Esc}{Esc}", {2, TimeScale::k1ms, 0}},  // out of range: unchanged
      {"{F1}abc{Enter}{Esc}{Esc}", {2, TimeScale::k1ms, 0}},
      {"{F1}1,5{Enter}{Esc}", {1.5, TimeScale::k1ms, 0}},
      {"{F2}{Esc}", {2, TimeScale::k10ms, 0}},
      {"{F2}{F2}{F2}{F2}{F2}{Esc}", {2, TimeScale::k1min, 0}},
      {"{F2}{F2}{F2}{F2}{F2}{F2}{Esc}", {2, TimeScale::k1ms, 0}},  // round again
      {"{Down}{Right}{Right}{Left}{Esc}", {2, TimeScale::k10ms, 0}},
      {"{Down}{Left}{Esc}", {2, TimeScale::k1ms, 0}},
      // The stop time steps by what one real second of the scale shows.
      {"{Down}{Down}{Right}{Right}{Esc}", {2, TimeScale::k1ms, 2}},
      {"{F2}{F2}{F2}{Down}{PgUp}{Esc}", {2, TimeScale::k1s, 10000}},
      {"{F3}-1{Enter}{Esc}{Esc}", {2, TimeScale::k1ms, 0}},
      // The charge in t sets the current to Q/t; without t it asks for t.
      {"{F3}15{Enter}{F4}0,015{Enter}{Esc}", {1, TimeScale::k1ms, 15}},
      {"{F3}10{Enter}{F4}1{Enter}{Esc}{Esc}", {2, TimeScale::k1ms, 10}},  // 100 A: refused
      {"{F4}{Esc}", {2, TimeScale::k1ms, 0}},
      {"{Up}{Right}{Esc}", {2, TimeScale::k1ms, 0}},  // Q in t chosen, no t: nothing
  };
  ExpectKeysSet(params, scripts, [] {
    // The model's stop time is the one shown; at rest, what a drawn
    // electron stands for follows the set-up.
    EXPECT_DOUBLE_EQ(s5::CurrentSetup().stop_at_s, s5::StopTime_ms() / 1000);
    EXPECT_DOUBLE_EQ(s5::CurrentCounter().dot_charge_C, s5::DotCharge_C(s5::CurrentSetup()));
  });
}

TEST_F(S5ViewTest, TheElectronsStepAgainstTheCurrentAndLeaveNothingBehind) {
  // The dots drawn in XOR mode: after some single steps the scene is the
  // one that a fresh drawing of the same state gives.
  RunKeys("SSSSS{Esc}");
  const auto stepped = Pixels();
  EXPECT_TRUE(DrawnAgainTheSame());
  // And the dots did move: the scene differs from the one at rest.
  CloseGraph();
  RunKeys("{Esc}");
  EXPECT_NE(Pixels(), stepped);
}

TEST_F(S5ViewTest, TheExperimentRecordsChargeAgainstTime) {
  RunKeys("{F1}3{Enter}{F2}{F2}{Esc}");
  kSimSection5.experiment(1, 15);
  for (int row = 1; row <= 15; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NEAR(SheetValue(0, row), 0.1 * row, 1e-9);
    EXPECT_NEAR(SheetValue(1, row), 0.3 * row, 1e-9);
    EXPECT_NEAR(SheetValue(2, row), 3, 1e-9);
    EXPECT_NEAR(SheetValue(3, row) / (0.3 * row / 1.6022e-19), 1, 1e-9);
  }
  // The student's counter and set-up are left as they were.
  EXPECT_EQ(s5::CurrentCounting(), Counting::kIdle);
  EXPECT_EQ(s5::CurrentCounter().steps, 0);
  EXPECT_EQ(s5::CurrentSetup().current_A, 3);
  EXPECT_EQ(kSimSection5.graph_x_column, 0);
  EXPECT_EQ(kSimSection5.graph_y_column, 1);
}

TEST_F(S5ViewTest, InATerminalEveryLineKeepsItsOwnRow) {
  // At rest, paused after steps, at the stop time, problem 8, no current,
  // the note of F4 without a time, the longest values; then running, the
  // scene as it is drawn while the counter counts, looked at from F1's
  // input box (the only wait for a key while it runs).
  ExpectEveryLineKeepsItsRow({
      {""},
      {"{F3}0,04{Enter}SS"},
      {"{F3}20{Enter}{Enter}"},
      {std::string(kProblem8)},
      {"{F1}0{Enter}"},
      {"{F4}"},
      {"{F1}20{Enter}{F2}{F2}{F2}{F2}{F2}{F3}3,6E6{Enter}SS"},
      {"{Enter}SSP{F1}", "", LookedAt::kDrawnAgainInABox,
       [] { return s5::CurrentCounting() == Counting::kRunning; }},
  });
}

TEST_F(S5ViewTest, TheSceneOfProblemEight) {
  RunKeys(std::string(kProblem8) + "{Esc}");
  kSimSection5.draw();
  EXPECT_TRUE(MatchesReference("s5_problem8"));
  EXPECT_TRUE(KeyLinesFit());
}

}  // namespace
