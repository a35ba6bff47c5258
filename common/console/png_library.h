// libpng, loaded only when a screen is saved as a PNG: a program that never
// saves one never maps libpng and the zlib it brings, and starts without
// them. The library is opened by its fixed name, through the system
// loader's own search.
#pragma once

#include <png.h>

#include <string>

// Every libpng function the program calls.
#define KELVATRO_PNG_FUNCTIONS(X) \
  X(png_image_free)               \
  X(png_image_write_to_file)

struct PngFunctions {
#define KELVATRO_PNG_POINTER(name) decltype(&::name) name = nullptr;
  KELVATRO_PNG_FUNCTIONS(KELVATRO_PNG_POINTER)
#undef KELVATRO_PNG_POINTER
};

// The functions, set by LoadPng.
extern PngFunctions PngLib;

// Opens libpng16.so.16 (once) and finds every function in it. False when
// the library is missing or lacks one of them, with the reason in `error`
// (when given): then no PNG can be written.
bool LoadPng(std::string* error = nullptr);

// For tests: while set, LoadPng answers false as if the library were
// missing (a library already loaded stays mapped but is not used).
void RefusePngForTest(bool refuse);
