/*
 * Keeps the shared parts it is given and fills the list of start-pose pools.
 */
#include "game/MorvaneWorld.h"

#include "app/Global.h"
#include "store/EmbedTables.h"

MorvaneWorld::MorvaneWorld(std::shared_ptr<PhysicsWorld> PC_, std::shared_ptr<GameSaveFile> GSF_, MorvaneGame& game,
                           std::shared_ptr<rt::Sprite> container_, double scale_)
    : PC(std::move(PC_)), GSF(std::move(GSF_)), ZMGame(game), container(std::move(container_)), scale(scale_) {
  // All 64 start-pose files at once, outside the loading queues.
  levelInitData.createList("Level", "Init", Global::totalLevelSaves, poolKind<NestedDataPool>());
  // The pools are created first, then loaded from the embedded table.
  levelInitData.loadEmbed(EmbedLevelCompletionData::table());
}
