// The web edition from its first frame: the loading bar, the play button,
// the click that starts Main, the loading through the store and the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#include "app/AF.h"
#include "frame/DebugFPS.h"
#include "frame/Preloader.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneMenu.h"
#include "game/puzzle/MorvaneWorld.h"
#include "runtime/clock.h"
#include "runtime/frame_tasks.h"
#include "runtime/trace.h"
#include "game/sound/EmbedSounds.h"
#include "game/sound/TrackPlayer.h"
#include "game/sound_tap.h"
#include "scenario.h"
#include "store/GameSaveFile.h"
#include "store/StartPoses.h"
#include "world/PhysicsWorld.h"

namespace {

double bar(const Scenario& s) { return s.client->preloader()->preloaderBar->scaleX(); }
bool buttonShown(const Scenario& s) { return s.client->preloader()->isPlayButtonShown(); }

// The page draws the loading screen until the program runs and hands over
// its bar and its count of frames: both must count frames at one rate, or
// the bar changes speed where the program takes over.
TEST(WebStartup, ThePageAndTheProgramCountLoadingFramesAtOneRate) {
  std::ifstream page(MORVANIS_GOLDEN_DIR "/../../web/index.html");
  ASSERT_TRUE(page);
  // The whole page goes into a named string because the match m below holds iterators into it, so
  // the text has to outlive m.
  const std::string text{std::istreambuf_iterator<char>(page), {}};
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(var FRAME_MS = 1000 / (\d+);)")));
  EXPECT_EQ(std::stod(m[1]), Preloader::kFrameRate);
  Scenario s;
  EXPECT_EQ(s.client->stage()->frameRate(), Preloader::kFrameRate);
}

// Traces the loading screen with a download that is complete from the start. The bar gains 0.01 a
// frame and is full in frame 100. The button needs 45 frames with the bar at its target, and frame
// 100 is the first of them, so the last is 100 + 44 = 144.
TEST(WebStartup, ACompleteDownloadFillsTheBarInFrame100AndShowsThePlayButtonInFrame144) {
  Scenario s;
  auto preloader = s.client->preloader();
  ASSERT_TRUE(preloader);
  EXPECT_EQ(preloader->preloader->x(), 320);
  EXPECT_EQ(preloader->preloader->y(), 240);
  EXPECT_DOUBLE_EQ(preloader->preloader->scaleX(), 2.0 / 3);
  EXPECT_EQ(bar(s), 0);
  s.stepTo(1);
  EXPECT_DOUBLE_EQ(bar(s), 0.01);
  s.stepTo(99);
  EXPECT_LT(bar(s), 1);
  s.stepTo(100);
  EXPECT_EQ(bar(s), 1);
  s.stepTo(143);
  EXPECT_FALSE(buttonShown(s));
  s.stepTo(144);
  ASSERT_TRUE(buttonShown(s));
  EXPECT_EQ(preloader->playbt->x(), 320);
  EXPECT_EQ(preloader->playbt->y(), 240);
  EXPECT_EQ(preloader->playbt->scaleX(), 0.75);
  EXPECT_TRUE(preloader->playbt->buttonMode());
  // Nothing starts without the click.
  s.stepTo(300);
  EXPECT_FALSE(s.main());
  EXPECT_EQ(bar(s), 1);
}

// Half the download is reported, so the bar stops at 0.5 in frame 50 and the frames from there on
// count as frames at the target. Completion before frame 80 leaves 30 counted (50 to 79): the bar
// is full in frame 129, the 31st, and the 45th is frame 143, 14 later. Completion before frame 300
// finds 250 counted, so the button comes together with the full bar.
TEST(WebStartup, TheBarFollowsThePageAndThePlayButtonWaitsForTheWholeDownload) {
  // Frames at the target count in all, whether or not they follow one
  // another: 30 frames at half way leave 15 for the full bar, and a long
  // wait leaves none.
  struct Case {
    int completeBeforeFrame;
    int framesFromFullBarToButton;
  };
  for (const Case& c : {Case{80, 14}, Case{300, 0}}) {
    SCOPED_TRACE(c.completeBeforeFrame);
    Scenario s({.download = GameClient::Download::reportedByPage});
    rt::SdlBackend::postDownloadProgress(512, 1024);
    s.stepTo(c.completeBeforeFrame - 1);
    EXPECT_EQ(bar(s), 0.5);
    EXPECT_FALSE(buttonShown(s));
    rt::SdlBackend::postData(builtInPackage());
    // The limit of 1000 frames turns a bar that does not fill into a failed check instead of an
    // endless loop.
    while (bar(s) < 1 && s.frame() < 1000) {
      EXPECT_FALSE(buttonShown(s));
      s.step();
    }
    const int full = s.frame();
    s.stepTo(full + c.framesFromFullBarToButton - 1);
    if (c.framesFromFullBarToButton > 0) {
      EXPECT_FALSE(buttonShown(s)) << s.frame();
    }
    s.stepTo(full + c.framesFromFullBarToButton);
    EXPECT_TRUE(buttonShown(s)) << s.frame();
  }
}

TEST(WebStartup, TheBarGoesOnFromWhereThePagesLoadingPictureLeftIt) {
  // The page drew the screen while the program downloaded: its bar's share
  // and the frames it counted at the target carry over, so the bar neither
  // jumps back nor waits its 45 frames a second time.
  struct Case {
    double shown;
    int framesAtTarget;
    int framesToButton;  // after the whole download, which comes at once
  };
  // In the first case the bar needs 60 frames from 0.4 to 1; frame 60 is the 11th at the target
  // and the 45th comes 34 frames later, in frame 94. With 30 frames carried over, 15 are left.
  // With 80 the wait is already over and the button shows in frame 1.
  for (const Case& c : {Case{0.4, 10, 60 + 34}, Case{1.0, 30, 15}, Case{1.0, 80, 1}}) {
    SCOPED_TRACE(c.framesAtTarget);
    Scenario s({.download = GameClient::Download::reportedByPage});
    rt::SdlBackend::postLoadingShown(c.shown, c.framesAtTarget);
    rt::SdlBackend::postDownloadProgress(1024, 1024);
    rt::SdlBackend::postData(builtInPackage());
    s.step();
    EXPECT_DOUBLE_EQ(bar(s), std::min(1.0, c.shown + 0.01));
    s.stepTo(c.framesToButton - 1);
    if (c.framesToButton > 1) {
      EXPECT_FALSE(buttonShown(s));
    }
    s.stepTo(c.framesToButton);
    EXPECT_TRUE(buttonShown(s));
  }
}

TEST(WebStartup, ADownloadErrorIsTracedAndTheScreenGoesOnWaiting) {
  Scenario s({.download = GameClient::Download::reportedByPage});
  rt::TraceCapture trace;
  s.client->document()->reportError("cannot load the data package: HTTP 503");
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"cannot load the data package: HTTP 503"});
  s.stepTo(200);
  EXPECT_FALSE(buttonShown(s));
  s.client->document()->reportComplete(10);
  // An earlier error does not rule out a later completion. A bar that starts from empty takes
  // frames 201 to 300 to fill, so the button can be up at 300 only if the frames spent waiting
  // count towards its 45.
  s.stepTo(300);
  EXPECT_TRUE(buttonShown(s));
}

// With dataInPackage the tables of built-in files stay empty until the package arrives; the test
// follows the data from there through the play click and the loading to the finished game.
TEST(WebStartup, TheBrowsersGameReadsItsDataFromThePackageOnceItIsWhole) {
  Scenario s({.download = GameClient::Download::reportedByPage, .dataInPackage = true});
  const codec::Bytes package = builtInPackage();
  const std::uint64_t size = package.size();
  for (std::uint64_t piece = 1; piece <= 3; ++piece) {
    rt::SdlBackend::postDownloadProgress(size * piece / 4, size);
    // A quarter of the bar is about 25 steps of 0.01, so 40 frames carry it to the reported share
    // and let it rest there.
    s.step(40);
    // The integer division has to come first, as in the posted value: size * piece / 4 drops any
    // remainder, and only the same whole number of bytes gives the same share.
    EXPECT_DOUBLE_EQ(bar(s), static_cast<double>(size * piece / 4) / static_cast<double>(size)) << piece;
    EXPECT_FALSE(buttonShown(s)) << piece;
  }
  EXPECT_TRUE(EmbedFiles::table().getMemberNames().empty());
  rt::SdlBackend::postDownloadProgress(size, size);
  rt::SdlBackend::postData(package);
  s.step();
  EXPECT_EQ(EmbedFiles::table().getMemberNames().size(), 66u);
  EXPECT_EQ(EmbedLevelCompletionData::table().getMemberNames().size(), 64u);
  while (!buttonShown(s) && s.frame() < 400) s.step();
  ASSERT_TRUE(buttonShown(s));
  EXPECT_EQ(bar(s), 1);

  rt::TraceCapture trace;
  s.click(320, 240);
  while ((!s.game() || !s.game()->isInitialized()) && s.frame() < 600) s.step();
  ASSERT_TRUE(s.game() && s.game()->isInitialized());
  // rfind with position 0 matches only at the start of the line, so a line that has the words
  // further on does not count as an error.
  for (const auto& line : trace.lines()) EXPECT_NE(line.rfind("error: ", 0), 0u) << line;
  EXPECT_TRUE(s.game()->ZM->getMorvaneMenu()->isStartMenuShown());
  auto store = s.game()->getGameSaveFile();
  for (int slot : {0, 63}) EXPECT_TRUE(store->getLevelPartList(slot)->getRoot().get("partList").isList()) << slot;
  EXPECT_EQ(store->getMaterialList()->getMaterialCount(), 2);
  auto world = s.game()->ZM->getMorvaneWord();
  ASSERT_EQ(world->getStartPoseCount(), 64);
  for (int slot : {0, 63}) EXPECT_TRUE(hasStartPoses(*world->getStartPoses(slot))) << slot;
}

TEST(WebStartup, AFailedOrDamagedDownloadIsTracedAndTheScreenGoesOnWaiting) {
  const codec::Bytes whole = builtInPackage();
  struct Case {
    const char* what;
    std::function<void()> deliver;
    std::string trace;
  };
  // The packages fail at different checks. The shortened one fails on its length; the altered one
  // has a single bit flipped, keeps its length and fails on the checksum; those built without a
  // named file get past both and fail on what they contain.
  const Case cases[] = {
      {"the page could not fetch it",
       [] { rt::SdlBackend::postDownloadFailure("cannot load morvanis.data: HTTP 404"); },
       "error: cannot load morvanis.data: HTTP 404"},
      {"cut short",
       [&] { rt::SdlBackend::postData(codec::Bytes(whole.begin(), whole.end() - 100)); },
       "error: data package: truncated: " + std::to_string(whole.size() - 100) + " of " +
           std::to_string(whole.size()) + " bytes"},
      {"a byte changed",
       [&] {
         codec::Bytes damaged = whole;
         damaged[damaged.size() / 2] ^= 1;
         rt::SdlBackend::postData(std::move(damaged));
       },
       "error: data package: damaged (checksum mismatch)"},
      {"a file missing",
       [] { rt::SdlBackend::postData(builtInPackage({"Level63Init.sol"})); },
       "error: data package: Level63Init.sol is missing"},
      {"a sound missing",
       [] { rt::SdlBackend::postData(builtInPackage({"Sound_Snap2.ogg"})); },
       "error: data package: Sound_Snap2.ogg is missing"},
      {"a font missing",
       [] { rt::SdlBackend::postData(builtInPackage({"Comfortaa-Bold.ttf"})); },
       "error: data package: no Comfortaa-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s({.download = GameClient::Download::reportedByPage, .dataInPackage = true});
    rt::TraceCapture trace;
    // All bytes are reported as received, so the bar and the wait can finish and the package
    // itself is the one thing the button still lacks.
    rt::SdlBackend::postDownloadProgress(whole.size(), whole.size());
    c.deliver();
    s.stepTo(300);
    EXPECT_EQ(trace.lines(), std::vector<std::string>{c.trace});
    EXPECT_FALSE(buttonShown(s));
    // A package is taken whole or not at all: one that lacks a single file must not leave the
    // others in the tables.
    EXPECT_TRUE(EmbedFiles::table().getMemberNames().empty());
    EXPECT_TRUE(EmbedLevelCompletionData::table().getMemberNames().empty());
    // The screen still takes a whole package.
    rt::SdlBackend::postData(whole);
    // The bar was full and the 45 frames were over long before frame 300, so two frames are enough
    // for the button once a good package is in.
    s.step(2);
    EXPECT_TRUE(buttonShown(s));
  }
}

TEST(WebStartup, HoveringThePlayButtonBrightensItAndLeavingRemovesEveryFilter) {
  Scenario s;
  s.stepTo(144);
  auto button = s.client->preloader()->playbt;
  s.move(320, 240);
  s.step();
  ASSERT_EQ(button->filters().size(), 1u);
  EXPECT_EQ(std::get<rt::ColorMatrixFilter>(button->filters()[0]), AF::getColorMatrixFilter(10, 10, 0, 0));
  s.move(20, 20);
  s.step();
  EXPECT_TRUE(button->filters().empty());
}

// Follows one click through the whole start. Frame 145 brings Main and the first loading poll,
// frame 146 the second poll, frame 147 the third, which builds the game; the checks between the
// steps depend on this order.
TEST(WebStartup, ThePlayClickStartsMainWhichLoadsThroughTheStoreIntoTheMainMenu) {
  Scenario s;
  s.stepTo(144);
  rt::TraceCapture trace;
  s.click(320, 240);
  s.step();  // frame 145: the click, then the first loading poll
  auto preloader = s.client->preloader();
  auto main = s.main();
  ASSERT_TRUE(main);
  EXPECT_EQ(preloader->numChildren(), 1);
  EXPECT_EQ(Global::root, main);
  ASSERT_TRUE(s.game());
  EXPECT_EQ(s.client->stage()->frameRate(), 60);
  EXPECT_EQ(Global::stageWidth, 640);
  EXPECT_EQ(Global::stageHeight, 480);
  EXPECT_EQ(Global::fingerRadius, std::max(5.0, 96 / 2.54 / 2));
  EXPECT_EQ(TallyoWrapper::trackerIds(), std::vector<std::string>{TallyoWrapper::settings.kelmoWebPropertyId});
  EXPECT_EQ(PortalNetworkClient::initCount(), 1);
  EXPECT_EQ(PortalNetworkClient::getTitle(), "Morvanis");
  // Once on the loading screen, once more when Main starts.
  EXPECT_EQ(OsvarWrapper::initCount(), 2);

  const auto startup = linesFrom(trace.lines(), "Start: Morvanis (");
  ASSERT_GE(startup.size(), 20u);
  EXPECT_EQ(startup[14], "CONFIG::android, false");
  EXPECT_EQ(startup[17], "CONFIG::preloader, true");
  EXPECT_EQ(startup[19], "");

  // The bar lags one poll behind the work: all 12 picture jobs ran in the
  // first poll, all 66 data loads in the second, the third finds both
  // queues empty and the game is built in that frame.
  EXPECT_EQ(s.loadingBar(), 0);
  EXPECT_FALSE(s.game()->isInitialized());
  s.step();
  // 12 finished jobs of 12 + 66 = 78, a bar of about 0.154. The 66 loads of this poll are not seen
  // in the bar, because the next poll builds the game and removes it.
  EXPECT_DOUBLE_EQ(s.loadingBar(), 12.0 / 78);
  EXPECT_FALSE(s.game()->isInitialized());
  s.step();
  PhysicsGame& game = *s.game();
  ASSERT_TRUE(game.isInitialized());
  EXPECT_EQ(std::count(trace.lines().begin(), trace.lines().end(), "Asset Count: 6 (0.42MB)"), 1);

  // The bar and its background are gone; the stack stands on the root.
  ASSERT_EQ(main->numChildren(), 1);
  EXPECT_EQ(main->getChildAt(0), game.getGameContainer());
  const std::vector<std::shared_ptr<rt::DisplayObject>> stack = {
      game.getMenuContainerUnder(), game.getPhysicsContainer(), game.getMenuContainerOver(),
      game.getDynamicMenuContainer(), game.getOsvarContainer()};
  EXPECT_EQ(game.getGameContainer()->children(), stack);
  EXPECT_FALSE(game.getMenuContainerUnder()->mouseEnabled());
  EXPECT_FALSE(game.getMenuContainerOver()->mouseEnabled());
  EXPECT_EQ(game.getOsvarContainer()->numChildren(), 0);
  EXPECT_EQ(game.getDynamicMenuContainer()->numChildren(), 0);
  EXPECT_EQ(Global::gameContainer, game.getGameContainer());
  EXPECT_EQ(Global::dynamicMenuContainer, game.getDynamicMenuContainer());

  EXPECT_EQ(game.getLayoutScale(), 1);
  ASSERT_TRUE(game.PC && game.ZM);
  EXPECT_EQ(game.PC->container, game.getPhysicsContainer());
  EXPECT_EQ(game.ZM->PC, game.PC);
  EXPECT_TRUE(game.ZM->isRunning());
  EXPECT_TRUE(game.ZM->getMorvaneMenu()->isStartMenuShown());
  EXPECT_TRUE(MorvaneSounds::isMusicAudible());

  // Every built-in file came through the store; the puzzle's start poses too.
  auto store = game.getGameSaveFile();
  for (int slot : {0, 63}) EXPECT_TRUE(store->getLevelPartList(slot)->getRoot().get("partList").isList()) << slot;
  EXPECT_TRUE(store->getWorldPartList(0)->getRoot().get("partList").isList());
  auto materials = store->getMaterialList();
  ASSERT_EQ(materials->getMaterialCount(), 2);
  EXPECT_EQ(materials->getMaterialNameByIndex(0), "MorvanePart1");
  EXPECT_EQ(materials->getMaterialNameByIndex(1), "MorvanePart1_Snap");
  auto world = game.ZM->getMorvaneWord();
  ASSERT_EQ(world->getStartPoseCount(), 64);
  for (int slot : {0, 63}) EXPECT_TRUE(hasStartPoses(*world->getStartPoses(slot))) << slot;

  // The controller's first step is in the next frame.
  EXPECT_EQ(game.ZM->getUpdateCount(), 0);
  // One update per frame: three steps give three updates, and none are made up for the frames
  // spent loading.
  s.step(3);
  EXPECT_EQ(game.ZM->getUpdateCount(), 3);
}

TEST(WebStartup, EachLoadingPollReportsTheJobsFinishedBeforeIt) {
  Scenario s;
  s.stepTo(144);
  s.click(320, 240);
  // A clock that moves 31 ms at every reading: one job per slice.
  double now = 0;
  rt::setTimeSource([&now] { return now += 31; });
  std::vector<double> bars;
  while (!s.game() || !s.game()->isInitialized()) {
    s.step();
    ASSERT_LT(s.frame(), 400);
    if (!s.game()->isInitialized()) bars.push_back(s.loadingBar());
  }
  ASSERT_EQ(bars.size(), 78u);
  // With one job per poll the bar shows 0 in the first poll and 77 / 78 in the last one recorded.
  // The step after that ends with the game built and adds no entry, so a full bar is not among the
  // values.
  for (int i = 0; i < 78; ++i) EXPECT_DOUBLE_EQ(bars[i], i / 78.0) << "poll " << i;
  rt::setTimeSource({});
}

TEST(WebStartup, FocusLossDoesNotPauseTheWebEdition) {
  Scenario s;
  s.stepTo(144);
  s.click(320, 240);
  s.stepTo(150);
  auto& game = *s.game();
  ASSERT_TRUE(game.isInitialized());
  const int before = game.ZM->getUpdateCount();
  s.focus(false);
  s.step(5);
  EXPECT_FALSE(game.gameDeactivated);
  EXPECT_FALSE(game.ZM->isPaused());
  // The exact count shows more than the flags do: a pause of even one frame among the five would
  // make it fall short.
  EXPECT_EQ(game.ZM->getUpdateCount(), before + 5);
  EXPECT_FALSE(MorvaneSounds::musicPaused);
}

TEST(WebStartup, TheMusicPlaysOnThroughEveryFocusChangeFrameByFrame) {
  WithoutRamps exact;  // each frame's first sample read back as the track's
  Scenario s;
  s.stepTo(144);
  s.click(320, 240);
  s.stepTo(150);
  ASSERT_TRUE(s.game()->isInitialized());
  SoundTap tap;
  const auto music = channelOf(*EmbedSounds::Music_Lax().create());
  const auto& channel = MorvaneSounds::getMusicPlayer().getTrack("lax")->getChannel();
  for (bool gained : {false, true, false}) {
    s.focus(gained);
    for (int frame = 0; frame < 10; ++frame) {
      s.step();
      ASSERT_TRUE(channel && channel->playing()) << gained << " frame " << frame;
      // The position is read before rendering, which moves it on. It is in milliseconds and the
      // track has 44.1 samples in each, so 1000 ms is sample 44100; lround takes away the rounding
      // error of the conversion.
      const size_t from = static_cast<size_t>(std::lround(channel->positionMs() * 44.1));
      const size_t at = tap.render(SoundTap::kFrameSamples);
      EXPECT_NEAR(tap.left[at], 0.2f * music[from], 1e-6) << gained << " frame " << frame;
      // A track sample of 0 would match a silent output as well, so the whole frame must also have
      // some level.
      EXPECT_GT(rms(tap.leftFrom(at, SoundTap::kFrameSamples)), 0) << gained << " frame " << frame;
    }
  }
}

TEST(WebStartup, WorkFinishedBetweenFramesReportsBeforeTheFramesHandlers) {
  Scenario s;
  s.step(1);
  std::vector<std::string> order;
  auto listener = s.client->stage()->addEventListener(
      rt::Event::ENTER_FRAME, [&](rt::Event&) { order.push_back("frame"); });
  // The listener was added before this task is posted and still runs after it, so the order does
  // not come from who registered first: tasks that wait at the start of a frame are run ahead of
  // its handlers.
  rt::postToFrameLoop([&] { order.push_back("task"); });
  s.step(1);
  EXPECT_EQ(order, (std::vector<std::string>{"task", "frame"}));
}

// Main's start screens that nothing shows, run on a Main of their own that
// has not started the game.
std::shared_ptr<Main> idleMainOnStage(Scenario& s) {
  auto main = std::make_shared<Main>();
  s.client->stage()->addChild(main);
  return main;
}

TEST(WebStartup, TheIntroClipStartsTheGameFourFramesBeforeItsEnd) {
  Scenario s({.width = 800, .height = 600});
  Global::stageWidth = 800;
  Global::stageHeight = 600;
  auto main = idleMainOnStage(s);
  // The stage size is set before showIntro, since the layout depends on it: 800 / 640 = 600 / 480
  // = 1.25 is the second factor of the scale below, and the cover has to fill the 800 by 600.
  main->showIntro();
  auto intro = main->intro;
  auto cover = main->introClick;
  ASSERT_TRUE(intro && cover);
  EXPECT_EQ(intro->totalFrames(), 30);
  EXPECT_TRUE(intro->isPlaying());
  EXPECT_EQ(intro->x(), 425);
  EXPECT_EQ(intro->y(), 300);
  EXPECT_DOUBLE_EQ(intro->scaleX(), 0.75 * 1.25);
  EXPECT_DOUBLE_EQ(intro->scaleY(), 0.75 * 1.25);
  ASSERT_EQ(main->numChildren(), 2);
  EXPECT_EQ(main->getChildAt(1), cover);  // over the clip
  EXPECT_EQ(cover->alpha(), 0);
  EXPECT_EQ(cover->width(), 800);
  EXPECT_EQ(cover->height(), 600);
  s.move(5, 5);
  s.step(25);
  // The cover has alpha 0 and still takes the pointer: the hand at (5, 5) comes from it and has to
  // turn back into the arrow once the cover is removed.
  EXPECT_EQ(s.backend->cursor(), rt::CursorKind::hand);
  // The clip starts in frame 1, so 25 steps bring it to 26, which equals 30 - 4 and is not yet
  // above it.
  EXPECT_EQ(intro->currentFrame(), 26);
  EXPECT_FALSE(main->isGameStarted());
  EXPECT_EQ(main->numChildren(), 2);
  s.step();  // frame 27 is above 30 - 4
  EXPECT_TRUE(main->isGameStarted());
  EXPECT_TRUE(main->PG);
  EXPECT_FALSE(intro->isPlaying());
  EXPECT_EQ(intro->parent(), nullptr);
  EXPECT_EQ(cover->parent(), nullptr);
  EXPECT_EQ(s.backend->cursor(), rt::CursorKind::arrow);
}

TEST(WebStartup, ThePreloaderWaitStartsTheGameInIts221stFrameAndDropsTheLoader) {
  Scenario s;
  auto main = idleMainOnStage(s);
  main->introContainer = rt::Sprite::create();
  main->loader = rt::Sprite::create();
  main->loader->addChild(rt::Sprite::create());
  main->introContainer->addChild(main->loader);
  main->addChild(main->introContainer);
  // The listener is stored in main itself; a shared pointer in the lambda would make main keep
  // itself alive, so a raw pointer is taken.
  Main* m = main.get();
  main->preloaderWaitListener =
      main->addEventListener(rt::Event::ENTER_FRAME, [m](rt::Event& e) { m->preloaderWait(e); });
  EXPECT_EQ(main->preloaderTime, 221);
  // preloaderTime falls by one a frame: after 220 steps 221 - 220 = 1 is left, and the next step
  // brings it to 0 and starts the game.
  s.step(220);
  EXPECT_EQ(main->preloaderTime, 1);
  EXPECT_FALSE(main->isGameStarted());
  EXPECT_EQ(main->introContainer->parent(), main.get());
  s.step();
  EXPECT_TRUE(main->isGameStarted());
  EXPECT_TRUE(main->PG);
  EXPECT_EQ(main->introContainer->parent(), nullptr);
  EXPECT_EQ(main->loader->parent(), nullptr);
  EXPECT_EQ(main->loader->numChildren(), 0);
  s.step(5);  // no longer listening
  EXPECT_EQ(main->preloaderTime, 0);
}

TEST(DebugFPS, ShowsSixtyFromTheThirtyFirstFrameRenewedEveryThirtyFrames) {
  auto stage = rt::Stage::create();
  stage->setFrameRate(60);
  double now = 0;
  rt::setTimeSource([&now] { return now; });
  DebugFPS readout(*stage);
  const auto& field = readout.getField();
  EXPECT_EQ(field->alpha(), 0.5);
  EXPECT_FALSE(field->mouseEnabled());
  std::vector<std::string> texts;
  for (int frame = 1; frame <= 61; ++frame) {
    stage->advanceFrame();
    texts.push_back(field->text());
    // The clock moves after the frame, so frame n sees (n - 1) * 1000 / 60 ms: frame 31 sees 500
    // ms, and 30 frames in half a second make 60.
    now += 1000.0 / 60;
  }
  // Frame 31 makes the first true value; it holds until frame 61 renews it.
  for (int frame = 31; frame <= 61; ++frame) EXPECT_EQ(texts[frame - 1], "fps:60") << frame;
  // A slower run shows the slower rate at the next renewal.
  for (int frame = 62; frame <= 91; ++frame) {
    stage->advanceFrame();
    now += 1000.0 / 30;
  }
  // From frame 61 to frame 91 the clock makes one step of 16.7 ms and 29 of 33.3 ms, 983 ms
  // together; 30 frames in that time are about 30.5 a second, and the text says 30.
  EXPECT_EQ(field->text(), "fps:30");
  // The time source refers to the local variable now, so it has to be replaced before now goes out
  // of scope.
  rt::setTimeSource({});
}

}  // namespace
