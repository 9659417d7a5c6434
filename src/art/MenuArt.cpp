#include "art/MenuArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "art/ArtKit.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/registry.h"
#include "runtime/display/sprite.h"
#include "runtime/display/text_field.h"

namespace art {
namespace {

// Each piece of art is drawn for the box it is shown in on the 960 x 640
// reference screen; the menus scale it from there.

// The hills of the backgrounds, back to front.
constexpr uint32_t kHillFar = 0x25516A;
constexpr uint32_t kHillMid = 0x2C7479;
constexpr uint32_t kHillNear = 0x3A9890;
// The darker lip under a chunky face.
constexpr uint32_t kEmberLip = 0xA9542A;
constexpr uint32_t kTealLip = 0x2A746F;
constexpr uint32_t kSandLip = 0xA3822C;
constexpr uint32_t kSlateLip = 0x5E6A74;

struct Chunk {
  uint32_t face;
  uint32_t lip;
};
constexpr Chunk kEmberChunk{kEmber, kEmberLip};
constexpr Chunk kTealChunk{kTeal, kTealLip};
constexpr Chunk kSandChunk{kSand, kSandLip};
constexpr Chunk kSlateChunk{kSlate, kSlateLip};

constexpr double kLip = 6;
// A box's shadow reaches 4 below it: a box drawn this far up has its bounds
// centred on its registration point, which the screens place as its centre.
constexpr double kBoxRaise = -2;

std::shared_ptr<rt::Sprite> sprite() { return rt::Sprite::create(); }

// A raised paper face: the lip shows below it, a thin light edge above.
// Shadows are drawn, not filtered: crisp at every size and cheap to draw
// sixty times over.
constexpr double kShadowAlpha = 0.3;

void chunkyBox(rt::Graphics& g, double w, double h, double corner, Chunk chunk, double lip = kLip) {
  const double x = -w / 2, y = -h / 2;
  // The shadow and the lip show only below the face: drawn as bands there,
  // so the sixty level buttons do not fill each pixel four times.
  const double band = std::min(2 * corner, h - lip);
  g.beginFill(kDeepInk, kShadowAlpha);
  g.drawRoundRect(x + 2, y + h + 4 - band, w - 4, band, corner);
  g.endFill();
  g.beginFill(chunk.lip);
  g.drawRoundRect(x, y + h - band, w, band, corner);
  g.endFill();
  g.beginFill(kPaper);
  g.drawRoundRect(x, y, w, h - lip, corner);
  g.endFill();
  g.beginFill(chunk.face);
  g.drawRoundRect(x + 3, y + 3, w - 6, h - lip - 5, corner - 3);
  g.endFill();
}

void chunkyDisc(rt::Graphics& g, double r, Chunk chunk, double lip = kLip) {
  g.beginFill(kDeepInk, kShadowAlpha);
  g.drawCircle(0, lip / 2 + 4, r - lip / 2 - 1);
  g.endFill();
  g.beginFill(chunk.lip);
  g.drawCircle(0, lip / 2, r - lip / 2);
  g.endFill();
  g.beginFill(kPaper);
  g.drawCircle(0, -lip / 2, r - lip / 2);
  g.endFill();
  g.beginFill(chunk.face);
  g.drawCircle(0, -lip / 2, r - lip / 2 - 3);
  g.endFill();
}

// --- icons, drawn in paper on a face around (0, cy) ---------------------------

void triangleIcon(rt::Graphics& g, double cy, double size, uint32_t colour, bool right = true) {
  const double d = right ? 1 : -1;
  fillPolygon(g, colour, {{-0.45 * size * d, cy - 0.55 * size}, {0.6 * size * d, cy}, {-0.45 * size * d, cy + 0.55 * size}});
}

// A thick arrow pointing right (or left), its middle at (0, cy).
void arrowIcon(rt::Graphics& g, double cy, double size, uint32_t colour, bool right = true) {
  const double d = right ? 1 : -1;
  const double t = 0.16 * size;
  fillPolygon(g, colour,
              {{-0.55 * size * d, cy - t}, {0.05 * size * d, cy - t}, {0.05 * size * d, cy - 0.42 * size},
               {0.6 * size * d, cy}, {0.05 * size * d, cy + 0.42 * size}, {0.05 * size * d, cy + t},
               {-0.55 * size * d, cy + t}});
}

// A chevron, as on the page arrows.
void chevronIcon(rt::Graphics& g, double cy, double size, uint32_t colour, bool right = true) {
  const double d = right ? 1 : -1;
  g.lineStyle(0.24 * size, colour, 1, rt::LineCap::Round, rt::LineJoin::Round);
  g.moveTo(-0.2 * size * d, cy - 0.42 * size);
  g.lineTo(0.25 * size * d, cy);
  g.lineTo(-0.2 * size * d, cy + 0.42 * size);
  g.lineStyle();
}

// Three quarters of a ring with an arrow head: start again.
void restartIcon(rt::Graphics& g, double cy, double size, uint32_t colour) {
  const double r = 0.36 * size;
  g.lineStyle(0.17 * size, colour, 1, rt::LineCap::None, rt::LineJoin::Round);
  const auto ring = arcPoints(0, cy, r, -60, 220, 28);
  g.moveTo(ring[0].x, ring[0].y);
  for (size_t i = 1; i < ring.size(); ++i) g.lineTo(ring[i].x, ring[i].y);
  g.lineStyle();
  const rt::Point tip = ring[0];
  fillPolygon(g, colour, {{tip.x - 0.22 * size, tip.y - 0.2 * size}, {tip.x + 0.2 * size, tip.y - 0.14 * size},
                          {tip.x + 0.02 * size, tip.y + 0.24 * size}});
}

void pauseIcon(rt::Graphics& g, double cy, double size, uint32_t colour) {
  g.beginFill(colour);
  g.drawRoundRect(-0.34 * size, cy - 0.4 * size, 0.24 * size, 0.8 * size, 0.1 * size);
  g.drawRoundRect(0.1 * size, cy - 0.4 * size, 0.24 * size, 0.8 * size, 0.1 * size);
  g.endFill();
}

// A grid of four tiles: the level select.
void gridIcon(rt::Graphics& g, double cy, double size, uint32_t colour) {
  const double t = 0.36 * size, gap = 0.1 * size;
  g.beginFill(colour);
  for (int i = 0; i < 4; ++i) {
    const double x = (i % 2 == 0 ? -gap / 2 - t : gap / 2), y = cy + (i / 2 == 0 ? -gap / 2 - t : gap / 2);
    g.drawRoundRect(x, y, t, t, 0.12 * size);
  }
  g.endFill();
}

void houseIcon(rt::Graphics& g, double cy, double size, uint32_t colour) {
  fillPolygon(g, colour, {{-0.5 * size, cy - 0.02 * size}, {0, cy - 0.48 * size}, {0.5 * size, cy - 0.02 * size}});
  g.beginFill(colour);
  g.drawRect(-0.34 * size, cy - 0.06 * size, 0.68 * size, 0.5 * size);
  g.endFill();
}

void padlockIcon(rt::Graphics& g, double cy, double size, uint32_t colour, uint32_t hole) {
  g.lineStyle(0.12 * size, colour);
  const auto shackle = arcPoints(0, cy - 0.12 * size, 0.22 * size, 180, 360, 16);
  g.moveTo(shackle[0].x, shackle[0].y + 0.12 * size);
  for (const auto& p : shackle) g.lineTo(p.x, p.y);
  g.lineTo(shackle.back().x, shackle.back().y + 0.12 * size);
  g.lineStyle();
  g.beginFill(colour);
  g.drawRoundRect(-0.36 * size, cy - 0.04 * size, 0.72 * size, 0.5 * size, 0.12 * size);
  g.endFill();
  g.beginFill(hole);
  g.drawCircle(0, cy + 0.18 * size, 0.07 * size);
  g.endFill();
}

void speakerIcon(rt::Graphics& g, double cy, double size, uint32_t colour, bool waves) {
  const double x = waves ? -0.16 * size : 0;
  fillPolygon(g, colour, {{x - 0.32 * size, cy - 0.14 * size}, {x - 0.14 * size, cy - 0.14 * size},
                          {x + 0.1 * size, cy - 0.36 * size}, {x + 0.1 * size, cy + 0.36 * size},
                          {x - 0.14 * size, cy + 0.14 * size}, {x - 0.32 * size, cy + 0.14 * size}});
  if (!waves) return;
  for (double r : {0.24, 0.42}) {
    g.lineStyle(0.08 * size, colour, 1, rt::LineCap::Round);
    const auto arc = arcPoints(x + 0.1 * size, cy, r * size, -45, 45, 10);
    g.moveTo(arc[0].x, arc[0].y);
    for (const auto& p : arc) g.lineTo(p.x, p.y);
    g.lineStyle();
  }
}

void noteIcon(rt::Graphics& g, double cy, double size, uint32_t colour) {
  g.beginFill(colour);
  g.drawEllipse(-0.36 * size, cy + 0.12 * size, 0.3 * size, 0.22 * size);
  g.drawEllipse(0.08 * size, cy + 0.04 * size, 0.3 * size, 0.22 * size);
  g.drawRect(-0.1 * size, cy - 0.36 * size, 0.07 * size, 0.6 * size);
  g.drawRect(0.31 * size, cy - 0.44 * size, 0.07 * size, 0.6 * size);
  g.endFill();
  fillPolygon(g, colour, {{-0.1 * size, cy - 0.36 * size}, {0.38 * size, cy - 0.44 * size},
                          {0.38 * size, cy - 0.28 * size}, {-0.1 * size, cy - 0.2 * size}});
}

// The slash across a muted switch: berry red with a paper edge, so that it
// reads on any face.
void muteSlash(rt::Graphics& g, double cy, double size) {
  g.lineStyle(0.2 * size, kPaper, 1, rt::LineCap::Round);
  g.moveTo(-0.4 * size, cy - 0.4 * size);
  g.lineTo(0.4 * size, cy + 0.4 * size);
  g.lineStyle(0.12 * size, kBerry, 1, rt::LineCap::Round);
  g.moveTo(-0.4 * size, cy - 0.4 * size);
  g.lineTo(0.4 * size, cy + 0.4 * size);
  g.lineStyle();
}

// A four-pointed star.
void star(rt::Graphics& g, double x, double y, double r, uint32_t colour) {
  fillPolygon(g, colour, {{x, y - r}, {x + 0.28 * r, y - 0.28 * r}, {x + r, y}, {x + 0.28 * r, y + 0.28 * r},
                          {x, y + r}, {x - 0.28 * r, y + 0.28 * r}, {x - r, y}, {x - 0.28 * r, y - 0.28 * r}});
}

// --- buttons -------------------------------------------------------------------

using IconPainter = void (*)(rt::Graphics&, double cy, double size);

// A button takes the pointer as one piece.
std::shared_ptr<rt::Sprite> button(const std::shared_ptr<rt::Sprite>& face) {
  auto clip = sprite();
  clip->addChild(face);
  clip->setMouseChildren(false);
  return clip;
}

std::shared_ptr<rt::DisplayObject> discButton(double r, Chunk chunk, IconPainter icon, double iconSize) {
  auto face = sprite();
  chunkyDisc(face->graphics(), r, chunk);
  auto mark = rt::Shape::create();
  icon(mark->graphics(), -kLip / 2, iconSize);
  face->addChild(mark);
  return button(face);
}

std::shared_ptr<rt::Sprite> tileButton(double w, double h, Chunk chunk, IconPainter icon, double iconSize) {
  auto face = sprite();
  chunkyBox(face->graphics(), w, h, 22, chunk);
  auto mark = rt::Shape::create();
  icon(mark->graphics(), -kLip / 2, iconSize);
  face->addChild(mark);
  face->setY(kBoxRaise);
  return button(face);
}

// The corner switches: 70 across. Sounding on teal with waves, muted on
// slate with a red slash.
constexpr double kCornerRadius = 35;
constexpr double kCornerIcon = 44;

std::shared_ptr<rt::DisplayObject> muteSounds() {
  return discButton(kCornerRadius, kTealChunk, [](rt::Graphics& g, double cy, double s) { speakerIcon(g, cy, s, kPaper, true); },
                    kCornerIcon);
}
std::shared_ptr<rt::DisplayObject> muteSoundsMuted() {
  return discButton(kCornerRadius, kSlateChunk,
                    [](rt::Graphics& g, double cy, double s) {
                      speakerIcon(g, cy, s, kPaperShade, false);
                      muteSlash(g, cy, s);
                    },
                    kCornerIcon);
}
std::shared_ptr<rt::DisplayObject> muteMusic() {
  return discButton(kCornerRadius, kTealChunk, [](rt::Graphics& g, double cy, double s) { noteIcon(g, cy, s, kPaper); },
                    kCornerIcon);
}
std::shared_ptr<rt::DisplayObject> muteMusicMuted() {
  return discButton(kCornerRadius, kSlateChunk,
                    [](rt::Graphics& g, double cy, double s) {
                      noteIcon(g, cy, s, kPaperShade);
                      muteSlash(g, cy, s);
                    },
                    kCornerIcon);
}
std::shared_ptr<rt::DisplayObject> pauseButton() {
  return discButton(kCornerRadius, kSandChunk, [](rt::Graphics& g, double cy, double s) { pauseIcon(g, cy, s, kDeepInk); },
                    kCornerIcon * 0.8);
}
std::shared_ptr<rt::DisplayObject> resetButton() {
  return discButton(kCornerRadius, kSandChunk,
                    [](rt::Graphics& g, double cy, double s) { restartIcon(g, cy, s, kDeepInk); }, kCornerIcon);
}

// Play: the largest button, 156 across, in the box of 192 x 160.
std::shared_ptr<rt::DisplayObject> playButton() {
  return discButton(78, kEmberChunk, [](rt::Graphics& g, double cy, double s) { triangleIcon(g, cy, s, kPaper); }, 76);
}

// The pop-up's three buttons, 160 x 100.
std::shared_ptr<rt::DisplayObject> nextButton() {
  return tileButton(160, 100, kEmberChunk, [](rt::Graphics& g, double cy, double s) { arrowIcon(g, cy, s, kPaper); },
                    70);
}
std::shared_ptr<rt::DisplayObject> restartButton() {
  return tileButton(160, 100, kTealChunk, [](rt::Graphics& g, double cy, double s) { restartIcon(g, cy, s, kPaper); },
                    70);
}
std::shared_ptr<rt::DisplayObject> selectButton() {
  return tileButton(160, 100, kSandChunk, [](rt::Graphics& g, double cy, double s) { gridIcon(g, cy, s, kDeepInk); },
                    62);
}

// The level select's small buttons, 100 x 88.
std::shared_ptr<rt::DisplayObject> backButton() {
  return tileButton(100, 88, kEmberChunk, [](rt::Graphics& g, double cy, double s) { arrowIcon(g, cy, s, kPaper, false); },
                    52);
}
// A pack arrow is a disc on a tab that runs in under the panel's side (the
// panel lies above it). The screens stand the arrow a picture's half-width
// out from the panel's picture, and both pictures have transparent margins
// of about 20 pixels: drawn this far towards the panel from its registration
// point, with a tab this long, the tab reaches under the panel at every
// screen size, and the disc stands against the panel's side.
constexpr double kArrowShift = 55;
constexpr double kArrowTab = 20;

std::shared_ptr<rt::DisplayObject> packArrow(bool next) {
  const double d = next ? -1 : 1;  // towards the panel
  const double r = 44, disc = d * (kArrowShift - kArrowTab / 2);
  auto tab = rt::Shape::create();
  auto& g = tab->graphics();
  const double from = disc + d * (r - kLip / 2 + kArrowTab), to = disc;
  fillRoundRect(g, kEmberLip, std::min(from, to), -20, std::abs(to - from), 40 + kLip, 10);
  fillRoundRect(g, kEmber, std::min(from, to), -20 - kLip / 2, std::abs(to - from), 40, 10);
  IconPainter chevron = [](rt::Graphics& g, double cy, double s) { chevronIcon(g, cy, s, kPaper, false); };
  if (next) chevron = [](rt::Graphics& g, double cy, double s) { chevronIcon(g, cy, s, kPaper, true); };
  auto face = discButton(r, kEmberChunk, chevron, 46);
  face->setX(disc);
  auto holder = sprite();
  holder->addChild(tab);
  holder->addChild(face);
  holder->setMouseChildren(false);
  return holder;
}
std::shared_ptr<rt::DisplayObject> arrowNext() { return packArrow(true); }
std::shared_ptr<rt::DisplayObject> arrowPrevious() { return packArrow(false); }
// Home: the Back button's own shape and colour, one a pair with the other.
std::shared_ptr<rt::DisplayObject> backToStartMenu() {
  return tileButton(100, 88, kEmberChunk, [](rt::Graphics& g, double cy, double s) { houseIcon(g, cy, s, kPaper); },
                    50);
}
// Level buttons are drawn this far inside their pictures at each side: the
// pictures fill the grid's cells, and the paper they keep clear spaces the
// grid off the panel's edges as well as its buttons apart.
constexpr double kCellPad = 6;

// An unseen frame around a level button: its picture's size, and where it
// takes a press.
std::shared_ptr<rt::DisplayObject> inCell(const std::shared_ptr<rt::Sprite>& clip) {
  auto cell = rt::Shape::create();
  cell->graphics().beginFill(kPaper, 0);
  cell->graphics().drawRect(-50 - kCellPad, -46 - kCellPad, 100 + 2 * kCellPad, 92 + 2 * kCellPad);
  cell->graphics().endFill();
  clip->addChildAt(cell, 0);
  return clip;
}

std::shared_ptr<rt::DisplayObject> lockedButton() {
  return inCell(tileButton(100, 88, kSlateChunk,
                           [](rt::Graphics& g, double cy, double s) { padlockIcon(g, cy, s, kPaper, kSlate); }, 56));
}

// A clip whose text the menus change: the field textas inside the child inside.
std::shared_ptr<rt::Sprite> withText(const std::shared_ptr<rt::TextField>& field) {
  auto inside = sprite();
  inside->setName("inside");
  field->setName("textas");
  inside->addChild(field);
  return inside;
}

std::shared_ptr<rt::DisplayObject> levelSelectButton() {
  auto face = sprite();
  chunkyBox(face->graphics(), 100, 88, 22, kTealChunk);
  face->setY(kBoxRaise);
  auto clip = button(face);
  clip->addChild(withText(centredField("60", 42, kPaper, 0, kBoxRaise - kLip / 2, 92)));
  return inCell(clip);
}

// The store badges, 192 x 89: a device on the left, the store's name on the
// right. Narrow enough to stand beside a pop-up on the narrowest screen.
std::shared_ptr<rt::DisplayObject> storeBadge(const std::string& line2, bool round) {
  auto clip = sprite();
  auto& g = clip->graphics();
  // Laid out on a grid of 7 units to 6 pixels.
  auto u = [](double v) { return v * 6 / 7; };
  fillRoundRect(g, kDeepInk, u(-110), u(-46), u(220), u(104), u(26), kShadowAlpha);
  fillRoundRect(g, kPaper, u(-112), u(-52), u(224), u(104), u(26));
  fillRoundRect(g, kDeepInk, u(-108), u(-48), u(216), u(96), u(22));
  // The device: a phone, with a round or a square home mark.
  fillRoundRect(g, kPaper, u(-94), u(-32), u(38), u(64), u(9));
  g.beginFill(kDeepInk);
  g.drawRect(u(-90), u(-25), u(30), u(46));
  g.endFill();
  g.beginFill(kSand);
  if (round) {
    g.drawCircle(u(-75), u(26.5), u(3));
  } else {
    g.drawRect(u(-78), u(24), u(5), u(5));
  }
  g.endFill();
  clip->addChild(word("Get it for", u(19), kSand, u(26), u(-18), true, kDisplayFont));
  clip->addChild(word(line2, u(31), kPaper, u(26), u(13), true, kDisplayFont));
  return clip;
}

std::shared_ptr<rt::DisplayObject> moreGames() {
  auto clip = sprite();
  chunkyBox(clip->graphics(), 400, 60, 30, {kInk, kDeepInk}, 5);
  auto& g = clip->graphics();
  for (double x : {-160.0, 160.0}) star(g, x, -3, 12, kSand);
  clip->addChild(word("More games", 28, kPaper, 0, -3, true, kDisplayFont));
  return clip;
}

// --- titles --------------------------------------------------------------------

// The level-complete title, 370 x 150: the name of the level over "complete!".
// The pop-up centres its box on the upper half of the card, up to the card's
// top edge: the words sit low in it, with paper above them.
std::shared_ptr<rt::DisplayObject> finishedLevel() {
  auto clip = sprite();
  auto name = centredField("Level 60", 66, kEmber, 0, -10, 370);
  clip->addChild(withText(name));
  clip->addChild(word("complete!", 32, kDeepInk, 0, 58, true, kDisplayFont));
  return clip;
}

// The in-game title, 320 x 86: a paper ribbon with the level's name.
std::shared_ptr<rt::DisplayObject> currentLevel() {
  auto clip = sprite();
  auto& g = clip->graphics();
  g.beginFill(kDeepInk, kShadowAlpha);
  g.drawRoundRect(-156, 10, 312, 26, 16);
  g.drawRoundRect(-130, -8, 260, 50, 24);
  g.endFill();
  for (double d : {-1.0, 1.0}) {
    fillPolygon(g, kPaperShade, {{d * 120, -22}, {d * 160, -22}, {d * 142, 2}, {d * 160, 26}, {d * 120, 26}});
    fillPolygon(g, kSandLip, {{d * 120, 26}, {d * 132, 26}, {d * 120, 36}});
  }
  g.beginFill(kPaper);
  g.drawRoundRect(-132, -40, 264, 76, 24);
  g.endFill();
  clip->addChild(withText(centredField("Level 60", 40, kDeepInk, 0, -2, 248)));
  return clip;
}

// The level select's title, 410 x 80, light on the dark background.
std::shared_ptr<rt::DisplayObject> selectLevelText() {
  auto clip = sprite();
  auto title = word("Select level", 60, kPaper, 0, 0, true, kDisplayFont);
  title->setFilters({rt::DropShadowFilter{4, 90, kDeepInk, 0.8, 2, 2, 1, 1, false, false, false}});
  clip->addChild(title);
  return clip;
}

// --- panels --------------------------------------------------------------------

// A paper card of w x h around the origin; folded, it has a folded top-right
// corner and a ruled frame inside.
std::shared_ptr<rt::Sprite> card(double w, double h, double corner, bool folded) {
  auto clip = sprite();
  auto& g = clip->graphics();
  const double x = -w / 2, y = -h / 2, fold = folded ? corner * 1.4 : 0;
  g.beginFill(kDeepInk, 0.25);
  g.drawRoundRect(x + 4, y + 14, w - 8, h - 8, corner);
  g.endFill();
  g.beginFill(kDeepInk, 0.2);
  g.drawRoundRect(x + 1, y + 10, w - 2, h - 6, corner);
  g.endFill();
  g.beginFill(kPaperShade);
  g.drawRoundRect(x, y + 8, w, h - 8, corner);
  g.endFill();
  g.beginFill(kPaper);
  g.moveTo(x + corner, y);
  if (folded) {
    g.lineTo(x + w - fold, y);
    g.lineTo(x + w, y + fold);
  } else {
    g.lineTo(x + w - corner, y);
    g.curveTo(x + w, y, x + w, y + corner);
  }
  g.lineTo(x + w, y + h - 8 - corner);
  g.curveTo(x + w, y + h - 8, x + w - corner, y + h - 8);
  g.lineTo(x + corner, y + h - 8);
  g.curveTo(x, y + h - 8, x, y + h - 8 - corner);
  g.lineTo(x, y + corner);
  g.curveTo(x, y, x + corner, y);
  g.endFill();
  if (!folded) return clip;
  fillPolygon(g, kPaperShade, {{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}});
  g.lineStyle(2, kPaperShade);
  g.drawRoundRect(x + 14, y + 14, w - 28, h - 36, corner * 0.6);
  g.lineStyle();
  return clip;
}

std::shared_ptr<rt::DisplayObject> interLevelBackground() {
  auto clip = card(480, 320, 34, true);
  star(clip->graphics(), -200, -120, 12, kSand);
  star(clip->graphics(), -176, -134, 7, kEmber);
  return clip;
}

// The level buttons' grid reaches into every corner and close to the sides:
// a plain card, without the fold or the frame that they would cover.
std::shared_ptr<rt::DisplayObject> levelSelectBackground() { return card(672, 480, 40, false); }

// --- full-screen art -------------------------------------------------------------

// Stars of the sky, as shares of the half box (x) and of the half height (y).
// None in the middle of the top, behind the titles' letters (the screens'
// titles, and the start screen's name and line), nor under the corner buttons.
constexpr std::array<std::array<double, 3>, 14> kStars = {{{-0.96, 0.12, 4},
                                                           {-0.62, -0.52, 4},
                                                           {-0.58, -0.9, 5},
                                                           {-0.22, -0.16, 3},
                                                           {0.6, -0.3, 5},
                                                           {0.3, -0.14, 4},
                                                           {0.66, -0.5, 3},
                                                           {0.9, -0.36, 5},
                                                           {-0.94, -0.2, 4},
                                                           {-0.72, -0.02, 3},
                                                           {0.68, -0.1, 3},
                                                           {0.44, -0.2, 3},
                                                           {-0.4, -0.24, 3},
                                                           {0.8, -0.62, 4}}};

// One wavy paper band from far left to far right, its crest near y.
void hill(rt::Graphics& g, uint32_t colour, double halfWidth, double y, double wave, int humps, double phase,
          double alpha = 1) {
  const double left = -halfWidth * 3, right = halfWidth * 3;
  const double step = 2 * halfWidth / humps;
  g.beginFill(colour, alpha);
  g.moveTo(left, 800);
  double x = -halfWidth - step * (std::ceil((halfWidth * 2) / step) + phase);
  g.lineTo(left, y);
  g.lineTo(x, y);
  bool up = true;
  while (x < right) {
    g.curveTo(x + step / 4, y + (up ? -wave : wave), x + step / 2, y);
    x += step / 2;
    up = !up;
  }
  g.lineTo(right, y);
  g.lineTo(right, 800);
  g.lineTo(left, 800);
  g.endFill();
}

// The main background for a box of 2 halfWidth x 640: night sky, moon,
// stars and three paper hills. Everything is placed by the box's edges;
// the sky and the hills run on past them for wider screens.
std::shared_ptr<rt::DisplayObject> mainScene(double halfWidth) {
  auto scene = sprite();
  auto& g = scene->graphics();
  g.beginFill(kInk);
  g.drawRect(-halfWidth * 3, -600, halfWidth * 6, 1200);
  g.endFill();
  // A soft band of light behind the hills.
  g.beginFill(0x27495C);
  g.drawRect(-halfWidth * 3, 20, halfWidth * 6, 600);
  g.endFill();
  for (const auto& s : kStars) star(g, s[0] * halfWidth, s[1] * 320, s[2], kSand);

  // The moon keeps clear of the corners, where the switches sit, and of the
  // title at the top.
  auto moon = rt::Shape::create();
  for (double r : {74.0, 62.0, 53.0}) {
    moon->graphics().beginFill(kPaper, 0.07);
    moon->graphics().drawCircle(0, 0, r);
    moon->graphics().endFill();
  }
  moon->graphics().beginFill(kPaper);
  moon->graphics().drawCircle(0, 0, 44);
  moon->graphics().endFill();
  moon->graphics().beginFill(kPaperShade);
  moon->graphics().drawCircle(11, 8, 10);
  moon->graphics().drawCircle(-15, -13, 6);
  moon->graphics().endFill();
  moon->setPosition(-halfWidth + 90, -130);
  scene->addChild(moon);

  const double humps[3] = {2, 3, 4};
  const uint32_t colours[3] = {kHillFar, kHillMid, kHillNear};
  const double crest[3] = {150, 210, 262};
  for (int i = 0; i < 3; ++i) {
    auto band = rt::Shape::create();
    // Each paper hill throws a thin shadow onto the one behind it.
    const double wave = 22 + 6 * i, phase = 0.25 * i;
    const int count = static_cast<int>(humps[i]);
    hill(band->graphics(), kDeepInk, halfWidth, crest[i] - 7, wave, count, phase, 0.3);
    hill(band->graphics(), colours[i], halfWidth, crest[i], wave, count, phase);
    scene->addChild(band);
  }
  return scene;
}

// A folded-paper crane, its body around the origin, about 200 wide.
std::shared_ptr<rt::DisplayObject> crane(double size) {
  auto bird = rt::Shape::create();
  auto& g = bird->graphics();
  const double u = size / 200;
  auto p = [u](double x, double y) { return rt::Point(x * u, y * u); };
  fillPolygon(g, kPaperShade, {p(-10, 0), p(-90, -80), p(20, -16)});
  fillPolygon(g, kPaper, {p(-100, 30), p(100, 30), p(0, 70)});
  fillPolygon(g, kSand, {p(-10, 0), p(40, -96), p(48, 24)});
  fillPolygon(g, kEmber, {p(70, 30), p(100, -36), p(96, 30)});
  fillPolygon(g, kEmber, {p(100, -36), p(116, -30), p(104, -24)});
  fillPolygon(g, kPaperShade, {p(-100, 30), p(-84, -8), p(-52, 30)});
  bird->setFilters({paperShadow(5, 8, 0.4)});
  return bird;
}

// The start screen's front: the name at the top, a crane gliding over the
// hills on the left and a little boat on the right. The middle stays free
// for the Play button and the top corners for the switches.
std::shared_ptr<rt::DisplayObject> startScene(double halfWidth) {
  auto scene = sprite();
  // The near hill in the game's own teal over the recoloured evening behind.
  auto near = rt::Shape::create();
  hill(near->graphics(), kDeepInk, halfWidth, 255, 34, 4, 0.5, 0.3);
  hill(near->graphics(), kHillNear, halfWidth, 262, 34, 4, 0.5);
  scene->addChild(near);
  auto name = word("Morvanis", 104, kPaper, 0, -182, true, kDisplayFont);
  name->setFilters({rt::DropShadowFilter{6, 90, kDeepInk, 0.9, 4, 4, 1, 2, false, false, false}});
  scene->addChild(name);
  auto line = word("fold it back together", 26, kSand, 0, -104, true, kDisplayFont);
  scene->addChild(line);

  auto bird = crane(190);
  bird->setPosition(-halfWidth + 170, 150);
  bird->setRotation(-8);
  scene->addChild(bird);

  auto boat = rt::Shape::create();
  auto& g = boat->graphics();
  fillPolygon(g, kPaper, {{-70, 0}, {70, 0}, {44, 34}, {-44, 34}});
  fillPolygon(g, kPaperShade, {{-70, 0}, {0, 0}, {-44, 34}});
  fillPolygon(g, kPaper, {{-6, -80}, {-6, 0}, {-56, 0}});
  fillPolygon(g, kEmber, {{2, -72}, {2, 0}, {56, 0}});
  boat->setPosition(halfWidth - 170, 228);
  boat->setFilters({paperShadow(4, 8, 0.4)});
  scene->addChild(boat);
  return scene;
}

// A clip with one picture for each of the twelve screen shapes, each on its
// frame and held until the next one.
constexpr std::array<double, 12> kRatios = {4.0 / 3,   3.0 / 2,  38.0 / 25, 14.0 / 9, 25.0 / 16,   16.0 / 10,
                                            5.0 / 3,   128.0 / 75, 71.0 / 40, 16.0 / 9, 427.0 / 240, 9.0 / 5};
constexpr std::array<int, 12> kFrames = {5, 1, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55};

template <class Scene>
std::shared_ptr<rt::DisplayObject> framesByRatio(Scene scene) {
  auto clip = rt::MovieClip::create();
  clip->setTotalFrames(kFrames.back());
  for (size_t i = 0; i < kRatios.size(); ++i) {
    const int first = kFrames[i];
    int last = kFrames.back();
    for (int f : kFrames)
      if (f > first && f - 1 < last) last = f - 1;
    clip->placeOnFrames(scene(320 * kRatios[i]), first, last);
  }
  clip->gotoAndStop(1);
  return clip;
}

}  // namespace

void registerMenuArt(rt::Registry& registry) {
  registry.registerClass("MC_Background_Main", [] { return framesByRatio(mainScene); });
  registry.registerClass("MC_Background_StartMenu", [] { return framesByRatio(startScene); });
  registry.registerClass("MC_Background_InterLevel", interLevelBackground);
  registry.registerClass("MC_Background_LevelSelect", levelSelectBackground);
  registry.registerClass("MC_FinishedLevel", finishedLevel);
  registry.registerClass("MC_CurrentLevel", currentLevel);
  registry.registerClass("BT_LevelSelect", levelSelectButton);
  registry.registerClass("MC_SelectLevelText", selectLevelText);
  registry.registerClass("BT_Play", playButton);
  registry.registerClass("BT_IOS", [] { return storeBadge("iPhone", true); });
  registry.registerClass("BT_Android", [] { return storeBadge("Android", false); });
  registry.registerClass("BT_MuteSounds", muteSounds);
  registry.registerClass("BT_MuteMusic", muteMusic);
  registry.registerClass("BT_MuteSounds_Muted", muteSoundsMuted);
  registry.registerClass("BT_MuteMusic_Muted", muteMusicMuted);
  registry.registerClass("BT_Pause", pauseButton);
  registry.registerClass("BT_Reset", resetButton);
  registry.registerClass("BT_Restart", restartButton);
  registry.registerClass("BT_Select", selectButton);
  registry.registerClass("BT_MoreGames", moreGames);
  registry.registerClass("BT_Back", backButton);
  registry.registerClass("BT_ArrowNext", arrowNext);
  registry.registerClass("BT_ArrowPrevious", arrowPrevious);
  registry.registerClass("BT_BackToStartMenu", backToStartMenu);
  registry.registerClass("BT_Locked", lockedButton);
  // BT_Next is the web start-up's play button until the menus exist.
  registry.registerClass("BT_Next", nextButton);
}

}  // namespace art
