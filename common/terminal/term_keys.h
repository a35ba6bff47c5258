// Decoding what a terminal sends into PC key codes.
//
// The escape sequences of common terminals (CSI and SS3 forms, xterm, VT,
// rxvt and the Linux console) for the arrows, PgUp, PgDn, Home, End, Ins,
// Del and F1 to F10 become 0 followed by the PC scan code. Enter is 13,
// Backspace 8, Tab 9; other control characters keep their codes (Ctrl-C is
// 3). Typed UTF-8 characters that code page 437 has become their codes;
// other characters, and sequences that are not keys, are dropped.
//
// An Esc may be the start of a sequence whose rest has not arrived yet, so
// a decoder holds unfinished input back; when nothing more arrives within
// kEscapeWaitMs the presenter calls FlushKeys, and a lone Esc becomes 27.
//
// The terminal's answers to the presenter's queries also arrive as input;
// the decoder takes them out and records them: synchronized output
// (private mode 2026), the device attributes, the kitty graphics query, the
// terminal's name and version, and its cell size in pixels.
//
// F12 stands for the PC's PrtSc key, which terminals do not deliver: it is
// counted in `print_requests` instead of becoming a key.
#pragma once

#include <string>
#include <string_view>

#include "common/console/presenter.h"

constexpr int kEscapeWaitMs = 100;

// What the terminal said about itself in answer to the presenter's queries.
struct TermAnswers {
  bool attributes = false;  // the device attributes arrived (they answer last)
  bool sixel = false;       // the device attributes include 4
  bool kitty = false;       // it answered the kitty graphics query with OK
  bool iterm = false;       // its version answer names a terminal with iTerm2 images
  bool modern = false;      // its version answer names a terminal whose font has sextants
  int cell_w = 0;           // a cell's size in pixels (0: not reported)
  int cell_h = 0;
};

struct KeyDecoder {
  std::string pending;          // an unfinished escape sequence or UTF-8 character
  bool sync_supported = false;  // the terminal reported private mode 2026
  TermAnswers answers;
  int print_requests = 0;  // F12 presses, the stand-in for PrtSc
};

// Decodes `bytes` (after what is pending) and appends the key codes.
void DecodeKeys(KeyDecoder& decoder, std::string_view bytes, KeyQueue& keys);
// True when input is held back waiting for the rest of a sequence.
bool KeysPending(const KeyDecoder& decoder);
// Gives up waiting: a pending Esc becomes 27 and what follows it is taken
// as typed; an unfinished UTF-8 character is dropped.
void FlushKeys(KeyDecoder& decoder, KeyQueue& keys);
