// Ohm's law and the resistance of a wire: plain physics in SI units, no
// screen. The materials are the course text's table of resistivities at
// 20 °C, given there in Ω·mm²/m (1 Ω·mm²/m = 10^-6 Ω·m).
#pragma once

#include <string_view>

namespace s6 {

struct Material {
  std::string_view name;  // Italian, ASCII
  double rho_ohm_mm2_per_m;
};

inline constexpr Material kMaterials[] = {
    {"argento", 0.016}, {"rame", 0.0178},     {"oro", 0.024},        {"alluminio", 0.028},
    {"ferro", 0.10},    {"costantana", 0.49}, {"nichel-cromo", 1.1},
};
inline constexpr int kMaterialCount = sizeof kMaterials / sizeof kMaterials[0];

// ρ in Ω·m from the table's Ω·mm²/m.
double ResistivityOhmMetre(double rho_ohm_mm2_per_m);
// The second law: R = ρ·L / S (ρ in Ω·m, L in m, S in m²).
double WireResistance(double rho_ohm_m, double length_m, double section_m2);
// The first law: I = V / R (R > 0).
double Current(double voltage_v, double resistance_ohm);
// P = V·I, in W.
double Power(double voltage_v, double current_a);
// The current density in A/mm² (section in m²).
double CurrentDensity(double current_a, double section_m2);

// Above this current density a real wire heats up so much that its
// resistance no longer stays constant (household copper wiring is rated
// for a few A/mm²): the screen says so.
inline constexpr double kMaxCurrentDensity = 10;  // A/mm²

}  // namespace s6
