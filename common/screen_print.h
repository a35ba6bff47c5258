// Printing the screen (what the PC's PrtSc key did), for the presenters.
#pragma once

#include <string>

#include "common/video_memory.h"

// The user's pictures folder: XDG_PICTURES_DIR from the user-dirs file when
// it names a folder that exists, else the home folder.
std::string PicturesFolder();

// What the window's PrtSc does with `video`; returns a note for the user.
// Text mode goes to the default printer through `lp` when that command is
// found on PATH and takes the text; otherwise (and in graphics mode, where
// there is no text to print) the screen is saved as a new PNG file in the
// pictures folder.
std::string PrintScreen(const VideoMemory& video);

// What the terminal's stand-in for PrtSc does: the screen's text (in
// graphics mode the text drawn on it) goes to `lp`; where `lp` is missing
// or fails, it is saved as a new UTF-8 text file in the pictures folder.
std::string PrintScreenText(const VideoMemory& video);
