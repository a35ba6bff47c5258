// The entry points of the overlaid modules (built into Testo.ovr), and the
// globals of the course program that they share.
//
// The course program calls these through the overlay manager, which loads
// Testo.ovr on the first call into any of them.
#pragma once

#include <cstdint>

#include "course/modules/menu_bar_state.h"

// Set by the reader when it opens a simulation: false for "S1", true for
// "S2"; the other sections leave it as it was.
extern bool SimSection2;
// Two integers the start-up sets to 0 and 1 before the overlay manager is
// started; only the modules read them.
extern std::int16_t StartupFlag0, StartupFlag1;

// The version word of Testo.ovr: the program loads only an overlay built for
// this set of entries. "OV" in the high half, the version in the low half;
// raise the version whenever an entry changes.
constexpr std::uint32_t kOverlayVersion = 0x4F560001;
extern "C" const std::uint32_t TestoOverlayVersion;

void ShowOpening();
void MainMenu(char& MenuChoice);
void ShowReaderFrame();
void RunSimSection(std::int16_t n);
void ShowQuery(std::int16_t n);
void ChooseMenuItem(std::int16_t a, std::int16_t b, MenuItem (&items)[5], char& key);
void EnterMenuItem(std::int16_t ItemNo);
void FramePanel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void ShowTableScreen();
void TableKeyT();
void BeginGraphScreen();
void OpenGraphScreen();
void RunGraphScreen();
void RedrawSimulationS1();
void RedrawSimulationS2();
