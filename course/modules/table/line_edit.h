// A typed line that may open with a value: the editing rules shared by the
// table's and the graph's bottom bar and by the simulations' input boxes.
//
// A line that opens with a value shows it selected: the first character
// typed replaces it whole, while Backspace, Canc, Left/Right and Home/End
// end the selection and edit the value where the cursor stands. Enter
// accepts the line, Esc leaves everything as it was. No screen here: the
// callers draw the line from its state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// An extended key as LineEditKey takes it: 256 + its scan code (the same
// form as SimWaitKey's).
inline constexpr int kLineEditExtended = 256;

struct LineEdit {
  std::string text;        // code page 437
  std::size_t cursor = 0;  // 0 to text.size(): where a typed character goes
  bool selected = false;   // the whole text is selected
  std::size_t max_length = 0;
};

enum class LineEditResult { kGoOn, kAccept, kCancel };

// The line as it opens: `initial` (cut at max_length) selected, the
// cursor after it.
LineEdit LineEditOpen(std::string_view initial, std::size_t max_length);
// One key: a character code (0 to 255) or kLineEditExtended + scan code.
LineEditResult LineEditKey(LineEdit& line, int key);
// Reads one key from the console in that form (an extended key whole).
int LineEditReadKey();

// The line drawn from (x, y) in the 8 x 8 font over a ground of colour
// `ground` that the caller has drawn: the selection as dark text on light
// grey, else the text in `ink` with the cursor as a block of `ink` over the
// character it stands on.
void DrawLineEdit(int x, int y, const LineEdit& line, int ink, int ground);
