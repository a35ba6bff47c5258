/*
 * Drives a program from a key script and reads its screen back as text, attributes, pixels or a
 * PNG file. The script becomes a list of codes that WaitKeys consumes, saving the screen text at
 * each wait without a limit; time is counted, never slept. The reading functions depend only on
 * the video memory they are given: ScreenText is built from ScreenRow, and WriteScreenPng from
 * RenderScreen. Script errors and runaway polling end the process.
 */
#include "common/headless_presenter.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/console.h"
#include "common/cp437.h"
#include "common/glyphs.h"
#include "common/pc_key_codes.h"

namespace {

// `extended` decides whether a 0 goes before the code, the PC's mark for keys without a character.
struct NamedKey {
  std::string_view name;
  std::uint8_t code;
  bool extended;
};

// Names are compared exactly, so case matters: {Enter} is known, {enter} is an error.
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

[[noreturn]] void ScriptFault(const std::string& message) {
  std::fprintf(stderr, "headless presenter: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(kScriptExhaustedExit);
}

}  // namespace

// Works in one pass, adding to whatever `codes` holds already. `error` may be null. An empty
// script is valid and adds nothing.
bool ParseKeyScript(std::string_view script, std::vector<std::uint8_t>& codes, std::string* error) {
  std::size_t pos = 0;
  while (pos < script.size()) {
    if (script[pos] == '{') {
      // A doubled brace is tested first; otherwise the second one would be taken as the start of a
      // key name.
      if (pos + 1 < script.size() && script[pos + 1] == '{') {
        codes.push_back('{');
        pos += 2;
        continue;
      }
      // The name ends at the first '}'. Outside a name, '}' is an ordinary character.
      std::size_t end = script.find('}', pos);
      if (end == std::string_view::npos) {
        if (error) *error = "unclosed key name in the script";
        return false;
      }
      std::string_view name = script.substr(pos + 1, end - pos - 1);
      pos = end + 1;
      if (!name.empty() && name[0] == '#') {
        int n = std::atoi(std::string(name.substr(1)).c_str());
        if (n < 0 || n > 255 || name.size() < 2) {
          if (error) *error = "bad key code {" + std::string(name) + "}";
          return false;
        }
        // {#0} adds a bare 0, which WaitKeys hands out together with the code after it, as it does
        // for an extended key.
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
    std::size_t at = pos;
    int code = -1;
    // A malformed sequence leaves `code` at -1 and so fails like a character that has no CP437
    // code.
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

void HeadlessPresenter::AddKeys(std::string_view key_script) {
  std::string error;
  if (!ParseKeyScript(key_script, script_, &error)) ScriptFault(error);
}

// Only the address is kept, so the video memory must outlive its use here, and WaitKeys sees its
// contents at the time of the wait, not of this call.
void HeadlessPresenter::Present(const VideoMemory& video) {
  last_video_ = &video;
}

void HeadlessPresenter::WaitKeys(int timeout_ms, KeyQueue& keys) {
  if (timeout_ms < 0 && last_video_ != nullptr) {
    screens_.push_back(ScreenText(*last_video_));
    cursor_shown_.push_back(last_video_->cursor_visible);
  }
  // A key is delivered at once whatever the timeout, and no time is counted for it.
  if (next_ < script_.size()) {
    keys.push_back(script_[next_++]);
    // An extended key arrives whole.
    if (keys.back() == 0 && next_ < script_.size()) keys.push_back(script_[next_++]);
    polls_without_key_ = 0;
    return;
  }
  if (timeout_ms > 0) elapsed_ms_ += timeout_ms;
  if (timeout_ms < 0) {
    if (on_exhausted_) {
      on_exhausted_();
      return;
    }
    ScriptFault("the key script ended while the program waits for a key");
  }
  if (++polls_without_key_ > kMaxIdlePolls) {
    ScriptFault("the program polls for keys for ever after the key script ended");
  }
}

// A program that delays between polls is not spinning, so the idle count restarts.
void HeadlessPresenter::Delay(int delay_ms, KeyQueue&) {
  if (delay_ms > 0) elapsed_ms_ += delay_ms;
  polls_without_key_ = 0;
}

void HeadlessPresenter::Close() {
  closed_ = true;
}

HeadlessPresenter* StartHeadlessConsole(std::string_view key_script) {
  // The text screen is reset before the console starts on it.
  ResetTextMode(Video());
  auto presenter = std::make_unique<HeadlessPresenter>(key_script);
  HeadlessPresenter* raw = presenter.get();
  InitConsole(std::move(presenter));
  return raw;
}

// Rows count from 1, and a row outside the screen gives an empty string. The result is UTF-8, so
// it can hold more bytes than the row has cells.
std::string ScreenRow(const VideoMemory& video, int row) {
  std::string bytes;
  if (row < 1 || row > kTextRows) return bytes;
  for (const TextCell& cell : video.cells[row - 1]) bytes += static_cast<char>(cell.ch);
  return Cp437ToUtf8(bytes);
}

// Trailing blanks are cut from each row, but empty rows keep their line, so line n of the text is
// always row n. Cutting bytes is sound because 0x20 never occurs inside a longer UTF-8 character.
std::string ScreenText(const VideoMemory& video) {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string line = ScreenRow(video, row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    if (row < kTextRows) text += '\n';
  }
  return text;
}

// Column and row count from 1. Outside the screen the result is 0, which a cell may also hold.
std::uint8_t ScreenAttr(const VideoMemory& video, int column, int row) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return 0;
  return video.cells[row - 1][column - 1].attr;
}

// Returns three bytes per pixel, row by row from the top without padding, and sets `width` and
// `height`. Graphics mode takes its colours from the video memory's own palette, text mode from
// the default one.
std::vector<std::uint8_t> RenderScreen(const VideoMemory& video, int& width, int& height) {
  std::vector<std::uint8_t> rgb;
  if (video.mode == VideoMode::kGraphics640) {
    width = kGraphicsWidth;
    height = kGraphicsHeight;
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const RgbColor& c = video.palette[video.framebuffer[y][x] & 0x0F];
        rgb[i++] = c.r;
        rgb[i++] = c.g;
        rgb[i++] = c.b;
      }
    return rgb;
  }
  width = kTextColumns * 8;
  height = kTextRows * 16;
  rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (int row = 0; row < kTextRows; ++row)
    for (int col = 0; col < kTextColumns; ++col) {
      const TextCell& cell = video.cells[row][col];
      const RgbColor& fg = kDefaultPalette[cell.attr & 0x0F];
      // The top bit of the attribute is left out: 0x9E gives foreground 14 and background 1.
      const RgbColor& bg = kDefaultPalette[(cell.attr >> 4) & 0x07];
      for (int gy = 0; gy < 16; ++gy) {
        std::uint8_t bits = kGlyphs8x16[cell.ch][gy];
        std::size_t at = ((static_cast<std::size_t>(row) * 16 + gy) * width + col * 8) * 3;
        for (int gx = 0; gx < 8; ++gx) {
          // The highest bit is the leftmost pixel: gx 0 tests 0x80, gx 7 tests 0x01.
          const RgbColor& c = (bits & (0x80 >> gx)) ? fg : bg;
          rgb[at++] = c.r;
          rgb[at++] = c.g;
          rgb[at++] = c.b;
        }
      }
    }
  return rgb;
}

// Returns false when libpng cannot write the file, with the reason in `error` unless that is null.
bool WriteScreenPng(const VideoMemory& video, const std::string& path, std::string* error) {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb = RenderScreen(video, width, height);
  png_image image;
  // libpng requires the structure to be cleared and its version set before use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The row stride is width * 3 because rows are packed; RGB needs no colour map, hence the final
  // null.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr)) {
    if (error) *error = std::string("cannot write ") + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}
