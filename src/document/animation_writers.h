// Writing an animation document: an animated GIF with the looping block, a multi-page TIFF and a
// strip of all frames in one BMP. Files are written beside the target and renamed over it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/document_saving.h"

namespace brm {

// Frame delays are sixtieths of a second, GIF delays hundredths: Round(d x 100 / 60).
int32_t GifDelayOfFrameDelay(int32_t sixtieths);
// The loop count stored for the `Loop` setting: the setting, less 1 when above 1.
int32_t GifLoopCountOfSetting(int32_t loop);
// Rewrites a GIF file's bytes: version "89a", the logical screen size, and right after the
// global colour table the 19-byte looping block with `count` (an earlier looping block there
// is dropped). Raises EInvalidGraphic for bytes that are no GIF.
void SetGifLoopBlock(std::vector<uint8_t>& gif, int32_t screenWidth, int32_t screenHeight, int32_t count);
// The patch of `Loop` 1: the first "NETSCAPE" found by 8-byte windows (at 0, at 8, then at every
// position from 16) gets its second letter changed to "A". False when there is none.
bool PatchLoopIdentifier(std::vector<uint8_t>& gif);
// The frames of a strip: false when it is too long (above 6000) or too broad (above 5000).
bool StripFits(int32_t frameWidth, int32_t frameHeight, int32_t frames, bool vertical);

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
  // False when the strip was refused (the alert was shown).
  bool SaveAnimationStrip(const std::string& fileName);

  // Frames written before a stop; the progress asks this after each frame (a test may set it).
  std::function<bool(int32_t written, int32_t total)> Stopped;

 private:
  bool WriteByExtension(const std::string& fileName, uint32_t options, bool transparent);
  void Backup();
  TChildForm& doc_;
  TSaveHost& host_;
};

}  // namespace brm
