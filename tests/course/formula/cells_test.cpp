/*
 * Checks how a reference such as B3 becomes a record of Cells: ten times the row plus the letter's
 * place in the alphabet, here 32. Tables of references go through CellValue for reads and
 * TestWriteTarget for writes, under different settings of NoCellCheck and NoRowCheck, and expect a
 * record or error code 5. The remaining tests call SetError directly and follow the flag, code and
 * text it leaves. All of this state is global, so the loops reset what matters before each call.
 */
#include "course/formula/cells.h"

#include <gtest/gtest.h>

#include "formula_fixture.h"

namespace {

class CellsTest : public FormulaTest {
 protected:
  void SetUp() override {
    FormulaTest::SetUp();
    // Each record holds its own number, so a read tells which record it hit.
    for (int n = 0; n < CellCount; ++n) Cells[n].Value = Real48::FromInt(n);
  }
};

struct ReadCase {
  const char* reference;
  bool no_cell_check;
  int record;  // -1: refused with code 5
};

TEST_F(CellsTest, ReadDesignatesRecordOrRefuses) {
  // Columns run to K, the eleventh, but a row adds only ten, so K4 and A5 both give 51. B65536
  // must be refused, not wrapped to row 0 as 16 bits would do. With NoCellCheck a row that does
  // not convert counts as 0, so B3X gives 2. I19 gives 199, while J19 would give 200 and is
  // refused.
  const ReadCase cases[] = {
      {"A0", false, 1},
      {"I0", false, 9},
      {"J0", false, 10},
      {"K0", false, 11},
      {"b3", false, 32},
      {"B3", false, 32},
      {"B03", false, 32},
      {"K4", false, 51},
      {"A5", false, 51},
      {"J4", false, 50},
      {"B15", false, 152},
      {"K15", false, 161},
      {"B16", false, -1},
      {"L1", false, -1},
      {"B", false, -1},
      {"B3X", false, -1},
      {"B3.5", false, -1},
      {"B3\t", false, -1},
      {"B65535", false, -1},
      {"B65536", false, -1},
      {"B000000000000000000001", false, 12},
      // With NoCellCheck every reference is admitted, as far as Cells reaches.
      {"X1", true, 34},
      {"L1", true, 22},
      {"B", true, 2},
      {"B3X", true, 2},
      {"B16", true, 162},
      {"I19", true, 199},
      {"J19", true, -1},
      {"Z18", true, -1},
      {"A99999999999999999999", true, -1},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.reference);
    // Cleared for each case, so that an error left by the one before cannot pass for this one's.
    ErrorFlag = false;
    ErrorCode = 0;
    NoCellCheck = c.no_cell_check;
    Real48 v = CellValue(c.reference);
    if (c.record >= 0) {
      EXPECT_FALSE(ErrorFlag);
      EXPECT_EQ(v, Real48::FromInt(c.record));
    } else {
      EXPECT_TRUE(ErrorFlag);
      EXPECT_EQ(ErrorCode, 5);
    }
  }
}

struct WriteCase {
  const char* reference;
  bool no_cell_check;
  bool no_row_check;
  int record;  // -1: refused with code 5
};

TEST_F(CellsTest, WriteTargetTestsColumnAndRow) {
  // The two switches work separately: X16 passes the column test with NoCellCheck but still fails
  // on its row, and L1 with only NoRowCheck still fails on its column. Z99 would be 990 + 26 =
  // 1016, refused even with both switches on.
  const WriteCase cases[] = {
      {"A1", false, false, 11},
      {"a1", false, false, 11},
      {"K15", false, false, 161},
      {"B16", false, false, -1},
      {"L1", false, false, -1},
      {"B", false, false, -1},
      {"B3.5", false, false, -1},
      // NoCellCheck skips only the column test.
      {"L1", true, false, 22},
      {"X1", true, false, 34},
      {"X16", true, false, -1},
      // NoRowCheck skips only the row test; an unconverted row counts as 0.
      {"B16", false, true, 162},
      {"B", false, true, 2},
      {"B3X", false, true, 2},
      {"L1", false, true, -1},
      {"A19", false, true, 191},
      // Records past the end of Cells are never designated.
      {"A25", false, true, -1},
      {"B65536", false, true, -1},
      {"Z99", true, true, -1},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.reference);
    ErrorFlag = false;
    ErrorCode = 0;
    NoCellCheck = c.no_cell_check;
    NoRowCheck = c.no_row_check;
    // No reference gives -7, so finding it afterwards shows that a refusal leaves the caller's
    // variable alone.
    int record = -7;
    bool admitted = TestWriteTarget(c.reference, record);
    if (c.record >= 0) {
      EXPECT_TRUE(admitted);
      EXPECT_FALSE(ErrorFlag);
      EXPECT_EQ(record, c.record);
    } else {
      EXPECT_FALSE(admitted);
      EXPECT_TRUE(ErrorFlag);
      EXPECT_EQ(ErrorCode, 5);
      EXPECT_EQ(record, -7);
    }
  }
}

TEST_F(FormulaTest, SetErrorSetsFlagCodeAndMessage) {
  const struct {
    int code;
    const char* text;
  } messages[] = {
      {1, "Errore di Sintassi"},
      {2, "Parentesi non Bilanciate"},
      {3, "Non hai scritto l'espressione"},
      {4, "Divisione per 0"},
      {5, "Errore di sintassi"},
      {6, "Argomento negativo"},
      {7, "Numero troppo grande"},
  };
  for (const auto& m : messages) {
    // Only the flag is cleared; code and text still hold the previous message, so each call has to
    // replace both.
    ErrorFlag = false;
    SetError(static_cast<std::int16_t>(m.code));
    EXPECT_TRUE(ErrorFlag);
    EXPECT_EQ(ErrorCode, m.code);
    EXPECT_EQ(ErrorText, m.text);
  }
}

TEST_F(FormulaTest, SetErrorOutsideTheCodesKeepsTheText) {
  SetError(4);
  ErrorFlag = false;
  // The error survives the clearing of the flag.
  EXPECT_EQ(ErrorCode, 4);
  EXPECT_EQ(ErrorText, "Divisione per 0");

  // Zero stores the code but neither raises the flag nor touches the text.
  SetError(0);
  EXPECT_FALSE(ErrorFlag);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(ErrorText, "Divisione per 0");

  // A negative code is stored as it is and, like zero, does not raise the flag.
  SetError(-3);
  EXPECT_FALSE(ErrorFlag);
  EXPECT_EQ(ErrorCode, -3);

  // A code above the messages does raise the flag, but the text stays that of the last known
  // error, so text and code no longer match.
  SetError(9);
  EXPECT_TRUE(ErrorFlag);
  EXPECT_EQ(ErrorCode, 9);
  EXPECT_EQ(ErrorText, "Divisione per 0");
}

}  // namespace
