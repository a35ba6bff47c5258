// Choosing the presenter in the browser: the canvas for a program of its
// own, its parent's screen for a child program run in the same module.
#include "common/choice/presenter_choice.h"
#include "common/console/console.h"
#include "common/console/exec.h"
#include "common/runtime/runtime.h"
#include "web/canvas_presenter.h"

std::unique_ptr<Presenter> ChooseOwnPresenter() {
  return MakeCanvasPresenter();
}

void StartConsole(std::unique_ptr<Presenter> own) {
  if (auto child = MakeChildPresenter()) {
    InitConsole(std::move(child), true);
  } else {
    InitConsole(own ? std::move(own) : ChooseOwnPresenter());
  }
  SetScreenRestorer([] { DoneConsole(); });
}
