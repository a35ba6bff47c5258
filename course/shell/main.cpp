// The course program: the hypertext reader of the course on electricity,
// its simulations and the final quiz.
#include "course/shell/startup.h"

int main() {
  RunCourse();
  return 0;
}
