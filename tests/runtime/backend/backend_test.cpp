/*
 * Drives an SdlBackend through injected input, posted download reports and counted frames, and
 * checks what its client hears. The client logs each input or download call behind the number of
 * frames begun so far, so one list comparison proves both the order and the frame of every
 * delivery. Nearly all tests run headless on a clock that moves by the client's frame rate, which
 * makes times exact. The audio test instead uses SDL's dummy drivers, because it needs a second
 * thread pulling sound. The script tests record a session as text, parse it and replay it, then
 * check which malformed lines the parser refuses.
 */
#include "runtime/backend/sdl_backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/open_address.h"
#include "runtime/trace.h"

namespace {

// Writes down every call as one line, prefixed by the number of frames run.
class RecordingClient : public rt::HostClient {
 public:
  std::vector<std::string> log;
  // Gets one entry at the start of each frame; its size doubles as the frame count for quitAfter
  // and for the log prefixes.
  std::vector<double> frameClock;
  // Holds 64 * 48 = 3072 pixels. A test that changes width or height must keep their product
  // within that, as framebuffer() hands out the raw pointer without checking.
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(64 * 48, 0xFF102030);
  int width = 64, height = 48;
  double rate = 60.0;
  // 0 means the client never quits by itself; a run() without a limit then needs another source of
  // quit to return.
  int quitAfter = 0;
  // Set by start() and used unchecked in frame(), so the backend has to call start() before the
  // first frame.
  rt::Host* host = nullptr;

  void start(rt::Host& h) override { host = &h; }
  void frame() override {
    frameClock.push_back(host->nowMilliseconds());
    // The clock entry is pushed first, so quitAfter = 4 asks to quit from inside the fourth frame,
    // and that frame still counts as run.
    if (quitAfter > 0 && static_cast<int>(frameClock.size()) == quitAfter) host->quit();
  }
  // The last value is the stride in pixels. It follows width, so narrowing the picture to 32 reads
  // the same vector as tightly packed rows of 32.
  rt::FrameView framebuffer() const override { return {pixels.data(), width, height, width}; }
  double frameRate() const override { return rate; }
  // Casting to int drops the fraction, so the log can't tell 12.0 from 12.9. Tests that care use
  // positions that land on whole pixels.
  void pointer(rt::PointerKind kind, double x, double y) override {
    const char* name = kind == rt::PointerKind::down ? "down" : kind == rt::PointerKind::up ? "up" : "move";
    add(std::string("pointer ") + name + " " + std::to_string(static_cast<int>(x)) + "," +
        std::to_string(static_cast<int>(y)));
  }
  // The character is logged as a number, which keeps control characters readable and shows a
  // missing one as 0. The modifiers come out as ctrl then shift, whichever was pressed first.
  void key(const rt::KeyEvent& e) override {
    add(std::string("key ") + (e.down ? "down " : "up ") + std::to_string(e.keyCode) + " char " +
        std::to_string(static_cast<int>(e.charCode)) + (e.ctrl ? " ctrl" : "") + (e.shift ? " shift" : ""));
  }
  void focus(bool gained) override { add(gained ? "focus gained" : "focus lost"); }
  void downloadProgress(std::uint64_t loaded, std::uint64_t total) override {
    add("progress " + std::to_string(loaded) + "/" + std::to_string(total));
  }
  // The text is built from pointer and size, so the bytes need no terminating zero.
  void dataArrived(const std::uint8_t* bytes, std::size_t size) override {
    add("data " + std::string(reinterpret_cast<const char*>(bytes), size));
  }
  void downloadFailed(std::string_view reason) override { add("failed " + std::string(reason)); }

 private:
  // frame() pushes its clock entry before anything else, so "0:" marks a call made before the
  // first frame and "1:" one made between the first and the second.
  void add(std::string line) { log.push_back(std::to_string(frameClock.size()) + ": " + line); }
};

// The default size equals the client's 64 by 48 framebuffer, so window and picture coordinates
// agree unless a test asks otherwise.
rt::BackendOptions headless(int width = 64, int height = 48) {
  rt::BackendOptions options;
  options.width = width;
  options.height = height;
  options.headless = true;
  return options;
}

TEST(Backend, FrameSteppingRunsExactlyTheFramesAskedOnAFakeClock) {
  RecordingClient client;
  rt::SdlBackend backend(headless(), client);
  backend.step(3);
  client.rate = 30.0;  // the rate is read each frame
  backend.run(2);
  ASSERT_EQ(backend.framesRun(), 5);
  const double t0 = rt::SdlBackend::kFakeClockStart;
  const double f = 1000.0 / 60.0;
  // The fourth frame still comes 1000/60 ms after the third, because that gap was settled before
  // the rate changed. Only the gap after the fourth frame, the first to run at 30, grows to 33.3
  // ms.
  const std::vector<double> expected = {t0, t0 + f, t0 + 2 * f, t0 + 3 * f, t0 + 3 * f + 1000.0 / 30.0};
  ASSERT_EQ(client.frameClock.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(client.frameClock[i], expected[i]);
  // Comparing pointers shows that lastFrame() is a view of the client's own pixels, so it is valid
  // only while that vector is neither resized nor destroyed.
  EXPECT_EQ(backend.lastFrame().pixels, client.pixels.data());
  EXPECT_FALSE(backend.audioOpen());
}

TEST(Backend, HeadlessScreenIsTheWindowUnlessOverridden) {
  RecordingClient client;
  rt::BackendOptions options = headless(320, 200);
  {
    // The inner block destroys this backend before the next one is built around the same client.
    rt::SdlBackend backend(options, client);
    EXPECT_EQ(backend.screen().fullScreenWidth, 320);
    EXPECT_EQ(backend.screen().fullScreenHeight, 200);
    // Without an override the exact density isn't fixed, only that it is positive, so that code
    // dividing by it works.
    EXPECT_GT(backend.screen().dpi, 0);
  }
  options.dpi = 326;
  options.fullScreenWidth = 1334;
  options.fullScreenHeight = 750;
  rt::SdlBackend backend(options, client);
  // No frame has run yet, so this holds only if the constructor itself calls start().
  EXPECT_EQ(client.host, &backend);
  EXPECT_DOUBLE_EQ(backend.screen().dpi, 326);
  EXPECT_EQ(backend.screen().fullScreenWidth, 1334);
  EXPECT_EQ(backend.screen().fullScreenHeight, 750);
}

TEST(Backend, SyntheticInputArrivesInOrderBeforeTheNextFrame) {
  RecordingClient client;
  rt::SdlBackend backend(headless(), client);
  backend.injectMouse(rt::PointerKind::down, 10, 20);
  backend.injectMouse(rt::PointerKind::move, 11, 22);
  backend.injectMouse(rt::PointerKind::up, 12, 24);
  // SDLK_d is the lower-case code 100, yet the client hears 68 twice: the key code of a letter is
  // its upper-case code, and with shift held the typed character is 'D', also 68.
  backend.injectKey(true, SDLK_d, KMOD_LCTRL | KMOD_LSHIFT);
  backend.injectKey(false, SDLK_d, KMOD_LCTRL | KMOD_LSHIFT);
  backend.injectKey(true, SDLK_VOLUMEUP);  // no desktop code: not delivered
  backend.step(1);
  backend.injectFocus(false);
  backend.injectFocus(false);  // repeated: reported once
  backend.injectFocus(true);
  backend.step(1);
  // Input injected before a step carries the prefix of the frames already run, here 0 for the
  // first batch and 1 for the focus changes. A late delivery would show up as a higher number.
  const std::vector<std::string> expected = {
      "0: pointer down 10,20", "0: pointer move 11,22", "0: pointer up 12,24",
      "0: key down 68 char 68 ctrl shift", "0: key up 68 char 68 ctrl shift",
      "1: focus lost", "1: focus gained"};
  EXPECT_EQ(client.log, expected);
}

TEST(Backend, TheFirstFingerIsThePointerAndOthersAreIgnored) {
  RecordingClient client;
  rt::SdlBackend backend(headless(64, 48), client);
  // Touch positions are fractions of the window: 0.5 * 64 = 32 and 0.25 * 48 = 12. The last
  // argument identifies the finger.
  backend.injectTouch(rt::PointerKind::down, 0.5f, 0.25f, 7);
  backend.injectTouch(rt::PointerKind::down, 0.1f, 0.1f, 8);
  backend.injectTouch(rt::PointerKind::move, 0.9f, 0.9f, 8);
  backend.injectTouch(rt::PointerKind::move, 0.75f, 0.5f, 7);
  backend.injectTouch(rt::PointerKind::up, 0.75f, 0.5f, 7);
  backend.injectTouch(rt::PointerKind::up, 0.1f, 0.1f, 8);
  // Finger 8 was ignored while 7 held the pointer, and its lift went unreported too. With no
  // finger left down it can now take over. A fraction of 1.0 gives 48, the full height, and not
  // the last row 47.
  backend.injectTouch(rt::PointerKind::down, 0.0f, 1.0f, 8);  // a new first finger
  backend.step(1);
  const std::vector<std::string> expected = {"0: pointer down 32,12", "0: pointer move 48,24",
                                             "0: pointer up 48,24", "0: pointer down 0,48"};
  EXPECT_EQ(client.log, expected);
}

TEST(Backend, QuitFromTheClientOrTheWindowEndsTheLoop) {
  RecordingClient client;
  client.quitAfter = 4;
  rt::SdlBackend backend(headless(), client);
  backend.run();  // no frame limit: only quit ends it
  EXPECT_EQ(backend.framesRun(), 4);
  EXPECT_TRUE(backend.quitRequested());

  RecordingClient other;
  rt::SdlBackend second(headless(), other);
  second.step(2);
  // The quit is already waiting when run() starts, so the loop must end before another frame; the
  // count stays at the two stepped frames.
  second.injectQuit();
  second.run();
  EXPECT_EQ(second.framesRun(), 2);
}

TEST(Backend, DownloadReportsReachTheClientOnceEach) {
  RecordingClient client;
  // The post functions are static and need no backend. What they leave behind is held until a
  // backend runs, which is why this report appears at prefix 0.
  rt::SdlBackend::postDownloadProgress(10, 100);  // before the backend exists
  rt::SdlBackend backend(headless(), client);
  backend.step(1);
  rt::SdlBackend::postDownloadProgress(50, 100);
  rt::SdlBackend::postDownloadProgress(100, 100);  // only the latest counts
  // Posted before the data but heard after it: reports are delivered by kind, as progress, data
  // and then failure, and not in the order of posting.
  rt::SdlBackend::postDownloadFailure("HTTP 404");
  rt::SdlBackend::postData({'a', 'b', 'c'});
  // Two frames run so that a report that isn't cleared after delivery would appear again with
  // prefix 2.
  backend.step(2);
  const std::vector<std::string> expected = {"0: progress 10/100", "1: progress 100/100", "1: data abc",
                                             "1: failed HTTP 404"};
  EXPECT_EQ(client.log, expected);
}

TEST(Backend, FramebufferMayChangeSizeOrBeMissing) {
  RecordingClient client;
  rt::SdlBackend backend(headless(), client);
  backend.step(1);
  // 32 * 16 = 512 pixels still fit in the client's vector, so only the shape of the view changes
  // between frames.
  client.width = 32;
  client.height = 16;
  backend.step(1);
  EXPECT_EQ(backend.lastFrame().width, 32);
  // Clearing the vector alone would leave a view claiming 32 by 16 pixels that no longer exist;
  // the width has to become 0 with it.
  client.pixels.clear();
  client.width = 0;
  backend.step(1);  // nothing to present: the frame still runs
  EXPECT_EQ(backend.framesRun(), 3);
}

TEST(Backend, OpensAddressesOnlyWhileItRuns) {
  RecordingClient client;
  {
    rt::SdlBackend backend(headless(), client);
    // The constructor registers the backend as the one address host and the destructor takes it
    // away again, so openAddress() finds it without being handed a backend.
    ASSERT_EQ(rt::addressHost(), &backend);
    rt::TraceCapture trace;
    // A headless run still answers true, since a host took the address; false is kept for the case
    // with no host at all.
    EXPECT_TRUE(rt::openAddress("https://morvanis.test/levels"));
    // Headless: traced, never handed to the system.
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"open address: https://morvanis.test/levels"});
  }
  EXPECT_EQ(rt::addressHost(), nullptr);
  // A new capture starts empty, so the comparison below sees only the line of the refused call.
  rt::TraceCapture trace;
  EXPECT_FALSE(rt::openAddress("https://morvanis.test/levels"));
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"open address (nothing hosting): https://morvanis.test/levels"});
}

// The mixer is pulled on SDL's audio thread; it must never overlap a client
// call. SDL's dummy drivers give a real audio thread without a sound card.
class OverlapCheckingClient : public RecordingClient, public rt::AudioSource {
 public:
  // These are atomic because mix() runs on the audio thread while the test thread runs frame() and
  // reads the counts.
  std::atomic<bool> inClient{false};
  std::atomic<int> mixes{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> lastRate{0};
  std::atomic<int> lastFrames{0};

  // The client is its own audio source, so it must outlive the backend that pulls from it. The
  // test declares it first, and it is therefore destroyed last.
  rt::AudioSource* audio() override { return this; }
  void frame() override {
    inClient = true;
    // Stretches each client call by about a millisecond, giving an unguarded audio callback a real
    // chance to land inside it and be counted.
    SDL_Delay(1);
    RecordingClient::frame();
    inClient = false;
  }
  void mix(float* out, int frames, int rate) override {
    if (inClient) ++overlaps;
    lastRate = rate;
    lastFrames = frames;
    // The samples are interleaved left and right, so out holds frames * 2 floats: two frames give
    // 3, -3, 3, -3. Both levels lie outside the usual -1 to 1 range.
    for (int i = 0; i < frames * 2; ++i) out[i] = (i % 2 == 0) ? 3.0f : -3.0f;
    // Raised last, so once the test sees a number of mixes, lastRate and lastFrames have been
    // filled in by at least one of them.
    ++mixes;
  }
};

TEST(Backend, AudioIsPulledInStereoAndNeverDuringAClientCall) {
  // SDL picks its drivers when its subsystems start, so both variables must be set before the
  // backend is built.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  OverlapCheckingClient client;
  rt::BackendOptions options = headless();
  options.headless = false;  // dummy drivers from the environment, with an audio device
  options.frameStepping = true;
  rt::SdlBackend backend(options, client);
  ASSERT_TRUE(backend.audioOpen());
  // Leave the audio thread room between frames; give up after about 3 s.
  for (int i = 0; i < 1000 && client.mixes < 4; ++i) {
    backend.step(1);
    SDL_Delay(2);
  }
  // The audio thread pulls at its own pace, so the count can pass 4 before the loop notices; only
  // a lower bound is sure.
  EXPECT_GE(client.mixes, 4);
  EXPECT_EQ(client.overlaps, 0);
  EXPECT_EQ(client.lastRate, 44100);
  EXPECT_GT(client.lastFrames, 0);
}

// A session's input, recorded as the client heard it, replays into a fresh
// run as the same calls in the same frames.
TEST(InputScript, ARecordedSessionReplaysTheSameCallsInTheSameFrames) {
  RecordingClient live;
  std::string script;
  {
    rt::SdlBackend backend(headless(64, 48), live);
    // The lambda keeps a reference to script, which is declared outside the block so that it
    // outlives the backend and can be parsed afterwards.
    backend.setInputRecorder([&](const rt::InputEvent& e) { script += rt::formatInputEvent(e) + "\n"; });
    backend.step(2);
    backend.injectMouse(rt::PointerKind::down, 10, 20);
    backend.injectKey(true, SDLK_d, KMOD_LSHIFT);
    backend.step(1);
    backend.injectMouse(rt::PointerKind::move, 11, 22);
    backend.injectKey(false, SDLK_LEFT, KMOD_LCTRL);
    backend.injectKey(true, SDLK_VOLUMEUP);  // heard by nobody: not recorded either
    backend.step(3);
    backend.injectTouch(rt::PointerKind::down, 0.5f, 0.25f, 7);
    backend.injectTouch(rt::PointerKind::up, 0.75f, 0.5f, 7);
    backend.injectFocus(false);
    backend.step(1);
    backend.injectFocus(true);
    backend.injectQuit();
    // The pending quit ends this at once, so the total is 2 + 1 + 3 + 1 = 7 frames.
    backend.run();
    EXPECT_EQ(backend.framesRun(), 7);
  }
  // The comment and the blank line put in front must be skipped without becoming events.
  const rt::InputScriptParse read = rt::parseInputScript("# a session\n\n" + script);
  ASSERT_EQ(read.error, "");
  // Nine events: pointer down, key down, move, key up, the finger's down and up, focus lost, focus
  // gained and quit. The volume key adds none.
  ASSERT_EQ(read.events.size(), 9u) << script;

  RecordingClient replayed;
  rt::SdlBackend backend(headless(64, 48), replayed);
  backend.setInputScript(read.events);
  // The limit of 100 is only a guard: if the replay lost the quit, the frame count would fail
  // instead of the test hanging.
  backend.run(100);
  EXPECT_EQ(backend.framesRun(), 7) << "the recorded quit ends the replay";
  // The log has no entry for quit, so the frame count above checks that part. Equal prefixes here
  // prove that each call came back in its own frame.
  EXPECT_EQ(replayed.log, live.log);
}

TEST(InputScript, EveryEventReadsBackAsWritten) {
  // The text is already in the writer's own form, so it can be compared byte for byte. It covers a
  // fraction, a negative coordinate, two modifiers on one key, and the key named "+", which is
  // also the sign that joins modifiers.
  const std::string text =
      "0 down 320 240\n3 move 12.25 -4\n3 up 0 0\n4 keydown shift+ctrl+Left\n4 keyup Space\n"
      "5 keydown +\n9 focus lost\n9 focus gained\n12 quit\n";
  const rt::InputScriptParse read = rt::parseInputScript(text);
  ASSERT_EQ(read.error, "");
  std::string written;
  for (const auto& e : read.events) written += rt::formatInputEvent(e) + "\n";
  EXPECT_EQ(written, text);
}

TEST(InputScript, ABadLineIsNamedByItsNumberAndNothingIsReplayed) {
  // Far longer than the 40 bytes an error message quotes, so the message must cut it and add
  // "...".
  const std::string longWord(50000, 'x');
  // Each text is paired with its complete message. In the "wiggle" row with the 34 letters, 6 + 34
  // = 40 bytes fill the excerpt exactly, so the cut falls just before the two-byte character and
  // doesn't split it. Control bytes are quoted as "?".
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"0 down 1 2\nfive down 1 2", "line 2: a line starts with its frame number, 0 or more"},
      // A frame the backend's count cannot reach, and one past any int.
      {"1 down 1 2\n2147483647 quit", "line 2: frame 2147483647 is past the last frame a script can reach, 2147483646"},
      {"99999999999999999999 quit", "line 1: frame 99999999999999999999 is past the last frame a script can reach, "
                                    "2147483646"},
      // A long or binary line is quoted by a short excerpt.
      {"1 " + longWord, "line 1: unknown event \"" + longWord.substr(0, 40) + "...\""},
      {"1 up 1 2 " + longWord, "line 1: unexpected \"" + longWord.substr(0, 40) + "...\" after the coordinates"},
      {"1 keydown \x01\x7f\xc3\xa9", "line 1: unknown key \"??\xc3\xa9\""},
      {"1 wiggle" + std::string(34, 'y') + "\xc3\xa9", "line 1: unknown event \"wiggle" + std::string(34, 'y') + "...\""},
      {"-1 up 1 2", "line 1: a line starts with its frame number, 0 or more"},
      {"# ok\n4 move 1 2\n3 move 1 2", "line 3: frame 3 comes after frame 4"},
      {"1 down 1", "line 1: down needs the stage coordinates X Y"},
      {"1 move 1 nan", "line 1: move needs the stage coordinates X Y"},
      {"1 up 1 2 3", "line 1: unexpected \"3\" after the coordinates"},
      {"1 keydown Flurb", "line 1: unknown key \"Flurb\""},
      {"1 keyup shift+", "line 1: unknown key \"shift+\""},
      {"1 keydown", "line 1: keydown needs a key name"},
      {"1 focus away", "line 1: focus needs \"lost\" or \"gained\""},
      {"1 quit now", "line 1: quit takes nothing after it"},
      {"1", "line 1: an event is missing after the frame number"},
      {"1 wiggle 2 3", "line 1: unknown event \"wiggle\""},
  };
  for (const auto& c : cases) {
    // Shortened so that a failing 50000-character case doesn't flood the output.
    SCOPED_TRACE(c.text.substr(0, 60));
    const rt::InputScriptParse read = rt::parseInputScript(c.text);
    EXPECT_EQ(read.error, c.error);
    // Holds even where earlier lines were good, as in the first case: one bad line discards the
    // whole script.
    EXPECT_TRUE(read.events.empty());
  }
  // The last frame a script can reach is read.
  const rt::InputScriptParse last = rt::parseInputScript("2147483646 quit");
  EXPECT_EQ(last.error, "");
  ASSERT_EQ(last.events.size(), 1u);
  EXPECT_EQ(last.events[0].frame, 2147483646);
}

}  // namespace
