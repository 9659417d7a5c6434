// The screen shape, the used size and the asset scale that the menu art
// takes from the device size.
#include <gtest/gtest.h>

#include <string>

#include "app/Global.h"
#include "game/Assets.h"
#include "runtime/trace.h"

namespace {

struct SetupCase {
  int deviceX, deviceY;
  int ratioID;
  int usedX, usedY;
  double scale;
  int frame;
};

class AssetsSetup : public ::testing::TestWithParam<SetupCase> {};

TEST_P(AssetsSetup, SnapsTheRatioAndWritesTheUsedSize) {
  const SetupCase& c = GetParam();
  Global::resetForTests();
  rt::TraceCapture trace;
  Assets assets(c.deviceX, c.deviceY);
  EXPECT_EQ(assets.getRatioID(), c.ratioID);
  EXPECT_EQ(assets.getUsedResolutionX(), c.usedX);
  EXPECT_EQ(assets.getUsedResolutionY(), c.usedY);
  EXPECT_DOUBLE_EQ(assets.getScale(), c.scale);
  EXPECT_EQ(assets.getFrame(), c.frame);
  EXPECT_EQ(Global::usedStageWidth, c.usedX);
  EXPECT_EQ(Global::usedStageHeight, c.usedY);
  EXPECT_DOUBLE_EQ(assets.getOriginalRes().x, 640 * Assets::ratios[static_cast<size_t>(c.ratioID)]);
  EXPECT_DOUBLE_EQ(assets.getOriginalRes().y, 640);
  ASSERT_EQ(trace.lines().size(), 7u);
  EXPECT_EQ(trace.lines()[0], "prepare assets:");
  EXPECT_EQ(trace.lines()[1], "deviceResolutionX = " + std::to_string(c.deviceX));
  EXPECT_EQ(trace.lines()[4], "usedResolutionY = " + std::to_string(c.usedY));
  EXPECT_EQ(trace.lines()[5].rfind("ratios[" + std::to_string(c.ratioID) + "] = ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    DeviceSizes, AssetsSetup,
    ::testing::Values(SetupCase{960, 640, 1, 960, 640, 1, 1},            //
                      SetupCase{640, 480, 0, 640, 480, 0.75, 5},         //
                      SetupCase{1024, 768, 0, 1024, 768, 1.2, 5},        //
                      SetupCase{1136, 640, 8, 1136, 640, 1136 / 960.0, 40},
                      SetupCase{1920, 1080, 9, 1920, 1080, 2, 45},       // 1920 / (16/9) is exactly 1080
                      SetupCase{1334, 750, 10, 1334, 750, 1334 / 960.0, 50},
                      SetupCase{1184, 720, 6, 1184, 711, 1184 / 960.0, 30},
                      SetupCase{1510, 1000, 1, 1510, 1007, 1007 / 640.0, 1},  // a tie goes to the smaller ratio
                      SetupCase{768, 1024, 0, 768, 576, 0.9, 5},          // portrait
                      SetupCase{1000, 0, 0, 1000, 750, 750 / 640.0, 5},   // no height: the first entry
                      SetupCase{0, 0, 0, 0, 0, 0, 5},
                      // Wider than the widest frame: the used box keeps the
                      // device height at 9/5 instead of running off the screen.
                      SetupCase{2160, 1080, 11, 1944, 1080, 2.025, 55},
                      SetupCase{2560, 1080, 11, 1944, 1080, 2.025, 55},
                      SetupCase{1180, 100, 11, 180, 100, 0.1875, 55},
                      SetupCase{1801, 1000, 11, 1800, 1000, 1.875, 55}));

TEST(AssetsSetup, EveryRatioOfTheTableSnapsToItself) {
  for (size_t i = 0; i < Assets::ratios.size(); ++i) EXPECT_EQ(Assets::getRatioID(Assets::ratios[i]), static_cast<int>(i));
  EXPECT_EQ(Assets::getRatioID(1.0), 0);  // below the table
  EXPECT_EQ(Assets::getRatioID(11.8), 0);  // too far from every entry
}

// Only a device wider than the widest frame is boxed in: elsewhere the
// backgrounds cover the used size.
TEST(AssetsSetup, TheBackgroundsCoverTheWholeDevice) {
  rt::TraceCapture quiet;
  EXPECT_EQ(Assets(2560, 1080).getBackgroundRes(), rt::Point(2560, 1080));
  EXPECT_EQ(Assets(1334, 750).getBackgroundRes(), rt::Point(1334, 750));
  EXPECT_EQ(Assets(1510, 1000).getBackgroundRes(), rt::Point(1510, 1007));
  // The art is drawn at the device height: the widest frame fills the
  // middle at its own shape and the art around it the sides.
  EXPECT_EQ(Assets(2560, 1080).getBackgroundOriginalRes(), rt::Point(640 * 2560 / 1080.0, 640));
  EXPECT_EQ(Assets(1334, 750).getBackgroundOriginalRes(), Assets(1334, 750).getOriginalRes());
}

}  // namespace
