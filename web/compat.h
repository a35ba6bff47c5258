// What the browser build's compiler and C++ library (Debian's emscripten:
// clang 14 with libc++ 13) lack of C++20 and the programs use. Included
// before every source of the browser build; the desktop build never sees it.
#pragma once

#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
