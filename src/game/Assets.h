// STAND-IN for the menu-art builder, to be replaced behind the same names: it
// snaps the screen to the nearest of the menu art's twelve aspect ratios,
// writes the used stage size into Global and offers the eight build batches
// as loading jobs, which draw nothing yet.
#pragma once

#include <array>
#include <cstdint>

class Assets {
 public:
  static constexpr double ratioPrecission = 0.000001;
  static constexpr std::array<double, 12> ratios = {4.0 / 3,    3.0 / 2,   38.0 / 25, 14.0 / 9,
                                                    25.0 / 16,  16.0 / 10, 5.0 / 3,   128.0 / 75,
                                                    71.0 / 40,  16.0 / 9,  427.0 / 240, 9.0 / 5};
  static constexpr std::array<int32_t, 12> frames = {5, 1, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55};

  Assets(int32_t deviceResolutionX, int32_t deviceResolutionY);

  int32_t getRatioID() const { return ratioID; }
  int32_t getUsedResolutionX() const { return usedResolutionX; }
  int32_t getUsedResolutionY() const { return usedResolutionY; }
  double getScale() const { return scale; }
  int32_t getFrame() const { return frame; }

  void build_batch1_0();
  void build_batch1_1();
  void build_batch2_0();
  void build_batch3_0();
  void build_batch3_1();
  void build_batch4_0();
  void build_batch5_0();
  void build_batch5_1();

  // The store makes the builder through this when loading starts.
  static void registerWithStore();

  static int32_t getRatioID(double r);

 private:
  int32_t deviceResolutionX;
  int32_t deviceResolutionY;
  int32_t ratioID = 0;
  int32_t usedResolutionX = 0;
  int32_t usedResolutionY = 0;
  double scale = 1;
  int32_t frame = 1;
};
