// The graph's arithmetic, apart from the screen: round-number scales, the
// least-squares line, and units read from the column titles.
#pragma once

#include <string>
#include <string_view>

// The round step (1, 2 or 5 times a power of ten) nearest above
// span / divisions; 1 for a span that is not a positive number.
double NiceStep(double span, int divisions);

struct AxisRange {
  double min, max, step;
};
// lo..hi widened to whole steps of NiceStep(hi - lo, 5); a range of one
// value is widened around it (around 0: -1 to 1).
AxisRange NiceRange(double lo, double hi);

struct LineFit {
  bool ok;  // false with fewer than two distinct x
  double slope, intercept;
};
// The least-squares line y = slope * x + intercept through n points.
LineFit FitLine(const double* x, const double* y, int n);

// The unit of a title "symbol [unit]" (code page 437), empty without one.
std::string TitleUnit(std::string_view title);
// The unit of a slope: y's unit over x's ("A/V"; "1/V" without y's unit).
std::string SlopeUnit(std::string_view y_unit, std::string_view x_unit);
