// The graph screen of a simulation section: the points of two table
// columns and up to four functions of X, on axes with round-number scales.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/types/short_string.h"

inline constexpr int kGraphFunctions = 4;

enum class GraphCurveKind : std::uint8_t { kNone, kFormula, kFitLine };

struct GraphCurve {
  GraphCurveKind kind = GraphCurveKind::kNone;
  ShortString<40> text;        // as typed
  ShortString<40> translated;  // over X1, from TranslateFormula
};

// What the student set on the graph of one section, kept for the run.
struct GraphSettings {
  bool automatic = true;  // the window follows the data
  double x_min = 0, x_max = 10, y_min = 0, y_max = 10;
  int x_column = 0, y_column = 1;
  GraphCurve curves[kGraphFunctions];
};

// The settings of the shown section (set up from its default columns on
// the first visit of the run).
GraphSettings& CurrentGraphSettings();

struct PlotWindow {
  double x_min, x_max, y_min, y_max;
};
// The window drawn: the one the student set, or one around the points.
PlotWindow CurrentPlotWindow();

// The whole graph in the panel: grid, axes with their numbers and titles,
// the curves, the points and the legend.
void DrawGraph();

// A curve added from what the student typed: a formula in X, or R for the
// least-squares line. False when refused, with the reason in GraphMessage().
bool AddGraphCurve(std::string_view cp437);
void ClearGraphCurves();
std::string_view GraphMessage();

// The value of a formula curve at x (the evaluator reads X from X1, which
// is the record of D3: that record is given back afterwards). False where
// the function is undefined.
bool GraphCurveValue(const GraphCurve& curve, double x, double& y);

// The plot area on the screen.
inline constexpr int kPlotLeft = 96, kPlotRight = 612, kPlotTop = 48, kPlotBottom = 336;
// The colours of curves 1 to 4 and of the points.
inline constexpr int kCurveColors[kGraphFunctions] = {10, 11, 13, 12};
inline constexpr int kPointColor = 14;
