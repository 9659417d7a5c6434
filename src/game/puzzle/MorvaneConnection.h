// The picture of one hinge: the hinge clip rasterised at the display scale,
// kept on its pivot's first anchor as the parts move, never turned, and
// faded out when the level is complete.
#pragma once

#include <memory>
#include <string_view>

namespace phys {
class Joint;
}
namespace rt {
class Sprite;
}
class BitmapAnimation;
class BitmapAnimationAsset;

class MorvaneConnection {
 public:
  MorvaneConnection(std::shared_ptr<rt::Sprite> container, std::string_view clipClass, std::shared_ptr<phys::Joint> PJ,
                    double scale);
  ~MorvaneConnection();
  MorvaneConnection(const MorvaneConnection&) = delete;
  MorvaneConnection& operator=(const MorvaneConnection&) = delete;

  void show();
  void transitionOut();
  void transitionIn();
  void update();
  void destroy();

  // The picture's opacity, 0 without one.
  double getAlpha() const;
  const std::shared_ptr<BitmapAnimation>& getBitmapAnimation() const { return BA; }

 private:
  std::shared_ptr<rt::Sprite> container;
  std::shared_ptr<phys::Joint> PJ;
  std::shared_ptr<BitmapAnimationAsset> BAA;
  std::shared_ptr<BitmapAnimation> BA;
  double alphaSpeed;
  bool animationON1 = false;
  bool animationON2 = false;
  double scale = 1;
};
