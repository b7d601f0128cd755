#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

#include "codecs/lzw_hash.h"

namespace brm {
namespace {

// Fills the table as an encoder does (every code from 258 up to 4095 once), checking each string
// against an exact map of what was inserted in this round: a string is found exactly when it was
// inserted since the last Clear, with its own code.
void FillAndCheckRound(TLzwHashTable& table, std::mt19937& rng) {
  std::map<std::pair<int, int>, int> inserted;
  for (int code = 258; code < 4096; ++code) {
    const int c = int(rng() % 256), prefix = int(rng() % uint32_t(code));
    int slot = -1;
    const int found = table.Find(c, prefix, slot);
    const auto it = inserted.find({c, prefix});
    if (it != inserted.end()) {
      ASSERT_EQ(found, it->second) << "c " << c << " prefix " << prefix;
      continue;
    }
    ASSERT_EQ(found, -1) << "a string of an earlier round was found: c " << c << " prefix " << prefix;
    ASSERT_GE(slot, 0);
    table.Insert(slot, c, prefix, code);
    inserted[{c, prefix}] = code;
  }
  // Every string of the round is still there once the table holds all 4096 codes.
  for (const auto& [key, code] : inserted) {
    int slot = -1;
    ASSERT_EQ(table.Find(key.first, key.second, slot), code);
  }
}

// Clearing starts a new round without rewriting the table; strings of earlier rounds must never
// be found, also across the point where the round counter wraps (4095 clears).
TEST(LzwHashTable, ClearedStringsAreGoneAcrossManyRoundsAndTheWrap) {
  TLzwHashTable table;
  std::mt19937 rng(7);
  FillAndCheckRound(table, rng);
  for (int i = 0; i < 4093; ++i) table.Clear();  // the last rounds before the wrap
  FillAndCheckRound(table, rng);
  table.Clear();
  FillAndCheckRound(table, rng);
  table.Clear();  // the counter wraps here
  FillAndCheckRound(table, rng);
  table.Clear();
  FillAndCheckRound(table, rng);
}

// The keys at their limits (byte 255, prefix 4095, and zeros) are told apart.
TEST(LzwHashTable, KeysAtTheLimitsAreDistinct) {
  TLzwHashTable table;
  const std::pair<int, int> keys[] = {{0, 0}, {255, 0}, {0, 4095}, {255, 4095}, {1, 4094}, {254, 1}};
  int code = 258;
  for (const auto& [c, prefix] : keys) {
    int slot = -1;
    ASSERT_EQ(table.Find(c, prefix, slot), -1);
    table.Insert(slot, c, prefix, code++);
  }
  code = 258;
  for (const auto& [c, prefix] : keys) {
    int slot = -1;
    EXPECT_EQ(table.Find(c, prefix, slot), code++) << c << " " << prefix;
  }
}

}  // namespace
}  // namespace brm
