// The page's key names as the PC key codes the programs read.
#include "web/canvas_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  // A key's name or the typed character itself, so à is several bytes here in UTF-8 but one code
  // in the queue.
  const char* key;
  // With Ctrl a letter of either case gives its place in the alphabet: c gives 3, Z gives 26.
  bool ctrl;
  PageKey result;
  // The whole queue expected, in order; empty for kNone and kPrintScreen, which must queue
  // nothing.
  std::vector<std::uint8_t> codes;
};

TEST(CanvasKeysTest, PageKeysBecomeTheCodesOfThePcKeyboard) {
  // Arrows, paging and function keys give two codes, a 0 and then the scan code (ArrowUp is 0,
  // 72); Enter or Tab gives one.
  const Case cases[] = {
      {"ArrowUp", false, PageKey::kCodes, {0, 72}},
      {"ArrowDown", false, PageKey::kCodes, {0, 80}},
      {"ArrowLeft", false, PageKey::kCodes, {0, 75}},
      {"ArrowRight", false, PageKey::kCodes, {0, 77}},
      {"PageUp", false, PageKey::kCodes, {0, 73}},
      {"PageDown", false, PageKey::kCodes, {0, 81}},
      {"Home", false, PageKey::kCodes, {0, 71}},
      {"End", false, PageKey::kCodes, {0, 79}},
      {"Insert", false, PageKey::kCodes, {0, 82}},
      {"Delete", false, PageKey::kCodes, {0, 83}},
      {"F1", false, PageKey::kCodes, {0, 59}},
      {"F10", false, PageKey::kCodes, {0, 68}},
      {"Enter", false, PageKey::kCodes, {13}},
      {"Escape", false, PageKey::kCodes, {27}},
      {"Backspace", false, PageKey::kCodes, {8}},
      {"Tab", false, PageKey::kCodes, {9}},
      {"a", false, PageKey::kCodes, {'a'}},
      {"Z", false, PageKey::kCodes, {'Z'}},
      {"à", false, PageKey::kCodes, {0x85}},  // CP437 a grave
      {"è", false, PageKey::kCodes, {0x8A}},
      {"°", false, PageKey::kCodes, {0xF8}},
      {" ", false, PageKey::kCodes, {' '}},
      {"c", true, PageKey::kCodes, {3}},  // Ctrl-C, an ordinary key
      {"Z", true, PageKey::kCodes, {26}},
      {"1", true, PageKey::kNone, {}},
      {"€", false, PageKey::kNone, {}},  // not in code page 437
      {"Shift", false, PageKey::kNone, {}},
      {"Dead", false, PageKey::kNone, {}},
      {"F11", false, PageKey::kNone, {}},
      {"F12", false, PageKey::kPrintScreen, {}},
      {"PrintScreen", false, PageKey::kPrintScreen, {}},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace names the row that failed.
    SCOPED_TRACE(std::string(c.key) + (c.ctrl ? " with Ctrl" : ""));
    // New for each row, or codes left by earlier rows would spoil the comparison.
    KeyQueue keys;
    EXPECT_EQ(AppendPageKeyCodes(c.key, c.ctrl, keys), c.result);
    EXPECT_EQ(std::vector<std::uint8_t>(keys.begin(), keys.end()), c.codes);
  }
}

}  // namespace
