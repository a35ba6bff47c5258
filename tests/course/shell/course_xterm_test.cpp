// The real course in real xterm with sixel graphics (a VT340, on a private
// X server), read from the X server's pixels: a student's way to the
// section S6, whose menu bar must stand on the terminal's top row and its
// help line's bar on the bottom row, after every change, with nothing
// stale: the screen as the changes left it is the screen drawn afresh.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "s6_path.h"
#include "tests/xterm_session.h"

namespace {

class CourseXtermTest : public XtermSession {
 protected:
  void CopyRunFolder() {
    for (const char* name : {"course", "Testo.ovr", "Test.exe", "testo2.txt"}) {
      std::filesystem::path from = std::filesystem::path(DIST_DIR) / name;
      ASSERT_TRUE(std::filesystem::exists(from)) << from << " is not built";
      std::filesystem::copy_file(from, dir_ / name);
    }
  }
  // Types the keys and waits for the picture they bring.
  Picture Step(const std::vector<s6_path::PathKey>& keys) {
    Picture before = Shown();
    waited_for_ = "the picture after " + keys.front().name;
    for (const s6_path::PathKey& key : keys) {
      if (!key.text) {
        Press(key.name == "Enter" ? "Return" : key.name == "PageDown" ? "Next" : key.name);
        continue;
      }
      for (char c : key.name) Press(std::string(1, c));
    }
    return WaitForNewPicture(before);
  }
  Picture Step(const char* key) { return Step({s6_path::K(key)}); }

  // The share of the pixels of cell row `row` (from 0), in its pixel rows
  // `from` to `to` (from the cell's top), that are the menu bar's dark
  // grey (85, 85, 85; sixel colours are percentages, so within 3).
  double BarShare(const Picture& p, int row, int from, int to) {
    const int width = Width(), ch = CellHeight();
    int grey = 0, all = 0;
    for (int y = row * ch + from; y < row * ch + to; ++y)
      for (int x = 0; x < width; ++x, ++all) {
        const std::uint8_t* c = &p[(static_cast<std::size_t>(y) * width + x) * 3];
        grey += std::abs(c[0] - 85) <= 3 && std::abs(c[1] - 85) <= 3 && std::abs(c[2] - 85) <= 3;
      }
    return all > 0 ? static_cast<double>(grey) / all : 0;
  }
  // The course drawn afresh (as after a resize of the terminal).
  Picture Redrawn() {
    std::vector<pid_t> course = ProcessesNamed(dir_, "course");
    EXPECT_EQ(course.size(), 1u);
    if (course.size() != 1) return {};
    // A redraw clears the screen first: the picture changes, then comes
    // back; waiting for quiet after the signal is enough.
    ::kill(course[0], SIGWINCH);
    return WaitForPicture([](const Picture&) { return true; }, 20, 1000);
  }
  void ExpectBars(const Picture& p, const std::string& when) {
    SCOPED_TRACE(when);
    // The bar is 14 of the first tile's 19 pixel rows: the top half of
    // the terminal's first row is all bar but for its captions.
    EXPECT_GT(BarShare(p, 0, 0, CellHeight() / 2), 0.6) << "the menu bar is not on the top row";
    EXPECT_LT(BarShare(p, 1, 0, CellHeight()), 0.3) << "the menu bar is on the second row";
    EXPECT_GT(BarShare(p, 24, 0, CellHeight()), 0.6) << "the help line's bar is not at the bottom";
  }
};

TEST_F(CourseXtermTest, TheMenuBarStaysOnTopAndNothingStaleIsLeft) {
  CopyRunFolder();
  Start("./course");
  ASSERT_TRUE(WaitForTerminal()) << "xterm did not start";
  // "LOADING..." for two seconds, then the opening, which waits for a key.
  waited_for_ = "LOADING...";
  WaitForDrawing(30);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  waited_for_ = "the opening";
  WaitForPicture([](const Picture&) { return true; });
  // The menu, the index, and the way to the page of the S6 link.
  Step({s6_path::Typed("x")});
  Step({s6_path::Typed("1")});
  Step(s6_path::kToSection9);
  Step(s6_path::kOpenSection9);
  for (const s6_path::PathPage& page : s6_path::kToTheLinkPage) Step({page.key});
  // The section in graphics mode.
  Picture section = Step(s6_path::kFollowS6);
  ExpectBars(section, "the section opened");
  Picture again = Redrawn();
  ExpectBars(again, "the section drawn afresh");
  EXPECT_TRUE(section == again) << "the section's screen holds stale parts";

  // The bar's next item: its caption's highlight and the help line change.
  Picture next = Step("Right");
  ExpectBars(next, "the next item chosen");
  again = Redrawn();
  EXPECT_TRUE(next == again) << "the changes left stale parts";
}

}  // namespace
