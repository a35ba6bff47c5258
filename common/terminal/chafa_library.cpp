#include "common/terminal/chafa_library.h"

#include <dlfcn.h>

ChafaFunctions ChafaLib;

namespace {
bool g_refused = false;
}  // namespace

void RefuseChafaForTest(bool refuse) {
  g_refused = refuse;
}

bool LoadChafa() {
  if (g_refused) return false;
  // Tried once: the answer does not change while the program runs.
  static const bool loaded = [] {
    void* library = ::dlopen("libchafa.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    ChafaFunctions found;
    bool complete = true;
#define KELVATRO_CHAFA_FIND(name)                                               \
  found.name = reinterpret_cast<decltype(found.name)>(::dlsym(library, #name)); \
  complete = complete && found.name != nullptr;
    KELVATRO_CHAFA_FUNCTIONS(KELVATRO_CHAFA_FIND)
#undef KELVATRO_CHAFA_FIND
    if (!complete) {
      ::dlclose(library);
      return false;
    }
    // Kept open for the rest of the program.
    ChafaLib = found;
    return true;
  }();
  return loaded;
}
