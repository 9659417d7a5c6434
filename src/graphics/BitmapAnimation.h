// Plays the frames of one BitmapAnimationStorage on one bitmap inside a
// container: frame ranges with a number of passes and a frame to stop on,
// placed so that the art's registration point lands on the player's
// position, scaled and turned about it, on a 0.05-pixel grid. The owner
// calls update() once per game frame. Frames count from 1.
#pragma once

#include <memory>

#include "graphics/BitmapAnimationStorage.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/display_object.h"
#include "runtime/geometry.h"

class BitmapAnimation {
 public:
  void assignStorage(const std::shared_ptr<BitmapAnimationStorage>& storage);
  // Reads lists, anchor and frame count again after frames were appended.
  void updateStorageInformation();

  // Only while no bitmap exists. depth -1 (or past the top) puts the bitmap
  // on top of the container's children.
  void createBitmap(const std::shared_ptr<rt::DisplayObjectContainer>& container, double x = 0, double y = 0,
                    bool pixelSnapping = false, bool smoothing = true, int depth = -1);
  void removeBitmap();
  void showFrame(int frame);
  void playRange(int rangeStart = 1, int rangeEnd = -1, int times = -1, int returnToFrame = -1);
  // Plays the last range again, once.
  void replayRange();
  void update();
  void stop() { animationON = false; }
  void nextFrame(int rangeStart = 1, int rangeEnd = -1);
  void previousFrame(int rangeStart = 1, int rangeEnd = -1);
  void show();
  void hide();
  void destroy();

  const std::shared_ptr<rt::Bitmap>& getBitmap() const { return BT; }
  const std::shared_ptr<BitmapAnimationStorage>& getStorage() const { return BAS; }
  int getCurrentFrame() const { return currentFrame; }
  int getTotalFrames() const { return totalFrames; }
  bool isAnimationRunning() const { return animationON; }
  bool hasStorage() const { return BAS != nullptr; }
  bool isBitmapCreated() const { return bitmapCreated; }
  // The bitmap's bounds in the container; an empty rectangle without one.
  rt::Rect getBounds() const;

  void setPositionX(double x) { positionX = x; }
  void setPositionY(double y) { positionY = y; }
  void setScaleX(double s = 1) { scaleX = s; }
  void setScaleY(double s = 1) { scaleY = s; }
  void setRotation(double degrees) { rotation = degrees; }
  double getPositionX() const { return positionX; }
  double getPositionY() const { return positionY; }
  double getScaleX() const { return scaleX; }
  double getScaleY() const { return scaleY; }
  double getRotation() const { return rotation; }

 private:
  struct Range {
    int start;
    int end;
  };
  Range resolveRange(int rangeStart, int rangeEnd) const;
  void placeBitmap();
  bool frameExists(int frame) const;

  std::shared_ptr<BitmapAnimationStorage> BAS;
  std::shared_ptr<BitmapAnimationStorage::FrameList> B;
  std::shared_ptr<BitmapAnimationStorage::OffsetList> O;
  double offsetX = 0;
  double offsetY = 0;
  int totalFrames = 0;

  std::shared_ptr<rt::Bitmap> BT;
  std::weak_ptr<rt::DisplayObjectContainer> container;
  bool bitmapCreated = false;
  bool animationON = false;
  int frameStart = 0;
  int frameEnd = 0;
  int frameReturn = 0;
  int playCount = 0;
  int currentFrame = -1;
  int currentBitmapFrame = -1;
  double positionX = 0;
  double positionY = 0;
  double scaleX = 1;
  double scaleY = 1;
  double rotation = 0;
  bool smoothing = false;
  bool pixelSnapping = false;
};
