// The physical constants of the simulations, as the final test uses them
// (its stored answers need exactly these values), in SI units.
#pragma once

namespace physics {

inline constexpr double kCoulomb = 8.98e9;               // k, N m^2 / C^2
inline constexpr double kElementaryCharge = 1.6022e-19;  // e, C
inline constexpr double kElectronMass = 9.11e-31;        // kg
inline constexpr double kGravity = 9.81;                 // g, m / s^2
inline constexpr double kEpsilon0 = 8.854e-12;           // F / m
inline constexpr double kLightSpeed = 2.998e8;           // c, m / s

}  // namespace physics
