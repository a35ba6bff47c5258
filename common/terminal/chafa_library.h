// libchafa, loaded only when the terminal first shows a kitty or iTerm2
// picture of graphics mode (block symbols and sixel images are made
// without it): a program that never does never maps libchafa and the GLib
// it brings, and starts without them. The library is opened by its fixed
// name, through the system loader's own search.
//
// The terminal's graphics code calls libchafa under its own names:
// chafa_calls.h, included after chafa.h, turns each name into a call
// through ChafaLib.
#pragma once

#include <chafa.h>

// Every libchafa (and GLib) function the terminal's graphics code calls.
// GLib's come through libchafa's handle, which brings GLib in with it.
#define KELVATRO_CHAFA_FUNCTIONS(X)                \
  X(chafa_canvas_config_new)                       \
  X(chafa_canvas_config_set_canvas_mode)           \
  X(chafa_canvas_config_set_cell_geometry)         \
  X(chafa_canvas_config_set_dither_mode)           \
  X(chafa_canvas_config_set_geometry)              \
  X(chafa_canvas_config_set_pixel_mode)            \
  X(chafa_canvas_config_set_preprocessing_enabled) \
  X(chafa_canvas_config_unref)                     \
  X(chafa_canvas_draw_all_pixels)                  \
  X(chafa_canvas_new)                              \
  X(chafa_canvas_print)                            \
  X(chafa_canvas_unref)                            \
  X(chafa_set_n_threads)                           \
  X(chafa_term_db_get_default)                     \
  X(chafa_term_db_get_fallback_info)               \
  X(chafa_term_info_unref)                         \
  X(g_string_free)

struct ChafaFunctions {
#define KELVATRO_CHAFA_POINTER(name) decltype(&::name) name = nullptr;
  KELVATRO_CHAFA_FUNCTIONS(KELVATRO_CHAFA_POINTER)
#undef KELVATRO_CHAFA_POINTER
};

// The functions, set by LoadChafa.
extern ChafaFunctions ChafaLib;

// Opens libchafa.so.0 (once) and finds every function in it. False when the
// library is missing or lacks one of them: then the terminal draws graphics
// mode in block symbols (see term_graphics.h).
bool LoadChafa();

// For tests: while set, LoadChafa answers false as if the library were
// missing (a library already loaded stays mapped but is not used).
void RefuseChafaForTest(bool refuse);
