/*
 * Checks reading of fixed-size text records, each a length byte followed by 66 bytes of text. The
 * tests write raw bytes into a scratch folder, then take the file through Assign, Reset and
 * ReadTextRecord, in that order; sizes and positions count in records, not bytes. Failures end the
 * process with the run-time error number as exit code, so those cases run inside EXPECT_EXIT,
 * whose child process exits in place of the test.
 */
#include "common/files/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/runtime/runtime.h"

namespace {

// A scratch folder of its own for each test.
class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/recfileXXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  // Tests take permissions away from files and from the folder itself, and rm cannot delete
  // entries of a folder without write permission, so the owner's rights are given back first.
  void TearDown() override {
    std::string cmd = "chmod -R u+rwx '" + dir_ + "' && rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The temporary stream is destroyed at the end of its statement, so the file is flushed and
  // closed before a test opens it.
  std::string Make(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  // A negative length_byte stores the real length; another value is stored as given, so a record
  // can claim more than its text. The 'z' filler shows up in a result that runs past the text.
  // Text must fit in 66 bytes, or the record outgrows its fixed size.
  static std::string Record(const std::string& text, int length_byte = -1) {
    std::string r(kTextRecordSize, 'z');
    r[0] = static_cast<char>(length_byte < 0 ? text.size() : length_byte);
    r.replace(1, text.size(), text);
    return r;
  }
  std::string dir_;
};

TEST_F(RecordFileTest, ReadsRecordsInOrderAndSeeks) {
  std::string data;
  for (int i = 0; i < 5; ++i) data += Record("riga " + std::to_string(i));
  RecordFile f;
  Assign(f, Make("t.txt", data));
  Reset(f, kTextRecordSize);
  EXPECT_EQ(FileSize(f), 5);
  TextRecord line;
  ReadTextRecord(f, line);
  EXPECT_EQ(line, "riga 0");
  EXPECT_EQ(FilePos(f), 1);
  Seek(f, 4);
  ReadTextRecord(f, line);
  EXPECT_EQ(line, "riga 4");
  EXPECT_TRUE(Eof(f));
  Seek(f, 2);
  EXPECT_FALSE(Eof(f));
  ReadTextRecord(f, line);
  EXPECT_EQ(line, "riga 2");
  // Reset rewinds an open file.
  Reset(f, kTextRecordSize);
  EXPECT_EQ(FilePos(f), 0);
  Close(f);
  EXPECT_FALSE(IsOpen(f));
}

TEST_F(RecordFileTest, ReadOnlyFileOpensForReading) {
  std::string path = Make("ro.txt", Record("sola lettura"));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  RecordFile f;
  Assign(f, path);
  Reset(f, kTextRecordSize);
  TextRecord line;
  ReadTextRecord(f, line);
  EXPECT_EQ(line, "sola lettura");
}

TEST_F(RecordFileTest, LengthByteAbove66ReadsTheWholeRecordOnly) {
  RecordFile f;
  Assign(f, Make("long.txt", Record("abc", 200) + Record("next")));
  Reset(f, kTextRecordSize);
  TextRecord line;
  ReadTextRecord(f, line);
  // The length byte 200 is cut to 66: 3 bytes of "abc" and 63 of filler. Reading "next" afterwards
  // shows that the position moved by one record, not by the claimed length.
  EXPECT_EQ(line.Length(), 66);
  EXPECT_EQ(line.str(), "abc" + std::string(63, 'z'));
  ReadTextRecord(f, line);
  EXPECT_EQ(line, "next");
}

TEST_F(RecordFileTest, SixtySixByteFileHasNoRecordAndReadFailsWith100) {
  std::string path = Make("short.txt", std::string(66, 'a'));
  EXPECT_EXIT(
      {
        RecordFile f;
        Assign(f, path);
        Reset(f, kTextRecordSize);
        if (!Eof(f)) std::exit(1);
        TextRecord line;
        ReadTextRecord(f, line);
      },
      ::testing::ExitedWithCode(100), "");
}

TEST_F(RecordFileTest, CutLastRecordFailsWith100) {
  // 67 * 2 + 1 bytes: two whole records, then one byte.
  std::string path = Make("cut.txt", Record("uno") + Record("due") + "x");
  RecordFile f;
  Assign(f, path);
  Reset(f, kTextRecordSize);
  // 135 / 67 gives 2 and the odd byte is not counted, so Eof holds after two reads although a byte
  // is left.
  EXPECT_EQ(FileSize(f), 2);
  TextRecord line;
  ReadTextRecord(f, line);
  ReadTextRecord(f, line);
  EXPECT_EQ(line, "due");
  EXPECT_TRUE(Eof(f));
  EXPECT_EXIT(ReadTextRecord(f, line), ::testing::ExitedWithCode(100), "");
}

TEST_F(RecordFileTest, OpenFailuresAreRunTimeErrors) {
  EXPECT_EXIT(
      {
        RecordFile f;
        Assign(f, Path("missing.txt"));
        Reset(f, kTextRecordSize);
      },
      ::testing::ExitedWithCode(2), "");
  if (geteuid() != 0) {  // root reads any file
    std::string path = Make("locked.txt", Record("x"));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_EXIT(
        {
          RecordFile f;
          Assign(f, path);
          Reset(f, kTextRecordSize);
        },
        ::testing::ExitedWithCode(5), "");
  }
  EXPECT_EXIT(
      {
        RecordFile f;
        Assign(f, dir_);
        Reset(f, kTextRecordSize);
      },
      ::testing::ExitedWithCode(5), "");
  // A FIFO (nobody writes into it) and a device are refused without
  // waiting for them; the alarm catches an open that waits.
  std::string fifo = Path("fifo.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    // SIGALRM ends the child by signal, which ExitedWithCode(5) does not accept, so a hang becomes
    // a failure.
    EXPECT_EXIT(
        {
          alarm(20);
          RecordFile f;
          Assign(f, path);
          Reset(f, kTextRecordSize);
        },
        ::testing::ExitedWithCode(5), "")
        << path;
  }
}

TEST_F(RecordFileTest, NegativeSeekStandsPastTheEnd) {
  RecordFile f;
  Assign(f, Make("neg.txt", Record("a")));
  Reset(f, kTextRecordSize);
  // The seek itself raises no error; only the read after it does.
  Seek(f, -1);
  EXPECT_TRUE(Eof(f));
  TextRecord line;
  EXPECT_EXIT(ReadTextRecord(f, line), ::testing::ExitedWithCode(100), "");
}

TEST_F(RecordFileTest, LongFileIsReadInBlocks) {
  // 32,767 records read one by one; the values come back in order across
  // block boundaries.
  std::string data;
  for (int i = 0; i < 32767; ++i) data += Record(std::to_string(i));
  RecordFile f;
  Assign(f, Make("big.txt", data));
  Reset(f, kTextRecordSize);
  TextRecord line;
  int i = 0;
  while (!Eof(f)) {
    ReadTextRecord(f, line);
    ASSERT_EQ(line.str(), std::to_string(i));
    ++i;
  }
  // The count catches an Eof that comes too early, which the loop alone would not notice.
  EXPECT_EQ(i, 32767);
}

}  // namespace
