// The parent program of the program-execution test in a real terminal: it
// writes a line, tries a missing program, runs the child on the shared
// screen, then writes another line under what the child left and waits.
#include "common/choice/presenter_choice.h"
#include "common/console/console.h"
#include "common/console/exec.h"

int main() {
  CheckBreak = false;
  StartConsole();
  GotoXY(1, 5);
  Write("PARENT");
  ExecProgram("Missing.exe", " ");
  SwapVectors();
  ExecProgram("Child.exe", " ");
  SwapVectors();
  GotoXY(1, 6);
  Write("BACK");
  ReadKey();
  return 0;
}
