// The picture and pointer input of one part: the outline filled with wood
// and the slot's filters, rasterised into a graphic part that follows the
// body, with five state frames (default, static, over, pressed, snapped);
// an invisible hit area with the same outline; the held flag the snap
// rules read; and the materials a press and a release spread over the
// hinge tree.
#pragma once

#include <memory>
#include <vector>

#include "runtime/display/events.h"
#include "runtime/display/sprite.h"
#include "runtime/filters.h"
#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"

namespace phys {
class Material;
class Space;
}  // namespace phys
class BitmapAnimationAsset;
class ConnectionBranch;
class MorvaneBody;
class MorvaneWorld;
class VektPartBody;
class VektPartGraphic;

class MorvanePart {
 public:
  using MaterialPtr = std::shared_ptr<phys::Material>;
  using GraphicList = std::vector<std::shared_ptr<VektPartGraphic>>;

  MorvanePart(std::shared_ptr<rt::Sprite> layer1, std::shared_ptr<rt::Sprite> layer2,
              std::shared_ptr<VektPartBody> body, phys::Space* space, GraphicList& GList, rt::FilterList filters,
              rt::FilterList shadowFilters, rt::PixelBufferPtr bitmapFill);
  ~MorvanePart();
  MorvanePart(const MorvanePart&) = delete;
  MorvanePart& operator=(const MorvanePart&) = delete;

  // P: the outline relative to the part's reference point; (pX, pY) the
  // body's solved position, (oX, oY) its re-centring offset; scale the
  // display scale; extendBounds the margin in pixels.
  void addMain(const std::vector<rt::Point>& P, double pX, double pY, double oX, double oY, double scale,
               int extendBounds);
  // Appends a copy of frame 1 with the filters applied.
  void addFilteredFrameToMain(const rt::FilterList& filters);

  void setMorvaneBody(MorvaneBody* body);
  void setMaterials(MaterialPtr mdefault, MaterialPtr mheavy, MaterialPtr mlight);
  void switchToStatic();
  void switchToSnapped();
  void switchToDefault();
  void addEventListeners();
  void removeEventListeners();
  void onMouseDown();
  void onMouseUp();
  bool isDragged() const { return dragON; }
  const std::shared_ptr<VektPartBody>& getBody() const { return body; }
  void destroy();

  // For tests and the debug export.
  int getShownFrame() const;
  const std::shared_ptr<VektPartGraphic>& getGraphic() const { return GMain; }
  const std::shared_ptr<rt::Sprite>& getHitArea() const { return mouseEventSprite; }

  MorvaneBody* ZMBody = nullptr;
  MorvaneWorld* ZMWorld = nullptr;
  ConnectionBranch* branch = nullptr;

 private:
  bool checkPicture() const;
  bool isPaused() const;
  void showFrame(int frame);
  void handle(const rt::Event& event);
  void spreadAbove(ConnectionBranch& node, const MaterialPtr& material);

  std::shared_ptr<rt::Sprite> layer1;
  std::shared_ptr<rt::Sprite> layer2;
  phys::Space* space;
  GraphicList* GList;
  std::shared_ptr<VektPartBody> body;
  rt::FilterList filters;
  rt::FilterList shadowFilters;
  rt::PixelBufferPtr bitmapFill;
  std::shared_ptr<VektPartGraphic> GMain;
  std::shared_ptr<BitmapAnimationAsset> BAAMain;
  std::shared_ptr<rt::Sprite> mouseEventSprite;
  std::vector<rt::ScopedListener> listeners;
  bool eventListenersAdded = false;
  bool dragON = false;
  bool overON = false;
  int normalFrame = 1;
  int shownFrame = 1;
  MaterialPtr mdefault;
  MaterialPtr mheavy;
  MaterialPtr mlight;
};
