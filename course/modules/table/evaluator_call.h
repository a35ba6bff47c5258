// How the table and graph screens hand a formula to the evaluator.
#pragma once

#include <string_view>

// The evaluator set up to read `formula` (in its own form, at most 39
// characters) from its start, as all its callers set it up: the text and
// the end mark "$" in Formula, FormulaPos 1, ErrorFlag cleared, NoRowCheck
// off, and NoCellCheck as asked: off for the sheet's formulas (a cell
// outside the table is refused), on for a function of the graph, whose X
// is the cell X1. The next NextToken() or Evaluate() reads the formula;
// ErrorFlag, ErrorCode and ErrorText then tell what went wrong. The cells
// and the other switches are left as they are.
void SetUpEvaluator(std::string_view formula, bool no_cell_check);
