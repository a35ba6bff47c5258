#include "common/exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/console.h"
#include "common/headless_presenter.h"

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
    ResetTextMode(Video());
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  HeadlessPresenter* Start(std::string_view keys) {
    auto p = std::make_unique<HeadlessPresenter>(keys);
    HeadlessPresenter* raw = p.get();
    InitConsole(std::move(p));
    return raw;
  }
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

TEST_F(ExecTest, MissingOrUnusableProgramsAreSkippedInSilence) {
  Start("");
  std::ofstream("NotExec.exe") << "#!/bin/sh\nexit 0\n";
  std::filesystem::create_directory("Dir.exe");
  for (const char* name :
       {"Missing.exe", "NotExec.exe", "Dir.exe", "", "../Child.exe", "/bin/true"}) {
    ExecProgram(name, " ");
  }
  // Nothing ran, nothing was drawn.
  EXPECT_EQ(ScreenText(Video()).find_first_not_of('\n'), std::string::npos);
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
