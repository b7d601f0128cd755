#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/huge_pages.h"
#include "platform/pixel_buffer.h"

namespace brm {
namespace {

// A pattern whose words differ in every byte, so a copy that drops or shifts anything shows.
std::vector<uint32_t> Pattern(size_t n) {
  std::vector<uint32_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint32_t(i) * 0x01030507u + 0x89ABCDEFu;
  return v;
}

// Growth keeps what is held: resize and push_back across reallocations (small and past the 2 MB
// mark where the memory changes kind), with resize filling new elements as std::vector does.
TEST(PixelBuffer, GrowthKeepsContentsAndFillsLikeAVector) {
  const std::vector<uint32_t> want = Pattern(1000);
  TPixelBuffer b;
  for (uint32_t v : want) b.push_back(v);
  ASSERT_EQ(b.size(), want.size());
  EXPECT_TRUE(b == want);

  const size_t big = kHugePageSize / sizeof(uint32_t) + 1;  // one word past 2 MB
  b.resize(big);
  ASSERT_EQ(b.size(), big);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), b.begin()));
  for (size_t i = want.size(); i < big; ++i) ASSERT_EQ(b[i], 0u) << i;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data()) % (LargeBuffersUseHugePages() ? kHugePageSize : 64), 0u);

  b.resize(3);
  b.resize(6, 0xDEADBEEFu);  // the elements past the old size take the value, none before
  const std::vector<uint32_t> shrunk = {want[0], want[1], want[2], 0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu};
  EXPECT_TRUE(b == shrunk);
}

// BRM_HUGE_PAGES=0 turns huge pages off for the run (benchmarks compare both policies with it);
// any other value, or none, leaves the build's own choice. The choice is made once per process, so
// each setting is read in a freshly started child.
TEST(PixelBuffer, HugePagesFollowTheEnvironmentSwitch) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* old = std::getenv("BRM_HUGE_PAGES");
  const std::string saved = old ? old : "";
  struct Case {
    const char* value;  // nullptr: unset
    bool used;
  } cases[] = {{"0", false}, {"1", kLargeBuffersUseHugePages}, {nullptr, kLargeBuffersUseHugePages}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value) {
      setenv("BRM_HUGE_PAGES", c.value, 1);
    } else {
      unsetenv("BRM_HUGE_PAGES");
    }
    EXPECT_EXIT(std::_Exit(LargeBuffersUseHugePages() ? 1 : 0), testing::ExitedWithCode(c.used ? 1 : 0), "");
  }
  if (old) {
    setenv("BRM_HUGE_PAGES", saved.c_str(), 1);
  } else {
    unsetenv("BRM_HUGE_PAGES");
  }
}

// ResizeForOverwrite sizes without clearing, keeps the elements already held, and grows to
// exactly what was asked.
TEST(PixelBuffer, ResizeForOverwriteKeepsHeldPixelsAndReservesExactly) {
  TPixelBuffer b = Pattern(10);
  b.ResizeForOverwrite(5);
  EXPECT_EQ(b.size(), 5u);
  b.ResizeForOverwrite(10);  // within capacity: the old words are still there
  EXPECT_TRUE(b == Pattern(10));
  b.ResizeForOverwrite(12345);
  EXPECT_EQ(b.size(), 12345u);
  EXPECT_EQ(b.capacity(), 12345u);
  EXPECT_TRUE(std::equal(b.begin(), b.begin() + 10, Pattern(10).begin()));
  b.ResizeForOverwrite(0);
  EXPECT_TRUE(b.empty());
}

// Copies are deep, moves leave the source empty, and conversions to and from std::vector keep
// every word.
TEST(PixelBuffer, CopiesMovesAndVectorsAgree) {
  const std::vector<uint32_t> want = Pattern(77);
  TPixelBuffer a = want;
  TPixelBuffer copy = a;
  copy[0] ^= 1;
  EXPECT_TRUE(a == want);
  EXPECT_FALSE(copy == a);

  TPixelBuffer moved = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): moved-from state is part of the contract
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_TRUE(moved == want);

  copy = moved;  // assignment over a buffer that already holds something
  EXPECT_TRUE(copy == want);
  copy = copy;  // self-assignment keeps the pixels
  EXPECT_TRUE(copy == want);

  std::vector<uint32_t> back = moved;
  EXPECT_EQ(back, want);

  TPixelBuffer filled;
  filled.assign(4, 0x12345678u);
  EXPECT_TRUE(filled == std::vector<uint32_t>(4, 0x12345678u));
  filled.assign(want.begin() + 5, want.begin() + 9);
  EXPECT_TRUE(filled == std::vector<uint32_t>(want.begin() + 5, want.begin() + 9));
}

// AssignZeros gives zeros over anything held before, within the capacity and past it (small and
// past the 2 MB mark), and release hands the memory over, leaving the buffer empty.
TEST(PixelBuffer, AssignZerosClearsEverySizeAndReleaseHandsTheMemoryOver) {
  const size_t big = kHugePageSize / sizeof(uint32_t) + 1;
  for (size_t n : {size_t(0), size_t(1), size_t(9), size_t(10), size_t(11), size_t(4096), big}) {
    TPixelBuffer b = Pattern(10);
    b.AssignZeros(n);
    ASSERT_EQ(b.size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(b[i], 0u) << n << " " << i;
    b.push_back(0x12345678u);  // still an ordinary buffer that grows
    EXPECT_EQ(b[n], 0x12345678u);
  }
  TByteBuffer bytes;
  bytes.ResizeForOverwrite(100);
  std::fill(bytes.begin(), bytes.end(), uint8_t(0xA5));
  bytes.AssignZeros(100);  // within the capacity: cleared in place
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), uint8_t(0)), 100);

  TPixelBuffer owner = Pattern(5);
  const uint32_t* where = owner.data();
  uint32_t* taken = owner.release();
  EXPECT_EQ(taken, where);
  EXPECT_TRUE(owner.empty());
  EXPECT_EQ(owner.data(), nullptr);
  EXPECT_EQ(owner.capacity(), 0u);
  EXPECT_TRUE(std::equal(taken, taken + 5, Pattern(5).begin()));
  std::free(taken);
  EXPECT_EQ(TPixelBuffer().release(), nullptr);
}

// Making memory resident changes nothing it holds, over whole huge pages and over ranges that
// start and end inside pages, and the memory stays writable.
TEST(PixelBuffer, MakeResidentKeepsWhatTheMemoryHolds) {
  const size_t n = 3 * kHugePageSize / sizeof(uint32_t) + 777;
  uint32_t* p = static_cast<uint32_t*>(AllocateLarge(n * sizeof(uint32_t)));
  ASSERT_NE(p, nullptr);
  const std::vector<uint32_t> pattern = Pattern(n);
  std::copy(pattern.begin(), pattern.begin() + n / 2, p);  // the rest is fresh, never written
  MakeResident(p + 1234, n * sizeof(uint32_t) / 3);
  MakeResident(p, n * sizeof(uint32_t));
  EXPECT_TRUE(std::equal(p, p + n / 2, pattern.begin()));
  std::copy(pattern.begin() + n / 2, pattern.end(), p + n / 2);
  MakeResident(p + 5, 100);  // within one page: nothing to do
  EXPECT_TRUE(std::equal(p, p + n, pattern.begin()));
  std::free(p);
}

}  // namespace
}  // namespace brm
