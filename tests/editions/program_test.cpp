// The edition programs as a user runs them: command line in, PNG out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

bool load(const std::string& path, Picture& out) {
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &out.width, &out.height, &n, 3);
  if (data == nullptr) return false;
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height);
  for (std::size_t i = 0; i < out.rgb.size(); ++i) {
    out.rgb[i] = (data[i * 3] << 16) | (data[i * 3 + 1] << 8) | data[i * 3 + 2];
  }
  stbi_image_free(data);
  return true;
}

std::string outputPath(const std::string& name) {
  std::filesystem::create_directories(MORVANIS_TEST_OUTPUT_DIR);
  const std::string path = std::string(MORVANIS_TEST_OUTPUT_DIR) + "/" + name;
  std::filesystem::remove(path);
  return path;
}

// The programs keep their local storage under the test output, never in
// the player's own data folder.
std::string withTestData(const std::string& program) {
  return "XDG_DATA_HOME='" + std::string(MORVANIS_TEST_OUTPUT_DIR) + "/data' '" + program + "'";
}

// Runs the program with the shell and returns its exit status.
int run(const std::string& program, const std::string& arguments) {
  const std::string command = withTestData(program) + " " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same, with the program's trace (stderr) kept in a file; the shell runs
// `before` first (a limit, say).
int runKeepingTrace(const std::string& program, const std::string& arguments, const std::string& traceFile,
                    const std::string& before = "") {
  const std::string command = before + withTestData(program) + " " + arguments + " >/dev/null 2>'" + traceFile + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct EditionCase {
  const char* name;
  const char* program;
  int width, height;
  std::uint32_t background;
};

const EditionCase kEditions[] = {
    {"web-desktop", WEB_DESKTOP_PROGRAM, 640, 480, 0x1E3A8A},
    {"android", ANDROID_PROGRAM, 1334, 750, 0x14532D},
};

TEST(EditionPrograms, HeadlessFramesEndInTheEditionsPattern) {
  for (const EditionCase& edition : kEditions) {
    SCOPED_TRACE(edition.name);
    const std::string png = outputPath(std::string(edition.name) + "-frames.png");
    const int frames = 25;
    ASSERT_EQ(run(edition.program, "--test-pattern --headless --frames " + std::to_string(frames) + " --screenshot '" + png + "'"),
              0);
    Picture picture;
    ASSERT_TRUE(load(png, picture));
    ASSERT_EQ(picture.width, edition.width);
    ASSERT_EQ(picture.height, edition.height);
    const int w = picture.width, h = picture.height;
    EXPECT_EQ(picture.at(2, 2), edition.background);
    EXPECT_EQ(picture.at(w - 3, h - 3), edition.background);
    // Bars: white first, red sixth, black last.
    const int barY = h / 4;
    EXPECT_EQ(picture.at(w / 16, barY), 0xFFFFFFu);
    EXPECT_EQ(picture.at(w * 11 / 16, barY), 0xFF0000u);
    EXPECT_EQ(picture.at(w - 2, barY), 0x000000u);
    // The moving square sits where frame 25 puts it, and only there.
    const int squareX = ((frames - 1) * 4) % (w - 16);
    const int laneY = h * 5 / 8 + 8;
    EXPECT_EQ(picture.at(squareX + 8, laneY), 0xFFFFFFu);
    EXPECT_EQ(picture.at(squareX - 4, laneY), edition.background);
    EXPECT_EQ(picture.at(squareX + 20, laneY), edition.background);
  }
}

// The start screens as the programs draw them, a few frames apart.
TEST(EditionPrograms, TheGameShowsEachEditionsStartScreens) {
  constexpr std::uint32_t kStage = 0x1F3B4D, kEmber = 0xE07A3F, kTrack = 0x14232E, kPaper = 0xF2EBDD;
  struct Probe {
    int x, y;
    std::uint32_t colour;
  };
  struct Case {
    const char* name;
    const char* program;
    int frames;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      // Half way: the loading bar is filled to the middle of its track.
      {"web-loading", WEB_DESKTOP_PROGRAM, 50, {{4, 4, kStage}, {200, 340, kEmber}, {440, 340, kTrack}}},
      // The button sits in the free middle of the loading clip, the full bar below it.
      {"web-play-button", WEB_DESKTOP_PROGRAM, 150, {{4, 4, kStage}, {275, 230, kEmber}, {440, 340, kEmber}}},
      {"android-splash", ANDROID_PROGRAM, 30, {{4, 4, kTrack}, {1330, 746, kTrack}}},
      {"android-logo", ANDROID_PROGRAM, 90, {{4, 4, kPaper}, {1330, 746, kPaper}}},
      {"android-loading", ANDROID_PROGRAM, 119, {{4, 4, kStage}, {667, 375, kTrack}}},
      // The play button in the middle of the start menu.
      {"android-main-menu", ANDROID_PROGRAM, 130, {{610, 330, kEmber}, {667, 375, kPaper}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = outputPath(std::string(c.name) + ".png");
    ASSERT_EQ(run(c.program, "--headless --frames " + std::to_string(c.frames) + " --screenshot '" + png + "'"), 0);
    Picture picture;
    ASSERT_TRUE(load(png, picture));
    for (const Probe& p : c.probes)
      EXPECT_EQ(picture.at(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
  }
}

TEST(EditionPrograms, TheAndroidEditionPrintsTheStartupTraceWhenTheGameStarts) {
  const std::string trace = outputPath("android-trace.txt");
  const std::string before = outputPath("android-trace-before.txt");
  ASSERT_EQ(runKeepingTrace(ANDROID_PROGRAM, "--headless --frames 118", before), 0);
  EXPECT_EQ(readText(before).find("Start: Morvanis ("), std::string::npos);
  ASSERT_EQ(runKeepingTrace(ANDROID_PROGRAM, "--headless --frames 125", trace), 0);
  const std::string text = readText(trace);
  // The fake clock of a headless run starts at 2020-01-01 00:00 UTC.
  EXPECT_NE(text.find("Start: Morvanis ("), std::string::npos);
  EXPECT_NE(text.find("\nCONFIG::develop, false\n"), std::string::npos);
  EXPECT_NE(text.find("\nCONFIG::android, true\n"), std::string::npos);
  EXPECT_NE(text.find("\nCONFIG::preloader, false\n"), std::string::npos);
  EXPECT_NE(text.find("\nAsset Count: 6 (0.42MB)\n"), std::string::npos);
}

TEST(EditionPrograms, TheStageSizeCanBeChosen) {
  const std::string png = outputPath("web-desktop-size.png");
  ASSERT_EQ(run(WEB_DESKTOP_PROGRAM, "--headless --frames 1 --size 320x200 --screenshot '" + png + "'"), 0);
  Picture picture;
  ASSERT_TRUE(load(png, picture));
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 200);
}

TEST(EditionPrograms, BadCommandLinesFailWithoutWritingAnything) {
  const std::string png = outputPath("bad.png");
  const char* bad[] = {"--frames", "--frames 0", "--frames 2x", "--size 10x10", "--size 640", "--screenshot",
                       "--wat", "--input", "--record"};
  for (const char* arguments : bad) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(run(WEB_DESKTOP_PROGRAM, std::string("--headless ") + arguments + " --screenshot '" + png + "'"), 2);
    EXPECT_FALSE(std::filesystem::exists(png));
  }
  EXPECT_EQ(run(WEB_DESKTOP_PROGRAM, "--help"), 0);
}

TEST(EditionPrograms, AnUnwritableScreenshotIsAnError) {
  EXPECT_EQ(run(ANDROID_PROGRAM, "--headless --frames 1 --screenshot /nonexistent-folder/x.png"), 1);
}

// A script that plays through the start screens, replayed and recorded
// again: the recording is the script, and its replay ends on the same frame.
TEST(EditionPrograms, AReplayedScriptRecordsItselfAndDrawsTheSameFrames) {
  struct Case {
    const char* name;
    const char* program;
    const char* script;
    int frames;
  };
  const Case cases[] = {
      // The play button, then Play on the start menu.
      {"web-desktop", WEB_DESKTOP_PROGRAM,
       "150 move 320 240\n150 down 320 240\n151 up 320 240\n200 down 320 240\n201 move 321.5 240\n202 up 321.5 240\n",
       300},
      // Play on the start menu, after the splash and the logo.
      {"android", ANDROID_PROGRAM, "140 down 667 375\n141 up 667 375\n150 keydown Escape\n151 keyup Escape\n", 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = outputPath(std::string(c.name) + "-script.txt");
    std::ofstream(script) << "# through the start screens\n" << c.script;
    const std::string recorded = outputPath(std::string(c.name) + "-recorded.txt");
    const std::string first = outputPath(std::string(c.name) + "-replay-1.png");
    const std::string second = outputPath(std::string(c.name) + "-replay-2.png");
    const std::string frames = " --frames " + std::to_string(c.frames);
    ASSERT_EQ(run(c.program, "--headless --input '" + script + "' --record '" + recorded + "'" + frames +
                                 " --screenshot '" + first + "'"),
              0);
    const std::string text = readText(recorded);
    EXPECT_EQ(text.substr(text.find('\n') + 1), c.script) << "the recording starts with one comment line";
    ASSERT_EQ(run(c.program, "--headless --input '" + recorded + "'" + frames + " --screenshot '" + second + "'"), 0);
    EXPECT_EQ(readText(first), readText(second));
    EXPECT_NE(readText(first), "");
  }
}

TEST(EditionPrograms, ABadInputScriptNamesItsLineAndRunsNothing) {
  const std::string script = outputPath("bad-script.txt");
  std::ofstream(script) << "# fine\n10 down 1 2\n\n12 down 1\n";
  const std::string trace = outputPath("bad-script-trace.txt");
  const std::string png = outputPath("bad-script.png");
  EXPECT_EQ(runKeepingTrace(ANDROID_PROGRAM, "--headless --frames 5 --input '" + script + "' --screenshot '" + png + "'", trace), 2);
  EXPECT_NE(readText(trace).find("bad-script.txt, line 4: down needs the stage coordinates X Y"), std::string::npos)
      << readText(trace);
  EXPECT_FALSE(std::filesystem::exists(png));
  EXPECT_EQ(run(ANDROID_PROGRAM, "--headless --input /nonexistent-folder/script.txt"), 2);
  EXPECT_EQ(run(ANDROID_PROGRAM, "--headless --frames 1 --record /nonexistent-folder/out.txt"), 1);
}

// Without a frame count a headless replay ends with its script's last frame.
TEST(EditionPrograms, AHeadlessReplayEndsWithItsScript) {
  const std::string script = outputPath("short-script.txt");
  std::ofstream(script) << "3 move 1 2\n";
  const std::string png = outputPath("short-script.png");
  ASSERT_EQ(run(WEB_DESKTOP_PROGRAM, "--headless --input '" + script + "' --screenshot '" + png + "'"), 0);
  EXPECT_TRUE(std::filesystem::exists(png));
}

// A screenshot or a recording that cannot be written whole is an error,
// with the reason: on a full device, and on a file past the size the
// process may write (the shell's limit, with its signal ignored so that the
// write fails instead). A picture begun is removed; a recording keeps the
// lines written before the failure.
TEST(EditionPrograms, WritesThatFailAreErrorsWithTheirReason) {
  const std::string script = outputPath("long-script.txt");
  {
    std::ofstream out(script);
    for (int frame = 1; frame <= 200; ++frame) out << frame << " move " << frame << " 2\n";
  }
  const std::string limited = "trap '' XFSZ; ulimit -f 1; ";
  const std::string png = outputPath("limited.png");
  const std::string recorded = outputPath("limited-record.txt");
  struct Case {
    const char* name;
    std::string before, arguments, message;
  };
  const Case cases[] = {
      {"screenshot on a full device", "", "--frames 1 --screenshot /dev/full", "cannot write /dev/full: No space left on device"},
      {"record on a full device", "", "--frames 1 --record /dev/full", "cannot write /dev/full: No space left on device"},
      {"screenshot past the size limit", limited, "--frames 3 --screenshot '" + png + "'",
       "cannot write " + png + ": File too large"},
      {"record past the size limit", limited, "--input '" + script + "' --record '" + recorded + "'",
       "cannot write " + recorded + ": File too large; the recording stops here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string trace = outputPath("write-failure-trace.txt");
    EXPECT_EQ(runKeepingTrace(ANDROID_PROGRAM, "--headless " + c.arguments, trace, c.before), 1);
    EXPECT_NE(readText(trace).find(c.message), std::string::npos) << readText(trace);
  }
  EXPECT_FALSE(std::filesystem::exists(png));
  const std::string kept = readText(recorded);
  const std::string lines = readText(script);
  ASSERT_NE(kept.find('\n'), std::string::npos) << kept;
  const std::string events = kept.substr(kept.find('\n') + 1);
  EXPECT_GT(events.size(), 0u);
  EXPECT_EQ(lines.substr(0, events.size()), events) << "the recording keeps the lines before the failure";
}

// A script file is read up to a size limit, a frame the program cannot
// reach is refused before anything runs, and a bad line is quoted short.
TEST(EditionPrograms, AnInputScriptIsBoundedAndQuotedShort) {
  const std::string lateScript = outputPath("late-script.txt");
  std::ofstream(lateScript) << "3 move 1 2\n2147483647 quit\n";
  const std::string longScript = outputPath("long-line-script.txt");
  std::ofstream(longScript) << "1 up 1 2 " << std::string(1 << 20, 'z') << "\n";
  struct Case {
    const char* name;
    std::string script, message;
  };
  const Case cases[] = {
      {"endless", "/dev/zero", "cannot read /dev/zero: larger than 64 MB, more than an input script may hold"},
      {"late", lateScript, "line 2: frame 2147483647 is past the last frame a script can reach, 2147483646"},
      {"long line", longScript, "line 1: unexpected \"" + std::string(40, 'z') + "...\" after the coordinates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string trace = outputPath("script-limit-trace.txt");
    EXPECT_EQ(runKeepingTrace(WEB_DESKTOP_PROGRAM, "--headless --input '" + c.script + "'", trace), 2);
    const std::string text = readText(trace);
    EXPECT_NE(text.find(c.message), std::string::npos) << text.substr(0, 300);
    EXPECT_LT(text.size(), 1000u);
  }
}

}  // namespace
