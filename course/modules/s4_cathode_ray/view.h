// The section S4 (the electron beam in a cathode-ray tube) as the frame and
// the tests see it: its SimSection, and its state and readouts.
#pragma once

#include <string>

#include "course/modules/s4_cathode_ray/model.h"
#include "course/modules/sim_section.h"

extern const SimSection kSimSection4;

namespace s4 {

// What the student has set, in the units the panel shows and the student
// types (V and cm); kept for the whole run.
struct StudentSetup {
  double accelerating_v;
  double plate_v;
  double plate_length_cm;
  double plate_gap_cm;
  double screen_distance_cm;  // from the plates' exit edge
  // The inverse mode: the student wants a deflection on the screen and the
  // plate voltage follows from it.
  bool inverse;
  double wanted_deflection_mm;
};

const StudentSetup& CurrentSetup();
// The model's set-up from the student's (SI units). In the inverse mode its
// plate voltage is the one that gives the wanted deflection, when the
// plates can give it without the beam hitting them; otherwise the last one.
Params ModelSetup();
// The inverse mode's answer for the set-up as it is.
PlateVoltageAnswer InverseAnswer();

// The electron fired by Enter: whether one was fired, and where it is.
bool Fired();
const Electron& CurrentMotion();
// The spots left on the screen (the newest last), as deflections in m.
int SpotCount();
double SpotAt(int i);

// The readouts as the panel writes them (CP437): "v = 5.9307·10^7 m/s",
// "v = 59307 km/s", "t = 674.46 ps", "y = +0.8 mm", "Y = +4.8 mm",
// "α = +2.291°", and in the inverse mode "Vp = +200.0 V".
std::string SpeedText();
std::string SpeedKmText();
std::string TimeText();
std::string ExitDeflectionText();
std::string ScreenDeflectionText();
std::string AngleText();
std::string InversePlateVoltageText();
// The warnings, empty when there is none: the beam that hits a plate, the
// speed that is no longer small beside light's, the inverse mode's wanted
// deflection that the plates cannot give.
std::string PlateHitText();
std::string RelativityText();
std::string InverseRefusalText();

}  // namespace s4
