// The colour-adjust calculation of picture editing: brightness, contrast,
// saturation and hue settings turned into one 20-value colour matrix.
#pragma once

#include "runtime/filters.h"

namespace rt {

// brightness, contrast and saturation run from -100 to 100, hue from -180
// to 180 degrees; values beyond are clamped and all zero give the identity.
//  - brightness adds brightness% of full intensity to red, green and blue;
//  - contrast stretches (or flattens, below 0) the channels about mid grey;
//  - saturation moves colours away from (or, below 0, towards) their grey
//    of equal luminance; -100 is fully grey;
//  - hue turns colours about the grey axis (120 turns red into green).
// They are applied in the order hue, saturation, contrast, brightness.
ColorMatrix colorAdjustMatrix(double brightness, double contrast, double saturation, double hue);

// Matrix product: the result applies first, then second.
ColorMatrix concatColorMatrix(const ColorMatrix& first, const ColorMatrix& second);

// One straight ARGB colour through a colour matrix, channels clamped.
uint32_t applyColorMatrix(const ColorMatrix& m, uint32_t argb);

}  // namespace rt
