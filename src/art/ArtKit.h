// The one visual style of the game's art: folded paper on deep ink. The
// palette, the display face and the small drawing helpers every clip uses.
// Art is drawn in code around its registration point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/display_object.h"
#include "runtime/display/graphics.h"
#include "runtime/display/sprite.h"
#include "runtime/display/text_field.h"
#include "runtime/filters.h"
#include "runtime/geometry.h"

namespace art {

// The palette.
inline constexpr uint32_t kInk = 0x1F3B4D;       // the stage and the night sky
inline constexpr uint32_t kDeepInk = 0x14232E;   // outlines, shadows, text on paper
inline constexpr uint32_t kPaper = 0xF2EBDD;     // cards and light text
inline constexpr uint32_t kPaperShade = 0xD8CCB4; // the fold side of paper
inline constexpr uint32_t kEmber = 0xE07A3F;     // the main call to action
inline constexpr uint32_t kTeal = 0x3FA7A0;      // switches that are on, hills
inline constexpr uint32_t kSand = 0xD9B44A;      // highlights and stars
inline constexpr uint32_t kBerry = 0xC2455B;     // switches that are off
inline constexpr uint32_t kSlate = 0x8A96A0;     // what is locked or muted

// The rounded display face of titles and buttons; "_sans" gives the text face.
inline constexpr const char* kDisplayFont = "Comfortaa";

// A one-line text whose middle sits at (x, y).
std::shared_ptr<rt::TextField> word(const std::string& text, double size, uint32_t colour, double x, double y,
                                    bool bold = true, const char* font = "_sans");
// A text field of fixed width whose lines are centred on x, the first line's
// middle at y: titles whose text changes keep their place and their size.
std::shared_ptr<rt::TextField> centredField(const std::string& text, double size, uint32_t colour, double x,
                                            double y, double width, const char* font = kDisplayFont);

std::shared_ptr<rt::Shape> roundBox(double x, double y, double w, double h, double corner, uint32_t fill,
                                    double lineWidth = 0, uint32_t line = 0);

void fillRoundRect(rt::Graphics& g, uint32_t colour, double x, double y, double w, double h, double corner,
                   double alpha = 1);
// A closed polygon in the current fill.
void polygon(rt::Graphics& g, const std::vector<rt::Point>& points);
// A closed polygon filled with one colour.
void fillPolygon(rt::Graphics& g, uint32_t colour, const std::vector<rt::Point>& points);
// The points of an arc around (cx, cy), angles in degrees clockwise from +x.
std::vector<rt::Point> arcPoints(double cx, double cy, double r, double fromDeg, double toDeg, int steps = 24);

// The soft shadow under paper, in the art's own pixels.
rt::DropShadowFilter paperShadow(double distance = 4, double blur = 6, double alpha = 0.35);

}  // namespace art
