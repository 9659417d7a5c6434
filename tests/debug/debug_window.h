// The real program headless at 1334 x 750 with the debug window driven by
// pointer events on the stage, frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/debug/DynamicMenu.h"
#include "runtime/display/text_field.h"
#include "screens/screens_test.h"

class DebugWindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1334;
  static constexpr int kHeight = 750;

  void SetUp() override { ASSERT_TRUE(p.ready() && menu().gameplayDM); }

  MorvaneMenu& menu() { return p.menu(); }
  DynamicMenu& window() { return *menu().gameplayDM; }

  // Pointer events as the player makes them; each runs the frame that delivers it.
  void press(double x, double y) {
    p.s.backend->injectMouse(rt::PointerKind::move, static_cast<int>(x), static_cast<int>(y));
    p.s.backend->injectMouse(rt::PointerKind::down, static_cast<int>(x), static_cast<int>(y));
    p.step();
  }
  void moveTo(double x, double y) {
    p.s.backend->injectMouse(rt::PointerKind::move, static_cast<int>(x), static_cast<int>(y));
    p.step();
  }
  void release(double x, double y) {
    p.s.backend->injectMouse(rt::PointerKind::move, static_cast<int>(x), static_cast<int>(y));
    p.s.backend->injectMouse(rt::PointerKind::up, static_cast<int>(x), static_cast<int>(y));
    p.step();
  }
  void click(double x, double y) { p.clickAt(x, y); }
  // The invisible square in the lower left corner.
  void clickSquare() { click(25, kHeight - 25); }

  // The top of user item i's row in the window (items 0 to 2 are the title bar's).
  static double rowY(int item) { return 4 + 22.0 * (item - 2); }
  // The label of the window's row for item i.
  static std::string label(const DynamicMenu& w, int item) {
    const auto& row = std::static_pointer_cast<rt::Sprite>(w.mc->getChildAt(item + 1));
    for (const auto& child : row->children())
      if (auto tf = std::dynamic_pointer_cast<rt::TextField>(child)) return tf->text();
    return "";
  }
  // The window's background box, outline excluded.
  static rt::Rect background(const DynamicMenu& w) { return w.mc->getChildAt(0)->getRect(w.mc.get()); }

  Screens p{kWidth, kHeight};
};
