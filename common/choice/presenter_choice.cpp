// Choosing the presenter. See presenter_choice.h.
#include "common/choice/presenter_choice.h"

#include "common/console/console.h"
#include "common/console/exec.h"
#include "common/runtime/runtime.h"
#include "common/terminal/terminal_presenter.h"
#include "common/window/window_presenter.h"

// Tries presenters in turn, a null result passing the choice on; when even the last is null,
// InitConsole prints a message and exits.
std::unique_ptr<Presenter> ChooseOwnPresenter() {
  if (auto window = MakeWindowPresenter()) return window;
  return MakeTerminalPresenter();
}

void StartConsole(std::unique_ptr<Presenter> own) {
  if (auto child = MakeChildPresenter()) {
    InitConsole(std::move(child), true);
  } else {
    InitConsole(own ? std::move(own) : ChooseOwnPresenter());
  }
  // Must follow InitConsole, which sets a restorer of its own that calls just DoneConsole.
  SetScreenRestorer([] {
    EndRunningChild();
    DoneConsole();
  });
}
