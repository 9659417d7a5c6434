// Fade lists: objects fading in or out by a fixed change of alpha per frame,
// stepped by the game controller's update. The speed and removal entries do
// not keep their objects alive; the lists do until a fade ends.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "runtime/display/display_object.h"

class AlphaInOut {
 public:
  AlphaInOut() = delete;
  using Object = std::shared_ptr<rt::DisplayObject>;

  static void alphaIn(const Object& object, double speed = 0.1);
  static void alphaOut(const Object& object, double speed = 0.1, bool removeChild = false);
  static bool hasAlphaIn(const Object& object);
  static bool hasAlphaOut(const Object& object);
  // One frame of every fade.
  static void update();
  static void resetForTests();

  static std::vector<Object> listIn;
  static std::vector<Object> listOut;
  static std::map<std::weak_ptr<rt::DisplayObject>, double, std::owner_less<>> speeds;
  static std::map<std::weak_ptr<rt::DisplayObject>, bool, std::owner_less<>> removeChilds;
};
