// Saving the table: the CSV's exact bytes, new names that never overwrite,
// and the folders that cannot be written.
#include "course/modules/table/csv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "course/modules/table/sheet.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps each \r\n as the two bytes on disk. A file that cannot be opened reads as an
// empty string, so a comparison with expected text fails.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test starts with an empty sheet and a new folder of its own, so file numbers begin at 1
// whatever ran before.
class CsvTest : public testing::Test {
 protected:
  void SetUp() override {
    SheetClear();
    // mkdtemp writes the final name over the X's, so this must be a writable array, copied to dir_
    // only after the call.
    char pattern[] = "/tmp/kelvatro-csv-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Entries can be removed only from a folder the owner may write, so the rights a test took
    // away come back first.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(CsvTest, TheTableAsASpreadsheetReadsIt) {
  SheetSetTitle(0, "V [V]");
  SheetSetTitle(1, "R [\xEA]");  // the ohm sign of code page 437
  SheetSetTitle(3, "a;b \"c\"");
  SheetSetNumber(0, 1, 2.5);
  SheetSetNumber(1, 1, -1.5e-7);
  SheetSetFormula(2, 1, "A1*2");
  SheetSetNumber(0, 3, 1234567.125);
  SheetSetNumber(3, 3, 1.0 / 3);
  // Column D is the last in use, so each line has three separators, even the empty row 2. Untitled
  // C gets its letter, and a title holding a separator or quotes is quoted with its inner quotes
  // doubled.
  EXPECT_EQ(SheetCsvText(),
            "V [V];R [\xCE\xA9];C;\"a;b \"\"c\"\"\"\r\n"
            "2,5;-1,5E-07;5;\r\n"
            ";;;\r\n"
            "1234567,125;;;0,33333333333\r\n");
}

TEST_F(CsvTest, AFormulaThatFailsIsSavedEmptyNeverWithItsOldValue) {
  SheetSetNumber(6, 5, 4);        // G5
  SheetSetFormula(7, 1, "1/G5");  // H1
  SheetSetFormula(7, 2, "H1*2");  // H2 reads H1
  SheetSetFormula(8, 1, "I2+1");  // I1 and I2 in a circle
  SheetSetFormula(8, 2, "I1+1");
  // H1 was 0.25 and H2 0.5 until G5 was emptied; neither number may reach the file.
  SheetClearCell(6, 5);
  const std::string csv = SheetCsvText();
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "A;B;C;D;E;F;G;H;I");
  // Nine columns give eight separators and \r\n, ten bytes a row, so 20 bytes cover rows 1 and 2.
  EXPECT_EQ(csv.substr(csv.find("\r\n") + 2, 20), ";;;;;;;;\r\n;;;;;;;;\r\n");
}

TEST_F(CsvTest, NumbersWithTheDecimalComma) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{0, "0"},     {-2.373, "-2,373"}, {1e21, "1E+21"}, {6.25e-5, "6,25E-05"},
                        {100, "100"}, {0.1 + 0.2, "0,3"}};
  // The sum 0.1 + 0.2 is slightly above 0.3 in binary, and rounding to the digits written hides
  // it.
  for (const Case& c : cases) EXPECT_EQ(CsvNumber(c.value), c.text) << c.value;
}

TEST_F(CsvTest, AnEmptyTableHasNoText) {
  EXPECT_EQ(SheetCsvText(), "");
  SheetSetTitle(0, "V [V]");
  EXPECT_EQ(SheetCsvText(), "V [V]\r\n");
}

TEST_F(CsvTest, EachSaveTakesANewNameAndNeverOverwrites) {
  // A file of that name is there already, with the student's own data.
  std::ofstream(dir_ / "tabella-S6-1.csv") << "mine";
  CsvSaveResult a = SaveCsvFile("x;y\r\n", 6, {dir_.string()});
  ASSERT_TRUE(a.saved) << a.reason;
  EXPECT_EQ(a.path, (dir_ / "tabella-S6-2.csv").string());
  CsvSaveResult b = SaveCsvFile("second\r\n", 6, {dir_.string()});
  ASSERT_TRUE(b.saved);
  EXPECT_EQ(b.path, (dir_ / "tabella-S6-3.csv").string());
  EXPECT_EQ(Read(dir_ / "tabella-S6-1.csv"), "mine");
  EXPECT_EQ(Read(a.path), "x;y\r\n");
  EXPECT_EQ(Read(b.path), "second\r\n");
  // A link in the way is not followed either.
  fs::create_symlink(dir_ / "tabella-S6-1.csv", dir_ / "tabella-S3-1.csv");
  // The link occupies number 1 of section 3; writing through it would replace "mine" in its
  // target.
  CsvSaveResult c = SaveCsvFile("third\r\n", 3, {dir_.string()});
  EXPECT_EQ(c.path, (dir_ / "tabella-S3-2.csv").string());
  EXPECT_EQ(Read(dir_ / "tabella-S6-1.csv"), "mine");
}

TEST_F(CsvTest, AFolderThatCannotBeWrittenPassesToTheNext) {
  const fs::path missing = dir_ / "non-esiste";
  const fs::path home = dir_ / "home";
  fs::create_directory(home);
  CsvSaveResult r = SaveCsvFile("a\r\n", 2, {missing.string(), home.string()});
  ASSERT_TRUE(r.saved);
  EXPECT_EQ(r.path, (home / "tabella-S2-1.csv").string());
  // Neither folder: the reason, in Italian, naming the first folder.
  r = SaveCsvFile("a\r\n", 2, {missing.string(), (dir_ / "nemmeno").string()});
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.reason, "la cartella non esiste (" + missing.string() + ")");
}

TEST_F(CsvTest, AReadOnlyFolderIsSaidSo) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  // The owner can still enter and list the folder, but cannot create a file in it.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  CsvSaveResult r = SaveCsvFile("a\r\n", 6, {dir_.string()});
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.reason, "non hai il permesso di scrivere nella cartella (" + dir_.string() + ")");
}

}  // namespace
