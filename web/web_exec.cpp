// Program execution in the browser, where no second process can be
// started. The programs the course starts (the splash and the final quiz)
// are linked into the same module, each with its own main() under another
// name, and ExecProgram runs the one named right here, on the same screen:
// the child's console is a fresh one on the parent's presenter, the
// parent's own is set aside meanwhile, and the keys typed ahead stay in the
// shared keyboard for whichever program reads next. The child's end (its
// main() returning, Halt, a run-time error) comes back here as the end of
// the call, and the parent takes its console back, its window and colours
// as they were, with the screen as the child left it.
#include <cstdlib>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/console/exec.h"
#include "common/runtime/runtime.h"

// The main() of Kelvatro.exe and of Test.exe, renamed for this build.
int KelvatroMain();
int QuizMain();

namespace {

struct LinkedProgram {
  std::string_view name;
  int (*main)();
};

constexpr LinkedProgram kPrograms[] = {
    {"Kelvatro.exe", &KelvatroMain},
    {"Test.exe", &QuizMain},
};

// How a child program run here ends: exit() inside it throws this.
struct ProgramEnd {
  int exit_code;
};

// The presenters of the programs waiting for their child, innermost last.
std::vector<Presenter*>& Parents() {
  static std::vector<Presenter*> parents;
  return parents;
}

// A child's presenter: the parent's screen and keyboard, which the parent
// keeps when the child closes its console.
class ChildPresenter : public Presenter {
 public:
  explicit ChildPresenter(Presenter& parent) : parent_(parent) {}
  void Present(const VideoMemory& video) override { parent_.Present(video); }
  void WaitKeys(int timeout_ms, KeyQueue& keys) override { parent_.WaitKeys(timeout_ms, keys); }
  void Delay(int delay_ms, KeyQueue& keys) override { parent_.Delay(delay_ms, keys); }
  void Close() override {}

 private:
  Presenter& parent_;
};

}  // namespace

// Every exit() of the module passes here (the link wraps it): inside a
// child program it ends that program only.
extern "C" [[noreturn]] void __real_exit(int code);
extern "C" [[noreturn]] void __wrap_exit(int code) {
  if (!Parents().empty()) throw ProgramEnd{code};
  __real_exit(code);
}

void SwapVectors() {}

void EndRunningChild() {}

void SignalRunningChild() {}

void ExecProgram(std::string_view name, std::string_view /*command_line*/) {
  if (name.empty() || name.find('/') != std::string_view::npos) return;
  Presenter* parent = CurrentPresenter();
  if (parent == nullptr) return;
  for (const LinkedProgram& program : kPrograms) {
    if (program.name != name) continue;
    SetConsoleAside();
    Parents().push_back(parent);
    try {
      program.main();
    } catch (const ProgramEnd&) {
    }
    Parents().pop_back();
    TakeConsoleBack();
    // The child's console set its own way of giving the screen back.
    SetScreenRestorer([] { DoneConsole(); });
    parent->Retake();
    return;
  }
}

std::unique_ptr<Presenter> MakeChildPresenter() {
  if (Parents().empty()) return nullptr;
  return std::make_unique<ChildPresenter>(*Parents().back());
}
