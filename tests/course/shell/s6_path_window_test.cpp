// The section S6 followed by a student in the real course program in its
// window, on a private X server: keys typed through the XTest extension as
// a keyboard types them, the window's pixels read back from the server. The
// text screens are read cell by cell against the course's own glyphs; the
// scene with R read and the graph with the function, the points and the
// cursor are compared with reference pictures; the saved files are checked
// for their values.
#include <png.h>

#include "s6_path.h"
#include "tests/course/shell/course_window.h"

namespace {

using namespace course_window;
using s6_path::PathKey;

bool WritePng(const std::string& path, const Picture& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), kWidth * 3, nullptr) != 0;
}

bool ReadPng(const std::string& path, Picture& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  if (image.width != kWidth || image.height != kHeight) {
    png_image_free(&image);
    return false;
  }
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

class S6PathWindowTest : public CourseWindowTest {
 protected:
  void Send(const std::vector<PathKey>& keys) {
    ASSERT_NE(CourseWindow(), 0u);
    for (const PathKey& key : keys) {
      if (!key.text) {
        std::string name = key.name == "Enter"      ? "Return"
                           : key.name == "PageDown" ? "Next"
                                                    : key.name;
        Press(X()->string_to_keysym(name.c_str()));
        continue;
      }
      TypeText(key.name);
    }
  }
  void Send(const char* key) { Send({s6_path::K(key)}); }
  void Type(const std::string& text) { Send({s6_path::Typed(text)}); }

  // Types the keys and waits until the window shows something else and
  // then stays the same for half a second; returns that picture.
  Picture Step(const std::vector<PathKey>& keys) {
    Picture before = Shown();
    Send(keys);
    auto end = Clock::now() + std::chrono::seconds(20);
    Picture last = Shown();
    auto since = Clock::now();
    while (Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Picture now = Shown();
      if (now != last) {
        last = std::move(now);
        since = Clock::now();
      } else if (last != before && Clock::now() - since >= std::chrono::milliseconds(500)) {
        return last;
      }
    }
    ADD_FAILURE() << "no new picture after the keys";
    return last;
  }

  // The picture against TEST_DATA_DIR/name.png; on a mismatch the picture
  // is written beside it as name-ACTUAL.png. With KELVATRO_WRITE_REFERENCES=1
  // the reference is written instead (look at it before checking it in).
  static testing::AssertionResult MatchesReference(const Picture& shown, const std::string& name) {
    const std::string path = std::string(TEST_DATA_DIR) + "/" + name + ".png";
    const std::string actual = std::string(TEST_DATA_DIR) + "/" + name + "-ACTUAL.png";
    const char* write = std::getenv("KELVATRO_WRITE_REFERENCES");
    if (write != nullptr && std::string(write) == "1") {
      std::filesystem::create_directories(TEST_DATA_DIR);
      if (!WritePng(path, shown)) return testing::AssertionFailure() << "cannot write " << path;
      return testing::AssertionSuccess();
    }
    Picture expected;
    if (!ReadPng(path, expected))
      return testing::AssertionFailure()
             << "no reference " << path << " (make it with KELVATRO_WRITE_REFERENCES=1)";
    if (shown == expected) {
      std::filesystem::remove(actual);
      return testing::AssertionSuccess();
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 2 < std::min(shown.size(), expected.size()); i += 3)
      differing += shown[i] != expected[i] || shown[i + 1] != expected[i + 1] ||
                   shown[i + 2] != expected[i + 2];
    WritePng(actual, shown);
    return testing::AssertionFailure() << "the window differs from " << path << " in " << differing
                                       << " pixels; see " << actual;
  }
};

TEST_F(S6PathWindowTest, FromTheLinkToTheSavedTableAndBackAgain) {
  StartCourse();
  ASSERT_TRUE(WaitForText("Tabrelli - Voltaria - Quarnel", 30)) << TextOf(Shown());
  Type("x");
  ASSERT_TRUE(WaitForText("Menu principale")) << TextOf(Shown());

  // The course text to the page of the S6 link.
  Type("1");
  ASSERT_TRUE(WaitForText("INDICE DEGLI ARGOMENTI")) << TextOf(Shown());
  Send(s6_path::kToSection9);
  ASSERT_TRUE(WaitForText("Leggi di Ohm, resistivit")) << TextOf(Shown());
  Send(s6_path::kOpenSection9);
  ASSERT_TRUE(WaitForText("Georg Simon Ohm (1827)")) << TextOf(Shown());
  for (const s6_path::PathPage& page : s6_path::kToTheLinkPage) {
    Send({page.key});
    ASSERT_TRUE(WaitForText(page.shows)) << TextOf(Shown());
  }

  // The section; Simulazione; the wire set up: the scene shows R = 2.800 Ω
  // on its panel, with the wire's material, length and section.
  Step(s6_path::kFollowS6);
  Send(s6_path::kOpenSimulation);
  const Picture scene = Step(s6_path::kSetUpWire);
  EXPECT_TRUE(MatchesReference(scene, "s6_path_scene"));
  Step(s6_path::kRecord);
  Step(s6_path::kSecondRecord);
  Send(s6_path::kEsc);

  // Tabella: the experiment, the formula column, Esc and T.
  Step(s6_path::kNextItem);
  Step(s6_path::kRunExperiment);
  const Picture table = Step(s6_path::FormulaColumnKeys());
  Step(s6_path::kSave);
  const std::filesystem::path first = dir_ / "tabella-S6-1.csv";
  ASSERT_TRUE(std::filesystem::exists(first));
  const std::string first_csv = s6_path::ReadFile(first);
  {
    SCOPED_TRACE("tabella-S6-1.csv");
    s6_path::ExpectSweepTable(first_csv);
  }
  Step(s6_path::kCloseNotice);

  // Grafico: the function, then the cursor on the third point with its
  // reading in the bottom bar (15 V, 5.3571 A).
  Step(s6_path::kNextItem);
  const Picture graph = Step(s6_path::kTypeFunction);
  EXPECT_TRUE(MatchesReference(Step(s6_path::kCursorOnThirdPoint), "s6_path_graph_cursor"));
  Step(s6_path::kEsc);
  Step(s6_path::kEsc);

  // ESCI, and the section again: as it was left.
  Send(s6_path::kNextItem);
  ASSERT_TRUE(WaitForText("Apri la simulazione:  S6")) << TextOf(Shown());
  EXPECT_TRUE(Step(s6_path::kFollowS6) == scene) << "the wire as set";
  EXPECT_TRUE(Step(s6_path::kNextItem) == table) << "the table with its formulas";
  Step(s6_path::kSave);
  const std::filesystem::path second = dir_ / "tabella-S6-2.csv";
  ASSERT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(s6_path::ReadFile(first), first_csv);
  EXPECT_EQ(s6_path::ReadFile(second), first_csv);
  Step(s6_path::kCloseNotice);
  EXPECT_TRUE(Step(s6_path::kNextItem) == graph) << "the graph with its function";
  Step(s6_path::kEsc);

  // ESCI; the index's link "0"; the menu's 0 ends the program.
  Send(s6_path::kNextItem);
  ASSERT_TRUE(WaitForText("Apri la simulazione:  S6")) << TextOf(Shown());
  for (int i = 0; i < 8; ++i) Send("Down");
  Send("Enter");
  ASSERT_TRUE(WaitForText("INDICE DEGLI ARGOMENTI")) << TextOf(Shown());
  Send("PageDown");
  ASSERT_TRUE(WaitForText("Esci dal testo")) << TextOf(Shown());
  for (int i = 0; i < 7; ++i) Send("Down");
  Send("Enter");
  ASSERT_TRUE(WaitForText("Menu principale")) << TextOf(Shown());
  Type("0");
  EXPECT_EQ(WaitForExit(), 0) << s6_path::ReadFile(dir_ / "errors.txt");
}

}  // namespace
