// The page's program: the course's own main() (renamed for this build),
// then what the end of the program does on the desktop through its exit
// handlers, which the browser's module does not run: the screen given back
// (and the page saying that the course has ended).
#include "common/runtime/runtime.h"

int CourseMain();

int main() {
  Halt(CourseMain());
}
