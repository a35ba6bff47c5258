// The terminal presenter: the screen drawn in a text terminal (over SSH,
// say), where no graphical display is available.
//
// It takes standard input and output while they are a terminal: raw mode on
// the alternate screen, the video memory drawn with code page 437 mapped to
// UTF-8 and the 16 colours (see term_screen.h), only changed cells sent,
// one write per frame; keys decoded into PC key codes (see term_keys.h).
// Ctrl-C is an ordinary key (3); Ctrl-Z suspends the program as usual.
//
// The terminal is always given back: by Close(), on every signal whose
// usual effect ends the program (then the signal ends it as it would have),
// on crash signals (likewise), and while stopped by Ctrl-Z, also when the
// program shares its job with others (started by make or a shell script),
// where the shell may take the terminal back before the program has given
// it: then only the main screen is put back and the shell's settings are
// left alone. On continuing in the foreground, raw mode returns and the
// screen is drawn again in full, as after a resize; continued in the
// background, the program leaves the terminal alone until it is brought to
// the foreground. When the terminal's input ends or the terminal is lost,
// the program ends with exit code 0.
#pragma once

#include <memory>

#include "common/console/presenter.h"

// A presenter on the process's terminal, or nullptr when standard input and
// output are not both a terminal (or a terminal presenter is already open).
std::unique_ptr<Presenter> MakeTerminalPresenter();
