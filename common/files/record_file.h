// Files of fixed-size records, as the course text uses them.
//
// The file is opened for reading only: the programs never write it, and a
// course text that students may not change (a read-only file or folder)
// must still open. Every operation is followed by the input/output check,
// so a failure ends the program with its run-time error: 2 when the file
// does not exist, 5 when it cannot be read at all, 100 when a read finds
// fewer bytes than a record (the end of the file, or a last record cut
// short).
//
// Reads are buffered: records are fetched in blocks, so reading a long file
// record by record does not cost one system call per record. Positions are
// record numbers from 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/types/short_string.h"

struct RecordFile {
  std::string name;
  int fd = -1;
  int record_size = 0;
  std::int64_t position = 0;      // the record the next read reads
  std::int64_t record_count = 0;  // whole records in the file
  std::int64_t file_size = 0;     // bytes
  std::vector<std::uint8_t> buffer;
  std::int64_t buffer_first = 0;  // record number of buffer[0]
  std::int64_t buffer_records = 0;

  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();
};

// Binds the file to a name (a plain name is looked up in the current folder).
void Assign(RecordFile& f, std::string_view name);
// Opens the file for records of `record_size` bytes, closing it first when
// it is open, and leaves it at record 0.
void Reset(RecordFile& f, int record_size);
// Reads the record at the position into `dest` (record_size bytes) and
// advances the position by one.
void Read(RecordFile& f, void* dest);
// Makes record `n` the position. A negative n stands beyond the end, as a
// position far past the last record would, so the next read fails.
void Seek(RecordFile& f, std::int64_t n);
std::int64_t FilePos(const RecordFile& f);
std::int64_t FileSize(const RecordFile& f);  // whole records
// True when the position is at or beyond the number of records.
bool Eof(const RecordFile& f);
void Close(RecordFile& f);
bool IsOpen(const RecordFile& f);

// One record of the course text: a length byte and 66 characters.
constexpr int kTextRecordSize = 67;
using TextRecord = ShortString<66>;
// Reads a course text record. A length byte above 66 reads as the record's
// 66 characters: nothing beyond the record is ever taken.
void ReadTextRecord(RecordFile& f, TextRecord& line);
