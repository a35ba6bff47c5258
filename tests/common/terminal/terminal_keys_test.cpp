#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/terminal/term_graphics.h"
#include "common/terminal/term_keys.h"

namespace {

std::vector<int> Decode(const std::string& bytes, bool flush = true) {
  KeyDecoder decoder;
  KeyQueue keys;
  DecodeKeys(decoder, bytes, keys);
  if (flush) FlushKeys(decoder, keys);
  return {keys.begin(), keys.end()};
}

TEST(TerminalKeys, SequencesBecomePcCodes) {
  struct Case {
    const char* bytes;
    std::vector<int> codes;
  } cases[] = {
      // Arrows: CSI, SS3 (application mode), with modifiers.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {0, 72, 0, 80, 0, 77, 0, 75}},
      {"\x1b[1;5A\x1b[1;2D", {0, 72, 0, 75}},
      // Home and End in their xterm, SS3, VT and rxvt forms.
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {0, 71, 0, 79, 0, 71, 0, 79}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0, 71, 0, 79, 0, 71, 0, 79}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
      {"\x1b[3;5~", {0, 83}},
      // F1 to F10: SS3, VT, the Linux console.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
      {"\x1b[[A\x1b[[E", {0, 59, 0, 63}},
      {"\x1b[1;2P", {0, 59}},
      // Enter, Backspace, Tab, control keys; Ctrl-C is a plain 3.
      {"\r\n\x7f\b\t", {13, 13, 8, 8, 9}},
      {"\x03\x01\x1a", {3, 1, 26}},
      {"\x1bOM", {13}},
      {"aZ 9~", {'a', 'Z', ' ', '9', '~'}},
      // Typed letters that code page 437 has; the rest is dropped.
      {"\xC3\xA0\xC3\xA8\xC3\xA9\xC3\xAC\xC3\xB2\xC3\xB9", {0x85, 0x8A, 0x82, 0x8D, 0x95, 0x97}},
      {"\xC3\x80\xC3\x89\xC2\xB0\xC2\xB5\xCE\xA9", {0x90, 0xF8, 0xE6, 0xEA}},  // À is not in it
      {"x\xE2\x82\xACy\xF0\x9F\x98\x80z", {'x', 'y', 'z'}},                    // euro sign, emoji
      {"\xE2\x98\xBA", {}},                                                    // a glyph, not a key
      {"\xFFq\xC3", {'q'}},                                                    // broken UTF-8
      // Esc alone, Esc before a letter, Esc Esc.
      {"\x1b", {27}},
      {"\x1bx", {27, 'x'}},
      {"\x1b\x1b", {27, 27}},
      // Not keys: F11, paste brackets, unknown and broken sequences.
      {"\x1b[23~\x1b[200~a\x1b[201~", {'a'}},
      {"\x1b[?1;2c\x1b[Z\x1b[E", {}},
      {"\x1b[12\ab", {7, 'b'}},  // cut off by a bell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.codes) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(TerminalKeys, UnfinishedInputWaitsForTheRest) {
  // A sequence split across reads is one key, whatever the split.
  const std::string sequences[] = {"\x1b[21~", "\x1bOP", "\x1b[1;5C", "\xC3\xA8", "\x1b[[B"};
  for (const std::string& whole : sequences) {
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
      KeyDecoder decoder;
      KeyQueue keys;
      DecodeKeys(decoder, whole.substr(0, cut), keys);
      EXPECT_TRUE(keys.empty()) << testing::PrintToString(whole) << " cut " << cut;
      EXPECT_TRUE(KeysPending(decoder));
      DecodeKeys(decoder, whole.substr(cut), keys);
      EXPECT_FALSE(KeysPending(decoder));
      EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), Decode(whole));
    }
  }
  // Without the time-out nothing comes of a lone Esc; after it, 27, and a
  // started sequence is taken as typed.
  EXPECT_EQ(Decode("\x1b", false), std::vector<int>{});
  EXPECT_EQ(Decode("\x1b[", true), (std::vector<int>{27, '['}));
  EXPECT_EQ(Decode("\x1bO", true), (std::vector<int>{27, 'O'}));
}

TEST(TerminalKeys, SynchronizedOutputReportIsTakenOut) {
  struct Case {
    const char* bytes;
    bool supported;
  } cases[] = {
      {"\x1b[?2026;2$y", true},  {"\x1b[?2026;1$y", true},  {"\x1b[?2026;0$y", false},
      {"\x1b[?2026;4$y", false}, {"\x1b[?2027;2$y", false},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    KeyQueue keys;
    DecodeKeys(decoder, std::string("a") + c.bytes + "b", keys);
    EXPECT_EQ(decoder.sync_supported, c.supported) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), (std::vector<int>{'a', 'b'}));
  }
}

TEST(TerminalKeys, TheTerminalsAnswersAreTakenOutAndRecorded) {
  struct Case {
    const char* bytes;
    TermAnswers want;
  } cases[] = {
      // xterm as a VT340: sixel among the attributes, its version, no cell size.
      {"\x1b[?2026;0$y\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4;6;9;15;16;22;28c",
       {true, true, false, false, false, 0, 0}},
      // kitty: its graphics answer, its version, its cell size.
      {"\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;20;10t\x1b[?62;c",
       {true, false, true, false, true, 10, 20}},
      // A refused graphics query, and WezTerm's version.
      {"\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1bP>|WezTerm 20230712\x1b\\\x1b[?65;4;1c",
       {true, true, false, true, true, 0, 0}},
      // tmux: nothing but plain attributes.
      {"\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c", {true, false, false, false, false, 0, 0}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    KeyQueue keys;
    DecodeKeys(decoder, std::string("a") + c.bytes + "b", keys);
    const TermAnswers& got = decoder.answers;
    std::string bytes = testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(got.attributes, c.want.attributes) << bytes;
    EXPECT_EQ(got.sixel, c.want.sixel) << bytes;
    EXPECT_EQ(got.kitty, c.want.kitty) << bytes;
    EXPECT_EQ(got.iterm, c.want.iterm) << bytes;
    EXPECT_EQ(got.modern, c.want.modern) << bytes;
    EXPECT_EQ(got.cell_w, c.want.cell_w) << bytes;
    EXPECT_EQ(got.cell_h, c.want.cell_h) << bytes;
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), (std::vector<int>{'a', 'b'})) << bytes;
  }
  // An answer split across reads waits for its end; Alt+P typed alone is
  // still Esc and "P".
  KeyDecoder decoder;
  KeyQueue keys;
  DecodeKeys(decoder, "\x1b_Gi=31;O", keys);
  EXPECT_TRUE(KeysPending(decoder));
  DecodeKeys(decoder, "K\x1b\\", keys);
  EXPECT_TRUE(decoder.answers.kitty);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(Decode("\x1bP"), (std::vector<int>{27, 'P'}));
}

TEST(TerminalKeys, F12StandsForPrtSc) {
  KeyDecoder decoder;
  KeyQueue keys;
  DecodeKeys(decoder, "\x1b[24~x\x1b[24;2~", keys);
  EXPECT_EQ(decoder.print_requests, 2);
  EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), std::vector<int>{'x'});
}

TEST(TerminalGraphics, TheModeFollowsTheTerminalsAnswersOrTheEnvironment) {
  struct Case {
    TermAnswers answers;
    const char* forced;
    const char* colorterm;
    TermGraphicsMode mode;
    bool true_color;
  } cases[] = {
      {{true, true, false, false, false, 6, 13}, "", "", TermGraphicsMode::kSixel, false},
      // Without its cell size no pixel protocol can be placed.
      {{true, true, false, false, false, 0, 0}, "", "", TermGraphicsMode::kQuadrants, false},
      {{true, true, true, false, true, 10, 20}, "", "truecolor", TermGraphicsMode::kKitty, true},
      {{true, false, false, true, true, 9, 18}, "", "24bit", TermGraphicsMode::kIterm, true},
      {{true, false, false, false, true, 0, 0}, "", "", TermGraphicsMode::kSextants, false},
      {{true, false, false, false, false, 0, 0}, "", "", TermGraphicsMode::kQuadrants, false},
      // Forced, also against what the terminal says.
      {{true, true, false, false, false, 6, 13},
       "halfblocks",
       "",
       TermGraphicsMode::kHalfBlocks,
       false},
      {{}, "sextants-truecolor", "", TermGraphicsMode::kSextants, true},
      {{}, "quadrants-16", "truecolor", TermGraphicsMode::kQuadrants, false},
      {{}, "kitty", "", TermGraphicsMode::kKitty, false},
      // A name that is none: as if not forced.
      {{}, "fancy", "", TermGraphicsMode::kQuadrants, false},
  };
  for (const Case& c : cases) {
    TermGraphicsChoice got = ChooseTermGraphics(c.answers, c.forced, c.colorterm);
    EXPECT_EQ(got.mode, c.mode) << c.forced;
    EXPECT_EQ(got.true_color, c.true_color) << c.forced;
  }
}

}  // namespace
