// The folder of the running program, for a program started from another
// folder (`build/dist/course` from the repository, say).
//
// Every file name of the programs is fixed and looked up in the current
// folder. A program whose files are not there makes its own folder the
// current one at start-up, so the files beside it are found by the same
// fixed names. The folder is taken from the running program itself
// (/proc/self/exe), never from PATH or the command line.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The folder that holds the running program, "" when it cannot be told.
std::string ProgramFolder();

// When one of `files` is missing from the current folder, makes the
// program's folder the current one. True when the current folder changed.
bool EnterProgramFolder(std::initializer_list<std::string_view> files);
