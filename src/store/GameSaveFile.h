// The store facade. At start-up it queues every loading job (menu art,
// level pictures, the 66 built-in data files) and is polled once per frame
// through updateLoading(); from then on it serves the asset lists, the part
// lists and the material table for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/value.h"
#include "graphics/GraphicAssetList.h"
#include "store/AssetsBuild.h"
#include "store/FunctionProcessor.h"
#include "store/MaterialList.h"
#include "store/NestedMaterialList.h"
#include "store/NestedPartList.h"
#include "store/SaveFileList.h"

class EmbedTable;

class GameSaveFile {
 public:
  static constexpr const char* asset_placeholder_square = "placeholder_square";
  static constexpr const char* asset_placeholder_circle = "placeholder_circle";

  // Where the loader can be pointed elsewhere (tests): the built-in table
  // and the queues' clock.
  struct Setup {
    EmbedTable* embedFiles = nullptr;
    FunctionProcessor::Clock clock;
  };

  GameSaveFile();
  explicit GameSaveFile(const Setup& setup);
  ~GameSaveFile();
  GameSaveFile(const GameSaveFile&) = delete;
  GameSaveFile& operator=(const GameSaveFile&) = delete;

  // The game layer's menu-art builder; without one a stand-in queues eight
  // empty batches and takes the stage size as the used size.
  static void setAssetsFactory(AssetsFactory factory);

  // The fraction of loading jobs finished before this poll, 1 once all is
  // loaded. A job that throws stops loading: the error is traced once, and
  // every later poll returns the same fraction and runs nothing.
  double updateLoading();
  bool isLoadingFailed() const { return loadingFailed; }
  const std::string& getLoadingError() const { return loadingError; }

  std::shared_ptr<GraphicAssetList> getGraphicAssetListObject() const { return GA; }
  std::shared_ptr<GraphicAssetList> getGraphicAssetListObjectAlternative() const { return GA_v2; }
  std::shared_ptr<GraphicAssetList> getTextureAssetListObject() const { return GATextures; }
  std::shared_ptr<GraphicAssetList> getWorldObjectGraphicAssetListObject() const { return GAWorld; }
  std::shared_ptr<MaterialList> getMaterialList() const { return ML; }
  // Range errors for an index with no item.
  std::shared_ptr<NestedPartList> getLevelPartList(int32_t index) const;
  std::shared_ptr<NestedPartList> getWorldPartList(int32_t index) const;
  std::shared_ptr<NestedPartList> getTestLevelPartList(int32_t index) const;
  std::shared_ptr<NestedPartList> getGaragePartList(int32_t index) const;
  std::shared_ptr<NestedMaterialList> getMaterialListSave() const;

  void addMaterials();
  int32_t loadMaterials();
  void saveMaterials();

  // The menu-art builder; all its batches have run once loading returns 1.
  std::shared_ptr<Assets> assets;

  // --- development and editor operations (nothing in the game calls them) ---
  void setLevelUnsaved(int32_t index) { Levels.setItemAsUnsaved(index); }
  void setTestLevelUnsaved(int32_t index) { TestLevels.setItemAsUnsaved(index); }
  void setWorldObjectsUnsaved(int32_t index) { WorldObjects.setItemAsUnsaved(index); }
  void setGarageUnsaved(int32_t index) { Garages.setItemAsUnsaved(index); }
  void openSaveToFileLevel(int32_t index) { Levels.openSaveItemToFile(index); }
  void openSaveToFileTestLevel(int32_t index) { TestLevels.openSaveItemToFile(index); }
  void openSaveToFileWorldObjects(int32_t index) { WorldObjects.openSaveItemToFile(index); }
  void openSaveToFileGarage(int32_t index) { Garages.openSaveItemToFile(index); }
  void openSaveToFileMaterials() { Materials.openSaveItemToFile(0); }
  int32_t getLevelCount() const { return levelSaveCount; }
  int32_t getTestLevelCount() const { return testLevelSaveCount; }
  int32_t getGarageCount() const { return garageSaveCount; }
  const std::string& getLevelName(int32_t index) const { return Levels.getItemName(index); }
  const std::string& getTestLevelName(int32_t index) const { return TestLevels.getItemName(index); }
  const std::string& getWorldObjectsName(int32_t index) const { return WorldObjects.getItemName(index); }
  const std::string& getGarageName(int32_t index) const { return Garages.getItemName(index); }
  bool isLevelSaved(int32_t index) { return Levels.isItemSavedToTextFile(index); }
  bool isTestLevelSaved(int32_t index) { return TestLevels.isItemSavedToTextFile(index); }
  bool isWorldObjectsSaved(int32_t index) { return WorldObjects.isItemSavedToTextFile(index); }
  bool isGarageSaved(int32_t index) { return Garages.isItemSavedToTextFile(index); }
  bool isMaterialListSaved() { return Materials.isItemSavedToTextFile(0); }
  const std::vector<std::string>& getSoundNameList() const { return SoundNames; }

  // Starts the fetch of every item's development file and queues the
  // local-storage loads; the development branch of updateLoading then waits
  // for both (only a build without built-in data does this).
  void loadFromTextFiles();
  // Marks a development load, so that updateLoading takes its branch.
  void setDevelopmentLoad(bool on) { developmentLoad = on; }

 private:
  void createPartLists();
  void addPlaceholderAssets();
  void addGraphicAssets();
  void loadFromEmbed(EmbedTable& table);
  void addGA(const std::string& C, const std::string& name, std::optional<double> scaleX = std::nullopt,
             std::optional<double> scaleY = std::nullopt, int frameStart = 1, int frameEnd = -1,
             codec::Value params = codec::Value());
  void addGA_Instant(const std::string& C, const std::string& name, std::optional<double> scaleX,
                     std::optional<double> scaleY, int frameStart, int frameEnd, codec::Value params);
  // Editor helpers that nothing calls.
  void addTexture_Instant(const std::string& C, const std::string& name, std::optional<double> scaleX,
                          std::optional<double> scaleY, const codec::Value& params);
  void addCustomGA_Instant() {}
  // The keys of a material record: "name", then the table's property names.
  std::vector<std::string> materialKeys() const;
  void traceLoadedMessage();
  void textFilesFinishedCallback();
  void loadSharedObjectsInstant();
  void copyTextFilesToNotLoadedSharedObjects();
  double developmentLoading(double fraction);

  int32_t levelSaveCount = 0;
  int32_t worldObjectSaveCount = 1;
  int32_t garageSaveCount = 0;
  int32_t materialSaveCount = 1;
  int32_t testLevelSaveCount = 5;

  SaveFileList Levels;
  SaveFileList WorldObjects;
  SaveFileList Garages;
  SaveFileList Materials;
  SaveFileList TestLevels;

  std::shared_ptr<GraphicAssetList> GA;
  std::shared_ptr<GraphicAssetList> GA_v2;
  std::shared_ptr<GraphicAssetList> GATextures;
  std::shared_ptr<GraphicAssetList> GAWorld;

  FunctionProcessor GraphicAssetLoader;
  FunctionProcessor EmbedLoader;
  FunctionProcessor SaveDataLoader;

  std::shared_ptr<MaterialList> ML;
  std::vector<std::string> SaveMaterialNames = {"MorvanePart1", "MorvanePart1_Snap"};
  codec::Value defaultGraphicParams;

  bool materialsAdded = false;
  bool loadedMessageTraced = false;
  bool developmentLoad = false;
  bool loadingFailed = false;
  std::string loadingError;

  int32_t currentListsLoaded = 0;
  int32_t currentListsTotal = 0;
  bool textFilesLoaded = true;
  bool textFilesCopied = true;

  std::vector<std::string> SoundNames;
};
