/*
 * Builds the game's picture lists and save-file lists, then fills them over many frames. The
 * constructor queues the long work: picture jobs in GraphicAssetLoader, the built-in files in
 * EmbedLoader. Each call of updateLoading runs a slice, pictures first, and returns the progress;
 * once both queues are empty it brings the material table ML in line with SaveMaterialNames and
 * returns 1. The development road goes through text files, local storage and SaveDataLoader. A job
 * that throws ends the loading for good, with the reason in loadingError.
 */
#include "store/GameSaveFile.h"

#include <cmath>
#include <exception>
#include <utility>

#include "app/AF.h"
#include "app/Global.h"
#include "build_config.h"
#include "codec/value.h"
#include "runtime/display/registry.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"

namespace {

AssetsFactory& assetsFactory() {
  static AssetsFactory factory;
  return factory;
}

// Until the game registers its builder: nothing is drawn, and the whole
// stage is the used size.
AssetsBuild standInAssets(int32_t width, int32_t height) {
  Global::usedStageWidth = width;
  Global::usedStageHeight = height;
  AssetsBuild build;
  for (auto* batch : build.batches()) *batch = [] {};
  return build;
}

std::shared_ptr<rt::DisplayObject> clipOf(const std::string& className) {
  return rt::Registry::global().create(className);
}

const std::vector<std::string> kSoundNames = {
    "",          "Click",      "Clack",     "Thud",      "Knock",     "Creak",     "Squeak",   "Whoosh",
    "Pop",       "Plonk",      "Clang",     "Rattle",    "Splash",    "Crunch",    "Buzz",     "Chime",
    "Ding",      "Hum",        "Rumble",    "Tick",      "Twang",     "Zap",
};

}  // namespace

// The factory is read while a GameSaveFile is constructed, so it has to be set before that; a
// later one changes nothing in an object already made.
void GameSaveFile::setAssetsFactory(AssetsFactory factory) { assetsFactory() = std::move(factory); }

GameSaveFile::GameSaveFile() : GameSaveFile(Setup()) {}

GameSaveFile::GameSaveFile(const Setup& setup)
    : GraphicAssetLoader(30, setup.clock),
      EmbedLoader(30, setup.clock),
      SaveDataLoader(30, setup.clock),
      ML(std::make_shared<MaterialList>()),
      defaultGraphicParams(codec::Value::object({{"extendBounds", 2}})),
      SoundNames(kSoundNames) {
  levelSaveCount = Global::totalLevelSaves;
  Global::TestObject["GSF"] = this;
  // The lists must exist before the steps below: placeholders and pictures go into the asset
  // lists, and loadFromEmbed walks the save lists that createPartLists sets up.
  GA = std::make_shared<GraphicAssetList>();
  GA_v2 = std::make_shared<GraphicAssetList>();
  GATextures = std::make_shared<GraphicAssetList>();
  GAWorld = std::make_shared<GraphicAssetList>();
  createPartLists();
  addPlaceholderAssets();
  addGraphicAssets();
  if constexpr (!CONFIG::embed) {
    loadFromTextFiles();
    developmentLoad = true;
  }
  loadFromEmbed(setup.embedFiles ? *setup.embedFiles : EmbedFiles::table());
  developmentLoad = false;
}

GameSaveFile::~GameSaveFile() {
  auto it = Global::TestObject.find("GSF");
  if (it != Global::TestObject.end()) {
    // The pointer form of any_cast gives null for an entry of another type instead of throwing.
    // The entry goes only if it still names this object, since a newer GameSaveFile may have put
    // itself there.
    auto* self = std::any_cast<GameSaveFile*>(&it->second);
    if (self && *self == this) Global::TestObject.erase(it);
  }
}

// The pool kinds given here decide which static casts the getters further down may use: the first
// three lists hold NestedPartList, Materials holds NestedMaterialList.
void GameSaveFile::createPartLists() {
  Levels.createList("Level", "Parts", levelSaveCount, poolKind<NestedPartList>());
  WorldObjects.createList("WorldObject", "Parts", worldObjectSaveCount, poolKind<NestedPartList>());
  Garages.createList("Garage", "Parts", garageSaveCount, poolKind<NestedPartList>());
  Materials.createList("MaterialList", "", materialSaveCount, poolKind<NestedMaterialList>());
}

void GameSaveFile::addPlaceholderAssets() {
  for (const auto& list : {GA, GA_v2}) {
    list->addReel(clipOf("MC_Placeholder_Square"), asset_placeholder_square, 0.5, 0.5);
    list->addReel(clipOf("MC_Placeholder_Circle"), asset_placeholder_circle, 0.5, 0.5);
  }
  GATextures->addReel(AF::getBox(100, 100), "none", 1, 1);
  GATextures->addReel(clipOf("MC_Placeholder_Square"), asset_placeholder_square, 1, 1);
}

void GameSaveFile::addGraphicAssets() {
  // Concept pictures that the puzzle world may offer by name; it offers none.
  for (int i = 1; i <= 60; ++i) {
    const std::string offered = "MorvaneWorld.level" + std::to_string(i) + "Class";
    if (rt::Registry::global().hasClass(offered)) addGA(offered, "level" + std::to_string(i) + "Concept");
  }

  const int32_t width = rt::toInt32(Global::stageWidth);
  const int32_t height = rt::toInt32(Global::stageHeight);
  AssetsBuild build = assetsFactory() ? assetsFactory()(width, height) : standInAssets(width, height);
  assets = build.assets;
  // In this order: batch 1_1 draws over the background of batch 1_0.
  for (auto* batch : build.batches()) GraphicAssetLoader.addFunction(*batch ? std::move(*batch) : [] {});

  for (const char* level : {"Level61", "Level62", "Level63", "Level64"})
    addGA(level, level, 0.75, 0.75, 1, -1, codec::Value::object());
}

void GameSaveFile::loadFromEmbed(EmbedTable& table) {
  for (SaveFileList* list : {&Levels, &WorldObjects, &Garages, &Materials}) list->loadEmbed(table, &EmbedLoader, true);
}

void GameSaveFile::addGA(const std::string& C, const std::string& name, std::optional<double> scaleX,
                         std::optional<double> scaleY, int frameStart, int frameEnd, codec::Value params) {
  // The job runs in a later slice, when the caller's strings may be gone, so it captures copies of
  // its arguments.
  GraphicAssetLoader.addFunction([=, this] { addGA_Instant(C, name, scaleX, scaleY, frameStart, frameEnd, params); });
}

void GameSaveFile::addGA_Instant(const std::string& C, const std::string& name, std::optional<double> scaleX,
                                 std::optional<double> scaleY, int frameStart, int frameEnd, codec::Value params) {
  // Absent params become the defaults; given ones gain an extendBounds of 2 only if they name
  // none, so a caller's 0 or 5 stays. A "list" entry that reads GA_v2 sends the picture there, and
  // anything else sends it to GA.
  if (params.isAbsent()) {
    params = defaultGraphicParams;
  } else if (params.get("extendBounds").isAbsent()) {
    params.set("extendBounds", 2);
  }
  auto& target = params.get("list").toText() == "GA_v2" ? GA_v2 : GA;
  target->addReel(clipOf(C), name, scaleX.value_or(1), scaleY.value_or(1), 0, frameStart, frameEnd, params);
}

void GameSaveFile::addTexture_Instant(const std::string& C, const std::string& name, std::optional<double> scaleX,
                                      std::optional<double> scaleY, const codec::Value& params) {
  GATextures->addReel(clipOf(C), name, scaleX.value_or(1), scaleY.value_or(1), 0, 1, -1, params);
}

double GameSaveFile::updateLoading() {
  FunctionProcessor& dataLoader = developmentLoad ? SaveDataLoader : EmbedLoader;
  const int32_t done = GraphicAssetLoader.getProcessedCount() + dataLoader.getProcessedCount();
  const int32_t total = GraphicAssetLoader.getTotalCount() + dataLoader.getTotalCount();
  // Measured before this call's slice, so the progress runs one call behind: 3 of 12 pictures and
  // 1 of 8 files done give 4 / 20 = 0.2. With nothing queued the division is skipped.
  const double fraction = total > 0 ? static_cast<double>(done) / total : 0;
  if (loadingFailed) return fraction;
  try {
    // update() returns false for a slice that ran a call, even the last one, so the next stage
    // starts a call later, once the queue is found empty.
    if (!GraphicAssetLoader.update()) return fraction;
    if (developmentLoad) return developmentLoading(fraction);
    if (!EmbedLoader.update()) return fraction;
    if (!materialsAdded) addMaterials();
    if (!loadedMessageTraced) traceLoadedMessage();
    return 1;
  } catch (const std::exception& e) {
    // A job that failed once fails again: stop here, in plain sight, rather
    // than retry it every frame.
    loadingFailed = true;
    loadingError = e.what();
    rt::trace("error: loading stopped: " + loadingError + " at GameSaveFile");
    return fraction;
  }
}

// Passes through its stages over several calls: waiting for the text files, emptying
// SaveDataLoader, copying the texts, and only on the call after that returning 1. Exceptions reach
// the handler in updateLoading.
double GameSaveFile::developmentLoading(double fraction) {
  if (!textFilesLoaded) return fraction;
  if (!SaveDataLoader.update()) return fraction;
  if (!textFilesCopied) {
    copyTextFilesToNotLoadedSharedObjects();
    if (!materialsAdded) addMaterials();
    return fraction;
  }
  if (!loadedMessageTraced) traceLoadedMessage();
  return 1;
}

void GameSaveFile::traceLoadedMessage() {
  loadedMessageTraced = true;
  rt::trace("Asset Count: " + std::to_string(GA->getCount()) + " (" +
            codec::numberToText(AF::getRoundedNumber(GA->getSizeInMB(), 2)) + "MB)");
}

std::shared_ptr<NestedPartList> GameSaveFile::getLevelPartList(int32_t index) const {
  return std::static_pointer_cast<NestedPartList>(Levels.getItemData(index));
}

std::shared_ptr<NestedPartList> GameSaveFile::getWorldPartList(int32_t index) const {
  return std::static_pointer_cast<NestedPartList>(WorldObjects.getItemData(index));
}

std::shared_ptr<NestedPartList> GameSaveFile::getTestLevelPartList(int32_t index) const {
  return std::static_pointer_cast<NestedPartList>(TestLevels.getItemData(index));
}

std::shared_ptr<NestedPartList> GameSaveFile::getGaragePartList(int32_t index) const {
  return std::static_pointer_cast<NestedPartList>(Garages.getItemData(index));
}

std::shared_ptr<NestedMaterialList> GameSaveFile::getMaterialListSave() const {
  return std::static_pointer_cast<NestedMaterialList>(Materials.getItemData(0));
}

// --- materials -----------------------------------------------------------------

std::vector<std::string> GameSaveFile::materialKeys() const {
  // The name has to stay first: loadMaterials and saveMaterials take index 0 as the name and pair
  // keys[k] with values[k] from 1 on.
  std::vector<std::string> keys = {"name"};
  const auto& properties = ML->getPropertyList();
  keys.insert(keys.end(), properties.begin(), properties.end());
  return keys;
}

// Leaves ML with the materials of SaveMaterialNames, in that order, and saves only if something
// had to change. With A and B required, a file of B, X, A loses X and then has its two slots
// exchanged.
void GameSaveFile::addMaterials() {
  materialsAdded = true;
  try {
    loadMaterials();
  } catch (const std::exception& e) {
    // The puzzle needs both of its materials: go on and make what is missing.
    rt::trace(std::string("error: the material file cannot be read (") + e.what() + ") at GameSaveFile");
  }
  bool changed = false;
  for (const auto& name : SaveMaterialNames) {
    if (ML->getMaterialIndexByName(name) < 0) {
      ML->createNewMaterial(name);
      changed = true;
    }
  }
  // The index stays put after a removal, because the next material has moved into that slot.
  for (int32_t i = 0; i < ML->getMaterialCount();) {
    const std::string& name = ML->getMaterialNameByIndex(i);
    bool required = false;
    for (const auto& r : SaveMaterialNames) required = required || r == name;
    if (required) {
      ++i;
    } else {
      ML->removeMaterial(i);
      changed = true;
    }
  }
  // The loop above only checks that a name is required, so a second entry of the same name gets
  // past it. It has to go before the slots are matched by index.
  if (ML->removeMaterialDuplicates() > 0) changed = true;
  for (int32_t i = 0; i < static_cast<int32_t>(SaveMaterialNames.size()); ++i) {
    // Slots are settled from the front, so the wanted name lies at i or later and an exchange
    // leaves the earlier ones alone.
    if (ML->getMaterialNameByIndex(i) != SaveMaterialNames[i]) {
      ML->switchMaterialsByIndex(i, ML->getMaterialIndexByName(SaveMaterialNames[i]));
      changed = true;
    }
  }
  if (changed) saveMaterials();
}

// Replaces ML's materials by the file's and returns their number; an empty list returns 0 and
// leaves ML as it was. A bad value throws midway, with the materials before it already made, and
// addMaterials then completes the table.
int32_t GameSaveFile::loadMaterials() {
  auto pool = getMaterialListSave();
  pool->gotoMaterialList();
  const int32_t count = pool->getMaterialCount();
  if (count == 0) return 0;
  ML->destroyMaterials();
  const std::vector<std::string> keys = materialKeys();
  for (int32_t i = 0; i < count; ++i) {
    std::vector<codec::Value> values = pool->getMaterialValues(keys, i);
    const std::string name = values[0].toText();
    // A value that is no number would reach the physics as NaN.
    for (size_t k = 1; k < values.size(); ++k)
      if (!values[k].isNumber() || !std::isfinite(values[k].asNumber()))
        throw rt::Error("material " + name + ": " + keys[k] + " is not a number");
    ML->createNewMaterial(name);
    // Taken by the last index, not by name, because the file may hold the same name twice.
    auto item = ML->getMaterialByIndex(ML->getMaterialCount() - 1);
    for (size_t k = 1; k < values.size(); ++k) *item->property(keys[k]) = values[k].asNumber();
  }
  pool->gotoMaterialList();
  return count;
}

// Copies ML into the save item first, then has the item write itself out. In both steps an
// rt::Error is traced and not passed on, so loading can finish; other exceptions go to the caller.
void GameSaveFile::saveMaterials() {
  auto pool = getMaterialListSave();
  const std::vector<std::string> keys = materialKeys();
  try {
    pool->clear();
    for (int32_t i = 0; i < ML->getMaterialCount(); ++i) {
      auto item = ML->getMaterialByIndex(i);
      std::vector<codec::Value> values = {codec::Value(ML->getMaterialNameByIndex(i))};
      for (size_t k = 1; k < keys.size(); ++k) values.emplace_back(*item->property(keys[k]));
      pool->addMaterial(keys, values);
    }
  } catch (const rt::Error& e) {
    // A damaged file has no material list to write into. Loading must still
    // end: the corrected table holds for this run.
    rt::trace(std::string("error: the material file cannot be written (") + e.what() + ") at GameSaveFile");
    return;
  }
  ML->setSaved();
  try {
    pool->saveSharedObjectByteArray();
  } catch (const rt::Error& e) {
    // Only a development load opens the item's local storage; otherwise the
    // corrected table holds for this run.
    rt::trace(e.what());
  }
}

// --- development road ------------------------------------------------------------

void GameSaveFile::loadFromTextFiles() {
  const std::string prefix = "../src/saves/";
  const std::string suffix = ".sol";
  currentListsLoaded = 0;
  textFilesLoaded = false;
  textFilesCopied = false;
  // A list without items never reports, so only the others are waited for.
  currentListsTotal = 0;
  // Counted in a loop of its own before any load starts: a list that reported at once would
  // otherwise be measured against a total still growing.
  for (SaveFileList* list : {&Levels, &WorldObjects, &Garages, &Materials})
    if (!list->I.empty()) ++currentListsTotal;
  for (SaveFileList* list : {&Levels, &WorldObjects, &Garages, &Materials})
    list->loadTextFiles(prefix, suffix, [this] { textFilesFinishedCallback(); });
  for (SaveFileList* list : {&Levels, &TestLevels, &WorldObjects, &Garages, &Materials})
    list->loadSharedObjects(&SaveDataLoader, true);
}

void GameSaveFile::textFilesFinishedCallback() {
  if (++currentListsLoaded == currentListsTotal) textFilesLoaded = true;
}

void GameSaveFile::copyTextFilesToNotLoadedSharedObjects() {
  for (SaveFileList* list : {&Levels, &TestLevels, &WorldObjects, &Garages, &Materials})
    list->loadTextFilesToNotLoadedSharedObjects();
  textFilesCopied = true;
}

// Does in one call what the development road spreads over frames: SaveDataLoader is not passed,
// and the texts are copied right after.
void GameSaveFile::loadSharedObjectsInstant() {
  for (SaveFileList* list : {&Levels, &TestLevels, &WorldObjects, &Garages, &Materials}) list->loadSharedObjects();
  copyTextFilesToNotLoadedSharedObjects();
}
