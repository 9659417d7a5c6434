// One animated bitmap of a level: the frames of one asset, played inside a
// holder sprite of its own on a layer of the physics world. Static, or
// attached to a body part whose position and turn it follows at a fixed
// distance and bearing. Out of view (its layer's corners plus a margin) it
// holds no bitmap display object at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec/value.h"
#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "runtime/display/sprite.h"
#include "runtime/geometry.h"
#include "world/VektPart.h"

namespace phys {
class Body;
class Space;
}  // namespace phys
class VektPartBody;

class VektPartGraphic : public VektPart {
 public:
  VektPartGraphic(int32_t x, int32_t y);
  ~VektPartGraphic() override;

  void loadSaveData(const codec::Value& saveData) override;
  void destroy() override;
  const char* getClassName() const override { return "VektPartGraphic"; }

  // --- part protocol ------------------------------------------------------
  // The points are ignored.
  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  // The body id, "" for a static graphic.
  std::string getConnectedID1() const { return connectedID1; }
  // Attaches the graphic; callable without a body id too (the puzzle does).
  void assignBody1(const std::shared_ptr<VektPartBody>& body);
  void assignStatic() {}
  // Makes the player, not its bitmap: that comes with the space or the view.
  void createBitmap(const std::shared_ptr<rt::Sprite>& layer, const std::shared_ptr<BitmapAnimationAsset>& asset);
  void finishAssign();
  void setSpace(phys::Space* space, bool force = false);
  bool update(const Corners& corners, bool drawOutside = false);

  // --- graphic operations ---------------------------------------------------
  void setSpaceMode(bool hideOnNull = false) { hideOnSpaceNull = hideOnNull; }
  void setDestroyOnLastFrame(bool on) { destroyOnLastFrame = on; }
  void setStopAnimation(bool on) { stopAnimation = on; }
  void replaceBitmap(const std::shared_ptr<BitmapAnimationAsset>& asset, bool destroyAsset = false);
  void setDestroyBitmapAssetOnDestroy(const std::shared_ptr<BitmapAnimationAsset>& asset) {
    DestroyBitmapAsset = asset;
  }
  // The graphic point: the part position plus ("gX", "gY").
  double getX() const { return initX + gX; }
  double getY() const { return initY + gY; }
  double getRotation() const { return grot; }
  void setPosition(double x, double y);
  void setRotation(double r) { staticRotation = r; }
  void resetInitPosition();
  bool isVisible() const;
  void hide();
  void show();
  void play();
  void stop();
  void showFrame(int32_t frame);
  void setAdditionalDrawDistance(double amount) { drawDistanceAdd = amount; }
  // Null before createBitmap and after destroy.
  std::shared_ptr<BitmapAnimation> getBitmapAnimationObject() const { return BA; }
  // The same sprite from construction to destroy.
  std::shared_ptr<rt::Sprite> getHolderSprite() const { return holder; }
  void generateShakeX(double amount);
  void generateShakeY(double amount);
  void generateShakeR(double amount);

  // For tests and callers that need to know how it stands.
  bool isAttached() const { return body1 != nullptr; }
  int getKeptFrame() const { return currentFrame; }
  double getDrawDistance() const { return drawDistance; }

  // The layer its picture is drawn on: an instance's graphics go on its
  // outermost instance's layer (whose corners also cull it).
  int32_t drawLayer() const;

 private:
  bool hasBitmap() const { return BA && BA->getBitmap(); }
  void makeBitmap();
  void removeBitmapForCulling();
  void placeStaticHolder();
  void positionAttached();
  bool bodyInSpace() const;
  bool inView(const Corners& corners, double x, double y) const;
  void updatePlayOnce(const Corners& corners, bool drawOutside);

  std::shared_ptr<BitmapAnimation> BA;
  std::shared_ptr<rt::Sprite> container;
  std::string connectedID1;
  std::shared_ptr<phys::Body> body1;
  std::shared_ptr<VektPartBody> vektBody;
  double offsetRotation1 = 0;
  double offsetRotation2 = 0;
  double initBodyRotation = 0;
  double offsetDistance = 0;
  double effectX = 0, effectY = 0, effectR = 0;
  double effectLX = 0, effectLY = 0, effectLR = 0;
  double staticRotation = 0;
  int currentFrame = 0;
  double initGraphicX = 0, initGraphicY = 0, initGraphicR = 0;
  bool hideOnSpaceNull = false;
  bool destroyOnLastFrame = false;
  std::shared_ptr<BitmapAnimationAsset> DestroyBitmapAsset;
  double drawDistance = 0;
  double drawDistanceAdd = 0;
  bool playOnceOnRemove = false;
  bool stopAnimation = false;
  std::shared_ptr<rt::Sprite> holder;

  // "gX", "gY", "grot" and "showOnInit" as read from the save data.
  double gX = 0, gY = 0, grot = 0;
  bool showOnInit = true;
};
