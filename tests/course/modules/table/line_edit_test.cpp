// The rules of a typed line that opens with a value.
#include "course/modules/table/line_edit.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/types/pc_key_codes.h"

namespace {

constexpr int Ext(int scan) {
  return kLineEditExtended + scan;
}

TEST(LineEditTest, AValueOpensSelectedAndTheKeysEditIt) {
  struct Case {
    const char* initial;
    std::vector<int> keys;
    const char* text;
    std::size_t cursor;
  };
  const Case cases[] = {
      {"0.8", {'J', '1', '=', '2'}, "J1=2", 4},  // typing replaces the value
      {"0.8", {Key::kBackspace}, "0.", 2},       // Backspace edits it
      {"0.8", {Key::kBackspace, '5'}, "0.5", 3},
      {"0.8", {Ext(Scan::kLeft), '1'}, "0.18", 3},
      {"0.8", {Ext(Scan::kHome), '-'}, "-0.8", 1},
      {"0.8", {Ext(Scan::kHome), Ext(Scan::kDel)}, ".8", 0},
      {"0.8", {Ext(Scan::kHome), Ext(Scan::kEnd), '1'}, "0.81", 4},
      {"0.8", {Ext(Scan::kRight), '1'}, "0.81", 4},
      {"0.8", {Ext(Scan::kDel)}, "", 0},       // Canc clears the selection
      {"0.8", {Ext(Scan::kF1), 'x'}, "x", 1},  // a key of no use keeps it
      {"", {'2', ',', '5'}, "2,5", 3},
      {"", {Key::kBackspace, Ext(Scan::kLeft)}, "", 0},
      {"12345", {'9'}, "9", 1},
      {"1234", {Ext(Scan::kHome), '9'}, "1234", 0},  // full: nothing more goes in
      {"123456", {}, "1234", 4},                     // cut at the length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initial);
    LineEdit line = LineEditOpen(c.initial, c.initial == std::string("12345") ? 5 : 4);
    EXPECT_EQ(line.selected, *c.initial != '\0');
    for (int key : c.keys) EXPECT_EQ(LineEditKey(line, key), LineEditResult::kGoOn);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.cursor, c.cursor);
  }
}

TEST(LineEditTest, EnterAcceptsAndEscCancels) {
  LineEdit line = LineEditOpen("7", 10);
  EXPECT_EQ(LineEditKey(line, Key::kEnter), LineEditResult::kAccept);
  EXPECT_EQ(line.text, "7");
  EXPECT_EQ(LineEditKey(line, '8'), LineEditResult::kGoOn);
  EXPECT_EQ(LineEditKey(line, Key::kEsc), LineEditResult::kCancel);
}

}  // namespace
