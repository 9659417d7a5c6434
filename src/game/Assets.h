// The menu art: every menu picture, rasterised once during loading for the
// used screen size. The screen is snapped to the nearest of twelve aspect
// ratios that the full-screen art has a frame for; the used size follows
// from it and is written into Global. Eight batches, queued by the store's
// loader, fill the picture fields; the screens then take containers and
// three-state buttons from the factories.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/BitmapButton.h"
#include "graphics/BitmapContainer.h"
#include "graphics/BitmapDataSource.h"
#include "runtime/display/display_object.h"
#include "runtime/geometry.h"

class Assets {
 public:
  using Picture = BitmapDataSource::Ptr;

  static constexpr double ratioPrecission = 0.000001;
  static constexpr std::array<double, 12> ratios = {4.0 / 3,    3.0 / 2,   38.0 / 25, 14.0 / 9,
                                                    25.0 / 16,  16.0 / 10, 5.0 / 3,   128.0 / 75,
                                                    71.0 / 40,  16.0 / 9,  427.0 / 240, 9.0 / 5};
  static constexpr std::array<int32_t, 12> frames = {5, 1, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55};
  // The screen the menu art is drawn for.
  static constexpr int32_t originalResolutionX = 960;
  static constexpr int32_t originalResolutionY = 640;

  Assets(int32_t deviceResolutionX, int32_t deviceResolutionY);

  int32_t getRatioID() const { return ratioID; }
  int32_t getDeviceResolutionX() const { return deviceResolutionX; }
  int32_t getDeviceResolutionY() const { return deviceResolutionY; }
  int32_t getUsedResolutionX() const { return usedResolutionX; }
  int32_t getUsedResolutionY() const { return usedResolutionY; }
  double getScale() const { return scale; }
  // The asset scale, but never below 1: margins grow with it.
  double getBoundScale() const { return scale > 1 ? scale : 1; }
  int32_t getFrame() const { return frame; }
  // Design box of the full-screen art at the snapped ratio, and the used size.
  const rt::Point& getOriginalRes() const { return originalRes; }
  const rt::Point& getNewRes() const { return newRes; }
  // The box the full-screen backgrounds cover and the design size it stands
  // for: the used size and originalRes, but on a device wider than the
  // widest frame the whole device, with the widest frame in its middle and
  // the art's surroundings filling the sides.
  const rt::Point& getBackgroundRes() const { return backgroundRes; }
  const rt::Point& getBackgroundOriginalRes() const { return backgroundOriginalRes; }

  // --- the pictures, filled by the batches (null until their batch ran) ---
  Picture startMenuBackground;
  Picture gameplayBackground;
  Picture interLevelBackground;
  Picture levelSelectBackground;
  Picture gameEndBackground;
  Picture playButton;
  Picture iosButton;
  Picture androidButton;
  Picture muteSoundsButton;
  Picture muteMusicButton;
  Picture muteSoundsMutedButton;
  Picture muteMusicMutedButton;
  Picture pauseButton;
  Picture resetButton;
  std::vector<Picture> currentLevelTexts;   // entry i reads "Level " + (i + 1)
  std::vector<Picture> finishedLevelTexts;  // entry i reads "Level " + (i + 1)
  Picture nextButton;
  Picture restartButton;
  Picture selectButton;
  Picture moreGamesButton;
  Picture backButton;
  Picture selectLevelText;
  std::vector<Picture> selectLevel;  // entry i reads i + 1
  Picture arrowNext;
  Picture arrowPrevious;
  Picture backToStartMenu;
  Picture lockedButton;
  Picture finishedGameText;

  // Every field of one picture, in declared order (the three lists aside),
  // for whoever checks or shows them all.
  struct PictureField {
    const char* name;
    Picture Assets::*field;
  };
  static const std::vector<PictureField>& pictureFields();

  // Rasterises a clip into a picture fitted to the box newRes, taking
  // originalRes as the size that corresponds to it (both default to the
  // clip's size). Enlarging draws the vector art at the target scale with
  // its filters scaled along; reducing draws at the art's size and
  // resamples. The clip gets its transform and filters back afterwards, so
  // one clip serves many drawings. A box with a zero side gives the shared
  // placeholder picture.
  Picture createSource(const std::shared_ptr<rt::DisplayObject>& displayObject,
                       std::optional<rt::Point> newRes = std::nullopt,
                       std::optional<rt::Point> originalRes = std::nullopt, bool cutToNewRes = false,
                       double extendBounds = 0, bool transparent = true, bool useHigherScale = false);

  // Turns every bevel filter of the tree by -180 degrees (Android's lights
  // come from the other side).
  static void invertBevelFilters(rt::DisplayObject& displayObject);

  void build_batch1_0();
  void build_batch1_1();
  void build_batch2_0();
  void build_batch3_0();
  void build_batch3_1();
  void build_batch4_0();
  void build_batch5_0();
  void build_batch5_1();
  // The eight batches in the order in which they must run.
  using Batch = void (Assets::*)();
  static constexpr std::array<Batch, 8> batchOrder = {
      &Assets::build_batch1_0, &Assets::build_batch1_1, &Assets::build_batch2_0, &Assets::build_batch3_0,
      &Assets::build_batch3_1, &Assets::build_batch4_0, &Assets::build_batch5_0, &Assets::build_batch5_1};

  // Containers: every container of one picture shares its pixels.
  std::shared_ptr<BitmapContainer> buildMainMenuBackground() const;
  std::shared_ptr<BitmapContainer> buildGameplayBackground() const;
  std::shared_ptr<BitmapContainer> buildInterLevelBackground() const;
  std::shared_ptr<BitmapContainer> buildLevelSelectBackground() const;
  std::shared_ptr<BitmapContainer> buildGameEndBackground() const;
  std::shared_ptr<BitmapContainer> buildLevelSelectText() const;
  // Titles take no pointer input. i is a play position, 0 to 59.
  std::shared_ptr<BitmapContainer> buildCurrentLevelText(int32_t i) const;
  std::shared_ptr<BitmapContainer> buildLevelFinishedText(int32_t i) const;
  std::shared_ptr<BitmapContainer> buildGameFinishedText() const;

  // Buttons own three new pictures, normal, over and down.
  std::shared_ptr<BitmapButton> buildPlayButton() const;
  std::shared_ptr<BitmapButton> buildNextButton() const;
  std::shared_ptr<BitmapButton> buildRestartButon() const;
  std::shared_ptr<BitmapButton> buildSelectButton() const;
  std::shared_ptr<BitmapButton> buildBackButton() const;
  std::shared_ptr<BitmapButton> buildArrowNextButton() const;
  std::shared_ptr<BitmapButton> buildArrowPreviousButton() const;
  std::shared_ptr<BitmapButton> buildBackToStartMenu() const;
  std::shared_ptr<BitmapButton> buildLevelSelectButton(int32_t i) const;
  std::shared_ptr<BitmapButton> buildIOSButton() const;
  std::shared_ptr<BitmapButton> buildAndroidButton() const;
  std::shared_ptr<BitmapButton> buildMuteSoundsButton() const;
  std::shared_ptr<BitmapButton> buildMuteMusicButton() const;
  std::shared_ptr<BitmapButton> buildMuteSoundsMutedButton() const;
  std::shared_ptr<BitmapButton> buildMuteMusicMutedButton() const;
  std::shared_ptr<BitmapButton> buildPauseButton() const;
  std::shared_ptr<BitmapButton> buildResetButton() const;
  std::shared_ptr<BitmapButton> buildMoreGamesButton() const;

  // The store makes the builder through this when loading starts.
  static void registerWithStore();

  static int32_t getRatioID(double r);

 private:
  // Margin k of the tables: k times the bound scale, cut to a whole pixel.
  int32_t margin(int32_t k) const;
  // A picture of a clip drawn at its own size, fitted into the box.
  Picture fitted(const std::shared_ptr<rt::DisplayObject>& clip, double boxWidth, double boxHeight, int32_t k,
                 bool cover = false);
  // One clip drawn once per level with the text of its inside.textas.
  std::vector<Picture> perLevel(const char* className, const char* prefix, double boxWidth, double boxHeight,
                                int32_t k, std::shared_ptr<rt::DisplayObject>* clipOut = nullptr);

  static std::shared_ptr<BitmapContainer> container(const Picture& picture);
  static std::shared_ptr<BitmapContainer> title(const Picture& picture);
  static std::shared_ptr<BitmapButton> createRegularButton(const Picture& picture);
  static std::shared_ptr<BitmapButton> createAdButton(const Picture& picture);
  static std::shared_ptr<BitmapButton> createCornerButton(const Picture& picture);

  int32_t deviceResolutionX;
  int32_t deviceResolutionY;
  int32_t ratioID = 0;
  int32_t usedResolutionX = 0;
  int32_t usedResolutionY = 0;
  rt::Point originalRes;
  rt::Point newRes;
  rt::Point backgroundRes;
  rt::Point backgroundOriginalRes;
  double scale = 1;
  int32_t frame = 1;
};
