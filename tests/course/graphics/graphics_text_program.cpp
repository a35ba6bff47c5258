// A program for the terminal tests: the graphics screen of
// graphics_text_scene.h. A key changes the readout; a second key ends it.
#include "common/choice/presenter_choice.h"
#include "common/console/console.h"
#include "course/graphics/graphics.h"
#include "tests/course/graphics/graphics_text_scene.h"

int main() {
  StartConsole();
  CheckBreak = false;
  if (RegisterBGIdriver(&EgaVgaDriverProc) < 0 || RegisterBGIfont(&SmallFontProc) < 0) return 1;
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  if (driver < 0) return 1;
  DrawScene();
  ReadKey();
  DrawReadout(
      "q1 = 3.75 \xE6"
      "C");
  ReadKey();
  CloseGraph();
  return 0;
}
