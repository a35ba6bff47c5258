// The section S3 (the parallel-plate capacitor) as the frame and the tests
// see it: its SimSection, and its state and readouts.
#pragma once

#include <string>

#include "course/modules/s3_capacitor/model.h"
#include "course/modules/sim_section.h"

extern const SimSection kSimSection3;

namespace s3 {

// What the student has set, in the units the panel shows and the student
// types; kept for the whole run.
struct StudentSetup {
  bool capacitance_given;
  double voltage_v;
  double distance_mm;
  double area_m2;
  double capacitance_uf;
  int insulator;  // index into kInsulators
  double epsilon_r;
  double charge_c;
  double mass_kg;
  SweepOf sweep;  // what the experiment sweeps
  // G: the generator taken off; the plates then keep held_charge_c.
  bool disconnected = false;
  double held_charge_c = 0.0;
};

const StudentSetup& CurrentSetup();
// The model's set-up from the student's (SI units).
Setup ModelSetup();
// The test charge's crossing: whether it was released, and where it is.
bool FlightStarted();
const Flight& CurrentMotion();

// The readouts as the panel writes them (CP437): "E = 200000 V/m",
// "C = 44.27 pF", "Q = 4.000·10^-4 C", "Q = 0.4000 mC", "Q = 400.0 µC"
// (the prefix that fits),
// "F = +0.2000 N", "U = 3.542 µJ".
std::string FieldText();
std::string CapacitanceText();
std::string ChargeText();
std::string ChargeMilliText();
std::string ChargePrefixText();
std::string ForceText();
std::string EnergyText();
// After the crossing: the speed reached and the closed form beside it,
// "v = 28.28 m/s" and "v = 28.28 m/s"; empty before the arrival.
std::string ArrivalSpeedText();
std::string ExpectedSpeedText();
// Whether the plates are drawn to scale for the set-up as it is.
bool DrawnToScale();
// The field lines drawn between the plates, as many as E asks at the
// scene's present scale of so many V/m a line ("1 linea: 20 kV/m").
int FieldLineCount();
std::string FieldLineScaleText();
// The capacitor's voltage as the panel writes it: "V = 100 V", or with
// the generator off "V = Q/C = 200.0 V".
std::string VoltageText();

}  // namespace s3
