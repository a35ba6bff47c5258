// The section S7 (resistors in series, in parallel and mixed, and a motor
// lifting a mass) as the frame and the tests see it: its SimSection, and
// its state and readouts.
#pragma once

#include <string>

#include "course/modules/s7_circuits/model.h"
#include "course/modules/sim_section.h"

extern const SimSection kSimSection7;

namespace s7 {

// What the student has set; kept for the whole run.
const Params& CurrentSetup();
bool ChargesFlowing();
// The motor's lift as the screen shows it: the time run (s) and whether
// the mass has arrived.
double LiftElapsed_s();
bool LiftArrived();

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
  kCheck,     // V1 + V2 = V in series, I1 + I2 = I in parallel
  kEqual,     // I1 = I2 = I in series, V1 = V2 = V in parallel
  kFem,       // "fem = 100.0 V"
  kTerminal,  // "V = fem - r·I = 100.0 V"
  kInternal,  // "r = 0 Ω" as set
  kI3,
  kV3,
  kP3,
  kCheckLoop,  // V1 + V2 = V (the mixed circuit's loop; kCheck is its node)
  kLiftWork,   // "L = m·g·h = 19620 J"
  kLiftTime,   // "t = L/P = 4.905 s"
  kLiftSpeed,  // "v = P/(m·g) = 2.039 m/s"
  kGravity,    // "g = 9.81 m/s²"
};
inline constexpr int kReadoutCount = 26;
// One readout as the panel writes it (CP437): "Req = 8.000 Ω",
// "I1 = 2.000 A", "P = 5000 W", "V1 + V2 = 100.0 V = V"; in the mixed
// circuit kCheck is the node's "I2 + I3 = 3.000 A = I".
std::string ReadoutText(Readout readout);

}  // namespace s7
