// Printing the screen (what the PC's PrtSc key did), for the presenters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/console/video_memory.h"

// How long `lp` may take before it is stopped and the screen saved instead.
constexpr int kPrintLimit_ms = 10000;

// The user's pictures folder: XDG_PICTURES_DIR from the user-dirs file when
// it names a folder that exists, else the home folder.
std::string PicturesFolder();

// What the window's PrtSc does with `video`; returns a note for the user.
// Text mode goes to the default printer through `lp` when that command is
// found on PATH and takes the text; otherwise (and in graphics mode, where
// there is no text to print) the screen is saved as a new PNG file in the
// pictures folder.
// `lp` is given a time limit: when it has not ended by then it is stopped
// (with whatever it started), and the screen is saved instead. These two
// wait for it (up to the limit); StartPrintScreen() below does not.
std::string PrintScreen(const VideoMemory& video, int limit_ms = kPrintLimit_ms);

// What the terminal's stand-in for PrtSc does: the screen's text (in
// graphics mode the text drawn on it) goes to `lp`; where `lp` is missing
// or fails, it is saved as a new UTF-8 text file in the pictures folder.
std::string PrintScreenText(const VideoMemory& video, int limit_ms = kPrintLimit_ms);

// A PrtSc whose `lp` is still running, so that the screen it was pressed on
// keeps going meanwhile.
struct PrintJob {
  int pid = -1;                         // lp's process (and process group); -1: none
  std::uint64_t deadline_ms = 0;        // on the steady clock of PrintJobNowMs()
  bool as_text = false;                 // saved as text (the terminal's way), else as PNG
  std::unique_ptr<VideoMemory> screen;  // the screen as it was at PrtSc
};
std::uint64_t PrintJobNowMs();
// Starts PrtSc on `video` (PrintScreen's way, or PrintScreenText's when
// `as_text`): returns the note to show now, with `job` left running when
// `lp` was started (the note is then empty).
std::string StartPrintScreen(const VideoMemory& video, PrintJob& job, int limit_ms,
                             bool as_text = false);
// The note of a job that has come to its end (lp ended, or its limit
// passed and it was stopped); "" while it still runs or when there is none.
std::string FinishPrintScreen(PrintJob& job);
