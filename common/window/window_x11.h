// What the window presenter does on X11 beyond what SDL does for it: the
// window's names in the forms every window manager reads, its icon, whether
// a window manager runs (full screen without one), and a
// window destroyed by another program (`xdotool windowclose`, say) taken as
// a close instead of ending the program on an X error.
//
// Xlib is the copy SDL loaded; nothing here links it. On another video
// driver every call does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Rect;
union SDL_Event;

// Sets the window's title (UTF-8) through SDL, then, on X11, the legacy
// name in Latin-1 as that property's type says (SDL leaves UTF-8 bytes
// there) and the icon name, in both forms.
void SetWindowNames(SDL_Window* window, const std::string& title, const std::string& icon_name);

// The course's icon, drawn here: a yellow flash on a blue tile.
void SetCourseIcon(SDL_Window* window);

// Sends the rectangles `rects` of `pixels` (width x height, `stride`
// pixels a row, in the window's own pixel format) to the window as plain
// images, without waiting for the display to answer, as SDL's update of a
// shared-memory framebuffer must. False, with nothing sent, where the
// window's display does not take 32-bit pixels as they are.
bool SendWindowRects(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                     int stride, const SDL_Rect* rects, int count);

// Lets go of what SendWindowRects keeps for `window`; called before the
// window is destroyed.
void ForgetWindow(SDL_Window* window);

// True where a window manager runs on the window's X display (one that
// says so on the root window, as every current one does); false on another
// video driver, where SDL's own full screen is used.
bool WindowManagerRuns(SDL_Window* window);

// Starts watching `window`: an X error about it no longer prints and ends
// the program, and its destruction becomes visible to WindowDestroyed().
void WatchWindow(SDL_Window* window);
// True when `event` says that the watched window was destroyed, or an X
// request already found it gone.
bool WindowDestroyed(const SDL_Event& event);
bool WindowGone();
