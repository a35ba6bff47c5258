// The PC's key codes, in one place for every presenter and test: the
// characters that keys give, and the scan codes that follow a 0 for an
// extended key.
#pragma once

#include <cstdint>

namespace Key {
constexpr std::uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kCtrlC = 3;
}

namespace Scan {
constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                       kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
// F1 to F10 are 59 to 68, in order.
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                       kF8 = 66, kF9 = 67, kF10 = 68;
}  // namespace Scan
