// Builds the two fonts of the graphics library as a C++ source file.
//
// Usage: graphfonts CP865.psf.gz LATIN1.psf.gz FUTURAL.jhf GREEKS.jhf OUTPUT.cpp
//
// The 8 x 8 bitmap font comes from two console fonts of one design (PSF 1
// or 2, gzip-compressed, 8 x 8 glyphs). CP865 holds its glyphs in code page
// 865 order; that code page equals code page 437 except at the three codes
// kCp865Differs, whose characters are looked up in the Unicode table of
// LATIN1 instead. Code 0 is blank. A character found in neither stops the
// build. The epsilon is drawn here (see BuildBitmapFont). (Debian's console-setup fonts were not
// taken: their glyphs for the Greek letters of code page 437 are wrong.)
//
// The small stroked font: the printable ASCII characters come from a
// Hershey font in James Hurt's format (FUTURAL, the simplex Roman one, whose
// glyphs stand in ASCII order from the blank on), the Greek letters of code
// page 437 from the simplex Greek one (GREEKS, looked up by Hershey glyph
// number), the accented Latin letters are built from their base letter and
// an accent drawn here, and a few signs (degree, superscript two, middle
// dot) are drawn here as well. Every other code is left out of the font.
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/types/cp437.h"

namespace {

using Glyph8 = std::array<std::uint8_t, 8>;

constexpr std::uint8_t kCp865Differs[] = {0x9B, 0x9D, 0xAF};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "graphfonts: " << message << "\n";
  std::exit(1);
}

std::vector<std::uint8_t> ReadGzip(const std::string& path) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) Fail("cannot read " + path);
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[65536];
  int n;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
  bool bad = n < 0;
  gzclose(in);
  if (bad) Fail("cannot decompress " + path);
  return data;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// An 8 x 8 console font: its glyphs, and for each Unicode character the
// glyph that the font's table assigns to it (the first one, when several do).
struct ConsoleFont {
  std::vector<Glyph8> glyphs;
  std::map<char32_t, std::size_t> by_char;
};

ConsoleFont ReadConsoleFont(const std::string& path) {
  std::vector<std::uint8_t> d = ReadGzip(path);
  ConsoleFont font;
  std::size_t glyph_count, header, bytes_per_glyph, height, width;
  bool has_table;
  bool psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    glyph_count = (d[2] & 0x01) ? 512 : 256;
    has_table = (d[2] & 0x06) != 0;
    height = d[3];
    width = 8;
    header = 4;
    bytes_per_glyph = height;
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572) {
    psf2 = true;
    header = Le32(d, 8);
    has_table = (Le32(d, 12) & 1) != 0;
    glyph_count = Le32(d, 16);
    bytes_per_glyph = Le32(d, 20);
    height = Le32(d, 24);
    width = Le32(d, 28);
  } else {
    Fail(path + " is not a PSF console font");
  }
  if (width != 8 || height != 8 || bytes_per_glyph != 8) Fail(path + " is not an 8 x 8 font");
  std::size_t table = header + glyph_count * bytes_per_glyph;
  if (d.size() < table) Fail(path + " is truncated");
  for (std::size_t g = 0; g < glyph_count; ++g) {
    Glyph8 glyph;
    for (int row = 0; row < 8; ++row) glyph[row] = d[header + g * 8 + row];
    font.glyphs.push_back(glyph);
  }
  if (!has_table) return font;
  std::size_t at = table;
  for (std::size_t g = 0; g < glyph_count && at < d.size(); ++g) {
    bool in_sequence = false;
    if (psf2) {
      // UTF-8 characters, 0xFE before each sequence, 0xFF at the glyph's end.
      while (at < d.size() && d[at] != 0xFF) {
        if (d[at] == 0xFE) {
          in_sequence = true;
          ++at;
          continue;
        }
        std::size_t pos = 0;
        char32_t ch;
        std::string_view rest(reinterpret_cast<const char*>(d.data()) + at, d.size() - at);
        if (!DecodeUtf8(rest, pos, ch)) Fail(path + ": bad Unicode table");
        at += pos;
        if (!in_sequence) font.by_char.emplace(ch, g);
      }
      ++at;
    } else {
      // 16-bit characters, 0xFFFE before each sequence, 0xFFFF at the end.
      while (at + 1 < d.size()) {
        std::uint16_t u = static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) {
          in_sequence = true;
          continue;
        }
        if (!in_sequence) font.by_char.emplace(u, g);
      }
    }
  }
  return font;
}

std::array<Glyph8, 256> BuildBitmapFont(const ConsoleFont& cp865, const ConsoleFont& latin1) {
  std::array<Glyph8, 256> out{};
  if (cp865.glyphs.size() < 256) Fail("the code page 865 font has fewer than 256 glyphs");
  for (int code = 1; code < 256; ++code) {
    bool differs = false;
    for (std::uint8_t c : kCp865Differs) differs |= c == code;
    if (!differs) {
      out[code] = cp865.glyphs[code];
      continue;
    }
    auto it = latin1.by_char.find(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    if (it == latin1.by_char.end()) Fail("no 8 x 8 glyph for code " + std::to_string(code));
    out[code] = latin1.glyphs[it->second];
  }
  // The console font's epsilon (code 238) is a capital-sized one with a
  // bar across, which reads as the euro sign: ours is a small lunate one,
  // as the course's formulas write it (e0, er).
  out[0xEE] = {0x00, 0x00, 0x3C, 0x60, 0x38, 0x60, 0x3C, 0x00};
  return out;
}

// A stroked glyph in Hershey coordinates: x from the glyph's left edge,
// y downwards from the baseline.
struct Point {
  int x, y;
  bool draw;
};
struct Stroked {
  std::vector<Point> points;
  int width = 0;
};

// The Hershey glyphs of one file, in file order, with their glyph numbers.
struct HersheyFont {
  std::vector<Stroked> glyphs;
  std::vector<int> numbers;
};

// Hershey coordinates are letters counted from 'R'; the baseline is at 9.
// Measured from the baseline, the capitals reach up to -21 and the small
// letters without ascenders to -14.
constexpr int kHersheyBaseline = 9;
constexpr int kCapHeight = -21;
constexpr int kXHeight = -14;

HersheyFont ReadHershey(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  HersheyFont font;
  std::string line, record;
  auto finish = [&](const std::string& r) {
    if (r.size() < 10) Fail(path + ": short glyph record");
    int number = 0;
    std::string num = r.substr(0, 5);
    for (char c : num) number = c >= '0' && c <= '9' ? number * 10 + (c - '0') : number;
    int vertices = std::stoi(r.substr(5, 3));
    std::string pairs = r.substr(8);
    if (static_cast<int>(pairs.size()) < vertices * 2) Fail(path + ": truncated glyph");
    Stroked g;
    int left = pairs[0] - 'R';
    int right = pairs[1] - 'R';
    g.width = right - left;
    bool pen_up = true;
    for (int v = 1; v < vertices; ++v) {
      char cx = pairs[v * 2], cy = pairs[v * 2 + 1];
      if (cx == ' ' && cy == 'R') {
        pen_up = true;
        continue;
      }
      g.points.push_back({cx - 'R' - left, cy - 'R' - kHersheyBaseline, !pen_up});
      pen_up = false;
    }
    font.glyphs.push_back(g);
    font.numbers.push_back(number);
  };
  // A record may run over several lines; a new one starts with its number
  // field, whose vertex count tells how long it is.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    record += line;
    int vertices = std::stoi(record.substr(5, 3));
    if (static_cast<int>(record.size()) >= 8 + vertices * 2) {
      finish(record);
      record.clear();
    }
  }
  if (!record.empty()) Fail(path + ": truncated last glyph");
  return font;
}

// The accents that the Latin letters of code page 437 carry.
enum class Mark { kGrave, kAcute, kCircumflex, kDiaeresis, kRing, kTilde, kCedilla };

struct Composite {
  char32_t ch;
  char base;
  Mark mark;
};

constexpr Composite kComposites[] = {
    {U'à', 'a', Mark::kGrave},      {U'á', 'a', Mark::kAcute},      {U'â', 'a', Mark::kCircumflex},
    {U'ä', 'a', Mark::kDiaeresis},  {U'å', 'a', Mark::kRing},       {U'è', 'e', Mark::kGrave},
    {U'é', 'e', Mark::kAcute},      {U'ê', 'e', Mark::kCircumflex}, {U'ë', 'e', Mark::kDiaeresis},
    {U'ì', 'i', Mark::kGrave},      {U'í', 'i', Mark::kAcute},      {U'î', 'i', Mark::kCircumflex},
    {U'ï', 'i', Mark::kDiaeresis},  {U'ò', 'o', Mark::kGrave},      {U'ó', 'o', Mark::kAcute},
    {U'ô', 'o', Mark::kCircumflex}, {U'ö', 'o', Mark::kDiaeresis},  {U'ù', 'u', Mark::kGrave},
    {U'ú', 'u', Mark::kAcute},      {U'û', 'u', Mark::kCircumflex}, {U'ü', 'u', Mark::kDiaeresis},
    {U'ÿ', 'y', Mark::kDiaeresis},  {U'ñ', 'n', Mark::kTilde},      {U'ç', 'c', Mark::kCedilla},
    {U'Ä', 'A', Mark::kDiaeresis},  {U'Å', 'A', Mark::kRing},       {U'É', 'E', Mark::kAcute},
    {U'Ö', 'O', Mark::kDiaeresis},  {U'Ü', 'U', Mark::kDiaeresis},  {U'Ñ', 'N', Mark::kTilde},
    {U'Ç', 'C', Mark::kCedilla},
};

void AddPolyline(Stroked& g, std::initializer_list<std::pair<int, int>> pts) {
  bool first = true;
  for (auto [x, y] : pts) {
    g.points.push_back({x, y, !first});
    first = false;
  }
}

// A dot as the Hershey fonts draw it: a diamond one unit across.
void AddDot(Stroked& g, int x, int y) {
  AddPolyline(g, {{x, y - 1}, {x - 1, y}, {x, y + 1}, {x + 1, y}, {x, y - 1}});
}

void AddRing(Stroked& g, int cx, int cy, int r) {
  bool first = true;
  for (int i = 0; i <= 8; ++i) {
    double a = i * M_PI / 4;
    g.points.push_back({cx + static_cast<int>(std::lround(r * std::cos(a))),
                        cy - static_cast<int>(std::lround(r * std::sin(a))), !first});
    first = false;
  }
}

// Adds an accent over (or, for the cedilla, under) the letter, centred on
// x; `low` is the lowest row that an accent above the letter may use.
void AddMark(Stroked& g, Mark mark, int x, int low) {
  int b = low;
  switch (mark) {
    case Mark::kGrave:
      AddPolyline(g, {{x - 2, b - 4}, {x + 1, b - 1}});
      break;
    case Mark::kAcute:
      AddPolyline(g, {{x + 2, b - 4}, {x - 1, b - 1}});
      break;
    case Mark::kCircumflex:
      AddPolyline(g, {{x - 3, b - 1}, {x, b - 4}, {x + 3, b - 1}});
      break;
    case Mark::kDiaeresis:
      AddDot(g, x - 3, b - 2);
      AddDot(g, x + 3, b - 2);
      break;
    case Mark::kRing:
      AddRing(g, x, b - 2, 2);
      break;
    case Mark::kTilde:
      AddPolyline(g, {{x - 4, b - 1}, {x - 2, b - 3}, {x + 2, b - 1}, {x + 4, b - 3}});
      break;
    case Mark::kCedilla:
      AddPolyline(g, {{x, 0}, {x, 2}, {x + 2, 3}, {x + 1, 5}, {x - 1, 5}});
      break;
  }
}

// The horizontal middle of a glyph's drawing.
int CentreX(const Stroked& g) {
  int lo = 1000, hi = -1000;
  for (const Point& p : g.points) {
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
  }
  return lo <= hi ? (lo + hi) / 2 : g.width / 2;
}

Stroked Compose(const Stroked& base, char base_char, Mark mark) {
  Stroked g;
  g.width = base.width;
  // The i loses its dot under an accent: strokes wholly above the x-height
  // are left out.
  std::vector<Point> stroke;
  auto flush = [&] {
    bool above = !stroke.empty();
    for (const Point& p : stroke) above &= p.y < kXHeight;
    if (!(base_char == 'i' && above)) g.points.insert(g.points.end(), stroke.begin(), stroke.end());
    stroke.clear();
  };
  for (const Point& p : base.points) {
    if (!p.draw) flush();
    stroke.push_back(p);
  }
  flush();
  bool capital = base_char >= 'A' && base_char <= 'Z';
  AddMark(g, mark, CentreX(base), capital ? kCapHeight - 2 : kXHeight - 2);
  return g;
}

// The Hershey glyph numbers of the simplex Greek letters, alpha to omega,
// capitals from 527 and small letters from 627, in the alphabet's order.
std::optional<int> GreekGlyphNumber(char32_t ch) {
  if (ch == U'µ') ch = U'μ';
  if (ch == U'ß') ch = U'β';  // code page 437 draws its sharp s as a beta
  if (ch >= 0x0391 && ch <= 0x03A9 && ch != 0x03A2) {
    return 527 + static_cast<int>(ch - 0x0391) - (ch > 0x03A2 ? 1 : 0);
  }
  if (ch >= 0x03B1 && ch <= 0x03C9 && ch != 0x03C2) {
    return 627 + static_cast<int>(ch - 0x03B1) - (ch > 0x03C2 ? 1 : 0);
  }
  return std::nullopt;
}

std::array<Stroked, 256> BuildStrokedFont(const HersheyFont& roman, const HersheyFont& greek) {
  std::array<Stroked, 256> out{};
  if (roman.glyphs.size() < 95) Fail("the Roman Hershey font lacks printable ASCII glyphs");
  auto ascii = [&](char c) -> const Stroked& {
    return roman.glyphs[static_cast<unsigned char>(c) - 32];
  };
  std::map<int, const Stroked*> greek_by_number;
  for (std::size_t i = 0; i < greek.glyphs.size(); ++i)
    greek_by_number.emplace(greek.numbers[i], &greek.glyphs[i]);
  for (int code = 32; code < 256; ++code) {
    char32_t ch = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    if (ch >= 0x20 && ch < 0x7F) {
      out[code] = ascii(static_cast<char>(ch));
      continue;
    }
    if (ch == 0x00A0) {
      out[code] = ascii(' ');
      continue;
    }
    if (auto number = GreekGlyphNumber(ch)) {
      auto it = greek_by_number.find(*number);
      if (it == greek_by_number.end())
        Fail("the Greek Hershey font lacks glyph " + std::to_string(*number));
      out[code] = *it->second;
      continue;
    }
    for (const Composite& c : kComposites) {
      if (c.ch == ch) out[code] = Compose(ascii(c.base), c.base, c.mark);
    }
    Stroked& g = out[code];
    if (ch == U'°') {
      g.width = 10;
      AddRing(g, 5, -18, 3);
    } else if (ch == U'·') {
      g.width = 8;
      AddDot(g, 4, -7);
    } else if (ch == U'²') {
      // A half-size two, raised to the top of the capitals.
      const Stroked& two = ascii('2');
      g.width = two.width / 2 + 2;
      for (const Point& p : two.points) g.points.push_back({p.x / 2 + 1, p.y / 2 - 10, p.draw});
    }
  }
  return out;
}

std::string Hex(std::uint8_t v) {
  static const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[v >> 4] + digits[v & 15];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: graphfonts CP865.psf.gz LATIN1.psf.gz FUTURAL.jhf GREEKS.jhf OUTPUT.cpp\n";
    return 2;
  }
  std::array<Glyph8, 256> bitmap =
      BuildBitmapFont(ReadConsoleFont(argv[1]), ReadConsoleFont(argv[2]));
  std::array<Stroked, 256> stroked = BuildStrokedFont(ReadHershey(argv[3]), ReadHershey(argv[4]));

  std::ostringstream out;
  out << "// Generated by graphfonts from Debian's console fonts and Hershey font data; do not "
         "edit.\n"
         "//\n"
         "// The Hershey Fonts were originally created by Dr. A. V. Hershey while working\n"
         "// at the U. S. National Bureau of Standards. The format of the Font data in this\n"
         "// distribution was originally created by James Hurt, Cognition, Inc., 900\n"
         "// Technology Park Drive, Billerica, MA 01821 (mit-eddie!ci-dandelion!hurt).\n"
         "#include \"course/graphics/graphics_fonts.h\"\n\n"
         "const std::uint8_t kGlyphs8x8[256][8] = {\n";
  for (int code = 0; code < 256; ++code) {
    out << "    {";
    for (int row = 0; row < 8; ++row) out << Hex(bitmap[code][row]) << (row < 7 ? "," : "");
    out << "},\n";
  }
  out << "};\n\nconst StrokePoint kLittPoints[] = {\n";
  std::vector<std::array<int, 3>> index(256);
  int total = 0;
  for (int code = 0; code < 256; ++code) {
    const Stroked& g = stroked[code];
    index[code] = {total, static_cast<int>(g.points.size()), g.width};
    if (g.width < 0 || g.width > 255) Fail("glyph " + std::to_string(code) + " is too wide");
    for (const Point& p : g.points) {
      if (p.x < -128 || p.x > 127 || p.y < -128 || p.y > 127) Fail("glyph point out of range");
      out << "    {" << p.x << "," << p.y << "," << (p.draw ? 1 : 0) << "},\n";
    }
    total += static_cast<int>(g.points.size());
  }
  if (total == 0 || total > 65535) Fail("unexpected number of stroke points");
  out << "};\n\nconst StrokeGlyph kLittGlyphs[256] = {\n";
  for (int code = 0; code < 256; ++code) {
    out << "    {" << index[code][0] << "," << index[code][1] << "," << index[code][2] << "},\n";
  }
  out << "};\n";

  std::ofstream file(argv[5]);
  file << out.str();
  return file ? 0 : 1;
}
