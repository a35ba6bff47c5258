// The overlay's version word, which the program checks when it loads the
// overlay.
#include "course/modules/entries.h"

extern "C" const std::uint32_t TestoOverlayVersion = kOverlayVersion;
