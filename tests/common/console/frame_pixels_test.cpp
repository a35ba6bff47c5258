// Palette indices to pixels: the wide conversions (sixteen or thirty-two
// pixels at a time, chosen by what the processor has) give what a plain
// table lookup gives, for every length and start, with the tail done one by
// one.
#include "common/console/frame_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ConvertIndices, EveryLengthAndStartGivesThePaletteColours) {
  std::uint32_t colors[16];
  for (int i = 0; i < 16; ++i)
    colors[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x0B1D07 + 0x102030);
  const PixelTable table = MakePixelTable(colors);
  // Indices with their high bits set too: only the low four count.
  std::vector<std::uint8_t> in(700);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
  for (int start : {0, 1, 3, 17}) {
    for (int n : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 640}) {
      std::vector<std::uint8_t> keep(in.size(), 0xEE);
      std::vector<std::uint32_t> out(in.size(), 0xDEADBEEF);
      ConvertIndices(in.data() + start, keep.data() + start, out.data() + start, n, table);
      for (int x = 0; x < static_cast<int>(in.size()); ++x) {
        const bool inside = x >= start && x < start + n;
        ASSERT_EQ(out[x], inside ? colors[in[x] & 0x0F] : 0xDEADBEEF)
            << "start " << start << " n " << n << " x " << x;
        ASSERT_EQ(keep[x], inside ? in[x] : 0xEE) << "start " << start << " n " << n << " x " << x;
      }
    }
  }
}

}  // namespace
