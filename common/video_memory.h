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

  void Touch() { generation.fetch_add(1, std::memory_order_release); }
};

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
