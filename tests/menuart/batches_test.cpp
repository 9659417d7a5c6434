// The eight batches: every picture present and sized for the used box on the
// start-up's device sizes and on a wide screen, their margins, the lists of
// titles, the two background mends, and golden pictures of three of them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Global.h"
#include "art/MenuArt.h"
#include "game/Assets.h"
#include "graphics/InvalidBitmapData.h"
#include "runtime/display/registry.h"
#include "runtime/memory.h"
#include "runtime/trace.h"
#include "pixels.h"
#include "support/golden.h"

namespace {

void buildAll(Assets& assets) {
  for (auto batch : Assets::batchOrder) (assets.*batch)();
}

class Batches : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::resetForTests();
    art::registerMenuArt(rt::Registry::global());
  }
  rt::TraceCapture trace;
};

// The box a picture is fitted into and its margin at the reference size.
struct Box {
  double width, height;
  int margin;
};

std::map<std::string, Box> boxesFor(double W, double H) {
  const Box corner{W / 9, H / 9, 10}, popupButton{W / 2 * 165 / 466, H / 2 * 117 / 374, 20};
  const Box levelButton{0.7 * W * 125 / 818, 0.75 * H * 107 / 575, 20};
  return {
      {"interLevelBackground", {W / 2, H / 2, 20}},
      {"gameEndBackground", {W / 2, H / 2, 20}},
      {"levelSelectBackground", {0.7 * W, 0.75 * H, 20}},
      {"playButton", {W / 5, H / 4, 20}},
      {"iosButton", {W / 5, H / 2, 10}},
      {"androidButton", {W / 5, H / 2, 10}},
      {"muteSoundsButton", corner},
      {"muteMusicButton", corner},
      {"muteSoundsMutedButton", corner},
      {"muteMusicMutedButton", corner},
      {"pauseButton", corner},
      {"resetButton", corner},
      {"nextButton", popupButton},
      {"restartButton", popupButton},
      {"selectButton", popupButton},
      {"backButton", levelButton},
      {"arrowNext", levelButton},
      {"arrowPrevious", levelButton},
      {"lockedButton", {levelButton.width, levelButton.height, 10}},
      {"backToStartMenu", {levelButton.width, 0.75 * H * 207 / 575, 20}},
      {"selectLevelText", {W * 420 / 960, H * 94 / 640, 10}},
      {"finishedGameText", {W / 2 * 369 / 466, H / 2 * 186 / 374, 5}},
      {"finishedLevelTexts", {W / 2 * 369 / 466, H / 2 * 186 / 374, 5}},
      {"currentLevelTexts", {W * 322 / 960, H * 94 / 640, 10}},
      {"selectLevel", {levelButton.width, levelButton.height, 10}},
  };
}

bool drawsSomething(const rt::PixelBuffer& pixels) {
  for (int y = 0; y < pixels.height(); y += 2)
    for (int x = 0; x < pixels.width(); x += 2)
      if ((pixels.getPixel(x, y) >> 24) == 0xFF) return true;
  return false;
}

struct Device {
  int width, height;
};

class EveryDevice : public Batches, public ::testing::WithParamInterface<Device> {};

TEST_P(EveryDevice, EveryPictureIsThereSizedForTheUsedBoxAndInsideTheDevice) {
  const Device device = GetParam();
  Assets assets(device.width, device.height);
  buildAll(assets);
  const double W = assets.getUsedResolutionX(), H = assets.getUsedResolutionY();
  EXPECT_LE(W, device.width);
  EXPECT_LE(H, device.height);
  const double b = std::max(1.0, assets.getScale());
  const auto boxes = boxesFor(W, H);

  auto check = [&](const std::string& name, const Assets::Picture& picture, const Box& box, bool cover = false) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->bitmapData);
    EXPECT_FALSE(InvalidBitmapData::isPlaceholderPixels(picture->bitmapData));
    const int w = picture->bitmapData->width(), h = picture->bitmapData->height();
    const double m = 2 * std::trunc(box.margin * b);
    EXPECT_LE(w, device.width);
    EXPECT_LE(h, device.height);
    if (!cover) {
      // Fitted: inside the box and its margins, and as wide or as high as the box.
      EXPECT_LE(w, box.width + m + 1);
      EXPECT_LE(h, box.height + m + 1);
      EXPECT_TRUE(w >= box.width - 1 || h >= box.height - 1) << w << " x " << h << " in " << box.width << " x "
                                                           << box.height;
    }
    EXPECT_TRUE(drawsSomething(*picture->bitmapData));
  };

  for (const auto& [name, field] : Assets::pictureFields()) {
    const Assets::Picture& picture = assets.*field;
    const std::string label = name;
    if (label == "startMenuBackground" || label == "gameplayBackground") {
      // The backgrounds cover the device exactly.
      check(label, picture, {}, true);
      EXPECT_EQ(picture->bitmapData->width(), device.width) << label;
      EXPECT_EQ(picture->bitmapData->height(), device.height) << label;
    } else if (label == "moreGamesButton") {
      check(label, picture, {}, true);
      const double target = std::round(0.9 * assets.interLevelBackground->bitmapData->width());
      EXPECT_NEAR(picture->originalWidth, target, 1);  // the art itself, margins aside
    } else {
      check(label, picture, boxes.at(label));
    }
  }
  for (const auto& [label, list] : {std::pair{"finishedLevelTexts", &assets.finishedLevelTexts},
                                    std::pair{"currentLevelTexts", &assets.currentLevelTexts},
                                    std::pair{"selectLevel", &assets.selectLevel}}) {
    ASSERT_EQ(list->size(), 60u) << label;
    for (size_t i = 0; i < list->size(); ++i) check(label + ("[" + std::to_string(i) + "]"), (*list)[i], boxes.at(label));
  }
}

INSTANTIATE_TEST_SUITE_P(StartupSizesAndAWideScreen, EveryDevice,
                         ::testing::Values(Device{480, 320}, Device{960, 640}, Device{1024, 768}, Device{1136, 640},
                                           Device{1334, 750}, Device{2048, 1536}, Device{2208, 1242},
                                           Device{2560, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Margins grow with the asset scale above 1 and are cut to whole pixels.
TEST_F(Batches, MarginsFollowTheBoundScale) {
  struct Case {
    int width, height;
    int play, store, title;
  };
  for (const Case& c : {Case{1920, 1080, 40, 20, 10}, Case{1136, 640, 23, 11, 5}, Case{960, 640, 20, 10, 5}}) {
    SCOPED_TRACE(c.width);
    Assets assets(c.width, c.height);
    assets.build_batch2_0();
    assets.build_batch3_0();
    auto margin = [](const Assets::Picture& p) { return (p->bitmapData->width() - p->originalWidth) / 2; };
    EXPECT_EQ(margin(assets.playButton), c.play);
    EXPECT_EQ(margin(assets.iosButton), c.store);
    EXPECT_EQ(margin(assets.finishedLevelTexts[0]), c.title);
  }
}

TEST_F(Batches, TitlesNumbersAndCopies) {
  Assets assets(960, 640);
  buildAll(assets);
  // One clip, sixty texts: each picture shows its own.
  for (const auto* list : {&assets.finishedLevelTexts, &assets.currentLevelTexts, &assets.selectLevel}) {
    EXPECT_FALSE(samePixels((*list)[0], (*list)[59]));
    EXPECT_FALSE(samePixels((*list)[0], (*list)[1]));
  }
  EXPECT_FALSE(samePixels(assets.finishedGameText, assets.finishedLevelTexts[59]));
  // Sixty of each, one shown at a time: they wait packed, in a quarter of
  // their pixels' bytes or less.
  const std::pair<const char*, const std::vector<Assets::Picture>*> lists[] = {
      {"build_batch3_0", &assets.finishedLevelTexts},
      {"build_batch4_0", &assets.currentLevelTexts},
      {"build_batch5_0", &assets.selectLevel}};
  for (const auto& [batch, list] : lists) {
    uint64_t whole = 0, packed = 0;
    for (const auto& picture : *list) {
      EXPECT_TRUE(picture->bitmapData->isPacked()) << batch;
      whole += uint64_t(picture->bitmapData->width()) * uint64_t(picture->bitmapData->height()) * 4;
    }
    for (const rt::MemoryLine& line : rt::memoryByOwner())
      if (line.owner == std::string("packed pictures: ") + batch) packed = line.bytes;
    EXPECT_GT(packed, 0u) << batch;
    EXPECT_LT(packed, whole / 4) << batch;
  }
  // The game-end pop-up has the pop-up's pixels in a picture of its own.
  EXPECT_TRUE(samePixels(assets.gameEndBackground, assets.interLevelBackground));
  EXPECT_NE(assets.gameEndBackground->bitmapData, assets.interLevelBackground->bitmapData);
  // The start menu's background is the gameplay's, recoloured and with its front.
  EXPECT_FALSE(samePixels(assets.startMenuBackground, assets.gameplayBackground));
  EXPECT_FALSE(assets.gameplayBackground->bitmapData->transparent());

  std::vector<std::string> timings;
  for (const auto& line : trace.lines())
    if (line.rfind("build_batch", 0) == 0) timings.push_back(line.substr(0, line.find(':')));
  EXPECT_EQ(timings, (std::vector<std::string>{"build_batch1_0", "build_batch1_1", "build_batch2_0", "build_batch3_0",
                                               "build_batch3_1", "build_batch4_0", "build_batch5_0", "build_batch5_1"}));
}

// With no screen every picture is the placeholder: the start background's
// recolouring works on a copy and leaves the shared placeholder as it was.
TEST_F(Batches, TheStartBackgroundIsRecolouredOnACopyOfThePlaceholder) {
  const auto& placeholder = InvalidBitmapData::source();
  const auto before = placeholder->bitmapData->clone();
  Assets assets(0, 0);
  assets.build_batch1_0();
  EXPECT_EQ(assets.startMenuBackground, placeholder);
  assets.build_batch1_1();
  ASSERT_TRUE(assets.startMenuBackground);
  EXPECT_NE(assets.startMenuBackground, placeholder);
  EXPECT_NE(assets.startMenuBackground->bitmapData, placeholder->bitmapData);
  for (int y = 0; y < before->height(); ++y)
    for (int x = 0; x < before->width(); ++x)
      ASSERT_EQ(placeholder->bitmapData->getPixel(x, y), before->getPixel(x, y)) << x << "," << y;
  // The rest of the batches go on with the placeholder.
  for (auto batch : {&Assets::build_batch2_0, &Assets::build_batch3_0, &Assets::build_batch3_1,
                     &Assets::build_batch4_0, &Assets::build_batch5_0, &Assets::build_batch5_1})
    (assets.*batch)();
  EXPECT_EQ(assets.playButton, placeholder);
  EXPECT_EQ(assets.selectLevel.size(), 60u);
}

// Sounding and muted switches must differ at a glance: the muted ones are
// grey with a red slash, the sounding ones teal.
TEST_F(Batches, MutedSwitchesStandApartFromSoundingOnes) {
  Assets assets(480, 320);  // the smallest screen
  assets.build_batch2_0();
  auto redShare = [](const Assets::Picture& p) {
    int red = 0, drawn = 0;
    const auto& px = *p->bitmapData;
    for (int y = 0; y < px.height(); ++y)
      for (int x = 0; x < px.width(); ++x) {
        const uint32_t c = px.getPixel(x, y);
        if ((c >> 24) < 0xC0) continue;
        ++drawn;
        const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        red += r > 150 && g < 110 && b < 130;
      }
    return drawn ? static_cast<double>(red) / drawn : 0;
  };
  EXPECT_GT(redShare(assets.muteSoundsMutedButton), 0.04);
  EXPECT_GT(redShare(assets.muteMusicMutedButton), 0.04);
  EXPECT_LT(redShare(assets.muteSoundsButton), 0.005);
  EXPECT_LT(redShare(assets.muteMusicButton), 0.005);
}

TEST_F(Batches, GoldenPicturesAt1334x750) {
  Assets assets(1334, 750);
  assets.build_batch2_0();
  assets.build_batch4_0();
  EXPECT_GOLDEN(*assets.playButton->bitmapData, "menuart/play_button", 2);
  EXPECT_GOLDEN(*assets.muteMusicMutedButton->bitmapData, "menuart/mute_music_muted", 2);
  EXPECT_GOLDEN(*assets.currentLevelTexts[0]->bitmapData, "menuart/current_level_1", 2);
}

}  // namespace
