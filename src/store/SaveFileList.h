// Named data items, each owning one data pool, in numbered lists named
// prefix + index + suffix ("Level12Parts"). The name selects the built-in
// table entry, the development file and the local-storage record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/bytes.h"
#include "store/NestedDataPool.h"

class EmbedTable;
class FunctionProcessor;

// Makes the pool of a new item: a NestedDataPool or one of its views.
using PoolKind = std::function<std::shared_ptr<NestedDataPool>()>;

template <class Pool>
PoolKind poolKind() {
  return [] { return std::make_shared<Pool>(); };
}

class SaveFileItem : public std::enable_shared_from_this<SaveFileItem> {
 public:
  using Callback = std::function<void()>;

  SaveFileItem(std::string name, const PoolKind& kind);

  // Decodes the table entry prefix + name + suffix into the pool; the entry
  // is consumed. Throws "<entry> does not exist at [class <table>]" when the
  // table lacks it, leaving the pool as it was.
  void loadEmbed(EmbedTable& table, const std::string& prefix = "Embed_", const std::string& suffix = "_Data");
  void loadEmbedToSharedObject(EmbedTable&, const std::string& = "Embed_", const std::string& = "_Data") {}

  // Fills the pool from the fetched development file, if there is one.
  void loadTextFileToDataPool();

  // Development road. Fetches folder + name + ending as bytes and keeps them;
  // a success calls completeCallback, every other outcome failCallback.
  void loadTextFile(const std::string& folder = "../src/saves/", const std::string& ending = ".sol",
                    Callback complete = {}, Callback fail = {});
  // Fills the pool from the item's local-storage record when it holds a blob.
  bool loadSharedObject();
  // Seeds the local-storage record from the fetched file.
  void loadTextFileToSharedObject();
  // Offers the pool's blob through the save-file dialog as name + ".sol".
  void openSaveToFile();

  // The platform's save-file dialog: given the bytes and a suggested file
  // name, it calls onComplete once the file is written (never on cancel).
  using SaveDialog =
      std::function<void(const codec::Bytes& bytes, const std::string& fileName, std::function<void()> onComplete)>;
  static void setSaveDialog(SaveDialog dialog);

  bool isSavedToTextFile();
  bool checkIfSavedToTextFile();
  void setAsSaved() { saved = true; }
  void setAsUnsaved() { saved = false; }
  bool isSharedObjectLoaded() const { return sharedObjectLoaded; }
  bool isLoaded() const { return loaded; }
  const std::shared_ptr<NestedDataPool>& getDataPool() const { return dataPool; }
  const std::string& getName() const { return name; }

  // The fetched development file's bytes, as fetched (compressed) until
  // something decompresses them in place.
  void setFileData(codec::Bytes bytes);

 private:
  // Decompresses the fetched bytes in place, once.
  void uncompressFileData();

  std::shared_ptr<NestedDataPool> dataPool;
  std::string name;
  std::optional<codec::Bytes> fileData;
  bool sharedObjectLoaded = false;
  bool saved = false;
  bool savedToTextFileChecked = false;
  bool loaded = false;
  bool fileDataUncompressed = false;
  Callback completeCallback;
  Callback failCallback;

  friend class SaveFileList;
};

class SaveFileList {
 public:
  using Item = std::shared_ptr<SaveFileItem>;

  SaveFileList() = default;
  // Fetches report to the list that started them; a copy would share its
  // items and keep the original's fetch reports alive after it is gone.
  SaveFileList(const SaveFileList&) = delete;
  SaveFileList& operator=(const SaveFileList&) = delete;

  // Without a pool kind the items hold part lists.
  void createList(const std::string& prefix = "Level", const std::string& suffix = "Parts", int32_t count = 1,
                  const PoolKind& kind = {});

  // Every item's built-in load, in order: one queued job per item when a
  // queue is given, else all at once.
  void loadEmbed(EmbedTable& table, FunctionProcessor* queue = nullptr, bool poolLoad = true,
                 const std::string& prefix = "Embed_", const std::string& suffix = "_Data");
  void loadEmbedToNotLoadedSharedObjects(EmbedTable& table, const std::string& prefix = "Embed_",
                                         const std::string& suffix = "_Data");
  void loadTextFilesToDataPool();
  void checkIfSavedToFiles();

  // Development road: fetches every item's file; the finish callback runs
  // once, when every fetch has ended, successes and failures alike. An empty
  // list fetches nothing and never calls it.
  void loadTextFiles(const std::string& folder = "../src/saves/", const std::string& ending = ".sol",
                     std::function<void()> finish = {});
  void loadTextFileFinishCallback();
  void loadSharedObjects(FunctionProcessor* queue = nullptr, bool poolLoad = true);
  void loadTextFilesToNotLoadedSharedObjects();
  void openSaveItemToFile(int32_t index);

  std::shared_ptr<NestedDataPool> getItemData(int32_t index = 0) const;
  const std::string& getItemName(int32_t index) const;
  bool isItemLoaded(int32_t index) const;
  bool isItemSavedToTextFile(int32_t index);
  void setItemAsSaved(int32_t index);
  void setItemAsUnsaved(int32_t index);

  int32_t getTextFilesLoaded() const { return textFilesLoaded; }

  // The items in creation order; an item's index is its position here.
  std::vector<Item> I;

 private:
  const Item& item(int32_t index) const;
  void createItem(const std::string& name, const PoolKind& kind);

  int32_t textFilesLoaded = 0;
  std::function<void()> textFilesLoadFinishCallback;
  // Fetches that end after the list is gone find this expired.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
