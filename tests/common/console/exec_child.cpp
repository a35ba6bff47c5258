// A small child program for the program-execution tests: it draws a frame
// on the shared screen, waits for a key and writes it inside the frame; the
// key "!" makes it end with a run-time error instead.
#include "common/choice/presenter_choice.h"
#include "common/console/console.h"
#include "common/runtime/runtime.h"

int main() {
  CheckBreak = false;
  StartConsole();
  TextColor(12);
  GotoXY(1, 1);
  Write("\xC9\xCD\xCD\xBB");
  GotoXY(1, 2);
  Write("\xC8\xCD\xCD\xBC");
  char key = ReadKey();
  if (key == '!') RunError(100);
  GotoXY(2, 1);
  Write(key);
  GotoXY(1, 3);
  return 0;
}
