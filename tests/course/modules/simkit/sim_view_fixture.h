// A simulation's view followed through its keys, headless, for the
// sections' own tests: the console on a key script in graphics mode, the
// section's keys on a fresh set-up, a look at the section when the script
// runs out, and the quiz's verdict on a readout the student would type.
//
// Two checks every section makes are tables here, a section giving only
// its rows: ExpectEveryLineKeepsItsRow (states of the scene, each looked
// at as a terminal shows it) and ExpectKeysSet (key scripts, each with the
// values the section holds afterwards, read through the section's own
// settings). The frame's paths that several sections share are here too:
// in from the index's link (RunFromTheLink), a second visit of the run
// (ExpectASecondVisitToShow), the bottom row a terminal shows under the
// scene (BottomRowInATerminal).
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
#include <type_traits>
#include <vector>

#include "common/console/console.h"
#include "common/console/screen_text.h"
#include "common/headless/headless_presenter.h"
#include "common/types/cp437.h"
#include "common/types/real48.h"
#include "course/graphics/graphics.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "course/modules/sim_section.h"
#include "course/modules/simkit/arrows.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/readout.h"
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

// How many pixels of the colour lie in the box x_from <= x < x_to,
// y_from <= y < y_to of the screen.
inline int PixelsOf(int color, int x_from, int y_from, int x_to, int y_to) {
  int count = 0;
  for (int y = y_from; y < y_to; ++y)
    for (int x = x_from; x < x_to; ++x) count += Video().framebuffer[y][x] == color;
  return count;
}

// Nothing but black in that box.
inline bool OnlyBlackIn(int x_from, int y_from, int x_to, int y_to) {
  return PixelsOf(Black, x_from, y_from, x_to, y_to) == (x_to - x_from) * (y_to - y_from);
}

// The key panel's lines end inside its frame (x 8 to 632): nothing but
// black in its last eight pixels.
inline bool KeyLinesFit() {
  return OnlyBlackIn(624, 371, 632, 412);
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

// When a table of terminal rows looks at the scene.
enum class LookedAt : unsigned char {
  // When the keys have run out and the section waits for one (a moving
  // scene has then come to rest).
  kWhenTheKeysRunOut,
  // The keys end in an input box, the one wait for a key while something
  // moves: the scene drawn again as it runs, behind the box.
  kDrawnAgainInABox,
  // ESC after the keys has left the section while something moved (it is
  // paused): the scene drawn again, as the frame draws it after the table.
  kDrawnAgainAfterEsc,
};

// One state of the scene for the terminal: the keys typed on a fresh
// set-up, when it is looked at, a line the screen must then show whole
// (none when empty) and what else must hold then (nothing when null).
struct TerminalRows {
  std::string keys;
  std::string shows = {};
  LookedAt looked_at = LookedAt::kWhenTheKeysRunOut;
  bool (*holds)() = nullptr;
};

// A value the section holds after a key script: a number (a flag or an
// enum's choice counts as its number) or a name.
struct Held {
  template <class T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, int> = 0>
  Held(T value) : number(static_cast<double>(value)) {}
  Held(std::string_view name) : text(name), is_name(true) {}
  Held(const std::string& name) : text(name), is_name(true) {}
  Held(const char* name) : text(name), is_name(true) {}
  double number = 0;
  std::string text;
  bool is_name = false;
};

// One of the values the keys set: what it is called in a failure, how it
// is read from the section, and how close a reading must come (0: to the
// last bits of a double, as EXPECT_DOUBLE_EQ).
struct KeySetting {
  const char* name;
  std::function<Held()> read;
  double tolerance = 0;
};

// A script of keys typed on a fresh set-up (its ESC included) and the
// values the section holds afterwards, one for each setting, in order.
struct KeyScript {
  std::string keys;
  std::vector<Held> values;
};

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
  // out (a moving scene has then come to rest), and the keys `leave`
  // follow (ESC; ESC twice from an input box).
  HeadlessPresenter* RunKeys(std::string_view keys, std::function<void()> at_end = {},
                             std::string_view leave = "{Esc}") {
    HeadlessPresenter* p = Start(keys);
    OpenFresh();
    section_.draw();
    if (at_end) {
      auto done = std::make_shared<bool>(false);
      p->set_exhausted_handler([p, at_end, done, leave = std::string(leave)] {
        if (*done) {
          ADD_FAILURE() << "the key script ended twice";
          std::_Exit(kScriptExhaustedExit);
        }
        *done = true;
        at_end();
        p->AddKeys(leave);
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
  // Every state of the table as a terminal shows it: each line of the
  // scene whole on a row of its own (TextKeepsItsRows), the line the state
  // names among them, and what else the state says holds.
  void ExpectEveryLineKeepsItsRow(const std::vector<TerminalRows>& states) {
    for (const TerminalRows& state : states) {
      SCOPED_TRACE(state.keys);
      auto look = [&] {
        if (state.holds) {
          EXPECT_TRUE(state.holds()) << "the state is not the one the keys lead to";
        }
        if (state.looked_at != LookedAt::kWhenTheKeysRunOut) section_.draw();
        EXPECT_TRUE(TextKeepsItsRows());
        if (!state.shows.empty()) {
          const std::string screen = TextRunsScreen(Video());
          EXPECT_NE(screen.find(state.shows), std::string::npos) << state.shows << "\n" << screen;
        }
      };
      switch (state.looked_at) {
        case LookedAt::kWhenTheKeysRunOut:
          RunKeys(state.keys, look);
          break;
        case LookedAt::kDrawnAgainInABox:
          RunKeys(state.keys, look, "{Esc}{Esc}");
          break;
        case LookedAt::kDrawnAgainAfterEsc:
          RunKeys(state.keys + "{Esc}");
          look();
          break;
      }
      CloseGraph();
    }
  }
  // Every script of the table typed on a fresh set-up, and then each
  // setting read and compared with the script's value; `after_each` checks
  // what holds after any of them.
  void ExpectKeysSet(const std::vector<KeySetting>& settings, const std::vector<KeyScript>& scripts,
                     const std::function<void()>& after_each = {}) {
    for (const KeyScript& script : scripts) {
      SCOPED_TRACE(script.keys);
      RunKeys(script.keys);
      EXPECT_EQ(script.values.size(), settings.size()) << "a value for each setting";
      for (std::size_t i = 0; i < std::min(script.values.size(), settings.size()); ++i) {
        const KeySetting& setting = settings[i];
        const Held got = setting.read();
        const Held& want = script.values[i];
        if (want.is_name || got.is_name) {
          EXPECT_EQ(got.text, want.text) << setting.name;
        } else if (setting.tolerance > 0) {
          EXPECT_NEAR(got.number, want.number, setting.tolerance) << setting.name;
        } else {
          EXPECT_DOUBLE_EQ(got.number, want.number) << setting.name;
        }
      }
      if (after_each) after_each();
      CloseGraph();
    }
  }
  // Drawing the scene again from the state as it is changes no pixel:
  // what moved over it (drawn in XOR) left nothing behind.
  testing::AssertionResult DrawnAgainTheSame() {
    const std::vector<std::uint8_t> before = Pixels();
    section_.draw();
    if (Pixels() == before) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the scene drawn again is not the one that was left";
  }
  // The section entered from the index's link (the frame's own start: the
  // menu bar over the scene) with the student's keys, which must end by
  // leaving it: all of them read, the screen in text mode again, and the
  // section's own help line (at most 78 characters) stood in the bar.
  void RunFromTheLink(std::string_view keys) {
    HeadlessPresenter* p = Start(keys);
    RunSimSection(static_cast<std::int16_t>(section_.number));
    EXPECT_EQ(p->keys_left(), 0u);
    EXPECT_EQ(Video().mode, VideoMode::kText80x25);
    EXPECT_EQ(MenuItems[1].HelpLine.view(), section_.help_line);
    EXPECT_LE(section_.help_line.size(), 78u);
  }
  // A second visit of the run, entered from the link like the first: the
  // scene between the bars is `scene` (its pixels, ScenePixels) when the bar
  // waits for a key; ESC leaves.
  void ExpectASecondVisitToShow(const std::vector<std::uint8_t>& scene) {
    HeadlessPresenter* p = Start("");
    int looks = 0;
    p->set_exhausted_handler([&] {
      EXPECT_TRUE(ScenePixels() == scene) << "the scene is not the one left";
      ++looks;
      p->AddKeys("{Esc}");
    });
    SimSection2 = section_.number == 2;
    RunSimSection(static_cast<std::int16_t>(section_.number));
    EXPECT_EQ(looks, 1);
  }
  // The bottom row as a terminal shows it while the section's scene stands
  // under the menu bar, entered from the index's link (the frame's own
  // start, SimSection2 telling S2 from S1): the bar's help line.
  std::string BottomRowInATerminal() {
    HeadlessPresenter* p = Start("");
    std::string last;
    p->set_exhausted_handler([&] {
      const std::string text = TextRunsScreen(Video());
      last = text.substr(text.rfind('\n') + 1);
      p->AddKeys("{End}{Enter}");
    });
    SimSection2 = section_.number == 2;
    RunSimSection(static_cast<std::int16_t>(section_.number));
    SimSection2 = false;
    return last;
  }
  void TearDown() override {
    UseSimSectionForTests(nullptr);
    if (Video().mode != VideoMode::kText80x25) CloseGraph();
  }

 private:
  const SimSection& section_;
};

}  // namespace sim_view_test
