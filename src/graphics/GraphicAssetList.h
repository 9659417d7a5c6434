// STAND-IN, to be replaced by the bitmap graphics library: a named list of
// rasterised animation assets with the interface the store uses (addReel,
// lookup by name, count and size total). Names already taken get "_" and a
// unique id appended.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AF.h"
#include "codec/value.h"
#include "graphics/BitmapAnimationAsset.h"
#include "runtime/display/display_object.h"

class GraphicAssetList {
 public:
  using Asset = std::shared_ptr<BitmapAnimationAsset>;

  void addReel(const std::shared_ptr<rt::DisplayObject>& clip, const std::string& name, double scaleX = 1,
               double scaleY = 1, int version = 0, int frameStart = 1, int frameEnd = -1,
               const codec::Value& params = codec::Value()) {
    auto asset = std::make_shared<BitmapAnimationAsset>();
    totalSizeInMB += asset->createFromReel(clip, scaleX, scaleY, frameStart, frameEnd, params);
    BAAList.push_back(asset);
    VersionList.push_back(version);
    std::string finalName = name + params.textOr("namePostfix", "");
    for (const auto& n : NameList)
      if (n == finalName) {
        finalName += "_" + AF::getUniqueID();
        break;
      }
    NameList.push_back(finalName);
    BAARef[finalName] = asset;
  }

  Asset getBitmapAnimationAsset(std::string_view name) const {
    auto it = BAARef.find(name);
    return it == BAARef.end() ? nullptr : it->second;
  }
  int getCount() const { return static_cast<int>(NameList.size()); }
  double getSizeInMB() const { return totalSizeInMB; }
  const std::vector<std::string>& getNameList() const { return NameList; }
  int getVersionByName(std::string_view name) const {
    for (size_t i = 0; i < NameList.size(); ++i)
      if (NameList[i] == name) return VersionList[i];
    return -1;
  }

 private:
  std::vector<Asset> BAAList;
  std::vector<std::string> NameList;
  std::vector<int> VersionList;
  std::map<std::string, Asset, std::less<>> BAARef;
  double totalSizeInMB = 0;
};
