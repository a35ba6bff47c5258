/*
 * Turns error codes into an orderly exit. RunError and IOCheck pass their own return address to
 * RunErrorAt, which stores the message before the restorer runs, so that the restorer can show or
 * print it. The message, the printed flag and the restorer are shared state.
 */
#include "common/runtime/runtime.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

int InOutRes = 0;

namespace {

std::string g_pending_error;
bool g_error_printed = false;

std::function<void()>& Restorer() {
  static std::function<void()> restore;
  return restore;
}

}  // namespace

std::uint32_t CodeAddress(const void* address) {
  // Addresses are shown relative to the start of the program (or library)
  // that holds the code, so the same fault gives the same address each run.
  Dl_info info{};
  auto addr = reinterpret_cast<std::uintptr_t>(address);
  if (dladdr(address, &info) != 0 && info.dli_fbase != nullptr) {
    addr -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  return static_cast<std::uint32_t>(addr);
}

std::string RunErrorMessage(int code, std::uint32_t address) {
  char text[64];
  // Code 2 at address 0x00011A2B gives "Runtime error 2 at 0001:1A2B.".
  std::snprintf(text, sizeof text, "Runtime error %d at %04X:%04X.", code,
                static_cast<unsigned>(address >> 16), static_cast<unsigned>(address & 0xFFFF));
  return text;
}

void SetScreenRestorer(std::function<void()> restore) {
  Restorer() = std::move(restore);
}

void RestoreScreen() {
  std::function<void()> restore;
  // The swap empties the stored function before the call, so a restorer that comes back here finds
  // nothing to run.
  restore.swap(Restorer());
  if (restore) restore();
}

const std::string& PendingRunError() {
  return g_pending_error;
}

void PrintPendingRunError() {
  if (g_pending_error.empty() || g_error_printed) return;
  g_error_printed = true;
  std::printf("%s\n", g_pending_error.c_str());
  std::fflush(stdout);
}

[[noreturn]] void RunErrorAt(int code, const void* address) {
  g_pending_error = RunErrorMessage(code, CodeAddress(address));
  RestoreScreen();
  PrintPendingRunError();
  std::exit(code);
}

[[noreturn]] void RunError(int code) {
  RunErrorAt(code, __builtin_return_address(0));
}

void IOCheck() {
  if (InOutRes != 0) {
    int code = InOutRes;
    // Cleared first, so an IOCheck made while the screen is being restored does not raise the same
    // error again.
    InOutRes = 0;
    RunErrorAt(code, __builtin_return_address(0));
  }
}

[[noreturn]] void Halt(int exit_code) {
  RestoreScreen();
  std::fflush(stdout);
  std::exit(exit_code);
}
