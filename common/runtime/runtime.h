// The run time: run-time errors, the input/output check, and the end of the
// program.
//
// A run-time error ends the program with "Runtime error N at SSSS:OOOO." on
// standard output and N as the exit code. The screen is given back first
// (the presenter is closed), so the message stands in the user's terminal.
// The code address is the address of the code that raised the error, taken
// relative to the program's load address and split into two 16-bit halves.
//
// Input/output operations record their result in InOutRes, and IOCheck()
// right after each of them turns a non-zero result into a run-time error,
// as the PC's run time did after every file and console operation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Error numbers that occur.
enum RunErrorCode : int {
  kFileNotFound = 2,
  kAccessDenied = 5,
  kInvalidNumericFormat = 106,
  kDiskReadError = 100,
  kDivisionByZero = 200,
  kFloatingPointOverflow = 205,
  kInvalidFloatOperation = 207,
  kOverlayManagerNotInstalled = 208,
};

// The result of the last input/output operation; 0 means it went well.
extern int InOutRes;

// Ends the program with the run-time error `code`, reporting the address of
// the code that called it.
[[noreturn]] void RunError(int code);
[[noreturn]] void RunErrorAt(int code, const void* address);

// The input/output check: a run-time error when InOutRes is not 0.
void IOCheck();

// Ends the program with `exit_code` after giving the screen back.
[[noreturn]] void Halt(int exit_code = 0);

// The message a run-time error prints, without the line end: for example
// "Runtime error 2 at 0000:1A2B.".
std::string RunErrorMessage(int code, std::uint32_t address);

// The 32-bit code address of `address` as the message shows it.
std::uint32_t CodeAddress(const void* address);

// The message of the run-time error that is ending the program, while the
// screen is being given back (empty otherwise): a window shows it before it
// closes.
const std::string& PendingRunError();

// Prints the pending run-time error's message on standard output, once. A
// window, which stands in no terminal, prints it before it closes, so that
// nothing the display does while closing can lose it.
void PrintPendingRunError();

// The procedure that gives the screen back before the program ends (set by
// the console layer). Runs at most once.
void SetScreenRestorer(std::function<void()> restore);
void RestoreScreen();
