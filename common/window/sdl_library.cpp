#include "common/window/sdl_library.h"

#include <dlfcn.h>

SdlFunctions Sdl;

bool LoadSdl() {
  // Tried once: the answer does not change while the program runs.
  static const bool loaded = [] {
    void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    SdlFunctions found;
    bool complete = true;
#define KELVATRO_SDL_FIND(name)                                                        \
  found.name = reinterpret_cast<decltype(found.name)>(::dlsym(library, "SDL_" #name)); \
  complete = complete && found.name != nullptr;
    KELVATRO_SDL_FUNCTIONS(KELVATRO_SDL_FIND)
#undef KELVATRO_SDL_FIND
    if (!complete) {
      ::dlclose(library);
      return false;
    }
    // Kept open for the rest of the program.
    Sdl = found;
    return true;
  }();
  return loaded;
}
