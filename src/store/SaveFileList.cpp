/*
 * Moves each item's data between its pool and a built-in table, a fetched file, local storage or
 * the save dialog. The list mostly passes a call on to its items, at once or as queued jobs. On
 * the development road, loadTextFiles and loadSharedObjects come first; then items whose record
 * held nothing are seeded from the fetched bytes, and checkIfSavedToFiles compares stamps. Fetched
 * bytes start out compressed and are decompressed in place by the first step that needs them.
 */
#include "store/SaveFileList.h"

#include <utility>

#include "codec/amf3.h"
#include "codec/zlib.h"
#include "runtime/error.h"
#include "store/EmbedTables.h"
#include "store/FunctionProcessor.h"
#include "store/NestedPartList.h"
#include "store/StoreErrors.h"
#include "store/TextLoader.h"
#include "runtime/trace.h"

namespace {

SaveFileItem::SaveDialog& saveDialog() {
  static SaveFileItem::SaveDialog dialog;
  return dialog;
}

}  // namespace

SaveFileItem::SaveFileItem(std::string name_, const PoolKind& kind) : dataPool(kind()), name(std::move(name_)) {}

void SaveFileItem::loadEmbed(EmbedTable& table, const std::string& prefix, const std::string& suffix) {
  const std::string member = prefix + name + suffix;
  codec::Bytes* bytes = table.getMember(member);
  if (!bytes) throw rt::Error(member + " does not exist at " + table.toText());
  // Decompresses the table's own bytes in place, so the same entry cannot be loaded this way
  // twice.
  dataPool->loadByteArray(*bytes);
  loaded = true;
}

void SaveFileItem::setFileData(codec::Bytes bytes) {
  fileData = std::move(bytes);
  // New bytes arrive compressed, so an earlier decompression no longer counts.
  fileDataUncompressed = false;
}

// The caller must have checked that fileData is set. The flag changes only after success, so a
// decompression that throws is not recorded as done.
void SaveFileItem::uncompressFileData() {
  if (fileDataUncompressed) return;
  codec::zlibUncompressInPlace(*fileData);
  fileDataUncompressed = true;
}

void SaveFileItem::loadTextFileToDataPool() {
  if (!fileData) {
    // Without fetched bytes the item counts as not loaded, even if loadEmbed had set the flag; the
    // pool keeps its contents.
    loaded = false;
    return;
  }
  // The saved check may have decompressed the bytes already; read what is
  // there rather than fail on a second decompression.
  uncompressFileData();
  dataPool->loadUncompressedByteArray(*fileData);
  loaded = true;
}

void SaveFileItem::setSaveDialog(SaveDialog dialog) { saveDialog() = std::move(dialog); }

void SaveFileItem::loadTextFile(const std::string& folder, const std::string& ending, Callback complete,
                                Callback fail) {
  completeCallback = std::move(complete);
  failCallback = std::move(fail);
  // An item gone before its fetch ends is not called back.
  std::weak_ptr<SaveFileItem> self = weak_from_this();
  TextLoader::loadFile(
      folder + name + ending,
      [self](const TextLoader::Data& data, const std::optional<codec::Value>&) {
        auto item = self.lock();
        if (!item) return;
        item->setFileData(std::get<codec::Bytes>(data));
        if (item->completeCallback) item->completeCallback();
      },
      true, codec::Value(),
      [self] {
        auto item = self.lock();
        if (item && item->failCallback) item->failCallback();
      });
}

bool SaveFileItem::loadSharedObject() {
  sharedObjectLoaded = dataPool->loadSharedObjectByteArray(name);
  return sharedObjectLoaded;
}

// Needs loadSharedObject first, because saving throws when no record is open; that call leaves the
// record open even when it returns false.
void SaveFileItem::loadTextFileToSharedObject() {
  if (!fileData) return;
  rt::trace(name + ": local storage record not found, loading its data from the text file");
  uncompressFileData();
  dataPool->loadUncompressedByteArray(*fileData);
  // No new stamp here: the record keeps the file's "saveID", if it has one, so a later check finds
  // the two equal.
  dataPool->saveSharedObjectByteArray(false);
  sharedObjectLoaded = true;
}

void SaveFileItem::openSaveToFile() {
  if (!saveDialog()) return;
  std::weak_ptr<SaveFileItem> self = weak_from_this();
  saveDialog()(dataPool->getByteArray(), name + ".sol", [self] {
    if (auto item = self.lock()) {
      item->loaded = true;
      item->savedToTextFileChecked = true;
      item->saved = true;
    }
  });
}

// Compares the pool's stamp with the file's as text. Missing file bytes, a local record that was
// not loaded or an empty stamp give false, and that still counts as checked.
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
  // After a first check the stored answer is used, so setAsUnsaved then holds until an explicit
  // check, a completed save or setAsSaved.
  if (!saved && !savedToTextFileChecked) checkIfSavedToTextFile();
  return saved;
}

// --- the list ----------------------------------------------------------------

void SaveFileList::createList(const std::string& prefix, const std::string& suffix, int32_t count,
                              const PoolKind& kind) {
  const PoolKind& use = kind ? kind : poolKind<NestedPartList>();
  // Appends to the list: "Level", "Parts" and a count of 2 give Level0Parts and Level1Parts, after
  // the items already there.
  for (int32_t i = 0; i < count; ++i) createItem(prefix + std::to_string(i) + suffix, use);
}

void SaveFileList::createItem(const std::string& name, const PoolKind& kind) {
  I.push_back(std::make_shared<SaveFileItem>(name, kind));
}

// An index outside the list throws rt::Error, which covers the calls below that take an index.
const SaveFileList::Item& SaveFileList::item(int32_t index) const { return I[checkedIndex(index, I.size())]; }

void SaveFileList::loadEmbed(EmbedTable& table, FunctionProcessor* queue, bool poolLoad, const std::string& prefix,
                             const std::string& suffix) {
  for (const auto& it : I) {
    if (queue) {
      // The job shares the item and copies the texts but holds the table by reference, so the
      // table must outlive the queued jobs.
      queue->addFunction([it, &table, prefix, suffix] { it->loadEmbed(table, prefix, suffix); }, poolLoad);
    } else {
      it->loadEmbed(table, prefix, suffix);
    }
  }
}

void SaveFileList::loadTextFiles(const std::string& folder, const std::string& ending,
                                 std::function<void()> finish) {
  textFilesLoaded = 0;
  textFilesLoadFinishCallback = std::move(finish);
  std::weak_ptr<bool> token = alive;
  // Serves success and failure alike; testing the token first keeps "this" from being touched once
  // the list is destroyed.
  auto report = [this, token] {
    if (!token.expired()) loadTextFileFinishCallback();
  };
  for (const auto& it : I) it->loadTextFile(folder, ending, report, report);
}

void SaveFileList::loadTextFileFinishCallback() {
  ++textFilesLoaded;
  // The count must equal the current number of items: with three items the third report runs the
  // callback, and adding items during the fetches moves that goal.
  if (textFilesLoaded == static_cast<int32_t>(I.size()) && textFilesLoadFinishCallback) textFilesLoadFinishCallback();
}

void SaveFileList::loadSharedObjects(FunctionProcessor* queue, bool poolLoad) {
  for (const auto& it : I) {
    if (queue) {
      queue->addFunction([it] { it->loadSharedObject(); }, poolLoad);
    } else {
      it->loadSharedObject();
    }
  }
}

void SaveFileList::loadTextFilesToNotLoadedSharedObjects() {
  for (const auto& it : I)
    if (!it->isSharedObjectLoaded()) it->loadTextFileToSharedObject();
}

void SaveFileList::openSaveItemToFile(int32_t index) { item(index)->openSaveToFile(); }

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
