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
// The terminal's answer to the query for synchronized output (private mode
// 2026) also arrives as input; the decoder takes it out and records it.
#pragma once

#include <string>
#include <string_view>

#include "common/presenter.h"

constexpr int kEscapeWaitMs = 100;

struct KeyDecoder {
  std::string pending;          // an unfinished escape sequence or UTF-8 character
  bool sync_supported = false;  // the terminal reported private mode 2026
};

// Decodes `bytes` (after what is pending) and appends the key codes.
void DecodeKeys(KeyDecoder& decoder, std::string_view bytes, KeyQueue& keys);
// True when input is held back waiting for the rest of a sequence.
bool KeysPending(const KeyDecoder& decoder);
// Gives up waiting: a pending Esc becomes 27 and what follows it is taken
// as typed; an unfinished UTF-8 character is dropped.
void FlushKeys(KeyDecoder& decoder, KeyQueue& keys);
