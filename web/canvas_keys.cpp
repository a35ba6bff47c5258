/*
 * Turns one browser key name into bytes appended to the caller's queue, and reports whether it
 * did. The screenshot keys are answered first without touching the queue, then the two name tables
 * are searched, and what is left must be a single character. No state is kept between calls.
 */
#include "web/canvas_keys.h"

#include <cstdint>

#include "common/types/cp437.h"
#include "common/types/pc_key_codes.h"

namespace {

struct NamedKey {
  std::string_view name;
  // A scan code in kExtendedKeys, but the character code itself in kCharacterKeys.
  std::uint8_t scan;
};

constexpr NamedKey kExtendedKeys[] = {
    {"ArrowUp", Scan::kUp},     {"ArrowDown", Scan::kDown},
    {"ArrowLeft", Scan::kLeft}, {"ArrowRight", Scan::kRight},
    {"PageUp", Scan::kPgUp},    {"PageDown", Scan::kPgDn},
    {"Home", Scan::kHome},      {"End", Scan::kEnd},
    {"Insert", Scan::kIns},     {"Delete", Scan::kDel},
    {"F1", Scan::kF1},          {"F2", Scan::kF2},
    {"F3", Scan::kF3},          {"F4", Scan::kF4},
    {"F5", Scan::kF5},          {"F6", Scan::kF6},
    {"F7", Scan::kF7},          {"F8", Scan::kF8},
    {"F9", Scan::kF9},          {"F10", Scan::kF10},
};

constexpr NamedKey kCharacterKeys[] = {
    {"Enter", Key::kEnter},
    {"Escape", Key::kEsc},
    {"Backspace", Key::kBackspace},
    {"Tab", Key::kTab},
};

// The one character of a UTF-8 key name, or 0 when the name is longer.
char32_t OneCharacter(std::string_view utf8) {
  if (utf8.empty()) return 0;
  auto b0 = static_cast<unsigned char>(utf8[0]);
  std::size_t length = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : 4;
  // Names such as "Shift" stop here: the first byte announces one byte, the name has five.
  if (utf8.size() != length) return 0;
  char32_t ch = length == 1   ? b0
                : length == 2 ? (b0 & 0x1F)
                : length == 3 ? (b0 & 0x0F)
                              : (b0 & 0x07);
  // Each further byte adds six bits: "à" is C3 A0, so 3 << 6 | 0x20 gives 0xE0.
  for (std::size_t k = 1; k < length; ++k)
    ch = (ch << 6) | (static_cast<unsigned char>(utf8[k]) & 0x3F);
  return ch;
}

}  // namespace

PageKey AppendPageKeyCodes(std::string_view key, bool ctrl, KeyQueue& keys) {
  if (key == "PrintScreen" || key == "F12") return PageKey::kPrintScreen;
  // Ctrl is not looked at for named keys.
  for (const NamedKey& k : kExtendedKeys) {
    if (k.name != key) continue;
    keys.push_back(0);
    keys.push_back(k.scan);
    return PageKey::kCodes;
  }
  for (const NamedKey& k : kCharacterKeys) {
    if (k.name != key) continue;
    keys.push_back(k.scan);
    return PageKey::kCodes;
  }
  char32_t ch = OneCharacter(key);
  if (ch == 0) return PageKey::kNone;
  if (ctrl) {
    // Both cases give one code: 'c' becomes 'C', then 3.
    if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    if (ch < 'A' || ch > 'Z') return PageKey::kNone;
    keys.push_back(static_cast<std::uint8_t>(ch - 'A' + 1));
    return PageKey::kCodes;
  }
  int code = ch < 0x20 ? -1 : UnicodeToCp437(ch);
  // Lower codes would read as Enter, Esc or Ctrl letters, and 0 as a scan code's prefix.
  if (code < 0x20) return PageKey::kNone;
  keys.push_back(static_cast<std::uint8_t>(code));
  return PageKey::kCodes;
}
