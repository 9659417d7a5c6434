// The bevel turn: the Android edition turns every bevel of a clip by -180
// degrees once before drawing it; the web edition never does.
#include <gtest/gtest.h>

#include <variant>

#include "build_config.h"
#include "game/Assets.h"
#include "runtime/display/sprite.h"
#include "runtime/trace.h"

namespace {

rt::BevelFilter bevelAt(double angle) {
  rt::BevelFilter bevel;
  bevel.angle = angle;
  return bevel;
}

double angleOf(const rt::DisplayObject& node, size_t i) { return std::get<rt::BevelFilter>(node.filters()[i]).angle; }

TEST(BevelTurn, EveryBevelOfTheTreeIsTurnedWithoutWrapping) {
  auto clip = rt::Sprite::create();
  auto child = rt::Sprite::create();
  child->setFilters({bevelAt(45), rt::GlowFilter{}, bevelAt(-170)});
  clip->addChild(child);
  clip->setFilters({bevelAt(90)});
  Assets::invertBevelFilters(*clip);
  EXPECT_EQ(angleOf(*child, 0), -135);
  EXPECT_TRUE(std::holds_alternative<rt::GlowFilter>(child->filters()[1]));
  EXPECT_EQ(angleOf(*child, 2), -350);
  EXPECT_EQ(angleOf(*clip, 0), -90);
}

TEST(BevelTurn, TheAndroidEditionTurnsAClipOnceForAllItsPictures) {
  rt::TraceCapture quiet;
  Assets assets(960, 640);
  auto clip = rt::Sprite::create();
  clip->graphics().beginFill(0x808080);
  clip->graphics().drawRect(-20, -20, 40, 40);
  clip->graphics().endFill();
  clip->setFilters({bevelAt(45)});
  const double expected = CONFIG::android ? -135 : 45;
  assets.createSource(clip, rt::Point(80, 80));
  EXPECT_EQ(angleOf(*clip, 0), expected);
  assets.createSource(clip, rt::Point(20, 20));  // the second picture of the same clip
  EXPECT_EQ(angleOf(*clip, 0), expected);
}

}  // namespace
