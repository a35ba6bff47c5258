// The window's keyboard: SDL key events and typed text as PC key codes, and
// the PC's typematic repeat.
//
// Keys that type no character (arrows, PgUp, PgDn, Home, End, Ins, Del, F1
// to F10) become 0 followed by the PC scan code; Enter is 13, Backspace 8,
// Tab 9, Esc 27, Ctrl with a letter 1 to 26 (Ctrl-C is 3). The keypad gives
// the same codes while Num Lock is off; with Num Lock on its digits arrive
// as typed text. Every other character comes from SDL's text input: the
// letters that code page 437 has become their codes, others are dropped.
//
// Repeat: the desktop's own key repeat is ignored. The key pressed last
// repeats as the PC keyboard's default typematic did (after half a second,
// then about eleven times a second) until it is released or the window
// loses the focus; repeats stop while the PC's 15-key buffer would be full.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <string_view>

#include "common/console/presenter.h"

constexpr std::uint64_t kTypematicDelayMs = 500;
constexpr std::uint64_t kTypematicPeriodMs = 92;  // 10.9 characters a second
constexpr int kKeyBufferKeys = 15;

// Appends the PC codes of a pressed key that types no character; returns
// false (nothing appended) for keys that type one or have no code.
bool AppendPcKeyCodes(const SDL_Keysym& key, KeyQueue& keys);

// Appends the codes of typed UTF-8 text; characters below a blank, and
// characters code page 437 lacks, are dropped.
void AppendTypedText(std::string_view utf8, KeyQueue& keys);

// The number of keystrokes waiting in `keys` (an extended key is two
// codes but one keystroke).
int KeystrokesWaiting(const KeyQueue& keys);

// The key being held for the typematic repeat.
struct Typematic {
  SDL_Scancode key = SDL_SCANCODE_UNKNOWN;  // none held
  std::uint8_t codes[8] = {};               // what one repeat delivers
  int count = 0;                            // 0: waiting for the key's typed text
  std::uint64_t next_ms = 0;                // when the next repeat is due
};

// A key went down at `now_ms` (not one of the desktop's repeats): it
// becomes the key that repeats, with `codes` (none: the key's text is still
// to come, see TypematicText).
void TypematicPress(Typematic& t, SDL_Scancode key, const KeyQueue& codes, std::uint64_t now_ms);
// The text typed by the held key arrived: it becomes what repeats (only
// when the key is still waiting for its text).
void TypematicText(Typematic& t, const KeyQueue& codes);
// A key went up; the repeat stops when it is the held one.
void TypematicRelease(Typematic& t, SDL_Scancode key);
// Forgets the held key (the window lost the focus).
void TypematicForget(Typematic& t);
// Appends the repeats due by `now_ms`, as long as the key buffer has room.
void TypematicDue(Typematic& t, std::uint64_t now_ms, KeyQueue& keys);
// When the next repeat is due, or 0 when none will come.
std::uint64_t TypematicNextMs(const Typematic& t);
