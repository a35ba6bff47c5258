#include "common/files/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/runtime/runtime.h"

namespace {

// About 64 KiB per block, whatever the record size.
constexpr std::int64_t kBufferBytes = 64 * 1024;

int ErrorNumberOf(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return 3;  // path not found
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    default:
      return kAccessDenied;
  }
}

void CloseQuietly(RecordFile& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  f.buffer_records = 0;
}

}  // namespace

RecordFile::~RecordFile() {
  CloseQuietly(*this);
}

void Assign(RecordFile& f, std::string_view name) {
  CloseQuietly(f);
  f.name = std::string(name);
}

void Reset(RecordFile& f, int record_size) {
  CloseQuietly(f);
  f.record_size = record_size;
  f.position = 0;
  int fd;
  do {
    // Without waiting: a FIFO would otherwise hold the open until someone
    // writes into it. Only a regular file is taken (below).
    fd = ::open(f.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    InOutRes = ErrorNumberOf(errno);
    IOCheck();
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A folder, a FIFO or a device is no file of records.
    ::close(fd);
    InOutRes = kAccessDenied;
    IOCheck();
    return;
  }
  ::fcntl(fd, F_SETFL, 0);
  f.fd = fd;
  f.file_size = st.st_size;
  f.record_count = record_size > 0 ? st.st_size / record_size : 0;
  f.buffer.resize(static_cast<std::size_t>(
      std::max<std::int64_t>(record_size, kBufferBytes / std::max(record_size, 1) * record_size)));
  f.buffer_records = 0;
}

namespace {

// Fills the buffer with the block of records starting at `first`. Returns
// the number of whole records now available there (0 at the end of the
// file); a short final record is left out, so reading it fails.
bool FillBuffer(RecordFile& f, std::int64_t first) {
  std::int64_t capacity = static_cast<std::int64_t>(f.buffer.size()) / f.record_size;
  std::int64_t wanted = std::min(capacity, f.record_count - first);
  f.buffer_first = first;
  f.buffer_records = 0;
  if (wanted <= 0) return false;
  std::size_t bytes = static_cast<std::size_t>(wanted * f.record_size);
  std::size_t got = 0;
  off_t offset = static_cast<off_t>(first * f.record_size);
  while (got < bytes) {
    ssize_t n = ::pread(f.fd, f.buffer.data() + got, bytes - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  f.buffer_records = static_cast<std::int64_t>(got) / f.record_size;
  return f.buffer_records > 0;
}

}  // namespace

void Read(RecordFile& f, void* dest) {
  if (f.fd < 0) {
    InOutRes = 103;  // file not open
    IOCheck();
    return;
  }
  std::int64_t n = f.position;
  if (n < 0 || n >= f.record_count) {
    InOutRes = kDiskReadError;
    IOCheck();
    return;
  }
  if (n < f.buffer_first || n >= f.buffer_first + f.buffer_records) {
    if (!FillBuffer(f, n)) {
      InOutRes = kDiskReadError;
      IOCheck();
      return;
    }
  }
  std::memcpy(dest, f.buffer.data() + (n - f.buffer_first) * f.record_size,
              static_cast<std::size_t>(f.record_size));
  f.position = n + 1;
}

void Seek(RecordFile& f, std::int64_t n) {
  if (f.fd < 0) {
    InOutRes = 103;
    IOCheck();
    return;
  }
  f.position = n;
}

std::int64_t FilePos(const RecordFile& f) {
  if (f.fd < 0) {
    InOutRes = 103;
    IOCheck();
  }
  return f.position;
}

std::int64_t FileSize(const RecordFile& f) {
  if (f.fd < 0) {
    InOutRes = 103;
    IOCheck();
  }
  return f.record_count;
}

bool Eof(const RecordFile& f) {
  if (f.fd < 0) {
    InOutRes = 103;
    IOCheck();
  }
  return f.position < 0 || f.position >= f.record_count;
}

void Close(RecordFile& f) {
  if (f.fd < 0) {
    InOutRes = 103;
    IOCheck();
    return;
  }
  CloseQuietly(f);
}

bool IsOpen(const RecordFile& f) {
  return f.fd >= 0;
}

void ReadTextRecord(RecordFile& f, TextRecord& line) {
  std::uint8_t raw[kTextRecordSize];
  Read(f, raw);
  // A length byte above 66 would reach past the record: take the record's
  // own 66 characters and nothing more.
  int length = std::min<int>(raw[0], kTextRecordSize - 1);
  line.Assign(
      std::string_view(reinterpret_cast<const char*>(raw + 1), static_cast<std::size_t>(length)));
}
