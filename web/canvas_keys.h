// The page's keyboard as PC key codes: the key name of a browser key event
// (its `key`: "ArrowUp", "F2", "Enter", "a", "à", ...) becomes the codes a
// PC keyboard gave for the same key.
//
// Keys that type no character (arrows, PgUp, PgDn, Home, End, Ins, Del, F1
// to F10) become 0 followed by the PC scan code; Enter is 13, Backspace 8,
// Tab 9, Esc 27, Ctrl with a letter 1 to 26. A typed character becomes its
// code page 437 code; characters that code page lacks give nothing. PrtSc,
// which the system keeps for itself in most browsers, has F12 beside it.
#pragma once

#include <string_view>

#include "common/console/presenter.h"

enum class PageKey {
  kNone,         // nothing for the program (a modifier alone, a dead key)
  kCodes,        // PC codes were appended
  kPrintScreen,  // PrtSc (or F12): the screen is saved as a download
};

// `ctrl`: Ctrl was held without Alt (Ctrl with Alt is AltGr, which types).
PageKey AppendPageKeyCodes(std::string_view key, bool ctrl, KeyQueue& keys);
