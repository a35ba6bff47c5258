// A simulation's view followed through its keys, headless, for the
// sections' own tests: the console on a key script in graphics mode, the
// section's keys on a fresh set-up, a look at the section when the script
// runs out, and the quiz's verdict on a readout the student would type.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/console.h"
#include "common/types/cp437.h"
#include "common/headless/headless_presenter.h"
#include "common/types/real48.h"
#include "common/console/screen_text.h"
#include "course/graphics/graphics.h"
#include "course/modules/simkit/arrows.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/readout.h"
#include "course/modules/sim_section.h"
#include "course/modules/table/sheet.h"
#include "course/modules/table/table_screen.h"
#include "quiz/question_bank.h"
#include "quiz/quiz.h"
#include "tests/course/modules/sim_section_for_tests.h"
#include "tests/terminal_text_check.h"

namespace sim_view_test {

inline std::string ToCp437(std::string_view utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp437(utf8, out));
  return out;
}

// The number of a readout as the student would type it into the quiz:
// "E = 200000 V/m" gives 200000.
inline double ReadoutNumber(const std::string& text) {
  std::size_t from = text.find("= ");
  EXPECT_NE(from, std::string::npos) << text;
  if (from == std::string::npos) return NAN;
  std::size_t to = text.find(' ', from + 2);
  double value = NAN;
  EXPECT_TRUE(ParseNumber(text.substr(from + 2, to - from - 2), value)) << text;
  return value;
}

// The quiz's own verdict on that number for question q.
inline bool QuizAccepts(int q, const std::string& readout) {
  const Real48 correct = CorrectAnswers()[q];
  return AnswerIsRight(Real48::FromDouble(ReadoutNumber(readout)), correct, ToleranceFor(correct));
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

// Whether every line of text on the screen stays whole when a terminal
// shows graphics mode as characters (PlaceTextRuns): a line may replace
// text written over the same pixel rows, but no two lines apart on the
// screen may share a cell; and no block symbols mix with its letters.
inline testing::AssertionResult TextKeepsItsRows() {
  const VideoMemory& video = Video();
  if (testing::AssertionResult clear = TextStandsClearOfSymbols(video); !clear) return clear;
  int owner[kTextRows][kTextColumns];
  for (auto& row : owner)
    for (auto& o : row) o = -1;
  PlaceTextRuns(video, [&](int col, int row, std::uint8_t, const TextRun& run) {
    owner[row][col] = static_cast<int>(&run - video.text_runs);
  });
  std::int8_t rows[kMaxTextRuns];
  TextRunRows(video, rows);
  const int count = std::min<int>(video.text_run_count, kMaxTextRuns);
  auto text = [&](int i) {
    return Cp437ToUtf8(std::string(video.text_runs[i].text, video.text_runs[i].length));
  };
  for (int i = 0; i < count; ++i) {
    const TextRun& run = video.text_runs[i];
    if (run.vertical || rows[i] < 0) continue;
    for (int k = 0; k < run.length; ++k) {
      int col = TextRunColumn(run, k);
      if (col < 0) continue;
      int o = owner[rows[i]][col];
      if (o < 0 || o == i) continue;
      const TextRun& other = video.text_runs[o];
      bool apart = other.y + other.height <= run.y || run.y + run.height <= other.y;
      if (apart)
        return testing::AssertionFailure()
               << "\"" << text(i) << "\" (y " << run.y << ") and \"" << text(o) << "\" (y "
               << other.y << ") share row " << int(rows[i]) << "\n"
               << TextRunsScreen(video);
    }
  }
  return testing::AssertionSuccess();
}

// The arrows the scene drew (the kit's notes), those of the given colours
// (all of them when none is given).
inline std::vector<DrawnArrow> ArrowsDrawn(std::vector<int> colors = {}) {
  std::vector<DrawnArrow> out;
  for (int i = 0; i < SimDrawnArrowCount(); ++i) {
    const DrawnArrow& a = SimDrawnArrow(i);
    if (colors.empty() || std::find(colors.begin(), colors.end(), a.color) != colors.end())
      out.push_back(a);
  }
  return out;
}

inline double ArrowLength(const DrawnArrow& a) {
  return std::hypot(a.x2 - a.x1, a.y2 - a.y1);
}

// Every arrow drawn lies inside the rectangle (screen coordinates).
inline testing::AssertionResult ArrowsInside(int x1, int y1, int x2, int y2) {
  for (const DrawnArrow& a : ArrowsDrawn())
    for (auto [x, y] : {std::pair{a.x1, a.y1}, std::pair{a.x2, a.y2}})
      if (x < x1 - 0.5 || x > x2 + 0.5 || y < y1 - 0.5 || y > y2 + 0.5)
        return testing::AssertionFailure()
               << "an arrow of " << a.magnitude << " reaches (" << x << ", " << y << "), outside ("
               << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ")";
  return testing::AssertionSuccess();
}

// Among these arrows a larger magnitude (its size: signs do not count)
// never has a shorter arrow (within a pixel's rounding).
inline testing::AssertionResult LengthsGrowWithMagnitude(const std::vector<DrawnArrow>& arrows) {
  for (const DrawnArrow& a : arrows)
    for (const DrawnArrow& b : arrows)
      if (std::fabs(a.magnitude) > std::fabs(b.magnitude) * (1 + 1e-9) &&
          ArrowLength(a) < ArrowLength(b) - 1)
        return testing::AssertionFailure()
               << a.magnitude << " drawn " << ArrowLength(a) << " px, shorter than " << b.magnitude
               << " drawn " << ArrowLength(b) << " px";
  return testing::AssertionSuccess();
}

// The arrows are to one linear scale: length over magnitude the same for
// all (within a pixel).
inline bool OneLinearScale(const std::vector<DrawnArrow>& arrows) {
  if (arrows.empty()) return true;
  double px_per_unit = 0;
  for (const DrawnArrow& a : arrows)
    px_per_unit = std::max(px_per_unit, ArrowLength(a) / std::fabs(a.magnitude));
  for (const DrawnArrow& a : arrows)
    if (std::fabs(ArrowLength(a) - std::fabs(a.magnitude) * px_per_unit) > 1.0) return false;
  return true;
}

// The rows of the screen between the two bars: what the section draws.
inline std::vector<std::uint8_t> ScenePixels() {
  std::vector<std::uint8_t> pixels;
  for (int y = kSimSceneTop; y <= kSimSceneBottom; ++y)
    pixels.insert(pixels.end(), Video().framebuffer[y], Video().framebuffer[y] + 640);
  return pixels;
}

class SimViewTest : public testing::Test {
 protected:
  explicit SimViewTest(const SimSection& section) : section_(section) {}

  static HeadlessPresenter* Start(std::string_view keys) {
    HeadlessPresenter* p = StartHeadlessConsole(keys);
    CheckBreak = false;
    RegisterBGIdriver(&EgaVgaDriverProc);
    RegisterBGIfont(&SmallFontProc);
    return p;
  }
  // The section's own keys on a fresh set-up and an empty sheet, in
  // graphics mode; `at_end` looks at the section when the script has run
  // out (a moving scene has then come to rest), and ESC follows.
  HeadlessPresenter* RunKeys(std::string_view keys, std::function<void()> at_end = {}) {
    HeadlessPresenter* p = Start(keys);
    OpenFresh();
    section_.draw();
    if (at_end) {
      auto done = std::make_shared<bool>(false);
      p->set_exhausted_handler([p, at_end, done] {
        if (*done) {
          ADD_FAILURE() << "the key script ended twice";
          std::_Exit(kScriptExhaustedExit);
        }
        *done = true;
        at_end();
        p->AddKeys("{Esc}");
      });
    }
    section_.run();
    EXPECT_EQ(p->keys_left(), 0u);
    return p;
  }
  // Graphics mode, an empty sheet and the section's defaults, nothing
  // drawn yet.
  void OpenFresh() {
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_GE(driver, 0);
    SheetClear();
    section_.init();
  }
  void TearDown() override {
    UseSimSectionForTests(nullptr);
    if (Video().mode != VideoMode::kText80x25) CloseGraph();
  }

 private:
  const SimSection& section_;
};

}  // namespace sim_view_test
