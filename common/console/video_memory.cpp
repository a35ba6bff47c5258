/*
 * Creates or attaches the shared mapping that holds the screen, and changes the parts of it that
 * need more than a plain write: text mode, the text runs, the key ring and the error row. Video()
 * hands out one mapping per process, creating it on first use, so a child that wants its parent's
 * screen must call AttachVideoMemory before anything calls Video(). Screen changes end by raising
 * a counter, `generation` or `text_generation`, which tells a presenter that something is new. The
 * key ring relies on atomic ordering between one writer and one reader instead.
 */
#include "common/console/video_memory.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const RgbColor kDefaultPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

// Set together, and only once a mapping has succeeded; a failed attach leaves both as they were.
VideoMemory* g_video = nullptr;
int g_video_fd = -1;

// The mapping is rounded to whole pages.
std::size_t MappingSize() {
  long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) page = 4096;
  std::size_t p = static_cast<std::size_t>(page);
  // Rounds up: with 4096-byte pages, 4097 bytes would give 8192, while exactly 4096 stays 4096.
  return (sizeof(VideoMemory) + p - 1) / p * p;
}

VideoMemory* Map(int fd) {
  void* at = ::mmap(nullptr, MappingSize(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return at == MAP_FAILED ? nullptr : static_cast<VideoMemory*>(at);
}

}  // namespace

namespace {

// Text mode on `video`; its framebuffer is cleared only when asked.
void SetTextMode(VideoMemory& video, bool clear_framebuffer) {
  video.mode = VideoMode::kText80x25;
  for (auto& row : video.cells)
    for (auto& cell : row) cell = TextCell{' ', 0x07};
  video.cursor_x = 0;
  video.cursor_y = 0;
  video.cursor_visible = false;
  std::memcpy(video.palette, kDefaultPalette, sizeof video.palette);
  if (clear_framebuffer) std::memset(video.framebuffer, 0, sizeof video.framebuffer);
  // Tiles are stamped with the current generation before Touch() raises it, and Touch() comes last
  // so that its release store publishes all the writes above.
  video.MarkAllPixels();
  ClearTextRuns(video);
  video.Touch();
}

}  // namespace

void ResetTextMode(VideoMemory& video) {
  // The key ring is not touched, so keys typed ahead outlive the reset.
  SetTextMode(video, true);
}

void AddTextRun(VideoMemory& video, const TextRun& run) {
  if (run.length == 0) return;
  // A run drawn again at the same place in the same way replaces the old.
  for (int i = 0; i < video.text_run_count; ++i) {
    TextRun& old = video.text_runs[i];
    // Width and text are not compared, so a readout going from "100" to "99" still replaces its
    // old run. The new run is appended at the end, which makes it the newest.
    if (old.x == run.x && old.y == run.y && old.vertical == run.vertical &&
        old.height == run.height) {
      std::memmove(&old, &old + 1, sizeof(TextRun) * (video.text_run_count - i - 1));
      --video.text_run_count;
      break;
    }
  }
  // When full, the oldest run is dropped and the rest shift down, keeping the order oldest first.
  if (video.text_run_count == kMaxTextRuns) {
    std::memmove(&video.text_runs[0], &video.text_runs[1], sizeof(TextRun) * (kMaxTextRuns - 1));
    --video.text_run_count;
  }
  video.text_runs[video.text_run_count++] = run;
  ++video.text_generation;
}

void RemoveTextRuns(VideoMemory& video, int x1, int y1, int x2, int y2) {
  int kept = 0;
  for (int i = 0; i < video.text_run_count; ++i) {
    const TextRun& run = video.text_runs[i];
    // Overlap in pixels with both edges included, zero or negative when apart: a run at x 100, 80
    // wide, against a fill from 170 to 300 gives 179 - 170 + 1 = 10.
    int ox = std::min(x2, run.x + run.width - 1) - std::max(x1, static_cast<int>(run.x)) + 1;
    int oy = std::min(y2, run.y + run.height - 1) - std::max(y1, static_cast<int>(run.y)) + 1;
    int across = run.vertical ? ox : oy, along = run.vertical ? oy : ox;
    int box_across = run.vertical ? run.width : run.height;
    // For a horizontal run 16 high with 8-pixel characters, an overlap of 8 rows and 4 columns is
    // enough.
    bool covered = ox > 0 && oy > 0 && 2 * across >= box_across &&
                   2 * along >= std::max<int>(run.char_width, 1);
    if (covered) continue;
    // Compacts in place: `kept` never passes `i`, so no unread run is overwritten.
    if (kept != i) video.text_runs[kept] = run;
    ++kept;
  }
  if (kept != video.text_run_count) {
    video.text_run_count = static_cast<std::uint16_t>(kept);
    ++video.text_generation;
  }
}

void ClearTextRuns(VideoMemory& video) {
  if (video.text_run_count == 0) return;
  video.text_run_count = 0;
  ++video.text_generation;
}

bool StoreKeyCode(VideoMemory& video, std::uint8_t code) {
  KeyRing& ring = video.keys;
  std::uint32_t tail = ring.tail.load(std::memory_order_relaxed);
  // Head and tail count up freely and wrap; the unsigned difference is the number of codes
  // waiting. With head 44 and tail 300 it is 256, so the ring is full. The acquire ensures the
  // reader has finished with a slot before it is reused.
  if (tail - ring.head.load(std::memory_order_acquire) >= kKeyRingSize) return false;
  ring.codes[tail % kKeyRingSize] = code;
  // Stored after the code itself, so a reader that sees the new tail also sees the code.
  ring.tail.store(tail + 1, std::memory_order_release);
  return true;
}

bool TakeKeyCode(VideoMemory& video, std::uint8_t& code) {
  KeyRing& ring = video.keys;
  std::uint32_t head = ring.head.load(std::memory_order_relaxed);
  // On an empty ring `code` keeps its old value.
  if (head == ring.tail.load(std::memory_order_acquire)) return false;
  code = ring.codes[head % kKeyRingSize];
  ring.head.store(head + 1, std::memory_order_release);
  return true;
}

bool KeysWaiting(const VideoMemory& video) {
  return video.keys.head.load(std::memory_order_acquire) !=
         video.keys.tail.load(std::memory_order_acquire);
}

void ClearKeys(VideoMemory& video) {
  // Moves head, so this belongs to the reading side; a code stored after tail is loaded stays in
  // the ring.
  video.keys.head.store(video.keys.tail.load(std::memory_order_acquire), std::memory_order_release);
}

void ShowRunErrorRow(VideoMemory& video, const std::string& message) {
  std::string line = " " + message + "  (premi un tasto)";
  // The added blanks and hint take 19 bytes, so a message over 61 bytes loses the end of the hint
  // first.
  if (line.size() > kTextColumns) line.resize(kTextColumns);
  // A 40-byte line starts at column 20; the columns around it become blanks in the same colours.
  int start = (kTextColumns - static_cast<int>(line.size())) / 2;
  for (int x = 0; x < kTextColumns; ++x) {
    int i = x - start;
    char ch =
        (i >= 0 && i < static_cast<int>(line.size())) ? line[static_cast<std::size_t>(i)] : ' ';
    video.cells[kTextRows - 1][x] = TextCell{static_cast<std::uint8_t>(ch), 0x4F};
  }
  video.Touch();
}

int CreateVideoMemory() {
  int fd = ::memfd_create("video-memory", MFD_CLOEXEC);
  // The size must be set before the memory is used, since a new memfd is empty and touching pages
  // past its end raises SIGBUS.
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(MappingSize())) != 0) {
    std::perror("video memory");
    std::exit(1);
  }
  VideoMemory* video = Map(fd);
  if (video == nullptr) {
    std::perror("video memory");
    std::exit(1);
  }
  // The new mapping is zero-filled, as a VideoMemory of zeros: the counters
  // start at 0 and the framebuffer is black. Only the text screen's fields
  // are written, so that the framebuffer's pages (most of the mapping) are
  // neither touched nor allocated until graphics mode draws on them.
  video->magic = kVideoMagic;
  SetTextMode(*video, false);
  g_video = video;
  g_video_fd = fd;
  return fd;
}

bool AttachVideoMemory(int fd) {
  struct stat st {};
  // Checked before mapping, so that reading `magic` below cannot run past the end of a smaller
  // file.
  if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < sizeof(VideoMemory)) {
    return false;
  }
  VideoMemory* video = Map(fd);
  if (video == nullptr) return false;
  if (video->magic != kVideoMagic) {
    ::munmap(video, MappingSize());
    return false;
  }
  g_video = video;
  g_video_fd = fd;
  return true;
}

VideoMemory& Video() {
  if (g_video == nullptr) CreateVideoMemory();
  return *g_video;
}

int VideoMemoryFd() {
  // Called for its side effect: it creates the memory if there is none yet, so the descriptor is
  // valid.
  Video();
  return g_video_fd;
}
