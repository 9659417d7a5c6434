/*
 * Stores assets in three parallel vectors, where one index gives an entry's asset, name and
 * version, and in a map that finds the same shared asset by name. Adding builds the asset, counts
 * its size and appends it under a free name, or swaps it into an existing slot. Code that changes
 * an entry must keep the vectors and the map in step, or lookups by index and by name would
 * disagree.
 */
#include "graphics/GraphicAssetList.h"

#include <algorithm>

#include "app/AF.h"
#include "runtime/display/registry.h"

int GraphicAssetList::indexOf(std::string_view name) const {
  auto it = std::find(NameList.begin(), NameList.end(), name);
  return it == NameList.end() ? -1 : static_cast<int>(it - NameList.begin());
}

// The extended name is not checked again; it relies on the unique id. The adding methods do not
// return the final name, which can be read from getNameList.
std::string GraphicAssetList::setName(const std::string& name) const {
  if (indexOf(name) == -1) return name;
  return name + "_" + AF::getUniqueID();
}

void GraphicAssetList::append(const Asset& asset, const std::string& name, int version) {
  const std::string finalName = setName(name);
  BAAList.push_back(asset);
  VersionList.push_back(version);
  NameList.push_back(finalName);
  BAARef[finalName] = asset;
}

void GraphicAssetList::addReel(const std::shared_ptr<rt::DisplayObject>& clip, const std::string& name,
                               double scaleX, double scaleY, int version, int frameStart, int frameEnd,
                               const codec::Value& params) {
  auto asset = std::make_shared<BitmapAnimationAsset>();
  totalSizeInMB += asset->createFromReel(clip, scaleX, scaleY, frameStart, frameEnd, params);
  // The postfix joins the name first, so the duplicate check sees the complete name.
  append(asset, name + params.textOr("namePostfix", ""), version);
}

void GraphicAssetList::addReel(std::string_view className, const std::string& name, double scaleX, double scaleY,
                               int version, int frameStart, int frameEnd, const codec::Value& params) {
  addReel(rt::Registry::global().create(className), name, scaleX, scaleY, version, frameStart, frameEnd, params);
}

void GraphicAssetList::addBitmap(const std::shared_ptr<rt::Bitmap>& bitmap, const std::string& name, double scaleX,
                                 double scaleY, bool replace, int version) {
  auto asset = std::make_shared<BitmapAnimationAsset>();
  totalSizeInMB += asset->createFromBitmap(bitmap, scaleX, scaleY);
  // Without replace the search is skipped, so a name already held leads to a second entry with an
  // extended name.
  const int index = replace ? indexOf(name) : -1;
  if (index == -1) {
    append(asset, name, version);
    return;
  }
  const auto i = static_cast<size_t>(index);
  // Whoever still shares the old asset is left holding a destroyed one.
  BAAList[i]->destroy();
  BAAList[i] = asset;
  VersionList[i] = version;
  BAARef[name] = asset;
}

GraphicAssetList::Asset GraphicAssetList::getBitmapAnimationAsset(std::string_view name) const {
  // The map's transparent comparison lets a string_view be looked up without building a string.
  auto it = BAARef.find(name);
  return it == BAARef.end() ? nullptr : it->second;
}

std::shared_ptr<BitmapAnimationStorage> GraphicAssetList::getBitmapAnimationStorageByName(
    std::string_view name) const {
  Asset asset = getBitmapAnimationAsset(name);
  return asset ? asset->getBitmapAnimationStorage() : nullptr;
}

int GraphicAssetList::getVersionByName(std::string_view name) const {
  const int index = indexOf(name);
  return index == -1 ? -1 : VersionList[static_cast<size_t>(index)];
}

void GraphicAssetList::changeName(const std::string& oldName, const std::string& newName) {
  // Without this, setName would find the entry's own name taken and extend it.
  if (oldName == newName) return;
  const int index = indexOf(oldName);
  if (index == -1) return;
  const auto i = static_cast<size_t>(index);
  const std::string finalName = setName(newName);
  NameList[i] = finalName;
  // The map key cannot be edited in place, so the old key goes and the asset returns under the new
  // one; its index stays the same.
  BAARef.erase(oldName);
  BAARef[finalName] = BAAList[i];
}

void GraphicAssetList::destroyElement(const std::string& name) {
  const int index = indexOf(name);
  if (index == -1) return;
  const auto i = static_cast<size_t>(index);
  BAAList[i]->destroy();
  // Later entries move down by one, so the same index must leave all three vectors.
  BAAList.erase(BAAList.begin() + index);
  NameList.erase(NameList.begin() + index);
  VersionList.erase(VersionList.begin() + index);
  BAARef.erase(name);
}
