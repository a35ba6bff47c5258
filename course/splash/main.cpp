// Kelvatro.exe, the splash program: the course's animated title in
// graphics mode, a few seconds or until a key. Started by the course on the
// shared screen, or on its own; it always ends in text mode with exit code 0.
#include "common/choice/presenter_choice.h"
#include "common/console/console.h"
#include "course/graphics/graphics.h"
#include "course/splash/splash.h"

int main() {
  StartConsole();
  CheckBreak = false;
  if (RegisterBGIdriver(&EgaVgaDriverProc) < 0 || RegisterBGIfont(&SmallFontProc) < 0) return 0;
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  if (driver < 0) return 0;
  RunSplash();
  CloseGraph();
  return 0;
}
