/*
 * Turns the bodies and joints of the loaded physics level into a playable puzzle and runs it until
 * the controller takes over. Set-up reads the physics lists in passes: movable bodies get their
 * snap logic, drawable bodies their pictures and pivot joints their hinge pictures, then later
 * passes link these and apply the start poses. Each update polls the bodies and, once all are
 * snapped, starts the reveal and a countdown. Flags for running, ending and first frame decide
 * what an update does. Filters and solver settings are prepared once, in the constructor.
 */
#include "game/puzzle/MorvaneWorld.h"

#include <algorithm>
#include <cmath>

#include "app/Global.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneMenu.h"
#include "game/MorvaneSaves.h"
#include "game/MorvaneSounds.h"
#include "game/puzzle/ConnectionBranch.h"
#include "game/puzzle/HingeTree.h"
#include "game/puzzle/MorvaneBackPart.h"
#include "game/puzzle/MorvaneBody.h"
#include "game/puzzle/MorvaneConnection.h"
#include "game/puzzle/MorvanePart.h"
#include "game/puzzle/PuzzleDefaults.h"
#include "physics/body.h"
#include "physics/joint.h"
#include "physics/material.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/registry.h"
#include "runtime/numbers.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/GameSaveFile.h"
#include "store/MaterialList.h"
#include "store/StartPoses.h"
#include "world/PhysicsWorld.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/VektPartGroupLink.h"
#include "world/VektPartList.h"

namespace {

// The wood, or a plain stand-in when the art is missing.
rt::PixelBufferPtr makeWoodTexture() {
  if (auto wood = rt::Registry::global().createAs<rt::Bitmap>("WoodTexture"); wood && wood->bitmapData())
    return wood->bitmapData();
  rt::trace("warning: WoodTexture does not exist at MorvaneWorld");
  return rt::PixelBuffer::create(8, 8, false, 0xFFD2A86E);
}

// Gives an empty list for a null clip or a missing child, so callers can ask by name without
// checking first.
rt::FilterList filtersOf(const rt::DisplayObjectContainer* clip, const char* name) {
  if (!clip) return {};
  auto child = clip->getChildByName(name);
  return child ? child->filters() : rt::FilterList{};
}

// Blur sizes and shadow or bevel distances grow with the display scale; a
// colour matrix has neither.
void scaleFilter(rt::Filter& filter, double factor) {
  std::visit(
      [factor](auto& f) {
        using F = std::decay_t<decltype(f)>;
        // Tested at compile time against the filter's own members, so a type without blurX still
        // compiles and skips this block. With a factor of 1.5 a blur of 4 becomes 6.
        if constexpr (requires { f.blurX; }) {
          f.blurX *= factor;
          f.blurY *= factor;
        }
        if constexpr (std::is_same_v<F, rt::DropShadowFilter> || std::is_same_v<F, rt::BevelFilter>)
          f.distance *= factor;
      },
      filter);
}

// The outline of a body's first shape, relative to its reference point.
const std::vector<rt::Point>* firstOutline(VektPartBody& body) {
  // The returned pointer leads into the body's own record, so it is good only while that record
  // keeps its points. Callers must handle null, which stands for no shapes or an empty outline.
  auto& records = body.getPartList();
  if (records.empty()) return nullptr;
  const auto& points = records.front().partPoints;
  return points && !points->empty() ? points.get() : nullptr;
}

}  // namespace

// PList is taken from the PC member, not from the parameter, which has already been moved from; PC
// must therefore stay declared before PList.
MorvaneWorld::MorvaneWorld(std::shared_ptr<PhysicsWorld> PC_, std::shared_ptr<GameSaveFile> GSF_, MorvaneGame& game,
                           std::shared_ptr<rt::Sprite> container_, double gameScale_)
    : ZMGame(game),
      container(std::move(container_)),
      PC(std::move(PC_)),
      PList(&PC->getVektPartList()),
      heavyDensityCoeff(puzzle::kHeavyDensityCoeff),
      lightDensityCoeff(puzzle::kLightDensityCoeff),
      GSF(std::move(GSF_)),
      waitUntilShowMenu(puzzle::kWaitUntilShowMenu),
      globalFriction(puzzle::kGlobalFriction),
      minSnapDis(puzzle::kMinSnapDistance),
      minSnapRot(puzzle::kMinSnapRotation),
      gameScale(gameScale_) {
  bitmapFill = makeWoodTexture();
  // All 64 start-pose files at once, outside the loading queues.
  levelInitData.createList("Level", "Init", Global::totalLevelSaves, poolKind<NestedDataPool>());
  levelInitData.loadEmbed(EmbedLevelCompletionData::table());
  configGlobalPhysics();
  initFilters();
}

MorvaneWorld::~MorvaneWorld() { clear(); }

// Copies the solver settings, changes six fields and writes the whole set back, so the other
// settings keep their values.
void MorvaneWorld::configGlobalPhysics() {
  PC->setGravity(puzzle::kGravity);
  phys::SolverSettings s = PC->getSpace().settings();
  s.contactExpirationSteps = puzzle::kArbiterExpirationDelay;
  s.bulletAngularSlipScale = puzzle::kAngularCCDSlipScale;
  s.jointAngularSlop = puzzle::kConstraintAngularSlop;
  s.jointLinearSlop = puzzle::kConstraintLinearSlop;
  s.collisionSlop = puzzle::kCollisionSlop;
  s.bulletSlop = puzzle::kCollisionSlopCCD;
  PC->getSpace().setSettings(s);
  if (const auto& drag = PC->getMouseDragJoint()) {
    drag->setStiff(puzzle::kDragStiff);
    drag->setMaxForce(puzzle::kDragMaxForce);
    drag->setFrequency(puzzle::kDragFrequency);
    drag->setDamping(puzzle::kDragDamping);
  }
  PC->setPositionIterations(puzzle::kPositionIterations);
  PC->setVelocityIterations(puzzle::kVelocityIterations);
}

void MorvaneWorld::initFilters() {
  auto clip = rt::Registry::global().createAs<rt::DisplayObjectContainer>("MC_Filters");
  if (!clip) rt::trace("warning: MC_Filters does not exist at MorvaneWorld");
  filters_shadow = filtersOf(clip.get(), "shadow");
  filters_static = filtersOf(clip.get(), "part_static");
  filters_snapped = filtersOf(clip.get(), "part_snapped");
  filters_mouseOver = filtersOf(clip.get(), "part_mouseOver");
  filters_mouseDown = filtersOf(clip.get(), "part_mouseDown");
  filters_back = filtersOf(clip.get(), "part_back");
  if (!clip) return;

  const MorvaneSaves& saves = ZMGame.getMorvaneSaves();
  for (int i = 1; i <= kSlots; ++i) {
    auto set = clip->childByName<rt::DisplayObjectContainer>("level" + std::to_string(i));
    if (!set) {
      rt::trace("warning: level " + std::to_string(i) + " filters does not exist at MorvaneWorld");
      set = clip->childByName<rt::DisplayObjectContainer>("level1");
    }
    rt::FilterList& slotSet = Filters[static_cast<size_t>(i - 1)];
    // Filters act in list order: the inside ones come first, then the set's own.
    slotSet = filtersOf(set.get(), "inside");
    if (set)
      for (const auto& f : set->filters()) slotSet.push_back(f);
    const double factor = gameScale * saves.getLevelScaleByLevelIndex(i - 1);
    // The scaling touches only this table's copy, so level1 can stand in for several slots without
    // its factors piling up. With gameScale 2 and a slot scale of 0.75, the factor is 1.5.
    for (auto& f : slotSet) scaleFilter(f, factor);
  }
}

// Hides the scene while the level is loaded and built; the first full update after startLevel
// shows it again.
void MorvaneWorld::setupLevelBeforePhysics() { PC->getContainer()->setVisible(false); }

// The steps build on each other: the template is picked out first, drawing needs its outline,
// centring measures the drawn silhouette, and the tree needs the body-to-part map. Scale and
// offsets are looked up by play position, graphics by data slot.
void MorvaneWorld::setupLevel(int32_t levelNum, int32_t levelIndex) {
  clear();
  adjustLevelPhysicsBeforeGraphics();
  const MorvaneSaves& saves = ZMGame.getMorvaneSaves();
  const double scale = saves.getLevelScale(levelNum);
  const double offsetX = saves.getLevelOffsetX(levelNum);
  const double offsetY = saves.getLevelOffsetY(levelNum);
  displayScale = gameScale * scale;
  createLevelGraphics(levelIndex, scale);
  alignToCenter(scale, offsetX, offsetY);
  adjustLevelPhysicsAfterGraphics();
  setupConnectionTree();
  waitFrame = true;
}

void MorvaneWorld::adjustLevelPhysicsBeforeGraphics() {
  const auto ML = GSF->getMaterialList();
  auto build = [&](const char* name) {
    auto item = ML->getMaterialItemByName(name);
    if (!item) item = ML->getDefaultMaterialItem();
    return MBuilder.buildMaterial(*item);
  };
  MSnapped = build(puzzle::kSnappedMaterial);
  MDefault = build(puzzle::kPartMaterial);
  // Heavy and light are copies, so changing their density leaves the default material alone. A
  // default density of 1 gives 15 and 0.2.
  MHeavy = MDefault->copy();
  MHeavy->setDensity(MHeavy->density() * heavyDensityCoeff);
  MLight = MDefault->copy();
  MLight->setDensity(MLight->density() * lightDensityCoeff);

  for (const auto& part : PList->getBList()) {
    if (!part || !part->isAlive()) continue;
    // The template is set aside without snap logic, so it can't count as an unfinished part.
    if (part->getName() == puzzle::kTemplateBodyName) {
      Shape = part;
      continue;
    }
    part->overrideMaterial(MDefault);
    const auto& b = part->getBody();
    // Static bodies take the default material but stay out of Bodies, since the completion test
    // waits for every entry there to snap.
    if (!b || !b->isDynamic()) continue;
    b->setBullet(true);
    Bodies.push_back(std::make_unique<MorvaneBody>(part, MDefault, MSnapped, MHeavy, MLight));
  }
}

void MorvaneWorld::createLevelGraphics(int32_t levelIndex, double scale) {
  const double s = gameScale * scale;
  // An index outside the table is pulled to its nearest end: -1 uses set 0 and 70 uses set 63.
  const rt::FilterList& slotFilters = Filters[static_cast<size_t>(std::clamp(levelIndex, 0, kSlots - 1))];

  // The outline's origin sits on the design stage's centre, nudged by the
  // last digit of the instance's position (towards the centre's side).
  int32_t X = 0, Y = 0, offX = 0, offY = 0;
  if (Shape) {
    if (auto owner = Shape->getWorldObjectOwner()) {
      X = owner->getInitX();
      Y = owner->getInitY();
    }
    offX = X % 10;
    offY = Y % 10;
  }

  for (const auto& body : PList->getBList()) {
    if (!body || !body->isAlive() || body->getName() == puzzle::kTemplateBodyName || !body->getBody()) continue;
    const std::vector<rt::Point>* outline = firstOutline(*body);
    if (!outline) {
      rt::trace("warning: body " + body->getUniqueID() + " has no outline to draw at MorvaneWorld");
      continue;
    }
    auto part = std::make_unique<MorvanePart>(PC->getLayerSprite(puzzle::kPartLayer),
                                              PC->getLayerSprite(puzzle::kPartSecondLayer), body, &PC->getSpace(),
                                              PList->getGList(), slotFilters, filters_shadow, bitmapFill);
    part->ZMWorld = this;
    const phys::Vec2 at = body->getBody()->position();
    part->addMain(*outline, at.x, at.y, body->getBodyOffsetX(), body->getBodyOffsetY(), s,
                  rt::toInt32(puzzle::kPartMargin * s));
    // The order has to match the frame numbers in PuzzleDefaults.h: the main picture is frame 1,
    // then static 2, mouse over 3, mouse down 4 and snapped 5.
    for (const auto* set : {&filters_static, &filters_mouseOver, &filters_mouseDown, &filters_snapped})
      part->addFilteredFrameToMain(*set);
    if (body->getBody()->isStatic())
      part->switchToStatic();
    else
      part->addEventListeners();
    SG.push_back(std::move(part));
  }

  for (const auto& joint : PList->getCList()) {
    if (!joint || !joint->vektBody1 || !joint->vektBody2) continue;
    const auto& pivot = joint->getConstraint();
    if (!pivot || pivot->kind() != phys::JointKind::Pivot) continue;
    SC.push_back(std::make_unique<MorvaneConnection>(PC->getLayerSprite(puzzle::kHingeLayer), "MC_Connection", pivot, s));
    SC.back()->show();
  }

  if (!Shape) {
    rt::trace("warning: level " + std::to_string(levelIndex) +
              " has no template body, so it ends without a reveal at MorvaneWorld");
    return;
  }
  const std::vector<rt::Point>* outline = firstOutline(*Shape);
  if (!outline) {
    rt::trace("warning: the template body of level " + std::to_string(levelIndex) + " has no outline at MorvaneWorld");
    return;
  }
  // For X = 314 the last digit 4 turns into -4 and cx becomes 316; for X = 323 it stays 3 and cx
  // is 323.
  if (offX > 0 && X < puzzle::kDesignCentreX) offX = -offX;
  if (offY > 0 && Y < puzzle::kDesignCentreY) offY = -offY;
  const double cx = puzzle::kDesignCentreX + offX, cy = puzzle::kDesignCentreY + offY;
  const int margin = rt::toInt32(puzzle::kSilhouetteMargin * s);
  ZMBackPart = std::make_unique<MorvaneBackPart>(PC->getLayerSprite(puzzle::kRevealLayer),
                                                 PC->getLayerSprite(puzzle::kSilhouetteLayer));
  // Front and back share outline, centre, scale and margin, so the revealed picture lines up with
  // the silhouette.
  ZMBackPart->addFront(*outline, bitmapFill, slotFilters, cx, cy, 0, 0, s, margin);
  ZMBackPart->addBack(*outline, puzzle::kSilhouetteColour, filters_back, cx, cy, 0, 0, s, margin);
  ZMBackPart->setProperties(cx, cy, s);
  ZMBackPart->showBack();
}

void MorvaneWorld::alignToCenter(double scale, double offsetX, double offsetY) {
  PC->setLevelScale(scale);
  const double s = gameScale * scale;
  const auto layer = PC->getLayerSprite(puzzle::kSilhouetteLayer);
  // Bounds are in the layer's own coordinates, so they are multiplied by s to reach stage units.
  // Bounds from 220 with a width of 200 have their centre at 320; at s = 1.5 that is 480, which a
  // stage 960 wide cancels to 0 before extraX and the offset are added.
  const rt::Rect B = layer->getBounds(layer.get());
  PC->getContainer()->setPosition(
      Global::stageWidth / 2 - (B.x + B.width / 2) * s + PC->extraX + offsetX * s,
      Global::stageHeight / 2 - (B.y + B.height / 2) * s + PC->extraY + offsetY * s);
}

void MorvaneWorld::adjustLevelPhysicsAfterGraphics() {
  // The outline has been drawn by now, so the template can go before the tree is built from the
  // body list.
  if (Shape) {
    Shape->destroy();
    Shape.reset();
  }
  // Slots without poses stop here, leaving the map empty. The slot comes from the controller, so
  // it must already agree with the levelIndex given to setupLevel.
  if (!slotHasStartPoses()) return;
  const auto pool = getStartPoses(ZMGame.getLevelIndex());
  for (const auto& body : Bodies) {
    const auto pose = findStartPose(*pool, body->getBody()->getUniqueID());
    if (!pose) continue;
    body->setInit(pose->x, pose->y, pose->r);
    if (MorvanePart* part = findPart(*body->getBody())) {
      vektBodyToPart[body->getBody().get()] = part;
      body->setGraphics(part);
    }
  }
}

// Compares addresses, and gives null for a body that got no picture, such as one without an
// outline.
MorvanePart* MorvaneWorld::findPart(const VektPartBody& body) const {
  for (const auto& part : SG)
    if (part->getBody().get() == &body) return part.get();
  return nullptr;
}

void MorvaneWorld::setupConnectionTree() { tree.build(PList->getBList(), PList->getCList(), vektBodyToPart); }

void MorvaneWorld::startLevel() {
  PC->enableMouseDrag();
  ZMGame.getMorvaneMenu()->showInGameMenu();
  levelRunning = true;
}

// The range is checked before the pool is fetched: with 64 lists, slots 0 to 63 pass. The update
// does not finish a level whose slot has no poses.
bool MorvaneWorld::slotHasStartPoses() const {
  const int32_t slot = ZMGame.getLevelIndex();
  if (slot < 0 || slot >= getStartPoseCount()) return false;
  const auto pool = getStartPoses(slot);
  return pool && hasStartPoses(*pool);
}

// From 15, the counter reaches 0 on the fifteenth call, which hands over to the controller.
void MorvaneWorld::countDown() {
  if (--waitUntilShowMenuCurrent <= 0) ZMGame.endlevel();
}

void MorvaneWorld::update() {
  if (!levelRunning) return;
  for (const auto& hinge : SC) hinge->update();

  if (ZMBackPart) {
    ZMBackPart->update();
    if (ZMBackPart->isAnimationsFinished()) countDown();
  } else if (endLevelAnimationIsPlaying) {
    // Nothing to reveal: the wait runs from the end of the level on.
    countDown();
  }
  // The controller's end of the level clears this world.
  if (!levelRunning) return;

  size_t unfinished = Bodies.size();
  for (const auto& body : Bodies) {
    body->update(globalFriction, minSnapDis, minSnapRot);
    if (!body->isSnapped()) continue;
    --unfinished;
    if (ZMGame.getLevelNum() == 1 && body->getBody()->getName() == puzzle::kTutorialPartName)
      ZMGame.getMorvaneMenu()->hideTutorial();
  }

  // With no movable parts unfinished is 0 from the start, so the empty check keeps such a level
  // from ending at once. The flag lets this run only once per level.
  if (!Bodies.empty() && unfinished == 0 && !endLevelAnimationIsPlaying && slotHasStartPoses()) {
    endLevelAnimationIsPlaying = true;
    endLevel();
    // Set after this frame's countdown step, so the first decrement comes in a later frame.
    waitUntilShowMenuCurrent = waitUntilShowMenu;
  }

  // Waits until the bodies have had their first update, so the scene is not shown half built.
  if (waitFrame) {
    waitFrame = false;
    PC->getContainer()->setVisible(true);
  }
}

// Dragging and the parts' listeners are switched off, so the pointer no longer acts on the parts
// during the reveal.
void MorvaneWorld::endLevel() {
  MorvaneSounds::playAssetStatic("LevelFinish", false, 1, 0);
  MorvaneSounds::playAssetStatic("LevelFinish3", false, 1, 0);
  ZMGame.getMorvaneMenu()->hideInGameMenu();
  PC->disableMouseDrag();
  if (ZMBackPart) ZMBackPart->animateToFront();
  for (const auto& hinge : SC) hinge->transitionOut();
  for (const auto& part : SG) {
    part->removeEventListeners();
    part->switchToSnapped();
  }
  for (const auto& body : Bodies) body->snap();
  endLevelAnimationIsPlaying = true;
}

void MorvaneWorld::releaseHeldParts() {
  // With no part held nothing is sent, so an ordinary resume does not run the parts' release
  // handling.
  const bool held = std::any_of(SG.begin(), SG.end(), [](const auto& part) { return part->isDragged(); });
  if (!held) return;
  // As a release on the stage: every part hears it, in the world's order.
  for (const auto& part : SG) part->onMouseUp();
}

// Also runs at the start of setupLevel and in the destructor, so it has to cope with a world that
// is already empty.
void MorvaneWorld::clear() {
  levelRunning = false;
  for (const auto& part : SG) part->destroy();
  SG.clear();
  for (const auto& hinge : SC) hinge->destroy();
  SC.clear();
  for (const auto& body : Bodies) body->destroy();
  Bodies.clear();
  if (ZMBackPart) ZMBackPart->destroy();
  ZMBackPart.reset();
  if (PC) PC->disableMouseDrag();
  endLevelAnimationIsPlaying = false;
  // Holds raw pointers to the parts deleted with SG, so it must be emptied along with them.
  vektBodyToPart.clear();
  tree.clear();
  Shape.reset();
}
