/*
 * Draws named clips into pictures sized for the device, and builds the game's containers and
 * buttons from them. The constructor snaps the device's ratio to a table and fixes the used
 * resolution, from which the batches derive their boxes. The batches fill the picture members
 * through createSource or by cloning, and batch 1_1 works on the result of 1_0, so their order
 * matters. registerWithStore hands them to the store as separate jobs. The build functions then
 * wrap the finished pictures, with buttons working on clones so that their state filters leave the
 * stored pictures alone.
 */
#include "game/Assets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/AF.h"
#include "app/Global.h"
#include "app/Main.h"
#include "build_config.h"
#include "codec/value.h"
#include "graphics/InvalidBitmapData.h"
#include "runtime/clock.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/registry.h"
#include "runtime/display/text_field.h"
#include "runtime/memory.h"
#include "runtime/numbers.h"
#include "runtime/trace.h"
#include "store/GameSaveFile.h"

namespace {

// Marks a clip whose bevels were turned, so that a clip drawn again is not
// turned back.
constexpr const char* kBevelsTurned = "bevelsTurned";
constexpr const char* kDontScale = "dontScale_until_x2";

// The glow of the pressed store and corner buttons.
rt::GlowFilter pressGlow(int quality) {
  // The callers differ in quality alone: 1 for the ad buttons, 3 for the corner buttons.
  rt::GlowFilter glow;
  glow.color = 0xFFEED9;
  glow.alpha = 1;
  glow.blurX = 0;
  glow.blurY = 0;
  glow.strength = 4;
  glow.quality = quality;
  return glow;
}

// Blur sizes and distances are pixels of the drawing: they grow with the art.
rt::Filter multiplied(rt::Filter filter, double coeff) {
  // The lambda is compiled once per filter type, so the compile-time tests decide which fields are
  // touched. A colour matrix passes unchanged, while shadows and bevels also have their distance
  // scaled. With coeff 1.5 a blur of 4 becomes 6.
  std::visit(
      [coeff](auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (!std::is_same_v<F, rt::ColorMatrixFilter>) {
          f.blurX *= coeff;
          f.blurY *= coeff;
        }
        if constexpr (std::is_same_v<F, rt::DropShadowFilter> || std::is_same_v<F, rt::BevelFilter>) {
          f.distance *= coeff;
        }
      },
      filter);
  return filter;
}

// The filters of one node, kept to be put back after a drawing.
class FilterSave {
 public:
  // The copy is taken here, so a save has to be made before the filters change. The node is held
  // by a plain pointer and must outlive the save.
  explicit FilterSave(rt::DisplayObject& obj_) : obj(&obj_), savedFilters(cloneFilters(obj_.filters())) {}

  void multiply(double coeff) {
    rt::FilterList changed = cloneFilters(obj->filters());
    for (auto& filter : changed) filter = multiplied(filter, coeff);
    obj->setFilters(std::move(changed));
  }
  void restore() { obj->setFilters(savedFilters); }

 private:
  // Filters are values: a copy of the list is a copy of each filter.
  static rt::FilterList cloneFilters(const rt::FilterList& filters) { return filters; }

  rt::DisplayObject* obj;
  rt::FilterList savedFilters;
};

// Children before their parent, in index order.
void scaleFilters(std::vector<FilterSave>& saves, rt::DisplayObject& node, double coeff) {
  if (auto* box = dynamic_cast<rt::DisplayObjectContainer*>(&node)) {
    for (const auto& child : box->children()) scaleFilters(saves, *child, coeff);
  }
  // Tested after the children were visited: a container without filters of its own may still hold
  // nodes that have some.
  if (!node.hasFilters()) return;
  saves.emplace_back(node);
  saves.back().multiply(coeff);
}

// Nodes marked to keep their size below a doubling cancel the enlargement.
void unscaleExceptions(rt::DisplayObject& node, double coeff) {
  if (coeff >= 2) return;
  // At coeff 1.5 a marked node gets scale 0.667, which the clip's own 1.5 brings back to 1.
  if (node.hasMember(kDontScale)) node.setScale(1 / coeff);
  if (auto* box = dynamic_cast<rt::DisplayObjectContainer*>(&node)) {
    for (const auto& child : box->children()) unscaleExceptions(*child, coeff);
  }
}

// Runs one batch and traces how long it took.
template <class F>
void timedBatch(const char* name, F&& work) {
  const double start = rt::preciseMillisecondsSinceStart();
  {
    // The inner block ends this object together with the work, before the time is read and the
    // trace text is built. If work throws, no time is traced.
    const rt::MemoryOwner owner(name);
    work();
  }
  const double seconds = (rt::preciseMillisecondsSinceStart() - start) / 1000;
  rt::trace(std::string(name) + ": " + codec::numberToText(seconds) + "s");
}

std::shared_ptr<rt::DisplayObject> clipOf(const char* className) {
  return rt::Registry::global().create(className);
}

// A full-screen clip shown at the frame of the snapped ratio.
std::shared_ptr<rt::DisplayObject> clipAtFrame(const char* className, int32_t frame) {
  auto clip = clipOf(className);
  // A clip that is no MovieClip is returned as it is, and a missing one stays null, which
  // createSource answers with the placeholder.
  if (auto reel = std::dynamic_pointer_cast<rt::MovieClip>(clip)) reel->gotoAndStop(frame);
  return clip;
}

std::shared_ptr<rt::TextField> textOf(const std::shared_ptr<rt::DisplayObject>& clip) {
  auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(clip);
  // A null result means there is no text to set; the callers test for it and draw the clip
  // unchanged.
  if (!box) return nullptr;
  auto inside = box->childByName<rt::DisplayObjectContainer>("inside");
  return inside ? inside->childByName<rt::TextField>("textas") : nullptr;
}

std::string sizeText(const rt::Point& p) {
  return "(x=" + codec::numberToText(p.x) + ", y=" + codec::numberToText(p.y) + ")";
}

// A picture to change or copy when its batch had none to give.
const Assets::Picture& orPlaceholder(const Assets::Picture& picture) {
  return picture ? picture : InvalidBitmapData::source();
}

}  // namespace

// Returns the first ratio closer than ratioPrecission, or else the nearest one; of two equally
// near, the earlier stays. For an infinite or NaN ratio every comparison fails, so the result is
// index 0.
int32_t Assets::getRatioID(double r) {
  int32_t best = 0;
  double bestDistance = 10;
  for (int32_t i = 0; i < static_cast<int32_t>(ratios.size()); ++i) {
    const double d = std::abs(r - ratios[i]);
    if (d < ratioPrecission) return i;
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

Assets::Assets(int32_t deviceResolutionX_, int32_t deviceResolutionY_)
    : deviceResolutionX(deviceResolutionX_), deviceResolutionY(deviceResolutionY_) {
  // No height: an infinite ratio, or none at all without a width either.
  const double deviceRatio =
      deviceResolutionY != 0 ? static_cast<double>(deviceResolutionX) / deviceResolutionY
      : deviceResolutionX == 0 ? std::numeric_limits<double>::quiet_NaN()
                               : std::copysign(std::numeric_limits<double>::infinity(), deviceResolutionX);
  ratioID = getRatioID(deviceRatio);
  usedResolutionX = deviceResolutionX;
  // The width is kept and the height follows from the snapped ratio, rounded up: 1000 wide at a
  // ratio of 1.5 gives ceil(666.67) = 667.
  usedResolutionY = rt::toInt32(std::ceil(deviceResolutionX / ratios[ratioID]));
  backgroundRes = rt::Point(usedResolutionX, usedResolutionY);
  // Wider than the widest frame: the snapped height would run off the
  // screen, so the used box takes the device height at the widest ratio,
  // centred, and the backgrounds cover the whole width.
  const double widest = ratios.back();
  // Relies on the last table entry being the widest. If that were 2, a 2400 x 1000 device would
  // get a used box of 2000 x 1000 and a background of 2400 x 1000.
  if (deviceResolutionY > 0 && std::isfinite(deviceRatio) && deviceRatio > widest + ratioPrecission) {
    ratioID = static_cast<int32_t>(ratios.size()) - 1;
    usedResolutionY = deviceResolutionY;
    usedResolutionX = std::min(deviceResolutionX, rt::toInt32(std::ceil(deviceResolutionY * widest)));
    backgroundRes = rt::Point(deviceResolutionX, usedResolutionY);
  }
  // PhysicsGame derives its layout scale from these two values when it builds the game, so they
  // have to be set by then.
  Global::usedStageWidth = usedResolutionX;
  Global::usedStageHeight = usedResolutionY;
  scale = std::max(usedResolutionX / static_cast<double>(originalResolutionX),
                   usedResolutionY / static_cast<double>(originalResolutionY));
  // The reference keeps the original height and takes its width from the snapped ratio, so used
  // size over reference gives nearly the same factor on both axes.
  originalRes = rt::Point(originalResolutionY * ratios[ratioID], originalResolutionY);
  backgroundOriginalRes = originalRes;
  if (backgroundRes.x > usedResolutionX) {
    // Widens the reference by the background's own ratio, so the clip is not magnified just to
    // fill the extra width. With an original height of 640, a 2400 x 1000 background gives 640 *
    // 2400 / 1000 = 1536, and both 2400 / 1536 and 1000 / 640 are 1.5625.
    backgroundOriginalRes.x = originalResolutionY * backgroundRes.x / backgroundRes.y;
  }
  newRes = rt::Point(usedResolutionX, usedResolutionY);
  // Shares its index with ratios, so the two tables must stay in step. It is read after the
  // wide-screen case, which may have changed ratioID.
  frame = frames[ratioID];
  rt::trace("prepare assets:");
  rt::trace("deviceResolutionX = " + std::to_string(deviceResolutionX));
  rt::trace("deviceResolutionY = " + std::to_string(deviceResolutionY));
  rt::trace("usedResolutionX = " + std::to_string(usedResolutionX));
  rt::trace("usedResolutionY = " + std::to_string(usedResolutionY));
  rt::trace("ratios[" + std::to_string(ratioID) + "] = " + codec::numberToText(ratios[ratioID]));
  rt::trace("scale: " + codec::numberToText(scale));
}

void Assets::invertBevelFilters(rt::DisplayObject& displayObject) {
  if (auto* box = dynamic_cast<rt::DisplayObjectContainer*>(&displayObject)) {
    for (const auto& child : box->children()) invertBevelFilters(*child);
  }
  if (!displayObject.hasFilters()) return;
  rt::FilterList turned = displayObject.filters();
  for (auto& filter : turned) {
    // Half a turn puts light and shadow on opposite sides: 45 becomes -135. A second pass would
    // give -315, which is 45 again, hence the mark that createSource leaves on the clip.
    if (auto* bevel = std::get_if<rt::BevelFilter>(&filter)) bevel->angle -= 180;
  }
  displayObject.setFilters(std::move(turned));
}

// Draws a clip at the factor that takes the reference size to the target size. To enlarge, the
// clip itself is scaled before drawing, so detail is drawn at the final size; to reduce, the
// finished picture is scaled down. The clip's own position, scale and rotation are put back, which
// lets perLevel draw one clip many times. A missing clip or a zero size yields the shared
// placeholder, so a caller that changes the result must clone it first.
Assets::Picture Assets::createSource(const std::shared_ptr<rt::DisplayObject>& displayObject,
                                     std::optional<rt::Point> newRes_, std::optional<rt::Point> originalRes_,
                                     bool cutToNewRes, double extendBounds, bool transparent,
                                     bool useHigherScale) {
  if (!displayObject) {
    rt::trace("warning: no clip to draw, at Game.Assets");
    return InvalidBitmapData::source();
  }
  rt::DisplayObject& clip = *displayObject;
  if constexpr (CONFIG::android) {
    if (Main::add180ToBevelAngles && !clip.hasMember(kBevelsTurned)) {
      invertBevelFilters(clip);
      clip.addMember(kBevelsTurned);
    }
  }
  const double x = clip.x(), y = clip.y();
  const double keptScaleX = clip.scaleX(), keptScaleY = clip.scaleY(), keptRotation = clip.rotation();
  const int32_t bounds = rt::toInt32(extendBounds);
  // An absent size falls back to the clip's present one; with both absent the factor is 1.
  const rt::Point target = newRes_.value_or(rt::Point(clip.width(), clip.height()));
  const rt::Point reference = originalRes_.value_or(rt::Point(clip.width(), clip.height()));
  for (const rt::Point& size : {target, reference}) {
    // Checked before the divisions below; a zero target is refused too, as it would leave a
    // picture without width or height.
    if (size.x == 0 || size.y == 0) {
      rt::trace("warning: " + sizeText(size) + ", at Game.Assets");
      return InvalidBitmapData::source();
    }
  }

  const double sx = target.x / reference.x;
  const double sy = target.y / reference.y;
  // The smaller factor fits the whole clip inside the target, the larger one covers it. A 100 x
  // 100 clip for a 200 x 100 target gets 1 or 2.
  const double s = useHigherScale ? std::max(sx, sy) : std::min(sx, sy);
  Picture picture;
  if (s >= 1) {
    clip.setScale(s);
    unscaleExceptions(clip, s);
    std::vector<FilterSave> saves;
    scaleFilters(saves, clip, s);
    std::optional<rt::Rect> cut;
    if (cutToNewRes) {
      // The cut has the target's size and is centred on the clip's position. At x = 0 and a target
      // width of 961 it starts at ceil(-480.5) = -480 and is 961 wide.
      cut = rt::Rect(std::ceil(x - target.x / 2), std::ceil(y - target.y / 2), std::ceil(target.x),
                     std::ceil(target.y));
    }
    picture = BitmapDataSource::create(displayObject, transparent, bounds, bounds, cut);
    // Without this, a clip drawn again would scale filters that were already scaled: two drawings
    // at 1.5 would leave a blur 2.25 times its size.
    for (auto& save : saves) save.restore();
  } else {
    std::optional<rt::Rect> cut;
    if (cutToNewRes) {
      // Measured with the reference size, not the target, because this branch draws before it
      // scales. The filters are left alone here, since their effect shrinks with the pixels.
      cut = rt::Rect(std::ceil(x - reference.x / 2), std::ceil(y - reference.y / 2), std::ceil(reference.x),
                     std::ceil(reference.y));
    }
    picture = BitmapDataSource::create(displayObject, transparent, bounds, bounds, cut);
    picture->scale(s, s);
  }
  clip.setPosition(x, y);
  clip.setScaleX(keptScaleX);
  clip.setScaleY(keptScaleY);
  clip.setRotation(keptRotation);
  return picture;
}

int32_t Assets::margin(int32_t k) const { return rt::toInt32(k * getBoundScale()); }

// Fits a clip, measured at its own present size, into a box: transparent, uncut and with a margin
// of k times the bound scale. By default the whole clip stays inside the box; cover lets it
// overflow one side in order to fill the other.
Assets::Picture Assets::fitted(const std::shared_ptr<rt::DisplayObject>& clip, double boxWidth, double boxHeight,
                               int32_t k, bool cover) {
  return createSource(clip, rt::Point(boxWidth, boxHeight), std::nullopt, false, margin(k), true, cover);
}

// Makes one picture per level by changing the text of a single clip and drawing it again, so index
// 0 holds level 1. A clip without the text field is still drawn, with the same picture for each
// level. clipOut gives the caller the clip for further drawings.
std::vector<Assets::Picture> Assets::perLevel(const char* className, const char* prefix, double boxWidth,
                                              double boxHeight, int32_t k,
                                              std::shared_ptr<rt::DisplayObject>* clipOut) {
  auto clip = clipOf(className);
  auto text = textOf(clip);
  std::vector<Picture> pictures;
  // Guards the conversion: a negative level count cast to size_t would ask for an enormous
  // reservation.
  pictures.reserve(static_cast<size_t>(std::max(0, Global::totalLevels)));
  for (int32_t n = 1; n <= Global::totalLevels; ++n) {
    if (text) text->setText(prefix + std::to_string(n));
    pictures.push_back(fitted(clip, boxWidth, boxHeight, k));
    // One shows at a time, and seldom: the rest wait packed.
    if (pictures.back()->bitmapData) pictures.back()->bitmapData->pack();
  }
  if (clipOut) *clipOut = clip;
  return pictures;
}

void Assets::build_batch1_0() {
  timedBatch("build_batch1_0", [this] {
    startMenuBackground = createSource(clipAtFrame("MC_Background_Main", frame), backgroundRes,
                                       backgroundOriginalRes, true, 0, false, true);
    // Cloned now, while the picture is still plain: batch 1_1 recolours startMenuBackground and
    // draws the menu's front over it.
    gameplayBackground = startMenuBackground->getClone();
  });
}

void Assets::build_batch1_1() {
  timedBatch("build_batch1_1", [this] {
    // Recoloured in place: never the shared placeholder, which every
    // missing picture shows.
    if (!startMenuBackground || InvalidBitmapData::isPlaceholder(startMenuBackground.get()) ||
        InvalidBitmapData::isPlaceholderPixels(startMenuBackground->bitmapData)) {
      // orPlaceholder also covers a null picture, so this batch has something to recolour even
      // when 1_0 left nothing.
      startMenuBackground = orPlaceholder(startMenuBackground)->getClone();
    }
    // Comes before the front is drawn over, as the filter would otherwise change the front's
    // colours too.
    startMenuBackground->applyFilter(AF::getColorMatrixFilter(10, 0, 0, 155));
    Picture front = createSource(clipAtFrame("MC_Background_StartMenu", frame), backgroundRes,
                                 backgroundOriginalRes, true, 0, true, true);
    if (front->bitmapData) startMenuBackground->drawOver(*front->bitmapData);
  });
}

void Assets::build_batch2_0() {
  timedBatch("build_batch2_0", [this] {
    const double W = usedResolutionX, H = usedResolutionY;
    // The boxes are shares of the used resolution and the clips keep their proportions inside
    // them. At 960 x 640 this one is 192 x 160, and a corner button's is about 107 x 71.
    playButton = fitted(clipOf("BT_Play"), W / 5, H / 4, 20);
    // The game-end pop-up puts these beside its background, which takes up to
    // half the width: a fifth of it leaves them whole, with room, at every ratio.
    iosButton = fitted(clipOf("BT_IOS"), W / 5, H / 2, 10);
    androidButton = fitted(clipOf("BT_Android"), W / 5, H / 2, 10);
    muteSoundsButton = fitted(clipOf("BT_MuteSounds"), W / 9, H / 9, 10);
    muteMusicButton = fitted(clipOf("BT_MuteMusic"), W / 9, H / 9, 10);
    muteSoundsMutedButton = fitted(clipOf("BT_MuteSounds_Muted"), W / 9, H / 9, 10);
    muteMusicMutedButton = fitted(clipOf("BT_MuteMusic_Muted"), W / 9, H / 9, 10);
    pauseButton = fitted(clipOf("BT_Pause"), W / 9, H / 9, 10);
    resetButton = fitted(clipOf("BT_Reset"), W / 9, H / 9, 10);
  });
}

void Assets::build_batch3_0() {
  timedBatch("build_batch3_0", [this] {
    // The title's box is a share of the half-size box in which batch 3_1 fits the pop-up's
    // background: at 960 wide, 480 * 369 / 466 is about 380. Dividing by 2.0 keeps the arithmetic
    // in doubles.
    const double boxWidth = usedResolutionX / 2.0 * 369 / 466, boxHeight = usedResolutionY / 2.0 * 186 / 374;
    std::shared_ptr<rt::DisplayObject> clip;
    finishedLevelTexts = perLevel("MC_FinishedLevel", "Level ", boxWidth, boxHeight, 5, &clip);
    // The clip still carries the last level's text; it is replaced and drawn once more for the end
    // of the game, in the same box.
    if (auto text = textOf(clip)) text->setText("Game");
    finishedGameText = fitted(clip, boxWidth, boxHeight, 5);
  });
}

void Assets::build_batch3_1() {
  timedBatch("build_batch3_1", [this] {
    const double W = usedResolutionX, H = usedResolutionY;
    interLevelBackground = fitted(clipOf("MC_Background_InterLevel"), W / 2, H / 2, 20);
    gameEndBackground = interLevelBackground->getClone();
    const double boxWidth = W / 2 * 165 / 466, boxHeight = H / 2 * 117 / 374;
    nextButton = fitted(clipOf("BT_Next"), boxWidth, boxHeight, 20);
    restartButton = fitted(clipOf("BT_Restart"), boxWidth, boxHeight, 20);
    selectButton = fitted(clipOf("BT_Select"), boxWidth, boxHeight, 20);
    // Uses the picture made above, so interLevelBackground must be drawn before the button that
    // takes its width from it.
    const double panelWidth = interLevelBackground->bitmapData ? interLevelBackground->bitmapData->width() : 0;
    // With cover on and a height of 1, the width decides the factor for clips of ordinary shape. A
    // 300 x 100 clip and a 500 wide panel give 450 / 300 = 1.5 against 1 / 100, so 1.5 is used. A
    // panel without pixels gives width 0, and createSource answers with the placeholder.
    moreGamesButton = fitted(clipOf("BT_MoreGames"), rt::roundHalfUp(0.9 * panelWidth), 1, 10, true);
  });
}

void Assets::build_batch4_0() {
  timedBatch("build_batch4_0", [this] {
    // At a used resolution of 960 x 640 the box is 322 x 94; on other sizes it grows or shrinks
    // with each axis.
    currentLevelTexts = perLevel("MC_CurrentLevel", "Level ", usedResolutionX * 322.0 / 960,
                                 usedResolutionY * 94.0 / 640, 10);
  });
}

void Assets::build_batch5_0() {
  timedBatch("build_batch5_0", [this] {
    selectLevel = perLevel("BT_LevelSelect", "", 0.7 * usedResolutionX * 125 / 818,
                           0.75 * usedResolutionY * 107 / 575, 10);
  });
}

void Assets::build_batch5_1() {
  timedBatch("build_batch5_1", [this] {
    const double W = usedResolutionX, H = usedResolutionY;
    // The same box that batch 5_0 gives the level buttons, so the two formulas have to change
    // together. At 960 x 640 it is about 103 x 89; backToStartMenu shares the width but may be
    // about 173 high.
    const double buttonWidth = 0.7 * W * 125 / 818, buttonHeight = 0.75 * H * 107 / 575;
    levelSelectBackground = fitted(clipOf("MC_Background_LevelSelect"), 0.7 * W, 0.75 * H, 20);
    backButton = fitted(clipOf("BT_Back"), buttonWidth, buttonHeight, 20);
    selectLevelText = fitted(clipOf("MC_SelectLevelText"), W * 420 / 960, H * 94 / 640, 10);
    arrowNext = fitted(clipOf("BT_ArrowNext"), buttonWidth, buttonHeight, 20);
    arrowPrevious = fitted(clipOf("BT_ArrowPrevious"), buttonWidth, buttonHeight, 20);
    backToStartMenu = fitted(clipOf("BT_BackToStartMenu"), buttonWidth, 0.75 * H * 207 / 575, 20);
    lockedButton = fitted(clipOf("BT_Locked"), buttonWidth, buttonHeight, 10);
  });
}

// Pairs the name of each single picture with a pointer to its member, so that code can walk the
// pictures of an Assets object. The three per-level lists are not in it, and a new picture member
// has to be added by hand.
const std::vector<Assets::PictureField>& Assets::pictureFields() {
  static const std::vector<PictureField> fields = {
      {"startMenuBackground", &Assets::startMenuBackground},
      {"gameplayBackground", &Assets::gameplayBackground},
      {"interLevelBackground", &Assets::interLevelBackground},
      {"levelSelectBackground", &Assets::levelSelectBackground},
      {"gameEndBackground", &Assets::gameEndBackground},
      {"playButton", &Assets::playButton},
      {"iosButton", &Assets::iosButton},
      {"androidButton", &Assets::androidButton},
      {"muteSoundsButton", &Assets::muteSoundsButton},
      {"muteMusicButton", &Assets::muteMusicButton},
      {"muteSoundsMutedButton", &Assets::muteSoundsMutedButton},
      {"muteMusicMutedButton", &Assets::muteMusicMutedButton},
      {"pauseButton", &Assets::pauseButton},
      {"resetButton", &Assets::resetButton},
      {"nextButton", &Assets::nextButton},
      {"restartButton", &Assets::restartButton},
      {"selectButton", &Assets::selectButton},
      {"moreGamesButton", &Assets::moreGamesButton},
      {"backButton", &Assets::backButton},
      {"selectLevelText", &Assets::selectLevelText},
      {"arrowNext", &Assets::arrowNext},
      {"arrowPrevious", &Assets::arrowPrevious},
      {"backToStartMenu", &Assets::backToStartMenu},
      {"lockedButton", &Assets::lockedButton},
      {"finishedGameText", &Assets::finishedGameText},
  };
  return fields;
}

// --- factories ---------------------------------------------------------------

std::shared_ptr<BitmapContainer> Assets::container(const Picture& picture) {
  auto box = BitmapContainer::create(false, true);
  // Hands over the stored picture itself, where the button factories below make clones.
  box->setSource(picture);
  return box;
}

std::shared_ptr<BitmapContainer> Assets::title(const Picture& picture) {
  auto box = container(picture);
  // Titles take no part in pointer handling, neither themselves nor through their children.
  box->setMouseEnabled(false);
  box->setMouseChildren(false);
  return box;
}

// Makes the plain, hover and pressed states from one picture. Each state gets its own clone, since
// a filter set on a shared picture would also reach the other states and later buttons made from
// it.
std::shared_ptr<BitmapButton> Assets::createRegularButton(const Picture& picture) {
  const rt::MemoryOwner owner("button states");
  const Picture& from = orPlaceholder(picture);
  return BitmapButton::create(from->getClone(), from->getClone()->applyFilterWhenShown(AF::getColorMatrixFilter(10, 10, 0, 0)),
                              from->getClone()->applyFilterWhenShown(AF::getColorMatrixFilter(30, 15, 40, 0)));
}

std::shared_ptr<BitmapButton> Assets::createAdButton(const Picture& picture) {
  const rt::MemoryOwner owner("button states");
  const Picture& from = orPlaceholder(picture);
  // Hovering looks as on a regular button; the pressed state gets a glow in place of a colour
  // change.
  return BitmapButton::create(from->getClone(), from->getClone()->applyFilterWhenShown(AF::getColorMatrixFilter(10, 10, 0, 0)),
                              from->getClone()->applyFilterWhenShown(pressGlow(1)));
}

std::shared_ptr<BitmapButton> Assets::createCornerButton(const Picture& picture) {
  const rt::MemoryOwner owner("button states");
  const Picture& from = orPlaceholder(picture);
  Picture down = from->getClone()->applyFilterWhenShown(pressGlow(3));
  // Starts from down and not from the plain picture, so down has to be made first, although create
  // takes it last.
  Picture over = down->getClone()->applyFilterWhenShown(AF::getColorMatrixFilter(10, 10, 0, 0));
  return BitmapButton::create(from->getClone(), over, down);
}

namespace {
const Assets::Picture& entry(const std::vector<Assets::Picture>& list, int32_t i) {
  // Static because a reference to it is returned and must outlive the call. An index outside the
  // list yields this null picture: level buttons then show the placeholder, and titles pass the
  // null on to their container.
  static const Assets::Picture none;
  return i >= 0 && i < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(i)] : none;
}
}  // namespace

// Each of the build functions makes a new object per call, so one stored picture can serve several
// screens. They read the members as they stand, which means the batch that fills a picture has to
// run first.
std::shared_ptr<BitmapContainer> Assets::buildMainMenuBackground() const { return container(startMenuBackground); }
std::shared_ptr<BitmapContainer> Assets::buildGameplayBackground() const { return container(gameplayBackground); }
std::shared_ptr<BitmapContainer> Assets::buildInterLevelBackground() const { return container(interLevelBackground); }
std::shared_ptr<BitmapContainer> Assets::buildLevelSelectBackground() const {
  return container(levelSelectBackground);
}
std::shared_ptr<BitmapContainer> Assets::buildGameEndBackground() const { return container(gameEndBackground); }
std::shared_ptr<BitmapContainer> Assets::buildLevelSelectText() const { return container(selectLevelText); }
// The index counts from 0: entry 0 shows "Level 1". The same holds for the finished texts and the
// level buttons.
std::shared_ptr<BitmapContainer> Assets::buildCurrentLevelText(int32_t i) const {
  return title(entry(currentLevelTexts, i));
}
std::shared_ptr<BitmapContainer> Assets::buildLevelFinishedText(int32_t i) const {
  return title(entry(finishedLevelTexts, i));
}
std::shared_ptr<BitmapContainer> Assets::buildGameFinishedText() const { return title(finishedGameText); }

std::shared_ptr<BitmapButton> Assets::buildPlayButton() const { return createRegularButton(playButton); }
std::shared_ptr<BitmapButton> Assets::buildNextButton() const { return createRegularButton(nextButton); }
std::shared_ptr<BitmapButton> Assets::buildRestartButon() const { return createRegularButton(restartButton); }
std::shared_ptr<BitmapButton> Assets::buildSelectButton() const { return createRegularButton(selectButton); }
std::shared_ptr<BitmapButton> Assets::buildBackButton() const { return createRegularButton(backButton); }
std::shared_ptr<BitmapButton> Assets::buildArrowNextButton() const { return createRegularButton(arrowNext); }
std::shared_ptr<BitmapButton> Assets::buildArrowPreviousButton() const { return createRegularButton(arrowPrevious); }
std::shared_ptr<BitmapButton> Assets::buildBackToStartMenu() const { return createRegularButton(backToStartMenu); }
std::shared_ptr<BitmapButton> Assets::buildLevelSelectButton(int32_t i) const {
  return createRegularButton(entry(selectLevel, i));
}
std::shared_ptr<BitmapButton> Assets::buildIOSButton() const { return createAdButton(iosButton); }
std::shared_ptr<BitmapButton> Assets::buildAndroidButton() const { return createAdButton(androidButton); }
std::shared_ptr<BitmapButton> Assets::buildMuteSoundsButton() const { return createCornerButton(muteSoundsButton); }
std::shared_ptr<BitmapButton> Assets::buildMuteMusicButton() const { return createCornerButton(muteMusicButton); }
std::shared_ptr<BitmapButton> Assets::buildMuteSoundsMutedButton() const {
  return createCornerButton(muteSoundsMutedButton);
}
std::shared_ptr<BitmapButton> Assets::buildMuteMusicMutedButton() const {
  return createCornerButton(muteMusicMutedButton);
}
std::shared_ptr<BitmapButton> Assets::buildPauseButton() const { return createCornerButton(pauseButton); }
std::shared_ptr<BitmapButton> Assets::buildResetButton() const { return createCornerButton(resetButton); }
std::shared_ptr<BitmapButton> Assets::buildMoreGamesButton() const { return createCornerButton(moreGamesButton); }

void Assets::registerWithStore() {
  GameSaveFile::setAssetsFactory([](int32_t width, int32_t height) {
    // A new object for each request. Its constructor runs at once and sets the used stage size,
    // while the drawing waits until the jobs are run.
    auto assets = std::make_shared<Assets>(width, height);
    AssetsBuild build;
    build.assets = assets;
    const auto jobs = build.batches();
    // Jobs and batchOrder are paired by index, so both must list the batches in the same order,
    // and batchOrder needs at least as many entries. Each job holds a shared pointer to the
    // assets, which keeps them alive for as long as a job remains.
    for (size_t i = 0; i < jobs.size(); ++i) *jobs[i] = [assets, batch = batchOrder[i]] { (assets.get()->*batch)(); };
    return build;
  });
}
