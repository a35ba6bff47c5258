/*
 * Opens libpng when first needed and fills a shared table of its functions. LoadPng makes one
 * attempt and later calls repeat its stored result, while the test switch overrides that result
 * without changing it. Callers use PngLib only after LoadPng has returned true, because its
 * pointers are null until then.
 */
#include "common/console/png_library.h"

#include <dlfcn.h>

PngFunctions PngLib;

namespace {

constexpr const char* kPngLibrary = "libpng16.so.16";

bool g_refused = false;

}  // namespace

void RefusePngForTest(bool refuse) {
  g_refused = refuse;
}

bool LoadPng(std::string* error) {
  // Checked ahead of the static below, so a refused call does not use up the single attempt.
  if (g_refused) {
    if (error) *error = std::string(kPngLibrary) + " is not available";
    return false;
  }
  // Tried once: the answer does not change while the program runs.
  static std::string failure;
  static const bool loaded = [] {
    void* library = ::dlopen(kPngLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* reason = ::dlerror();
      failure = reason != nullptr ? reason : std::string(kPngLibrary) + " cannot be loaded";
      return false;
    }
    // Filled apart from PngLib, which therefore stays all null when a function is missing.
    PngFunctions found;
    bool complete = true;
#define KELVATRO_PNG_FIND(name)                                                 \
  found.name = reinterpret_cast<decltype(found.name)>(::dlsym(library, #name)); \
  complete = complete && found.name != nullptr;
    KELVATRO_PNG_FUNCTIONS(KELVATRO_PNG_FIND)
#undef KELVATRO_PNG_FIND
    if (!complete) {
      ::dlclose(library);
      failure = std::string(kPngLibrary) + " lacks a function this program needs";
      return false;
    }
    // Kept open for the rest of the program.
    PngLib = found;
    return true;
  }();
  if (!loaded && error) *error = failure;
  return loaded;
}
