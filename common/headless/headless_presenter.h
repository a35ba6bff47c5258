// The headless presenter, for tests: keys come from a script, the screen is
// read back as text or as a PNG, and time is virtual (a delay passes at once
// and is only counted).
//
// Key scripts are UTF-8 text; letters that code page 437 has become their
// codes, and keys are named in braces: {Enter} {Esc} {Bksp} {Tab} {Up}
// {Down} {Left} {Right} {PgUp} {PgDn} {Home} {End} {Ins} {Del} {F1} to
// {F10}, {Ctrl-C}, {{ for a brace, and {#n} for the single code n (0-255).
//
// A read that waits for a key after the script has run out is a test that
// went wrong: the presenter calls its exhaustion handler, which by default
// writes a message to standard error and ends the process with exit code
// kScriptExhaustedExit, so a test never hangs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/frame_pixels.h"
#include "common/console/presenter.h"
#include "common/console/screen_text.h"

constexpr int kScriptExhaustedExit = 99;

// Parses a key script into PC key codes. Returns false (with a message in
// `error`) for an unknown key name or a character CP437 lacks.
bool ParseKeyScript(std::string_view script, std::vector<std::uint8_t>& codes, std::string* error);

class HeadlessPresenter : public Presenter {
 public:
  // A script that does not parse ends the process at once with a message
  // (exit code kScriptExhaustedExit): the test itself is wrong.
  explicit HeadlessPresenter(std::string_view key_script = "");

  void Present(const VideoMemory& video) override;
  void WaitKeys(int timeout_ms, KeyQueue& keys) override;
  void Delay(int delay_ms, KeyQueue& keys) override;
  void Close() override;

  // Adds keys at the end of the script.
  void AddKeys(std::string_view key_script);
  // The screen as text, taken each time the program waited for a key
  // without a limit (one entry per key read or line character read).
  const std::vector<std::string>& Screens() const { return screens_; }
  // Whether the cursor was shown at each of those waits.
  const std::vector<bool>& CursorShown() const { return cursor_shown_; }
  // Sum of all delays and timed waits so far.
  std::int64_t elapsed_ms() const { return elapsed_ms_; }
  bool closed() const { return closed_; }
  std::size_t keys_left() const { return script_.size() - next_; }
  void set_exhausted_handler(std::function<void()> handler) { on_exhausted_ = std::move(handler); }

 private:
  std::vector<std::uint8_t> script_;
  std::size_t next_ = 0;
  std::vector<std::string> screens_;
  std::vector<bool> cursor_shown_;
  std::int64_t elapsed_ms_ = 0;
  std::int64_t polls_without_key_ = 0;
  bool closed_ = false;
  const VideoMemory* last_video_ = nullptr;
  std::function<void()> on_exhausted_;
};

// For tests: a fresh text screen (as after setting text mode 3) and the
// console started on a headless presenter with `key_script`. Returns the
// presenter, which the console owns.
HeadlessPresenter* StartHeadlessConsole(std::string_view key_script = "");
