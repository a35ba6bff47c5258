// The data that the formula tokenizer, the parser and the table and graph
// screens share: the cell table and the rule that turns a cell reference into
// one of its records, the two switches that relax that rule, the table of
// function names with its companion table of procedures, and the error state.
//
// A cell reference is a letter followed by its row part: the column index is
// the letter's place in the alphabet from 0 (A is 0, K is 10, Z is 25), the
// row is the decimal value of the row part, and the reference designates
// record 10 * row + column + 1. So K4 and A5 are both record 51, and record 0
// is designated by no reference. Only records that lie inside `Cells` are
// ever read or written: a reference past its end is refused like any other
// bad reference.
#pragma once

#include <array>
#include <cstdint>

#include "common/types/real48.h"
#include "common/types/short_string.h"

// One cell: its number, then 48 bytes that only the table screen uses.
struct CellRecord {
  Real48 Value;
  std::array<std::uint8_t, 48> Rest{};
};

// Twenty rows of ten records, stored row after row.
inline constexpr int CellsPerRow = 10;
inline constexpr int CellRows = 20;
inline constexpr int CellCount = CellsPerRow * CellRows;
extern std::array<CellRecord, CellCount> Cells;

// Set by the screens before they call the evaluator.
// NoCellCheck: a read admits every reference, a write target skips its column test.
// NoRowCheck: a write target skips its row test.
extern bool NoCellCheck;
extern bool NoRowCheck;

// The function names, numbered from 1: name i is FunctionNames[i - 1].
// Entries 8 and 9 end with "(", so no identifier ever equals them.
inline constexpr int FunctionCount = 9;
inline constexpr std::array<ShortString<6>, FunctionCount> FunctionNames = {
    "SIN", "COS", "ARCTAN", "EXP", "LN", "LOG", "RADQ", "RAD(", "DEG("};

// Nine procedures of the table screen's module, bound in order by that module
// (entry i - 1 goes with function i). Null until the module fills them; the
// evaluator never calls through them.
using FunctionProc = void (*)();
extern std::array<FunctionProc, FunctionCount> FunctionProcs;

// The error state. While ErrorFlag is true every operation of the tokenizer
// and the parser returns at once, so the first error raised stands.
// ErrorCode and ErrorText keep the last error, also after ErrorFlag has been
// cleared.
extern bool ErrorFlag;
extern std::int16_t ErrorCode;
extern ShortString<40> ErrorText;

// The messages of codes 1 to 7 (index 0 is unused).
inline constexpr std::array<ShortString<40>, 8> ErrorMessages = {"",
                                                                 "Errore di Sintassi",
                                                                 "Parentesi non Bilanciate",
                                                                 "Non hai scritto l'espressione",
                                                                 "Divisione per 0",
                                                                 "Errore di sintassi",
                                                                 "Argomento negativo",
                                                                 "Numero troppo grande"};

// Raises error `Code`: a code above 0 sets ErrorFlag, codes 1 to 7 set their
// message, and ErrorCode becomes Code.
void SetError(std::int16_t Code);

// The value of the cell that `Reference` (an identifier token) designates.
// A reference that fails its read test raises code 5 and gives 0.
Real48 CellValue(const ShortString<40>& Reference);

// The read test of CellValue without its error: the record that Reference
// designates, or -1 when the read is refused. Nothing is raised.
int ReadRecord(const ShortString<40>& Reference);

// The test of the identifier that begins a statement as a possible
// assignment target. On success `Record` is the record it designates; on
// failure code 5 is raised and false returned.
bool TestWriteTarget(const ShortString<40>& Reference, int& Record);
