// The window's first frame, shown before SDL has started.
//
// Starting SDL's video takes tens of milliseconds (its libraries, the input
// method with the locale's compose table, its attempt to reach D-Bus), while
// the first screen is ready a few milliseconds after the program starts. On
// X11 the window is therefore created here through Xlib alone and the
// program's screens put on it as they come; when the program first waits
// (for a key, a delay), SDL starts and takes the same window over
// (SDL_CreateWindowFrom). The keys that reach the window in the meantime
// are kept here and put at the front of SDL's queue at the handover, so SDL
// sees every key once, in the order typed.
//
// The connection that created the window is the one the window manager's
// close request goes to (a client message with no event mask is delivered
// to the window's creator), so after the handover a small thread keeps
// reading this connection and passes a close on.
//
// One window per program: the state is this file's own.
#pragma once

#include <cstdint>
#include <string>

// Where the first frame is drawn: 0x00RRGGBB pixels, the window's size.
struct FirstFrameTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // pixels from one row to the next
};

// Opens the display named by DISPLAY and creates the window at the size
// FirstWindowSize gives for the work area of the primary monitor, centred
// on it, with its names, class, icon and process id, and maps it. False,
// with nothing left open, where that cannot be done this way (no Xlib, no
// display, a display that is not 24-bit true colour): SDL then opens the
// window itself.
bool OpenFirstWindow(const std::string& title, const std::string& icon_name);

// True from a successful OpenFirstWindow until the window is closed.
bool FirstWindowOpen();

// The pixels for the window's frames until the handover. They are not
// cleared: only what has been drawn may be shown.
FirstFrameTarget FirstFrameBuffer();

// Puts the rectangle (x, y, width, height) of the buffer on the window
// and waits until the display has it.
void ShowFirstFrame(int x, int y, int width, int height);

// The window's X id, for SDL_CreateWindowFrom.
unsigned long FirstWindowId();

// Hands the window's input over to `display`, SDL's own connection (an
// Xlib Display*): the events a window needs are selected there, none here
// any more, and the keys that came only here are put at the front of its
// queue.
// From then on `on_close` is called, from the watching thread, when the
// window manager asks the window to close.
void HandOverFirstWindow(void* display, void (*on_close)());

// Stops the watching thread and closes the connection, which destroys the
// window. Does nothing when no window is open.
void CloseFirstWindow();
