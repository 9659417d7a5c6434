// The window itself: items, show and hide, the per-frame update, dragging,
// minimising and the binding by name. The rows of each kind are built in
// DynamicMenuControls.cpp.
#include "game/debug/DynamicMenu.h"

#include <cmath>

#include "game/debug/DynamicMenuRow.h"
#include "runtime/display/stage.h"
#include "runtime/numbers.h"

// Items 0, 1 and 2 are the title, close and minimise buttons, in that order. Row placement,
// minimising and item removal rely on these indexes, so user items start at 3.
DynamicMenu::DynamicMenu(std::string name, std::shared_ptr<rt::DisplayObjectContainer> container_, AccessFunction F_,
                         double x_, double y_, double sizeX_)
    : F(std::move(F_)), container(std::move(container_)), x(x_), y(y_), sizeX(sizeX_) {
  initColorSetBlueGrey();
  TFormat = rt::TextFormat("Calibri", 13, textColor, false, rt::TextFormatAlign::Left);
  // The title needs both events because dragWindow starts a drag on the press and ends it on the
  // release.
  addButton(std::move(name), [this](rt::Event& e, const auto&) { dragWindow(e); }, "mouseUp mouseDown");
  addButton("\u00D7", [this](rt::Event&, const auto&) { closeWindow(); });
  addButton("-", [this](rt::Event&, const auto&) { minimizeWindow(); });
  // The three window buttons share one line, hence the minus 2 in fullHeight: 3 items give 4 + 22
  // = 26, and 5 items give 70.
  sizeY = fullHeight();
}

DynamicMenu::~DynamicMenu() { destroy(); }

void DynamicMenu::initColorSetBlueGrey() {
  backgroundColor = 0xCFE2F5;
  textColor = 0x001326;
  lineColor = 0x164676;
  titleTextColor = 0x001326;
  closeTextColor = 0xCFE2F5;
  titleBackgroundColor = 0xE6EEFF;
  closeBackgroundColor = 0x255C94;
  textBackgroundColor = 0xBBD0EA;
  buttonBackgroundColor = 0x8FB3D6;
}

void DynamicMenu::show() {
  if (!mc) {
    // A window hidden while minimised opens expanded again.
    expandedMenu = true;
    sizeY = fullHeight();
    mc = rt::Sprite::create();
    mc->setPosition(x, y);
    backgroundSprite = rt::Sprite::create();
    drawBackground();
    mc->addChild(backgroundSprite);
    container->addChild(mc);
    for (auto type : {rt::MouseEvent::MOUSE_DOWN, rt::MouseEvent::MOUSE_UP})
      windowListeners.emplace_back(backgroundSprite->addEventListener(type, [this](rt::Event& e) { dragWindow(e); }));
    for (size_t i = 0; i < A.size(); ++i) addElementToDisplay(i);
    // Marks these items as built, so that update adds rows just for items appended later.
    lastIndex = A.size();
  }
  if (!running) {
    running = true;
    frameListener = mc->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { update(); });
  }
  bringToTop();
}

void DynamicMenu::hide() {
  // Rows are torn down while A is intact, since removeReel looks up a sub-window's function there
  // by index.
  if (mc) {
    // Rows go in item order; an open sub-window tells its owner it closes.
    for (auto& row : M) removeReel(*row);
    M.clear();
    windowListeners.clear();
    backgroundSprite->graphics().clear();
    backgroundSprite->removeFromParent();
    backgroundSprite.reset();
    minimizeSign.reset();
    mc->removeFromParent();
  }
  if (running) {
    running = false;
    frameListener.remove();
  }
  // A dragged position is lost with mc, so the next show opens at the home position x, y.
  mc.reset();
  dragON = false;
  // Called even when the window was already hidden.
  if (hideCallback) hideCallback();
}

void DynamicMenu::switchDisplay() {
  if (mc)
    hide();
  else
    show();
}

void DynamicMenu::destroy() {
  // The callbacks go first so that the hide below does not call into an owner that may be half
  // destroyed. A and F are cleared after it because closing an open sub-window still needs them.
  hideCallback = nullptr;
  updateCallback = nullptr;
  hide();
  A.clear();
  F = nullptr;
  container.reset();
}

void DynamicMenu::drawBackground() {
  rt::Graphics& g = backgroundSprite->graphics();
  g.clear();
  drawBox(g, 0, 0, sizeX, sizeY, backgroundColor, lineColor);
}

void DynamicMenu::update() {
  // Comparing sizes is enough to spot new items, because the removal functions hide the window
  // before they shrink A.
  if (A.size() != lastIndex) {
    const size_t from = lastIndex;
    lastIndex = A.size();
    // Rows appended while minimised wait, hidden, for the window to expand.
    if (expandedMenu) {
      sizeY = fullHeight();
      drawBackground();
    }
    for (size_t i = from; i < A.size(); ++i) addElementToDisplay(i);
  }
  // A row's refresh may hide the window (a button's function); stop then.
  for (size_t i = 0; mc && i < M.size(); ++i) refreshRow(*M[i]);
  if (!mc) return;
  if (dragON) {
    rt::Stage* stage = mc->stage();
    if (stage) {
      double nx = stage->mouseX() + dragX;
      double ny = stage->mouseY() + dragY;
      const double W = stage->stageWidth();
      const double H = stage->stageHeight();
      // Near an edge the window snaps to it; at or beyond it, nothing snaps.
      if (nx > 0 && nx < 10) nx = 4;
      if (ny > 0 && ny < 10) ny = 4;
      // With W 800 and sizeX 200, nx 593 puts the right edge at 793, inside the last 10 pixels, so
      // nx becomes 596 and leaves a 4 pixel gap.
      if (nx + sizeX > W - 10 && nx + sizeX < W) nx = W - 4 - sizeX;
      if (ny + sizeY > H - 10 && ny + sizeY < H) ny = H - 4 - sizeY;
      mc->setPosition(nx, ny);
    }
  }
  // Runs last, after rows and position are up to date, and is skipped on a frame in which a
  // refresh hid the window.
  if (updateCallback) updateCallback();
}

void DynamicMenu::bringToTop() {
  if (!mc || !container) return;
  if (container->numChildren() > 0 && container->getChildAt(container->numChildren() - 1) != mc)
    container->addChild(mc);
}

void DynamicMenu::dragWindow(rt::Event& event) {
  if (!mc) return;
  if (event.type() == rt::MouseEvent::MOUSE_DOWN) {
    // Only a press on the window itself starts a drag.
    rt::DisplayObject* target = event.targetObject();
    if (!target || !mc->contains(target)) return;
    rt::Stage* stage = mc->stage();
    if (!stage) return;
    bringToTop();
    dragON = true;
    // Keeps the grabbed point under the pointer: a window at 100 pressed at 130 gives -30, so a
    // pointer at 150 puts the window at 120.
    dragX = mc->x() - stage->mouseX();
    dragY = mc->y() - stage->mouseY();
  } else if (event.type() == rt::MouseEvent::MOUSE_UP) {
    // One release can arrive through the title, the background and the stage; clearing the flag
    // again does no harm.
    dragON = false;
  }
}

void DynamicMenu::closeWindow() { hide(); }

void DynamicMenu::minimizeWindow() {
  if (!mc) return;
  bringToTop();
  if (expandedMenu) {
    if (minimizeSign) setRowText(*minimizeSign, "+", rt::TextFormatAlign::Center);
    expandedMenu = false;
    // 4 + 18 + 4 = 26, the height of a window without user items.
    sizeY = cornerSize + textHeight + spaceSize;
  } else {
    if (minimizeSign) setRowText(*minimizeSign, "-", rt::TextFormatAlign::Center);
    sizeY = fullHeight();
    expandedMenu = true;
  }
  drawBackground();
  // Hidden rows stay in M, so they are still refreshed every frame and keep reading their
  // variables.
  for (auto& row : M)
    if (row->index >= 3) row->sprite->setVisible(expandedMenu);
}

void DynamicMenu::setWidth(double width) {
  sizeX = width;
  if (mc) {
    // Row widths are fixed when rows are built, so a new width needs a rebuild. It also closes
    // sub-windows, calls the hide callback and returns the window to its home position.
    hide();
    show();
  }
}

void DynamicMenu::resetPosition() {
  if (mc) mc->setPosition(x, y);
}

void DynamicMenu::setCoordinates(double x_, double y_) {
  x = x_;
  y = y_;
  resetPosition();
}

void DynamicMenu::align(const DynamicMenu& other, std::string_view side, int snap) {
  const double W = getWidth(), H = getHeight();
  const double ox = other.getX(), oy = other.getY(), ow = other.getWidth(), oh = other.getHeight();
  // For another window at 100 with size 200 and this one of size 100, snap 0 gives 150, 1 gives
  // 200, and other values give 100.
  auto across = [snap](double o, double oSize, double size) {
    if (snap == 0) return o + oSize / 2 - size / 2;
    if (snap == 1) return o + oSize - size;
    return o;
  };
  // An unknown side changes nothing. The position is computed once and does not follow the other
  // window afterwards.
  if (side == "left")
    setCoordinates(ox - (W + spaceSize), across(oy, oh, H));
  else if (side == "right")
    setCoordinates(ox + ow + spaceSize, across(oy, oh, H));
  else if (side == "top")
    setCoordinates(across(ox, ow, W), oy - (H + spaceSize));
  else if (side == "bottom")
    setCoordinates(across(ox, ow, W), oy + oh + spaceSize);
}

namespace {

// The item fields that callers can match, as data values.
std::optional<codec::Value> itemField(const DynamicMenu::Item& item, std::string_view field) {
  // An empty field counts as absent and matches nothing, except the text of a static text item.
  auto text = [](const std::string& s) -> std::optional<codec::Value> {
    if (s.empty()) return std::nullopt;
    return codec::Value(s);
  };
  if (field == "type") return text(item.type);
  if (field == "property") return text(item.property);
  if (field == "name") return text(item.name);
  if (field == "text") return item.type == "staticText" ? std::optional<codec::Value>(item.text) : std::nullopt;
  if (field == "align") return text(item.align);
  if (field == "listenerTypes") return text(item.listenerTypes);
  // This is the stored step, so an item added with accuracy 10 is matched by 0.1.
  if (field == "accuracy" && !std::isnan(item.accuracy)) return codec::Value(item.accuracy);
  return std::nullopt;
}

bool sameValue(const codec::Value& a, const codec::Value& b) {
  // Types are not converted: the number 1 does not match the string "1".
  if (a.isNumber() && b.isNumber()) return a.asNumber() == b.asNumber();
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  if (a.isBoolean() && b.isBoolean()) return a.asBool() == b.asBool();
  return false;
}

}  // namespace

void DynamicMenu::removeItem(const codec::Value& value, std::string_view field, bool all) {
  // Rows refer to items by index, so they must be gone before A changes. The window stays hidden
  // until the caller shows it.
  if (mc) hide();
  for (size_t i = 3; i < A.size();) {
    const std::optional<codec::Value> v = itemField(A[i], field);
    if (v && sameValue(*v, value)) {
      // The next item slides into place i, so i does not advance after an erase.
      A.erase(A.begin() + static_cast<long>(i));
      if (!all) break;
    } else {
      ++i;
    }
  }
}

void DynamicMenu::removeAllItems() {
  if (mc) hide();
  A.resize(3);
}

void DynamicMenu::resetSlideBarDefaultValue(std::string_view property) {
  // The current value becomes what the "D" button restores, on every slide bar bound to this
  // property.
  for (Item& item : A)
    if (item.type == "slideBar" && item.property == property) item.defaultValue = getVar(property);
}

std::string DynamicMenu::getTextValue(int id) const {
  // An id of -1 would wrap round to index 2, the minimise button, which the id < 0 test rules out.
  // An item whose row is not built yet gives "".
  const size_t index = static_cast<size_t>(id) + 3;
  if (!mc || id < 0 || index >= M.size() || !M[index]->TField) return "";
  return M[index]->TField->text();
}

// An absent value tells the access function to read; after destroy there is no function and the
// result is an empty value.
codec::Value DynamicMenu::getVar(std::string_view property) const { return F ? F(property, std::nullopt) : codec::Value(); }

void DynamicMenu::setVar(std::string_view property, const codec::Value& value) const {
  if (F) F(property, value);
}

// To the nearest step, then to seven decimals, which drops the tails that
// multiples of a decimal step pick up in binary.
double DynamicMenu::roundToStep(double v, double step) const {
  if (std::isnan(step)) return v;
  // With step 0.1, 0.37 becomes 4 steps, 0.4. For 0.3 the product is 0.30000000000000004, which
  // the second rounding turns back into 0.3.
  return rt::roundHalfUp(rt::roundHalfUp(v / step) * step * roundErrorFix) / roundErrorFix;
}

std::string DynamicMenu::valueText(const codec::Value& value, double step) const {
  if (value.isNumber() && !std::isnan(step)) return codec::Value(roundToStep(value.asNumber(), step)).toText();
  return value.toText();
}

void DynamicMenu::setRowText(rt::TextField& field, const std::string& text, rt::TextFormatAlign align) const {
  // Rows call this every frame, so unchanged text costs nothing more; its alignment is then left
  // alone too.
  if (field.text() == text) return;
  field.setText(text);
  rt::TextFormat format = field.getTextFormat();
  format.align = align;
  field.setTextFormat(format);
}
