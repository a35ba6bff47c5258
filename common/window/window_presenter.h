// The window presenter (SDL2): the screen in a desktop window, the keys from
// its keyboard.
//
// Text mode is drawn as 640 x 400 pixels with the 8 x 16 glyphs, graphics
// mode as the 640 x 480 framebuffer through the palette, by the same
// frame-to-pixels code as the headless presenter's (frame_pixels.h). Both
// fill the monitor's 4:3 shape, as on the PC.
// The picture is enlarged by the largest whole factor of 2 or more that fits
// the window's real pixels, otherwise to the largest size that fits, always
// pixel for pixel from the nearest picture pixel (no colour is ever mixed,
// so each glyph keeps its two colours), centred, with black bars around it
// (never cropped). The window opens at the largest picture that the
// desktop's work area holds. Attribute bit 7 blinks the character's
// foreground and the underline cursor blinks while a read waits, both at the
// VGA's rates.
//
// Drawing goes straight into the window's framebuffer and only the parts
// that changed are drawn and sent (a blink phase redraws the blinking cells
// and the cursor, not the window), so a program waiting for a key costs next
// to nothing. Small changes go to an X11 display as plain images that are
// not waited for. Waiting sleeps in SDL's event wait until an event, a blink
// phase or a key repeat is due.
//
// Alt+Enter toggles full screen. PrtSc prints the text screen through `lp`
// when that command exists, else saves the screen as a PNG in the user's
// pictures folder and tells where in the window title for a few seconds.
// Closing the window, or its destruction by another program, ends the
// program with exit code 0 (through Halt, which also ends a child program
// that is running).
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/console/presenter.h"
#include "common/console/screen_print.h"
#include "common/window/pc_keys.h"

struct SDL_Window;
struct SDL_Surface;

// The window presenter, or nullptr when no display can be opened.
std::unique_ptr<Presenter> MakeWindowPresenter();

constexpr char kWindowTitle[] = "Elettricità";
constexpr std::uint64_t kTitleNoteMs = 5000;

// Where a picture of the shape pic_w x pic_h (the monitor's 4:3, 640 x
// 480, for both modes) goes in an output of out_w x out_h, centred: at the
// largest whole-number enlargement when one of 2 or more fits (`scale`),
// otherwise at the largest size of that shape that fits (`scale` 1 when that
// is the picture's own size, else 0: a scale by a fraction, nearest pixel).
struct Placement {
  int scale = 1;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
Placement PlacePicture(int out_w, int out_h, int pic_w, int pic_h);

// The window's first size on a desktop whose work area is usable_w x
// usable_h: the largest picture that fits it with the window's frame.
struct WindowSize {
  int width = 0;
  int height = 0;
};
WindowSize FirstWindowSize(int usable_w, int usable_h);

// How `source` pixels of one axis of the picture become `shown` pixels:
// for each shown pixel the source pixel it shows (`first`, the one under
// its centre: nearest neighbour), and for each source pixel the first shown
// pixel that shows it or a later one (`begin`, with `shown` at the end).
struct AxisMap {
  std::vector<int> first;
  std::vector<int> begin;
};
AxisMap MakeAxisMap(int source, int shown);

// The VGA's blink timing at `ms` milliseconds: the cursor is on for 8 of
// every 16 frames, blinking characters visible for 16 of every 32, at 70
// frames a second.
bool CursorPhaseOn(std::uint64_t ms);
bool BlinkPhaseVisible(std::uint64_t ms);
// The first millisecond after `ms` at which the cursor's phase (and so
// possibly the blink's) turns.
std::uint64_t NextCursorPhaseMs(std::uint64_t ms);
std::uint64_t NextBlinkPhaseMs(std::uint64_t ms);

// The screen a window shows while a run-time error ends the program: the
// text screen as it was (blank after graphics), the message on the bottom
// row in white on red.
void ComposeRunErrorScreen(const VideoMemory& video, const std::string& message, VideoMemory& out);

class WindowPresenter : public Presenter {
 public:
  // Opens the window; nullptr when no display can be opened.
  static std::unique_ptr<WindowPresenter> Open();
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  void Present(const VideoMemory& video) override;
  void WaitKeys(int timeout_ms, KeyQueue& keys) override;
  // A helper thread waits on `fd` and wakes the event wait with an event.
  void WaitKeysOr(int fd, KeyQueue& keys) override;
  void Delay(int delay_ms, KeyQueue& keys) override;
  void Close() override;

  // The window.
  SDL_Window* window();
  // Times the window's framebuffer was updated (for tests: what is drawn
  // when nothing changes).
  std::int64_t updates() const { return updates_; }
  // Replaces the clock (milliseconds) that drives blinking and key repeat.
  void set_clock_for_test(std::uint64_t (*clock)()) { clock_ = clock; }
  // Replaces the time limit of PrtSc's `lp`.
  void set_print_limit_for_test(int limit_ms) { print_limit_ms_ = limit_ms; }

 private:
  WindowPresenter();

  std::uint64_t Now() const;
  // Handles one event; keys go to `keys`.
  void HandleEvent(const union SDL_Event& event, KeyQueue& keys);
  // Alt+Enter: full screen (the window manager's, or the whole display
  // taken by hand where none runs), or back to the window's former size.
  void ToggleFullScreen();
  // Brings the window up to date with the last presented screen, then
  // finishes the window's start if it is not finished yet.
  void Draw();
  void DrawFrame();
  // What a window gets once its first frame is shown (or before its first
  // wait): its names, its icon, its smallest size, the watch for its
  // destruction, typed text. Once.
  void FinishStart();
  void ShowRunError(const std::string& message);
  // Where a draw paints: 32-bit pixels, 8 bits a channel at these shifts,
  // `opaque` the bits every pixel has set (an alpha channel's).
  struct DrawTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0;  // pixels from one row to the next
    int red_shift = 16, green_shift = 8, blue_shift = 0;
    std::uint32_t opaque = 0;
  };
  enum class Painted { kNothing, kSome, kAll };
  // Paints what changed since the last draw into `target` and lists the
  // target's rectangles that changed in shown_ (kAll: all of it).
  Painted Paint(const DrawTarget& target);
  // Paint what changed into the picture and list its rectangles (all of
  // it when `all`).
  void DrawText(const VideoMemory& video, bool all, std::uint64_t now, const DrawTarget& target);
  // `convert`: the framebuffer's pixels into the picture (at scale 1);
  // otherwise only what the window shows is brought up to date, and the
  // indices are enlarged from there.
  void DrawGraphics(const VideoMemory& video, bool all, bool convert, const DrawTarget& target);
  // The next moment something must happen without an event: a blink
  // phase, a key repeat, the end of a title note (0: nothing).
  std::uint64_t NextWakeMs() const;
  // Shows a note (PrtSc's) for a few seconds in the title and on the
  // picture's bottom line.
  void SetTitleNote(const std::string& note);
  // Draws the note's line over the bottom of the picture in `target` and
  // keeps where (note_rect_).
  void DrawNote(const DrawTarget& target);
  // Waits up to `deadline` (0: only look; UINT64_MAX: no limit) for keys.
  void Pump(std::uint64_t deadline, bool stop_at_key, KeyQueue& keys);

  SDL_Window* window_ = nullptr;
  SDL_Surface* shadow_ = nullptr;  // drawn on when the window's pixels are not 32-bit
  std::uint64_t (*clock_)() = nullptr;
  const VideoMemory* video_ = nullptr;

  // The picture at scale 1, in the framebuffer's pixel format, and where
  // a draw paints it: into picture_ (then enlarged into the framebuffer),
  // or at scale 1 straight into the framebuffer.
  std::unique_ptr<std::uint32_t[]> picture_;
  std::uint32_t* canvas_ = nullptr;
  int canvas_stride_ = 0;  // pixels from one row to the next
  int pic_w_ = 0, pic_h_ = 0;
  Placement place_;
  AxisMap map_x_, map_y_;  // the picture's pixels to the window's
  int out_w_ = 0, out_h_ = 0;
  std::vector<int> rects_;       // picture rectangles drawn: x, y, w, h
  std::vector<SDL_Rect> shown_;  // their framebuffer rectangles

  // What the window shows.
  bool valid_ = false;
  bool exposed_ = false;
  std::uint32_t generation_ = 0;
  VideoMode mode_ = VideoMode::kText80x25;
  TextCell cells_[kTextRows][kTextColumns] = {};
  bool blink_visible_ = true;
  bool any_blink_ = false;
  int cursor_cell_ = -1;  // y * 80 + x where the cursor is drawn, -1 none
  bool cursor_wanted_ = false;
  RgbColor palette_[16] = {};
  std::unique_ptr<std::uint8_t[]> framebuffer_;

  bool started_ = false;  // FinishStart has run
  bool full_screen_ = false;
  bool full_by_hand_ = false;  // no window manager: the display's size set here
  SDL_Rect windowed_{};        // the window's place and size before full screen
  Typematic typematic_;
  bool drop_text_ = false;  // the desktop's repeat of a key: its text is dropped
  std::string title_;
  std::uint64_t title_until_ = 0;
  std::string note_;      // the note on the picture (CP437), "" when none
  SDL_Rect note_rect_{};  // where it was last drawn in the window
  std::int64_t updates_ = 0;
  bool closed_ = false;
  bool closing_ = false;
  PrintJob print_job_;
  int print_limit_ms_ = 10000;
  // The event that wakes WaitKeysOr, and whether it came during that wait.
  std::uint32_t wake_event_ = 0;
  bool wake_waited_ = false;
  bool woken_ = false;
};
