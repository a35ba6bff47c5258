/*
 * Turns raw data into what a graph prints, each result depending only on the arguments. NiceRange
 * gets its step from NiceStep and moves both ends outward to multiples of it, while FitLine
 * reports an impossible fit through ok instead of dividing by zero. SlopeUnit joins two units such
 * as TitleUnit extracts.
 */
#include "course/modules/plot/scale.h"

#include <cmath>

double NiceStep(double span, int divisions) {
  if (!(span > 0.0) || !std::isfinite(span) || divisions < 1) return 1.0;
  const double raw = span / divisions;
  // Splits raw into a power of ten and a factor from 1 up to 10: 0.14 gives 0.1 and 1.4, so the
  // step becomes 0.2.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / power;
  // A little slack, so that 0.2 / 1 (which reads 1.9999...) stays 2.
  double nice = f <= 1.000001 ? 1.0 : f <= 2.000001 ? 2.0 : f <= 5.000001 ? 5.0 : 10.0;
  return nice * power;
}

AxisRange NiceRange(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return {0.0, 1.0, NiceStep(1.0, 5)};
  if (hi < lo) std::swap(lo, hi);
  if (hi == lo) {
    const double d = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.5;
    lo -= d;
    hi += d;
  }
  const double step = NiceStep(hi - lo, 5);
  // 0.3 / 0.1 reads 2.999..., and without the slack floor would start the axis a whole step lower,
  // at 0.2.
  const double min = std::floor(lo / step + 1e-9) * step;
  const double max = std::ceil(hi / step - 1e-9) * step;
  return {min, max, step};
}

LineFit FitLine(const double* x, const double* y, int n) {
  if (n < 2) return {false, 0.0, 0.0};
  double mx = 0.0, my = 0.0;
  for (int i = 0; i < n; ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= n;
  my /= n;
  double sxx = 0.0, sxy = 0.0;
  for (int i = 0; i < n; ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  // Zero when all x are equal: a vertical line has no slope.
  if (!(sxx > 0.0)) return {false, 0.0, 0.0};
  const double slope = sxy / sxx;
  double intercept = my - slope * mx;
  // What is left of rounding in the data (a line through the origin gives
  // 1E-14 or so) is no intercept at all.
  if (std::fabs(intercept) <= 1e-9 * (std::fabs(my) + std::fabs(slope * mx))) intercept = 0.0;
  return {true, slope, intercept};
}

std::string TitleUnit(std::string_view title) {
  std::size_t open = title.find('[');
  // Searching from the opening bracket ignores an earlier "]", which would make the length below
  // wrong.
  std::size_t close = title.find(']', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || close == std::string_view::npos) return {};
  return std::string(title.substr(open + 1, close - open - 1));
}

std::string SlopeUnit(std::string_view y_unit, std::string_view x_unit) {
  if (x_unit.empty()) return std::string(y_unit);
  std::string x(x_unit);
  // A compound unit under the line goes in parentheses: "A/(V·s)".
  if (x.find_first_of("/\xFA ") != std::string::npos) x = "(" + x + ")";
  return (y_unit.empty() ? std::string("1") : std::string(y_unit)) + "/" + x;
}
