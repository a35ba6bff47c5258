// The course program's start-up, in the order the PC program did it, and
// the main-menu loop: "1" reads the course text, "3" runs the final quiz as
// a child program on the same screen, "0" leaves. The whole screen is
// cleared after every pass.
#include "course/shell/startup.h"

#include "common/choice/presenter_choice.h"
#include "common/console/console.h"
#include "common/console/exec.h"
#include "common/runtime/runtime.h"
#include "course/graphics/graphics.h"
#include "course/modules/entries.h"
#include "course/shell/overlay.h"
#include "course/shell/reader.h"

char MenuChoice = ' ';

namespace {

constexpr int kOverlayBufferSize = 50000;
constexpr int kLoadingDelay_ms = 2000;
constexpr std::uint8_t kReaderAttr = 11;  // light cyan on black

// A child program, with the run time's vectors handed back around it.
void RunChild(std::string_view name) {
  SwapVectors();
  ExecProgram(name, " ");
  SwapVectors();
}

}  // namespace

void RunCourse(std::unique_ptr<Presenter> presenter) {
  if (presenter)
    InitConsole(std::move(presenter));
  else
    StartConsole();
  CheckBreak = false;
  ClrScr();

  StartupFlag0 = 0;
  StartupFlag1 = 1;

  OvrInit("Testo.ovr");
  OvrInitEMS();
  OvrSetBuf(kOverlayBufferSize);

  if (RegisterBGIdriver(&EgaVgaDriverProc) < 0) Halt(0);
  if (RegisterBGIfont(&SmallFontProc) < 0) Halt(0);

  // In the colours found on the screen at the start.
  GotoXY(30, 10);
  WriteLn("LOADING...");
  Delay(kLoadingDelay_ms);
  RunChild("Kelvatro.exe");

  ShowOpening();
  TextAttr = kReaderAttr;
  InitReaderState();

  do {
    Reader.SectionMode = false;
    MainMenu(MenuChoice);
    if (MenuChoice == '1') {
      RunReader();
    } else if (MenuChoice == '3') {
      RunChild("Test.exe");
    }
    Window(1, 1, 80, 25);
    ClrScr();
  } while (MenuChoice != '0');
}
