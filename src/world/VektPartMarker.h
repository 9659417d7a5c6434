// A positioned, named part without behaviour: its position and its save
// data ("subtype", "name") are all it carries. No links, no space, no updates.
#pragma once

#include "world/VektPart.h"

class VektPartMarker : public VektPart {
 public:
  using VektPart::VektPart;
  const char* getClassName() const override { return "VektPartMarker"; }
  // Only loadSaveData; the points are ignored.
  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
};
