/*
 * Declares section 2's descriptor for the sources that refer to it.
 */
#pragma once
#include "course/modules/simkit/section.h"
extern const SimSection kSimSection2;
