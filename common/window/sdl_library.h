// SDL2, loaded only when a window is wanted: a program in a terminal never
// maps SDL and the X11, Wayland and sound libraries that SDL brings, and
// starts without them. The library is opened by its fixed name, through the
// system loader's own search.
//
// The window code calls SDL under SDL's own names: sdl_calls.h, included
// after every SDL header, turns each name into a call through Sdl.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// Every SDL function the window code calls.
#define KELVATRO_SDL_FUNCTIONS(X)   \
  X(CreateRGBSurfaceWithFormat)     \
  X(CreateRGBSurfaceWithFormatFrom) \
  X(CreateWindow)                   \
  X(DestroyWindow)                  \
  X(EventState)                     \
  X(FreeSurface)                    \
  X(GetCurrentVideoDriver)          \
  X(GetDisplayBounds)               \
  X(GetDisplayUsableBounds)         \
  X(GetTicks64)                     \
  X(GetWindowDisplayIndex)          \
  X(GetWindowPosition)              \
  X(GetWindowSize)                  \
  X(GetWindowSurface)               \
  X(GetWindowWMInfo)                \
  X(InitSubSystem)                  \
  X(LockSurface)                    \
  X(PollEvent)                      \
  X(PushEvent)                      \
  X(Quit)                           \
  X(QuitSubSystem)                  \
  X(RegisterEvents)                 \
  X(SetHint)                        \
  X(SetWindowBordered)              \
  X(SetWindowFullscreen)            \
  X(SetWindowIcon)                  \
  X(SetWindowMinimumSize)           \
  X(SetWindowPosition)              \
  X(SetWindowSize)                  \
  X(SetWindowTitle)                 \
  X(StartTextInput)                 \
  X(StopTextInput)                  \
  X(UnlockSurface)                  \
  X(UpdateWindowSurface)            \
  X(UpdateWindowSurfaceRects)       \
  X(UpperBlit)                      \
  X(WaitEvent)                      \
  X(WaitEventTimeout)               \
  X(WasInit)

struct SdlFunctions {
#define KELVATRO_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
  KELVATRO_SDL_FUNCTIONS(KELVATRO_SDL_POINTER)
#undef KELVATRO_SDL_POINTER
};

// The functions, set by LoadSdl.
extern SdlFunctions Sdl;

// Opens libSDL2-2.0.so.0 (once) and finds every function in it. False when
// the library is missing or lacks one of them: then there is no window.
bool LoadSdl();
