// The two pictures of a level's target outline: the flat silhouette under
// the parts, and the finished picture that a diagonal wipe and a brightness
// fade reveal over them when every part has snapped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/filters.h"
#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"

namespace rt {
class Shape;
class Sprite;
}  // namespace rt
class BitmapAnimation;
class BitmapAnimationAsset;

class MorvaneBackPart {
 public:
  MorvaneBackPart(std::shared_ptr<rt::Sprite> containerOver, std::shared_ptr<rt::Sprite> containerUnder);
  ~MorvaneBackPart();
  MorvaneBackPart(const MorvaneBackPart&) = delete;
  MorvaneBackPart& operator=(const MorvaneBackPart&) = delete;

  void addFront(const std::vector<rt::Point>& points, const rt::PixelBufferPtr& texture, const rt::FilterList& filters,
                double pX, double pY, double oX, double oY, double scale, int extendBounds);
  void addBack(const std::vector<rt::Point>& points, uint32_t colour, const rt::FilterList& filters, double pX,
               double pY, double oX, double oY, double scale, int extendBounds);
  void setProperties(double x, double y, double scale);
  void showBack();
  void showFront();
  void animateToFront();
  void update();
  bool isAnimationsFinished() const { return animationsFinished; }
  bool isAnimation1Finished() const { return animationON2; }
  const std::shared_ptr<BitmapAnimation>& getFront() const { return BAFront; }
  const std::shared_ptr<BitmapAnimation>& getBack() const { return BABack; }
  const std::shared_ptr<rt::Sprite>& getMask() const { return mask; }
  void destroy();

 private:
  // The outline at the display scale, its origin on the parent's origin;
  // the fill is begun by the caller.
  static void outline(rt::Shape& drawing, const std::vector<rt::Point>& points, double pX, double pY, double scale,
                      const rt::FilterList& filters);
  static void rasterise(std::shared_ptr<BitmapAnimationAsset>& asset, std::shared_ptr<BitmapAnimation>& player,
                        const std::shared_ptr<rt::Shape>& drawing, double pX, double pY, double scale,
                        int extendBounds);
  void show(const std::shared_ptr<BitmapAnimation>& player, const std::shared_ptr<rt::Sprite>& layer);
  void placeMask(double m);
  void swell(double k);

  std::shared_ptr<rt::Sprite> containerUnder;
  std::shared_ptr<rt::Sprite> containerOver;
  std::shared_ptr<BitmapAnimationAsset> BAAFront;
  std::shared_ptr<BitmapAnimationAsset> BAABack;
  std::shared_ptr<BitmapAnimation> BAFront;
  std::shared_ptr<BitmapAnimation> BABack;
  std::shared_ptr<rt::Sprite> mask;
  double maskDistance = 0;
  double maskDistanceSpeedOriginal;
  double maskDistanceSpeed = 0;
  double maskDistanceCurrent = 0;
  double brightnessCoeff;
  double brightnessMin;
  double brightnessCurrent = 0;
  double brightnessSpeed;
  double brightnessEnd;
  double scaleMax;
  double scale = 1;
  double x = 0;
  double y = 0;
  bool animationON1 = false;
  bool animationON2 = false;
  bool animationsFinished = false;
};
