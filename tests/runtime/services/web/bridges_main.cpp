// Checks the browser bridges (localStorage records, page path, fetch) under
// node, where the page is faked by bridges_pre.js. Prints one line per check
// and a closing count; exits non-zero on any failure.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/file_loader.h"
#include "runtime/frame_tasks.h"
#include "runtime/storage.h"

namespace {

int passed = 0, failed = 0;

// A failed check is counted and the run goes on; the count decides the exit code in finish().
void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  ++(ok ? passed : failed);
}

// These live outside main because the main loop takes a plain function pointer, so its lambda can
// capture nothing, and the callbacks run after main has returned.
bool loadedData = false, failedFetch = false;
std::vector<uint8_t> streamed;
int streamCompletions = 0;
bool failedStream = false;

// The exit is forced because a registered main loop would otherwise keep the runtime alive.
void finish() {
  std::printf("%d passed, %d failed\n", passed, failed);
  emscripten_force_exit(failed ? 1 : 0);
}

}  // namespace

int main() {
  rt::RecordStore& store = rt::recordStore();
  check(rt::programStoragePath() == "/games/morvanis/index.html", "program path is the page's path");
  check(rt::resolveStorageScope("/games") == "/games", "a path above the page is a valid scope");
  check(!store.load("/", "Save").has_value(), "a record never written is absent");
  // The zero and the 250 show that records are raw bytes, not text.
  store.save("/", "Save", {1, 2, 3, 0, 250});
  auto back = store.load("/", "Save");
  check(back && *back == std::vector<uint8_t>({1, 2, 3, 0, 250}), "bytes read back as written");
  check(!store.load("/games", "Save").has_value(), "scopes keep records apart");
  check(store.keepCopy("/", "Save"), "a copy of a record is kept aside");
  back = store.load("/", "Save");
  check(back && back->size() == 5, "a record copied aside stays where it is");
  store.quarantine("/", "Save");
  store.erase("/", "Save");
  check(!store.load("/", "Save").has_value(), "an erased record is absent");
  // The flag stays set from here on, so checks that need a successful write belong above.
  EM_ASM({ globalThis.morvanisRefuseWrites = true; });
  bool threw = false;
  try {
    store.save("/", "X", {1});
  } catch (const rt::Error&) {
    threw = true;
  }
  check(threw, "a refused write is an error");

  // AQID is Base64 for the bytes 1, 2, 3, so this load needs no server.
  rt::loadFile("data:application/octet-stream;base64,AQID",
               [](const rt::LoadedFile& f) { loadedData = f.bytes == std::vector<uint8_t>({1, 2, 3}); }, nullptr);
  rt::loadFile("http://127.0.0.1:9/none", nullptr, [](const std::string&, const std::string&) { failedFetch = true; });
  // Callers may rely on loadFile returning before its callback runs; a direct call would have set
  // the flag already.
  check(!loadedData, "no completion inside loadFile");
  rt::StreamCallbacks piece;
  // A body may come in several pieces, so each is appended.
  piece.onData = [](const uint8_t* bytes, size_t size, uint64_t, uint64_t) {
    streamed.insert(streamed.end(), bytes, bytes + size);
  };
  piece.onComplete = [] { ++streamCompletions; };
  // Static, because main returns while the streams are still under way and a local handle would be
  // destroyed then.
  static auto stream = rt::streamFile("data:application/octet-stream;base64,AQIDBA==", piece);
  rt::StreamCallbacks refused;
  refused.onFailed = [](const std::string&, const std::string&) { failedStream = true; };
  static auto failing = rt::streamFile("http://127.0.0.1:9/none", refused);
  // Shares its callbacks with the first stream: if closing did not silence it, streamed would hold
  // seven bytes instead of four, or the completions would reach two.
  static auto closed = rt::streamFile("data:application/octet-stream;base64,AQID", piece);
  closed->close();
  // The final 0 makes this call return at once, and the loop then runs at 30 frames a second.
  emscripten_set_main_loop([] {
    rt::runFrameTasks();
    // The loads finish in no fixed order, so the results are checked only when none is pending.
    if (rt::pendingLoads() == 0) {
      check(loadedData, "fetched bytes arrive on the frame loop");
      check(failedFetch, "a failed fetch reports an input/output error");
      check(streamed == std::vector<uint8_t>({1, 2, 3, 4}) && streamCompletions == 1,
            "a streamed body arrives in pieces, then completes once");
      check(failedStream, "a failed stream reports an input/output error");
      finish();
    }
  }, 30, 0);
}
