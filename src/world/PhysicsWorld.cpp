#include "world/PhysicsWorld.h"

#include <algorithm>

#include "app/Global.h"
#include "physics/body.h"
#include "physics/shape.h"
#include "runtime/display/stage.h"
#include "runtime/error.h"
#include "store/GameSaveFile.h"

PhysicsWorld::PhysicsWorld(std::shared_ptr<rt::Sprite> container_, std::shared_ptr<GameSaveFile> GSF_,
                           codec::Value ExternalInfo_, PlaySoundFunction playSound, double gameScale_)
    : container(std::move(container_)), gameScale(gameScale_), GSF(std::move(GSF_)) {
  if (!container || !GSF) throw rt::Error("the physics world needs its container and the store");
  rt::Stage* stage = container->stage();
  // Its keyboard and focus listeners go on the stage through the container.
  if (stage == nullptr) throw rt::Error("the physics container must be on the stage");

  GAL = GSF->getGraphicAssetListObject();
  GALTextures = GSF->getTextureAssetListObject();
  ML = GSF->getMaterialList();
  if (!ExternalInfo_.isAbsent()) {
    ExternalInfo = std::move(ExternalInfo_);
    PlaySound = std::move(playSound);
  }

  container->setScaleX(gameScale);
  container->setScaleY(gameScale);

  keyDownListener = stage->on<rt::KeyboardEvent>(rt::KeyboardEvent::KEY_DOWN, [this](rt::KeyboardEvent& e) {
    if (std::find(keysDown.begin(), keysDown.end(), e.keyCode) == keysDown.end()) keysDown.push_back(e.keyCode);
  });
  keyUpListener = stage->on<rt::KeyboardEvent>(rt::KeyboardEvent::KEY_UP,
                                               [this](rt::KeyboardEvent& e) { std::erase(keysDown, e.keyCode); });
  // A focus loss drops what the player held: keys and the grabbed part.
  deactivateListener = stage->addEventListener(rt::Event::DEACTIVATE, [this](rt::Event&) {
    keysDown.clear();
    if (mouseDragJoint) mouseDragJoint->setActive(false);
  });

  space.setGravity({0, 600});
  mouseDragJoint = phys::makePointerDragJoint(space);
  mouseDragEnabled = true;
  buildFingerBody();

  layerContainer = rt::Sprite::create();
  for (int32_t layer = 1; layer <= 5; ++layer) {
    auto sprite = rt::Sprite::create();
    LayerTopList.push_back(sprite);
    LayerLinks[layer] = sprite;
    layerContainer->addChildAt(sprite, 0);
  }
  for (int32_t layer = 21; layer <= 26; ++layer) {
    auto sprite = rt::Sprite::create();
    LayerBackList.push_back(sprite);
    LayerLinks[layer] = sprite;
    layerContainer->addChildAt(sprite, 0);
  }
  container->addChild(layerContainer);
}

PhysicsWorld::~PhysicsWorld() {
  keyDownListener.remove();
  keyUpListener.remove();
  deactivateListener.remove();
}

void PhysicsWorld::buildFingerBody() {
  fingerRadius = Global::fingerRadius / (gameScale * levelScale);
  fingerBody = phys::Body::create(phys::BodyType::Kinematic);
  fingerBody->addShape(phys::Shape::circle(fingerRadius));
}

void PhysicsWorld::disable() {
  clearLevel();
  enabled = false;
}

void PhysicsWorld::loadLevel(const std::string& /*type*/, int32_t index, bool /*useBackground*/) {
  physicsFreezed = false;
  clearLevel();
  // The slot must exist in the store, as the real load asks for it first.
  GSF->getLevelPartList(index);
  running = true;
  update();
}

void PhysicsWorld::clearLevel() { running = false; }

void PhysicsWorld::update() {
  if (!enabled || !running) return;
  if (!physicsFreezed) space.step(1.0 / Global::fps);
}

void PhysicsWorld::setLevelScale(double scale) {
  levelScale = scale;
  container->setScaleX(gameScale * scale);
  container->setScaleY(gameScale * scale);
  buildFingerBody();
}

void PhysicsWorld::setGravity(double y) { space.setGravity({0, y}); }

std::shared_ptr<rt::Sprite> PhysicsWorld::getLayerSprite(int32_t layerNum) const {
  auto it = LayerLinks.find(layerNum);
  if (it == LayerLinks.end()) throw rt::Error("layer " + std::to_string(layerNum) + " is out of range");
  return it->second;
}

bool PhysicsWorld::isKeyDown(uint32_t keyCode) const {
  return std::find(keysDown.begin(), keysDown.end(), keyCode) != keysDown.end();
}
