// The arrows' one rule; see arrows.h.
#include "course/modules/simkit/arrows.h"

#include <algorithm>
#include <cmath>

#include "course/graphics/graphics.h"
#include "course/modules/simkit/kit.h"
#include "course/modules/simkit/readout.h"

namespace {

// Turns magnitudes into arrow lengths in pixels, draws the arrows and the bar that explains their
// scale. A scene gets an ArrowScale, chosen from its magnitudes or fixed, and asks ArrowLength_px
// for each length. SimArrow draws the vector it is given without applying any scale. It also notes
// the arrow in this array, which fills from index 0 until SimForgetArrows resets the count.
DrawnArrow drawn[kMaxDrawnArrows];
int drawn_count = 0;

}  // namespace

ArrowScale ChooseArrowScale(const double* magnitudes, int count, double min_px, double max_px) {
  double lo = 0, hi = 0;
  for (int i = 0; i < count; ++i) {
    const double m = std::fabs(magnitudes[i]);
    // Infinite and NaN values are skipped like zeros; lo stays 0 until the first accepted
    // magnitude, so 0 means unset.
    if (!(m > 0) || !std::isfinite(m)) continue;
    lo = lo > 0 ? std::min(lo, m) : m;
    hi = std::max(hi, m);
  }
  ArrowScale s;
  s.min_px = min_px;
  s.max_px = max_px;
  if (hi <= 0) return s;
  // With limits 12 and 60, magnitudes 2 and 10 give 2 * 60 / 10 = 12, so linear at 6 pixels per
  // unit; 1 and 10 give 6, so logarithmic at 48 pixels per decade.
  if (lo * max_px / hi >= min_px) {
    s.px_per_unit = max_px / hi;
    return s;
  }
  s.logarithmic = true;
  s.reference = lo;
  s.px_per_decade = (max_px - min_px) / std::log10(hi / lo);
  return s;
}

ArrowScale FixedLogScale(double reference, double px_per_decade, double min_px, double max_px) {
  ArrowScale s;
  s.logarithmic = true;
  s.reference = reference;
  s.px_per_decade = px_per_decade;
  s.min_px = min_px;
  s.max_px = max_px;
  return s;
}

double ArrowLength_px(const ArrowScale& s, double magnitude) {
  const double m = std::fabs(magnitude);
  if (!(m > 0) || !std::isfinite(m)) return 0.0;
  if (!s.logarithmic) return m * s.px_per_unit;
  const double px = s.min_px + s.px_per_decade * std::log10(m / s.reference);
  // Magnitudes below the reference still get min_px; the linear branch has no such limits.
  return std::clamp(px, s.min_px, s.max_px);
}

ArrowScale ShrunkScale(const ArrowScale& scale, double factor) {
  ArrowScale s = scale;
  // The reference is a magnitude, not a length, so it stays unscaled.
  s.px_per_unit *= factor;
  s.px_per_decade *= factor;
  s.min_px *= factor;
  s.max_px *= factor;
  return s;
}

void SimArrow(double x, double y, double dx, double dy, int color, double magnitude) {
  const double len = std::hypot(dx, dy);
  // Returning here also keeps the division by len away from zero.
  if (len < 1) return;
  const double ux = dx / len, uy = dy / len;
  auto round = [](double v) {
    return static_cast<int>(std::lround(std::clamp(v, -30000.0, 30000.0)));
  };
  const double tx = x + dx, ty = y + dy;
  SetColor(color);
  Line(round(x), round(y), round(tx), round(ty));
  const double head = std::min(7.0, len * 0.5);
  for (double side : {-1.0, 1.0}) {
    const double hx = tx - ux * head - uy * head * 0.5 * side;
    const double hy = ty - uy * head + ux * head * 0.5 * side;
    Line(round(tx), round(ty), round(hx), round(hy));
  }
  // Once the array is full, arrows are still drawn but no longer noted.
  if (drawn_count < kMaxDrawnArrows) {
    ViewPortType view;
    GetViewSettings(view);
    drawn[drawn_count++] = {x + view.x1, y + view.y1, tx + view.x1, ty + view.y1, magnitude, color};
  }
}

double ArrowBarMagnitude(const ArrowScale& s) {
  if (s.logarithmic || s.px_per_unit <= 0) return 0.0;
  // The largest 1, 2 or 5 times a power of ten that fits in 60 pixels.
  const double most = 60.0 / s.px_per_unit;
  // At 7 pixels per unit, most is about 8.57 and decade 1, so the bar stands for 5 units and is 35
  // pixels long.
  const double decade = std::pow(10.0, std::floor(std::log10(most)));
  for (double f : {5.0, 2.0, 1.0})
    if (f * decade <= most) return f * decade;
  return decade;
}

namespace {

// The factor between two ticks of a logarithmic bar: ten, or two where a
// factor of ten would take more than 40 pixels.
double TickFactor(const ArrowScale& s) {
  return s.px_per_decade > 40 ? 2.0 : 10.0;
}

}  // namespace

std::string ArrowScaleText(const ArrowScale& s, std::string_view unit) {
  if (s.logarithmic) return TickFactor(s) == 2.0 ? "log: x2 a tacca" : "log: x10 a tacca";
  const double bar = ArrowBarMagnitude(s);
  if (bar <= 0) return {};
  return FormatQuantity(bar, unit, {1, ReadoutForm::kPrefix}) + " (lineare)";
}

void SimArrowScaleBar(int x, int y, const ArrowScale& s, std::string_view unit, int color) {
  const std::string text = ArrowScaleText(s, unit);
  if (text.empty()) return;
  SetColor(color);
  int length = 0;
  if (s.logarithmic) {
    // Two intervals of the tick factor, at most 80 pixels.
    const double tick_px = s.px_per_decade * std::log10(TickFactor(s));
    length = static_cast<int>(std::lround(2 * tick_px));
    Line(x, y + 4, x + length, y + 4);
    for (int k = 0; k <= 2; ++k) {
      // Rounding from the exact position puts the last tick on the bar's end.
      const int tx = x + static_cast<int>(std::lround(k * tick_px));
      Line(tx, y + 1, tx, y + 7);
    }
  } else {
    length = static_cast<int>(std::lround(ArrowBarMagnitude(s) * s.px_per_unit));
    Line(x, y + 4, x + length, y + 4);
    Line(x, y + 1, x, y + 7);
    Line(x + length, y + 1, x + length, y + 7);
  }
  SimText(x + length + 6, y, color, text);
}

int SimDrawnArrowCount() {
  return drawn_count;
}

const DrawnArrow& SimDrawnArrow(int i) {
  // The clamp guards the array's bounds, not drawn_count, so callers must stay below
  // SimDrawnArrowCount to read current notes.
  return drawn[std::clamp(i, 0, kMaxDrawnArrows - 1)];
}

void SimForgetArrows() {
  drawn_count = 0;
}
