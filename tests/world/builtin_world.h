// A world on a headless stage over the store with the built-in data, its
// space run as the puzzle runs it (no gravity, 75 iterations). For the level
// tests and the build benchmark.
#pragma once

#include <memory>

#include "app/Global.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/GameSaveFile.h"
#include "store/test_util.h"
#include "world/PhysicsWorld.h"

struct BuiltInWorld {
  BuiltInWorld() {
    Global::resetForTests();
    stage->addChild(container);
    while (gsf->updateLoading() < 1 && !gsf->isLoadingFailed()) {
    }
    world = std::make_unique<PhysicsWorld>(container, gsf);
    world->enable();
    world->setGravity(0);
    world->setVelocityIterations(75);
    world->setPositionIterations(75);
    trace.clear();
  }
  ~BuiltInWorld() { world.reset(); }

  MemoryStorage storage;
  rt::TraceCapture trace;
  std::shared_ptr<rt::Stage> stage = rt::Stage::create(640, 480);
  std::shared_ptr<rt::Sprite> container = rt::Sprite::create();
  EmbedTable table = EmbedFiles::table();  // loading consumes the buffers
  std::shared_ptr<GameSaveFile> gsf =
      std::make_shared<GameSaveFile>(GameSaveFile::Setup{&table, [] { return int64_t{0}; }});
  std::unique_ptr<PhysicsWorld> world;
};
