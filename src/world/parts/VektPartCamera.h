// The camera part: while its condition holds it gives the view matrix,
// following its body with a zoom, a speed and a scale carried from frame to
// frame by the part list.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/geometry.h"
#include "world/VektPart.h"

namespace phys {
class Body;
}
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
  // the shake offsets; a view matrix or none. A camera whose mode lacks a
  // usable key never answers (warned once).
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

 private:
  // The keys the mode reads are numbers other than zero; warned once.
  bool checkSettings();
  void moveCurved(const rt::Point& B, const rt::Point& V);
  void zoomCurved(double speed);

  rt::Point offsetPoint;
  std::optional<rt::Point> offsetPos;
  rt::Point cameraPosition;
  rt::Point cameraSpeed;
  rt::Point cameraZoom;
  double scale = 1;
  std::string connectedID1;
  std::string connectedID2;
  std::shared_ptr<phys::Body> body1;
  std::shared_ptr<VektPartCondition> condition;
  bool moveToBody = false;
  bool staticFollow = false;
  std::optional<bool> settingsUsable;
  rt::Matrix matrix;
};
