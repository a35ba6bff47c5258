// Moved to course/modules/sim_section.h; kept until the includes follow.
#pragma once

#include "course/modules/sim_section.h"
