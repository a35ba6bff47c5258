// Frame to pixels. See frame_pixels.h.
#include "common/console/frame_pixels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "common/console/glyphs.h"
#include "common/console/png_library.h"

// Plane b takes bits 8b to 8b + 7 of each colour: 0x00AA5500 puts 0x00 in plane 0, 0x55 in plane
// 1, 0xAA in plane 2 and 0x00 in plane 3. Interleaving the planes in that order gives back the
// little-endian pixel, which the vector converters below rely on.
PixelTable MakePixelTable(const std::uint32_t (&colors)[16]) {
  PixelTable t;
  for (int i = 0; i < 16; ++i) {
    t.colors[i] = colors[i];
    for (int b = 0; b < 4; ++b) t.planes[b][i] = static_cast<std::uint8_t>(t.colors[i] >> (8 * b));
  }
  return t;
}

namespace {

// Palette indices to pixels (only the low 4 bits of an index count); the
// indices converted are kept in `keep`, as what the window shows.
void ConvertPlain(const std::uint8_t* in, std::uint8_t* keep, std::uint32_t* out, int n,
                  const PixelTable& t) {
  for (int x = 0; x < n; ++x) {
    std::uint8_t v = in[x];
    // The byte is kept whole, not masked: 0x1F stays 0x1F in `keep` although it is drawn as colour
    // 15.
    keep[x] = v;
    out[x] = t.colors[v & 0x0F];
  }
}

#if defined(__x86_64__)
// Sixteen pixels at a time: each byte of the pixel is looked up in a
// 16-entry table by a byte shuffle, and the four byte planes interleaved.
__attribute__((target("ssse3"))) void ConvertSsse3(const std::uint8_t* in, std::uint8_t* keep,
                                                   std::uint32_t* out, int n, const PixelTable& t) {
  // These loads fault on an address that is not a multiple of 16, so they depend on the
  // alignas(16) of PixelTable::planes. The pixel buffers have no such rule and use unaligned loads
  // and stores.
  const __m128i p0 = _mm_load_si128(reinterpret_cast<const __m128i*>(t.planes[0]));
  const __m128i p1 = _mm_load_si128(reinterpret_cast<const __m128i*>(t.planes[1]));
  const __m128i p2 = _mm_load_si128(reinterpret_cast<const __m128i*>(t.planes[2]));
  const __m128i p3 = _mm_load_si128(reinterpret_cast<const __m128i*>(t.planes[3]));
  const __m128i low = _mm_set1_epi8(0x0F);
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(keep + x), bytes);
    // The byte shuffle gives zero for an index with its top bit set, so without the mask 0x83
    // would come out as pixel value 0 instead of colour 3.
    __m128i idx = _mm_and_si128(bytes, low);
    __m128i b0 = _mm_shuffle_epi8(p0, idx), b1 = _mm_shuffle_epi8(p1, idx);
    __m128i b2 = _mm_shuffle_epi8(p2, idx), b3 = _mm_shuffle_epi8(p3, idx);
    // First bytes 0 and 1 of each pixel are paired, and bytes 2 and 3; the 16-bit interleaves
    // below then join the pairs into whole pixels, stored as pixels 0-3, 4-7, 8-11 and 12-15.
    __m128i lo01 = _mm_unpacklo_epi8(b0, b1), hi01 = _mm_unpackhi_epi8(b0, b1);
    __m128i lo23 = _mm_unpacklo_epi8(b2, b3), hi23 = _mm_unpackhi_epi8(b2, b3);
    auto* o = reinterpret_cast<__m128i*>(out + x);
    _mm_storeu_si128(o, _mm_unpacklo_epi16(lo01, lo23));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(lo01, lo23));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(hi01, hi23));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(hi01, hi23));
  }
  // The last 0 to 15 pixels go one at a time, so nothing is read or written past n. With n = 37,
  // two blocks cover 32 pixels and 5 are left.
  ConvertPlain(in + x, keep + x, out + x, n - x, t);
}

// The same, thirty-two pixels at a time. The shuffles and interleaves work
// within each 16-byte half, so the halves' results are put back in order
// when stored.
__attribute__((target("avx2"))) void ConvertAvx2(const std::uint8_t* in, std::uint8_t* keep,
                                                 std::uint32_t* out, int n, const PixelTable& t) {
  // Each table in both halves (a lambda would not get this function's
  // instruction set).
  const __m256i p0 =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.planes[0])));
  const __m256i p1 =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.planes[1])));
  const __m256i p2 =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.planes[2])));
  const __m256i p3 =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.planes[3])));
  const __m256i low = _mm256_set1_epi8(0x0F);
  int x = 0;
  for (; x + 32 <= n; x += 32) {
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(keep + x), bytes);
    __m256i idx = _mm256_and_si256(bytes, low);
    __m256i b0 = _mm256_shuffle_epi8(p0, idx), b1 = _mm256_shuffle_epi8(p1, idx);
    __m256i b2 = _mm256_shuffle_epi8(p2, idx), b3 = _mm256_shuffle_epi8(p3, idx);
    __m256i lo01 = _mm256_unpacklo_epi8(b0, b1), hi01 = _mm256_unpackhi_epi8(b0, b1);
    __m256i lo23 = _mm256_unpacklo_epi8(b2, b3), hi23 = _mm256_unpackhi_epi8(b2, b3);
    // Pixels 0-3 and 16-19, 4-7 and 20-23, 8-11 and 24-27, 12-15 and 28-31.
    __m256i r0 = _mm256_unpacklo_epi16(lo01, lo23), r1 = _mm256_unpackhi_epi16(lo01, lo23);
    __m256i r2 = _mm256_unpacklo_epi16(hi01, hi23), r3 = _mm256_unpackhi_epi16(hi01, hi23);
    auto* o = reinterpret_cast<__m256i*>(out + x);
    // 0x20 joins the low halves of its two operands and 0x31 the high halves, so the four stores
    // hold pixels 0-7, 8-15, 16-23 and 24-31.
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(r0, r1, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(r2, r3, 0x20));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(r0, r1, 0x31));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(r2, r3, 0x31));
  }
  // Up to 31 pixels remain, and the narrower converters share them: n = 55 is done as 32, then 16,
  // then 7.
  ConvertSsse3(in + x, keep + x, out + x, n - x, t);
}
#endif

}  // namespace

// Takes the widest converter the processor can run. They give the same pixels and the same `keep`,
// so the choice changes only the speed, and a change to one must be made in the others.
void ConvertIndices(const std::uint8_t* in, std::uint8_t* keep, std::uint32_t* out, int n,
                    const PixelTable& t) {
#if defined(__x86_64__)
  // Asked of the processor on the first call. (__builtin_cpu_supports would
  // bring in libgcc's start-up probe of every feature, which costs every
  // start, in a terminal too, where no picture is converted.)
  static const bool ssse3 = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
  }();
  // AVX2 also needs the system to keep the wide registers (XCR0's SSE and
  // AVX state bits).
  static const bool avx2 = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // OSXSAVE has to be tested before xgetbv runs, because that instruction faults when the system
    // has not enabled it.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0 ||
        (ecx & bit_AVX) == 0)
      return false;
    unsigned xcr0_low = 0, xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    // Both bits are needed: a low word of 3 has the SSE state but not the AVX state, 3 & 6 gives
    // 2, and AVX2 is turned down.
    if ((xcr0_low & 6) != 6) return false;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0;
  }();
  if (avx2) return ConvertAvx2(in, keep, out, n, t);
  if (ssse3) return ConvertSsse3(in, keep, out, n, t);
#endif
  ConvertPlain(in, keep, out, n, t);
}

// Graphics mode goes straight from framebuffer to bytes through the screen's own palette; text
// mode is painted cell by cell into a packed picture first. Either way the result has width *
// height * 3 bytes, with no padding between rows.
std::vector<std::uint8_t> RenderScreen(const VideoMemory& video, int& width, int& height) {
  std::vector<std::uint8_t> rgb;
  if (video.mode == VideoMode::kGraphics640) {
    width = kGraphicsWidth;
    height = kGraphicsHeight;
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const RgbColor& c = video.palette[video.framebuffer[y][x] & 0x0F];
        rgb[i++] = c.r;
        rgb[i++] = c.g;
        rgb[i++] = c.b;
      }
    return rgb;
  }
  width = kTextColumns * kGlyphWidth;
  height = kTextRows * kGlyphHeight;
  // Painted as packed 0xRRGGBB, then split into bytes.
  std::uint32_t colors[16];
  // Text colours come from the default palette, so changes to video.palette show in graphics mode
  // only.
  for (int i = 0; i < 16; ++i)
    colors[i] = static_cast<std::uint32_t>(kDefaultPalette[i].r) << 16 |
                static_cast<std::uint32_t>(kDefaultPalette[i].g) << 8 | kDefaultPalette[i].b;
  std::vector<std::uint32_t> packed(static_cast<std::size_t>(width) * height);
  // Each cell starts at row * 16 * width + col * 8: with a width of 640, row 2, column 3 starts at
  // pixel 20504.
  for (int row = 0; row < kTextRows; ++row)
    for (int col = 0; col < kTextColumns; ++col)
      PaintTextCell(video.cells[row][col], colors, false, false,
                    packed.data() + (static_cast<std::size_t>(row) * kGlyphHeight * width +
                                     static_cast<std::size_t>(col) * kGlyphWidth),
                    width);
  rgb.resize(packed.size() * 3);
  std::size_t i = 0;
  for (std::uint32_t p : packed) {
    rgb[i++] = static_cast<std::uint8_t>(p >> 16);
    rgb[i++] = static_cast<std::uint8_t>(p >> 8);
    rgb[i++] = static_cast<std::uint8_t>(p);
  }
  return rgb;
}

// The low four bits of the attribute choose the foreground and bits 4 to 6 the background; bit 7
// does not affect the colours here. Attribute 0x9E gives foreground 14 on background 1. The caller
// makes sure that `out` has room for 16 rows `stride` pixels apart.
void PaintTextCell(TextCell cell, const std::uint32_t (&colors)[16], bool hide_glyph, bool cursor,
                   std::uint32_t* out, int stride) {
  // The VGA's underline cursor in a 16-line character cell.
  constexpr int kCursorFirstLine = 13, kCursorLastLine = 14;
  std::uint32_t fg = colors[cell.attr & 0x0F];
  std::uint32_t bg = colors[(cell.attr >> 4) & 0x07];
  for (int line = 0; line < kGlyphHeight; ++line, out += stride) {
    std::uint8_t bits = hide_glyph ? 0 : kGlyphs8x16[cell.ch][line];
    // Applied after `hide_glyph`, so the cursor still shows while a blinking character is hidden.
    if (cursor && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0xFF;
    for (int gx = 0; gx < kGlyphWidth; ++gx) out[gx] = (bits & (0x80 >> gx)) ? fg : bg;
  }
}

bool WriteScreenPng(const VideoMemory& video, const std::string& path, std::string* error) {
  std::string missing;
  // The library comes first, so no picture is rendered when it cannot be written, and PngLib's
  // pointers are set before they are called below.
  if (!LoadPng(&missing)) {
    if (error) *error = "cannot write " + path + ": " + missing;
    return false;
  }
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb = RenderScreen(video, width, height);
  png_image image;
  // libpng expects the structure zeroed apart from the fields the caller sets, and it checks the
  // version.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The stride counts row components, three for each RGB pixel, and must match the unpadded rows
  // of RenderScreen. No colour map is needed for this format.
  if (!PngLib.png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr)) {
    if (error) *error = std::string("cannot write ") + path + ": " + image.message;
    PngLib.png_image_free(&image);
    return false;
  }
  return true;
}

// Works out once which framebuffer pixels fall on each cell pixel, so that rendering only reads
// tables. Cell sizes below 1 are raised to 1, which also keeps the divisions valid.
FrameScaler::FrameScaler(int cell_w, int cell_h)
    : cell_w_(std::max(cell_w, 1)), cell_h_(std::max(cell_h, 1)) {
  for (int i = 0; i < cell_w_; ++i) {
    // When shrinking, neighbouring ranges meet without gaps: at cell width 4, pixel 1 covers tile
    // columns 2 and 3. When enlarging, a range can be empty and is raised to one column: at width
    // 16, pixels 0 and 1 both read column 0.
    int a = i * kTileWidth / cell_w_, b = (i + 1) * kTileWidth / cell_w_;
    x_first_.push_back(static_cast<std::uint8_t>(a));
    x_count_.push_back(static_cast<std::uint8_t>(std::max(b - a, 1)));
  }
  for (int r = 0; r < kTextRows; ++r) {
    // The height is taken for each row because 480 lines do not divide evenly by 25.
    int top = TileTop(r), n = TileTop(r + 1) - top;
    for (int j = 0; j < cell_h_; ++j) {
      int a = j * n / cell_h_, b = (j + 1) * n / cell_h_;
      // Unlike x_first_, this counts from the top of the screen, and rows up to 479 do not fit in
      // a byte.
      y_first_.push_back(static_cast<std::int16_t>(top + a));
      y_count_.push_back(static_cast<std::uint8_t>(std::max(b - a, 1)));
    }
  }
}

void FrameScaler::RenderIndices(const VideoMemory& video, int col0, int row0, int cols, int rows,
                                std::vector<std::uint8_t>& out) const {
  RenderIndices(video.framebuffer, col0, row0, cols, rows, out);
}

// The block must lie within the 80 x 25 cells, as nothing is clipped here. `out` is resized to
// exactly the block's pixels and overwritten.
void FrameScaler::RenderIndices(const Framebuffer& framebuffer, int col0, int row0, int cols,
                                int rows, std::vector<std::uint8_t>& out) const {
  const int width = cols * cell_w_;
  out.resize(static_cast<std::size_t>(width) * rows * cell_h_);
  std::uint8_t* at = out.data();
  const bool one_to_one_x = cell_w_ == kTileWidth;
  for (int r = row0; r < row0 + rows; ++r) {
    for (int j = 0; j < cell_h_; ++j) {
      // Matches the order in which the constructor filled the tables: cell_h_ entries for each
      // text row.
      std::size_t k = static_cast<std::size_t>(r) * cell_h_ + j;
      int y0 = y_first_[k], ny = y_count_[k];
      // At the tile's own width with one source row, each pixel has a single source, so a plain
      // copy gives what the search below would.
      if (one_to_one_x && ny == 1) {
        for (int x = 0; x < cols * kTileWidth; ++x)
          at[x] = framebuffer[y0][col0 * kTileWidth + x] & 0x0F;
        at += width;
        continue;
      }
      for (int c = col0; c < col0 + cols; ++c) {
        for (int i = 0; i < cell_w_; ++i) {
          int x0 = c * kTileWidth + x_first_[static_cast<std::size_t>(i)];
          int nx = x_count_[static_cast<std::size_t>(i)];
          std::uint8_t v = 0;
          // The first non-zero index in row order wins, not the commonest: rows 0 0 and 3 5 give
          // 3. The `v == 0` test ends the outer loop, since the break leaves only the inner one.
          for (int y = y0; y < y0 + ny && v == 0; ++y)
            for (int x = x0; x < x0 + nx; ++x)
              if ((v = framebuffer[y][x] & 0x0F) != 0) break;
          *at++ = v;
        }
      }
    }
  }
}

void FrameScaler::Render(const VideoMemory& video, int col0, int row0, int cols, int rows,
                         std::vector<std::uint8_t>& out) const {
  std::vector<std::uint8_t> indices;
  RenderIndices(video, col0, row0, cols, rows, indices);
  out.resize(indices.size() * 4);
  std::uint8_t* at = out.data();
  for (std::uint8_t i : indices) {
    // RenderIndices has already masked the indices to 0-15, so they fit the palette.
    const RgbColor& c = video.palette[i];
    *at++ = c.r;
    *at++ = c.g;
    *at++ = c.b;
    *at++ = 255;
  }
}
