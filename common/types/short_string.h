// ShortString<N>: the PC's length-prefixed string of capacity N (1 to 255).
//
// One length byte, then room for N bytes of text (code page 437). Storing a
// longer text keeps its first N characters, silently. Positions are counted
// from 1, as in every algorithm that works on these strings; position 0 is
// never a character. Comparison is exact and case-sensitive.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t N>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "a ShortString holds 1 to 255 characters");

  std::uint8_t len = 0;
  std::array<char, N> chars{};

  constexpr ShortString() = default;
  constexpr ShortString(const char* text) { Assign(std::string_view(text)); }
  constexpr ShortString(std::string_view text) { Assign(text); }
  template <std::size_t M>
  constexpr ShortString(const ShortString<M>& other) {
    Assign(other.view());
  }

  static constexpr std::size_t Capacity() { return N; }
  constexpr int Length() const { return len; }
  constexpr bool Empty() const { return len == 0; }

  // The text as bytes; valid until the string changes.
  constexpr std::string_view view() const { return std::string_view(chars.data(), len); }
  std::string str() const { return std::string(view()); }

  // Character at a 1-based position. Positions past the length read the
  // byte stored there (as the PC did); positions outside 1..N read 0.
  constexpr char operator[](int pos) const {
    return (pos >= 1 && pos <= static_cast<int>(N)) ? chars[pos - 1] : '\0';
  }
  constexpr void Set(int pos, char ch) {
    if (pos >= 1 && pos <= static_cast<int>(N)) chars[pos - 1] = ch;
  }

  constexpr void Assign(std::string_view text) {
    len = static_cast<std::uint8_t>(std::min(text.size(), N));
    for (std::size_t i = 0; i < len; ++i) chars[i] = text[i];
  }
  // Sets the length byte directly, as code that fills the text first does.
  constexpr void SetLength(int n) { len = static_cast<std::uint8_t>(std::clamp(n, 0, int(N))); }

  constexpr void Append(std::string_view text) {
    std::size_t room = N - len;
    std::size_t n = std::min(room, text.size());
    for (std::size_t i = 0; i < n; ++i) chars[len + i] = text[i];
    len = static_cast<std::uint8_t>(len + n);
  }
  constexpr void Append(char ch) {
    if (len < N) chars[len++] = ch;
  }

  template <std::size_t M>
  constexpr ShortString& operator=(const ShortString<M>& other) {
    Assign(other.view());
    return *this;
  }
  constexpr ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  constexpr ShortString& operator=(const char* text) {
    Assign(std::string_view(text));
    return *this;
  }
  constexpr ShortString& operator+=(std::string_view text) {
    Append(text);
    return *this;
  }
  template <std::size_t M>
  constexpr ShortString& operator+=(const ShortString<M>& other) {
    Append(other.view());
    return *this;
  }
  constexpr ShortString& operator+=(char ch) {
    Append(ch);
    return *this;
  }

  template <std::size_t M>
  constexpr bool operator==(const ShortString<M>& other) const {
    return view() == other.view();
  }
  constexpr bool operator==(std::string_view text) const { return view() == text; }
  constexpr bool operator==(const char* text) const { return view() == std::string_view(text); }
};

// Concatenation gives the longest string the platform has; assigning it to a
// smaller one keeps the first characters.
template <std::size_t N, std::size_t M>
constexpr ShortString<255> operator+(const ShortString<N>& a, const ShortString<M>& b) {
  ShortString<255> r(a.view());
  r.Append(b.view());
  return r;
}
template <std::size_t N>
constexpr ShortString<255> operator+(const ShortString<N>& a, std::string_view b) {
  ShortString<255> r(a.view());
  r.Append(b);
  return r;
}
template <std::size_t N>
constexpr ShortString<255> operator+(std::string_view a, const ShortString<N>& b) {
  ShortString<255> r(a);
  r.Append(b.view());
  return r;
}

// Position (from 1) of the first occurrence of `piece` in `s`; 0 when it does
// not occur or when `piece` is empty.
constexpr int Pos(std::string_view piece, std::string_view s) {
  if (piece.empty()) return 0;
  std::size_t at = s.find(piece);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}
template <std::size_t N>
constexpr int Pos(std::string_view piece, const ShortString<N>& s) {
  return Pos(piece, s.view());
}
template <std::size_t N, std::size_t M>
constexpr int Pos(const ShortString<M>& piece, const ShortString<N>& s) {
  return Pos(piece.view(), s.view());
}
template <std::size_t M>
constexpr int Pos(const ShortString<M>& piece, std::string_view s) {
  return Pos(piece.view(), s);
}

// Copy of `count` characters from position `index`. An index past the end
// gives the empty string, an index below 1 counts from 1, and a count that
// runs past the end stops there.
constexpr ShortString<255> Copy(std::string_view s, int index, int count) {
  if (index < 1) index = 1;
  if (count <= 0 || index > static_cast<int>(s.size())) return ShortString<255>();
  return ShortString<255>(s.substr(index - 1, count));
}
template <std::size_t N>
constexpr ShortString<255> Copy(const ShortString<N>& s, int index, int count) {
  return Copy(s.view(), index, count);
}

// Removes `count` characters from position `index`; nothing when the index
// lies outside the text or the count is not positive.
template <std::size_t N>
constexpr void Delete(ShortString<N>& s, int index, int count) {
  int n = s.Length();
  if (index < 1 || index > n || count <= 0) return;
  count = std::min(count, n - index + 1);
  for (int i = index - 1; i + count < n; ++i) s.chars[i] = s.chars[i + count];
  s.len = static_cast<std::uint8_t>(n - count);
}

// Inserts `piece` before position `index` (below 1 counts as 1, past the end
// appends); what no longer fits in the capacity is dropped from the end.
template <std::size_t N>
constexpr void Insert(std::string_view piece, ShortString<N>& s, int index) {
  int n = s.Length();
  index = std::clamp(index, 1, n + 1);
  ShortString<255> r(s.view().substr(0, index - 1));
  r.Append(piece);
  r.Append(s.view().substr(index - 1));
  s.Assign(r.view());
}
template <std::size_t N, std::size_t M>
constexpr void Insert(const ShortString<M>& piece, ShortString<N>& s, int index) {
  Insert(piece.view(), s, index);
}

// Up-casing changes only a to z; accented letters of code page 437 stay.
constexpr char UpCase(char ch) {
  return (ch >= 'a' && ch <= 'z') ? char(ch - 'a' + 'A') : ch;
}
template <std::size_t N>
constexpr ShortString<N> UpCased(ShortString<N> s) {
  for (int i = 0; i < s.Length(); ++i) s.chars[i] = UpCase(s.chars[i]);
  return s;
}
