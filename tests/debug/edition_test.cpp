// Only the web edition builds the debug window and its square.
#include <gtest/gtest.h>

#include "build_config.h"
#include "screens/screens_test.h"

namespace {

TEST(GameplayDebugEdition, OnlyTheWebEditionHasTheWindow) {
  Screens p(1334, 750);
  ASSERT_TRUE(p.ready());
  EXPECT_EQ(static_cast<bool>(p.menu().gameplayDM), CONFIG::gameplaydebug);
  EXPECT_EQ(static_cast<bool>(p.menu().gameplayActivateButton), CONFIG::gameplaydebug);
}

}  // namespace
