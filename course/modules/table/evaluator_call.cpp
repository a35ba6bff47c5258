/*
 * Points the evaluator's global state at a new formula, so one formula is read at a time.
 */
#include "course/modules/table/evaluator_call.h"

#include "course/formula/cells.h"
#include "course/formula/tokenizer.h"

void SetUpEvaluator(std::string_view formula, bool no_cell_check) {
  Formula.Assign(formula);
  Formula.Append("$");
  FormulaPos = 1;
  ErrorFlag = false;
  NoCellCheck = no_cell_check;
  NoRowCheck = false;
}
