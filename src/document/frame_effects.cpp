#include "document/frame_effects.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "codecs/user_filter_file.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "platform/arith.h"
#include "raster/bitmap_layer.h"
#include "raster/effects.h"
#include "raster/fills.h"
#include "raster/frame_warps.h"
#include "raster/picture_turns.h"
#include "raster/text_render.h"
#include "shared/controls/picture_show.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

TBitmap32* FrameBitmap(TChildForm& doc, int32_t index) {
  TBitmapLayer* layer = doc.ImageLayer(index);
  return layer ? layer->Bitmap() : nullptr;
}

void MakeFrameActive(TChildForm& doc, int32_t index) {
  if (TBitmapLayer* layer = doc.ImageLayer(index)) doc.ActiveLayer = layer;
}

// The generating effects: N targets from frame f on, each either the existing frame f + k (made
// active) or a new copy of the active frame, so that every step starts from the one before.
void ForEachTarget(TChildForm& doc, int32_t f, int32_t N, bool existingOnly,
                   const std::function<void(TBitmap32& target, int32_t k)>& step) {
  MakeFrameActive(doc, f);
  for (int32_t k = 0; k < N; ++k) {
    if (existingOnly) {
      if (f + k >= doc.ImageLayerCount()) break;
      MakeFrameActive(doc, f + k);
    } else {
      doc.AniPanel->DupBtnClick();
    }
    if (!doc.ActiveLayer) break;
    step(*doc.ActiveLayer->Bitmap(), k);
    doc.ActiveLayer->Changed();
  }
}

// Frames f to t in reverse order, the others in their places: each frame from t down to f goes to
// the top of the list, then what now stands at f is sent after them (n - t - 1) times.
void ReverseFrames(TChildForm& doc, int32_t f, int32_t t) {
  const int32_t n = doc.ImageLayerCount();
  if (f > t) std::swap(f, t);
  f = std::clamp(f, 0, n - 1);
  t = std::clamp(t, 0, n - 1);
  if (f >= t) return;
  doc.ImgView321->setEnabled(false);
  for (int32_t i = t; i >= f; --i) {
    MakeFrameActive(doc, i);
    BringActiveLayerToFront(doc);
  }
  for (int32_t k = 0; k < n - t - 1; ++k) {
    MakeFrameActive(doc, f);
    BringActiveLayerToFront(doc);
  }
  doc.ImgView321->setEnabled(true);
  MakeFrameActive(doc, f);
}

void FrameRange(TChildForm& doc, int32_t f, int32_t N, const TFrameEffectValues& v) {
  N = std::min(N, doc.ImageLayerCount());
  switch (v.RangeAction) {
    case 0:
      // Deletes at most the frames from f to the last, and never the only frame left.
      for (int32_t k = 0; k < N && f < doc.ImageLayerCount() && doc.ImageLayerCount() > 1; ++k) {
        MakeFrameActive(doc, f);
        if (!DeleteCurrentLayer(doc)) break;
        TSpinValue& spin = doc.AniPanel->SpinEdit6;
        spin.Max = spin.Max - 1;
        spin.SetValue(spin.Value - 1);
      }
      break;
    case 1:
    case 2:
      for (int32_t k = 0; k < N; ++k) {
        MakeFrameActive(doc, f);
        doc.AniPanel->DupBtnClick();
        if (v.RangeAction == 1 && doc.ActiveLayer) doc.ActiveLayer->Bitmap()->Clear(doc.Host()->Settings().PaperColor);
      }
      break;
    case 3:
      // The delay of frames f to f + N - 1, stopping at the last frame.
      for (int32_t k = 0; k < N && f + k < doc.ImageLayerCount(); ++k) doc.ImageLayer(f + k)->FrameDelay = v.RangeDelay;
      MakeFrameActive(doc, f);
      doc.AniPanel->SpinEdit7.SetValue(doc.ActiveLayer ? doc.ActiveLayer->FrameDelay : v.RangeDelay);
      break;
    default: break;
  }
}

// Scroll Text: the text moves across the From frame, one position per new frame. A position of
// (0, 0) would make the renderer clear the frame and size it to the text, so the moving
// coordinate becomes 1 there.
void ScrollText(TChildForm& doc, TBitmap32& work, int32_t f, int32_t N, const TFrameEffectValues& v) {
  TBitmap32* from = FrameBitmap(doc, f);
  if (!from) return;
  from->SetFont(v.ScrollFont);
  const int32_t w = from->Width(), h = from->Height();
  const TSize extent = from->TextExtent(v.ScrollText);
  const int32_t tw = extent.cx, th = extent.cy;
  const int32_t e = v.ExistingOnly ? 1 : 0;
  const int32_t d = std::max(1, N + e);
  const int32_t dir = std::clamp(v.ScrollDirection, 0, 3);
  const double q = dir < 2 ? double((2 * tw + w) / d) : double((2 * th + h) / d);
  const int32_t rq = Round(q), stepLen = std::max(1, rq);
  int32_t x = 0, y = 0;
  switch (dir) {
    case 0:
      x = w / 2 - ((N + e + 1) / 2) * rq;
      y = v.ScrollStart;
      break;
    case 1:
      x = w - rq;
      y = v.ScrollStart;
      break;
    case 2:
      x = v.ScrollStart;
      y = -rq;
      break;
    default:
      x = v.ScrollStart;
      y = h - rq;
      break;
  }
  const auto notOrigin = [&] {
    if (x != 0 || y != 0) return;
    if (dir < 2)
      x = 1;
    else
      y = 1;
  };
  notOrigin();
  work.Assign(from);
  ForEachTarget(doc, f, N, v.ExistingOnly, [&](TBitmap32& target, int32_t) {
    if (!v.ExistingOnly) target.Assign(&work);
    target.SetFont(v.ScrollFont);
    RenderText(target, x, y, v.ScrollText, 0, v.ScrollTextColor, v.ScrollBackColor, v.ScrollTransparent);
    switch (dir) {
      case 0: x += stepLen; break;
      case 1: x -= stepLen; break;
      case 2: y += stepLen; break;
      default: y -= stepLen; break;
    }
    notOrigin();
  });
}

// Wipe: the transition control runs from the From frame; each picture it builds becomes a frame.
void Wipe(TChildForm& doc, TBitmap32& work, int32_t f, const TFrameEffectValues& v, int32_t N) {
  TBitmap32* from = FrameBitmap(doc, f);
  if (!from || from->Empty()) return;
  work.Assign(from);
  const int32_t w = work.Width();
  TMyPicShow& show = *doc.MyPicShow1;
  show.setFixedSize(work.Width(), work.Height());
  show.SetAutoSize(false);
  show.SetThreaded(false);
  show.SetDelay(0);
  show.SetStep(std::max(1, (w / std::max(1, N)) * 90 / std::max(1, w)));
  show.SetStyle(std::clamp(v.WipeStyle, 1, 122));
  show.SetReverse(v.WipeReverse);
  show.SetColor(TColor(doc.Host()->Settings().PaperColor & 0xFFFFFF));
  show.SetBgMode(v.From != v.To ? bmStretched : bmNone);
  show.OnAfterNewFrame = [&doc](QObject*, TBitmap32*, TBitmap32* screen) {
    if (screen) doc.AniPanel->MyPicShow1AfterNewFrame(*screen);
  };
  MakeFrameActive(doc, f);
  show.raise();
  show.show();
  show.Clear();
  show.SetPicture(&work);
  // Hidden again by its completion (MyPicShow1Complete).
  show.Execute();
  show.OnAfterNewFrame = nullptr;
}

}  // namespace

void RunFrameEffect(TChildForm& doc, TBitmap32& work, const TFrameEffectValues& v) {
  if (!doc.AniPanel || doc.ImageLayerCount() == 0) return;
  // A texture that cannot be read is reported before any frame is made.
  TBitmap32 texture;
  if (v.Effect == "Texture" && !v.TextureFile.empty()) {
    try {
      texture.LoadFromFile(v.TextureFile);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
      return;
    }
  }
  TUserFilterValues filter;
  // "Filters" with no filter chosen (or a line that does not parse) changes nothing.
  if (v.Effect == "Filters" && !ParseFilterLine(v.FilterLine, filter)) return;
  if (v.Effect == "Texture" && v.TextureFile.empty()) return;

  doc.Modified = true;
  doc.Host()->SetToolBarButtonEnabled(3, true);
  const int32_t count = doc.ImageLayerCount();
  const int32_t f = std::clamp(v.From - 1, 0, count - 1);
  const int32_t t = std::clamp(v.To - 1, 0, count - 1);
  doc.AniPanel->SpinEdit6.SetValue(f + 1);
  int32_t N = std::max(1, v.N);
  if (v.ExistingOnly && N + v.From > count) N = count - v.From + 1;
  N = std::max(1, N);
  const bool existing = v.ExistingOnly;
  const std::string& e = v.Effect;
  TBitmap32 scratch;

  if (e == "Blur") {
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) {
      BlurInto(scratch, target, 1);
      target.Assign(&scratch);
    });
  } else if (e == "Brightness") {
    const int32_t c = v.BrightnessChannels;
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) {
      scratch.Assign(&target);
      AdjustBrightness(target, scratch, v.Brightness, c == 0 || c == 1, c == 0 || c == 2, c == 0 || c == 3);
    });
  } else if (e == "Curl Edges") {
    if (TBitmap32* from = FrameBitmap(doc, f)) work.Assign(from);
    const double q = double(v.CurlSize) / N;
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t k) {
      CurlEdge(target, work, v.CurlSide, Round((k + 1) * q), v.CurlOpacity, v.CurlColor, v.CurlKeep, v.CurlShade);
    });
  } else if (e == "Dissolve") {
    const double q = 256.0 / (N + 1);
    if (f != t) {
      if (TBitmap32* to = FrameBitmap(doc, t)) work.Assign(to);
    } else {
      if (TBitmap32* from = FrameBitmap(doc, f)) work.SetSize(from->Width(), from->Height());
      work.Clear(doc.Host()->Settings().PaperColor);
    }
    work.SetDrawMode(dmBlend);
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t k) {
      work.SetMasterAlpha(uint32_t(std::clamp(Round((k + 1) * q), 0, 255)));
      work.DrawToAt(&target, 0, 0);
    });
    work.SetDrawMode(dmOpaque);
    work.SetMasterAlpha(255);
  } else if (e == "Filters") {
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) {
      scratch.Assign(&target);
      Convolve(target, scratch, filter.Kernel.data(), filter.Divisor, filter.Bias);
    });
  } else if (e == "Flash") {
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) {
      TColor32* p = target.Bits();
      for (size_t i = 0, n = size_t(target.Width()) * size_t(target.Height()); i < n; ++i) p[i] = ~p[i];
    });
  } else if (e == "Frame Range") {
    FrameRange(doc, f, std::max(1, v.N), v);
  } else if (e == "Motion") {
    if (TBitmap32* from = FrameBitmap(doc, f)) work.Assign(from);
    const int32_t kind = v.MotionZoom ? 1 : v.MotionRadial ? 2 : 0;
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) {
      // The radial trail's first turn keeps the target where the turned picture leaves a corner.
      scratch.Assign(&target);
      MotionBlur(target, work, scratch, v.MotionAmount, v.MotionAngle, kind);
      work.Assign(&target);
    });
  } else if (e == "Pixelize") {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t k) {
      if (v.PixelizeShape == 0)
        PixelizeBlocks(k + 1, target);
      else
        PixelizeShapes(k + 1, target, work, v.PixelizeShape == 2);
    });
    QGuiApplication::restoreOverrideCursor();
  } else if (e == "Reverse") {
    ReverseFrames(doc, f, t);
  } else if (e == "Ripple") {
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) {
      scratch.Assign(&target);
      Ripple(target, scratch, v.RippleAmplitude, v.RippleWaveLength, float(v.RipplePhase), v.RippleReflect,
             TRect{0, 0, target.Width() - 1, target.Height() - 1});
    });
  } else if (e == "Rotate") {
    if (TBitmap32* from = FrameBitmap(doc, f)) work.Assign(from);
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) {
      if (v.RotateKind == 2) {
        // The target turns about its centre. The work picture is the turn's work space: where the
        // turned picture leaves a corner uncovered, the From frame (then the turn before) shows.
        scratch.Assign(&target);
        RotateAboutCenter(target, scratch, work, v.RotateDegrees);
      } else {
        FlipKeepingAlpha(target, v.RotateKind == 0 ? 0 : 1);
      }
    });
  } else if (e == "Scroll Text") {
    ScrollText(doc, work, f, N, v);
  } else if (e == "Spotlight") {
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) {
      work.Assign(&target);
      if (v.SpotGlare)
        Glare(target, work, v.SpotColor, v.SpotX, v.SpotY, v.SpotWidth, 64, 32);
      else if (v.SpotWidth > 0 && v.SpotHeight > 0)
        BumpLight(target, work, v.SpotX, v.SpotY, v.SpotWidth, v.SpotHeight, 1, 0, 0, target.Width() - 1,
                  target.Height() - 1, v.SpotColor, false);
    });
  } else if (e == "Spray") {
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) { SprayPixels(v.SprayRadius, target); });
  } else if (e == "Texture") {
    work.Assign(&texture);
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) { ApplyTextureEmboss(target, work); });
  } else if (e == "Tint") {
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) { Colorize(target, v.TintColor); });
  } else if (e == "Wave") {
    const int32_t A = v.WaveAmplitude, P = v.WaveLength;
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) {
      if (v.WaveKind == 0)
        SineLr(A, target, P);
      else if (v.WaveKind == 1)
        SineUD(A, target, P);
      else
        SineBoth(P, A, target, A, P);
    });
  } else if (e == "Whirlpool") {
    ForEachTarget(doc, f, N, existing, [&](TBitmap32& target, int32_t) {
      scratch.Assign(&target);
      Whirlpool(target, scratch, v.WhirlStrength, v.WhirlDirection, v.WhirlX, v.WhirlY);
    });
  } else if (e == "Wipe") {
    Wipe(doc, work, f, v, N);
  }
  doc.ImgView321->Invalidate();
}

}  // namespace brm
