// The browser build links the overlaid modules into the program itself.
// There the program's forwarding procedures (course/shell/overlay_calls.cpp)
// and the modules' entries would have the same names, so the modules are
// compiled with this header in front, which gives their entries names of
// their own; the overlay loader (web/web_overlay.cpp) hands out those.
// A call from one entry to another stays inside the modules, as in the
// shared library of the desktop build.
#pragma once

#define ShowOpening OverlaidShowOpening
#define MainMenu OverlaidMainMenu
#define ShowReaderFrame OverlaidShowReaderFrame
#define RunSimSection OverlaidRunSimSection
#define ShowQuery OverlaidShowQuery
#define ChooseMenuItem OverlaidChooseMenuItem
#define EnterMenuItem OverlaidEnterMenuItem
#define FramePanel OverlaidFramePanel
#define ShowTableScreen OverlaidShowTableScreen
#define TableKeyT OverlaidTableKeyT
#define BeginGraphScreen OverlaidBeginGraphScreen
#define OpenGraphScreen OverlaidOpenGraphScreen
#define RunGraphScreen OverlaidRunGraphScreen
#define RedrawSimulationS1 OverlaidRedrawSimulationS1
#define RedrawSimulationS2 OverlaidRedrawSimulationS2
