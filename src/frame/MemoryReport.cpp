/*
 * Counts the frames spent at the start menu and in a running level, and traces one memory report
 * for each when its count reaches the limit. Whether it is on is decided once, at construction.
 */
#include "frame/MemoryReport.h"

#include <string>

#include "app/Main.h"
#include "frame/PhysicsGame.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneMenu.h"
#include "runtime/display/retained_frame.h"
#include "runtime/memory.h"
#include "runtime/page_parameters.h"
#include "runtime/trace.h"

namespace {

// The menu's pictures are all made and its screens have come in; the
// level's pieces have been drawn and moved.
constexpr int kMenuSettled = 30;
constexpr int kLevelRunFor = 60;

bool requested() {
  if (rt::RetainedFrame::requested("MORVANIS_MEMORY_REPORT")) return true;
  const auto& page = rt::pageParameters();
  const auto it = page.find("memoryReport");
  // The page parameter must have a value other than "0": memoryReport=1 asks for the report, an
  // empty value does not.
  return it != page.end() && !it->second.empty() && it->second != "0";
}

}  // namespace

MemoryReport::MemoryReport() : on_(requested()) {}

void MemoryReport::afterFrame(const Main* main) {
  if (!on_ || !main || !main->PG || !main->PG->ZM) return;
  const MorvaneGame& game = *main->PG->ZM;
  const auto& menu = game.getMorvaneMenu();
  // The count grows only while the menu shows and stops at 30, so the report comes once; the
  // frames need not be consecutive.
  if (menuFrames_ < kMenuSettled && menu && menu->isStartMenuShown() && ++menuFrames_ == kMenuSettled)
    rt::trace(rt::memoryReport("at the main menu"));
  if (levelFrames_ < kLevelRunFor && game.isLevelRunning() && ++levelFrames_ == kLevelRunFor)
    rt::trace(rt::memoryReport("during level " + std::to_string(game.getLevelNum())));
}
