/*
 * Registers Main, the art and the game classes by name, and gives the store the dialog it saves
 * files through. It has to run before anything is created by name, because createStartupArt throws
 * when its lookup in the global registry finds nothing.
 */
#include "frame/StartupClasses.h"

#include <functional>
#include <string>

#include "app/Main.h"
#include "art/MenuArt.h"
#include "art/PuzzleArt.h"
#include "art/StartupArt.h"
#include "art/StoreArt.h"
#include "art/TutorialArt.h"
#include "game/GameClasses.h"
#include "graphics/SaveFileOffer.h"
#include "store/SaveFileList.h"

void registerStartupClasses(rt::Registry& registry) {
  registry.registerClass("Main", [] { return Main::create(); });
  art::registerStartupArt(registry);
  art::registerStoreArt(registry);
  art::registerMenuArt(registry);
  art::registerTutorialArt(registry);
  art::registerPuzzleArt(registry);
  registerGameClasses(registry);
  // The store offers its files through the same dialog as the picture export.
  SaveFileItem::setSaveDialog([](const codec::Bytes& bytes, const std::string& fileName,
                                 std::function<void()> onComplete) {
    SaveFileOffer::offer(bytes, fileName, onComplete);
  });
}
