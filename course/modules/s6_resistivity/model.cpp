/*
 * Stateless formulas chain tabulated resistivity into resistance, then current, then power or
 * current density.
 */
#include "course/modules/s6_resistivity/model.h"

namespace s6 {

double ResistivityOhmMetre(double rho_ohm_mm2_per_m) {
  return rho_ohm_mm2_per_m * 1e-6;
}

double WireResistance(double rho_ohm_m, double length_m, double section_m2) {
  return rho_ohm_m * length_m / section_m2;
}

double Current(double voltage_v, double resistance_ohm) {
  return voltage_v / resistance_ohm;
}

double Power(double voltage_v, double current_a) {
  return voltage_v * current_a;
}

// The 1e6 turns m² into mm²: 25 A through 2.5e-6 m² gives 10 A/mm².
double CurrentDensity(double current_a, double section_m2) {
  return current_a / (section_m2 * 1e6);
}

}  // namespace s6
