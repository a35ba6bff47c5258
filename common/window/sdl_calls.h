// SDL's function names as calls through the functions LoadSdl found (see
// sdl_library.h). Included after every SDL header and before the code that
// calls SDL; nothing may call SDL before LoadSdl has succeeded.
#pragma once

#include "common/window/sdl_library.h"

#define SDL_CreateRGBSurfaceWithFormat Sdl.CreateRGBSurfaceWithFormat
#define SDL_CreateRGBSurfaceWithFormatFrom Sdl.CreateRGBSurfaceWithFormatFrom
#define SDL_CreateWindow Sdl.CreateWindow
#define SDL_DestroyWindow Sdl.DestroyWindow
#define SDL_EventState Sdl.EventState
#define SDL_FreeSurface Sdl.FreeSurface
#define SDL_GetCurrentVideoDriver Sdl.GetCurrentVideoDriver
#define SDL_GetDisplayBounds Sdl.GetDisplayBounds
#define SDL_GetDisplayUsableBounds Sdl.GetDisplayUsableBounds
#define SDL_GetTicks64 Sdl.GetTicks64
#define SDL_GetWindowDisplayIndex Sdl.GetWindowDisplayIndex
#define SDL_GetWindowPosition Sdl.GetWindowPosition
#define SDL_GetWindowSize Sdl.GetWindowSize
#define SDL_GetWindowSurface Sdl.GetWindowSurface
#define SDL_GetWindowWMInfo Sdl.GetWindowWMInfo
#define SDL_InitSubSystem Sdl.InitSubSystem
#define SDL_LockSurface Sdl.LockSurface
#define SDL_PollEvent Sdl.PollEvent
#define SDL_PushEvent Sdl.PushEvent
#define SDL_Quit Sdl.Quit
#define SDL_QuitSubSystem Sdl.QuitSubSystem
#define SDL_RegisterEvents Sdl.RegisterEvents
#define SDL_SetHint Sdl.SetHint
#define SDL_SetWindowBordered Sdl.SetWindowBordered
#define SDL_SetWindowFullscreen Sdl.SetWindowFullscreen
#define SDL_SetWindowIcon Sdl.SetWindowIcon
#define SDL_SetWindowMinimumSize Sdl.SetWindowMinimumSize
#define SDL_SetWindowPosition Sdl.SetWindowPosition
#define SDL_SetWindowSize Sdl.SetWindowSize
#define SDL_SetWindowTitle Sdl.SetWindowTitle
#define SDL_StartTextInput Sdl.StartTextInput
#define SDL_StopTextInput Sdl.StopTextInput
#define SDL_UnlockSurface Sdl.UnlockSurface
#define SDL_UpdateWindowSurface Sdl.UpdateWindowSurface
#define SDL_UpdateWindowSurfaceRects Sdl.UpdateWindowSurfaceRects
// SDL_BlitSurface is SDL's own name for SDL_UpperBlit (SDL_surface.h).
#define SDL_UpperBlit Sdl.UpperBlit
#define SDL_WaitEvent Sdl.WaitEvent
#define SDL_WaitEventTimeout Sdl.WaitEventTimeout
#define SDL_WasInit Sdl.WasInit
