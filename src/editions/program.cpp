/*
 * Runs the program from its command line to its exit code. The arguments are parsed over the
 * edition's defaults, an input script is loaded and a recording opened if asked for, and then a
 * client is created and handed to the SDL backend, which runs the frames. Outside the browser, the
 * last frame can be saved and everything is closed in a fixed order. The exit code is 2 for a bad
 * command line or input script, 1 for a later failure and 0 otherwise.
 */
#include "editions/program.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/png_file.h"
#include "runtime/backend/sdl_backend.h"

namespace {

// A printf format: its arguments are the program name, then the default width and height, in that
// order.
constexpr const char* kUsage =
    "usage: %s [--headless] [--frames N] [--screenshot FILE] [--size WxH] [--test-pattern]\n"
    "          [--input FILE] [--record FILE]\n"
    "  --headless         no window and no sound; frames run back to back on a fake clock\n"
    "  --frames N         run N frames, then exit\n"
    "  --screenshot FILE  write the last frame as a PNG\n"
    "  --size WxH         the stage size (default %dx%d)\n"
    "  --test-pattern     show the backend's test pattern instead of the game\n"
    "  --input FILE       replay the input script FILE (frame-numbered pointer and key events)\n"
    "  --record FILE      write this session's input to FILE as such a script\n";

// Closes a file when its holder goes, however the program ends.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The --record file. Written line by line, so that a session that ends
// abruptly keeps what it did; the first write that fails is reported at
// once, ends the recording and makes the program end with an error.
class RecordFile {
 public:
  // Creates the file with its first line; else what is wrong, and no file.
  std::string open(const std::string& path, const char* program) {
    path_ = path;
    // Only the pointer is kept, so the name must outlive this object; runProgram passes argv[0] or
    // a literal.
    program_ = program;
    file_.reset(std::fopen(path.c_str(), "w"));
    if (!file_) return std::strerror(errno);
    // Flushing at once makes a full disk show up here, before the session starts, and not at the
    // first event.
    if (std::fprintf(file_.get(), "# Morvanis input: frame, event, stage coordinates or key\n") >= 0 &&
        std::fflush(file_.get()) == 0)
      return "";
    // Saved first, because closing and removing the file can change errno.
    const std::string problem = std::strerror(errno);
    file_.reset();
    std::error_code ignored;
    // Only a regular file is removed, so a path that names a device is left alone.
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    return problem;
  }
  void write(const std::string& line) {
    // Does nothing when no file is open or after the first failure, so the error is reported once.
    if (!file_ || failed_) return;
    if (std::fprintf(file_.get(), "%s\n", line.c_str()) < 0 || std::fflush(file_.get()) != 0) fail();
  }
  // Closes the file; false when any write or the close failed.
  bool close() {
    // release() gives up ownership before fclose, so the deleter can't close the file a second
    // time. With no file open this succeeds, which lets runProgram call it whether or not it
    // recorded.
    if (file_ && std::fclose(file_.release()) != 0 && !failed_) fail();
    return !failed_;
  }

 private:
  void fail() {
    failed_ = true;
    std::fprintf(stderr, "%s: cannot write %s: %s; the recording stops here\n", program_, path_.c_str(),
                 std::strerror(errno));
  }
  std::string path_;
  const char* program_ = "";
  std::unique_ptr<std::FILE, FileCloser> file_;
  bool failed_ = false;
};

// The whole script file, up to the most a script may hold; else what is wrong.
std::string readScript(const std::string& path, std::string& text) {
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
  if (!in) return std::strerror(errno);
  char buffer[1 << 16];
  // fread returns 0 both at the end of the file and on an error; ferror after the loop tells them
  // apart.
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, in.get())) {
    // Checked before appending, so text never grows past the limit.
    if (text.size() + n > rt::kMaxInputScriptBytes)
      return "larger than " + std::to_string(rt::kMaxInputScriptBytes >> 20) + " MB, more than an input script may hold";
    text.append(buffer, n);
  }
  if (std::ferror(in.get())) return std::strerror(errno);
  return "";
}

// The whole text must be a decimal number that fits an int: "12x", "+5", " 5" and the empty text
// all fail. A minus sign is accepted, so callers check the range themselves.
bool parseInt(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// Starts from the defaults and overwrites what the arguments name; a repeated option keeps its
// last value. Parsing stops at the first error.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const ProgramOptions& defaults) {
  ParsedCommandLine parsed;
  parsed.options = defaults;
  ProgramOptions& o = parsed.options;
  auto fail = [&](std::string message) {
    parsed.ok = false;
    parsed.error = std::move(message);
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--test-pattern") {
      o.testPattern = true;
    } else if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a bad option later on still turns the help request into an
      // error with exit code 2.
      parsed.help = true;
    } else if (arg == "--frames") {
      // The order of the tests matters: argv[++i] is reached only when a value exists.
      if (!hasValue || !parseInt(argv[++i], o.frames) || o.frames < 1) {
        return fail("--frames needs a whole number of frames, 1 or more");
      }
    } else if (arg == "--screenshot") {
      if (!hasValue || argv[i + 1][0] == '\0') return fail("--screenshot needs a file name");
      o.screenshot = argv[++i];
    } else if (arg == "--input" || arg == "--record") {
      // An empty name is refused because runProgram reads an empty inputScript or recordFile as
      // "not asked for".
      if (!hasValue || argv[i + 1][0] == '\0') return fail(std::string(arg) + " needs a file name");
      (arg == "--input" ? o.inputScript : o.recordFile) = argv[++i];
    } else if (arg == "--size") {
      const std::string_view value = hasValue ? std::string_view(argv[++i]) : std::string_view();
      const auto x = value.find('x');
      int w = 0, h = 0;
      // "800x600" splits at index 3 into 800 and 600. "800" has no x, and "800x600x2" fails
      // because "600x2" is not a whole number.
      if (x == std::string_view::npos || !parseInt(value.substr(0, x), w) || !parseInt(value.substr(x + 1), h) ||
          w < 16 || h < 16 || w > 8192 || h > 8192) {
        return fail("--size needs WIDTHxHEIGHT, each 16 to 8192");
      }
      o.width = w;
      o.height = h;
    } else {
      return fail("unknown option " + std::string(arg));
    }
  }
  return parsed;
}

int runProgram(int argc, char** argv) {
  const ProgramOptions defaults = editionDefaults();
  const ParsedCommandLine parsed = parseCommandLine(argc, argv, defaults);
  const char* name = argc > 0 ? argv[0] : "morvanis";
  if (parsed.help || !parsed.ok) {
    if (!parsed.ok) std::fprintf(stderr, "%s: %s\n", name, parsed.error.c_str());
    // Requested help goes to stdout; after an error the same text goes to stderr, below the
    // message.
    std::fprintf(parsed.ok ? stdout : stderr, kUsage, name, defaults.width, defaults.height);
    return parsed.ok ? 0 : 2;
  }
  ProgramOptions options = parsed.options;

  std::vector<rt::InputEvent> script;
  // The script is read in full before the recording is opened, since opening truncates: naming one
  // file for both still replays the old contents.
  if (!options.inputScript.empty()) {
    std::string text;
    if (const std::string problem = readScript(options.inputScript, text); !problem.empty()) {
      std::fprintf(stderr, "%s: cannot read %s: %s\n", name, options.inputScript.c_str(), problem.c_str());
      return 2;
    }
    rt::InputScriptParse read = rt::parseInputScript(text);
    if (!read.error.empty()) {
      std::fprintf(stderr, "%s: %s, %s\n", name, options.inputScript.c_str(), read.error.c_str());
      return 2;
    }
    // If the last event is at frame 119, the run is 120 frames long, so that event's frame is
    // included; an empty script gives one frame.
    script = std::move(read.events);
    // A headless replay without a frame count ends with its script.
    if (options.headless && options.frames == 0) options.frames = script.empty() ? 1 : script.back().frame + 1;
  }
  // Static so that the recorder callback, which captures nothing, can reach it for as long as the
  // backend may call it.
  static RecordFile record;
  const bool recording = !options.recordFile.empty();
  if (recording) {
    if (const std::string problem = record.open(options.recordFile, name); !problem.empty()) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", name, options.recordFile.c_str(), problem.c_str());
      return 1;
    }
  }

  // Both outlive main() in the browser, where the page runs the frame loop.
  static std::unique_ptr<rt::HostClient> client;
  static std::unique_ptr<rt::SdlBackend> backend;
  try {
    // The client must exist before the backend, which is constructed with a reference to it.
    client = createProgramClient(options);
    rt::BackendOptions backendOptions;
    backendOptions.title = options.title;
    backendOptions.width = options.width;
    backendOptions.height = options.height;
    backendOptions.headless = options.headless;
    // Without this flag the full-screen size keeps the backend's own defaults.
    if (options.windowIsFullScreen) {
      backendOptions.fullScreenWidth = options.width;
      backendOptions.fullScreenHeight = options.height;
    }
    backend = std::make_unique<rt::SdlBackend>(backendOptions, *client);
    backend->setInputScript(std::move(script));
    if (recording) backend->setInputRecorder([](const rt::InputEvent& e) { record.write(rt::formatInputEvent(e)); });
    backend->run(options.frames);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
#ifdef __EMSCRIPTEN__
  if (!options.screenshot.empty()) std::fprintf(stderr, "%s: --screenshot is not available in the browser\n", name);
  return 0;
#else
  int status = 0;
  if (!options.screenshot.empty()) {
    // Checked first because lastFrame has a picture to give only once a frame has run.
    if (backend->framesRun() == 0) {
      std::fprintf(stderr, "%s: no frame ran, so there is no screenshot\n", name);
      status = 1;
    } else if (!rt::writePng(options.screenshot, backend->lastFrame())) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", name, options.screenshot.c_str(), std::strerror(errno));
      status = 1;
    }
  }
  // The backend goes first, as it was built on the client and holds the recorder callback. The
  // recording is closed last, and a write that failed during the run also turns the exit code into
  // 1 here.
  backend.reset();
  client.reset();
  if (!record.close()) status = 1;
  return status;
#endif
}
