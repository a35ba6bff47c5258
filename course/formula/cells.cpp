#include "course/formula/cells.h"

std::array<CellRecord, CellCount> Cells{};
bool NoCellCheck = false;
bool NoRowCheck = false;
std::array<FunctionProc, FunctionCount> FunctionProcs{};
bool ErrorFlag = false;
std::int16_t ErrorCode = 0;
ShortString<40> ErrorText;

namespace {

// Rows up to 15 are admitted when a test applies; anything larger only has to
// stay larger, so the value is no longer grown once it passes this bound.
constexpr std::int64_t kRowBound = 1000000;

struct ParsedReference {
  int column = -1;  // -1: the first character is not a letter
  bool row_converts = false;
  std::int64_t row = 0;  // the full value, held back at kRowBound
};

ParsedReference ParseReference(const ShortString<40>& reference) {
  ParsedReference r;
  const int len = reference.Length();
  if (len == 0) return r;
  const char first = UpCase(reference.chars[0]);
  if (first >= 'A' && first <= 'Z') r.column = first - 'A';
  r.row_converts = len >= 2;
  for (int i = 1; i < len; ++i) {
    const char ch = reference.chars[i];
    if (ch < '0' || ch > '9') {
      r.row_converts = false;
      break;
    }
    if (r.row < kRowBound) r.row = r.row * 10 + (ch - '0');
  }
  return r;
}

// The record that the reference designates, or -1 when that record lies
// outside `Cells`. A row part that does not convert counts as row 0.
int RecordOf(const ParsedReference& r) {
  if (r.column < 0) return -1;
  std::int64_t row = r.row_converts ? r.row : 0;
  std::int64_t record = CellsPerRow * row + r.column + 1;
  return record < CellCount ? static_cast<int>(record) : -1;
}

}  // namespace

void SetError(std::int16_t Code) {
  if (Code > 0) ErrorFlag = true;
  if (Code >= 1 && Code < static_cast<int>(ErrorMessages.size())) ErrorText = ErrorMessages[Code];
  ErrorCode = Code;
}

int ReadRecord(const ShortString<40>& Reference) {
  ParsedReference r = ParseReference(Reference);
  bool admitted = NoCellCheck || (r.row_converts && r.row <= 15 && r.column >= 0 && r.column <= 10);
  return admitted ? RecordOf(r) : -1;
}

Real48 CellValue(const ShortString<40>& Reference) {
  int record = ReadRecord(Reference);
  if (record < 0) {
    SetError(5);
    return Real48();
  }
  return Cells[record].Value;
}

bool TestWriteTarget(const ShortString<40>& Reference, int& Record) {
  ParsedReference r = ParseReference(Reference);
  bool admitted = true;
  if (r.column > 10 && !NoCellCheck) {
    admitted = false;
  } else if (!NoRowCheck && (!r.row_converts || r.row > 15)) {
    admitted = false;
  }
  int record = RecordOf(r);
  if (!admitted || record < 0) {
    SetError(5);
    return false;
  }
  Record = record;
  return true;
}
