#include "common/runtime/runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(RunTime, MessageShowsNumberAndAddressAsTwoHexGroups) {
  EXPECT_EQ(RunErrorMessage(2, 0x00001A2B), "Runtime error 2 at 0000:1A2B.");
  EXPECT_EQ(RunErrorMessage(208, 0x0012ABCD), "Runtime error 208 at 0012:ABCD.");
}

TEST(RunTime, RunErrorPrintsOnStandardOutputAndExitsWithTheNumber) {
  // The death test's captured stream is standard error, so the message is
  // copied there by redirecting standard output to it first.
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(2, 1);
        RunError(100);
      },
      ::testing::ExitedWithCode(100), "Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n");
}

TEST(RunTime, ScreenIsRestoredBeforeTheMessage) {
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(2, 1);
        SetScreenRestorer([] { std::printf("[screen restored]\n"); });
        InOutRes = 5;
        IOCheck();
      },
      ::testing::ExitedWithCode(5), "\\[screen restored\\]\nRuntime error 5 at ");
}

}  // namespace
