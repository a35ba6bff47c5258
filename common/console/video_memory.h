// VideoMemory: everything that is visible, kept as the PC kept it.
//
// The mode (80 x 25 colour text or 640 x 480 x 16 graphics), the text cells
// (a code page 437 byte and an attribute byte each), the cursor, the graphics
// framebuffer (one palette index per pixel) and the 16-colour palette. It
// lives in shared memory from the start, so that a child program can attach
// to its parent's screen and draw on it, as programs did on the PC.
//
// Writers bump `generation` after each change; presenters compare it with
// the last one they showed to know whether anything must be drawn.
//
// In graphics mode the framebuffer is also split into 80 x 25 tiles, the
// picture under each text cell (8 pixels wide, 19 or 20 rows high); every
// drawing call stamps the tiles it touched with the generation current at
// the time, so a presenter redraws only the tiles stamped since it last
// looked, without reading the whole framebuffer.
//
// Text drawn in graphics mode is kept too, as text runs: the characters,
// where they were drawn and in which colour. A terminal writes them as real
// characters; filling over a run's box takes the run away.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kGraphicsWidth = 640;
constexpr int kGraphicsHeight = 480;

// Video modes by their PC numbers.
enum class VideoMode : std::uint8_t {
  kText80x25 = 3,       // colour text, 80 x 25
  kGraphics640 = 0x12,  // VGA 640 x 480, 16 colours
};

struct TextCell {
  std::uint8_t ch;    // code page 437
  std::uint8_t attr;  // bits 0-3 foreground, 4-6 background, 7 blink
};

struct RgbColor {
  std::uint8_t r, g, b;
};

// The keyboard: a ring of PC key codes shared with a child program, so that
// keys typed ahead reach whichever program reads next, as on the PC. One
// program writes (the one that owns the presenter), one reads.
constexpr std::uint32_t kKeyRingSize = 256;
struct KeyRing {
  std::atomic<std::uint32_t> head;  // the next code to read
  std::atomic<std::uint32_t> tail;  // where the next code is written
  std::uint8_t codes[kKeyRingSize];
};

// The framebuffer rows of tile row r are kTileTop[r] .. kTileTop[r + 1] - 1.
constexpr int kTileWidth = kGraphicsWidth / kTextColumns;
constexpr int TileTop(int row) {
  return row * kGraphicsHeight / kTextRows;
}
// The tile row of each framebuffer row.
struct TileRowTable {
  std::uint8_t row[kGraphicsHeight];
};
constexpr TileRowTable MakeTileRowTable() {
  TileRowTable t{};
  for (int r = 0; r < kTextRows; ++r)
    for (int y = TileTop(r); y < TileTop(r + 1); ++y) t.row[y] = static_cast<std::uint8_t>(r);
  return t;
}
inline constexpr TileRowTable kTileRowOfY = MakeTileRowTable();

// Text drawn in graphics mode. The box is where the text's pixels lie (in
// screen pixels, turned for vertical text); each character's start is kept
// as its distance along the text from the box's start.
constexpr int kMaxTextRuns = 192;
constexpr int kTextRunLength = 80;
struct TextRun {
  std::int16_t x, y;                   // the box's top left corner
  std::int16_t width, height;          // the box's size
  std::uint8_t color;                  // palette index
  bool vertical;                       // reads upwards
  std::uint8_t length;                 // characters kept (a longer text is cut)
  std::uint8_t char_width;             // pixels along the text of one character, at least
  std::int16_t along[kTextRunLength];  // each character's start along the text
  char text[kTextRunLength];           // code page 437
};

struct VideoMemory {
  std::uint32_t magic;
  std::atomic<std::uint32_t> generation;
  VideoMode mode;
  std::uint8_t cursor_x;  // 0-based screen column of the text cursor
  std::uint8_t cursor_y;  // 0-based screen row
  bool cursor_visible;    // the cursor is shown (while a read waits)
  TextCell cells[kTextRows][kTextColumns];
  RgbColor palette[16];
  std::uint8_t framebuffer[kGraphicsHeight][kGraphicsWidth];
  KeyRing keys;
  // The generation at the last change of each tile (graphics mode).
  std::uint32_t tile_stamps[kTextRows][kTextColumns];
  // The text runs, oldest first; text_generation changes with them.
  std::uint32_t text_generation;
  std::uint16_t text_run_count;
  TextRun text_runs[kMaxTextRuns];

  void Touch() { generation.fetch_add(1, std::memory_order_release); }
  std::uint32_t Stamp() const { return generation.load(std::memory_order_relaxed); }
  // Records a change of the framebuffer pixels (x1, y1) .. (x2, y2), both
  // corners included and on the screen.
  void MarkPixels(int x1, int y1, int x2, int y2) {
    std::uint32_t stamp = Stamp();
    for (int r = kTileRowOfY.row[y1]; r <= kTileRowOfY.row[y2]; ++r)
      for (int c = x1 / kTileWidth; c <= x2 / kTileWidth; ++c) tile_stamps[r][c] = stamp;
  }
  void MarkPixel(int x, int y) { tile_stamps[kTileRowOfY.row[y]][x / kTileWidth] = Stamp(); }
  void MarkAllPixels() { MarkPixels(0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1); }
};

// True when a stamp is as new as `since` or newer (generations wrap).
inline bool StampedSince(std::uint32_t stamp, std::uint32_t since) {
  return static_cast<std::int32_t>(stamp - since) >= 0;
}

// Text runs. AddTextRun keeps the newest kMaxTextRuns; RemoveTextRuns takes
// away the runs whose box the filled rectangle (x1, y1) .. (x2, y2) covers
// for at least half its height across the text and half a character along
// it (a bar over a readout, a clear), leaving runs that it only grazes.
void AddTextRun(VideoMemory& video, const TextRun& run);
void RemoveTextRuns(VideoMemory& video, int x1, int y1, int x2, int y2);
void ClearTextRuns(VideoMemory& video);

constexpr std::uint32_t kVideoMagic = 0x4B454C56;  // "VLEK"

// The standard 16 colours of the text mode and of the VGA's default palette.
extern const RgbColor kDefaultPalette[16];

// The process's video memory. Created on first use (blank cells with
// attribute 7, cursor at the top left, text mode), or attached to the
// parent's when the program was started as a child (see AttachVideoMemory).
VideoMemory& Video();

// Creates a new shared video memory; returns its descriptor (kept open for
// the life of the process, so that a child can be handed it).
int CreateVideoMemory();
// Attaches to an existing shared video memory by its descriptor. Returns
// false when the descriptor does not hold one.
bool AttachVideoMemory(int fd);
// The descriptor of the process's video memory.
int VideoMemoryFd();

// The keyboard ring. A push onto a full ring drops the code, as a full PC
// keyboard buffer did.
bool StoreKeyCode(VideoMemory& video, std::uint8_t code);
bool TakeKeyCode(VideoMemory& video, std::uint8_t& code);
bool KeysWaiting(const VideoMemory& video);
void ClearKeys(VideoMemory& video);

// Writes a run-time error's message on the bottom text row, white on red,
// with the hint to press a key: how a program shows the message on a screen
// that is not a terminal's.
void ShowRunErrorRow(VideoMemory& video, const std::string& message);

// Resets the whole video memory to the PC's state after setting text mode 3:
// blank cells with attribute 7, cursor at the top left, default palette.
void ResetTextMode(VideoMemory& video);
