// The section S6 (Ohm's law and resistivity) as the frame and the tests see
// it: its SimSection, and its state and readouts.
#pragma once

#include <string>

#include "course/modules/sim_section.h"

extern const SimSection kSimSection6;

namespace s6 {

enum class CircuitMode : unsigned char { kWire, kResistor };

// What the student has set; kept for the whole run.
struct StudentSetup {
  CircuitMode mode;
  int material;  // index into kMaterials
  double length_m;
  double section_mm2;
  double resistor_ohm;
  double voltage_v;
};

const StudentSetup& CurrentSetup();
// The circuit's resistance and current from the set-up.
double CircuitResistance_ohm();
double CircuitCurrent_a();
// The readouts as the panel writes them (CP437): "R = 2.373 Ω",
// "I = 0.5000 A", "I = 500.0 mA".
std::string ResistanceText();
std::string CurrentText();
std::string CurrentMilliText();

}  // namespace s6
