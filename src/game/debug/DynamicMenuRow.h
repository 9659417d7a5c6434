// One row of a shown debug window: its display and what its handlers need.
// Rows live from show to hide; the item records outlive them.
#pragma once

#include <memory>
#include <vector>

#include "game/debug/DynamicMenu.h"

struct DynamicMenu::Row {
  size_t index = 0;
  std::shared_ptr<rt::Sprite> sprite;
  std::shared_ptr<rt::TextField> TField;
  std::vector<rt::ScopedListener> listeners;
  // Window buttons: the sub-window, the area handed to the owner, the row's
  // hit area and the box's far corner.
  std::shared_ptr<rt::Sprite> window, inside, hitSprite;
  double sx = 0, sy = 0;
  bool open = false;
  // Slide bars: the knob, "T" and "D"; text inputs: "ok" and "D".
  std::shared_ptr<rt::Sprite> ms, mt, md;
  double startX = 0;
  bool dragON = false;
  // Sprite rows: the owner's object.
  std::shared_ptr<rt::DisplayObject> mc;
};
