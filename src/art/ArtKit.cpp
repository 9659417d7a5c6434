/*
 * Makes the text fields, boxes, polygons, arcs and shadow settings that art is composed from. Some
 * helpers return a new display object for the caller to add to a parent, while those taking
 * rt::Graphics draw into the caller's own surface. polygon traces just the outline, and
 * fillPolygon wraps it in a fill.
 */
#include "art/ArtKit.h"

#include <cmath>
#include <numbers>

namespace art {

std::shared_ptr<rt::TextField> word(const std::string& text, double size, uint32_t colour, double x, double y,
                                    bool bold, const char* font) {
  auto field = rt::TextField::create();
  field->setDefaultTextFormat(rt::TextFormat(font, size, colour, bold));
  field->setAutoSize(rt::TextFieldAutoSize::Left);
  field->setSelectable(false);
  field->setMouseEnabled(false);
  field->setText(text);
  // Comes last because the auto-sized width depends on the format and text; a 100 x 30 field
  // centred on (0, 0) lands at (-50, -15).
  field->setPosition(x - field->width() / 2, y - field->height() / 2);
  return field;
}

std::shared_ptr<rt::TextField> centredField(const std::string& text, double size, uint32_t colour, double x,
                                            double y, double width, const char* font) {
  auto field = rt::TextField::create();
  field->setDefaultTextFormat(rt::TextFormat(font, size, colour, true, rt::TextFormatAlign::Center));
  field->setSelectable(false);
  field->setMouseEnabled(false);
  field->setText(text);
  field->setWidth(width);
  // Measured from the text, so it must follow setText and precede the centring below.
  field->setHeight(field->textHeight() + 4);
  field->setPosition(x - width / 2, y - field->height() / 2);
  return field;
}

std::shared_ptr<rt::Shape> roundBox(double x, double y, double w, double h, double corner, uint32_t fill,
                                    double lineWidth, uint32_t line) {
  auto shape = rt::Shape::create();
  // Set before drawing so that it applies to the box; a width of 0 or less leaves no outline.
  if (lineWidth > 0) shape->graphics().lineStyle(lineWidth, line);
  shape->graphics().beginFill(fill);
  shape->graphics().drawRoundRect(x, y, w, h, corner);
  shape->graphics().endFill();
  return shape;
}

void fillRoundRect(rt::Graphics& g, uint32_t colour, double x, double y, double w, double h, double corner,
                   double alpha) {
  g.beginFill(colour, alpha);
  g.drawRoundRect(x, y, w, h, corner);
  g.endFill();
}

void polygon(rt::Graphics& g, const std::vector<rt::Point>& points) {
  if (points.empty()) return;
  g.moveTo(points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) g.lineTo(points[i].x, points[i].y);
  // Returning to the first point closes a stroked outline too.
  g.lineTo(points[0].x, points[0].y);
}

void fillPolygon(rt::Graphics& g, uint32_t colour, const std::vector<rt::Point>& points) {
  g.beginFill(colour);
  polygon(g, points);
  g.endFill();
}

std::vector<rt::Point> arcPoints(double cx, double cy, double r, double fromDeg, double toDeg, int steps) {
  std::vector<rt::Point> points;
  points.reserve(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    // Both ends are included, giving steps + 1 points: 180 to 360 in 16 steps yields 17 points,
    // 11.25 degrees apart. steps is the divisor, so it must be at least 1.
    const double a = (fromDeg + (toDeg - fromDeg) * i / steps) * std::numbers::pi / 180;
    points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return points;
}

rt::DropShadowFilter paperShadow(double distance, double blur, double alpha) {
  rt::DropShadowFilter shadow;
  shadow.distance = distance;
  // Straight down, so distance is a purely vertical offset.
  shadow.angle = 90;
  shadow.color = kDeepInk;
  shadow.alpha = alpha;
  shadow.blurX = blur;
  shadow.blurY = blur;
  shadow.quality = 2;
  return shadow;
}

}  // namespace art
