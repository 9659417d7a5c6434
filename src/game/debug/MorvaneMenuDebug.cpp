// The web edition's gameplay debug tools of the screen manager: the hidden
// "debug gameplay" window, the invisible square in the lower left corner
// that opens it, and what its buttons do (end the level at once, PNG
// pictures of the stage and of the level's layers).
#include <optional>
#include <string>
#include <vector>

#include "app/Global.h"
#include "build_config.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneMenu.h"
#include "game/debug/DynamicMenu.h"
#include "game/puzzle/MorvaneBackPart.h"
#include "game/puzzle/MorvaneWorld.h"
#include "game/puzzle/PuzzleDefaults.h"
#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapDataSource.h"
#include "graphics/BitmapSaveToFile.h"
#include "runtime/display/render.h"
#include "runtime/display/stage.h"
#include "runtime/trace.h"
#include "world/PhysicsWorld.h"

namespace {

constexpr double kSquareSide = 50;
constexpr int kScreenshotWidth = 2048;
constexpr int kScreenshotHeight = 1536;
constexpr int kLayerMargin = 10;
constexpr double kDpi = 72;

codec::Value globalAccess(std::string_view property, const std::optional<codec::Value>& value) {
  if (value) return codec::Value(Global::varAccess(property, *value));
  return Global::varAccess(property);
}

// Where a display object sat, so that it can go back to the same place.
struct Placement {
  std::shared_ptr<rt::DisplayObject> object;
  rt::DisplayObjectContainer* parent = nullptr;
  int index = -1;

  static Placement takeOut(std::shared_ptr<rt::DisplayObject> object) {
    Placement p{std::move(object)};
    if (p.object && (p.parent = p.object->parent())) {
      p.index = p.parent->getChildIndex(*p.object);
      p.parent->removeChild(*p.object);
    }
    return p;
  }
  void putBack() const {
    if (parent) parent->addChildAt(object, std::min(index, parent->numChildren()));
  }
};

}  // namespace

void MorvaneMenu::initGameplaydebug() {
  if constexpr (CONFIG::gameplaydebug) {
    gameplayDM = std::make_unique<DynamicMenu>("debug gameplay", containerOver, globalAccess, 0, 0, 200);
    auto button = [this](void (MorvaneMenu::*f)(rt::Event&)) {
      return [this, f](rt::Event& e, const std::optional<codec::Value>&) { (this->*f)(e); };
    };
    DynamicMenu& dm = *gameplayDM;
    dm.addButton("complete level", button(&MorvaneMenu::completeLevelClick));
    dm.addBooleanButton("unStaticPreviousBranch");
    dm.addBooleanButton("makeStaticNonDragged");
    dm.addSlideBar("iconSaveIndex", 0, 6, 1);
    dm.addButton("save custom", button(&MorvaneMenu::saveCustomAsPNGClick));
    dm.addButton("saveScreenshotAsPNG", button(&MorvaneMenu::saveScreenshotAsPNG));
    dm.addButton("saveAsPNG", button(&MorvaneMenu::savePartsAsPNGClick));
    dm.addSlideBar("pngSaveSuffix", 1, 5, 1);
    dm.addBooleanButton("pngIncludeBack");
    dm.addBooleanButton("pngIncludeParts");
    dm.addBooleanButton("pngIncludeFront");

    // Invisible but hit: every screen shown later lies above it and takes
    // the clicks where it covers the square.
    gameplayActivateButton = rt::Sprite::create();
    rt::Graphics& g = gameplayActivateButton->graphics();
    g.beginFill(0x000000, 1);
    g.drawRect(0, 0, kSquareSide, kSquareSide);
    g.endFill();
    gameplayActivateButton->setAlpha(0);
    gameplayActivateButton->setPosition(0, Global::stageHeight - kSquareSide);
    containerOver->addChildAt(gameplayActivateButton, containerOver->getChildIndex(*containerOverOverlay) + 1);
    gameplayActivateClick =
        gameplayActivateButton->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event& e) { openGameplayDM(e); });
  }
}

void MorvaneMenu::openGameplayDM(rt::Event& /*event*/) {
  if (gameplayDM) gameplayDM->switchDisplay();
}

// Only a running level can be completed: before the first level, or on a
// menu after one, there is no level to count as done.
void MorvaneMenu::completeLevelClick(rt::Event& /*event*/) {
  if constexpr (CONFIG::gameplaydebug) {
    if (!ZMGame.isLevelRunning()) {
      rt::trace("warning: no level running to complete");
      return;
    }
    ZMGame.endlevel();
  }
}

void MorvaneMenu::saveCustomAsPNGClick(rt::Event& /*event*/) {}

void MorvaneMenu::saveScreenshotAsPNG(rt::Event& /*event*/) {
  if constexpr (CONFIG::gameplaydebug) {
    rt::Stage* stage = Global::getStage();
    if (!stage) return;
    // The window is never in its own picture.
    const Placement window = Placement::takeOut(gameplayDM ? gameplayDM->mc : nullptr);
    rt::PixelBuffer picture(kScreenshotWidth, kScreenshotHeight, true, 0);
    rt::RenderOptions options;
    options.smoothing = stage->quality() != rt::StageQuality::Low;
    rt::renderDisplayObject(*stage, picture, {}, {}, options);
    window.putBack();
    BitmapSaveToFile::saveAsPNG(picture, "Level" + std::to_string(ZMGame.getLevelNum()) + "_screenshot.png", kDpi);
  }
}

void MorvaneMenu::savePartsAsPNGClick(rt::Event& /*event*/) {
  if constexpr (CONFIG::gameplaydebug) {
    const std::string name =
        "Level" + std::to_string(ZMGame.getLevelNum()) + "_" + std::to_string(Global::pngSaveSuffix) + ".png";
    // The hinges have no switch of their own: they follow the parts.
    savePartsAsPNG(Global::pngIncludeBack, Global::pngIncludeParts, Global::pngIncludeParts, Global::pngIncludeFront,
                   name);
  }
}

void MorvaneMenu::savePartsAsPNG(bool includeBack, bool includeParts, bool includeConnections, bool includeFront,
                                 const std::string& name) {
  if constexpr (CONFIG::gameplaydebug) {
    const std::shared_ptr<MorvaneWorld>& world = ZMGame.getMorvaneWord();
    MorvaneBackPart* part = world ? world->getCompletionPart() : nullptr;
    const std::shared_ptr<PhysicsWorld>& PC = ZMGame.getPhysicsWorld();
    // Before any level, and after one has been cleared, there is no picture.
    if (!part || !PC) {
      rt::trace("warning: no level pictures to save as " + name);
      return;
    }
    std::vector<std::shared_ptr<rt::DisplayObject>> layers;
    if (includeBack && part->getBack()) layers.push_back(part->getBack()->getBitmap());
    if (includeParts) layers.push_back(PC->getLayerSprite(puzzle::kPartLayer));
    if (includeConnections) layers.push_back(PC->getLayerSprite(puzzle::kHingeLayer));
    // The finished picture comes back as it was: hidden unless it showed.
    std::shared_ptr<rt::DisplayObject> front;
    bool frontShown = false;
    std::optional<rt::Matrix> frontMatrix;
    if (includeFront && part->getFront()) {
      if (const auto& bitmap = part->getFront()->getBitmap()) {
        frontShown = bitmap->visible();
        frontMatrix = bitmap->transformMatrix();
      }
      part->showFront();
      front = part->getFront()->getBitmap();
      layers.push_back(front);
    }
    std::vector<Placement> placements;
    auto holder = rt::Sprite::create();
    for (const auto& layer : layers) {
      if (!layer) continue;
      placements.push_back(Placement::takeOut(layer));
      holder->addChild(layer);
    }
    holder->setScale(PC->gameScale * PC->levelScale);
    const BitmapDataSource::Ptr source = BitmapDataSource::create(holder, true, kLayerMargin, kLayerMargin);
    // Back to their places in reverse, so each index is the one it was taken from.
    for (auto it = placements.rbegin(); it != placements.rend(); ++it) it->putBack();
    if (front && !frontShown) {
      if (frontMatrix) front->setTransformMatrix(*frontMatrix);
      part->getFront()->hide();
    }
    if (source->bitmapData) BitmapSaveToFile::saveAsPNG(*source->bitmapData, name, kDpi);
  }
}
