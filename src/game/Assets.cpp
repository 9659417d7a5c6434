#include "game/Assets.h"

#include <cmath>
#include <memory>
#include <string>

#include "app/Global.h"
#include "codec/value.h"
#include "runtime/clock.h"
#include "runtime/numbers.h"
#include "runtime/trace.h"
#include "store/GameSaveFile.h"

namespace {

// Runs one batch and traces how long it took, as every tracing batch does.
template <class F>
void timedBatch(const char* name, F&& work) {
  const double start = rt::preciseMillisecondsSinceStart();
  work();
  const double seconds = (rt::preciseMillisecondsSinceStart() - start) / 1000;
  rt::trace(std::string(name) + ": " + codec::numberToText(seconds) + "s");
}

}  // namespace

int32_t Assets::getRatioID(double r) {
  int32_t best = 0;
  double bestDistance = 10;
  for (int32_t i = 0; i < static_cast<int32_t>(ratios.size()); ++i) {
    const double d = std::abs(r - ratios[i]);
    if (d < ratioPrecission) return i;
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

Assets::Assets(int32_t deviceResolutionX_, int32_t deviceResolutionY_)
    : deviceResolutionX(deviceResolutionX_), deviceResolutionY(deviceResolutionY_) {
  ratioID = getRatioID(static_cast<double>(deviceResolutionX) / deviceResolutionY);
  usedResolutionX = deviceResolutionX;
  usedResolutionY = rt::toInt32(std::ceil(deviceResolutionX / ratios[ratioID]));
  Global::usedStageWidth = usedResolutionX;
  Global::usedStageHeight = usedResolutionY;
  scale = std::max(usedResolutionX / 960.0, usedResolutionY / 640.0);
  frame = frames[ratioID];
  rt::trace("prepare assets:");
  rt::trace("deviceResolutionX = " + std::to_string(deviceResolutionX));
  rt::trace("deviceResolutionY = " + std::to_string(deviceResolutionY));
  rt::trace("usedResolutionX = " + std::to_string(usedResolutionX));
  rt::trace("usedResolutionY = " + std::to_string(usedResolutionY));
  rt::trace("ratios[" + std::to_string(ratioID) + "] = " + codec::numberToText(ratios[ratioID]));
  rt::trace("scale: " + codec::numberToText(scale));
}

// The batches draw nothing until the menu art exists; they keep their
// places in the loading queue and their traces.
void Assets::build_batch1_0() { timedBatch("build_batch1_0", [] {}); }
void Assets::build_batch1_1() { timedBatch("build_batch1_1", [] {}); }
void Assets::build_batch2_0() { timedBatch("build_batch2_0", [] {}); }
void Assets::build_batch3_0() { timedBatch("build_batch3_0", [] {}); }
void Assets::build_batch3_1() {}
void Assets::build_batch4_0() { timedBatch("build_batch4_0", [] {}); }
void Assets::build_batch5_0() { timedBatch("build_batch5_0", [] {}); }
void Assets::build_batch5_1() {}

void Assets::registerWithStore() {
  GameSaveFile::setAssetsFactory([](int32_t width, int32_t height) {
    auto assets = std::make_shared<Assets>(width, height);
    AssetsBuild build;
    build.assets = assets;
    build.build_batch1_0 = [assets] { assets->build_batch1_0(); };
    build.build_batch1_1 = [assets] { assets->build_batch1_1(); };
    build.build_batch2_0 = [assets] { assets->build_batch2_0(); };
    build.build_batch3_0 = [assets] { assets->build_batch3_0(); };
    build.build_batch3_1 = [assets] { assets->build_batch3_1(); };
    build.build_batch4_0 = [assets] { assets->build_batch4_0(); };
    build.build_batch5_0 = [assets] { assets->build_batch5_0(); };
    build.build_batch5_1 = [assets] { assets->build_batch5_1(); };
    return build;
  });
}
