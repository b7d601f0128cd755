// The frame effects of an animation document: an effect chosen in the "Animation Effects" dialog
// is computed over the frames here. Most effects make a run of new frames, each a further step
// of the effect (or rework the existing frames from From on); Frame Range and Reverse change the
// frames themselves. The dialog only collects the values below.
#pragma once

#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "raster/color32.h"

namespace brm {

class TBitmap32;
class TChildForm;

struct TFrameEffectValues {
  int32_t From = 1, To = 1;  // frame numbers from 1
  int32_t N = 1;             // frames to generate
  bool ExistingOnly = false;
  std::string Effect = "Blur";  // the caption of the chosen page
  // "Brightness": amount; channels 0 all, 1 red, 2 green, 3 blue.
  int32_t Brightness = 10, BrightnessChannels = 0;
  // "Curl Edges": side 0 left, 1 right, 2 top, 3 bottom.
  int32_t CurlSize = 100, CurlSide = 0, CurlOpacity = 255;
  bool CurlShade = false, CurlKeep = false;
  TColor32 CurlColor = 0xFF000000u;
  // "Filters": the chosen line of the user filter file; empty when none is chosen.
  std::string FilterLine;
  // "Frame Range": 0 delete, 1 add blank frames, 2 duplicate, 3 set the delay.
  int32_t RangeAction = 1, RangeDelay = 10;
  // "Motion"
  bool MotionZoom = false, MotionRadial = false;
  int32_t MotionAngle = 45, MotionAmount = 2;
  // "Pixelize": 0 blocks, 1 circles, 2 stars.
  int32_t PixelizeShape = 0;
  // "Ripple"
  int32_t RippleAmplitude = 6, RipplePhase = 2, RippleWaveLength = 6;
  bool RippleReflect = false;
  // "Rotate": 0 flip left to right, 1 flip top to bottom, 2 counter-clockwise by degrees.
  int32_t RotateKind = 2, RotateDegrees = 45;
  // "Scroll Text": direction 0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top.
  std::string ScrollText = "Place Your Text Here";
  TCanvasFont ScrollFont;
  int32_t ScrollDirection = 0, ScrollStart = 0;
  bool ScrollTransparent = false;
  TColor32 ScrollBackColor = 0xFFFFFFFFu, ScrollTextColor = 0xFF000000u;
  // "Spotlight": glare (else diffuse light), light colour, size and middle.
  bool SpotGlare = true;
  TColor32 SpotColor = 0xFFFFFFFFu;
  int32_t SpotWidth = 50, SpotHeight = 50, SpotX = 0, SpotY = 0;
  // "Spray"
  int32_t SprayRadius = 6;
  // "Texture": the chosen picture file; empty when none is chosen.
  std::string TextureFile;
  // "Tint"
  TColor32 TintColor = 0xFFFF0000u;
  // "Wave": 0 left-right, 1 up-down, 2 both.
  int32_t WaveKind = 0, WaveAmplitude = 6, WaveLength = 6;
  // "Whirlpool": direction 0 clockwise, 1 counter-clockwise.
  int32_t WhirlStrength = 10, WhirlX = 0, WhirlY = 0, WhirlDirection = 0;
  // "Wipe": style 1..122 of the transitions, reverse.
  int32_t WipeStyle = 1;
  bool WipeReverse = false;
};

// Runs the effect over the animation's frames. `work` is the scratch picture that holds the From
// frame when the dialog closes (some effects set it otherwise). Marks the document modified.
// Raises nothing: a texture that cannot be read is reported before any frame is made.
void RunFrameEffect(TChildForm& doc, TBitmap32& work, const TFrameEffectValues& values);

}  // namespace brm
