// The course program's main block: the start-up and the main-menu loop.
#pragma once

#include <memory>

#include "common/console/presenter.h"

// The student's choice in the main menu.
extern char MenuChoice;

// Runs the course: starts the console on `presenter` (or on the one that
// fits the surroundings), shows "LOADING...", the splash program and the
// opening, and loops on the main menu until the student leaves with "0".
// Returns then, with the screen cleared; the program ends with exit code 0.
// A failed registration of the graphics driver or font ends the program at
// once with exit code 0.
void RunCourse(std::unique_ptr<Presenter> presenter = nullptr);
