// Which presenter a program gets, chosen above the console, the program
// execution and the presenters themselves, so that none of them needs the
// others: a child program works on its parent's screen; any other program
// gets the window where a graphical display is available, otherwise the
// terminal.
#pragma once

#include <memory>

#include "common/console/presenter.h"

// The window, or the terminal; nullptr when neither can be had.
std::unique_ptr<Presenter> ChooseOwnPresenter();

// Starts the console on the presenter that fits (see InitConsole), or on
// `own` when given and the program is not a child; a program that must end
// while its child runs ends the child first.
void StartConsole(std::unique_ptr<Presenter> own = nullptr);
