// Application-wide static state. Defaults are fixed here; start-up fills in
// the screen-dependent values, and the web debug window reads and writes
// fields by name through varAccess.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "codec/value.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"

class Global {
 public:
  Global() = delete;

  // The start-up object, parent of all display and owner of the frame loop.
  static std::shared_ptr<rt::Sprite> root;
  // The container of the whole display stack and the debug-menu container,
  // set once loading is done.
  static std::shared_ptr<rt::Sprite> gameContainer;
  static std::shared_ptr<rt::Sprite> dynamicMenuContainer;

  // Screen area the program draws on, fixed at start-up (Android: the
  // larger side is the width).
  static double stageWidth;
  static double stageHeight;
  // The part of it the layout uses once the height is snapped to an aspect
  // ratio during loading.
  static double usedStageWidth;
  static double usedStageHeight;
  // Half a centimetre in screen pixels, never below 5.
  static double fingerRadius;

  static int32_t availableLevels;
  static int32_t totalLevels;
  static int32_t totalLevelSaves;

  static double iconSaveIndex;
  static bool unStaticPreviousBranch;
  static bool makeStaticNonDragged;

  // Debug picture export switches (web edition).
  static int32_t pngSaveSuffix;
  static bool pngIncludeBackground;
  static bool pngIncludeBack;
  static bool pngIncludeParts;
  static bool pngIncludeConnections;
  static bool pngIncludeFront;

  static double fps;
  static int32_t currentIndex;
  static std::string currentType;
  // Loose keyed slot for whatever a layer wants reachable from here; the
  // store puts itself under "GSF".
  static std::map<std::string, std::any, std::less<>> TestObject;

  // The stage root is on; null before start-up has set root.
  static rt::Stage* getStage();
  // The stage's size now, which may differ from the one fixed at start-up
  // (0 without a stage), and its centre.
  static double getCurrentStageWidth();
  static double getCurrentStageHeight();
  static double getCurrentCenterX() { return getCurrentStageWidth() / 2; }
  static double getCurrentCenterY() { return getCurrentStageHeight() / 2; }

  // Without a value: the current value of the field named property, or the
  // absent value when there is no such field or it holds no data value
  // (the display fields, TestObject).
  static codec::Value varAccess(std::string_view property);
  // With a value: stores it into the field, converted to the field's type,
  // and returns true. A name that is no data field of Global stores nothing,
  // traces a warning and returns false.
  static bool varAccess(std::string_view property, const codec::Value& value);

  // Puts every field back to its default; for tests.
  static void resetForTests();
};
