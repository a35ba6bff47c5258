/*
 * Checks a string type with a fixed capacity, its one-based positions and the free functions that
 * search, cut and edit it. Text beyond the capacity is dropped from the end without an error, and
 * positions outside the text give defined results. Several tests edit one string step by step, so
 * their checks depend on statement order.
 */
#include "common/types/short_string.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortString, KeepsTheFirstCharactersOfALongerText) {
  ShortString<5> s("abcdefgh");
  EXPECT_EQ(s.Length(), 5);
  EXPECT_EQ(s, "abcde");
  s += "xyz";
  EXPECT_EQ(s, "abcde");
  ShortString<3> t(s);
  EXPECT_EQ(t, "abc");
  // One byte beyond the 14 characters, so the object has no room for padding.
  EXPECT_EQ(sizeof(ShortString<14>), 15u);
}

TEST(ShortString, ComparisonIsExactAndCaseSensitive) {
  EXPECT_TRUE(ShortString<14>("ESCI") == "ESCI");
  EXPECT_FALSE(ShortString<14>("esci") == "ESCI");
  EXPECT_FALSE(ShortString<14>("ESCI ") == "ESCI");
  EXPECT_TRUE(ShortString<14>("ab") == ShortString<40>("ab"));
}

TEST(ShortString, PositionsCountFromOne) {
  ShortString<20> s("Vedi #Legge# qui");
  EXPECT_EQ(s[1], 'V');
  EXPECT_EQ(s[6], '#');
  EXPECT_EQ(Pos("#", s), 6);
  EXPECT_EQ(Pos("qui", s), 14);
  EXPECT_EQ(Pos("zz", s), 0);
  EXPECT_EQ(Pos("", s), 0);
  // Index 0 and index 21, one past the capacity, both read as NUL.
  EXPECT_EQ(s[0], '\0');
  EXPECT_EQ(s[21], '\0');
}

struct CopyCase {
  const char* text;
  int index, count;
  const char* expected;
};

TEST(ShortString, CopyCutsAtTheEnds) {
  // Index 0 acts as 1 with the count kept, so (0, 2) gives "ab"; a negative count gives nothing.
  const CopyCase cases[] = {
      {"abcdef", 2, 3, "bcd"}, {"abcdef", 5, 10, "ef"}, {"abcdef", 7, 1, ""},
      {"abcdef", 256, 3, ""},  {"abcdef", 0, 2, "ab"},  {"abcdef", 3, 0, ""},
      {"abcdef", 3, -4, ""},
  };
  for (const CopyCase& c : cases) {
    EXPECT_EQ(Copy(std::string_view(c.text), c.index, c.count).str(), c.expected)
        << c.text << " " << c.index << " " << c.count;
  }
}

TEST(ShortString, DeleteAndInsert) {
  ShortString<10> s("abcdef");
  Delete(s, 2, 2);
  EXPECT_EQ(s, "adef");
  Delete(s, 3, 100);
  EXPECT_EQ(s, "ad");
  // Unlike Copy, Delete ignores position 0; position 3 lies past the two characters left.
  Delete(s, 0, 1);
  Delete(s, 3, 1);
  EXPECT_EQ(s, "ad");
  Insert("XYZ", s, 2);
  EXPECT_EQ(s, "aXYZd");
  // 9 + 5 characters make 14; the first 10 stay.
  Insert("123456789", s, 1);  // what no longer fits falls off the end
  EXPECT_EQ(s, "123456789a");
  ShortString<10> e;
  // A position past the end appends.
  Insert("q", e, 5);
  EXPECT_EQ(e, "q");
}

TEST(ShortString, UpCaseChangesOnlyAtoZ) {
  // 0x85 is a-grave in code page 437: not a letter for up-casing.
  ShortString<10> s("ab\x85z{1");
  EXPECT_EQ(UpCased(s), "AB\x85Z{1");
  // The backquote sits just before 'a' and '{' just after 'z', so a range bound off by one shows
  // here.
  EXPECT_EQ(UpCase('`'), '`');
}

TEST(ShortString, ConcatenationGivesTheLongestString) {
  ShortString<3> a("abc");
  // The sum is not held to the left operand's capacity of 3.
  ShortString<255> r = a + std::string_view("def");
  EXPECT_EQ(r, "abcdef");
  ShortString<4> small = r;
  EXPECT_EQ(small, "abcd");
}

}  // namespace
