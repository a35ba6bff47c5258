// What the tests of the simulations' views share: a headless console in
// graphics mode running one section's keys, the final test's judgement of
// a value, and a few looks at the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/cp437.h"
#include "common/headless_presenter.h"
#include "common/real48.h"
#include "course/graph/graph.h"
#include "course/modules/simkit/section.h"
#include "course/modules/table/sheet.h"
#include "quiz/question_bank.h"
#include "quiz/quiz.h"

namespace sim_view_test {

inline std::string ToCp437(std::string_view utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp437(utf8, out));
  return out;
}

// Whether the final test takes `value` as the answer to problem q.
inline bool QuizAccepts(int q, double value) {
  const Real48 correct = CorrectAnswers()[q];
  return AnswerIsRight(Real48::FromDouble(value), correct, ToleranceFor(correct));
}

// The whole framebuffer, to compare two screens.
inline std::vector<std::uint8_t> Pixels() {
  std::vector<std::uint8_t> out;
  for (const auto& row : Video().framebuffer) out.insert(out.end(), std::begin(row), std::end(row));
  return out;
}

// The key panel's lines end inside its frame (x 8 to 632): nothing but
// black in its last eight pixels.
inline bool KeyLinesFit() {
  for (int y = 371; y < 412; ++y)
    for (int x = 624; x < 632; ++x)
      if (Video().framebuffer[y][x] != 0) return false;
  return true;
}

class SimViewTest : public testing::Test {
 protected:
  HeadlessPresenter* Start(std::string_view keys) {
    HeadlessPresenter* p = StartHeadlessConsole(keys);
    CheckBreak = false;
    RegisterBGIdriver(&EgaVgaDriverProc);
    RegisterBGIfont(&SmallFontProc);
    return p;
  }
  // The section's own keys on a fresh set-up and an empty sheet, in
  // graphics mode, as "Simulazione" runs them; the whole script is read.
  HeadlessPresenter* RunKeys(const SimSection& section, std::string_view keys) {
    HeadlessPresenter* p = Start(keys);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_GE(driver, 0);
    SheetClear();
    section.init();
    section.draw();
    section.run();
    EXPECT_EQ(p->keys_left(), 0u);
    return p;
  }
  void TearDown() override {
    if (Video().mode != VideoMode::kText80x25) CloseGraph();
  }
};

}  // namespace sim_view_test
