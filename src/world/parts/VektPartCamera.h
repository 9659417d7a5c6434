// The camera part: while its condition holds it gives the view matrix,
// following its body with a zoom, a speed and a scale carried from frame to
// frame by the part list.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/geometry.h"
#include "world/VektPart.h"

class VektPartBody;
class VektPartCondition;

class VektPartCamera : public VektPart {
 public:
  VektPartCamera(int32_t x, int32_t y);
  ~VektPartCamera() override;
  const char* getClassName() const override { return "VektPartCamera"; }

  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  void loadSaveData(const codec::Value& saveData) override;
  std::string getConnectedID1() const;
  std::string getConnectedID2() const;
  void assignBody1(const std::shared_ptr<VektPartBody>& body);
  void assignCondition1(const std::shared_ptr<VektPartCondition>& condition);
  void finishAssign();
  // The last camera state (none before the first answer; the scale NaN) and
  // the shake offsets; a view matrix or none.
  std::optional<rt::Matrix> update(const std::optional<rt::Point>& lastPosition,
                                   const std::optional<rt::Point>& lastZoom,
                                   const std::optional<rt::Point>& lastSpeed, double lastScale, double offsetX = 0,
                                   double offsetY = 0);
  // Read by the list after a matrix, for the next frame.
  rt::Point getCameraPosition() const;
  rt::Point getCameraZoom() const;
  rt::Point getCameraSpeed() const;
  double getScale() const;
  void destroy() override;
};
