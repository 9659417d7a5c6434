/*
 * Shows a loading bar, waits for both its animation and the download, then lays a play button over
 * it whose click creates Main as a child of this object. Progress reports move just the target;
 * the frame handler moves the shown share towards it and counts the wait frames down. When both
 * are done, finishLoad drops the loading listeners and puts up the button.
 */
#include "frame/Preloader.h"

#include <algorithm>

#include "app/AF.h"
#include "frame/StartupClasses.h"
#include "game/OsvarWrapper.h"
#include "runtime/display/registry.h"
#include "runtime/display/stage.h"
#include "runtime/error.h"
#include "runtime/trace.h"

std::shared_ptr<Preloader> Preloader::create(std::shared_ptr<DocumentLoad> document,
                                             rt::DisplayObjectContainer* parent) {
  auto preloader = std::make_shared<Preloader>(std::move(document));
  // Added before start, which sets the scale mode on the stage and takes the screen size from it;
  // without a stage, 640 x 480 is assumed.
  if (parent) parent->addChild(preloader);
  preloader->start();
  return preloader;
}

Preloader::Preloader(std::shared_ptr<DocumentLoad> document_) : document(std::move(document_)) {
  if (!document) throw rt::Error("the loading screen needs the program's download");
}

Preloader::~Preloader() = default;

void Preloader::start() {
  if (rt::Stage* s = stage()) {
    s->setScaleMode(rt::StageScaleMode::NoScale);
    s->setAlign(rt::StageAlign::TopLeft);
  }
  frameListener = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event& e) { update(e); });
  progressListener = document->on<ProgressEvent>(ProgressEvent::PROGRESS, [this](ProgressEvent& e) { progress(e); });
  errorListener = document->on<IOErrorEvent>(IOErrorEvent::IO_ERROR, [this](IOErrorEvent& e) { ioError(e); });
  shownListener = document->on<LoadingShownEvent>(LoadingShownEvent::LOADING_SHOWN,
                                                  [this](LoadingShownEvent& e) { shownByPage(e); });
  showPreloader();
}

void Preloader::showPreloader() {
  preloader = createStartupArt<rt::DisplayObjectContainer>("MC_Preloader");
  preloaderBar = preloader->getChildByName("bar");
  if (!preloaderBar) throw rt::Error("the art MC_Preloader has no bar");
  // The clip is drawn for a 960 x 640 screen and shown on a 640 x 480 one.
  rt::Stage* s = stage();
  const double width = s ? s->stageWidth() : 640, height = s ? s->stageHeight() : 480;
  preloader->setPosition(width / 2, height / 2);
  // The factor is 1 / 1.5 = 0.667, so 960 x 640 becomes 640 x 426.7 and the full width fits.
  preloader->setScale(1 / (960.0 / 640));
  preloaderBar->setScaleX(0);
  preloaderCurrent = 0;
  preloaderTarget = 0;
  addChild(preloader);
  OsvarWrapper::init(s);
}

void Preloader::progress(ProgressEvent& e) {
  // A report without a total says nothing about the share.
  if (e.bytesTotal == 0) return;
  // The casts keep the fraction: 300 of 1200 bytes gives 0.25, where whole-number division would
  // give 0.
  preloaderTarget = static_cast<double>(e.bytesLoaded) / static_cast<double>(e.bytesTotal);
}

void Preloader::ioError(IOErrorEvent& e) { rt::trace(e.text); }

void Preloader::shownByPage(LoadingShownEvent& e) {
  // The page drew this screen while the program downloaded: the bar goes on
  // from where the page left it, and the page's frames at the target count.
  shownListener.remove();
  // Written as a negation so that NaN is turned away too: it fails every comparison, and a test
  // for share < 0 would let it through.
  if (!(e.share >= 0)) return;
  preloaderCurrent = std::min(e.share, 1.0);
  // Without this the next update would pull the bar back to a lower target.
  preloaderTarget = std::max(preloaderTarget, preloaderCurrent);
  preloaderWaitFrames -= std::max(0, e.framesAtTarget);
  preloaderBar->setScaleX(preloaderCurrent);
}

void Preloader::update(rt::Event&) {
  preloaderCurrent += preloaderSpeed;
  // Frames at the target count even when the target is still below 1. With the target at 1 from
  // the start, the bar arrives on frame 100 and the 45th counted frame is number 144.
  if (preloaderCurrent >= preloaderTarget) {
    preloaderCurrent = preloaderTarget;
    --preloaderWaitFrames;
    // The count may run below zero while the document is incomplete; the button then comes on the
    // first frame at the target after completion.
    if (preloaderWaitFrames <= 0 && document->isComplete()) finishLoad();
  }
  preloaderBar->setScaleX(std::min(preloaderCurrent, 1.0));
}

void Preloader::finishLoad() {
  // Taken off first so that no later frame calls finishLoad again and makes a second button.
  frameListener.remove();
  progressListener.remove();
  errorListener.remove();
  shownListener.remove();
  playbt = createStartupArt<rt::Sprite>("BT_Next");
  rt::Stage* s = stage();
  const double width = s ? s->stageWidth() : 640, height = s ? s->stageHeight() : 480;
  playbt->setPosition(width / 2, height / 2);
  playbt->setScale(0.75);
  playbt->setButtonMode(true);
  playbt->setUseHandCursor(true);
  addChild(playbt);
  clickListener = playbt->on<rt::MouseEvent>(rt::MouseEvent::CLICK, [this](rt::MouseEvent& e) { startup(e); });
  overListener =
      playbt->on<rt::MouseEvent>(rt::MouseEvent::MOUSE_OVER, [this](rt::MouseEvent& e) { mouseOverEffect(e); });
  outListener =
      playbt->on<rt::MouseEvent>(rt::MouseEvent::MOUSE_OUT, [this](rt::MouseEvent& e) { mouseOverEffect(e); });
}

void Preloader::mouseOverEffect(rt::MouseEvent& e) {
  if (e.type() == rt::MouseEvent::MOUSE_OVER)
    playbt->setFilters({AF::getColorMatrixFilter(10, 10, 0, 0)});
  else
    playbt->setFilters({});
}

void Preloader::startup(rt::MouseEvent&) {
  if (started) return;
  // Set before Main is created, so a further click cannot create another one, even when creation
  // fails.
  started = true;
  preloader->removeFromParent();
  playbt->removeFromParent();
  clickListener.remove();
  auto main = rt::Registry::global().create("Main");
  if (!main) {
    rt::trace("error: no class Main at Preloader");
    return;
  }
  addChild(main);
}
