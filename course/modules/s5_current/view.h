// The section S5 (electric current through a conductor) as the frame and
// the tests see it: its SimSection, and its state and readouts.
#pragma once

#include <string>

#include "course/modules/s5_current/model.h"
#include "course/modules/sim_section.h"

extern const SimSection kSimSection5;

namespace s5 {

// The counter: at zero and still, counting, paused, or halted at the stop
// time.
enum class Counting : unsigned char { kIdle, kRunning, kPaused, kDone };

// What the student has set (the current, the scale, the stop time in ms
// as typed), what the counter has counted (it runs instead of moving) and
// its phase; kept for the whole run.
const Params& CurrentSetup();
double StopTime_ms();
const Counter& CurrentCounter();
Counting CurrentCounting();

// The readouts as the panel writes them (CP437): "Q = 0.03000 C",
// "t = 15.00 ms", "t = 0.01500 s", "I = Q/t = 2.000 A",
// "N = Q/e = 1.8724·10^17 elettroni".
std::string ChargeText();
std::string TimeMsText();
std::string TimeSText();
std::string CurrentText();
std::string ElectronsText();

}  // namespace s5
