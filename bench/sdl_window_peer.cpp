// The start-up bench's peer for the window: the plainest SDL program that
// shows a first frame, as SDL's own documentation writes one. It opens the
// video subsystem, a window of the size the course opens at on the bench's
// display, draws a grey picture into the window's framebuffer, shows it and
// waits for the window to be closed. The course's window must show its
// first screen no later than this.
#include <SDL.h>

int main(int argc, char** argv) {
  const int width = argc > 2 ? SDL_atoi(argv[1]) : 640;
  const int height = argc > 2 ? SDL_atoi(argv[2]) : 480;
  // The same framebuffer as the course's window: SDL's shared-memory image
  // on X11 (without the hint SDL would draw it through OpenGL, making the
  // window anew for that).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return 1;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xAA, 0xAA, 0xAA));
  SDL_UpdateWindowSurface(window);
  SDL_Event event;
  while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
