// How the loader reaches the menu-art builder `Assets`, which belongs to the
// game layer above the store: the game registers a factory at start-up; the
// loader makes the object with the screen size and queues its eight batches,
// in this order, as picture jobs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class Assets;

struct AssetsBuild {
  std::shared_ptr<Assets> assets;
  std::function<void()> build_batch1_0;
  std::function<void()> build_batch1_1;  // draws over what build_batch1_0 made
  std::function<void()> build_batch2_0;
  std::function<void()> build_batch3_0;
  std::function<void()> build_batch3_1;
  std::function<void()> build_batch4_0;
  std::function<void()> build_batch5_0;
  std::function<void()> build_batch5_1;

  // The eight batches in the order in which they must run.
  std::array<std::function<void()>*, 8> batches() {
    return {&build_batch1_0, &build_batch1_1, &build_batch2_0, &build_batch3_0,
            &build_batch3_1, &build_batch4_0, &build_batch5_0, &build_batch5_1};
  }
};

// Called with the stage width and height as whole numbers; the builder
// writes the used stage size into Global.
using AssetsFactory = std::function<AssetsBuild(int32_t deviceResolutionX, int32_t deviceResolutionY)>;
