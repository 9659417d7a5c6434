// The common base of every level part: identity from the level data, layer
// and depth, the owning world-object instance, the placement of the instance
// being loaded, the shared save data, the alive flag and a small registry
// that copies named save-data values onto engine objects.
//
// Only loadSaveData and destroy are virtual. Every other operation that the
// part list calls belongs to the kinds and is called through the typed list
// of that kind (see README.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/value.h"
#include "world/VektTypes.h"

class VektPartGroupLink;

class VektPart : public std::enable_shared_from_this<VektPart> {
 public:
  // Writes one registered save-data value: member is the registration's
  // member name ("" for the target itself), property the save-data key.
  using PropertyWriter =
      std::function<void(const std::string& member, const std::string& property, const codec::Value& value)>;

  VektPart(int32_t x, int32_t y);
  virtual ~VektPart() = default;
  VektPart(const VektPart&) = delete;
  VektPart& operator=(const VektPart&) = delete;

  // Keeps the save data by reference; fails with "must set uniqueID and
  // modifyID, before loading saveData" while either id is "" (the save data
  // is kept all the same). Kinds call the base first.
  virtual void loadSaveData(const codec::Value& saveData);
  // Drops the layer lists, the owner, the placement and the save data; the
  // ids, name, subtype, group name, layer, depth and position stay
  // readable. Kinds call it last.
  virtual void destroy();
  // The class name for messages; each kind gives its own.
  virtual const char* getClassName() const { return "VektPart"; }

  void setUniqueID(std::string id) { uniqueID = std::move(id); }
  void setModifyID(std::string id) { modifyID = std::move(id); }
  void setLayer(int32_t layer) { layerNum = layer; }
  void setDepth(int32_t d) { depth = d; }
  const std::string& getUniqueID() const { return uniqueID; }
  const std::string& getModifyID() const { return modifyID; }
  int32_t getLayer() const { return layerNum; }
  int32_t getDepth() const { return depth; }
  int32_t getInitX() const { return initX; }
  int32_t getInitY() const { return initY; }
  const std::string& getName() const { return name; }
  const std::optional<VektModifyParams>& getModifyParams() const { return ModifyParams; }
  std::shared_ptr<VektPartGroupLink> getWorldObjectOwner() const { return worldObjectOwner.lock(); }
  const std::vector<int32_t>& getLayerList() const { return layerList; }
  const std::vector<int32_t>& getDepthList() const { return depthList; }
  const codec::Value& getSaveData() const { return saveData; }
  bool isAlive() const { return alive; }
  bool isUsed() const { return used; }
  void setUsed() { used = true; }
  void setUnused() { used = false; }

  // The save data's "subtype" as stored (absent without one).
  codec::Value getSubtype() const;
  // The save data's "subtype" as text, "" when absent.
  std::string getSubtypeText() const;
  // The save data's "groupName", "" without one.
  std::string getGroupName() const;

  void assignWorldObjectOwner(const std::shared_ptr<VektPartGroupLink>& link) { worldObjectOwner = link; }
  void assignModifyParams(std::optional<VektModifyParams> params) { ModifyParams = params; }

  // The owners' layers (depths) from the outermost instance inwards, then the
  // part's own; new lists on every call.
  void calculateAndSetLayerAndDepthList();
  // The outermost instance of the owner chain, or null without an owner.
  std::shared_ptr<VektPartGroupLink> getTopWoldObjectOwner() const;

  // "VektPartCondition (subtype = a, owner subtype = b, UID = c)".
  std::string toString() const;

 protected:
  // The property registry: save-data key and the member of the target that
  // receives it ("" = the target itself).
  void registerProperty(const std::string& property, const std::string& objName = "");
  // Writes the first registration of property, when the save data holds a
  // value for it (0 and false count); otherwise nothing happens.
  void assignProperty(const std::string& property, const PropertyWriter& target) const;
  void assignAllProperties(const PropertyWriter& target) const;

  bool alive = true;
  bool used = false;
  std::string name;
  codec::Value saveData;
  std::string uniqueID;
  std::string modifyID;
  int32_t layerNum = 1;
  std::vector<int32_t> layerList;
  std::vector<int32_t> depthList;
  std::weak_ptr<VektPartGroupLink> worldObjectOwner;
  std::optional<VektModifyParams> ModifyParams;
  int32_t initX = 0;
  int32_t initY = 0;

 private:
  int32_t depth = 0;
  codec::Value keptSubtype;
  std::string keptGroupName;
  std::vector<std::string> physicalPropertiesSave;
  std::vector<std::string> physicalPropertiesObj;
};

using VektPartPtr = std::shared_ptr<VektPart>;
