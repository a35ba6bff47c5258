#include "common/console/exec.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/console/console.h"
#include "common/headless/headless_presenter.h"

namespace {

// The tests run in a scratch folder holding a copy of the child program,
// since programs are looked up in the current folder only.
class ExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/execXXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::copy_file(EXEC_CHILD, dir_ / "Child.exe");
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  HeadlessPresenter* Start(std::string_view keys) { return StartHeadlessConsole(keys); }
  std::filesystem::path old_, dir_;
};

TEST_F(ExecTest, ChildDrawsOnTheSharedScreenAndGetsTheKeys) {
  HeadlessPresenter* p = Start("Q");
  TextAttr = 0x07;
  SwapVectors();
  ExecProgram("Child.exe", " ");
  SwapVectors();
  EXPECT_EQ(ScreenRow(Video(), 1).substr(0, std::string("╔Q═╗").size()), "╔Q═╗");
  EXPECT_EQ(ScreenRow(Video(), 2).substr(0, std::string("╚══╝").size()), "╚══╝");
  // The child's colour is its own; the parent's text attribute is untouched.
  EXPECT_EQ(ScreenAttr(Video(), 1, 1), 0x0C);
  EXPECT_EQ(TextAttr, 0x07);
  EXPECT_EQ(p->keys_left(), 0u);
}

// A presenter that, while a child runs, only waits on the descriptor the
// parent gives it (as the terminal and the window do), and types "Q" once
// the child's frame has been presented.
class WaitingPresenter : public Presenter {
 public:
  void Present(const VideoMemory& video) override { row1_ = ScreenRow(video, 1); }
  void WaitKeys(int, KeyQueue&) override {}
  void WaitKeysOr(int fd, KeyQueue& keys) override {
    if (!typed_ && row1_.rfind("╔══╗", 0) == 0) {
      typed_ = true;
      keys.push_back('Q');
      return;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) == 0) timed_out_ = true;
  }
  void Delay(int, KeyQueue&) override {}
  void Close() override {}

  bool typed_ = false;
  bool timed_out_ = false;

 private:
  std::string row1_;
};

TEST_F(ExecTest, TheParentWakesForTheChildsScreenAndItsEnd) {
  auto owned = std::make_unique<WaitingPresenter>();
  WaitingPresenter* p = owned.get();
  ResetTextMode(Video());
  InitConsole(std::move(owned));
  ExecProgram("Child.exe", " ");
  // The child's frame woke the parent, which presented it and typed; the
  // child's end woke it again. No wait ran out.
  EXPECT_TRUE(p->typed_);
  EXPECT_FALSE(p->timed_out_);
  EXPECT_EQ(ScreenRow(Video(), 1).substr(0, std::string("╔Q═╗").size()), "╔Q═╗");
}

TEST_F(ExecTest, MissingOrUnusableProgramsAreSkippedInSilence) {
  // Each decoy would draw its frame if it ran; a key is ready for it.
  Start("");
  StoreKeyCode(Video(), 'k');
  std::filesystem::create_directory("sub");
  std::filesystem::copy_file("Child.exe", "sub/Child.exe");
  std::filesystem::copy_file("Child.exe", "NotExec.exe");
  std::filesystem::permissions("NotExec.exe", std::filesystem::perms::owner_read);
  std::filesystem::create_directory("Dir.exe");
  const std::string absolute = (dir_ / "Child.exe").string();
  for (const char* name : {"Missing.exe", "NotExec.exe", "Dir.exe", "", "sub/Child.exe",
                           "./Child.exe", absolute.c_str()}) {
    ExecProgram(name, " ");
  }
  // Nothing ran, nothing was drawn, and the key is still there.
  EXPECT_EQ(ScreenText(Video()).find_first_not_of('\n'), std::string::npos);
  EXPECT_TRUE(KeysWaiting(Video()));
}

TEST_F(ExecTest, KeysTypedAheadReachTheChildAndWhatItLeavesStaysForTheParent) {
  Start("");
  StoreKeyCode(Video(), 'A');
  StoreKeyCode(Video(), 'B');
  ExecProgram("Child.exe", " ");
  EXPECT_EQ(ScreenRow(Video(), 1).substr(0, std::string("╔A═╗").size()), "╔A═╗");
  EXPECT_EQ(ReadKey(), 'B');
}

TEST_F(ExecTest, ChildRunTimeErrorIsShownOnTheSharedScreenUntilAKey) {
  HeadlessPresenter* p = Start("!x");
  ExecProgram("Child.exe", " ");
  // The child waited for a key with its message on the bottom row.
  EXPECT_NE(ScreenRow(Video(), 25).find("Runtime error 100 at "), std::string::npos)
      << ScreenText(Video());
  EXPECT_EQ(ScreenAttr(Video(), 1, 25), 0x4F);
  EXPECT_EQ(p->keys_left(), 0u);
}

TEST_F(ExecTest, ProgramsAreNotLookedUpInThePath) {
  Start("");
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", dir_.c_str(), 1);
  std::filesystem::current_path(old_);
  ExecProgram("Child.exe", " ");  // only in the PATH folder, not here
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(ScreenText(Video()).find_first_not_of('\n'), std::string::npos);
}

}  // namespace
