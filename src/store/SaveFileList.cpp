#include "store/SaveFileList.h"

#include <utility>

#include "codec/amf3.h"
#include "codec/zlib.h"
#include "runtime/error.h"
#include "store/EmbedTables.h"
#include "store/FunctionProcessor.h"
#include "store/NestedPartList.h"
#include "store/StoreErrors.h"

SaveFileItem::SaveFileItem(std::string name_, const PoolKind& kind) : dataPool(kind()), name(std::move(name_)) {}

void SaveFileItem::loadEmbed(EmbedTable& table, const std::string& prefix, const std::string& suffix) {
  const std::string member = prefix + name + suffix;
  codec::Bytes* bytes = table.getMember(member);
  if (!bytes) throw rt::Error(member + " does not exist at " + table.toText());
  dataPool->loadByteArray(*bytes);
  loaded = true;
}

void SaveFileItem::setFileData(codec::Bytes bytes) {
  fileData = std::move(bytes);
  fileDataUncompressed = false;
}

void SaveFileItem::uncompressFileData() {
  if (fileDataUncompressed) return;
  codec::zlibUncompressInPlace(*fileData);
  fileDataUncompressed = true;
}

void SaveFileItem::loadTextFileToDataPool() {
  if (!fileData) {
    loaded = false;
    return;
  }
  // The saved check may have decompressed the bytes already; read what is
  // there rather than fail on a second decompression.
  uncompressFileData();
  dataPool->loadUncompressedByteArray(*fileData);
  loaded = true;
}

bool SaveFileItem::checkIfSavedToTextFile() {
  saved = false;
  savedToTextFileChecked = true;
  const std::string stamp = dataPool->getUniqueSaveID();
  if (!fileData || !sharedObjectLoaded || stamp.empty()) return false;
  uncompressFileData();
  codec::Value fileRoot = codec::decodeAmf3(*fileData);
  codec::Value fileStamp = fileRoot.get("saveID");
  if (!fileStamp.isAbsent() && fileStamp.toText() == stamp) saved = true;
  return saved;
}

bool SaveFileItem::isSavedToTextFile() {
  if (!saved && !savedToTextFileChecked) checkIfSavedToTextFile();
  return saved;
}

// --- the list ----------------------------------------------------------------

void SaveFileList::createList(const std::string& prefix, const std::string& suffix, int32_t count,
                              const PoolKind& kind) {
  const PoolKind& use = kind ? kind : poolKind<NestedPartList>();
  for (int32_t i = 0; i < count; ++i) createItem(prefix + std::to_string(i) + suffix, use);
}

void SaveFileList::createItem(const std::string& name, const PoolKind& kind) {
  I.push_back(std::make_shared<SaveFileItem>(name, kind));
}

const SaveFileList::Item& SaveFileList::item(int32_t index) const { return I[checkedIndex(index, I.size())]; }

void SaveFileList::loadEmbed(EmbedTable& table, FunctionProcessor* queue, bool poolLoad, const std::string& prefix,
                             const std::string& suffix) {
  for (const auto& it : I) {
    if (queue) {
      queue->addFunction([it, &table, prefix, suffix] { it->loadEmbed(table, prefix, suffix); }, poolLoad);
    } else {
      it->loadEmbed(table, prefix, suffix);
    }
  }
}

void SaveFileList::loadEmbedToNotLoadedSharedObjects(EmbedTable& table, const std::string& prefix,
                                                     const std::string& suffix) {
  for (const auto& it : I)
    if (!it->isSharedObjectLoaded()) it->loadEmbedToSharedObject(table, prefix, suffix);
}

void SaveFileList::loadTextFilesToDataPool() {
  for (const auto& it : I) it->loadTextFileToDataPool();
}

void SaveFileList::checkIfSavedToFiles() {
  for (const auto& it : I) it->checkIfSavedToTextFile();
}

std::shared_ptr<NestedDataPool> SaveFileList::getItemData(int32_t index) const { return item(index)->getDataPool(); }

const std::string& SaveFileList::getItemName(int32_t index) const { return item(index)->getName(); }

bool SaveFileList::isItemLoaded(int32_t index) const { return item(index)->isLoaded(); }

bool SaveFileList::isItemSavedToTextFile(int32_t index) { return item(index)->isSavedToTextFile(); }

void SaveFileList::setItemAsSaved(int32_t index) { item(index)->setAsSaved(); }

void SaveFileList::setItemAsUnsaved(int32_t index) { item(index)->setAsUnsaved(); }
