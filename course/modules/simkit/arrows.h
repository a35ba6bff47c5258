// Force and field arrows, one rule for every scene.
//
// An arrow's length grows with its magnitude, at every setting. The
// arrows of one scene share one scale, chosen from the magnitudes it
// draws: linear when the weakest still reaches `min_px` with the
// strongest at `max_px` (then the parallelogram of two forces closes on
// their resultant and a triangle of forces closes too), else logarithmic:
// the weakest `min_px`, the strongest `max_px`, the same length for each
// factor of ten in between, never shorter for a larger magnitude. A scene
// says which with a scale bar (SimArrowScaleBar).
//
// Drawing. SimArrow draws an arrow in screen coordinates of the present
// view port and notes where it went (in screen coordinates), with its
// magnitude, until the next SimClearScene: the tests of every scene read
// the notes (SimDrawnArrows) to check the rule and that nothing leaves
// the scene.
#pragma once

#include <string>
#include <string_view>

struct ArrowScale {
  bool logarithmic = false;
  double px_per_unit = 0.0;  // linear
  // Logarithmic: `reference` is drawn min_px long, each factor of ten
  // px_per_decade longer.
  double reference = 0.0;
  double px_per_decade = 0.0;
  double min_px = 0.0;
  double max_px = 0.0;
};

// The scale for these magnitudes (zeros and signs ignored; an empty or
// all-zero list gives a linear scale of nothing).
ArrowScale ChooseArrowScale(const double* magnitudes, int count, double min_px, double max_px);
// A fixed logarithmic scale, the same at every setting: `reference` drawn
// min_px long and px_per_decade more for each factor of ten, up to max_px
// (for a scene with one magnitude, whose growth shows only against a
// fixed scale).
ArrowScale FixedLogScale(double reference, double px_per_decade, double min_px, double max_px);
// The length in pixels of an arrow of this magnitude; 0 for none.
double ArrowLength_px(const ArrowScale& scale, double magnitude);
// The same scale with every length times `factor` (0 < factor <= 1), so
// that a scene short of room keeps its proportions.
ArrowScale ShrunkScale(const ArrowScale& scale, double factor);

// An arrow from (x, y) to (x + dx, y + dy), its head at the end.
void SimArrow(double x, double y, double dx, double dy, int color, double magnitude);

// The scale bar at (x, y), its text after it, in the 8 x 8 font, at most
// 214 pixels in all: a bar of a round magnitude ("|--| 2 N (lineare)") for
// a linear scale, at most 60 pixels; for a logarithmic one a bar of two
// intervals with a tick at each factor of ten ("log: x10 a tacca"), or of
// two where ten would take more than 40 pixels. `unit` as FormatQuantity
// takes it.
void SimArrowScaleBar(int x, int y, const ArrowScale& scale, std::string_view unit, int color);
// The text the bar writes after itself (CP437).
std::string ArrowScaleText(const ArrowScale& scale, std::string_view unit);
// The round magnitude of the linear bar and its length.
double ArrowBarMagnitude(const ArrowScale& scale);

struct DrawnArrow {
  double x1, y1, x2, y2;  // screen coordinates, tail and tip
  double magnitude;
  int color;
};
inline constexpr int kMaxDrawnArrows = 160;
int SimDrawnArrowCount();
const DrawnArrow& SimDrawnArrow(int i);
void SimForgetArrows();  // SimClearScene calls it
