// How long the terminal presenter's poll() waits for a deadline.
#pragma once

#include <chrono>

// The milliseconds to wait for `left` to pass: rounded up, so that a wait
// never ends before the time has passed and a loop that waits until a
// deadline never polls with a zero timeout while time is left (which would
// spin). 0 once the deadline has come.
int WaitMsFor(std::chrono::steady_clock::duration left);
