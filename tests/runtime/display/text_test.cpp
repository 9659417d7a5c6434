#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "runtime/display/font.h"
#include "runtime/display/keyboard.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/display/text_field.h"
#include "support/golden.h"

using namespace rt;

TEST(Text, AutoSizeAndMetrics) {
  auto t = TextField::create();
  t->setDefaultTextFormat(TextFormat("Calibri", 16, 0x000000));
  t->setX(100);
  t->setAutoSize(TextFieldAutoSize::Left);
  t->setText("fps:60");
  EXPECT_GT(t->textWidth(), 30);
  EXPECT_LT(t->textWidth(), 60);
  EXPECT_DOUBLE_EQ(t->width(), t->textWidth() + 4);
  EXPECT_DOUBLE_EQ(t->height(), t->textHeight() + 4);
  EXPECT_DOUBLE_EQ(t->x(), 100);
  double oneLine = t->textHeight();
  EXPECT_NEAR(oneLine, 16 * 1.16, 1.0);  // ascent + descent of the face

  // Centre sizing keeps the middle where it was.
  double middle = t->x() + t->width() / 2;
  t->setAutoSize(TextFieldAutoSize::Center);
  t->setText("fps:60 and more");
  EXPECT_NEAR(t->x() + t->width() / 2, middle, 1e-9);

  // Lines: explicit breaks, and word wrap at the field width.
  t->setAutoSize(TextFieldAutoSize::None);
  t->setText("one\ntwo\r\nthree");
  EXPECT_EQ(t->numLines(), 3);
  EXPECT_NEAR(t->textHeight(), 3 * oneLine, 1e-9);
  t->setWordWrap(true);
  t->setWidth(60);
  t->setText("several short words wrapped here");
  EXPECT_GE(t->numLines(), 3);
  EXPECT_LE(t->textWidth(), 56);

  // Bold is wider; a larger size is taller.
  auto plain = TextField::create(), bold = TextField::create();
  plain->setText("Level 12");
  bold->setText("Level 12");
  bold->setTextFormat(TextFormat("x", 12, 0, true));
  EXPECT_GT(bold->textWidth(), plain->textWidth());
}

TEST(Text, GoldenPicture) {
  auto root = Sprite::create();
  auto bg = root->add(Shape::create());
  bg->graphics().beginFill(0xF4EEDD);
  bg->graphics().drawRect(0, 0, 160, 64);
  auto title = TextField::create();
  title->setDefaultTextFormat(TextFormat("Calibri", 20, 0x7A2E0E, true, TextFormatAlign::Center));
  title->setWidth(156);
  title->setHeight(30);
  title->setText("Level 42");
  title->setPosition(2, 2);
  root->addChild(title);
  auto body = TextField::create();
  body->setDefaultTextFormat(TextFormat("Calibri", 11, 0x001326));
  body->setBackground(true);
  body->setBackgroundColor(0xCFE2F5);
  body->setBorder(true);
  body->setBorderColor(0x164676);
  body->setWordWrap(true);
  body->setWidth(150);
  body->setAutoSize(TextFieldAutoSize::Left);
  body->setText("unStaticPreviousBranch = true");
  body->setPosition(5, 34);
  root->addChild(body);
  PixelBuffer out(160, 64, false);
  renderDisplayObject(*root, out);
  EXPECT_GOLDEN(out, "display/text", 2);
}

TEST(Text, InputFieldTakesFocusAndEdits) {
  auto stage = Stage::create(200, 100);
  auto field = stage->add(TextField::create());
  field->setType(TextFieldType::Input);
  field->setWidth(150);
  field->setHeight(20);
  field->setMaxChars(8);
  int changes = 0;
  field->addEventListener(Event::CHANGE, [&](Event&) { ++changes; });
  std::vector<uint32_t> stageKeys;
  stage->on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, [&](KeyboardEvent& e) { stageKeys.push_back(e.keyCode); });

  stage->handleKeyDown(Keyboard::A, 'a');  // no focus yet: nothing typed
  EXPECT_EQ(field->text(), "");
  stage->handlePointerDown(10, 10);
  stage->handlePointerUp(10, 10);
  EXPECT_EQ(stage->focus(), field);
  stage->handleKeyDown(Keyboard::A, 'a');
  stage->handleTextInput("bcd");
  stage->handleKeyDown(Keyboard::LEFT);
  stage->handleKeyDown(Keyboard::BACKSPACE);  // removes c
  stage->handleKeyDown(Keyboard::HOME);
  stage->handleKeyDown(Keyboard::DELETE);  // removes a
  stage->handleTextInput("\xC3\xA9xyzwvutsr");  // é and more, cut at 8 characters
  EXPECT_EQ(field->text(), "\xC3\xA9xyzwvbd");
  EXPECT_EQ(changes, 5);
  // Key events still bubble to the stage while the field has the focus.
  EXPECT_EQ(stageKeys.size(), 6u);

  // Pressing elsewhere drops the focus; removing the field does too.
  stage->handlePointerDown(190, 90);
  EXPECT_EQ(stage->focus(), nullptr);
  stage->setFocus(field);
  stage->removeChild(field);
  EXPECT_EQ(stage->focus(), nullptr);
}

// Sizes and scales far outside anything on a screen: nothing may be
// converted past the range of a whole number (the sanitizer build traps
// such a conversion), and nothing is drawn that cannot be.
TEST(Text, HugeSizesAndScalesDrawNothingWrong) {
  struct Case {
    double width, height, fontSize, scale;
  } cases[] = {
      {3e9, 40, 12, 1},
      {100, 3e9, 12, 1},
      {100, 40, 12, 1e12},
      {100, 40, 1e12, 1},
      {100, 40, std::numeric_limits<double>::quiet_NaN(), 1},
      {100, 40, 1e300, 1e-300},
  };
  for (const auto& c : cases) {
    auto t = TextField::create();
    t->setDefaultTextFormat(TextFormat("Calibri", c.fontSize, 0x000000));
    t->setWidth(c.width);
    t->setHeight(c.height);
    t->setText("Level 1");
    (void)t->textWidth();
    PixelBuffer out(64, 32, true);
    renderDisplayObject(*t, out, Matrix(c.scale, 0, 0, c.scale, 0, 0));
    SUCCEED();
  }
}

TEST(Text, AFaceTakesAnInstalledFontFileAndStaysTheSameObject) {
  // The browser's program gets its font files late, from the data package:
  // the faces that text fields already hold must draw with them.
  const char* paths[] = {MORVANIS_FONT_PATHS};
  auto read = [](const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const Font& display = Font::display();
  const double own = display.advance('M', 40);
  ASSERT_TRUE(display.isUsable());

  // Bytes that are no font leave the face as it was.
  EXPECT_FALSE(Font::install(FontFace::display, {1, 2, 3, 4}));
  EXPECT_FALSE(Font::install(FontFace::display, {}));
  std::vector<uint8_t> truncated = read(paths[0]);
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(Font::install(FontFace::display, truncated));
  EXPECT_TRUE(display.isUsable());
  EXPECT_EQ(display.advance('M', 40), own);

  // The text face's file, given to the display face, changes what it measures.
  ASSERT_TRUE(Font::install(FontFace::display, read(paths[0])));
  EXPECT_EQ(&Font::display(), &display);
  EXPECT_EQ(display.advance('M', 40), Font::regular().advance('M', 40));
  EXPECT_NE(display.advance('M', 40), own);
  EXPECT_FALSE(display.glyph('M', 40, 0).coverage.empty());

  ASSERT_TRUE(Font::install(FontFace::display, read(paths[2])));
  EXPECT_EQ(display.advance('M', 40), own);
}

// The built-in faces are cut to the characters the game draws: each has a
// glyph of its own for those, and a character no text of the game holds
// draws the face's missing-glyph box, as one that no font has does.
TEST(Text, TheFacesHoldTheGameCharactersAndDrawTheBoxForOthers) {
  constexpr uint32_t kNoFontHasIt = 0x10FFFD;
  const std::pair<const char*, const Font*> faces[] = {
      {"regular", &Font::regular()}, {"bold", &Font::bold()}, {"display", &Font::display()}};
  auto same = [](const Font::Glyph& a, const Font::Glyph& b) {
    return a.width == b.width && a.height == b.height && a.offsetX == b.offsetX && a.offsetY == b.offsetY &&
           a.coverage == b.coverage;
  };
  for (const auto& [name, font] : faces) {
    SCOPED_TRACE(name);
    const Font::Glyph& box = font->glyph(kNoFontHasIt, 24, 0);
    EXPECT_FALSE(box.coverage.empty()) << "the box keeps its outline";
    // The debug window's close button, and printable ASCII but the space.
    std::vector<uint32_t> drawn = {0xD7};
    for (uint32_t c = 0x21; c < 0x7F; ++c) drawn.push_back(c);
    for (uint32_t c : drawn) EXPECT_FALSE(same(font->glyph(c, 24, 0), box)) << "U+" << std::hex << c;
    for (uint32_t c : {0xE9u, 0x416u, 0x263Au}) EXPECT_TRUE(same(font->glyph(c, 24, 0), box)) << "U+" << std::hex << c;
  }
}
