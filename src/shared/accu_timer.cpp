#include "shared/accu_timer.h"

#include <chrono>

namespace brm {

namespace {

uint32_t MonotonicTicks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

TAccuTimer::TAccuTimer(QObject* owner) : QTimer(owner), TickCount(MonotonicTicks) {}

void TAccuTimer::ClearParts() { Days = Hours = Minutes = Seconds = Milliseconds = 0; }

void TAccuTimer::Start() {
  ClearParts();
  Running = true;
  startTick_ = TickCount();
}

void TAccuTimer::Stop() {
  currentTick_ = TickCount();
  total_ += currentTick_ - startTick_;
  Running = false;
}

void TAccuTimer::UpdateElapsed() {
  currentTick_ = TickCount();
  ClearParts();
  // Unsigned arithmetic: a wrap of the tick counter within one run does no harm. Once stopped,
  // the last run is already in the total and the time since it ended does not count.
  const uint32_t elapsed = Running ? currentTick_ + total_ - startTick_ : total_;
  Days = elapsed / 86400000u;
  uint32_t rest = elapsed % 86400000u;
  Hours = rest / 3600000u;
  rest %= 3600000u;
  Minutes = rest / 60000u;
  rest %= 60000u;
  Seconds = rest / 1000u;
  Milliseconds = rest % 1000u;
}

}  // namespace brm
