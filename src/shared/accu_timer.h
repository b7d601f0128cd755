// A timer that also measures the time it has run: the total of every finished run plus the run
// in progress, split into days, hours, minutes, seconds and milliseconds. The total is never
// reset; it accumulates over the whole life of the object.
#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>

namespace brm {

class TAccuTimer : public QTimer {
  Q_OBJECT
 public:
  explicit TAccuTimer(QObject* owner = nullptr);

  // Clears the parts and begins a run.
  void Start();
  // Ends the run and adds it to the total.
  void Stop();
  // Splits the total plus the current run (the total alone while stopped) into the parts.
  void UpdateElapsed();

  uint32_t Days = 0, Hours = 0, Minutes = 0, Seconds = 0, Milliseconds = 0;
  bool Running = false;

  // The millisecond tick counter read by Start, Stop and UpdateElapsed (32 bits, wrapping);
  // a monotonic clock unless replaced.
  std::function<uint32_t()> TickCount;

 private:
  void ClearParts();
  uint32_t startTick_ = 0;
  uint32_t total_ = 0;
  uint32_t currentTick_ = 0;
};

}  // namespace brm
