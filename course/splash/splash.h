// The splash program's animated title.
#pragma once

// Runs the title animation in graphics mode (entered by the caller) for
// about four seconds, or until a key is pressed; the key is read and
// dropped, so that it does not reach the program that runs next.
void RunSplash();
