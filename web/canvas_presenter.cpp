#include "web/canvas_presenter.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/console/frame_pixels.h"
#include "common/console/screen_text.h"
#include "common/runtime/runtime.h"
#include "web/canvas_keys.h"

// The page's side (web/page/page.js), reached through Module.page.
// `changed`: the screen changed, not only its blink.
EM_JS(void, PageShowFrame, (const std::uint8_t* rgba, int width, int height, bool changed), {
  Module.page.showFrame(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, changed);
});
// Copies the name of the oldest key event into `name` (at most `size`
// bytes, with its end); returns -1 when there is none, else 1 when Ctrl
// was held without Alt, 0 when not.
EM_JS(int, PageTakeKey, (char* name, int size), { return Module.page.takeKey(name, size); });
// Gives the browser its turn until a key arrives or `timeout_ms` pass (a
// negative one: no limit; 0: only the turn).
EM_JS(void, PageWait, (int timeout_ms),
      { Asyncify.handleSleep(function(wakeUp) { Module.page.wait(timeout_ms, wakeUp); }); });
EM_JS(void, PageDownload, (const char* name, const std::uint8_t* data, int size, const char* type),
      {
        Module.page.download(UTF8ToString(name), HEAPU8.slice(data, data + size),
                             UTF8ToString(type));
      });
EM_JS(void, PageDownloadPng, (const char* name, const std::uint8_t* rgba, int width, int height), {
  Module.page.downloadPng(UTF8ToString(name), HEAPU8.slice(rgba, rgba + width * height * 4), width,
                          height);
});
EM_JS(void, PageNote, (const char* note), { Module.page.note(UTF8ToString(note)); });
EM_JS(void, PageClosed, (), { Module.page.closed(); });

namespace {

constexpr int kTextHeight = kTextRows * kGlyphHeight;

// The VGA's blink at 70 frames a second: the cursor turns every 8 frames,
// blinking characters every 16.
bool CursorOn(double ms) {
  return static_cast<std::int64_t>(ms * 70 / 1000 / 8) % 2 == 0;
}
bool BlinkOn(double ms) {
  return static_cast<std::int64_t>(ms * 70 / 1000 / 16) % 2 == 0;
}
// Milliseconds to the next turn of the cursor (every blink turn is one).
double ToNextTurn(double ms) {
  double period = 8 * 1000.0 / 70;
  double next = (static_cast<std::int64_t>(ms / period) + 1) * period;
  return next - ms + 0.5;
}

std::string Stamp() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  return stamp;
}

class CanvasPresenter : public Presenter {
 public:
  void Present(const VideoMemory& video) override {
    video_ = &video;
    Draw(false);
  }

  void WaitKeys(int timeout_ms, KeyQueue& keys) override {
    TakeKeys(keys);
    if (!keys.empty()) return;
    double now = emscripten_get_now();
    if (timeout_ms == 0) {
      // A poll gives the browser its turn now and then, so that a program
      // that polls in a loop leaves the tab alive.
      if (now - last_turn_ms_ < 16) return;
      Turn(0);
      TakeKeys(keys);
      return;
    }
    double deadline = timeout_ms < 0 ? -1 : now + timeout_ms;
    for (;;) {
      int wait_ms = -1;
      if (deadline >= 0) wait_ms = static_cast<int>(std::max(0.0, deadline - now) + 0.5);
      if (Blinks()) {
        int turn = static_cast<int>(ToNextTurn(now));
        if (wait_ms < 0 || turn < wait_ms) wait_ms = turn;
      }
      Turn(wait_ms);
      TakeKeys(keys);
      if (!keys.empty()) return;
      now = emscripten_get_now();
      if (deadline >= 0 && now >= deadline) return;
      Draw(false);
    }
  }

  void Delay(int delay_ms, KeyQueue& keys) override {
    double now = emscripten_get_now();
    double deadline = now + delay_ms;
    while (now < deadline) {
      int wait_ms = static_cast<int>(deadline - now + 0.5);
      if (Blinks()) wait_ms = std::min(wait_ms, static_cast<int>(ToNextTurn(now)));
      Turn(wait_ms);
      TakeKeys(keys);
      Draw(false);
      now = emscripten_get_now();
    }
  }

  void Close() override {
    if (closed_) return;
    // A run-time error stays on the screen until a key is pressed, as in
    // the window; the message itself goes to the page's log as well.
    const std::string& error = PendingRunError();
    if (!error.empty() && video_ != nullptr) {
      PrintPendingRunError();
      error_screen_ = std::make_unique<VideoMemory>();
      std::memcpy(static_cast<void*>(error_screen_.get()), static_cast<const void*>(video_),
                  sizeof(VideoMemory));
      if (error_screen_->mode != VideoMode::kText80x25) ResetTextMode(*error_screen_);
      ShowRunErrorRow(*error_screen_, error);
      video_ = error_screen_.get();
      Draw(true);
      KeyQueue keys;
      while (keys.empty()) {
        Turn(-1);
        TakeKeys(keys);
      }
    }
    closed_ = true;
    PageClosed();
  }

 private:
  // The browser's turn: `wait_ms` as PageWait takes it.
  void Turn(int wait_ms) {
    PageWait(wait_ms);
    last_turn_ms_ = emscripten_get_now();
  }

  // Whether the screen shown changes with the blink: a cursor, or a
  // character with the blink bit in text mode.
  bool Blinks() const {
    if (video_ == nullptr || video_->mode != VideoMode::kText80x25) return false;
    if (video_->cursor_visible) return true;
    for (const auto& row : video_->cells)
      for (const TextCell& cell : row)
        if ((cell.attr & 0x80) != 0 && cell.ch != ' ' && cell.ch != 0) return true;
    return false;
  }

  void TakeKeys(KeyQueue& keys) {
    char name[64];
    for (;;) {
      int ctrl = PageTakeKey(name, sizeof name);
      if (ctrl < 0) return;
      if (AppendPageKeyCodes(name, ctrl == 1, keys) == PageKey::kPrintScreen) PrintScreen();
    }
  }

  void PrintScreen() {
    if (video_ == nullptr) return;
    std::string name = "schermata-" + Stamp();
    if (video_->mode == VideoMode::kText80x25) {
      name += ".txt";
      std::string text = ScreenText(*video_) + "\n";
      PageDownload(name.c_str(), reinterpret_cast<const std::uint8_t*>(text.data()),
                   static_cast<int>(text.size()), "text/plain;charset=utf-8");
    } else {
      name += ".png";
      int width = 0, height = 0;
      std::vector<std::uint8_t> rgb = RenderScreen(*video_, width, height);
      std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
      for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
        rgba[4 * i] = rgb[3 * i];
        rgba[4 * i + 1] = rgb[3 * i + 1];
        rgba[4 * i + 2] = rgb[3 * i + 2];
        rgba[4 * i + 3] = 255;
      }
      PageDownloadPng(name.c_str(), rgba.data(), width, height);
    }
    PageNote(("schermo scaricato: " + name).c_str());
  }

  // Draws the picture when the screen or its blink changed since the last
  // time (always with `force`).
  void Draw(bool force) {
    if (video_ == nullptr || closed_) return;
    const VideoMemory& v = *video_;
    double now = emscripten_get_now();
    bool text = v.mode == VideoMode::kText80x25;
    bool cursor_on = text && v.cursor_visible && CursorOn(now);
    bool blink_on = BlinkOn(now);
    std::uint32_t generation = v.Stamp();
    bool same = shown_ && generation == generation_ && v.mode == mode_;
    if (same && text) same = cursor_on == cursor_on_ && (blink_on == blink_on_ || !Blinks());
    if (same && !force) return;
    bool changed = !shown_ || generation != generation_ || v.mode != mode_;
    shown_ = true;
    generation_ = generation;
    mode_ = v.mode;
    cursor_on_ = cursor_on;
    blink_on_ = blink_on;
    // RGBA in memory: red in the lowest byte of each pixel.
    std::uint32_t colors[16];
    for (int i = 0; i < 16; ++i)
      colors[i] = 0xFF000000u | v.palette[i].b << 16 | v.palette[i].g << 8 | v.palette[i].r;
    int height = text ? kTextHeight : kGraphicsHeight;
    pixels_.resize(static_cast<std::size_t>(kGraphicsWidth) * height);
    if (text) {
      for (int y = 0; y < kTextRows; ++y)
        for (int x = 0; x < kTextColumns; ++x) {
          TextCell cell = v.cells[y][x];
          bool hide = (cell.attr & 0x80) != 0 && !blink_on;
          bool cursor = cursor_on && x == v.cursor_x && y == v.cursor_y;
          PaintTextCell(cell, colors, hide, cursor,
                        pixels_.data() + (y * kGlyphHeight) * kGraphicsWidth + x * kGlyphWidth,
                        kGraphicsWidth);
        }
    } else {
      PixelTable table = MakePixelTable(colors);
      keep_.resize(kGraphicsWidth);
      for (int y = 0; y < kGraphicsHeight; ++y)
        ConvertIndices(v.framebuffer[y], keep_.data(), pixels_.data() + y * kGraphicsWidth,
                       kGraphicsWidth, table);
    }
    PageShowFrame(reinterpret_cast<const std::uint8_t*>(pixels_.data()), kGraphicsWidth, height,
                  changed || force);
  }

  const VideoMemory* video_ = nullptr;
  std::unique_ptr<VideoMemory> error_screen_;
  std::vector<std::uint32_t> pixels_;
  std::vector<std::uint8_t> keep_;
  bool shown_ = false, closed_ = false;
  std::uint32_t generation_ = 0;
  VideoMode mode_ = VideoMode::kText80x25;
  bool cursor_on_ = false, blink_on_ = true;
  double last_turn_ms_ = 0;
};

}  // namespace

// For the page's tests: what the screen shows as text (in graphics mode the
// text drawn on it), UTF-8.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KelvatroScreenText() {
  static std::string text;
  text = VisibleText(Video());
  return text.c_str();
}

std::unique_ptr<Presenter> MakeCanvasPresenter() {
  return std::make_unique<CanvasPresenter>();
}
