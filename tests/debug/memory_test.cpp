// The runtime's figure of memory in use, which the memory readout shows:
// natively the resident memory, so touching a large block raises it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "runtime/memory.h"

namespace {

TEST(MemoryInUse, FollowsTheResidentMemoryUnlessReplaced) {
  const uint64_t before = rt::memoryInUse();
  EXPECT_GT(before, 1024u * 1024u);
  constexpr size_t kBlock = 64u * 1024u * 1024u;
  auto block = std::make_unique<char[]>(kBlock);
  std::memset(block.get(), 1, kBlock);
  EXPECT_GE(rt::memoryInUse(), before + kBlock / 2);
  EXPECT_EQ(block[kBlock - 1], 1);

  rt::setMemoryInUseSource([] { return uint64_t{42}; });
  EXPECT_EQ(rt::memoryInUse(), 42u);
  rt::setMemoryInUseSource(nullptr);
  EXPECT_GT(rt::memoryInUse(), 1024u * 1024u);
}

}  // namespace
