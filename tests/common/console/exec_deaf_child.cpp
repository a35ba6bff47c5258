// A child program that no longer reads keys, for the program-execution
// tests: it draws "SORDO" on the shared screen and has it shown, closes its
// end of the doorbell and waits without end. With DEAF_CHILD_IGNORES_TERM set it also
// ignores being asked to end, and the hangup of its terminal.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "common/choice/presenter_choice.h"
#include "common/console/console.h"

int main() {
  CheckBreak = false;
  StartConsole();
  GotoXY(1, 1);
  Write("SORDO");
  Delay(50);  // what it wrote is shown (the parent is told)
  ::close(4);
  if (std::getenv("DEAF_CHILD_IGNORES_TERM") != nullptr) {
    ::signal(SIGTERM, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
  }
  for (;;) ::pause();
}
