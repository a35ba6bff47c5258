/*
 * Feeds a program scripted keys in place of a keyboard and records what its screen showed at each
 * unlimited wait. ParseKeyScript flattens the script into key codes, and WaitKeys hands them out
 * one key per call. Present only remembers where the video memory is; WaitKeys reads it from
 * there. Delays and timed waits are added up, not slept through. A script that does not parse, or
 * a program that goes on polling after its end, stops the process.
 */
#include "common/headless/headless_presenter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/console/console.h"
#include "common/types/cp437.h"
#include "common/types/pc_key_codes.h"

namespace {

// An extended key is sent as two codes, 0 and then `code`; other keys are the code alone.
struct NamedKey {
  std::string_view name;
  std::uint8_t code;
  bool extended;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", Key::kEnter, false}, {"Esc", Key::kEsc, false},      {"Bksp", Key::kBackspace, false},
    {"Tab", Key::kTab, false},     {"Ctrl-C", Key::kCtrlC, false}, {"Up", Scan::kUp, true},
    {"Down", Scan::kDown, true},   {"Left", Scan::kLeft, true},    {"Right", Scan::kRight, true},
    {"PgUp", Scan::kPgUp, true},   {"PgDn", Scan::kPgDn, true},    {"Home", Scan::kHome, true},
    {"End", Scan::kEnd, true},     {"Ins", Scan::kIns, true},      {"Del", Scan::kDel, true},
    {"F1", Scan::kF1, true},       {"F2", Scan::kF2, true},        {"F3", Scan::kF3, true},
    {"F4", Scan::kF4, true},       {"F5", Scan::kF5, true},        {"F6", Scan::kF6, true},
    {"F7", Scan::kF7, true},       {"F8", Scan::kF8, true},        {"F9", Scan::kF9, true},
    {"F10", Scan::kF10, true},
};

// A polling loop that never sees a key and never waits is a program that
// would spin for ever on this script.
constexpr std::int64_t kMaxIdlePolls = 1'000'000;

// _Exit runs no destructors or exit handlers, so the console is not closed on this path.
[[noreturn]] void ScriptFault(const std::string& message) {
  std::fprintf(stderr, "headless presenter: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(kScriptExhaustedExit);
}

}  // namespace

// Appends to `codes`; on failure the keys before the fault remain there. For example "A{Up}{{"
// gives 65, 0, Scan::kUp, 123.
bool ParseKeyScript(std::string_view script, std::vector<std::uint8_t>& codes, std::string* error) {
  std::size_t pos = 0;
  while (pos < script.size()) {
    if (script[pos] == '{') {
      if (pos + 1 < script.size() && script[pos + 1] == '{') {
        codes.push_back('{');
        pos += 2;
        continue;
      }
      std::size_t end = script.find('}', pos);
      if (end == std::string_view::npos) {
        if (error) *error = "unclosed key name in the script";
        return false;
      }
      std::string_view name = script.substr(pos + 1, end - pos - 1);
      pos = end + 1;
      if (!name.empty() && name[0] == '#') {
        int n = std::atoi(std::string(name.substr(1)).c_str());
        // The size test refuses "{#}", which atoi would read as 0.
        if (n < 0 || n > 255 || name.size() < 2) {
          if (error) *error = "bad key code {" + std::string(name) + "}";
          return false;
        }
        codes.push_back(static_cast<std::uint8_t>(n));
        continue;
      }
      bool found = false;
      for (const NamedKey& k : kNamedKeys) {
        if (k.name == name) {
          if (k.extended) codes.push_back(0);
          codes.push_back(k.code);
          found = true;
          break;
        }
      }
      if (!found) {
        if (error) *error = "unknown key {" + std::string(name) + "}";
        return false;
      }
      continue;
    }
    char32_t ch;
    // DecodeUtf8 moves `pos` on success, so the start is kept for the message.
    std::size_t at = pos;
    int code = -1;
    // Codes below 0x80 keep their value, control characters included; é (U+00E9) becomes 0x82.
    if (DecodeUtf8(script, pos, ch)) code = ch < 0x80 ? static_cast<int>(ch) : UnicodeToCp437(ch);
    if (code < 0) {
      if (error) *error = "a character code page 437 lacks at byte " + std::to_string(at);
      return false;
    }
    codes.push_back(static_cast<std::uint8_t>(code));
  }
  return true;
}

HeadlessPresenter::HeadlessPresenter(std::string_view key_script) {
  AddKeys(key_script);
}

// Keys already handed out are unaffected, so the script can be extended while the program runs.
void HeadlessPresenter::AddKeys(std::string_view key_script) {
  std::string error;
  if (!ParseKeyScript(key_script, script_, &error)) ScriptFault(error);
}

void HeadlessPresenter::Present(const VideoMemory& video) {
  last_video_ = &video;
}

void HeadlessPresenter::WaitKeys(int timeout_ms, KeyQueue& keys) {
  // Both lists grow together, so equal indexes belong to the same wait. This comes before the
  // script is checked, so the screen of a wait that finds no key is recorded too.
  if (timeout_ms < 0 && last_video_ != nullptr) {
    screens_.push_back(ScreenText(*last_video_));
    cursor_shown_.push_back(last_video_->cursor_visible);
  }
  if (next_ < script_.size()) {
    keys.push_back(script_[next_++]);
    // An extended key arrives whole.
    if (keys.back() == 0 && next_ < script_.size()) keys.push_back(script_[next_++]);
    polls_without_key_ = 0;
    return;
  }
  if (timeout_ms > 0) elapsed_ms_ += timeout_ms;
  if (timeout_ms < 0) {
    // When the handler returns, the caller gets no key from this call.
    if (on_exhausted_) {
      on_exhausted_();
      return;
    }
    ScriptFault("the key script ended while the program waits for a key");
  }
  // Timed waits count here as well as plain polls; a key or a Delay starts the count again. The
  // 1,000,001st call in a row ends the process.
  if (++polls_without_key_ > kMaxIdlePolls) {
    ScriptFault("the program polls for keys for ever after the key script ended");
  }
}

void HeadlessPresenter::Delay(int delay_ms, KeyQueue&) {
  if (delay_ms > 0) elapsed_ms_ += delay_ms;
  polls_without_key_ = 0;
}

void HeadlessPresenter::Close() {
  closed_ = true;
}

HeadlessPresenter* StartHeadlessConsole(std::string_view key_script) {
  ResetTextMode(Video());
  auto presenter = std::make_unique<HeadlessPresenter>(key_script);
  // Taken before the move, which leaves `presenter` empty.
  HeadlessPresenter* raw = presenter.get();
  InitConsole(std::move(presenter));
  return raw;
}
