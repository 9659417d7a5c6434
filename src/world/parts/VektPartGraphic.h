// The graphic part: one animation player on a layer, static or following a
// body part.
#pragma once

#include <memory>
#include <string>

#include "world/VektPart.h"

namespace phys {
class Space;
}
namespace rt {
class Sprite;
}
class BitmapAnimation;
class BitmapAnimationAsset;
class VektPartBody;

class VektPartGraphic : public VektPart {
 public:
  VektPartGraphic(int32_t x, int32_t y);
  ~VektPartGraphic() override;
  const char* getClassName() const override { return "VektPartGraphic"; }

  // Protocol, in calling order.
  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  void loadSaveData(const codec::Value& saveData) override;
  // The body id, "" for a static graphic.
  std::string getConnectedID1() const;
  void assignBody1(const std::shared_ptr<VektPartBody>& body);
  void assignStatic();
  void createBitmap(const std::shared_ptr<rt::Sprite>& layer, const std::shared_ptr<BitmapAnimationAsset>& asset);
  void finishAssign();
  void setSpace(phys::Space* space, bool force = false);
  // False once the part is no longer alive.
  bool update(const Corners& corners, bool drawOutside = false);
  void destroy() override;

  // Graphic operations.
  void setSpaceMode(bool hideOnNull = false);
  void setDestroyOnLastFrame(bool on);
  void setStopAnimation(bool on);
  void replaceBitmap(const std::shared_ptr<BitmapAnimationAsset>& asset, bool destroyAsset = false);
  void setDestroyBitmapAssetOnDestroy(const std::shared_ptr<BitmapAnimationAsset>& asset);
  // The graphic point: part position + ("gX", "gY").
  double getX() const;
  double getY() const;
  double getRotation() const;
  void setPosition(double x, double y);
  void setRotation(double r);
  void resetInitPosition();
  bool isVisible() const;
  void hide();
  void show();
  void play();
  void stop();
  void showFrame(int32_t frame);
  void setAdditionalDrawDistance(double amount);
  // Null before createBitmap and after destroy.
  std::shared_ptr<BitmapAnimation> getBitmapAnimationObject() const;
  std::shared_ptr<rt::Sprite> getHolderSprite() const;
  void generateShakeX(double amount);
  void generateShakeY(double amount);
  void generateShakeR(double amount);
};
