// The section S2 (superposition: up to four fixed point charges on a grid
// and a test charge) as the frame and the tests see it: its SimSection,
// what the student has set, and the readouts.
#pragma once

#include <array>
#include <string>

#include "course/modules/s2_field/model.h"
#include "course/modules/sim_section.h"

extern const SimSection kSimSection2;

namespace s2 {

// One charge as the student sets it: place in cm, value in µC.
struct ChargeSlot {
  bool present;
  double x_cm, y_cm;
  double q_uc;
};

inline constexpr int kTestSlot = kMaxCharges;  // the selection's index of the test charge

// What the student has set; kept for the whole run.
struct StudentSetup {
  std::array<ChargeSlot, kMaxCharges> fixed;
  ChargeSlot test;  // always present
  double test_mass_g;
  bool wide;                 // the grid from -100 to 100 cm instead of -10 to 10 cm
  int selected;              // 0 to 3 a fixed charge, kTestSlot the test charge
  bool field_grid = false;   // E: the field as a grid of arrows
  bool field_lines = false;  // L: the field lines
};

const StudentSetup& CurrentSetup();
// The model's set-up (SI) from the student's, the test charge where the
// scene shows it (where it moved to, once released).
Setup ModelSetup();
// Released by Enter; moving until its stop reason is not kNone.
bool Released();
const Motion& CurrentMotion();

// The readouts as the panel writes them (CP437): the force of fixed
// charge i ("F1 = 5.613 N  r = 4.000 cm", its components
// "  Fx=+0.000 N Fy=-5.613 N"), the resultant "F = 9.116 N", its direction
// "direzione: -142.0°", the field "E = 14031.25 N/C".
std::string ForceText(int i);
std::string ComponentsText(int i);
std::string ResultantText();
std::string DirectionText();
std::string FieldText();
// The potential of the fixed charges at the test charge: "V = 11225 V".
std::string PotentialText();
// What stopped the released test charge, empty while it moves or waits.
std::string StopText();

}  // namespace s2
