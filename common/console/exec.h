// Running a child program on the shared screen.
//
// The parent hands the child two inherited descriptors at fixed places: its
// video memory, which holds the keyboard ring too (descriptor 3), and the
// reading end of a pipe that rings when keys arrive (descriptor 4). The
// child attaches to the video memory and draws on the parent's screen, as a
// program did on the PC; it presents nothing itself. While the child runs,
// the parent keeps presenting the shared screen and puts the keys its
// presenter collects into the shared keyboard, so keys typed ahead reach
// whichever program reads next. When the child ends, the parent's screen
// shows what the child left there, and keys it did not read stay for the
// parent.
//
// The program is a fixed plain file name looked up in the current folder
// only, never through PATH. Its exit code is not read; a program that is
// missing or cannot be started is skipped in silence.
//
// The child never outlives the parent: whatever ends the parent ends the
// child too. Ctrl-C pressed three times within a second while a child runs
// (the PC's Ctrl-Break, for a child that no longer reads keys) ends the
// child and returns to the parent. When the child has ended, the parent
// takes its screen again (its settings back and a full redraw).
#pragma once

#include <memory>
#include <string_view>

#include "common/console/presenter.h"

// The PC's run time handed its interrupt vectors back around a child
// program. Nothing here holds such vectors: the pair stays as the place in
// the program where that happens, and does nothing.
void SwapVectors();

// Runs `name` from the current folder and waits for it to end. The command
// line of the PC program is passed as the child's only argument when it
// holds more than blanks; one blank (the usual case) passes none. A name
// that is not a plain file name (empty, or holding "/") runs nothing.
void ExecProgram(std::string_view name, std::string_view command_line);

// Ends the child program that is running, if any (used when the parent
// itself must end: its window closed or its terminal lost).
void EndRunningChild();

// Asks the running child, if any, to end, without waiting for it.
// Async-signal-safe: for the handlers of the signals that end the program.
void SignalRunningChild();

// When this program was started by ExecProgram, the presenter that works on
// the parent's shared screen (after attaching to its video memory);
// otherwise nullptr. Used by the console when it starts.
std::unique_ptr<Presenter> MakeChildPresenter();
