// The browser build as a student opens it: the page of build/web/ served
// from a local web server and opened in Debian's chromium, the keys typed
// as the page's keyboard gives them, the screen read back as text and as
// the canvas's picture, the downloads caught in a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser_page.h"
#include "tests/course/shell/s6_path.h"
#include "tests/course/shell/tmux_course.h"

namespace {

namespace fs = std::filesystem;
using web_test::BrowserPage;
using web_test::Picture;

// The page's tests; the desktop build's course runs beside in a terminal
// (tmux), for what the page must do as it does.
class WebPageTest : public TmuxCourse {
 protected:
  void SetUp() override {
    TmuxCourse::SetUp();
    // The test's own folder (a case of a table of cases is named "test/case").
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    web_dir_ =
        fs::temp_directory_path() / ("kelvatro-web-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(web_dir_);
    fs::create_directories(web_dir_ / "downloads");
    fs::copy(WEB_DIR, web_dir_ / "site", fs::copy_options::recursive);
  }
  void TearDown() override {
    page_.reset();
    fs::remove_all(web_dir_);
    TmuxCourse::TearDown();
  }

  // The desktop course in the terminal, from its start to the saved table
  // of S6's path: the CSV it wrote.
  std::string DesktopCsv() {
    for (const char* name : {"course", "Testo.ovr", "Test.exe", "testo2.txt"}) FromRunFolder(name);
    StartCourse();
    EXPECT_TRUE(WaitFor("Tabrelli - Voltaria - Quarnel", 20)) << Pane();
    Keys("x");
    EXPECT_TRUE(WaitFor("Menu principale")) << Pane();
    Keys("1");
    EXPECT_TRUE(WaitFor("INDICE DEGLI ARGOMENTI")) << Pane();
    TmuxSend(s6_path::kToSection9);
    EXPECT_TRUE(WaitFor("Leggi di Ohm, resistivit")) << Pane();
    TmuxSend(s6_path::kOpenSection9);
    EXPECT_TRUE(WaitFor("Georg Simon Ohm (1827)")) << Pane();
    Keys("PageDown");
    EXPECT_TRUE(WaitFor("Seconda legge di Ohm")) << Pane();
    Keys("PageDown");
    EXPECT_TRUE(WaitFor("nella pagina seguente")) << Pane();
    Keys("PageDown");
    EXPECT_TRUE(WaitFor("Apri la simulazione:  S6")) << Pane();
    // As the terminal's own test of the path: a step waits for the new
    // picture its keys bring; Simulazione and Esc only lead to the next.
    auto step = [this](const std::vector<s6_path::PathKey>& keys) {
      std::string before = PanePicture();
      TmuxSend(keys);
      WaitForNewPicture(before);
    };
    step(s6_path::kFollowS6);
    TmuxSend(s6_path::kOpenSimulation);
    step(s6_path::kSetUpWire);
    step(s6_path::kRecord);
    step(s6_path::kSecondRecord);
    TmuxSend(s6_path::kEsc);
    for (const auto& keys : {s6_path::kNextItem, s6_path::kRunExperiment,
                             s6_path::FormulaColumnKeys(), s6_path::kSave})
      step(keys);
    fs::path csv = Path("tabella-S6-1.csv");
    for (int i = 0; i < 100 && !fs::exists(csv); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(fs::exists(csv)) << Pane();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return s6_path::ReadFile(csv);
  }
  void TmuxSend(const std::vector<s6_path::PathKey>& keys) {
    for (const s6_path::PathKey& key : keys) Keys(key.text ? "-l '" + key.name + "'" : key.name);
  }

  BrowserPage& Open(bool without_wasm = false) {
    page_ = std::make_unique<BrowserPage>(web_dir_ / "site", web_dir_ / "downloads", "index.html",
                                          without_wasm);
    EXPECT_TRUE(page_->ready()) << "the browser did not start";
    return *page_;
  }

  void Send(const std::vector<s6_path::PathKey>& keys) {
    for (const s6_path::PathKey& key : keys) {
      if (key.text)
        page_->Type(key.name);
      else
        page_->Key(key.name == "Escape" ? "Escape" : key.name);
    }
  }
  Picture Step(const std::vector<s6_path::PathKey>& keys) {
    Send(keys);
    page_->Settle();
    int width = 0, height = 0;
    return page_->Shown(width, height, web_dir_ / "shown.png");
  }

  // The course from its start to the reader's page with the S6 link.
  void ToTheS6Link() {
    BrowserPage& page = *page_;
    ASSERT_TRUE(page.WaitForText("Tabrelli - Voltaria - Quarnel", 40)) << page.Text();
    page.Type("x");
    ASSERT_TRUE(page.WaitForText("Menu principale")) << page.Text();
    page.Type("1");
    ASSERT_TRUE(page.WaitForText("INDICE DEGLI ARGOMENTI")) << page.Text();
    Send(s6_path::kToSection9);
    ASSERT_TRUE(page.WaitForText("Leggi di Ohm, resistivit")) << page.Text();
    Send(s6_path::kOpenSection9);
    ASSERT_TRUE(page.WaitForText("Georg Simon Ohm (1827)")) << page.Text();
    page.Key("PageDown");
    ASSERT_TRUE(page.WaitForText("Seconda legge di Ohm")) << page.Text();
    page.Key("PageDown");
    ASSERT_TRUE(page.WaitForText("nella pagina seguente")) << page.Text();
    page.Key("PageDown");
    ASSERT_TRUE(page.WaitForText("Apri la simulazione:  S6")) << page.Text();
  }

  // The canvas against the desktop build's reference picture; on a
  // mismatch the canvas is written as tests/web/data/NAME-ACTUAL.png.
  testing::AssertionResult MatchesDesktop(const Picture& shown, const fs::path& reference) {
    Picture expected;
    int width = 0, height = 0;
    if (!ReadPngRgb(reference.string(), expected, width, height))
      return testing::AssertionFailure() << "no reference " << reference;
    if (shown == expected) return testing::AssertionSuccess();
    fs::create_directories(TEST_DATA_DIR);
    fs::path actual = fs::path(TEST_DATA_DIR) / (reference.stem().string() + "-ACTUAL.png");
    fs::copy_file(web_dir_ / "shown.png", actual, fs::copy_options::overwrite_existing);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < std::min(shown.size(), expected.size()); ++i)
      differ += shown[i] != expected[i];
    return testing::AssertionFailure()
           << "the canvas differs from " << reference << " in " << differ << " bytes (sizes "
           << shown.size() << " and " << expected.size() << "); see " << actual;
  }

  fs::path web_dir_;
  std::unique_ptr<BrowserPage> page_;
};

std::size_t FirstWith(const std::vector<std::string>& texts, const std::string& needle) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (texts[i].find(needle) != std::string::npos) return i;
  return texts.size();
}

TEST_F(WebPageTest, LoadingTheSplashAndTheOpeningComeWithoutAKeyAndKeysReachTheReader) {
  BrowserPage& page = Open();
  // Nobody presses a key: the splash ends by itself and the opening waits.
  // All the while the page answers at once: the animation leaves the
  // browser its turns.
  auto end = web_test::Clock::now() + std::chrono::seconds(40);
  auto slowest = std::chrono::milliseconds(0);
  bool opened = false;
  while (!opened && web_test::Clock::now() < end) {
    auto asked = web_test::Clock::now();
    opened = page.Text().find("Tabrelli - Voltaria - Quarnel") != std::string::npos;
    slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                    web_test::Clock::now() - asked));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(opened) << page.Text();
  EXPECT_LT(slowest.count(), 500) << "the page did not answer for " << slowest.count() << " ms";
  std::vector<std::string> frames = page.FrameTexts();
  std::size_t loading = FirstWith(frames, "LOADING...");
  std::size_t splash = FirstWith(frames, "Kelvatro");
  std::size_t opening = FirstWith(frames, "Tabrelli - Voltaria - Quarnel");
  EXPECT_LT(loading, frames.size()) << "LOADING... never shown";
  EXPECT_LT(splash, frames.size()) << "the splash never shown";
  EXPECT_LT(loading, splash);
  EXPECT_LT(splash, opening);

  // The opening's blinking line turns about four times a second, the
  // screen otherwise the same.
  std::string before_blink = page.Eval("Module.page.shown.frames");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  int turns =
      std::stoi(web_test::JsonString(page.Eval("String(Module.page.shown.frames)"), "value")) -
      std::stoi(before_blink.substr(before_blink.find(':') + 1));
  EXPECT_GE(turns, 2);
  EXPECT_LE(turns, 6);

  // The picture at the largest whole scale that fits the page, in the
  // monitor's 4:3 shape.
  std::string sizes = web_test::JsonString(
      page.Eval(
          "[box = document.getElementById('schermo-box'), c = document.getElementById('schermo')]"
          " && [box.clientWidth, box.clientHeight, c.clientWidth, c.clientHeight].join(' ')"),
      "value");
  int box_w = 0, box_h = 0, shown_w = 0, shown_h = 0;
  ASSERT_EQ(std::sscanf(sizes.c_str(), "%d %d %d %d", &box_w, &box_h, &shown_w, &shown_h), 4)
      << sizes;
  const int scale = std::min(box_w / 640, box_h / 480);
  ASSERT_GE(scale, 1) << sizes;
  EXPECT_EQ(shown_w, 640 * scale) << sizes;
  EXPECT_EQ(shown_h, 480 * scale) << sizes;

  page.Type("x");
  ASSERT_TRUE(page.WaitForText("Menu principale")) << page.Text();
  page.Type("1");
  ASSERT_TRUE(page.WaitForText("INDICE DEGLI ARGOMENTI")) << page.Text();

  // A page that waits for a key, with nothing blinking, draws nothing.
  page.Settle();
  std::string before = page.Eval("Module.page.shown.frames");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(page.Eval("Module.page.shown.frames"), before);

  page.Key("PageDown");
  ASSERT_TRUE(page.WaitForText("Leggi di Ohm, resistivit")) << page.Text();
  page.Key("PageUp");
  ASSERT_TRUE(page.WaitForText("INDICE DEGLI ARGOMENTI")) << page.Text();

  // F12 (PrtSc) in text mode downloads the screen's text.
  page.Key("F12");
  page.Settle();
  std::vector<std::string> files;
  for (int i = 0; i < 50 && files.empty(); ++i) {
    for (const std::string& f : page.Downloads())
      if (f.rfind("schermata-", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".txt")
        files.push_back(f);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(s6_path::ReadFile(web_dir_ / "downloads" / files[0]).find("INDICE DEGLI ARGOMENTI"),
            std::string::npos);
  // The key went to the page's saving, not to the reader.
  EXPECT_NE(page.Text().find("INDICE DEGLI ARGOMENTI"), std::string::npos);

  // Alt+Enter: the browser's full screen, and back; the reader sees no key.
  const std::string full = "document.fullscreenElement !== null";
  page.Key("Enter", true);
  for (int i = 0; i < 50 && page.Eval(full).find("true") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(page.Eval(full).find("true"), std::string::npos);
  page.Key("Enter", true);
  for (int i = 0; i < 50 && page.Eval(full).find("false") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(page.Eval(full).find("false"), std::string::npos);
  page.Settle();
  EXPECT_NE(page.Text().find("INDICE DEGLI ARGOMENTI"), std::string::npos);
}

TEST_F(WebPageTest, TheS6PathAsOnTheDesktopItsPicturesAndItsCsvDownload) {
  Open();
  ToTheS6Link();
  Step(s6_path::kFollowS6);
  Send(s6_path::kOpenSimulation);
  const Picture scene = Step(s6_path::kSetUpWire);
  EXPECT_TRUE(
      MatchesDesktop(scene, fs::path(SOURCE_ROOT) / "tests/course/shell/data/s6_path_scene.png"));

  // F12 in graphics mode downloads the picture, as the canvas shows it.
  page_->Key("F12");
  std::string png;
  for (int i = 0; i < 50 && png.empty(); ++i) {
    for (const std::string& f : page_->Downloads())
      if (f.rfind("schermata-", 0) == 0 && f.substr(f.size() - 4) == ".png") png = f;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(png.empty());
  Picture saved;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPngRgb((web_dir_ / "downloads" / png).string(), saved, width, height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_TRUE(saved == scene);

  Step(s6_path::kRecord);
  Step(s6_path::kSecondRecord);
  Send(s6_path::kEsc);
  Step(s6_path::kNextItem);
  Step(s6_path::kRunExperiment);
  Step(s6_path::FormulaColumnKeys());
  Step(s6_path::kSave);
  ASSERT_TRUE(page_->WaitForDownload("tabella-S6-1.csv")) << page_->Text();
  page_->Settle();
  const std::string csv = s6_path::ReadFile(web_dir_ / "downloads" / "tabella-S6-1.csv");
  s6_path::ExpectSweepTable(csv);
  Step(s6_path::kCloseNotice);
  // Grafico: the function, then the cursor on the third point, as the
  // desktop's window shows them.
  Step(s6_path::kNextItem);
  Step(s6_path::kTypeFunction);
  EXPECT_TRUE(
      MatchesDesktop(Step(s6_path::kCursorOnThirdPoint),
                     fs::path(SOURCE_ROOT) / "tests/course/shell/data/s6_path_graph_cursor.png"));
  // The same file, byte for byte, as the desktop build's course writes on
  // the same path.
  page_.reset();
  EXPECT_EQ(csv, DesktopCsv());
}

TEST_F(WebPageTest, TheQuizRunsInThePageOfflineTakesAnAnswerAndGivesTheScreenBack) {
  BrowserPage& page = Open();
  ASSERT_TRUE(page.WaitForText("Tabrelli - Voltaria - Quarnel", 40)) << page.Text();
  // Once loaded, the page needs no network, for the quiz either.
  page.Command("offline");
  page.Type("x");
  ASSERT_TRUE(page.WaitForText("Menu principale")) << page.Text();
  page.Type("3");
  ASSERT_TRUE(page.WaitForText("TEST FINALE DI CONTROLLO")) << page.Text();
  ASSERT_TRUE(page.WaitForText("BUON LAVORO!")) << page.Text();
  page.Type("x");
  ASSERT_TRUE(page.WaitForText("Scrivi il tuo nome e cognome:")) << page.Text();
  page.Type("Anna Bianchi");
  page.Key("Enter");
  page.Settle();
  const std::string first = page.Text();
  EXPECT_NE(first.find("1) Determina l'intensit"), std::string::npos) << first;
  page.Type("12");
  ASSERT_TRUE(page.WaitForText("Risposta:  12")) << page.Text();
  page.Key("Enter");
  // The answer was taken and judged (12 N is not the force).
  ASSERT_TRUE(page.WaitForText("Risposta ERRATA!")) << page.Text();
  page.Type("x");
  ASSERT_TRUE(page.WaitForText("Secondo tentativo")) << page.Text();
  page.Type("ESCI");
  page.Key("Enter");
  // The quiz has ended and the course has its screen and keys again; its
  // 0 ends the course, and the page says so.
  ASSERT_TRUE(page.WaitForText("Menu principale")) << page.Text();
  page.Type("0");
  std::string ended;
  for (int i = 0; i < 100 && ended.find("false") == std::string::npos; ++i) {
    ended = page.Eval("document.getElementById('fine').hidden");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(ended.find("false"), std::string::npos) << ended;
}

// A part missing from the page's folder, or not the one the program was
// built with: the run-time error of the desktop build, shown on the page.
enum class Change { kRemoved, kOtherVersion, kLastLineCut };
struct MissingPart {
  const char* what;
  const char* file;
  Change change;
  bool from_the_menu;  // the error comes when the reader opens
  const char* error;
};
const MissingPart kMissingParts[] = {
    {"NoOverlay", "Testo.ovr", Change::kRemoved, false, "Runtime error 208 at "},
    {"AnotherOverlayVersion", "Testo.ovr", Change::kOtherVersion, false, "Runtime error 208 at "},
    {"AnOverlayEntryMissing", "Testo.ovr", Change::kLastLineCut, false, "Runtime error 208 at "},
    {"NoCourseText", "testo2.txt", Change::kRemoved, true, "Runtime error 2 at "},
};

class WebMissingPartTest : public WebPageTest, public testing::WithParamInterface<MissingPart> {};

TEST_P(WebMissingPartTest, EndsTheCourseWithTheDesktopsRunTimeError) {
  const MissingPart& c = GetParam();
  const fs::path file = web_dir_ / "site" / c.file;
  std::string text = s6_path::ReadFile(file);
  if (c.change == Change::kRemoved) {
    fs::remove(file);
  } else if (c.change == Change::kOtherVersion) {
    ASSERT_EQ(text.rfind("TestoOverlayVersion 4F56", 0), 0u) << text;
    std::ofstream(file) << "TestoOverlayVersion 4E56" << text.substr(24);
  } else {
    text.pop_back();
    std::ofstream(file) << text.substr(0, text.rfind('\n') + 1);
  }
  BrowserPage& page = Open();
  if (c.from_the_menu) {
    ASSERT_TRUE(page.WaitForText("Tabrelli - Voltaria - Quarnel", 40)) << page.Text();
    page.Type("x");
    ASSERT_TRUE(page.WaitForText("Menu principale")) << page.Text();
    page.Type("1");
  }
  std::string note;
  for (int i = 0; i < 400 && note.find("Runtime error") == std::string::npos; ++i) {
    note = web_test::JsonString(page.Eval("document.getElementById('nota').textContent"), "value");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(note.rfind(c.error, 0), 0u) << note;
}

INSTANTIATE_TEST_SUITE_P(Page, WebMissingPartTest, testing::ValuesIn(kMissingParts),
                         [](const testing::TestParamInfo<MissingPart>& info) {
                           return std::string(info.param.what);
                         });

TEST_F(WebPageTest, ABrowserWithoutWebAssemblySaysWhatToDoInItalian) {
  BrowserPage& page = Open(true);
  std::string shown;
  for (int i = 0; i < 100 && shown.find("WebAssembly") == std::string::npos; ++i) {
    shown = web_test::JsonString(page.Eval("document.getElementById('senza-wasm').hidden ? '' : "
                                           "document.getElementById('senza-wasm').innerText"),
                                 "value");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(shown.find("non esegue WebAssembly"), std::string::npos) << shown;
}

}  // namespace
