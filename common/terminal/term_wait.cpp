/*
 * Converts the time left into a bounded poll() timeout.
 */
#include "common/terminal/term_wait.h"

#include <climits>

int WaitMsFor(std::chrono::steady_clock::duration left) {
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  // A capped wait ends early, so callers recheck their deadline.
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}
