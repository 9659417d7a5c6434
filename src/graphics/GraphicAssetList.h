// A named, versioned list of rasterised animation assets with a running
// size total in MB. The list owns its assets: replacing or removing one
// destroys it. A name already taken gets "_" and a unique id appended.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codec/value.h"
#include "graphics/BitmapAnimationAsset.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/display_object.h"

class GraphicAssetList {
 public:
  using Asset = std::shared_ptr<BitmapAnimationAsset>;

  // The option namePostfix is appended to the name before the name rule.
  void addReel(const std::shared_ptr<rt::DisplayObject>& clip, const std::string& name, double scaleX = 1,
               double scaleY = 1, int version = 0, int frameStart = 1, int frameEnd = -1,
               const codec::Value& params = codec::Value());
  void addReel(std::string_view className, const std::string& name, double scaleX = 1, double scaleY = 1,
               int version = 0, int frameStart = 1, int frameEnd = -1, const codec::Value& params = codec::Value());
  // With replace and a name the list holds, the new asset takes the old
  // one's place (and version); otherwise it is appended.
  void addBitmap(const std::shared_ptr<rt::Bitmap>& bitmap, const std::string& name, double scaleX = 1,
                 double scaleY = 1, bool replace = false, int version = 0);

  // Null for a name the list does not hold.
  Asset getBitmapAnimationAsset(std::string_view name) const;
  std::shared_ptr<BitmapAnimationStorage> getBitmapAnimationStorageByName(std::string_view name) const;
  // -1 for a name the list does not hold.
  int getVersionByName(std::string_view name) const;
  int getCount() const { return static_cast<int>(NameList.size()); }
  double getSizeInMB() const { return totalSizeInMB; }
  const std::vector<std::string>& getNameList() const { return NameList; }

  // A name the list does not hold changes nothing.
  void changeName(const std::string& oldName, const std::string& newName);
  // Destroys the asset and takes it out of the list; the size total stays.
  // A name the list does not hold changes nothing.
  void destroyElement(const std::string& name);

 private:
  int indexOf(std::string_view name) const;
  std::string setName(const std::string& name) const;
  void append(const Asset& asset, const std::string& name, int version);

  std::vector<Asset> BAAList;
  std::vector<std::string> NameList;
  std::vector<int> VersionList;
  std::map<std::string, Asset, std::less<>> BAARef;
  double totalSizeInMB = 0;
};
