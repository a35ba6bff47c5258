/*
 * Checks the scanner that cuts a formula into tokens, and the helpers it is built on: character
 * classes, function lookup and number conversion. The scanner works on globals: a test puts text
 * in Formula, sets FormulaPos to 1 and clears or sets ErrorFlag, then calls NextToken and reads
 * Token, TokenKind and FormulaPos. FormulaPos counts from 1 and ends up just past the token read.
 * Once ErrorFlag is set the scanner stands still, so a test that scans after an error must clear
 * the flag first. Number conversion is checked without these globals, against fixed values and
 * against the general decimal conversion.
 */
#include "course/formula/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/types/convert.h"
#include "formula_fixture.h"

namespace {

struct Tok {
  std::string text;
  TokenKinds kind;
  // Stays 0 for the other kinds, so the tables below can leave it out.
  int function = 0;  // FoundFunction expected after a function token
};

// Reads tokens until the terminator (or an error) and returns them.
std::vector<Tok> ReadAll(std::string_view text) {
  Formula = text;
  // The terminator fits only after a text of at most 39 characters.
  Formula.Append('$');
  FormulaPos = 1;
  ErrorFlag = false;
  std::vector<Tok> out;
  // The bound keeps a scanner that fails to advance from hanging the test. It is wide enough: 40
  // one-character tokens and a terminator make 41.
  for (int guard = 0; guard < 50; ++guard) {
    NextToken();
    if (TokenKind == NoToken) break;
    // FoundFunction may still hold the number of an earlier function, so it is read only after a
    // function token.
    out.push_back({Token.str(), TokenKind, TokenKind == FunctionToken ? FoundFunction : 0});
    // The terminator is stored before the loop ends, so an expected list without a final "$" means
    // the scan broke off.
    if (Token == "$") break;
  }
  return out;
}

// Lets EXPECT_EQ compare whole vectors of tokens; PrintTo below makes a mismatch readable.
bool operator==(const Tok& a, const Tok& b) {
  return a.text == b.text && a.kind == b.kind && a.function == b.function;
}
void PrintTo(const Tok& t, std::ostream* os) {
  *os << '"' << t.text << "\"/" << int(t.kind) << '/' << t.function;
}

constexpr TokenKinds Op = OperatorToken, Id = IdentifierToken, Fn = FunctionToken, No = NumberToken;

// Function names come back in capitals, while other words keep their case. "rad" is an identifier
// because the lookup knows it only as "rad(", and the parenthesis, a delimiter, has already ended
// the word. In the same way the minus in "1E-3" cuts the number after "1E".
TEST_F(FormulaTest, TokensOfTypicalFormulas) {
  const struct {
    const char* text;
    std::vector<Tok> tokens;
  } cases[] = {
      {"  2", {{"2", No}, {"$", Op}}},
      {"sin(x)", {{"SIN", Fn, 1}, {"(", Op}, {"x", Id}, {")", Op}, {"$", Op}}},
      {"Sinx", {{"Sinx", Id}, {"$", Op}}},
      {"radq 4", {{"RADQ", Fn, 7}, {"4", No}, {"$", Op}}},
      {"rad(30)", {{"rad", Id}, {"(", Op}, {"30", No}, {")", Op}, {"$", Op}}},
      {"lOg(2)", {{"LOG", Fn, 6}, {"(", Op}, {"2", No}, {")", Op}, {"$", Op}}},
      {"2.5e3", {{"2.5e3", No}, {"$", Op}}},
      {"1E-3", {{"1E", No}, {"-", Op}, {"3", No}, {"$", Op}}},
      {"A1 = B2", {{"A1", Id}, {"=", Op}, {"B2", Id}, {"$", Op}}},
      {"B3.5*3A", {{"B3.5", Id}, {"*", Op}, {"3A", No}, {"$", Op}}},
      // Tab and carriage return are blanks but not delimiters.
      {"\tB3\t+1\r", {{"B3\t", Id}, {"+", Op}, {"1\r", No}, {"$", Op}}},
      {"2,3^(4/5)",
       {{"2", No},
        {",", Op},
        {"3", No},
        {"^", Op},
        {"(", Op},
        {"4", No},
        {"/", Op},
        {"5", No},
        {")", Op},
        {"$", Op}}},
      {"x\x8A"
       "2",
       {{"x\x8A"
         "2",
         Id},
        {"$", Op}}},
      {"", {{"$", Op}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadAll(c.text), c.tokens);
    EXPECT_FALSE(ErrorFlag);
  }
}

TEST_F(FormulaTest, CharacterThatBeginsNoTokenRaisesCode5) {
  // "#", a point, an accented letter (CP437 0x8A), a control character.
  // ("\x8A" "1": the 1 is not part of the hexadecimal escape.)
  const char* cases[] = {"#3", ".5",
                         ("\x8A"
                          "1"),
                         "\x01", "3+#"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Formula = text;
    Formula.Append('$');
    // Position of the bad character, counted from 1: in "3+#" it is found at index 2, so `at` is
    // 3. The loop below then reads "3" and "+" and stops in front of it; for "#3" it does not run
    // at all.
    int at = std::string_view(text).find_first_of("#.\x8A\x01") + 1;
    FormulaPos = 1;
    ErrorFlag = false;
    while (!ErrorFlag && FormulaPos < at) NextToken();
    NextToken();
    ASSERT_TRUE(ErrorFlag);
    EXPECT_EQ(ErrorCode, 5);
    // The position stays on the bad character instead of moving past it, so it can serve to show
    // where the error is.
    EXPECT_EQ(FormulaPos, at);
    EXPECT_TRUE(Token.Empty());
    EXPECT_EQ(TokenKind, NoToken);
    // While the flag stands nothing moves.
    NextToken();
    EXPECT_EQ(FormulaPos, at);
    EXPECT_EQ(TokenKind, NoToken);
  }
}

TEST_F(FormulaTest, FlagAlreadySetReadsNothing) {
  Formula = "2+3$";
  FormulaPos = 1;
  Token = "A1";
  SetError(4);
  NextToken();
  EXPECT_EQ(TokenKind, NoToken);
  // Unlike a scan that fails, which empties Token, a call with the flag already set leaves the old
  // token in place.
  EXPECT_EQ(Token, "A1");
  EXPECT_EQ(FormulaPos, 1);
  EXPECT_EQ(ErrorCode, 4);
}

TEST_F(FormulaTest, EndOfFormulaReadsAsTerminator) {
  // 40 characters leave no room for "$": the end of the text ends the scan.
  std::string word(40, 'q');
  Formula = word;
  FormulaPos = 1;
  NextToken();
  EXPECT_EQ(Token, word.c_str());
  EXPECT_EQ(TokenKind, IdentifierToken);
  NextToken();
  EXPECT_EQ(Token, "$");
  // The assumed terminator counts as one character: the word ends at 40, "$" is taken at 41, and
  // the position moves to 42, two past the length.
  EXPECT_EQ(FormulaPos, 42);

  // Bytes left beyond the current length are not part of the text.
  Formula = "2+3$";
  // Position 2 held "+" in the longer text. Reading past the new length would return that instead
  // of the terminator.
  Formula = "7";
  FormulaPos = 1;
  NextToken();
  NextToken();
  EXPECT_EQ(Token, "$");
  EXPECT_EQ(FormulaPos, 3);

  // A blank run to the end.
  Formula = "   ";
  FormulaPos = 1;
  NextToken();
  EXPECT_EQ(Token, "$");
  EXPECT_FALSE(ErrorFlag);
}

TEST_F(FormulaTest, UngetTokenReadsTheSameTokenAgain) {
  Formula = "A1  B22 +$";
  FormulaPos = 1;
  NextToken();
  NextToken();
  ASSERT_EQ(Token, "B22");
  UngetToken();
  // B22 fills positions 5 to 7, so the position goes back from 8 to 5. The two blanks before the
  // token are not given back.
  EXPECT_EQ(FormulaPos, 5);
  NextToken();
  EXPECT_EQ(Token, "B22");
  EXPECT_EQ(FormulaPos, 8);
}

TEST(CharacterClasses, ExactlyTheirCharacters) {
  const std::string_view delimiters(" +-/*^=()$,");
  for (int i = 0; i < 256; ++i) {
    // Codes from 128 up become negative where char is signed; they must still fall in none of the
    // classes.
    char ch = static_cast<char>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(IsBlank(ch), i == ' ' || i == 9 || i == 13);
    EXPECT_EQ(IsLetter(ch), (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z'));
    EXPECT_EQ(IsDigit(ch), i >= '0' && i <= '9');
    EXPECT_EQ(IsDelimiter(ch), i != 0 && delimiters.find(ch) != std::string_view::npos);
  }
}

TEST_F(FormulaTest, LookupFunctionMatchesWholeNamesOnly) {
  const struct {
    const char* name;
    int index;
  } cases[] = {
      {"sin", 1},  {"Cos", 2},  {"arctan", 3}, {"EXP", 4},  {"ln", 5}, {"log", 6}, {"radq", 7},
      {"rad(", 8}, {"deg(", 9}, {"SINX", 0},   {"SIN2", 0}, {"SI", 0}, {"rad", 0}, {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A start value that is no valid answer shows that a miss really writes 0.
    std::int16_t index = -1;
    EXPECT_EQ(LookupFunction(c.name, index), c.index != 0);
    EXPECT_EQ(index, c.index);
    // The name searched for is left here in capitals, whether or not it was found.
    EXPECT_EQ(LookupName, UpCased(ShortString<40>(c.name)));
  }
}

// The accepted form is digits, an optional point with or without digits after it, and an optional
// E with an unsigned exponent. Leading zeros are harmless, so "3E01" is 30. A well-formed number
// is still refused when it is too large: 1E38 converts, 2E38 does not.
TEST(NumberTokens, ConvertOnlyInTheirForm) {
  const struct {
    const char* text;
    const char* value;  // nullptr: does not convert
  } cases[] = {
      {"2", "2"},
      {"007", "7"},
      {"2.5e3", "2500"},
      {"2.5E3", "2500"},
      {"1.", "1"},
      {"1.e2", "100"},
      {"0.1", "0.1"},
      {"1e0", "1"},
      {"1E063", nullptr},
      {"3E01", "30"},
      {"1E38", "1E38"},
      {"999999999999", "999999999999"},
      {"1099511627777", "1099511627777"},  // 2^40 + 1 rounds to the nearest
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"0000000000000000000000000000000000000001", "1"},
      {"1E", nullptr},
      {"2E38", nullptr},
      {"1E64", nullptr},
      {"1E000000000000000000000064", nullptr},
      {"1.5.2", nullptr},
      {"3A", nullptr},
      {"1E2.5", nullptr},
      {"1e2e", nullptr},
      {"1\t", nullptr},
      {"1000000000000000000000000000000000000000", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Real48 v = Real48::FromInt(-99);
    bool ok = NumberValue(ShortString<40>(c.text), v);
    if (c.value) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(v, Real48::FromDecimal(c.value));
    } else {
      EXPECT_FALSE(ok);
      // A refused text must leave the caller's variable as it was.
      EXPECT_EQ(v, Real48::FromInt(-99));
    }
  }
}

// Short numbers take a quicker path than the general decimal conversion; both
// must give the same nearest Real48.
TEST(NumberTokens, AgreeWithTheDecimalConversion) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    // The lowest bits of such a generator repeat after short cycles, so they are dropped.
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  auto digits = [&](int count, std::string& s) {
    for (int k = 0; k < count; ++k) s += static_cast<char>('0' + next(10));
  };
  for (int n = 0; n < 20000; ++n) {
    std::string s;
    digits(1 + next(14), s);
    if (next(3) != 0) {
      s += '.';
      // Zero digits are possible too, which yields forms such as "12.".
      digits(next(16), s);
    }
    if (next(3) == 0) {
      s += next(2) ? 'E' : 'e';
      digits(1 + next(2), s);
    }
    if (s.size() > 40) continue;
    SCOPED_TRACE(s);
    Real48 fast, general;
    int code = 0;
    ValReal(s, general, code);
    // Both must also agree on what to refuse, such as a two-digit exponent that takes the number
    // out of range.
    ASSERT_EQ(NumberValue(ShortString<40>(s), fast), code == 0);
    if (code == 0) {
      ASSERT_EQ(fast, general);
    }
  }
}

}  // namespace
