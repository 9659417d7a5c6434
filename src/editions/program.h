// How an edition's program starts: its command line, its defaults and the
// one function that builds what the backend drives.
#pragma once

#include <memory>
#include <string>

#include "runtime/host.h"

struct ProgramOptions {
  std::string title;
  int width = 640;
  int height = 480;
  // Report the window as the whole screen (the Android edition runs in
  // landscape full-screen size).
  bool windowIsFullScreen = false;
  bool headless = false;
  int frames = 0;  // 0: until the window closes
  std::string screenshot;
  // The backend's test pattern instead of the game, to check input and
  // presenting on their own.
  bool testPattern = false;
  // A script of input to replay (see runtime/backend/input_script.h), and
  // a file to write the session's input to, in the same form.
  std::string inputScript;
  std::string recordFile;
};

// The edition's defaults (title, stage size), before the command line.
ProgramOptions editionDefaults();

// Builds the program that runs in the window: the game, or the edition's
// test pattern when asked for.
std::unique_ptr<rt::HostClient> createProgramClient(const ProgramOptions& options);

struct ParsedCommandLine {
  ProgramOptions options;
  bool ok = true;
  bool help = false;
  std::string error;
};

// --headless, --frames N, --screenshot FILE, --size WxH, --test-pattern,
// --input FILE, --record FILE, --help.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const ProgramOptions& defaults);

// The whole program: parse, open the backend, run, write the screenshot.
int runProgram(int argc, char** argv);
