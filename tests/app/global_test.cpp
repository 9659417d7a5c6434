/*
 * Covers the static settings in Global and varAccess, which reads a field by name when given one
 * argument and writes it when given two. Access by name and direct access must reach the same
 * storage, so the tests often write through one and look through the other. The fields are shared
 * by the whole process, so the fixture resets them after each test. The last test follows the root
 * sprite to its stage and reads the live size there.
 */
#include "app/Global.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/trace.h"

using codec::Value;

namespace {

class GlobalTest : public ::testing::Test {
 protected:
  void TearDown() override { Global::resetForTests(); }
};

TEST_F(GlobalTest, DefaultsReadByName) {
  struct Case {
    const char* name;
    Value expected;
  };
  const Case cases[] = {
      {"stageWidth", 640.0},        {"stageHeight", 480.0},         {"usedStageWidth", 640.0},
      {"usedStageHeight", 480.0},   {"fingerRadius", 5.0},          {"availableLevels", 60},
      {"totalLevels", 60},          {"totalLevelSaves", 64},        {"iconSaveIndex", 0.0},
      {"unStaticPreviousBranch", true}, {"makeStaticNonDragged", false}, {"pngSaveSuffix", 1},
      {"pngIncludeBackground", false},  {"pngIncludeBack", true},   {"pngIncludeParts", true},
      {"pngIncludeConnections", true},  {"pngIncludeFront", false}, {"fps", 60.0},
      {"currentIndex", 0},          {"currentType", "level"},
  };
  for (const Case& c : cases) {
    Value v = Global::varAccess(c.name);
    EXPECT_TRUE(codec::strictEquals(v, c.expected)) << c.name << " = " << v.toText();
    // stageWidth has to come back as a real and totalLevels as a whole number. Equal values do not
    // prove that, so the kind and isInt are compared as well.
    EXPECT_EQ(v.kind(), c.expected.kind()) << c.name;
    EXPECT_EQ(v.isInt(), c.expected.isInt()) << c.name;
  }
}

TEST_F(GlobalTest, WriteThenRead) {
  // A falsy value is still a value to store.
  EXPECT_TRUE(Global::varAccess("makeStaticNonDragged", true));
  // The result says that the write took place, not what was written, so storing false still
  // returns true.
  EXPECT_TRUE(Global::varAccess("makeStaticNonDragged", false));
  EXPECT_TRUE(codec::strictEquals(Global::varAccess("makeStaticNonDragged"), Value(false)));
  EXPECT_FALSE(Global::makeStaticNonDragged);

  EXPECT_TRUE(Global::varAccess("pngSaveSuffix", 3));
  EXPECT_EQ(Global::pngSaveSuffix, 3);
  // A whole-number field must turn into text without a decimal point, or the file name would
  // change.
  EXPECT_EQ("Level" + std::to_string(12) + "_" + Global::varAccess("pngSaveSuffix").toText() + ".png",
            "Level12_3.png");
}

TEST_F(GlobalTest, WritesConvertToTheFieldsType) {
  EXPECT_TRUE(Global::varAccess("pngSaveSuffix", 4.9));  // whole-number field cuts the fraction
  EXPECT_EQ(Global::pngSaveSuffix, 4);
  // The cut goes towards zero; rounding down would give -3.
  EXPECT_TRUE(Global::varAccess("pngSaveSuffix", -2.7));
  EXPECT_EQ(Global::pngSaveSuffix, -2);
  EXPECT_TRUE(Global::varAccess("iconSaveIndex", "2.5"));
  EXPECT_EQ(Global::iconSaveIndex, 2.5);
  // Text that is not a number is stored as NaN, and the write still counts as done.
  EXPECT_TRUE(Global::varAccess("fingerRadius", "wide"));
  EXPECT_TRUE(std::isnan(Global::fingerRadius));
  EXPECT_TRUE(Global::varAccess("pngIncludeFront", 1));
  EXPECT_TRUE(Global::pngIncludeFront);
  EXPECT_TRUE(Global::varAccess("pngIncludeBack", ""));
  EXPECT_FALSE(Global::pngIncludeBack);
  EXPECT_TRUE(Global::varAccess("currentType", 7));
  EXPECT_EQ(Global::currentType, "7");
}

TEST_F(GlobalTest, UnknownNameReadsNothingAndWritesNothing) {
  rt::TraceCapture capture;
  EXPECT_TRUE(Global::varAccess("noSuchField").isUndefined());
  // TestObject is a member of Global, yet it cannot be reached by name.
  EXPECT_TRUE(Global::varAccess("TestObject").isUndefined());
  EXPECT_TRUE(Global::varAccess("stagewidth").isUndefined());  // names are exact
  EXPECT_FALSE(Global::varAccess("noSuchField", 1));
  EXPECT_EQ(Global::stageWidth, 640);
  // Three failed reads and one failed write leave a single line, so reading an unknown name is
  // silent.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].rfind("warning: ", 0), 0u);
}

TEST_F(GlobalTest, ResetRestoresDefaults) {
  Global::varAccess("stageWidth", 1024);
  Global::varAccess("currentType", "menu");
  Global::TestObject["GSF"] = 1;
  Global::resetForTests();
  EXPECT_EQ(Global::stageWidth, 640);
  EXPECT_EQ(Global::currentType, "level");
  EXPECT_TRUE(Global::TestObject.empty());
}

TEST_F(GlobalTest, StageThroughRoot) {
  // Without a root there is no stage, and the width is then 0.
  EXPECT_EQ(Global::getStage(), nullptr);
  EXPECT_EQ(Global::getCurrentStageWidth(), 0);

  auto stage = rt::Stage::create(640, 480);
  Global::root = rt::Sprite::create();
  EXPECT_EQ(Global::getStage(), nullptr);  // not on the stage yet
  stage->addChild(Global::root);
  EXPECT_EQ(Global::getStage(), stage.get());

  // The live size, not the one fixed at start-up.
  stage->setStageSize(1024, 600);
  EXPECT_EQ(Global::getCurrentStageWidth(), 1024);
  EXPECT_EQ(Global::getCurrentStageHeight(), 600);
  EXPECT_EQ(Global::getCurrentCenterX(), 512);
  EXPECT_EQ(Global::getCurrentCenterY(), 300);
  // Resizing the stage does not touch the stored stageWidth, so code that needs the present size
  // has to ask the stage through the getters.
  EXPECT_EQ(Global::stageWidth, 640);
  EXPECT_TRUE(Global::varAccess("root").isUndefined());
}

}  // namespace
