/*
 * Turns SDL key presses and typed text into PC key codes and repeats the codes of a held key.
 * AppendPcKeyCodes handles the control, cursor and function keys; when it returns false, the key's
 * character, if it has one, is left to AppendTypedText. For the repeat, TypematicPress records the
 * key with its codes, TypematicText supplies them when they arrive later as text, and TypematicDue
 * appends them as time passes. An extended key is two bytes, a 0 and a scan code, which count as
 * one keystroke.
 */
#include "common/window/pc_keys.h"

#include "common/types/cp437.h"
#include "common/types/pc_key_codes.h"

namespace {

struct KeyCode {
  SDL_Keycode sym;
  std::uint8_t code;
  bool extended;
};

// Keys of the main block and the cursor block, by the key they are on the
// layout in use.
constexpr KeyCode kKeyTable[] = {
    {SDLK_RETURN, Key::kEnter, false},   {SDLK_BACKSPACE, Key::kBackspace, false},
    {SDLK_TAB, Key::kTab, false},        {SDLK_ESCAPE, Key::kEsc, false},
    {SDLK_UP, Scan::kUp, true},          {SDLK_LEFT, Scan::kLeft, true},
    {SDLK_RIGHT, Scan::kRight, true},    {SDLK_DOWN, Scan::kDown, true},
    {SDLK_PAGEUP, Scan::kPgUp, true},    {SDLK_PAGEDOWN, Scan::kPgDn, true},
    {SDLK_HOME, Scan::kHome, true},      {SDLK_END, Scan::kEnd, true},
    {SDLK_INSERT, Scan::kIns, true},     {SDLK_DELETE, Scan::kDel, true},
    {SDLK_F1, Scan::kF1, true},          {SDLK_F2, Scan::kF2, true},
    {SDLK_F3, Scan::kF3, true},          {SDLK_F4, Scan::kF4, true},
    {SDLK_F5, Scan::kF5, true},          {SDLK_F6, Scan::kF6, true},
    {SDLK_F7, Scan::kF7, true},          {SDLK_F8, Scan::kF8, true},
    {SDLK_F9, Scan::kF9, true},          {SDLK_F10, Scan::kF10, true},
    {SDLK_KP_ENTER, Key::kEnter, false},
};

// The keypad with Num Lock off, by position.
constexpr struct {
  SDL_Scancode key;
  std::uint8_t scan;
} kKeypadTable[] = {
    {SDL_SCANCODE_KP_7, Scan::kHome},  {SDL_SCANCODE_KP_8, Scan::kUp},
    {SDL_SCANCODE_KP_9, Scan::kPgUp},  {SDL_SCANCODE_KP_4, Scan::kLeft},
    {SDL_SCANCODE_KP_6, Scan::kRight}, {SDL_SCANCODE_KP_1, Scan::kEnd},
    {SDL_SCANCODE_KP_2, Scan::kDown},  {SDL_SCANCODE_KP_3, Scan::kPgDn},
    {SDL_SCANCODE_KP_0, Scan::kIns},   {SDL_SCANCODE_KP_PERIOD, Scan::kDel},
};

}  // namespace

bool AppendPcKeyCodes(const SDL_Keysym& key, KeyQueue& keys) {
  bool ctrl = (key.mod & KMOD_CTRL) != 0;
  bool alt = (key.mod & KMOD_ALT) != 0;
  // Ctrl with a letter gives 1 to 26: for Ctrl+C, 99 - 97 + 1 = 3. With Alt held as well, the key
  // goes on to the tables below.
  if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    keys.push_back(static_cast<std::uint8_t>(key.sym - SDLK_a + 1));
    return true;
  }
  // Matched by scancode, the key's position. With Num Lock on this is skipped, so the digits are
  // not taken for cursor keys.
  if ((key.mod & KMOD_NUM) == 0) {
    for (const auto& k : kKeypadTable) {
      if (k.key == key.scancode) {
        keys.push_back(0);
        keys.push_back(k.scan);
        return true;
      }
    }
  }
  for (const KeyCode& k : kKeyTable) {
    if (k.sym == key.sym) {
      if (k.extended) keys.push_back(0);
      keys.push_back(k.code);
      return true;
    }
  }
  return false;
}

void AppendTypedText(std::string_view utf8, KeyQueue& keys) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t ch;
    if (!DecodeUtf8(utf8, pos, ch)) {
      ++pos;  // a broken byte is skipped
      continue;
    }
    // Enter, Tab, Esc and Backspace come from AppendPcKeyCodes, so control characters are dropped
    // here. This path does not advance pos itself; it relies on DecodeUtf8 having moved it past
    // the character.
    if (ch < 0x20 || ch == 0x7F) continue;
    int code = ch < 0x80 ? static_cast<int>(ch) : UnicodeToCp437(ch);
    // A character without a positive code is dropped; a 0 in the queue would be read as the start
    // of an extended key.
    if (code > 0) keys.push_back(static_cast<std::uint8_t>(code));
  }
}

// The codes 0, 72, 65 count as two keystrokes, Up and A.
int KeystrokesWaiting(const KeyQueue& keys) {
  int n = 0;
  for (std::size_t i = 0; i < keys.size(); ++i, ++n) {
    if (keys[i] == 0) ++i;  // the scan code that follows belongs to it
  }
  return n;
}

// A new press replaces the key held before. With empty codes the key is still recorded, but
// nothing repeats until TypematicText fills them in.
void TypematicPress(Typematic& t, SDL_Scancode key, const KeyQueue& codes, std::uint64_t now_ms) {
  t.key = key;
  t.count = 0;
  for (std::uint8_t c : codes) {
    if (t.count == static_cast<int>(sizeof t.codes)) break;
    t.codes[t.count++] = c;
  }
  t.next_ms = now_ms + kTypematicDelayMs;
}

void TypematicText(Typematic& t, const KeyQueue& codes) {
  // Codes already recorded are kept, so further text during the hold does not add to them. The
  // first repeat stays timed from the press.
  if (t.key == SDL_SCANCODE_UNKNOWN || t.count != 0) return;
  for (std::uint8_t c : codes) {
    if (t.count == static_cast<int>(sizeof t.codes)) break;
    t.codes[t.count++] = c;
  }
}

void TypematicRelease(Typematic& t, SDL_Scancode key) {
  // Releasing an earlier key does not stop the repeat of the one pressed last.
  if (key == t.key) TypematicForget(t);
}

void TypematicForget(Typematic& t) {
  t = Typematic{};
}

void TypematicDue(Typematic& t, std::uint64_t now_ms, KeyQueue& keys) {
  if (t.key == SDL_SCANCODE_UNKNOWN || t.count == 0) return;
  // Catches up on each period missed since the last call: if next_ms were 500, the period 100 and
  // now 750, repeats would fall due at 500, 600 and 700, leaving 800.
  while (t.next_ms <= now_ms) {
    if (KeystrokesWaiting(keys) < kKeyBufferKeys)
      keys.insert(keys.end(), t.codes, t.codes + t.count);
    // Advances even when the buffer was full, so dropped repeats do not arrive in a burst once
    // keys are read.
    t.next_ms += kTypematicPeriodMs;
  }
}

// Returns 0 when no repeat is pending, so a caller must not take 0 for a time already due.
std::uint64_t TypematicNextMs(const Typematic& t) {
  return t.key == SDL_SCANCODE_UNKNOWN || t.count == 0 ? 0 : t.next_ms;
}
