// The key part: keyboard bindings that drive a body part, optionally gated
// by a condition; its state is read by conditions.
#pragma once

#include <memory>
#include <string>

#include "world/VektPart.h"

namespace rt {
class KeyboardEvent;
}
class VektPartBody;
class VektPartCondition;

class VektPartKey : public VektPart {
 public:
  VektPartKey(int32_t x, int32_t y);
  ~VektPartKey() override;
  const char* getClassName() const override { return "VektPartKey"; }

  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  void loadSaveData(const codec::Value& saveData) override;
  std::string getConnectedID1() const;
  std::string getConnectedID2() const;
  void assignBody1(const std::shared_ptr<VektPartBody>& body);
  void assignCondition(const std::shared_ptr<VektPartCondition>& condition);
  void finishAssign();
  // Not called while the physics is frozen.
  void update();
  // A key-down or key-up event of the stage; null releases every key.
  void updateKeyboard(const rt::KeyboardEvent* event);
  bool getState() const;
  void destroy() override;
};
