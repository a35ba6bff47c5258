/*
 * Holds the process's screen and keyboard ring in one shared mapping, which is either created here
 * or taken over from a descriptor. Both ways end by setting g_video and g_video_fd, which Video
 * and VideoMemoryFd then hand out. The functions that draw change the memory first and call Touch
 * last, so that a presenter seeing the new generation finds the finished change. The key functions
 * leave the generation alone and work through the ring's two atomic counters.
 */
#include "common/video_memory.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

const RgbColor kDefaultPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

VideoMemory* g_video = nullptr;
int g_video_fd = -1;

// The mapping is rounded to whole pages.
std::size_t MappingSize() {
  long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) page = 4096;
  std::size_t p = static_cast<std::size_t>(page);
  // Rounds up by integer division: with 4096-byte pages, a size of 5000 gives 9095 / 4096 = 2
  // pages, so 8192 bytes.
  return (sizeof(VideoMemory) + p - 1) / p * p;
}

VideoMemory* Map(int fd) {
  void* at = ::mmap(nullptr, MappingSize(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return at == MAP_FAILED ? nullptr : static_cast<VideoMemory*>(at);
}

}  // namespace

// Leaves the magic and the key ring untouched, so keys typed ahead survive a mode reset.
void ResetTextMode(VideoMemory& video) {
  video.mode = VideoMode::kText80x25;
  for (auto& row : video.cells)
    for (auto& cell : row) cell = TextCell{' ', 0x07};
  video.cursor_x = 0;
  video.cursor_y = 0;
  video.cursor_visible = false;
  std::memcpy(video.palette, kDefaultPalette, sizeof video.palette);
  std::memset(video.framebuffer, 0, sizeof video.framebuffer);
  video.Touch();
}

// Head and tail count up freely and are reduced modulo 256 only to index the ring. With tail 300
// and head 44 the difference is 256, so the ring is full. The unsigned difference stays right when
// the counters wrap, because 256 divides 2^32.
bool StoreKeyCode(VideoMemory& video, std::uint8_t code) {
  KeyRing& ring = video.keys;
  std::uint32_t tail = ring.tail.load(std::memory_order_relaxed);
  if (tail - ring.head.load(std::memory_order_acquire) >= kKeyRingSize) return false;
  ring.codes[tail % kKeyRingSize] = code;
  // The release store comes after the code is written, so a reader that sees the new tail also
  // sees the code.
  ring.tail.store(tail + 1, std::memory_order_release);
  return true;
}

bool TakeKeyCode(VideoMemory& video, std::uint8_t& code) {
  KeyRing& ring = video.keys;
  std::uint32_t head = ring.head.load(std::memory_order_relaxed);
  if (head == ring.tail.load(std::memory_order_acquire)) return false;
  code = ring.codes[head % kKeyRingSize];
  ring.head.store(head + 1, std::memory_order_release);
  return true;
}

bool KeysWaiting(const VideoMemory& video) {
  return video.keys.head.load(std::memory_order_acquire) !=
         video.keys.tail.load(std::memory_order_acquire);
}

// Moves head, which belongs to the reading side, so the program that reads the keys should be the
// one to call this.
void ClearKeys(VideoMemory& video) {
  video.keys.head.store(video.keys.tail.load(std::memory_order_acquire), std::memory_order_release);
}

void ShowRunErrorRow(VideoMemory& video, const std::string& message) {
  std::string line = " " + message + "  (premi un tasto)";
  if (line.size() > kTextColumns) line.resize(kTextColumns);
  // A line of 39 characters starts at (80 - 39) / 2 = 20; columns outside the line are filled with
  // blanks in the same colours.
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
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(MappingSize())) != 0) {
    std::perror("video memory");
    std::exit(1);
  }
  VideoMemory* video = Map(fd);
  if (video == nullptr) {
    std::perror("video memory");
    std::exit(1);
  }
  // The new mapping is zero-filled; the atomic counter starts at 0.
  new (video) VideoMemory{};
  // Set after the construction above, which zeroes the magic too; AttachVideoMemory refuses a
  // memory without it.
  video->magic = kVideoMagic;
  ResetTextMode(*video);
  g_video = video;
  g_video_fd = fd;
  return fd;
}

bool AttachVideoMemory(int fd) {
  struct stat st {};
  // The size is checked before mapping, since touching pages beyond the end of the file would
  // raise SIGBUS.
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

// A child must attach before the first call here, or it gets a new memory of its own, and
// references already taken keep pointing there.
VideoMemory& Video() {
  if (g_video == nullptr) CreateVideoMemory();
  return *g_video;
}

int VideoMemoryFd() {
  Video();
  return g_video_fd;
}
