/*
 * Builds a part's picture from its outline, picks the frame for its state and turns pointer events
 * into a held flag that MorvaneBody reads before snapping. addMain comes first: added frames are
 * copies of its first one, and the listeners and state switches do nothing until the picture
 * exists. normalFrame remembers the resting look while the over or pressed frame covers it, so a
 * state change during a drag shows once the part is released and the pointer is off it. A press
 * can arrive from the physics callback or from the hit area, and both end in onMouseDown.
 */
#include "game/puzzle/MorvanePart.h"

#include <numbers>

#include "app/AF.h"
#include "app/Global.h"
#include "build_config.h"
#include "codec/value.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneSounds.h"
#include "game/puzzle/ConnectionBranch.h"
#include "game/puzzle/MorvaneBody.h"
#include "game/puzzle/MorvaneWorld.h"
#include "game/puzzle/PuzzleDefaults.h"
#include "game/puzzle/PuzzleDrawing.h"
#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "runtime/display/stage.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"
#include "world/parts/VektPartGraphic.h"

// The graphic list is kept as a pointer to the caller's vector, which must still exist when
// addMain appends to it.
MorvanePart::MorvanePart(std::shared_ptr<rt::Sprite> layer1_, std::shared_ptr<rt::Sprite> layer2_,
                         std::shared_ptr<VektPartBody> body_, phys::Space* space_, GraphicList& GList_,
                         rt::FilterList filters_, rt::FilterList shadowFilters_, rt::PixelBufferPtr bitmapFill_)
    : layer1(std::move(layer1_)),
      layer2(std::move(layer2_)),
      space(space_),
      GList(&GList_),
      body(std::move(body_)),
      filters(std::move(filters_)),
      shadowFilters(std::move(shadowFilters_)),
      bitmapFill(std::move(bitmapFill_)) {}

MorvanePart::~MorvanePart() { destroy(); }

void MorvanePart::addMain(const std::vector<rt::Point>& P, double pX, double pY, double oX, double oY, double scale,
                          int extendBounds) {
  // An empty outline leaves the part without a picture, and checkPicture then turns later calls
  // away.
  if (P.empty()) return;
  const rt::Point g{pX + oX, pY + oY};

  // The wood is sampled where the part lies in the scene, so neighbouring
  // parts continue each other's grain.
  auto drawing = rt::Shape::create();
  drawing->graphics().beginBitmapFill(bitmapFill, rt::Matrix::rotation(std::numbers::pi / 4), true, true);
  puzzle::drawOutline(drawing->graphics(), P, scale, g);
  // Takes back the offset given to drawOutline, so the picture sits around its own origin although
  // its fill was laid out in scene coordinates.
  drawing->setPosition(-g.x, -g.y);

  mouseEventSprite = rt::Sprite::create();
  auto hit = rt::Shape::create();
  hit->graphics().beginFill(0x000000);
  // Drawn at scale 1, because only the bitmap is shrunk by 1 / scale below and the hit area hangs
  // on the holder in scene units.
  puzzle::drawOutline(hit->graphics(), P, 1, g);
  hit->setPosition(-g.x, -g.y);
  mouseEventSprite->addChild(hit);

  drawing->setFilters(filters);
  BAAMain = std::make_shared<BitmapAnimationAsset>();
  // The raster scale is 1 because the outline was already drawn at the display scale; scaling here
  // too would enlarge it twice.
  BAAMain->createFromReel(drawing, 1, 1, 1, -1, codec::Value::object({{"extendBounds", double(extendBounds)}}));

  GMain = std::make_shared<VektPartGraphic>(0, 0);
  GMain->setUniqueID(AF::getUniqueID());
  GMain->setModifyID(AF::getUniqueID());
  GMain->createNew(codec::Value::object({{"gX", g.x}, {"gY", g.y}, {"grot", 0.0}, {"stopAnimation", true}}));
  GMain->assignBody1(body);
  GMain->createBitmap(layer1, BAAMain);
  if (auto BA = GMain->getBitmapAnimationObject()) {
    // At a display scale of 2 the bitmap is shown at 0.5, which matches the body's size while
    // keeping the finer pixels.
    BA->setScaleX(1 / scale);
    BA->setScaleY(1 / scale);
  }
  GMain->finishAssign();
  GMain->setAdditionalDrawDistance(puzzle::kPartDrawDistance);
  GList->push_back(GMain);
  GMain->setSpace(space, true);
  auto holder = GMain->getHolderSprite();
  holder->setMouseEnabled(false);

  holder->addChild(mouseEventSprite);
  // Full transparency hides the black fill; the sprite serves only as the target for the
  // listeners.
  mouseEventSprite->setAlpha(0);
}

// Each call adds one frame at the end, so the order of calls must agree with the frame constants
// used by the state switches. The filters start from the first frame every time and do not build
// up from one added frame to the next.
void MorvanePart::addFilteredFrameToMain(const rt::FilterList& set) {
  if (!BAAMain || !BAAMain->getBitmapAnimationStorage()) return;
  const auto& storage = BAAMain->getBitmapAnimationStorage();
  auto& frames = *storage->getBitmapData();
  auto& offsets = *storage->getOffsetPoints();
  if (frames.empty()) return;
  const rt::PixelBuffer& first = *frames.front();
  // The copy has the first frame's size, so a filter that spreads further than the margin given to
  // addMain is cut at the edge. The equal size is also why the first offset can be reused.
  auto copy = rt::PixelBuffer::create(first.width(), first.height(), first.transparent(), 0);
  copy->copyPixels(first, first.rect(), {0, 0});
  rt::applyFilters(set, *copy);
  frames.push_back(copy);
  offsets.push_back(offsets.front());
  // The player was set up when the storage held fewer frames, so it is told about the change.
  if (GMain && GMain->getBitmapAnimationObject()) GMain->getBitmapAnimationObject()->updateStorageInformation();
}

void MorvanePart::setMorvaneBody(MorvaneBody* body_) {
  ZMBody = body_;
  // Links both sides, because the physics press reaches this picture through the body's ZMPart.
  if (ZMBody) ZMBody->ZMPart = this;
}

void MorvanePart::setMaterials(MaterialPtr mdefault_, MaterialPtr mheavy_, MaterialPtr mlight_) {
  mdefault = std::move(mdefault_);
  mheavy = std::move(mheavy_);
  mlight = std::move(mlight_);
}

bool MorvanePart::checkPicture() const {
  if (!GMain) {
    rt::trace("error: main graphics object is not created at MorvanePart");
    return false;
  }
  const auto BA = GMain->getBitmapAnimationObject();
  if (!BA) {
    rt::trace("error: bitmap animation object is not created at MorvanePart");
    return false;
  }
  if (!BA->getBitmap()) {
    rt::trace("error: bitmap is not created at MorvaneGraphics");
    return false;
  }
  return true;
}

bool MorvanePart::isPaused() const { return ZMWorld && ZMWorld->ZMGame.isPaused(); }

void MorvanePart::showFrame(int frame) {
  // Recorded even when there is no graphic, so getShownFrame gives the last frame asked for.
  shownFrame = frame;
  if (GMain) GMain->showFrame(frame);
}

int MorvanePart::getShownFrame() const { return shownFrame; }

// Unlike the two switches below, this one shows its frame at once and drops the held and over
// flags.
void MorvanePart::switchToStatic() {
  if (!checkPicture()) return;
  normalFrame = puzzle::kFrameStatic;
  showFrame(normalFrame);
  overON = false;
  dragON = false;
}

void MorvanePart::switchToSnapped() {
  if (!checkPicture()) return;
  normalFrame = puzzle::kFrameSnapped;
  // A held or hovered part keeps its current frame; the new resting frame appears on release or
  // when the pointer leaves.
  if (!dragON && !overON) showFrame(normalFrame);
}

void MorvanePart::switchToDefault() {
  if (!checkPicture()) return;
  normalFrame = puzzle::kFrameDefault;
  if (!dragON && !overON) showFrame(normalFrame);
}

void MorvanePart::addEventListeners() {
  if (eventListenersAdded || !checkPicture()) return;
  mouseEventSprite->setButtonMode(true);
  auto listen = [this](rt::EventDispatcher& target, std::string_view type) {
    listeners.push_back(target.addEventListener(type, [this](rt::Event& e) { handle(e); }));
  };
  // Without these two events overON stays false on Android, so a release there goes straight to
  // the resting frame.
  if constexpr (!CONFIG::android) {
    listen(*mouseEventSprite, rt::MouseEvent::MOUSE_OVER);
    listen(*mouseEventSprite, rt::MouseEvent::MOUSE_OUT);
  }
  listen(*mouseEventSprite, rt::MouseEvent::MOUSE_DOWN);
  listen(*mouseEventSprite, rt::MouseEvent::MOUSE_UP);
  // Catches a release outside the hit area, which would otherwise leave the part held. Parts that
  // were not pressed hear it too, so onMouseUp has to be harmless when repeated or when no press
  // came before.
  if (rt::Stage* stage = Global::getStage()) listen(*stage, rt::MouseEvent::MOUSE_UP);
  eventListenersAdded = true;
}

void MorvanePart::removeEventListeners() {
  if (eventListenersAdded && checkPicture()) {
    mouseEventSprite->setButtonMode(false);
    // Dropping the scoped handles detaches the handlers, which capture this object.
    listeners.clear();
    eventListenersAdded = false;
  }
  overON = false;
  dragON = false;
}

void MorvanePart::handle(const rt::Event& event) {
  // Events during a pause are dropped whole, so the flags and the frame stay as they were.
  if (!checkPicture() || isPaused()) return;
  const std::string& type = event.type();
  if (type == rt::MouseEvent::MOUSE_UP) {
    onMouseUp();
  } else if (type == rt::MouseEvent::MOUSE_DOWN) {
    onMouseDown();
  } else if (type == rt::MouseEvent::MOUSE_OVER) {
    // Hovering during a drag only sets the flag, which onMouseUp then uses to choose the frame.
    if (!dragON) showFrame(puzzle::kFrameMouseOver);
    overON = true;
  } else if (type == rt::MouseEvent::MOUSE_OUT) {
    if (!dragON) showFrame(normalFrame);
    overON = false;
  }
}

// Every body above the node takes the material; a node without a body ends
// its branch.
void MorvanePart::spreadAbove(ConnectionBranch& node, const MaterialPtr& material) {
  node.forEachAbove([&material](ConnectionBranch& n) {
    if (!n.body) return false;
    n.body->overrideMaterial(material);
    return true;
  });
}

void MorvanePart::onMouseDown() {
  if (isPaused()) return;
  showFrame(puzzle::kFrameMouseDown);
  dragON = true;
  MorvaneSounds::playAssetStatic("PartClick", false, 1, 0);
  if (branch && mlight) spreadAbove(*branch, mlight);
}

void MorvanePart::onMouseUp() {
  if (isPaused()) return;
  showFrame(overON ? puzzle::kFrameMouseOver : normalFrame);
  dragON = false;
  // The press spread from this part's own node, but the release starts at the bottom of the tree,
  // so it also covers branches beside this part.
  if (branch && mdefault) spreadAbove(*branch->getBottomBranch(), mdefault);
}

void MorvanePart::destroy() {
  // Has to come first, as removing the listeners needs both the graphic and the hit area that are
  // let go below.
  removeEventListeners();
  if (mouseEventSprite) mouseEventSprite->removeFromParent();
  mouseEventSprite.reset();
  if (branch) {
    // With no part on the node, treeAllowsSnap ends its walk toward the root here instead of
    // reading a destroyed part.
    branch->ZMPart = nullptr;
    branch->constraint.reset();
    branch->to.clear();
    branch->body.reset();
    branch->from = nullptr;
  }
  branch = nullptr;
  layer1.reset();
  layer2.reset();
  space = nullptr;
  body.reset();
  filters.clear();
  shadowFilters.clear();
  if (BAAMain) BAAMain->destroy();
  BAAMain.reset();
  GMain.reset();
  ZMBody = nullptr;
}
