// The section S7 (two resistors in series and in parallel) as the frame and
// the tests see it: its SimSection, and its state and readouts.
#pragma once

#include <string>

#include "course/modules/s7/model.h"
#include "course/modules/simkit/section.h"

extern const SimSection kSimSection7;

namespace s7 {

// What the student has set; kept for the whole run.
const Params& CurrentParams();
bool ChargesFlowing();

// The readouts, in the order the panel lists them.
enum class Readout : unsigned char {
  kReq,
  kVoltage,
  kCurrent,
  kI1,
  kI2,
  kV1,
  kV2,
  kP1,
  kP2,
  kPower,
  kEnergyJ,
  kEnergyKWh,
  kTimeForEnergy,
  kCheck,  // V1 + V2 = V in series, I1 + I2 = I in parallel
  kEqual,  // I1 = I2 = I in series, V1 = V2 = V in parallel
};
inline constexpr int kReadoutCount = 15;
// One readout as the panel writes it (CP437): "Req = 8.000 Ω",
// "I1 = 2.000 A", "P = 5000 W", "V1 + V2 = 100.0 V = V".
std::string ReadoutText(Readout readout);

}  // namespace s7
