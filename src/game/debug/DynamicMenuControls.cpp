// The item kinds of the debug window: what each add operation records, how
// its row looks, what it refreshes every frame and what it does on input.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "game/debug/DynamicMenu.h"
#include "game/debug/DynamicMenuRow.h"
#include "runtime/clock.h"
#include "runtime/display/stage.h"
#include "runtime/memory.h"
#include "runtime/trace.h"

namespace {

// Reserved property names: a display item with one of them shows a built-in readout and does not
// go through the access function.
constexpr std::string_view kFPS = "_FPS_";
constexpr std::string_view kRAM = "_RAM_";
// Where a slide bar's track begins, and how far its right end stays from the row's.
constexpr double kTrackLeft = 22;
// Measured to the knob's left edge: at width 200 the knob stops at x 152, and its 18 pixels end at
// 170 with the track. Together with kTrackLeft it makes the 70 subtracted from sizeX in the knob
// arithmetic, so these numbers must change together.
constexpr double kKnobRightGap = 48;
constexpr uint32_t kWindowButtonLabel = 0x000000;

// Brightness b adds b x 255 / 250 to red, green and blue; 0 is no filter.
rt::FilterList brightness(double b) {
  if (b == 0) return {};
  rt::ColorMatrixFilter f;
  // Entries 4, 9 and 14 are the constant offsets of the red, green and blue rows; 20 adds 20.4 and
  // -20 takes the same away.
  f.matrix[4] = f.matrix[9] = f.matrix[14] = b * 255 / 250;
  return {f};
}

// Splits at any run of white space, so doubled blanks give no empty words and an empty text gives
// an empty list.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

rt::TextFormatAlign alignOf(const std::string& align) {
  if (align == "left") return rt::TextFormatAlign::Left;
  if (align == "right") return rt::TextFormatAlign::Right;
  // Any other word, misspelt ones included, centres the text.
  return rt::TextFormatAlign::Center;
}

}  // namespace

// --- add operations ---

void DynamicMenu::addStaticText(std::string text, std::string align) {
  // Like the other add operations, this just records the item. Its row appears at the next update
  // of a shown window, or at the next show.
  Item item;
  item.type = "staticText";
  item.text = std::move(text);
  item.align = std::move(align);
  A.push_back(std::move(item));
}

void DynamicMenu::addDisplayVar(std::string property, double accuracy) {
  Item item;
  item.type = "display";
  item.property = std::move(property);
  // Accuracy counts steps per unit, so 100 becomes a step of 0.01. kNone stays NaN through the
  // division, which later means no rounding.
  item.accuracy = 1 / accuracy;
  A.push_back(std::move(item));
}

// Accuracy 1 shows whole frames per second.
void DynamicMenu::addDisplayFPS() { addDisplayVar(std::string(kFPS), 1); }

void DynamicMenu::addDisplayRAM() { addDisplayVar(std::string(kRAM), 100); }

void DynamicMenu::addSprite(std::shared_ptr<rt::DisplayObject> object, int alignX, int alignY) {
  Item item;
  item.type = "reel";
  // The item shares ownership, so the object survives each hide and can be placed again by the
  // next show.
  item.mc = std::move(object);
  item.alignX = alignX;
  item.alignY = alignY;
  A.push_back(std::move(item));
}

void DynamicMenu::addButton(std::string name, ButtonFunction func, std::string listenerTypes,
                            std::optional<codec::Value> arg, bool useNameAsDisplayVar, double accuracy) {
  Item item;
  item.type = "button";
  item.name = std::move(name);
  item.func = std::move(func);
  item.listenerTypes = std::move(listenerTypes);
  item.arg = std::move(arg);
  // When set, the name is also the variable's name, and refreshRow shows "name = value" in place
  // of the plain label.
  item.useNameAsDisplayVar = useNameAsDisplayVar;
  item.accuracy = 1 / accuracy;
  A.push_back(std::move(item));
}

void DynamicMenu::addDisplayVarButton(std::string property, ButtonFunction func, double accuracy,
                                      std::string listenerTypes, std::optional<codec::Value> arg) {
  // The variable goes into the name field and property stays empty, so removeItem finds this
  // button by "name", not by its default field.
  addButton(std::move(property), std::move(func), std::move(listenerTypes), std::move(arg), true, accuracy);
}

void DynamicMenu::addBooleanButton(std::string property) {
  addButton(std::move(property), nullptr, "click", std::nullopt, true);
  // addButton appends at the end, so back() is the button just made.
  A.back().booleanToggle = true;
}

void DynamicMenu::addWindowButton(std::string name, WindowFunction func, double sizeX_, double sizeY_, bool right) {
  Item item;
  item.type = "windowButton";
  item.name = std::move(name);
  item.windowFunc = std::move(func);
  item.sizeX = sizeX_;
  item.sizeY = sizeY_;
  item.right = right;
  A.push_back(std::move(item));
}

void DynamicMenu::addSlideBar(std::string property, double min, double max, double accuracy) {
  // Read once, now: the variable must already hold its starting value, since the default and a
  // missing range come from it.
  const double v = getVar(property).toNumber();
  Item item;
  item.type = "slideBar";
  item.property = std::move(property);
  // Without a range the bar spans half the value on either side.
  item.min = !std::isnan(min) ? min : (v == 0 ? -1 : v - v / 2);
  // A value of 10 gives 5 to 15, and 0 gives -1 to 1. For -10 min is -5 and max is -15; the knob
  // arithmetic accepts that because it works with the signed span.
  item.max = !std::isnan(max) ? max : (v == 0 ? 1 : v + v / 2);
  // Without an accuracy the bar moves in steps of 0.001.
  item.accuracy = 1 / (std::isnan(accuracy) ? 1000 : accuracy);
  item.defaultValue = codec::Value(v);
  A.push_back(std::move(item));
}

void DynamicMenu::addTextInput(TextFunction func, codec::Value defaultValue, std::optional<codec::Value> arg) {
  Item item;
  item.type = "textInput";
  item.textFunc = std::move(func);
  item.defaultValue = std::move(defaultValue);
  item.arg = std::move(arg);
  A.push_back(std::move(item));
}

std::string DynamicMenu::ramText(uint64_t bytes) {
  char buf[64];
  // 1572864 bytes give "ram = 1.50MB".
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(bytes) / 1024 / 1024);
  return std::string("ram = ") + buf + "MB";
}

// --- rows ---

void DynamicMenu::drawBox(rt::Graphics& g, double x1, double y1, double x2, double y2, uint32_t fill, uint32_t line,
                          double alpha) {
  // alpha applies to the fill alone; the outline stays solid. Nothing is cleared here, so a caller
  // that redraws must clear the graphics first, as drawBackground does.
  g.lineStyle(1, line, 1);
  g.beginFill(fill, alpha);
  g.drawRect(x1, y1, x2 - x1, y2 - y1);
  g.endFill();
}

std::shared_ptr<rt::Sprite> DynamicMenu::box(double x1, double y1, double x2, double y2, uint32_t colour,
                                             double alpha) const {
  auto s = rt::Sprite::create();
  drawBox(s->graphics(), x1, y1, x2, y2, colour, lineColor, alpha);
  return s;
}

std::shared_ptr<rt::TextField> DynamicMenu::textField(double x_, double width, uint32_t colour,
                                                      rt::TextFormatAlign align, bool bold) const {
  auto tf = rt::TextField::create();
  rt::TextFormat format = TFormat;
  format.color = colour;
  format.align = align;
  format.bold = bold;
  // Set before any text is assigned, so that later text takes this format.
  tf->setDefaultTextFormat(format);
  tf->setX(x_);
  tf->setWidth(width);
  tf->setHeight(textHeight);
  // Labels ignore the pointer, leaving presses to the box behind them. The text input row turns
  // both settings back on for its own field.
  tf->setSelectable(false);
  tf->setMouseEnabled(false);
  return tf;
}

void DynamicMenu::addElementToDisplay(size_t index) {
  // The title and minimise button sit at the top left and the close button at the top right, x 178
  // for width 200. Both small buttons are added after the title and so lie above it. User rows
  // follow 22 pixels apart: index 3 at y 26, index 4 at y 48.
  auto row = std::make_unique<Row>();
  row->index = index;
  row->sprite = rt::Sprite::create();
  if (index == 1)
    row->sprite->setPosition(sizeX - cornerSize - textHeight, cornerSize);
  else if (index < 3)
    row->sprite->setPosition(cornerSize, cornerSize);
  else
    row->sprite->setPosition(cornerSize, cornerSize + (textHeight + spaceSize) * (static_cast<double>(index) - 2));
  const std::string& type = A[index].type;
  if (type == "staticText") addStaticTextReel(*row);
  else if (type == "display") addTextReel(*row);
  else if (type == "reel") addReelReel(*row);
  else if (type == "button") addButtonReel(*row);
  else if (type == "windowButton") addWindowButtonReel(*row);
  else if (type == "slideBar") addSlideBarReel(*row);
  else if (type == "textInput") addTextInputReel(*row);
  // Covers items appended while the window is minimised; minimizeWindow makes them visible later.
  if (index >= 3 && !expandedMenu) row->sprite->setVisible(false);
  mc->addChild(row->sprite);
  // Listeners capture the row by reference. M holds pointers, so a row stays at its address when M
  // grows. Rows are added in item order, which keeps M's indexes equal to A's.
  M.push_back(std::move(row));
}

void DynamicMenu::removeReel(Row& row) {
  if (row.open) {
    row.open = false;
    // Copied because the function is the owner's code and may append items, which can move the
    // contents of A.
    const WindowFunction f = A[row.index].windowFunc;
    if (f) f(*row.inside, false);
    row.window->graphics().clear();
    row.window->removeFromParent();
  }
  // Listeners go before the sprites they refer to. Some are on the stage, which outlives the row,
  // and would otherwise call into a destroyed one.
  row.listeners.clear();
  // Detaches the owner's object from the row without destroying it.
  if (row.mc) row.mc->removeFromParent();
  row.sprite->removeFromParent();
}

void DynamicMenu::buttonGraphics(Row& row, rt::DisplayObject& target, rt::Sprite* opposite) {
  // Hovering gives 20 and pressing 40; a release returns to 20 because the pointer is still over
  // the button. The opposite sprite is a child of the target and would brighten with it, so it
  // gets the negative amount to offset that.
  auto look = [&target, opposite](double b) {
    target.setFilters(brightness(b));
    if (opposite) opposite->setFilters(brightness(-b));
  };
  row.listeners.emplace_back(target.addEventListener(rt::MouseEvent::ROLL_OVER, [look](rt::Event&) { look(20); }));
  row.listeners.emplace_back(target.addEventListener(rt::MouseEvent::ROLL_OUT, [look](rt::Event&) { look(0); }));
  row.listeners.emplace_back(target.addEventListener(rt::MouseEvent::MOUSE_DOWN, [look](rt::Event&) { look(40); }));
  row.listeners.emplace_back(target.addEventListener(rt::MouseEvent::MOUSE_UP, [look](rt::Event&) { look(20); }));
}

std::shared_ptr<rt::Sprite> DynamicMenu::squareButton(Row& row, double x_, const std::string& label,
                                                      std::function<void(rt::Event&)> onClick) {
  auto b = box(0, 0, textHeight, textHeight, buttonBackgroundColor);
  b->setX(x_);
  auto tf = textField(0, textHeight, textColor, rt::TextFormatAlign::Center);
  tf->setText(label);
  b->addChild(tf);
  b->setButtonMode(true);
  // With children out of play, the box itself is the target of the pointer events, not its label.
  b->setMouseChildren(false);
  buttonGraphics(row, *b);
  row.listeners.emplace_back(b->addEventListener(rt::MouseEvent::CLICK, std::move(onClick)));
  row.sprite->addChild(b);
  return b;
}

void DynamicMenu::addStaticTextReel(Row& row) {
  const Item& item = A[row.index];
  const double w = sizeX - 2 * cornerSize;
  // A static row is drawn once; refreshRow does not touch it.
  drawBox(row.sprite->graphics(), 0, 0, w, textHeight, backgroundColor, lineColor);
  row.TField = textField(0, w, textColor, alignOf(item.align));
  row.TField->setText(item.text);
  row.sprite->addChild(row.TField);
}

void DynamicMenu::addTextReel(Row& row) {
  const Item& item = A[row.index];
  const double w = sizeX - 2 * cornerSize;
  drawBox(row.sprite->graphics(), 0, 0, w, textHeight, textBackgroundColor, lineColor);
  row.TField = textField(0, w, textColor, rt::TextFormatAlign::Left);
  // The two readouts stay blank until the first refresh. For other variables this first text is
  // unrounded, and the refresh then applies the step.
  if (item.property != kFPS && item.property != kRAM)
    row.TField->setText(item.property + " = " + getVar(item.property).toText());
  row.sprite->addChild(row.TField);
}

void DynamicMenu::addReelReel(Row& row) {
  const Item& item = A[row.index];
  row.mc = item.mc;
  // A null object leaves an empty row that still takes up its place in the list.
  if (!row.mc) return;
  const double w = sizeX - 2 * cornerSize;
  // At width 200 the object's origin moves to x 96 for 0 and to 192 for -1, and vertically to 9 or
  // 18. The default of 1 leaves the object's own coordinates as they are.
  if (item.alignX == 0) row.mc->setX(w / 2);
  if (item.alignX == -1) row.mc->setX(w);
  if (item.alignY == 0) row.mc->setY(textHeight / 2);
  if (item.alignY == -1) row.mc->setY(textHeight);
  row.sprite->addChild(row.mc);
}

void DynamicMenu::addButtonReel(Row& row) {
  const Item& item = A[row.index];
  rt::Sprite& s = *row.sprite;
  if (row.index == 0) {
    const double w = sizeX - 2 * cornerSize;
    drawBox(s.graphics(), 0, 0, w, textHeight, titleBackgroundColor, lineColor);
    row.TField = textField(0, w, titleTextColor, rt::TextFormatAlign::Center, true);
    // A release anywhere ends a drag of the window.
    if (rt::Stage* stage = mc->stage())
      row.listeners.emplace_back(
          stage->addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event& e) { dragWindow(e); }));
  } else if (row.index < 3) {
    drawBox(s.graphics(), 0, 0, textHeight, textHeight, closeBackgroundColor, lineColor);
    row.TField = textField(0, textHeight, closeTextColor, rt::TextFormatAlign::Center);
    // Kept so that minimizeWindow can switch the sign between "-" and "+".
    if (row.index == 2) minimizeSign = row.TField;
  } else {
    const double w = sizeX - 2 * cornerSize;
    drawBox(s.graphics(), 0, 0, w, textHeight, buttonBackgroundColor, lineColor);
    row.TField = textField(0, w, textColor, rt::TextFormatAlign::Left);
  }
  row.TField->setText(item.name);
  s.addChild(row.TField);
  s.setButtonMode(true);
  s.setMouseChildren(false);
  // The words an item's listenerTypes may hold. The title's "mouseUp mouseDown" adds two listeners
  // that both lead to buttonClick; an unknown word is ignored.
  static const std::array<std::string_view, 5> kWords = {rt::MouseEvent::MOUSE_UP, rt::MouseEvent::MOUSE_DOWN,
                                                         rt::MouseEvent::CLICK, rt::MouseEvent::ROLL_OVER,
                                                         rt::MouseEvent::ROLL_OUT};
  for (const std::string& word : words(item.listenerTypes))
    for (std::string_view known : kWords)
      if (word == known)
        row.listeners.emplace_back(s.addEventListener(known, [this, &row](rt::Event& e) { buttonClick(row, e); }));
  buttonGraphics(row, s);
}

void DynamicMenu::buttonClick(Row& row, rt::Event& event) {
  // Copies: the function may hide the window, and with it this row.
  const Item item = A[row.index];
  // An extra argument takes precedence over the toggle, so flipping works only for items without
  // one, as addBooleanButton makes them.
  if (item.arg) {
    if (item.func) item.func(event, item.arg);
  } else if (item.booleanToggle) {
    booleanChangeClick(item);
  } else if (item.func) {
    item.func(event, std::nullopt);
  }
}

// Reads and writes through the access function, always storing a real boolean: a variable holding
// 0 becomes true. The row's text follows at the next refresh.
void DynamicMenu::booleanChangeClick(const Item& item) { setVar(item.name, codec::Value(!getVar(item.name).toBoolean())); }

void DynamicMenu::addWindowButtonReel(Row& row) {
  // The sub-window is built with the row but joins the display only when opened. Its position is
  // relative to the row, which lies at x 4: at width 200 a right-hand one goes to 200, so 204 in
  // the window, and a left-hand one 100 wide goes to -108, ending 4 pixels before the window's
  // edge.
  const Item& item = A[row.index];
  rt::Sprite& s = *row.sprite;
  const double w = sizeX - 2 * cornerSize;
  drawBox(s.graphics(), 0, 0, w, textHeight, buttonBackgroundColor, lineColor);
  row.TField = textField(0, w, kWindowButtonLabel, rt::TextFormatAlign::Left);
  row.TField->setText(item.name);
  s.addChild(row.TField);
  // Only the row's own box answers the pointer, never the sub-window.
  row.hitSprite = rt::Sprite::create();
  // Alpha 0 makes the fill invisible while its shape still serves as the hit area.
  drawBox(row.hitSprite->graphics(), 0, 0, w, textHeight, buttonBackgroundColor, lineColor, 0);
  s.addChild(row.hitSprite);
  s.setHitArea(row.hitSprite);
  s.setButtonMode(true);
  s.setMouseChildren(false);
  row.window = rt::Sprite::create();
  // This container lasts as long as the row, so content the owner leaves in it is still there at
  // the next opening.
  row.inside = rt::Sprite::create();
  row.window->addChild(row.inside);
  row.sx = item.sizeX;
  row.sy = item.sizeY;
  // Level with the window's top, a gap beside its left or right edge.
  row.window->setPosition(item.right ? sizeX + spaceSize - cornerSize : -(item.sizeX + spaceSize) - cornerSize,
                          -s.y());
  // The sub-window is passed as the opposite, so that hovering over the button does not tint it.
  buttonGraphics(row, s, row.window.get());
  row.listeners.emplace_back(s.addEventListener(rt::MouseEvent::CLICK, [this, &row](rt::Event&) { windowButtonClick(row); }));
}

void DynamicMenu::windowButtonClick(Row& row) {
  const WindowFunction f = A[row.index].windowFunc;
  if (!row.open) {
    // The owner fills the content before the sub-window appears, and on closing is told while it
    // is still displayed.
    if (f) f(*row.inside, true);
    row.open = true;
    row.sprite->addChild(row.window);
    drawBox(row.window->graphics(), 0, 0, row.sx, row.sy, backgroundColor, lineColor, 0.75);
  } else {
    if (f) f(*row.inside, false);
    row.open = false;
    // Each opening draws the box afresh, so the old drawing is removed here.
    row.window->graphics().clear();
    row.window->removeFromParent();
  }
}

void DynamicMenu::addSlideBarReel(Row& row) {
  const Item& item = A[row.index];
  rt::Sprite& s = *row.sprite;
  const codec::Value value = getVar(item.property);
  row.md = squareButton(row, 0, "D", [this, &row](rt::Event&) {
    const Item& it = A[row.index];
    // The default is written as it stands, without rounding. If it lies between two steps, the
    // next refresh snaps it: 0.37 with accuracy 10 becomes 0.4.
    setVar(it.property, it.defaultValue);
    setRowText(*row.TField, it.property + " = " + it.defaultValue.toText());
    slideBarPlaceKnob(row, it.defaultValue.toNumber());
  });
  auto track = box(kTrackLeft, 0, sizeX - 30, textHeight, textBackgroundColor);
  track->setMouseEnabled(false);
  s.addChild(track);
  row.ms = box(0, 0, textHeight, textHeight, buttonBackgroundColor, 0.75);
  row.ms->setButtonMode(true);
  s.addChild(row.ms);
  buttonGraphics(row, *row.ms);
  row.listeners.emplace_back(row.ms->addEventListener(rt::MouseEvent::MOUSE_DOWN, [&row](rt::Event& e) {
    auto* me = e.as<rt::MouseEvent>();
    // The distance from pointer to knob, which slideBarRefresh adds to the pointer each frame: a
    // knob at 80 pressed at 300 gives -220, so a pointer at 310 puts it at 90.
    row.startX = row.ms->x() - (me ? me->stageX : 0);
    row.dragON = true;
  }));
  // The release is heard on the stage because the pointer can leave the knob during a drag.
  if (rt::Stage* stage = mc->stage())
    row.listeners.emplace_back(
        stage->addEventListener(rt::MouseEvent::MOUSE_UP, [&row](rt::Event&) { row.dragON = false; }));
  // The label lets presses through to the knob under it.
  row.TField = textField(kTrackLeft, sizeX - kKnobRightGap, textColor, rt::TextFormatAlign::Left);
  row.TField->setText(item.property + " = " + value.toText());
  s.addChild(row.TField);
  row.mt = squareButton(row, sizeX - 26, "T", [this, &row](rt::Event&) {
    const std::string& p = A[row.index].property;
    rt::trace(p + " = " + getVar(p).toText() + ";");
  });
  // Comes last because it moves row.ms, which must exist by then.
  slideBarPlaceKnob(row, value.toNumber());
}

void DynamicMenu::slideBarPlaceKnob(Row& row, double value) {
  const Item& item = A[row.index];
  // The fraction of the range, turned into the knob's x. With width 200 and range 5 to 15, a value
  // of 10 gives 0.5 and x 22 + 130 * 0.5 = 87. An empty range or a value that is no number puts
  // the knob at the left end.
  const double span = item.max - item.min;
  // Outside the range the knob stands outside the track.
  const double p = span != 0 && !std::isnan(value) ? (value - item.min) / span : 0;
  row.ms->setX(kTrackLeft + (sizeX - 70) * p);
}

double DynamicMenu::slideBarValue(const Row& row) const {
  const Item& item = A[row.index];
  // The inverse of slideBarPlaceKnob: x 87 at width 200 gives 0.5 again.
  const double p = (row.ms->x() - kTrackLeft) / (sizeX - 70);
  // Steps are counted from zero, not from min, so an end of the range can round past it: min 0.23
  // with step 0.1 gives 0.2.
  return roundToStep(item.min + (item.max - item.min) * p, item.accuracy);
}

void DynamicMenu::slideBarRefresh(Row& row) {
  const Item& item = A[row.index];
  if (row.dragON) {
    rt::Stage* stage = mc->stage();
    const double pointer = stage ? stage->mouseX() : 0;
    // At width 200 the knob is held between 22 and 152, which keeps the fraction between 0 and 1.
    // std::clamp needs its bounds in order, so the window must be at least 70 wide.
    row.ms->setX(std::clamp(row.startX + pointer, kTrackLeft, sizeX - kKnobRightGap));
    const double value = slideBarValue(row);
    // Written on every frame of the drag, even with the pointer at rest, so the bar overrides
    // other writers until the release.
    setVar(item.property, codec::Value(value));
    setRowText(*row.TField, item.property + " = " + codec::Value(value).toText());
    return;
  }
  // Something else set the variable: snap it to the nearest step.
  const double current = getVar(item.property).toNumber();
  // The variable is compared with the rounded value of the knob's position. A value between steps
  // therefore differs as soon as the bar is shown and is rewritten on the first refresh. Values
  // that are no number and empty ranges are left alone.
  if (std::isnan(current) || item.max == item.min || slideBarValue(row) == current) return;
  const double p = (current - item.min) / (item.max - item.min);
  // Nothing is clamped here: with range 5 to 15 a variable set to 20 stays 20, and the knob goes
  // to x 217 at width 200.
  const double value = roundToStep(item.min + (item.max - item.min) * p, item.accuracy);
  setVar(item.property, codec::Value(value));
  setRowText(*row.TField, item.property + " = " + codec::Value(value).toText());
  slideBarPlaceKnob(row, value);
}

void DynamicMenu::addTextInputReel(Row& row) {
  const Item& item = A[row.index];
  rt::Sprite& s = *row.sprite;
  // Decides the layout: with a function the box ends at 170 for width 200, leaving room for "ok"
  // at 174; without one it runs to the row's end at 192.
  const bool withFunction = static_cast<bool>(item.textFunc);
  row.md = squareButton(row, 0, "D", [this, &row](rt::Event&) {
    // Restores the text only; the function is not called until "ok" is pressed.
    row.TField->setText(A[row.index].defaultValue.toText());
  });
  auto back = box(kTrackLeft, 0, withFunction ? sizeX - 30 : sizeX - 2 * cornerSize, textHeight, backgroundColor);
  back->setMouseEnabled(false);
  s.addChild(back);
  row.TField = textField(kTrackLeft, withFunction ? sizeX - kKnobRightGap : sizeX - 30, textColor,
                         rt::TextFormatAlign::Left);
  row.TField->setType(rt::TextFieldType::Input);
  row.TField->setSelectable(true);
  row.TField->setMouseEnabled(true);
  // The row is rebuilt at each show, so text typed before a hide is replaced by the default.
  row.TField->setText(item.defaultValue.toText());
  s.addChild(row.TField);
  if (withFunction)
    row.mt = squareButton(row, sizeX - 26, "ok", [this, &row](rt::Event&) {
      // A copy, because the function may hide the window or append items while it runs. It gets
      // the text as it stands at the click, not at each keystroke.
      const Item it = A[row.index];
      it.textFunc(row.TField->text(), it.arg);
    });
}

// Measures over half a second's worth of frames and so must be called once per frame. At a frame
// rate of 60, h is 30: the time is taken when the counter reaches 29 and again at 0, 29 frames
// later. If 483 ms passed, 1000 / 483 * 29 gives about 60.
void DynamicMenu::getFPS() {
  rt::Stage* stage = mc ? mc->stage() : nullptr;
  const double h = std::floor((stage ? stage->frameRate() : 60) / 2);
  currentUpdateFPS -= 1;
  const double now = static_cast<double>(rt::millisecondsSinceStart());
  // The first frame after a restart sets the starting time, which is why the result counts h - 1
  // intervals, not h.
  if (currentUpdateFPS == h - 1) {
    prevTimeFPS = now;
  } else if (currentUpdateFPS == 0) {
    currentUpdateFPS = h;
    currentFPS = 1000 / (now - prevTimeFPS) * (h - 1);
  }
}

void DynamicMenu::refreshRow(Row& row) {
  // Runs for every row on every frame, so the owner's access function should be cheap. Static
  // texts, sprites, plain buttons, window buttons and text inputs need no refresh and fall
  // through.
  const Item& item = A[row.index];
  if (item.type == "display") {
    if (item.property == kFPS) {
      getFPS();
      setRowText(*row.TField, "fps = " + valueText(codec::Value(currentFPS), item.accuracy));
    } else if (item.property == kRAM) {
      setRowText(*row.TField, ramText(rt::memoryInUse()));
    } else {
      setRowText(*row.TField, item.property + " = " + valueText(getVar(item.property), item.accuracy));
    }
  } else if (item.type == "button" && item.useNameAsDisplayVar) {
    // A toggle has no step, so its value is shown as plain text.
    setRowText(*row.TField, item.name + " = " + valueText(getVar(item.name), item.accuracy));
  } else if (item.type == "slideBar") {
    slideBarRefresh(row);
  }
}
