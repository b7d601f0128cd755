// Writing an animation document: an animated GIF with the looping block, an AVI video with its
// sound, a multi-page TIFF and a strip of all frames in one BMP. Files are written beside the
// target and renamed over it, so a failure or a Stop leaves the old file whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/document_saving.h"
#include "platform/exceptions.h"

namespace brm {

class TBitmapLayer;

// Frame delays are sixtieths of a second, GIF delays hundredths: Round(d x 100 / 60).
int32_t GifDelayOfFrameDelay(int32_t sixtieths);
// The GIF delay written for a frame: the delay it was read with while its frame delay still
// matches that, else its frame delay converted.
int32_t GifDelayOfFrame(const TBitmapLayer& frame);
// The loop count stored for the `Loop` setting: the setting, less 1 when above 1.
int32_t GifLoopCountOfSetting(int32_t loop);
// Rewrites a GIF file's bytes: version "89a", the logical screen size, and right after the
// global colour table the 19-byte looping block with `count` (an earlier looping block there
// is dropped). Raises EInvalidGraphic for bytes that are no GIF.
void SetGifLoopBlock(std::vector<uint8_t>& gif, int32_t screenWidth, int32_t screenHeight, int32_t count);
// The patch of `Loop` 1: the first "NETSCAPE" found by 8-byte windows (at 0, at 8, then at every
// position from 16) gets its second letter changed to "A". False when there is none.
bool PatchLoopIdentifier(std::vector<uint8_t>& gif);
// The rate an AVI proposes for a first frame delay of `delay` sixtieths: `rate` frames per
// `scale` seconds (a delay of 0 or less proposes what a delay of 1 does).
void AviDefaultRate(int32_t delay, int32_t& rate, int32_t& scale);
// The program palette gets the paper colour at index 0; the entry nearest to it takes entry 0's
// old colour (at most index 15 in a sixteen-colour document), so that a transparent GIF written
// with the program palette has the paper colour to make transparent.
void MovePaperColorToFront(TColor32 paper, int32_t depthCode);
// The frames of a strip: false when it is too long (above 6000) or too broad (above 5000).
bool StripFits(int32_t frameWidth, int32_t frameHeight, int32_t frames, bool vertical);

// Raised when the user stops a GIF or TIFF save in its progress window: nothing was written.
class ESaveStopped : public Exception {
 public:
  ESaveStopped() : Exception("Saving was stopped") {}
};

class TMediaform;

class TAnimationWriter {
 public:
  TAnimationWriter(TChildForm& doc, TSaveHost& host) : doc_(doc), host_(host) {}
  // Under the caption (Save As when there is no such file). True when written.
  bool SaveAnimation();
  // Asks for a name, then writes by its extension. True when written.
  bool SaveAnimationAs();
  // Every frame (or, for a still document, its composed picture) as one animated GIF.
  void SaveAnimationGif(const std::string& fileName, uint32_t options, bool transparent);
  void SaveFrameGif(const std::string& fileName, uint32_t options, bool transparent);
  void SaveAnimationTif(const std::string& fileName, uint32_t options);
  // Every frame as uncompressed bitmaps at the document's depth, with the sound of AudioFile.
  void SaveAnimationAvi(const std::string& fileName);
  // False when the strip was refused (the alert was shown).
  bool SaveAnimationStrip(const std::string& fileName);

  // Frames written before a stop; the progress asks this after each frame (a test may set it).
  std::function<bool(int32_t written, int32_t total)> Stopped;

  // The "Save Options" prompt of the GIF writers: returns the transparent choice and writes the
  // palette and prompt choices back to the settings. Shown when PalPrompt is on or UseMVStyle off.
  bool SaveOptionsPrompt(bool transparent);
  // The "Save sub-range" question: true when the document's frames go back into the target
  // file in place of its frames SubRangeFirst to SubRangeLast.
  bool SubRangeAccepted(const std::string& fileName);

 private:
  bool WriteByExtension(const std::string& fileName, uint32_t options, bool transparent);
  void Backup();
  TChildForm& doc_;
  TSaveHost& host_;
};

}  // namespace brm
