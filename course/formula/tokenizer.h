// The formula tokenizer: splits the text in `Formula` into tokens, one for
// each call of NextToken.
//
// Before the first NextToken of a formula the caller stores the text followed
// by the terminator "$" in `Formula`, sets `FormulaPos` to 1 and clears
// ErrorFlag. The end of `Formula` also counts as the terminator, so a text
// that fills all 40 characters (and so has no room for "$") is read like any
// other and nothing past it is ever looked at.
//
// A token is one operator character (" +-*/^=(),$", blanks are skipped
// first), or a letter or a digit together with every character after it up
// to the next delimiter. A word that is a function name becomes that name in
// capitals. A character that begins no token raises code 5.
#pragma once

#include <cstdint>

#include "common/types/real48.h"
#include "common/types/short_string.h"

enum TokenKinds : std::uint8_t {
  OperatorToken = 0,
  IdentifierToken = 1,
  FunctionToken = 2,
  NumberToken = 3,
  NoToken = 4,
};

extern ShortString<40> Formula;     // the text being read
extern std::int16_t FormulaPos;     // 1-based index of the next character to read
extern ShortString<40> Token;       // text of the current token
extern TokenKinds TokenKind;        // kind of the current token
extern std::int16_t FoundFunction;  // function index of the last word looked up, 0 if none
extern ShortString<40> LookupName;  // the last word looked up, in capitals

// Reads the token at FormulaPos into Token and TokenKind and moves FormulaPos
// past it. While ErrorFlag is true it only sets TokenKind to NoToken.
void NextToken();

// The character at Pos in Formula; the end of the text reads as "$".
inline char FormulaChar(int Pos) {
  return Pos > Formula.Length() ? '$' : Formula[Pos];
}

// Moves FormulaPos back over the current token, so that it is read again.
void UngetToken();

// Space, tab and carriage return.
bool IsBlank(char Ch);
// A to Z and a to z (accented letters are not letters).
bool IsLetter(char Ch);
bool IsDigit(char Ch);
// One of " +-/*^=()$,".
bool IsDelimiter(char Ch);

// Looks the up-cased Name up in FunctionNames; Index becomes its number
// (from 1), or 0 when it is not there. LookupName receives the up-cased name.
bool LookupFunction(ShortString<40> Name, std::int16_t& Index);

// Converts a number token: one or more digits, optionally a point and more
// digits, optionally E or e and one or more digits of value at most 63, and a
// value within the range of Real48. Value becomes the nearest Real48; false
// (Value untouched) when the text does not have this form or is out of range.
bool NumberValue(const ShortString<40>& Text, Real48& Value);
