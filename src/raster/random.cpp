/*
 * Both draw functions step one global seed with 32-bit wraparound and scale the new value, while
 * Randomize replaces the seed outright.
 */
#include "raster/random.h"

#include <chrono>

namespace brm {

uint32_t RandSeed = 0;
TRandomizeSource RandomizeSource = nullptr;

int32_t Random(int32_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  // The high half of the 64-bit product: seed 0x80000000 with n = 10 gives 5.
  return int32_t((uint64_t(RandSeed) * uint32_t(n)) >> 32);
}

double RandomReal() {
  RandSeed = RandSeed * 134775813u + 1u;
  return double(RandSeed) / 4294967296.0;
}

void Randomize() {
  if (RandomizeSource) {
    RandSeed = RandomizeSource();
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  RandSeed = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace brm
