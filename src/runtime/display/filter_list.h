// The filter list a display object carries (blur, drop shadow, glow, bevel,
// colour matrix), as a plain value.
#pragma once

#include "runtime/filters.h"
