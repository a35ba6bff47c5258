// The course program: the hypertext reader of the course on electricity,
// its simulations and the final quiz.
#include "common/runtime/program_folder.h"
#include "course/shell/startup.h"

int main() {
  // Started from another folder, the course works from its own, where its
  // overlay, its text and its two child programs lie.
  EnterProgramFolder({"Testo.ovr", "testo2.txt"});
  RunCourse();
  return 0;
}
