// libchafa's and GLib's function names as calls through the functions
// LoadChafa found (see chafa_library.h). Included after chafa.h and before
// the code that calls libchafa; nothing may call it before LoadChafa has
// succeeded.
#pragma once

#include "common/terminal/chafa_library.h"

// GLib may define some of its functions as macros of its own.
#undef g_string_free

#define chafa_canvas_config_new ChafaLib.chafa_canvas_config_new
#define chafa_canvas_config_set_canvas_mode ChafaLib.chafa_canvas_config_set_canvas_mode
#define chafa_canvas_config_set_cell_geometry ChafaLib.chafa_canvas_config_set_cell_geometry
#define chafa_canvas_config_set_dither_mode ChafaLib.chafa_canvas_config_set_dither_mode
#define chafa_canvas_config_set_geometry ChafaLib.chafa_canvas_config_set_geometry
#define chafa_canvas_config_set_pixel_mode ChafaLib.chafa_canvas_config_set_pixel_mode
#define chafa_canvas_config_set_preprocessing_enabled \
  ChafaLib.chafa_canvas_config_set_preprocessing_enabled
#define chafa_canvas_config_unref ChafaLib.chafa_canvas_config_unref
#define chafa_canvas_draw_all_pixels ChafaLib.chafa_canvas_draw_all_pixels
#define chafa_canvas_new ChafaLib.chafa_canvas_new
#define chafa_canvas_print ChafaLib.chafa_canvas_print
#define chafa_canvas_unref ChafaLib.chafa_canvas_unref
#define chafa_set_n_threads ChafaLib.chafa_set_n_threads
#define chafa_term_db_get_default ChafaLib.chafa_term_db_get_default
#define chafa_term_db_get_fallback_info ChafaLib.chafa_term_db_get_fallback_info
#define chafa_term_info_unref ChafaLib.chafa_term_info_unref
#define g_string_free ChafaLib.g_string_free
