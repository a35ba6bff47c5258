// Key decoding for the terminal presenter. See term_keys.h.
#include "common/terminal/term_keys.h"

#include <cstdint>
#include <vector>

#include "common/types/cp437.h"
#include "common/types/pc_key_codes.h"

namespace {

constexpr char kEsc = 0x1B;
// A sequence longer than this is no key; it is dropped.
constexpr std::size_t kMaxSequence = 32;

void Extended(KeyQueue& keys, std::uint8_t scan) {
  keys.push_back(0);
  keys.push_back(scan);
}

// Keys by the final byte shared by CSI and SS3 forms ("ESC [ A", "ESC O A").
bool FinalKey(char final_byte, KeyQueue& keys) {
  switch (final_byte) {
    case 'A':
      Extended(keys, Scan::kUp);
      return true;
    case 'B':
      Extended(keys, Scan::kDown);
      return true;
    case 'C':
      Extended(keys, Scan::kRight);
      return true;
    case 'D':
      Extended(keys, Scan::kLeft);
      return true;
    case 'H':
      Extended(keys, Scan::kHome);
      return true;
    case 'F':
      Extended(keys, Scan::kEnd);
      return true;
    case 'P':
      Extended(keys, Scan::kF1);
      return true;
    case 'Q':
      Extended(keys, Scan::kF1 + 1);
      return true;
    case 'R':
      Extended(keys, Scan::kF1 + 2);
      return true;
    case 'S':
      Extended(keys, Scan::kF1 + 3);
      return true;
    default:
      return false;
  }
}

// "ESC [ n ~" (VT and rxvt numbering).
void TildeKey(int n, KeyQueue& keys) {
  switch (n) {
    case 1:
    case 7:
      Extended(keys, Scan::kHome);
      break;
    case 2:
      Extended(keys, Scan::kIns);
      break;
    case 3:
      Extended(keys, Scan::kDel);
      break;
    case 4:
    case 8:
      Extended(keys, Scan::kEnd);
      break;
    case 5:
      Extended(keys, Scan::kPgUp);
      break;
    case 6:
      Extended(keys, Scan::kPgDn);
      break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      Extended(keys, static_cast<std::uint8_t>(Scan::kF1 + n - 11));
      break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      Extended(keys, static_cast<std::uint8_t>(Scan::kF1 + 5 + n - 17));
      break;
    default:
      break;  // F11, paste brackets and the like: not PC keys here
  }
}

// A complete CSI sequence: parameter bytes `params`, intermediate bytes
// `inter`, and the final byte.
void CsiKey(KeyDecoder& decoder, std::string_view params, std::string_view inter, char final_byte,
            KeyQueue& keys) {
  char marker = 0;
  if (!params.empty() && params[0] >= 0x3C && params[0] <= 0x3F) {
    marker = params[0];
    params.remove_prefix(1);
  }
  std::vector<int> numbers;
  int value = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 99999) value = 99999;
    } else {
      numbers.push_back(value);
      value = -1;
    }
  }
  numbers.push_back(value);
  if (marker == '?' && inter == "$" && final_byte == 'y') {
    // The report of a private mode: ESC [ ? mode ; state $ y, where states
    // 1 (set) and 2 (reset) mean the terminal has the mode.
    if (numbers.size() == 2 && numbers[0] == 2026 && (numbers[1] == 1 || numbers[1] == 2))
      decoder.sync_supported = true;
    return;
  }
  if (marker == '?' && inter.empty() && final_byte == 'c') {
    // The primary device attributes: 4 among them means sixel graphics.
    decoder.answers.attributes = true;
    for (std::size_t i = 1; i < numbers.size(); ++i)
      if (numbers[i] == 4) decoder.answers.sixel = true;
    return;
  }
  if (marker == 0 && inter.empty() && final_byte == 't') {
    // The cell size: ESC [ 6 ; height ; width t.
    if (numbers.size() == 3 && numbers[0] == 6 && numbers[1] > 0 && numbers[2] > 0) {
      decoder.answers.cell_h = numbers[1];
      decoder.answers.cell_w = numbers[2];
    }
    return;
  }
  if (marker != 0 || !inter.empty()) return;
  if (final_byte == '~') {
    if (numbers[0] == 24) {
      ++decoder.print_requests;  // F12, the stand-in for PrtSc
      return;
    }
    TildeKey(numbers[0], keys);
    return;
  }
  // Arrows, Home, End and F1-F4, possibly with modifiers ("ESC [ 1 ; 5 A"):
  // the PC gives the same codes for the shifted keys.
  if (numbers[0] <= 1) FinalKey(final_byte, keys);
}

// The PC code of an SS3 key ("ESC O x"): cursor and function keys, and the
// keypad in application mode.
void Ss3Key(char final_byte, KeyQueue& keys) {
  if (FinalKey(final_byte, keys)) return;
  if (final_byte == 'M') {
    keys.push_back(13);
  } else if (final_byte >= 'p' && final_byte <= 'y') {
    keys.push_back(static_cast<std::uint8_t>('0' + final_byte - 'p'));
  } else if (final_byte >= 'j' && final_byte <= 'o') {
    keys.push_back(static_cast<std::uint8_t>("*+,-./"[final_byte - 'j']));
  } else if (final_byte == 'X') {
    keys.push_back('=');
  }
}

// A single byte that is not part of a sequence.
void PlainKey(std::uint8_t b, KeyQueue& keys) {
  switch (b) {
    case 0x00:
      return;  // Ctrl-Space: a lone 0 would start an extended key
    case 0x0A:
      keys.push_back(13);
      return;
    case 0x7F:
      keys.push_back(8);
      return;
    default:
      keys.push_back(b);
      return;
  }
}

enum class Step { kDone, kNeedMore };

// Decodes the sequence at `s[pos]`, advancing `pos`. With `flush`, input
// that is not complete is decided now instead of waiting for more.
Step DecodeEscape(KeyDecoder& decoder, std::string_view s, std::size_t& pos, KeyQueue& keys,
                  bool flush) {
  auto lone_esc = [&] {
    keys.push_back(27);
    ++pos;
    return Step::kDone;
  };
  if (pos + 1 >= s.size()) return flush ? lone_esc() : Step::kNeedMore;
  char kind = s[pos + 1];
  if (kind == '[') {
    std::size_t i = pos + 2;
    if (i < s.size() && s[i] == '[') {
      // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
      if (i + 1 >= s.size()) return flush ? lone_esc() : Step::kNeedMore;
      char f = s[i + 1];
      if (f >= 'A' && f <= 'E') Extended(keys, static_cast<std::uint8_t>(Scan::kF1 + f - 'A'));
      pos = i + 2;
      return Step::kDone;
    }
    std::size_t params = i;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    std::size_t inter = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    if (i >= s.size()) {
      if (i - pos > kMaxSequence) {
        pos = i;  // no key is this long: drop it
        return Step::kDone;
      }
      return flush ? lone_esc() : Step::kNeedMore;
    }
    char final_byte = s[i];
    if (final_byte < 0x40 || final_byte > 0x7E) {
      pos = i;  // broken off by another byte: drop what came so far
      return Step::kDone;
    }
    CsiKey(decoder, s.substr(params, inter - params), s.substr(inter, i - inter), final_byte, keys);
    pos = i + 1;
    return Step::kDone;
  }
  if (kind == 'O') {
    std::size_t i = pos + 2;
    // Some terminals put modifiers between: ESC O 5 P.
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i >= s.size()) return flush ? lone_esc() : Step::kNeedMore;
    Ss3Key(s[i], keys);
    pos = i + 1;
    return Step::kDone;
  }
  // The answers that come as strings: the kitty graphics query's
  // (ESC _ G ... ESC \\) and the terminal's version (ESC P > | ... ESC \\).
  if (kind == '_' || kind == 'P') {
    if (pos + 2 >= s.size()) return flush ? lone_esc() : Step::kNeedMore;
    char first = s[pos + 2];
    if ((kind == '_' && first == 'G') || (kind == 'P' && first == '>')) {
      std::size_t end = s.find("\x1b\\", pos + 2);
      if (end == std::string_view::npos) {
        if (s.size() - pos > 256) {
          pos = s.size();  // no answer is this long: drop it
          return Step::kDone;
        }
        return flush ? lone_esc() : Step::kNeedMore;
      }
      std::string_view body = s.substr(pos + 3, end - pos - 3);
      if (kind == '_') {
        if (body.find(";OK") != std::string_view::npos) decoder.answers.kitty = true;
      } else {
        auto has = [&](std::string_view name) { return body.find(name) != std::string_view::npos; };
        if (has("iTerm2") || has("WezTerm")) decoder.answers.iterm = true;
        if (has("kitty") || has("WezTerm") || has("foot") || has("contour"))
          decoder.answers.modern = true;
      }
      pos = end + 2;
      return Step::kDone;
    }
  }
  // Esc followed by anything else: the Esc key, then that.
  return lone_esc();
}

void Decode(KeyDecoder& decoder, KeyQueue& keys, bool flush) {
  std::string_view s = decoder.pending;
  std::size_t pos = 0;
  while (pos < s.size()) {
    auto b = static_cast<std::uint8_t>(s[pos]);
    if (b == kEsc) {
      if (DecodeEscape(decoder, s, pos, keys, flush) == Step::kNeedMore) break;
    } else if (b < 0x80) {
      PlainKey(b, keys);
      ++pos;
    } else {
      std::size_t at = pos;
      char32_t ch;
      if (DecodeUtf8(s, pos, ch)) {
        // Only letters and signs: the codes below 0x20 and 0x7F are
        // control keys, not the glyphs they show.
        int code = UnicodeToCp437(ch);
        if (code >= 0x80) keys.push_back(static_cast<std::uint8_t>(code));
        continue;
      }
      // A valid start whose rest is still to come waits; a broken byte goes.
      std::size_t need = (b & 0xE0) == 0xC0   ? 2
                         : (b & 0xF0) == 0xE0 ? 3
                         : (b & 0xF8) == 0xF0 ? 4
                                              : 0;
      bool prefix_ok = need > 0 && at + need > s.size();
      for (std::size_t k = at + 1; prefix_ok && k < s.size(); ++k)
        prefix_ok = (static_cast<std::uint8_t>(s[k]) & 0xC0) == 0x80;
      if (prefix_ok && !flush) break;
      pos = at + 1;
    }
  }
  decoder.pending.erase(0, pos);
}

}  // namespace

void DecodeKeys(KeyDecoder& decoder, std::string_view bytes, KeyQueue& keys) {
  decoder.pending.append(bytes);
  Decode(decoder, keys, false);
}

bool KeysPending(const KeyDecoder& decoder) {
  return !decoder.pending.empty();
}

void FlushKeys(KeyDecoder& decoder, KeyQueue& keys) {
  Decode(decoder, keys, true);
}
