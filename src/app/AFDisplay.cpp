// Colour, filter, rasterising and drawing helpers of AF.
#include <cmath>
#include <map>
#include <memory>

#include "app/AF.h"
#include "codec/value.h"
#include "runtime/color_adjust.h"
#include "runtime/display/render.h"
#include "runtime/numbers.h"
#include "runtime/trace.h"

namespace {

double offsetOf(double fraction) { return rt::roundHalfUp(255 * fraction); }

// Builds a fresh transform without reading the target's old one, so a second call sets new offsets
// and does not add to the earlier ones. The multipliers stay at 1, which keeps the target's own
// colours under the offsets.
void setOffsets(rt::DisplayObject& target, double red, double green, double blue) {
  target.setColorTransform(rt::ColorTransform(1, 1, 1, 1, red, green, blue, 0));
}

// Takes the lowest digit first and inserts it at the front, so 255 yields "f" and then "ff".
// Nothing is padded; a caller that needs a fixed width adds the zeros itself.
std::string hex(uint64_t v, bool upper) {
  static constexpr char kLower[] = "0123456789abcdef";
  static constexpr char kUpper[] = "0123456789ABCDEF";
  const char* digits = upper ? kUpper : kLower;
  std::string out;
  // The test comes after the first digit so that 0 gives "0" and not an empty string.
  do {
    out.insert(out.begin(), digits[v % 16]);
    v /= 16;
  } while (v != 0);
  return out;
}

// Draws the clip into a new buffer with whole-pixel sides. The matrix decides which part of the
// clip lands inside the buffer, and whatever falls outside is lost, so the size and the matrix
// must be chosen together.
std::shared_ptr<rt::PixelBuffer> rasterise(const rt::DisplayObject& clip, double width, double height,
                                           const rt::Matrix& matrix) {
  auto picture = rt::PixelBuffer::create(rt::toInt32(width), rt::toInt32(height), true, 0);
  rt::renderDisplayObject(clip, *picture, matrix);
  return picture;
}

// The drawing a clip is prepared for: made when missing, cleared unless told not to.
std::shared_ptr<rt::Sprite> prepareClip(std::shared_ptr<rt::Sprite> clip, bool clearPrevious) {
  if (!clip) return rt::MovieClip::create();
  if (clearPrevious) clip->graphics().clear();
  return clip;
}

// Needs at least one point, because points[0] is read before the loop; callers with a list from
// outside return early when it is empty. The path is not closed here, so a caller that wants the
// last side stroked repeats the first point.
void tracePath(rt::Graphics& g, const std::vector<rt::Point>& points, double offsetX, double offsetY) {
  g.moveTo(points[0].x + offsetX, points[0].y + offsetY);
  for (size_t i = 1; i < points.size(); ++i) g.lineTo(points[i].x + offsetX, points[i].y + offsetY);
}

// --- named debug drawings ---------------------------------------------------------

constexpr std::string_view kNoClear = "_NoClear_";

// Callback and argument are overwritten whenever the button is drawn again, while the click handle
// stays. It tells drawButton whether a listener is already attached and lets drawClear detach it.
struct ButtonRecord {
  AF::ButtonCallback callback;
  codec::Value arg;
  rt::ListenerHandle click;
};

struct DebugTables {
  // Clips and text fields share this one map, so a name belongs to one kind at a time until
  // drawClear frees it. The transparent comparator lets find take a string_view without building a
  // string.
  std::map<std::string, std::shared_ptr<rt::DisplayObject>, std::less<>> children;
  std::map<std::string, ButtonRecord, std::less<>> buttons;
};

// Keyed by the container's ownership so that a container's tables never
// pass to another one made later at the same address.
using TableMap = std::map<std::weak_ptr<rt::DisplayObjectContainer>, DebugTables, std::owner_less<>>;

TableMap& tableMap() {
  static TableMap tables;
  return tables;
}

// Returns the container's tables, making empty ones on first use. The reference stays good while
// other containers are added, since map nodes do not move, and the sweep cannot drop the entry of
// a container that is still alive.
DebugTables& tablesOf(const AF::Container& container) {
  TableMap& all = tableMap();
  // The map holds just weak references, so entries of destroyed containers are swept here on each
  // access. An entry made for a null container counts as expired too and goes at the next call.
  std::erase_if(all, [](const auto& entry) { return entry.first.expired(); });
  return all[container];
}

// The drawing clip under a drawing's name, made and added on top when
// missing; null when the name holds a text field.
std::shared_ptr<rt::Sprite> drawingClip(const AF::Container& container, std::string_view name, bool takesMouse) {
  if (!container) return nullptr;
  std::string key(name.empty() ? kNoClear : name);
  DebugTables& tables = tablesOf(container);
  auto found = tables.children.find(key);
  if (found == tables.children.end()) {
    auto clip = rt::MovieClip::create();
    // The mouse setting is applied when the clip is made; a later call under the same name does
    // not change it.
    clip->setMouseEnabled(takesMouse);
    tables.children.emplace(key, clip);
    container->addChild(clip);
    return clip;
  }
  auto clip = std::dynamic_pointer_cast<rt::Sprite>(found->second);
  // Clearing here makes a redraw under the same name replace the old picture, so callers can draw
  // straight away.
  if (clip && key != kNoClear) clip->graphics().clear();
  return clip;
}

// Must run after the text is set, because it measures it. Text measuring 40 by 10 gets a field of
// 45 by 15.
void sizeToText(rt::TextField& field) {
  field.setWidth(field.textWidth() + 5);
  field.setHeight(field.textHeight() + 5);
}

// Looks at direct children in list order and does not descend further. A null object or one that
// is not a container fails the cast and gives null, so callers need no check of their own.
std::shared_ptr<rt::TextField> firstTextField(const rt::DisplayObject* object) {
  auto* container = dynamic_cast<const rt::DisplayObjectContainer*>(object);
  if (!container) return nullptr;
  for (const auto& child : container->children()) {
    if (auto field = std::dynamic_pointer_cast<rt::TextField>(child)) return field;
  }
  return nullptr;
}

}  // namespace

// --- colour and filters -----------------------------------------------------------

void AF::setBrightness(rt::DisplayObject& target, double brightness) {
  double c = offsetOf(brightness);
  setOffsets(target, c, c, c);
}

void AF::addColor(rt::DisplayObject& target, double red, double green, double blue) {
  auto offset = [](double v) {
    // NaN has to be caught before the clamp, since its comparisons are all false and clamp would
    // hand it through. Other values are held to -1 to 1, so 1.5 gives the same offset as 1.
    if (std::isnan(v)) return 0.0;
    return offsetOf(std::clamp(v, -1.0, 1.0));
  };
  setOffsets(target, offset(red), offset(green), offset(blue));
}

// Works on a copy of the filter list and sets it back, so existing filters stay and each call
// stacks one more blur.
void AF::addBlur(rt::DisplayObject& target, double amount, int32_t quality) {
  rt::FilterList filters = target.filters();
  filters.push_back(rt::BlurFilter{amount, amount, quality});
  target.setFilters(std::move(filters));
}

// Replaces the whole filter list, unlike addBlur. To have both effects, call this first and
// addBlur afterwards.
void AF::addAdjustColor(rt::DisplayObject& target, int32_t brightness, int32_t contrast, int32_t saturation,
                        int32_t hue) {
  target.setFilters({getColorMatrixFilter(brightness, contrast, saturation, hue)});
}

rt::ColorMatrixFilter AF::getColorMatrixFilter(int32_t brightness, int32_t contrast, int32_t saturation,
                                               int32_t hue) {
  return rt::ColorMatrixFilter{rt::colorAdjustMatrix(brightness, contrast, saturation, hue)};
}

void AF::removeFilters(rt::DisplayObject& target) { target.setFilters({}); }

// Shifts the object so that the asked point falls on the single pixel of a 1 by 1 buffer, then
// reads that pixel. The text has no prefix and no leading zeros: a value of 255 comes back as
// "ff".
std::string AF::getColorUnderPoint(const rt::DisplayObject& object, double x, double y) {
  auto pixel = rasterise(object, 1, 1, rt::Matrix::translation(-x, -y));
  return hex(pixel->getPixel(0, 0), false);
}

// Each component must lie in 0 to 255, since nothing is masked and a larger value would spill into
// the next channel. For example 255, 128, 0 gives 0xFF8000.
uint32_t AF::getRGBToUint(int32_t r, int32_t g, int32_t b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// Pads each channel to two upper-case digits, so 255, 10, 0 gives "0xFF0A00". A channel above 255
// takes more digits and makes the text longer.
std::string AF::getRGBToString(int32_t r, int32_t g, int32_t b) {
  auto channel = [](int32_t v) {
    // Widened to 64 bits before abs, because the smallest int32_t has no positive counterpart in
    // 32 bits.
    std::string digits = hex(static_cast<uint64_t>(std::abs(static_cast<int64_t>(v))), true);
    if (digits.size() == 1) digits.insert(digits.begin(), '0');
    // The sign goes on after the padding, so -5 becomes "-05".
    return v < 0 ? "-" + digits : digits;
  };
  return "0x" + channel(r) + channel(g) + channel(b);
}

// --- rasterising and shapes ---------------------------------------------------------

std::shared_ptr<AF::BitmapClip> AF::getBitmapFromMC(const rt::DisplayObject& clip, bool centered, bool smooth,
                                                    double extendBounds) {
  const double w = clip.width();
  const double h = clip.height();
  const double m = extendBounds;
  // Centring suits a clip drawn around its own origin: half the enlarged size brings that origin
  // to the middle of the buffer. Without it the matrix is the identity, and the extra margin lies
  // on the right and bottom.
  rt::Matrix move = centered ? rt::Matrix::translation(w / 2 + m / 2, h / 2 + m / 2) : rt::Matrix();
  auto bitmap = rt::Bitmap::create(rasterise(clip, w + m, h + m, move), rt::PixelSnapping::Never, smooth);
  // Undoes the shift used for drawing. With a width of 100 and a margin of 10, the clip is drawn
  // 55 to the right and the bitmap placed at -55, so the clip's origin falls on the wrapper's
  // origin.
  if (centered) bitmap->setPosition(-w / 2 - m / 2, -h / 2 - m / 2);

  auto wrapper = std::make_shared<BitmapClip>();
  wrapper->addChild(bitmap);
  // Kept so that removeBitmapFromMC can find the bitmap again among the wrapper's children.
  wrapper->bitObj = bitmap;
  wrapper->setPosition(clip.x(), clip.y());
  return wrapper;
}

void AF::removeBitmapFromMC(BitmapClip& wrapper) {
  // The parent is compared first because the bitmap may have been taken out or moved to another
  // container since. The reference is dropped either way, so a second call does nothing.
  if (wrapper.bitObj && wrapper.bitObj->parent() == &wrapper) wrapper.removeChild(*wrapper.bitObj);
  wrapper.bitObj.reset();
}

// Draws with the identity matrix, so only what lies right of and below the clip's origin is
// captured. The clip's position is not carried over to the bitmap.
std::shared_ptr<rt::Bitmap> AF::getBitmapOnly(const rt::DisplayObject& clip, bool smooth) {
  return rt::Bitmap::create(rasterise(clip, clip.width(), clip.height(), {}), rt::PixelSnapping::Never, smooth);
}

std::shared_ptr<rt::Sprite> AF::createBitmapPolygon(const std::vector<rt::Point>& points,
                                                    std::shared_ptr<const rt::PixelBuffer> picture, bool drawBorder,
                                                    double borderThickness, uint32_t borderColor, double offX,
                                                    double offY) {
  auto sprite = rt::Sprite::create();
  // tracePath needs a first point, so an empty list yields an empty sprite, not null.
  if (points.empty()) return sprite;
  rt::Graphics& g = sprite->graphics();
  if (drawBorder) g.lineStyle(borderThickness, borderColor, 1);
  // The fill keeps the identity matrix, so offX and offY move the outline across the picture and
  // not the picture along with it.
  g.beginBitmapFill(std::move(picture), rt::Matrix(), true, true);
  tracePath(g, points, offX, offY);
  g.endFill();
  return sprite;
}

std::shared_ptr<rt::Sprite> AF::getBox(double width, double height, std::string_view regPointX,
                                       std::string_view regPointY, uint32_t color, uint32_t lineColor,
                                       double lineThickness) {
  // A null clip makes redrawBox create a new one.
  return redrawBox(nullptr, width, height, regPointX, regPointY, color, lineColor, lineThickness);
}

std::shared_ptr<rt::Sprite> AF::redrawBox(std::shared_ptr<rt::Sprite> clip, double width, double height,
                                          std::string_view regPointX, std::string_view regPointY, uint32_t color,
                                          uint32_t lineColor, double lineThickness, bool clearPrevious) {
  clip = prepareClip(std::move(clip), clearPrevious);
  // The defaults put the origin at the top left corner, and any unrecognised word keeps them. For
  // a width of 40, "right" spans -40 to 0 and "center" spans -20 to 20.
  double x1 = 0, x2 = width, y1 = 0, y2 = height;
  if (regPointX == "right") {
    x1 = -width;
    x2 = 0;
  } else if (regPointX == "center") {
    x1 = -width / 2;
    x2 = width / 2;
  }
  if (regPointY == "bottom") {
    y1 = -height;
    y2 = 0;
  } else if (regPointY == "center") {
    y1 = -height / 2;
    y2 = height / 2;
  }
  rt::Graphics& g = clip->graphics();
  g.lineStyle(lineThickness, lineColor, 1);
  g.beginFill(color, 1);
  g.moveTo(x1, y1);
  g.lineTo(x2, y1);
  g.lineTo(x2, y2);
  g.lineTo(x1, y2);
  g.lineTo(x1, y1);
  g.endFill();
  return clip;
}

std::shared_ptr<rt::Sprite> AF::getCircle(double radius, uint32_t color, uint32_t lineColor, double lineThickness,
                                          double alpha, double lineAlpha) {
  return redrawCircle(nullptr, radius, color, lineColor, lineThickness, alpha, lineAlpha);
}

// The circle is centred on the clip's origin. With clearPrevious off it is added to what the clip
// already shows.
std::shared_ptr<rt::Sprite> AF::redrawCircle(std::shared_ptr<rt::Sprite> clip, double radius, uint32_t color,
                                             uint32_t lineColor, double lineThickness, double alpha, double lineAlpha,
                                             bool clearPrevious) {
  clip = prepareClip(std::move(clip), clearPrevious);
  rt::Graphics& g = clip->graphics();
  g.lineStyle(lineThickness, lineColor, lineAlpha);
  g.beginFill(color, alpha);
  g.drawCircle(0, 0, radius);
  g.endFill();
  return clip;
}

// --- named debug drawings -----------------------------------------------------------

std::shared_ptr<rt::Sprite> AF::drawMark(const Container& container, std::string_view name, double x, double y,
                                         double size, uint32_t lineColor, double lineThickness, double lineAlpha) {
  // The clip ignores the mouse, so a mark does not catch clicks meant for what lies under it.
  auto clip = drawingClip(container, name, false);
  if (!clip) return nullptr;
  rt::Graphics& g = clip->graphics();
  g.lineStyle(lineThickness, lineColor, lineAlpha);
  // Size is half the length of each stroke: at x 100 with size 5 the horizontal one runs from 95
  // to 105.
  g.moveTo(x - size, y);
  g.lineTo(x + size, y);
  g.moveTo(x, y - size);
  g.lineTo(x, y + size);
  return clip;
}

std::shared_ptr<rt::Sprite> AF::drawRectangle(const Container& container, std::string_view name,
                                              const rt::Point& p1, const rt::Point& p2, uint32_t color,
                                              uint32_t lineColor, double lineThickness, double alpha,
                                              double lineAlpha) {
  auto clip = drawingClip(container, name, true);
  if (!clip) return nullptr;
  rt::Graphics& g = clip->graphics();
  g.lineStyle(lineThickness, lineColor, lineAlpha);
  g.beginFill(color, alpha);
  // p1 and p2 are opposite corners and may come in either order. p1 is repeated at the end so that
  // the fourth side is stroked too.
  tracePath(g, {p1, {p1.x, p2.y}, p2, {p2.x, p1.y}, p1}, 0, 0);
  g.endFill();
  return clip;
}

void AF::drawLine(const Container& container, std::string_view name, const rt::Point& p1, const rt::Point& p2) {
  auto clip = drawingClip(container, name, true);
  if (!clip) return;
  rt::Graphics& g = clip->graphics();
  g.lineStyle(1, 0, 1);
  g.moveTo(p1.x, p1.y);
  g.lineTo(p2.x, p2.y);
}

void AF::drawCircle(const Container& container, std::string_view name, double x, double y, double radius,
                    double alpha) {
  auto clip = drawingClip(container, name, true);
  if (!clip) return;
  rt::Graphics& g = clip->graphics();
  g.lineStyle(1, 0, 1);
  g.beginFill(0x999999, alpha);
  g.drawCircle(x, y, radius);
  g.endFill();
}

void AF::drawPolygon(const Container& container, std::string_view name, const std::vector<rt::Point>& points,
                     double offsetX, double offsetY, uint32_t color, uint32_t lineColor, double lineThickness,
                     double alpha, double lineAlpha) {
  auto clip = drawingClip(container, name, true);
  // The clip is fetched before the list is checked, so an empty list still wipes the earlier
  // drawing under that name.
  if (!clip || points.empty()) return;
  rt::Graphics& g = clip->graphics();
  g.lineStyle(lineThickness, lineColor, lineAlpha);
  g.beginFill(color, alpha);
  tracePath(g, points, offsetX, offsetY);
  g.endFill();
}

void AF::drawText(const Container& container, std::string_view name, std::string_view text, double x, double y,
                  uint32_t textColor, bool haveBackground, uint32_t backgroundColor) {
  if (!container) return;
  DebugTables& tables = tablesOf(container);
  std::shared_ptr<rt::TextField> field;
  // The name is used as given; an empty one is not swapped for the shared key as it is in
  // drawingClip.
  auto found = tables.children.find(name);
  if (found == tables.children.end()) {
    field = rt::TextField::create();
    field->setType(rt::TextFieldType::Dynamic);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    tables.children.emplace(std::string(name), field);
    container->addChild(field);
  } else {
    field = std::dynamic_pointer_cast<rt::TextField>(found->second);
    if (!field) return;  // a drawing clip holds the name
  }
  field->setTextColor(textColor);
  field->setText(std::string(text));
  // The order matters: the text is set, then the field is sized to it, and last the position is
  // worked out from the measured text.
  sizeToText(*field);
  if (haveBackground) {
    field->setBackground(true);
    field->setBackgroundColor(backgroundColor);
  }
  // Centres the measured text on the point, leaving the padding out of the sum. Text 40 wide drawn
  // at x 100 starts its field at 80.
  field->setPosition(x - field->textWidth() / 2, y - field->textHeight() / 2);
}

void AF::drawButton(const Container& container, std::string_view name, double x, double y, ButtonCallback callback,
                    codec::Value arg, uint32_t backgroundColor) {
  // The name serves as both the label and the key, so two buttons in one container need different
  // labels.
  drawText(container, name, name, x, y, 0, true, backgroundColor);
  DebugTables& tables = tablesOf(container);
  auto found = tables.children.find(name);
  // drawText reports nothing back, so the field is looked up again. It is missing when the
  // container is null, and the cast below fails when a drawing clip holds the name.
  if (found == tables.children.end()) return;
  auto field = std::dynamic_pointer_cast<rt::TextField>(found->second);
  if (!field) return;
  // drawText switches the mouse off for a field it creates, so it has to be switched on for clicks
  // to arrive.
  field->setMouseEnabled(true);

  // The record is updated before the check for a listener, so redrawing a button changes what its
  // existing listener will call.
  ButtonRecord& record = tables.buttons[std::string(name)];
  record.callback = std::move(callback);
  record.arg = std::move(arg);
  if (record.click.active()) return;  // one handler per button, however often it is drawn
  // The listener holds its container weakly; a strong reference would let the container, its field
  // and the listener keep each other alive.
  std::weak_ptr<rt::DisplayObjectContainer> owner = container;
  record.click = field->addEventListener(rt::MouseEvent::CLICK, [owner, key = std::string(name)](rt::Event&) {
    auto holder = owner.lock();
    if (!holder) return;
    // The record is looked up at the time of the click, so the newest callback and argument are
    // used and a cleared button does nothing.
    DebugTables& t = tablesOf(holder);
    auto button = t.buttons.find(key);
    if (button == t.buttons.end() || !button->second.callback) return;
    // Copied: the callback may clear its own button.
    ButtonCallback call = button->second.callback;
    codec::Value value = button->second.arg;
    call(value);
  });
}

void AF::drawClear(const Container& container, std::string_view name) {
  if (!container) return;
  DebugTables& tables = tablesOf(container);
  auto found = tables.children.find(name);
  if (found == tables.children.end()) return;
  // Holds the child past the erase, since the table's reference may be the last one besides the
  // container's.
  std::shared_ptr<rt::DisplayObject> child = found->second;
  tables.children.erase(found);
  if (child->parent() == container.get()) container->removeChild(*child);
  auto button = tables.buttons.find(name);
  if (button != tables.buttons.end()) {
    // The listener is detached before its record goes, as the record holds the handle needed for
    // that.
    button->second.click.remove();
    tables.buttons.erase(button);
  }
}

// Drops the tables of all containers at once, and with them the references they held to the
// drawings. It makes no removeChild call, and a later draw under an old name starts with a new
// clip.
void AF::clearDebugDrawings() { tableMap().clear(); }

// --- texts and children -------------------------------------------------------------

void AF::setTextInReel(rt::MovieClip& clip, std::string_view text) {
  // Frames count from 1. The clip has to be moved to each frame to reach the text field shown
  // there, and it is left stopped on the last one.
  for (int frame = 1; frame <= clip.totalFrames(); ++frame) {
    clip.gotoAndStop(frame);
    if (auto field = firstTextField(&clip)) field->setText(std::string(text));
  }
}

void AF::setTextInButton(const std::shared_ptr<rt::DisplayObject>& upState,
                         const std::shared_ptr<rt::DisplayObject>& overState,
                         const std::shared_ptr<rt::DisplayObject>& downState, std::string_view text) {
  // Each state may carry its own text field, so all three are set. A null state, or one without a
  // field, is passed over.
  for (const auto* state : {upState.get(), overState.get(), downState.get()}) {
    if (auto field = firstTextField(state)) field->setText(std::string(text));
  }
}

// Compares the whole text exactly and returns the first match among the direct children, or null.
std::shared_ptr<rt::TextField> AF::findTextFieldByText(const rt::DisplayObjectContainer& container,
                                                       std::string_view text) {
  for (const auto& child : container.children()) {
    auto field = std::dynamic_pointer_cast<rt::TextField>(child);
    if (field && field->text() == text) return field;
  }
  return nullptr;
}

std::optional<std::vector<rt::Point>> AF::scanMCPoints(const rt::DisplayObjectContainer& clip,
                                                       std::string_view name) {
  std::vector<rt::Point> points;
  // Looks for children called name0, name1 and so on and stops at the first gap: with 0, 1 and 3
  // present, two points come back. If number 0 is missing the list is empty.
  for (int i = 0; i <= 100; ++i) {
    auto child = clip.getChildByName(std::string(name) + std::to_string(i));
    if (!child) return points;
    points.emplace_back(clip.x() + child->x(), clip.y() + child->y());
  }
  // Reached when all 101 names from 0 to 100 exist, so a returned list holds at most 100 points.
  return std::nullopt;
}

void AF::setTraceCoordinatesOnClick(rt::DisplayObjectContainer& container) {
  container.on<rt::MouseEvent>(rt::MouseEvent::CLICK, [](rt::MouseEvent& e) {
    rt::trace("x:" + codec::numberToText(e.localX) + ", y:" + codec::numberToText(e.localY));
  });
}

rt::Point AF::localToLocal(const rt::Point& point, const rt::DisplayObject& from, const rt::DisplayObject& to) {
  // Going through global coordinates means neither object has to contain the other.
  return to.globalToLocal(from.localToGlobal(point));
}
