#include <gtest/gtest.h>

#include <string>

#include "physics/space.h"

namespace {

// The native release build links the engine built without its debug
// checks, so a new space prints nothing; the sanitizer build keeps the
// debug library on purpose, and has no such test.
#ifdef MORVANIS_RELEASE_ENGINE
TEST(ReleaseEngine, ANewSpacePrintsNoDebugBanner) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  { phys::Space space; }
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.find("Debug"), std::string::npos) << out;
}
#endif

}  // namespace
