// Textured bodies: records with a texture name are drawn through the
// screen-clipped texture polygon on their layer, following the body, with
// the placeholder for a missing name and the body's border settings.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "graphics/BitmapDataTexture.h"
#include "graphics/GraphicAssetList.h"
#include "part_fixture.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/error.h"
#include "store/GameSaveFile.h"
#include "support/golden.h"

namespace {

using namespace partfixture;

// A small view that holds the whole test level, so clipping to the screen cuts nothing off these
// bodies.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// 8 x 8 checks of two colours.
rt::PixelBufferPtr checks(uint32_t a, uint32_t b) {
  // Starts out filled with a, then gets b in the top right and bottom left quarters.
  auto p = rt::PixelBuffer::create(16, 16, true, a);
  p->fillRect(rt::PixelRect{8, 0, 8, 8}, b);
  p->fillRect(rt::PixelRect{0, 8, 8, 8}, b);
  return p;
}

// A stage with one layer and two textures, enough to draw bodies without a world.
struct Scene {
  Scene() : stage(rt::Stage::create(kWidth, kHeight)), layer(rt::Sprite::create()), textures(std::make_shared<GraphicAssetList>()) {
    stage->addChild(layer);
    // Number 3 is the single layer there is, so the textured records below name it to be drawn.
    layers[3] = layer;
    textures->addBitmap(rt::Bitmap::create(checks(0xFFCC3322, 0xFFEEBB44)), "brick");
    // Stored under the name the lookup falls back to when a texture is missing; its greys differ
    // from the brick colours so that a picture tells them apart.
    textures->addBitmap(rt::Bitmap::create(checks(0xFF808080, 0xFFFFFFFF)), GameSaveFile::asset_placeholder_square);
  }
  // The background is one opaque colour, so reading 0xFF203040 from a pixel means that nothing was
  // drawn there.
  rt::PixelBuffer draw() const {
    rt::PixelBuffer picture(kWidth, kHeight, true, 0xFF203040);
    rt::renderDisplayObject(*stage, picture);
    return picture;
  }
  std::shared_ptr<rt::Stage> stage;
  std::shared_ptr<rt::Sprite> layer;
  LayerLinks layers;
  std::shared_ptr<GraphicAssetList> textures;
};

uint32_t pixel(const rt::PixelBuffer& p, int x, int y) { return p.getPixel(x, y); }

// A free pentagon named "brick", turned a little, and a group body holding
// a plain record and a bordered one whose texture name is missing.
struct TexturedLevel {
  explicit TexturedLevel(Scene& scene) {
    pentagon = makeBody(45, 55, Value::object({{"subtype", "brick"}, {"bodyType", "STATIC"}}), "pentagon");
    addPoly(*pentagon, {{0, -30}, {28, -9}, {18, 25}, {-18, 25}, {-28, -9}}, "pentagon", 0, 0,
            Value::object({{"subtype", "brick"}}), 3);
    pentagon->align();
    // A turn of 15 degrees, so the picture also shows whether the texture polygon takes on the
    // body's rotation.
    pentagon->getBody()->setRotation(std::numbers::pi / 12);

    // Border settings sit on the group, and its records take them over when they are added.
    const Value group = Value::object({{"drawBorder", true}, {"borderColor", 0x2266FF}, {"borderThickness", 3},
                                       {"bodyType", "STATIC"}});
    pair = makeBody(0, 0, group, "pair");
    // Carries no subtype and therefore asks for no texture.
    addPoly(*pair, {{-15, -15}, {15, -15}, {15, 15}, {-15, 15}}, "plain", 100, 30);
    // The name is in no asset list, so this record must fall back to the placeholder.
    addPoly(*pair, {{-20, -12}, {20, -12}, {0, 22}}, "unknown", 115, 85, Value::object({{"subtype", "nothing"}}), 3);
    pair->align();
  }
  std::shared_ptr<VektPartBody> pentagon;
  std::shared_ptr<VektPartBody> pair;
};

TEST(TexturedBody, DrawsItsRecordsOnTheirLayer) {
  Scene scene;
  TexturedLevel level(scene);
  // The textures must be looked up before the first updateTextures.
  ASSERT_TRUE(level.pentagon->findAndSetTextures(scene.layers, scene.textures));
  ASSERT_TRUE(level.pair->findAndSetTextures(scene.layers, scene.textures));
  level.pentagon->updateTextures(0, 0, kWidth, kHeight);
  level.pair->updateTextures(0, 0, kWidth, kHeight);
  EXPECT_EQ(scene.layer->numChildren(), 2);  // one sprite per textured record

  const rt::PixelBuffer picture = scene.draw();
  EXPECT_GOLDEN(picture, "world/textured_bodies");
  // The pentagon shows the brick checks; the missing name shows the
  // placeholder; the untextured square is not drawn.
  const uint32_t brick = pixel(picture, 45, 60);
  // Either colour will do, because which check falls on this pixel depends on how the texture lies
  // in the polygon.
  EXPECT_TRUE(brick == 0xFFCC3322 || brick == 0xFFEEBB44) << std::hex << brick;
  const uint32_t placeholder = pixel(picture, 115, 90);
  EXPECT_TRUE(placeholder == 0xFF808080 || placeholder == 0xFFFFFFFF) << std::hex << placeholder;
  // This is the centre of the untextured square, so the background must show through.
  EXPECT_EQ(pixel(picture, 100, 30), 0xFF203040u);
}

TEST(TexturedBody, TheDrawingFollowsTheBody) {
  Scene scene;
  TexturedLevel level(scene);
  level.pentagon->findAndSetTextures(scene.layers, scene.textures);
  level.pentagon->updateTextures(0, 0, kWidth, kHeight);
  // A reference into the body's list, so the checks after the second update see the record's
  // current state.
  const auto& record = level.pentagon->getPartList().at(0);
  ASSERT_TRUE(record.BDT);
  // Kept to show that the next update moves the existing texture instead of building another.
  auto texture = record.BDT;
  level.pentagon->getBody()->setPosition({80, 40});
  level.pentagon->getBody()->setRotation(std::numbers::pi / 2);
  level.pentagon->updateTextures(0, 0, kWidth, kHeight);
  EXPECT_EQ(record.BDT, texture);  // made once
  EXPECT_EQ(record.mc->x(), 80);
  EXPECT_EQ(record.mc->y(), 40);
  // The body counts in radians and the sprite in degrees: pi / 2 becomes 90, within rounding.
  EXPECT_NEAR(record.mc->rotation(), 90, 1e-9);
  EXPECT_FALSE(record.BDT->borderExist());
  // The pair has not looked up its textures in this test, so the border values must come from
  // building the record.
  EXPECT_TRUE(level.pair->getPartList().at(1).hasBorder);
  EXPECT_EQ(level.pair->getPartList().at(1).borderThickness, 3);
}

// The false result tells the caller to leave updateTextures alone; calling it anyway throws.
TEST(TexturedBody, BodyWithoutTexturesIsRefused) {
  Scene scene;
  auto plain = squareBody(10, 10, 10, Value::object({{"name", "plain"}}), "plain");
  EXPECT_FALSE(plain->findAndSetTextures(scene.layers, scene.textures));
  try {
    plain->updateTextures(0, 0);
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(std::string(e.what()), "no textures in this body. no need to update: " + plain->toString());
  }
}

TEST(TexturedBody, DestroyedOrRemovedRecordsLeaveNoSprite) {
  Scene scene;
  TexturedLevel level(scene);
  for (const auto& body : {level.pentagon, level.pair}) {
    body->findAndSetTextures(scene.layers, scene.textures);
    body->updateTextures(0, 0, kWidth, kHeight);
  }
  ASSERT_EQ(scene.layer->numChildren(), 2);
  // The sprite goes with the record at once, without waiting for an update.
  level.pair->removePart(1);
  EXPECT_EQ(scene.layer->numChildren(), 1);
  // Unlike a body that never had textures, this one may still be updated.
  level.pair->updateTextures(0, 0, kWidth, kHeight);  // nothing left to draw, no error
  level.pentagon->destroy();
  EXPECT_EQ(scene.layer->numChildren(), 0);
  // An update after destroy() must neither throw nor bring the sprite back.
  level.pentagon->updateTextures(0, 0, kWidth, kHeight);
  EXPECT_EQ(scene.layer->numChildren(), 0);
  EXPECT_EQ(pixel(scene.draw(), 45, 60), 0xFF203040u);
}

TEST(TexturedBody, RecordOnALayerTheWorldLacksIsNotDrawn) {
  Scene scene;
  // Set up before the lookup, since that is when the warning is written.
  rt::TraceCapture trace;
  auto body = makeBody(50, 50, Value::object({{"subtype", "brick"}}), "lost");
  addPoly(*body, {{-10, -10}, {10, -10}, {10, 10}}, "lost", 0, 0, Value::object({{"subtype", "brick"}}), 9);
  body->align();
  // Still true, because the texture itself was found; what is missing is a layer to put it on, so
  // the update draws nothing and throws nothing.
  EXPECT_TRUE(body->findAndSetTextures(scene.layers, scene.textures));
  EXPECT_TRUE(hasLine(trace, "Warning: textured shape record lost names layer 9"));
  body->updateTextures(0, 0, kWidth, kHeight);
  EXPECT_EQ(scene.layer->numChildren(), 0);
}

}  // namespace
