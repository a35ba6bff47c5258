// The section S1 (Coulomb's law with two charged pendulums, or the same two
// spheres on an insulating table) as the frame and the tests see it: its
// SimSection, what the student has set, and the readouts.
#pragma once

#include <string>

#include "course/modules/s1_coulomb/model.h"
#include "course/modules/sim_section.h"

extern const SimSection kSimSection1;

namespace s1 {

enum class Arrangement : unsigned char { kPendulums, kTable };
// The pendulums hang still from the set-up, swing after Enter, have come
// to rest at their equilibrium, or were stopped where the swing would
// carry them out of the scene (over the horizontal after a contact).
enum class Swing : unsigned char { kHanging, kSwinging, kSettled, kStopped };

// What the student has set, in the units typed; kept for the whole run.
struct StudentSetup {
  Arrangement arrangement;
  double mass1_g, mass2_g;
  double charge1_uc, charge2_uc;  // with their signs
  double thread_m;
  bool water;       // the medium: water (er 80) or air (er 1)
  double gap_cm;    // between the two suspension points
  double table_cm;  // between the spheres' centres on the table
  int zoom;         // index into the zoom factors, 0 = 1x
};

const StudentSetup& CurrentSetup();
// The model's set-up (SI) from the student's.
Setup ModelSetup();
// The pendulums as they swing, and the swing's phase.
const State& CurrentMotion();
Swing CurrentSwing();
// The distance between the centres and the force with its sign, as the
// scene shows them (on the table: the table's distance).
double ShownDistance_m();
double ShownForce_n();

// The readouts as the panel writes them (CP437): "r = 12.50 cm",
// "  = 0.1250 m", "F = -574.72 N", "attrattiva".
std::string DistanceCmText();
std::string DistanceMText();
std::string ForceText();
std::string ForceKindText();
// Sphere 1 or 2 (index 0 or 1): "α1 = 12.34°", "tan α1 = 0.2187",
// "F/(m1·g) = +0.2187".
std::string AlphaText(int sphere);
std::string TanAlphaText(int sphere);
std::string ForceOverWeightText(int sphere);
// The line that says the spheres touched and shared their charge, empty
// when they did not.
std::string ContactText();

// One frame of the swing, as the section's loop runs it while the spheres
// move (the tests call it to let them settle); returns false once they are
// at rest.
bool SwingFrame();

}  // namespace s1
