// Animated cursors (RIFF "ACON"): the reader that turns the file into a chain of steps, each a
// decoded picture with its display time, and the player that cycles a thumbnail through them.
#pragma once

#include <cstdint>
#include <string>

#include "files/icons/icon_records.h"
#include "platform/stream.h"

namespace brm {

struct TAniReadResult {
  bool IsRiff = false;     // false: the file is no RIFF file; nothing was read or shown
  bool Completed = false;  // the whole file was read (a thumbnail is made only then)
  int32_t FrameWidth = 0;  // from the first frame's icon directory
  int32_t FrameHeight = 0;
  int32_t HeightChange = 0;  // how much taller the selector becomes (frame height - 32)
  int32_t StepCount = 0;     // steps of the "anih" header
  bool HasThumbnail = false;
  TIconThumbnail Thumbnail;  // the first step, at (10, 10), 36 x 36, not stretched
  uint32_t FirstIconTag = 0;
};

// Reads an animated cursor into `chain` (emptied first). A read error or the end of the file is
// handed to context.OnError; the records built so far stay and no thumbnail is made.
TAniReadResult ReadAniFrames(TStream& s, TIconChain& chain, TIconReaderContext& context);
TAniReadResult ReadAniFrames(const std::string& fileName, TIconChain& chain, TIconReaderContext& context);

// The step player behind the selectors' Play and Stop buttons and their timer. Each tick sets the
// interval that follows from the rate of the step that was on show, then moves to the next step
// (the head after the last), so each step stays for the previous step's rate.
class TAniPlayer {
 public:
  explicit TAniPlayer(const TIconChain& chain) : chain_(chain) {}
  // Points at the head and starts; the first tick comes after the current interval.
  void Play();
  void Stop() { running_ = false; }
  // One timer tick: returns the step now on show.
  tMultiRec* Tick();
  tMultiRec* Current() const { return current_; }
  int32_t Interval() const { return interval_; }  // milliseconds
  bool Running() const { return running_; }

 private:
  const TIconChain& chain_;
  tMultiRec* current_ = nullptr;
  int32_t interval_ = 100;
  bool running_ = false;
};

}  // namespace brm
