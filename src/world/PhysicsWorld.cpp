/*
 * Runs one physics space, its parts and its view from a fixed-step frame, and lets the pointer
 * drag dynamic bodies. The constructor prepares the layers, the listeners and an idle drag joint;
 * loadLevel then fills the part list and the space, and update moves everything on until
 * clearLevel empties them. Each frame steps the space, updates the parts, takes the camera matrix,
 * passes it through updateTransform to the layers and corner points, and draws last. Pointer
 * handlers work in world coordinates through the inverse of that same matrix, so the view must be
 * current before a drag is updated.
 */
#include "world/PhysicsWorld.h"

#include <cmath>

#include "app/AF.h"
#include "app/Global.h"
#include "physics/body.h"
#include "physics/shape.h"
#include "runtime/display/stage.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "store/GameSaveFile.h"

namespace {

// An absent value gives a null record, which the main constructor takes as having no host: neither
// the record nor the sound hook is then stored.
std::shared_ptr<const VektExternalInfo> externalInfoFrom(const codec::Value& value) {
  if (value.isAbsent()) return nullptr;
  auto info = std::make_shared<VektExternalInfo>();
  info->data = value;
  return info;
}

// The chain from an object up to the top of its tree, the object first.
std::vector<const rt::DisplayObject*> ancestry(const rt::DisplayObject* object) {
  std::vector<const rt::DisplayObject*> chain;
  for (; object; object = object->parent()) chain.push_back(object);
  return chain;
}

}  // namespace

PhysicsWorld::PhysicsWorld(std::shared_ptr<rt::Sprite> container_, std::shared_ptr<GameSaveFile> GSF_,
                           codec::Value ExternalInfo_, PlaySoundFunction playSound, double gameScale_)
    : PhysicsWorld(std::move(container_), std::move(GSF_), externalInfoFrom(ExternalInfo_), std::move(playSound),
                   gameScale_) {}

PhysicsWorld::PhysicsWorld(std::shared_ptr<rt::Sprite> container_, std::shared_ptr<GameSaveFile> GSF_,
                           std::shared_ptr<const VektExternalInfo> ExternalInfo_, PlaySoundFunction playSound,
                           double gameScale_)
    : container(std::move(container_)), gameScale(gameScale_), GSF(std::move(GSF_)) {
  // Checked before anything else in the body, since the lines below read the stage through the
  // container and the asset lists through the store.
  if (!container || !GSF) throw rt::Error("the physics world needs its container and the store");
  rt::Stage* stage = container->stage();
  if (stage == nullptr) throw rt::Error("the physics container must be on the stage");

  GAL = GSF->getGraphicAssetListObject();
  GALTextures = GSF->getTextureAssetListObject();
  if (ExternalInfo_) {
    ExternalInfo = std::move(ExternalInfo_);
    PlaySound = std::move(playSound);
  }

  container->setScaleX(gameScale);
  container->setScaleY(gameScale);

  // The stage size is read once, as whole numbers. The view calculations use these copies, so a
  // later change of the global size does not reach them.
  stageWidth = rt::toInt32(Global::stageWidth);
  stageHeight = rt::toInt32(Global::stageHeight);
  *viewCorner1 = {0, 0};
  *viewCorner2 = {static_cast<double>(stageWidth), static_cast<double>(stageHeight)};

  // The handlers capture this, so the listeners must not outlive the world; the destructor removes
  // them first.
  keyDownListener = stage->on<rt::KeyboardEvent>(rt::KeyboardEvent::KEY_DOWN,
                                                 [this](rt::KeyboardEvent& e) { PList.updateKeyboard(&e); });
  keyUpListener = stage->on<rt::KeyboardEvent>(rt::KeyboardEvent::KEY_UP,
                                               [this](rt::KeyboardEvent& e) { PList.updateKeyboard(&e); });
  deactivateListener = stage->addEventListener(rt::Event::DEACTIVATE, [this](rt::Event&) { stageUnfocusEvent(); });

  space.setGravity({0, 600});
  space.setVelocityIterations(velocityIterations);
  space.setPositionIterations(positionIterations);

  // The joint is built against the space but taken out again, so that enableMouseDrag is the one
  // place that puts it in and adds the pointer listeners.
  mouseDragJoint = phys::makePointerDragJoint(space);
  mouseDragJoint->setActive(false);
  mouseDragJoint->setSpace(nullptr);
  enableMouseDrag();
  // This first finger body belongs to no space yet; loadLevel puts it in. It has to exist from
  // here on, because clearLevel uses it without a null test.
  setFingerBody(1);

  layerContainer = rt::Sprite::create();
  // Inserting at index 0 puts each new layer beneath the earlier ones, so creation order is
  // drawing order from top to bottom: 1 to 5, then 21 to 26.
  auto addLayer = [this](int32_t layer, std::shared_ptr<rt::Point> p1, std::shared_ptr<rt::Point> p2) {
    auto sprite = rt::Sprite::create();
    Layers[layer] = sprite;
    CornersByLayer[layer] = VektCornerPair{std::move(p1), std::move(p2)};
    layerContainer->addChildAt(sprite, 0);
    return sprite;
  };
  // These five layers share the two view corner points, so writing to the points updates all five
  // pairs at once. The points must be changed in place, never replaced.
  for (int32_t layer = 1; layer <= 5; ++layer) LayerTopList.push_back(addLayer(layer, viewCorner1, viewCorner2));
  // Back layers can move at their own speed and zoom, so each gets its own corner points. With the
  // starting ratios of 1 they follow the main view.
  for (int32_t layer = 21; layer <= 26; ++layer) {
    LayerBackList.push_back(addLayer(layer, std::make_shared<rt::Point>(), std::make_shared<rt::Point>()));
    LayerBackSpeedRatioX.push_back(1);
    LayerBackSpeedRatioY.push_back(1);
    LayerBackZoomRatio.push_back(1);
  }
  container->addChild(layerContainer);
}

PhysicsWorld::~PhysicsWorld() {
  keyDownListener.remove();
  keyUpListener.remove();
  deactivateListener.remove();
  mouseDownListener.remove();
  mouseUpListener.remove();
  clearLevel();
}

// ---- level --------------------------------------------------------------

void PhysicsWorld::disable() {
  clearLevel();
  enabled = false;
}

// Clears the old level before loading. Materials come first because the parts are given the
// material list, and parts are loaded before they enter the space. The closing update does nothing
// unless the world has been enabled and running is already set.
void PhysicsWorld::loadLevel(const std::string& /*type*/, int32_t index, bool /*useBackground*/) {
  physicsFreezed = false;
  clearLevel();
  MList.loadMaterials(GSF->getMaterialList());
  auto levelParts = GSF->getLevelPartList(index);
  auto worldParts = GSF->getWorldPartList(0);
  PList.setObjects(levelParts, worldParts, &MList, GAL, GALTextures, &Layers, ExternalInfo, PlaySound);
  PList.loadParts();
  PList.addToSpace(&space);
  fingerBody->setSpace(&space);
  running = true;
  update();
}

// Also runs before every load and from the destructor, so it must work when no level is loaded.
// Dropping the camera matrix keeps the old level's view from carrying over into the next.
void PhysicsWorld::clearLevel() {
  updateTransform(rt::Matrix::identity());
  cameraMatrix.reset();
  // A held body goes with its level: the grip must not keep it.
  releaseGrab();
  PList.destroy();
  if (fingerBody->space()) fingerBody->setSpace(nullptr);
  running = false;
}

void PhysicsWorld::update() {
  if (!enabled || !running) return;
  // The step length depends only on the frame rate setting, not on the time that really passed, so
  // a late frame slows the simulation instead of enlarging the step.
  if (!physicsFreezed) space.step(1.0 / Global::fps);
  PList.updateBodies();
  PList.updateConditions();
  if (!physicsFreezed) PList.updateKeys();
  // The corners here are still those of the previous frame, since the camera is read further down.
  // In the first frame of a level they span the whole stage, as clearLevel left them.
  PList.updateActivators(*viewCorner1, *viewCorner2);
  PList.updateEmitters();

  double shakeX = 0;
  double shakeY = 0;
  if (ExternalInfo) {
    // The vertical shake is asked for only when the record has the horizontal call; without that
    // one both stay 0.
    if (const auto* getShakeX = ExternalInfo->findCall("getCameraShakeX")) {
      shakeX = (*getShakeX)({}).toNumber();
      if (const auto* getShakeY = ExternalInfo->findCall("getCameraShakeY")) shakeY = (*getShakeY)({}).toNumber();
    }
  }
  // When the cameras give no matrix in this frame, the last one stays in force, so the view holds
  // its place.
  if (auto matrix = PList.updateCameras(shakeX, shakeY)) cameraMatrix = matrix;
  if (cameraMatrix) {
    updateTransform(*cameraMatrix);
  } else {
    *viewCorner1 = {0, 0};
    *viewCorner2 = {static_cast<double>(stageWidth), static_cast<double>(stageHeight)};
  }

  // Material changes are passed on before the drawing calls. An empty name list means that the
  // table was saved but no value differs, so the parts are left alone.
  if (auto names = MList.update(); names && !names->empty()) PList.updateMaterials(*names);
  PList.updateTextures(container->x(), container->y(), rt::toInt32(Global::stageWidth),
                       rt::toInt32(Global::stageHeight));
  PList.updateGraphics(CornersByLayer, false);
  // Comes last so that the held point is worked out with this frame's view; a moving camera then
  // drags the body along even if the pointer rests.
  updateMouseDrag();
}

// The scale multiplies the game scale rather than replacing it. The finger body is rebuilt to
// match: at twice the scale its radius halves, which keeps its size on screen the same.
void PhysicsWorld::setLevelScale(double scale) {
  levelScale = scale;
  container->setScaleX(gameScale * scale);
  container->setScaleY(gameScale * scale);
  setFingerBody(scale);
}

void PhysicsWorld::setGravity(double y) { space.setGravity({0, y}); }

void PhysicsWorld::setVelocityIterations(int32_t v) {
  velocityIterations = v;
  space.setVelocityIterations(v);
}

void PhysicsWorld::setPositionIterations(int32_t v) {
  positionIterations = v;
  space.setPositionIterations(v);
}

std::shared_ptr<rt::Sprite> PhysicsWorld::getLayerSprite(int32_t layerNum) const {
  auto it = Layers.find(layerNum);
  if (it == Layers.end()) throw rt::Error("layer " + std::to_string(layerNum) + " is out of range");
  return it->second;
}

// ---- view ---------------------------------------------------------------

void PhysicsWorld::updateTransform(const rt::Matrix& M) {
  viewMatrix = M;
  // Mapping the stage's two corners back through the inverse gives the visible area in world
  // coordinates. M must therefore be invertible.
  viewMatrixInverse = M.inverted();
  const rt::Point origin{0, 0};
  const rt::Point far{static_cast<double>(stageWidth), static_cast<double>(stageHeight)};
  AF::matrixTransformPoint(viewMatrixInverse, *viewCorner1, origin);
  AF::matrixTransformPoint(viewMatrixInverse, *viewCorner2, far);
  for (const auto& layer : LayerTopList) layer->setTransformMatrix(M);

  // The horizontal scale of the view, as long as M has no rotation or skew; the back layers take
  // over only this scale and the shift.
  const double k = M.transformPoint({1, 1}).x - M.transformPoint({0, 0}).x;
  const double W = stageWidth;
  const double H = stageHeight;
  for (size_t i = 0; i < LayerBackList.size(); ++i) {
    const double sx = LayerBackSpeedRatioX[i];
    const double sy = LayerBackSpeedRatioY[i];
    const double z = LayerBackZoomRatio[i];
    // With both speed ratios at 0 the layer is fixed: its transform and its corners stay as they
    // were.
    if (sx == 0 && sy == 0) continue;
    // The zoom ratio blends between no zoom and the full view zoom: with k = 2, a ratio of 1 gives
    // 2, 0.5 gives 1.5 and 0 gives 1.
    const double s = z == 0 ? 1 : 1 - (1 - k) * z;
    // Takes the zoom about the stage centre out of the shift, applies the speed ratio, and the
    // next matrix puts the layer's own zoom back. With W = 640, k = 2, M.tx = -640, sx = 0.5 and s
    // = 2, ux is -80 and the layer's shift is -480. With all ratios at 1 the result is M.tx again.
    const double ux = ((M.tx - W / 2) / k + W / 2) * sx;
    const double uy = ((M.ty - H / 2) / k + H / 2) * sy;
    const rt::Matrix back(s, 0, 0, s, W / 2 + (ux - W / 2) * s, H / 2 + (uy - H / 2) * s);
    LayerBackList[i]->setTransformMatrix(back);
    const rt::Matrix inverse = back.inverted();
    // List position i belongs to layer number 21 + i, matching the order in which the constructor
    // added them.
    const VektCornerPair& pair = CornersByLayer[21 + static_cast<int32_t>(i)];
    AF::matrixTransformPoint(inverse, *pair.p1, origin);
    AF::matrixTransformPoint(inverse, *pair.p2, far);
  }
}

// ---- pointer drag -------------------------------------------------------

void PhysicsWorld::enableMouseDrag() {
  // A second call would only repeat the setup, so it returns early. The joint enters the space
  // inactive and pulls on nothing until a press picks a body.
  if (mouseDragEnabled) return;
  mouseDragJoint->setActive(false);
  mouseDragJoint->setSpace(&space);
  rt::Stage* stage = container->stage();
  if (stage) {
    mouseDownListener =
        stage->on<rt::MouseEvent>(rt::MouseEvent::MOUSE_DOWN, [this](rt::MouseEvent& e) { mouseDownHandler(e); });
    mouseUpListener = stage->on<rt::MouseEvent>(rt::MouseEvent::MOUSE_UP, [this](rt::MouseEvent&) { mouseUpHandler(); });
  }
  mouseDragEnabled = true;
}

void PhysicsWorld::disableMouseDrag() {
  if (!mouseDragEnabled) return;
  // The release listener is removed below, so a drag in progress has to give up the stage's
  // pointer hold here; no later mouse-up would do it.
  if (mouseDragJoint->isActive())
    if (rt::Stage* stage = container->stage()) stage->releasePointerHold();
  mouseDragJoint->setActive(false);
  mouseDragJoint->setSpace(nullptr);
  mouseDownListener.remove();
  mouseUpListener.remove();
  mouseDragEnabled = false;
}

// Builds a new body rather than resizing the old one, and puts it into the space the old one was
// in, if any. The product of the two scales must not be 0.
void PhysicsWorld::setFingerBody(double scale) {
  fingerRadius = Global::fingerRadius / (gameScale * scale);
  phys::Space* inSpace = nullptr;
  if (fingerBody) {
    inSpace = fingerBody->space();
    if (inSpace) fingerBody->setSpace(nullptr);
  }
  fingerBody = phys::Body::create(phys::BodyType::Kinematic);
  auto circle = phys::Shape::circle(fingerRadius);
  circle->setFilter(phys::Filter(phys::defaults::kFilterGroup, -32));
  fingerBody->addShape(circle);
  if (inSpace) fingerBody->setSpace(inSpace);
}

// These are the container's own coordinates, so its scale is already divided out. The view
// transform is not, which is why callers apply the inverse matrix to get a world point.
rt::Point PhysicsWorld::pointerInContainer() const { return {container->mouseX(), container->mouseY()}; }

void PhysicsWorld::updateFinger() { fingerBody->setPosition(pointerInContainer()); }

// Compares drawing order at the nearest common ancestor. If the stage holds the world's branch at
// index 0 and a button at index 1, a press on the button gives 1 > 0 and the world ignores it. No
// target, the stage itself, or anything inside the container counts as not taken.
bool PhysicsWorld::isTakenAbove(const rt::MouseEvent& event) const {
  const rt::DisplayObject* target = event.targetObject();
  if (!target || target == container->stage() || container->contains(target)) return false;
  // Compare the two branches where they meet: the later child is drawn above.
  auto targetChain = ancestry(target);
  auto worldChain = ancestry(container.get());
  for (size_t t = 0; t < targetChain.size(); ++t) {
    for (size_t w = 0; w < worldChain.size(); ++w) {
      if (targetChain[t] != worldChain[w]) continue;
      // One object is an ancestor of the other here, so there are no two sibling branches to
      // compare.
      if (t == 0 || w == 0) return false;
      const auto* common = dynamic_cast<const rt::DisplayObjectContainer*>(targetChain[t]);
      if (!common) return false;
      return common->getChildIndex(*targetChain[t - 1]) > common->getChildIndex(*worldChain[w - 1]);
    }
  }
  return false;
}

void PhysicsWorld::mouseDownHandler(rt::MouseEvent& event) {
  if (isTakenAbove(event)) return;
  updateFinger();
  mousePoint = viewMatrixInverse.transformPoint(pointerInContainer());
  // Only bodies closer to the finger than this can be picked. The bound shrinks with each better
  // candidate, so the nearest wins and the first found keeps a tie.
  double bound = 2 * fingerRadius;
  auto candidates = fingerRadius > 0 ? space.bodiesInCircle(mousePoint, fingerRadius) : space.bodiesUnderPoint(mousePoint);
  std::shared_ptr<phys::Body> pick;
  for (const auto& candidate : candidates) {
    // Also rules out the finger body, which is kinematic and sits in the same space.
    if (candidate->isKinematic()) continue;
    const double d = phys::distanceBetween(*candidate, *fingerBody);
    if (d < bound) {
      pick = candidate;
      bound = d;
    }
  }
  if (pick) {
    if (auto* clicked = pick->userData().get<std::function<void()>>("onBodyClickedInPhysicsWorld"); clicked && *clicked) {
      // The callback may free the body or take it out; keep it alive meanwhile.
      auto callback = *clicked;
      callback();
    }
    // Tested after the callback, which may have removed the body. Static bodies can be clicked but
    // not dragged.
    if (pick->isDynamic() && pick->space() == &space) {
      mouseDragJoint->setBodyB(pick);
      // Stored in the body's local coordinates, so the body is held at the spot that was pressed
      // and can turn around it.
      mouseDragJoint->setAnchorB(pick->worldToLocal(mousePoint));
      mouseDragJoint->setActive(true);
      pick->userData().set("mouseDowned", true);
      // The joint follows the pointer until the release: nothing under it can take a move meanwhile.
      if (rt::Stage* stage = container->stage()) stage->holdPointer();
    }
  }
  // Sets the joint's other end to the pointer now, before the next step could pull towards the
  // anchor of an earlier drag.
  updateMouseDrag();
}

void PhysicsWorld::updateMouseDrag() {
  updateFinger();
  if (!mouseDragJoint->isActive()) return;
  const auto& held = mouseDragJoint->bodyB();
  // The held body may have left the space since the last frame; the grip then ends instead of
  // pulling on it.
  if (!held || held->space() == nullptr) {
    releaseGrab();
    return;
  }
  mousePoint = viewMatrixInverse.transformPoint(pointerInContainer());
  mouseDragJoint->setAnchorA(mousePoint);
}

void PhysicsWorld::releaseGrab() {
  if (rt::Stage* stage = container->stage()) stage->releasePointerHold();
  mouseDragJoint->setActive(false);
  mouseDragJoint->setBodyB(nullptr);
}

// Unlike releaseGrab, this leaves the body referenced by the inactive joint, until another grab
// replaces it or the level is cleared.
void PhysicsWorld::mouseUpHandler() {
  if (rt::Stage* stage = container->stage()) stage->releasePointerHold();
  mouseDragJoint->setActive(false);
}

// Key and button releases may not arrive once the window has lost focus, so the keyboard relay
// gets a null event and the drag ends here.
void PhysicsWorld::stageUnfocusEvent() {
  PList.updateKeyboard(nullptr);
  mouseUpHandler();
}

// ---- graphics helpers ---------------------------------------------------

void PhysicsWorld::showAndPlayGraphics(const std::string& subtype, const std::string& name,
                                       const std::string& groupName, bool destroyOnLastFrame, bool stopAnimation) {
  PList.showAndPlayGraphics(subtype, name, groupName, destroyOnLastFrame, stopAnimation);
}

void PhysicsWorld::stopAllGraphicsAnimations() { PList.stopAllGraphicsAnimations(); }

void PhysicsWorld::playGraphicsAnimations(const std::string& subtype, const std::string& name,
                                          const std::string& groupName) {
  PList.playGraphicsAnimations(subtype, name, groupName);
}
