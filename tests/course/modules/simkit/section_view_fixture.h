// What the tests of a simulation's view share: a headless console with the
// graphics driver and font registered, the section's own keys run on a
// fresh set-up, the scene between the two bars as pixels, and the readouts
// checked the way the final test checks the student's answer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/cp437.h"
#include "common/headless_presenter.h"
#include "common/real48.h"
#include "course/graph/graph.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/section.h"
#include "course/modules/table/sheet.h"
#include "quiz/question_bank.h"
#include "quiz/quiz.h"

namespace section_test {

inline std::string ToCp437(std::string_view utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp437(utf8, out));
  return out;
}

// The rows of the screen between the two bars: what the section draws.
inline std::vector<std::uint8_t> ScenePixels() {
  std::vector<std::uint8_t> pixels;
  for (int y = kSimSceneTop; y <= kSimSceneBottom; ++y)
    pixels.insert(pixels.end(), Video().framebuffer[y], Video().framebuffer[y] + 640);
  return pixels;
}

// The number that a readout such as "F = -574.72 N" shows, as the student
// would type it into the final test.
inline double ShownNumber(const std::string& readout) {
  std::size_t at = readout.find("= ");
  EXPECT_NE(at, std::string::npos) << readout;
  if (at == std::string::npos) return 0;
  return std::strtod(readout.c_str() + at + 2, nullptr);
}

// The quiz takes that number as the right answer to its question q.
inline bool QuizAccepts(int q, double value) {
  const Real48 correct = CorrectAnswers()[q];
  return AnswerIsRight(Real48::FromDouble(value), correct, ToleranceFor(correct));
}

class SectionViewTest : public testing::Test {
 protected:
  explicit SectionViewTest(const SimSection& section) : section_(section) {}

  static HeadlessPresenter* Start(std::string_view keys) {
    HeadlessPresenter* p = StartHeadlessConsole(keys);
    CheckBreak = false;
    RegisterBGIdriver(&EgaVgaDriverProc);
    RegisterBGIfont(&SmallFontProc);
    return p;
  }
  // Graphics mode and the section's defaults, with nothing drawn yet.
  void OpenFresh() {
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_GE(driver, 0);
    SheetClear();
    section_.init();
  }
  // The section's own keys on a fresh set-up; all of them are read.
  HeadlessPresenter* RunKeys(std::string_view keys) {
    HeadlessPresenter* p = Start(keys);
    OpenFresh();
    section_.draw();
    section_.run();
    EXPECT_EQ(p->keys_left(), 0u);
    return p;
  }
  void TearDown() override {
    if (Video().mode != VideoMode::kText80x25) CloseGraph();
  }

  const SimSection& section_;
};

}  // namespace section_test
