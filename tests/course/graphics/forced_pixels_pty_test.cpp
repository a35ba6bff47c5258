// A pixel protocol forced on a terminal that says it has none: the first
// graphics screen says so on its bottom row, until a key; a terminal that
// has it gets no such hint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/pty_program.h"

namespace {

constexpr char kHint[] = "Il terminale non mostra immagini";

struct Case {
  const char* forced;
  const char* attributes;  // the terminal's answer to the device attributes
  bool hint;
};

TEST(ForcedPixelsPty, AHintWhenTheTerminalCannotShowTheForcedProtocol) {
  const Case cases[] = {
      {"sixel", "\x1b[?62;1;22c", true},   // no 4: no sixel
      {"kitty", "\x1b[?62;4;22c", true},   // never answered the kitty query
      {"sixel", "\x1b[?62;4;22c", false},  // sixel, as forced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.forced) + " with " + (c.attributes + 1));
    ::setenv("KELVATRO_TERMINAL_GRAPHICS", c.forced, 1);
    PtyProgram program;
    ASSERT_TRUE(
        program.Start(std::filesystem::temp_directory_path().string(), GRAPHICS_TEXT_PROGRAM));
    ::unsetenv("KELVATRO_TERMINAL_GRAPHICS");
    ASSERT_TRUE(program.ReadUntil("\x1b[c")) << "no device attributes asked";
    program.Type(c.attributes);
    if (c.hint) {
      ASSERT_TRUE(program.ReadUntil(kHint)) << program.output();
      // A key takes the hint away: the bottom row is drawn again (the
      // help line's bar), with no hint after it.
      std::size_t shown = program.output().size();
      program.Type("x");
      ASSERT_TRUE(program.ReadUntil("ESC: Menu", shown)) << program.output().substr(shown);
      EXPECT_EQ(program.output().find(kHint, shown), std::string::npos);
    } else {
      ASSERT_TRUE(program.ReadUntil("ESC: Menu"));
      EXPECT_EQ(program.output().find(kHint), std::string::npos);
      program.Type("x");
    }
    program.Type("x");
    EXPECT_EQ(program.WaitEnd(), 0);
  }
}

}  // namespace
