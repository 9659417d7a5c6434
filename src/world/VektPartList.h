// The part registry of the physics world: it loads a level's part tree (and
// spawned world objects) into its load lists, links each batch and moves it
// into its thirteen main lists, drives every kind once per frame and tears
// the level down. Made once with the world; its lists are never replaced,
// so a holder of a list always sees its current contents.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/value.h"
#include "runtime/geometry.h"
#include "world/VektPartBatch.h"
#include "world/VektPartBuilder.h"
#include "world/VektTypes.h"

class GraphicAssetList;
class NestedPartList;
class VektMaterialList;
class VektPart;
namespace phys {
class Space;
}
namespace rt {
class KeyboardEvent;
}

// Which main lists a lookup by id scans, in order.
enum class VektListKind { BList, CList, KList, CNList, GList, GLList };
using VektSearchList = std::vector<VektListKind>;

class VektPartList {
 public:
  VektPartList();
  ~VektPartList();
  VektPartList(const VektPartList&) = delete;
  VektPartList& operator=(const VektPartList&) = delete;

  // ---- loading ----------------------------------------------------------
  void setObjects(std::shared_ptr<NestedPartList> NPL, std::shared_ptr<NestedPartList> NPLWorld,
                  VektMaterialList* Materials, std::shared_ptr<GraphicAssetList> GraphicAssets,
                  std::shared_ptr<GraphicAssetList> TextureAssets, const LayerLinks* layerLinks,
                  std::shared_ptr<const VektExternalInfo> ExternalInfo = nullptr, PlaySoundFunction playSound = {});
  // The whole level tree into the load lists. Records that cannot be read
  // are skipped with a trace; the result tells how many were skipped.
  int32_t loadParts();
  // One world-object instance into the load lists; throws "error: world
  // object is not found: " + subtype when there is none of that name.
  void loadWorldObject(const std::string& subtype, double x, double y, double rotation, int32_t layerNum = 1,
                       const codec::Value& Filter = codec::Value::null());

  // ---- linking ----------------------------------------------------------
  // Links the load lists, puts them into space and moves them to the main lists.
  void addToSpace(phys::Space* space);
  std::shared_ptr<VektPartMarker> findMarkerBySubtype(const codec::Value& subtype) const;

  // ---- frames -----------------------------------------------------------
  void updateBodies();
  void updateConditions();
  void updateKeys();
  // Between frames; null when the app loses focus.
  void updateKeyboard(const rt::KeyboardEvent* event);
  void updateActivators(const rt::Point& viewCorner1, const rt::Point& viewCorner2);
  void updateEmitters();
  // The view matrix of the first camera that gives one this frame, or none.
  std::optional<rt::Matrix> updateCameras(double offsetX = 0, double offsetY = 0);
  void updateMaterials(const std::vector<std::string>& names);
  void updateTextures(double x, double y, int32_t width = 640, int32_t height = 480);
  void updateGraphics(const Corners& corners, bool drawOutside = false);

  // ---- teardown ---------------------------------------------------------
  void destroy();

  // ---- spawned batches --------------------------------------------------
  // A new batch holding the parts now in the load lists.
  VektPartBatchPtr getLoadListCopy() const;
  void setDictionarySpace(VektPartBatch& dictionary, phys::Space* space);
  void addDictionaryPartsToMainLists(VektPartBatch& dictionary);
  void removeDictionaryPartsFromMainLists(VektPartBatch& dictionary);
  void destroyPartsInDictionary(VektPartBatch& dictionary);
  void resetPosition(const VektBodyList& bodies, const VektGraphicList& graphics);
  void applyCustomModify(const VektBodyList& bodies, const VektGraphicList& graphics, double x, double y,
                         double rotation);

  // ---- graphics helpers -------------------------------------------------
  void showAndPlayGraphics(const std::string& subtype = "", const std::string& name = "",
                           const std::string& groupName = "", bool destroyOnLastFrame = false,
                           bool stopAnimation = false);
  void stopAllGraphicsAnimations();
  void playGraphicsAnimations(const std::string& subtype = "", const std::string& name = "",
                              const std::string& groupName = "");

  // ---- lookups (linking) ------------------------------------------------
  // With an owner, only the owner's direct children are looked at.
  std::shared_ptr<VektPartBody> findBody(const VektBodyList& bodies, const std::string& id,
                                         const std::shared_ptr<VektPartGroupLink>& owner = nullptr) const;
  // Scans the load lists named by the search list, in order.
  std::shared_ptr<VektPart> findPart(const std::string& id, const VektSearchList& searchList,
                                     const std::shared_ptr<VektPartGroupLink>& owner = nullptr) const;
  std::shared_ptr<VektPart> findPartByIDListRecursive(const std::vector<std::string>& idList,
                                                      const VektBodyList& bodies,
                                                      const VektGroupLinkList& links) const;

  // ---- the main lists ---------------------------------------------------
  VektBodyList& getBList() { return main.BList; }
  VektConstraintList& getCList() { return main.CList; }
  VektMarkerList& getMList() { return main.MList; }
  VektCameraList& getCMList() { return main.CMList; }
  VektKeyList& getKList() { return main.KList; }
  VektConditionList& getCNList() { return main.CNList; }
  VektActivatorList& getAList() { return main.AList; }
  VektOverriderList& getOList() { return main.OList; }
  VektEmitterList& getEList() { return main.EList; }
  VektGraphicList& getGList() { return main.GList; }
  VektGroupLinkList& getGLList() { return main.GLList; }
  VektBodyList& getTexturesList() { return main.TexturesList; }
  VektBodyList& getUpdateBodyList() { return main.UpdateBodyList; }
  // The load lists of the batch being loaded.
  VektPartBatch& getLoadList() { return LoadList; }

  // What setObjects gave, for the kinds that spawn or override.
  VektMaterialList* getMaterials() const { return Materials; }
  const std::shared_ptr<GraphicAssetList>& getGraphicAssets() const { return GraphicAssets; }
  const std::shared_ptr<GraphicAssetList>& getTextureAssets() const { return TextureAssets; }
  const VektExternalInfo* getExternalInfo() const { return ExternalInfo.get(); }

  // Camera state carried between frames.
  const std::optional<rt::Point>& getLastCameraPosition() const { return lastCameraPosition; }
  double getLastCameraScale() const { return lastCameraScale; }

 private:
  struct Record;
  using OwnerPtr = std::shared_ptr<VektPartGroupLink>;
  using Placement = std::optional<VektModifyParams>;

  void loadPartsRecursive(NestedPartList& list, const codec::Value& records, const std::shared_ptr<VektPartBody>& body,
                          const OwnerPtr& owner, const Placement& placement, const codec::Value& filter);
  void loadRecord(NestedPartList& list, const Record& record, const std::shared_ptr<VektPartBody>& body,
                  const OwnerPtr& owner, const Placement& placement, const codec::Value& filter);
  void loadGroup(NestedPartList& list, const Record& record, const std::shared_ptr<VektPartBody>& body,
                 const OwnerPtr& owner, const Placement& placement, const codec::Value& filter);
  void loadInstance(const Record& record, const std::shared_ptr<VektPartBody>& body, const OwnerPtr& owner,
                    const Placement& placement, const codec::Value& filter);
  void loadShape(NestedPartList& list, const Record& record, const std::shared_ptr<VektPartBody>& body, const OwnerPtr& owner,
                 const Placement& placement);
  std::shared_ptr<VektPartBody> addBody(const Record& record, int32_t x, int32_t y,
                                        const std::shared_ptr<VektPartBody>& body, const OwnerPtr& owner,
                                        const Placement& placement);
  template <class T>
  std::shared_ptr<T> addPart(VektTypedList<T>& list, int32_t x, int32_t y, const std::string& uniqueID,
                             const std::string& modifyID, int32_t layer, int32_t depth, const codec::Value& saveData,
                             const VektPointList& points = nullptr, const OwnerPtr& owner = nullptr);

  void setBodies();
  void setConstraints();
  void setTextures();
  void setGraphics();
  void assignLateModifyParameters();
  void setCameras();
  void setKeys();
  void setConditions();
  void setActivators();
  void setEmitters();
  void setOverriders();
  void moveLoadListsToMainLists();
  // Alive parts get the space, dead ones leave the batch.
  void spacePass(VektPartBatch& batch, phys::Space* space, bool force);
  std::shared_ptr<VektPart> findByPath(const std::vector<std::string>& idList) const;

  // The world objects whose instances are being loaded, outermost first.
  std::vector<std::string> instanceChain;
  // The part lists of the groups being loaded, outermost first.
  std::vector<const void*> groupChain;
  // What the batch being loaded has read and made, against the caps of
  // world/defaults.h.
  struct BatchCount {
    size_t records = 0, parts = 0, shapes = 0, joints = 0;
  } batchCount;
  void startBatch();
  // Throws when the batch has gone past a cap.
  void tally(size_t BatchCount::*what, size_t added = 1);
  int32_t skippedRecords = 0;

  VektPartBatch main;
  VektPartBatch LoadList;
  VektPartBuilder Builder;
  int32_t saveID = -1;

  std::shared_ptr<NestedPartList> NPL;
  std::shared_ptr<NestedPartList> NPLWorld;
  VektMaterialList* Materials = nullptr;
  std::shared_ptr<GraphicAssetList> GraphicAssets;
  std::shared_ptr<GraphicAssetList> TextureAssets;
  const LayerLinks* Layers = nullptr;
  std::shared_ptr<const VektExternalInfo> ExternalInfo;
  PlaySoundFunction PlaySound;

  std::optional<rt::Point> lastCameraPosition;
  std::optional<rt::Point> lastCameraZoom;
  std::optional<rt::Point> lastCameraSpeed;
  double lastCameraScale = std::numeric_limits<double>::quiet_NaN();
};
