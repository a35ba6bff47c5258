// Test.exe: the final quiz of the course, run on its own or as the child of
// the course program. It reads no command line, no file and no environment.
#include "common/runtime/runtime.h"
#include "quiz/quiz.h"

int main() {
  QuizProgram();
  Halt(0);
}
