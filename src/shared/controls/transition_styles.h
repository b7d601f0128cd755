// The drawing rules of the picture transitions: for each of the 133 drawn styles, what one frame
// shows of the new picture over the old image at a given percentage. No widgets: the transition
// control (picture_show.h) calls these on its work bitmaps, and tests call them directly.
//
// A frame starts with the old image over the whole screen bitmap. A copy style (1..57) leaves a
// destination rectangle D and a source rectangle S (S of the new picture is stretched into D of
// the screen); styles that copy several pieces draw every earlier piece themselves. A region style
// (58..117, 123..132) leaves a clip region through which the whole new picture is drawn. A pixel
// style (118..122) draws by itself. Style 0 is drawn by the caller; 133..140 draw nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/canvas.h"
#include "raster/geometry.h"

namespace brm {

class TBitmap32;

constexpr int32_t TransitionStyleCount = 133;  // drawn styles 0..132
constexpr int32_t TransitionStyleMax = 140;    // 133..140 are accepted and draw nothing

enum class TTransitionKind { Custom, Copy, Region, Pixel, None };
TTransitionKind TransitionKind(int32_t style);

// The name under which the album builder and the animation-effect dialog list a style ("-" for
// 123..132 and the undrawn styles, which no list shows).
std::string TransitionStyleName(int32_t style);

// The quantities of one frame. W, H: frame size; p: percent; x and y grow in proportion along
// both axes, led by the longer side; m = MulDiv(max(W, H), step, 90).
struct TTransitionFrame {
  int32_t W = 0, H = 0, p = 0, x = 0, y = 0, m = 0;
};
TTransitionFrame TransitionQuantities(int32_t W, int32_t H, int32_t progress, int32_t step);

// What a style's rule leaves for the finishing step of the frame.
struct TTransitionResult {
  TTransitionKind Kind = TTransitionKind::None;
  TRect D, S;      // copy styles: the last piece
  TRegion Region;  // region styles
};

// Called with each rectangle of the frame that a rule has changed before its last piece.
using TInvalidateRect = std::function<void(const TRect& r)>;

// Applies the rule of `style` (1..132) to the screen bitmap, which holds the old image. Earlier
// pieces of multi-piece copy styles are copied from `picture` into `screen` and reported through
// `invalidate`; pixel styles draw completely. Style 0 and 133..140 return kind Custom or None
// without drawing. Styles 65..68, 76..79, 100..109 and 123..127 draw from the program's random
// generator (127 re-seeds it with W * H first).
TTransitionResult ApplyTransitionStyle(int32_t style, const TTransitionFrame& q, const TBitmap32& picture,
                                       TBitmap32& screen, const TInvalidateRect& invalidate = {});

// The finishing step: at 100 percent the whole new picture; above 0 the copy of S into D, or the
// whole picture through the region; pixel and custom kinds add nothing.
void FinishTransitionFrame(const TTransitionResult& result, const TTransitionFrame& q, const TBitmap32& picture,
                           TBitmap32& screen);

// A stretching copy of src's rectangle S into dst's rectangle D (nearest pixel), as the frame
// routine copies pieces.
void CopyPiece(TBitmap32& dst, const TRect& D, const TBitmap32& src, const TRect& S);

}  // namespace brm
