// The shipped course text under the real reader: every link of the index
// followed and come back from, the main flow paged to its end and back, and
// a question link opened from its page.
//
// The text is the testo2.txt that the build put in the run folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/console/console.h"
#include "common/console/video_memory.h"
#include "common/headless/headless_presenter.h"
#include "common/types/cp437.h"
#include "course/modules/entries.h"
#include "course/shell/reader.h"

namespace {

namespace fs = std::filesystem;

class TextWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string shipped = std::string(DIST_DIR) + "/testo2.txt";
    ASSERT_TRUE(fs::exists(shipped)) << shipped << " is built with the course_text target";
    std::ifstream in(shipped, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    bytes_ = ss.str();
    char pattern[] = "/tmp/text_walk_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    previous_ = fs::current_path();
    fs::copy_file(shipped, folder_ / "testo2.txt");
    fs::current_path(folder_);
    for (std::size_t i = 0; i + 67 <= bytes_.size(); i += 67)
      records_.push_back(Cp437ToUtf8(bytes_.substr(i + 1, static_cast<std::uint8_t>(bytes_[i]))));
    for (std::size_t i = 1; i < records_.size(); ++i)
      if (records_[i - 1] == "&") headings_.push_back(records_[i]);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  // Runs the reader from a fresh start with these keys, one key read per
  // entry, until it is left through the link "0".
  HeadlessPresenter* Walk(const std::vector<std::string>& keys) {
    std::string script;
    for (const std::string& k : keys) script += k;
    HeadlessPresenter* raw = StartHeadlessConsole(script);
    CheckBreak = false;
    InitReaderState();
    RunReader();
    return raw;
  }

  static std::string Row(const std::string& screen, int row) {
    std::istringstream in(screen);
    std::string line;
    for (int r = 1; r <= row; ++r) std::getline(in, line);
    return line;
  }
  // The ten rows of a page (screen rows 7 to 16).
  static std::string PageRows(const std::string& screen) {
    std::string s;
    for (int r = 7; r <= 16; ++r) s += Row(screen, r) + "\n";
    return s;
  }
  static bool Holds(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
  }
  static void Repeat(std::vector<std::string>& keys, const std::string& key, int times) {
    for (int i = 0; i < times; ++i) keys.push_back(key);
  }
  // The index link, last on every page: the highlight stops on it.
  static void ChooseIndex(std::vector<std::string>& keys) {
    Repeat(keys, "{Down}", 25);
    keys.push_back("{Enter}");
  }

  std::string bytes_;
  std::vector<std::string> records_;   // UTF-8
  std::vector<std::string> headings_;  // in table order: the index first
  fs::path folder_, previous_;
};

TEST_F(TextWalkTest, EveryLinkOfTheIndexLeadsToItsSectionAndBack) {
  ASSERT_GE(headings_.size(), 14u);
  std::vector<std::string> keys;
  std::vector<std::pair<std::size_t, int>> sections;  // screen, section number
  std::vector<std::size_t> back_at_index;
  // Page 1 of the index: the links 1 to 7, in order.
  for (int n = 1; n <= 7; ++n) {
    Repeat(keys, "{Down}", n);
    keys.push_back("{Enter}");
    sections.push_back({keys.size(), n});
    ChooseIndex(keys);
    back_at_index.push_back(keys.size());
  }
  // Page 2: the links 8 to 12, then the named link, then "0".
  for (int n = 8; n <= 12; ++n) {
    keys.push_back("{PgDn}");
    Repeat(keys, "{Down}", n - 7);
    keys.push_back("{Enter}");
    sections.push_back({keys.size(), n});
    ChooseIndex(keys);
    back_at_index.push_back(keys.size());
  }
  keys.push_back("{PgDn}");
  std::size_t page2 = keys.size();
  Repeat(keys, "{Down}", 6);
  keys.push_back("{Enter}");
  std::size_t named = keys.size();
  keys.push_back("{PgUp}");  // in section mode, before the section: back where it came from
  std::size_t came_back = keys.size();
  Repeat(keys, "{Down}", 7);
  keys.push_back("{Enter}");  // "0"

  HeadlessPresenter* p = Walk(keys);
  EXPECT_EQ(p->keys_left(), 0u) << "the reader ended through the link 0";
  const std::vector<std::string>& screens = p->Screens();
  ASSERT_EQ(screens.size(), keys.size());

  EXPECT_TRUE(Holds(Row(screens[0], 7), headings_[0]));
  EXPECT_TRUE(Holds(Row(screens[0], 2), "INDICE"));
  for (auto [at, n] : sections) {
    const std::string& heading = headings_[n];
    EXPECT_TRUE(Holds(Row(screens[at], 7), heading)) << "link " << n << ":\n" << screens[at];
    EXPECT_TRUE(Holds(Row(screens[at], 2), heading)) << "link " << n << ": the heading bar";
  }
  for (std::size_t at : back_at_index) {
    EXPECT_EQ(PageRows(screens[at]), PageRows(screens[0]));
    EXPECT_TRUE(Holds(Row(screens[at], 2), "INDICE"));
  }
  EXPECT_TRUE(Holds(Row(screens[named], 7), "CONSIGLI PER IL TEST FINALE")) << screens[named];
  EXPECT_TRUE(Holds(Row(screens[named], 22), "1-CONSIGLI PER IL TEST FINALE"));
  EXPECT_TRUE(Holds(PageRows(screens[named]), "FINE TESTO."));
  EXPECT_EQ(PageRows(screens[came_back]), PageRows(screens[page2]));
  EXPECT_FALSE(Holds(Row(screens[came_back], 22), "CONSIGLI"));
}

TEST_F(TextWalkTest, TheMainFlowPagesToItsEndAndBackOnTheSamePages) {
  // How many pages the main flow has: paged down far past its end, the
  // reader stays on the page with FINE TESTO.
  int pages = 0;
  {
    std::vector<std::string> keys;
    Repeat(keys, "{PgDn}", 600);
    Repeat(keys, "{PgUp}", 600);
    keys.push_back("{PgDn}");
    Repeat(keys, "{Down}", 7);
    keys.push_back("{Enter}");
    HeadlessPresenter* p = Walk(keys);
    ASSERT_EQ(p->keys_left(), 0u);
    const std::vector<std::string>& screens = p->Screens();
    while (pages < 600 && !Holds(PageRows(screens[pages]), "FINE TESTO.")) ++pages;
    ++pages;
    ASSERT_LT(pages, 600) << "paging down never reaches FINE TESTO.";
    ASSERT_GT(pages, 100);
  }
  std::vector<std::string> keys;
  // Ten records a page: the index (eleven records with its marker), then
  // pages of ten, and twelve where "$" and "&" open a section.
  Repeat(keys, "{PgDn}", pages - 1);
  keys.push_back("{PgDn}");  // on the page with FINE TESTO.: nothing changes
  Repeat(keys, "{PgUp}", pages - 1);
  keys.push_back("{PgDn}");
  Repeat(keys, "{Down}", 7);
  keys.push_back("{Enter}");

  HeadlessPresenter* p = Walk(keys);
  EXPECT_EQ(p->keys_left(), 0u);
  const std::vector<std::string>& screens = p->Screens();
  ASSERT_EQ(screens.size(), keys.size());
  EXPECT_TRUE(Holds(PageRows(screens[pages - 1]), "FINE TESTO."));
  EXPECT_FALSE(Holds(PageRows(screens[pages - 2]), "FINE TESTO."));
  EXPECT_EQ(PageRows(screens[pages]), PageRows(screens[pages - 1]));
  for (int j = 1; j < pages; ++j)
    EXPECT_EQ(PageRows(screens[pages + j]), PageRows(screens[pages - 1 - j]))
        << "paging back " << j << " pages from the end";
}

TEST_F(TextWalkTest, AQuestionLinkOpensItsScreenAndReturnsToItsPage) {
  // Section 1, its second page: the question on the glass rod, the only
  // link of the page.
  std::vector<std::string> keys = {"{Down}", "{Enter}", "{PgDn}"};
  std::size_t page = keys.size();
  keys.insert(keys.end(), {"{Down}", "{Enter}"});
  std::size_t question = keys.size();
  keys.push_back("a");
  std::size_t feedback = keys.size();
  keys.push_back("x");
  std::size_t back = keys.size();
  ChooseIndex(keys);
  keys.push_back("{PgDn}");
  Repeat(keys, "{Down}", 7);
  keys.push_back("{Enter}");

  HeadlessPresenter* p = Walk(keys);
  EXPECT_EQ(p->keys_left(), 0u);
  const std::vector<std::string>& screens = p->Screens();
  ASSERT_EQ(screens.size(), keys.size());
  EXPECT_TRUE(Holds(PageRows(screens[page]), " ?  "));
  EXPECT_TRUE(Holds(screens[question], "DOMANDA DI VERIFICA"));
  EXPECT_TRUE(Holds(screens[question], "bacchetta di vetro"));
  EXPECT_TRUE(Holds(screens[feedback], "Esatto!"));
  EXPECT_EQ(PageRows(screens[back]), PageRows(screens[page]));
}

}  // namespace
