// The key part: keyboard bindings that drive a body part, optionally gated
// by a condition; its state is read by conditions.
#pragma once

#include <limits>
#include <memory>
#include <string>

#include "world/VektPart.h"

namespace phys {
class Body;
}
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
  // One of the six numeric settings by its name, after finishAssign; any
  // other name is traced and changes nothing.
  void overrideKeyPropertyValue(const std::string& name, const codec::Value& value);
  // Each of the six numeric settings that the record holds.
  void overrideKeyProperties(const codec::Value& from);
  // Not called while the physics is frozen.
  void update();
  // A key-down or key-up event of the stage; null releases every key.
  void updateKeyboard(const rt::KeyboardEvent* event);
  bool getState() const;
  void destroy() override;

  double getImpulseValueX() const { return impulseValueX; }
  double getVelocityMax() const { return velocityMax; }
  double getAngularVelocityMax() const { return angularVelocityMax; }

 private:
  // The event's code is bound by the main or the alternative key name.
  bool compareKey(uint32_t keyCode, const char* mainKey, const char* altKey) const;
  void updateCondition();
  void applyImpulse();
  void applyAngularImpulse();

  std::string connectedID1;
  std::string connectedID2;
  bool impulseON = false;
  bool angularImpulseON = false;
  bool impulseKeyON = false;
  bool angularImpulseKeyON = false;
  double impulseValueX = 0;
  double impulseValueY = 0;
  double velocityMax = std::numeric_limits<double>::max();
  double angularImpulseValueMin = 0;
  double angularImpulseValueMax = 0;
  double angularVelocityMax = 20;
  std::shared_ptr<phys::Body> body1;
  bool state = false;
  std::shared_ptr<VektPartCondition> condition;
};
