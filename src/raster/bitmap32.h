// TBitmap32: the 32-bit ARGB pixel buffer of the whole editor, with its base classes
// TThreadPersistent (change notification, locking) and TCustomMap (size), the transfers between
// bitmaps and onto drawing surfaces, and the drawing style that shapes, lines, text and painting
// read from the bitmap they draw into.
//
// Pixels are one contiguous top-down array of TColor32 (64-byte aligned); a TCanvas over the
// same memory plays the part of the bitmap's device context for text, lines and region fills.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/pixel_buffer.h"
#include "raster/color32.h"
#include "raster/geometry.h"
#include "raster/paint_context.h"

class QImage;

namespace brm {

class TStream;

class TThreadPersistent;
using TPersistentNotify = std::function<void(TThreadPersistent* Sender)>;

// Counts nested BeginUpdate/EndUpdate calls; Changed fires OnChange only outside them.
class TThreadPersistent {
 public:
  TThreadPersistent();
  virtual ~TThreadPersistent();
  TThreadPersistent(const TThreadPersistent&) = delete;
  TThreadPersistent& operator=(const TThreadPersistent&) = delete;

  void BeginUpdate();
  // Fails with EAssertionFailed "Unpaired TThreadPersistent.EndUpdate" when no BeginUpdate is open.
  void EndUpdate();
  virtual void Changed();
  void Lock();
  void Unlock();

  int32_t UpdateCount() const { return updateCount_; }
  int32_t LockCount() const;

  TPersistentNotify OnChange;

 protected:
  // Re-entrant, like the platform's critical section; the bitmap's font shares it.
  std::recursive_mutex LockSection;

 private:
  int32_t lockCount_ = 0;
  int32_t updateCount_ = 0;
};

// A two-dimensional map with a size.
class TCustomMap : public TThreadPersistent {
 public:
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetWidth(int32_t value) { SetSize(value, height_); }
  void SetHeight(int32_t value) { SetSize(width_, value); }

  virtual void Delete() { SetSize(0, 0); }
  virtual bool Empty() const { return width_ == 0 || height_ == 0; }
  virtual void Resized();
  // Stores both values; true when either differed.
  virtual bool SetSize(int32_t newWidth, int32_t newHeight);

  TPersistentNotify OnResize;

 protected:
  int32_t width_ = 0;
  int32_t height_ = 0;
};

enum TDrawMode : uint8_t { dmOpaque, dmBlend, dmCustom };
enum TStretchFilter : uint8_t { sfNearest, sfLinear, sfLinear2, sfSpline };
enum TTextDir : uint8_t { mvLeft = 0, mvCenter = 1, mvRight = 2 };

// Per-pixel combine of dmCustom transfers: F over B with master weight M.
using TPixelCombineEvent = std::function<void(TColor32 F, TColor32& B, TColor32 M)>;
// Asked by painting for a stamp when the bitmap has none.
using TStampEvent = std::function<void(BrushPtr& BrushStamp)>;

// The font of a bitmap's text operations. Every setter fires OnChange (the bitmap deselects the
// font from its canvas then) and is serialised with the owner's lock.
class TBitmapFont {
 public:
  const TCanvasFont& Data() const { return data_; }
  const std::string& Name() const { return data_.Name; }
  int32_t Size() const;
  int32_t Height() const { return data_.Height; }
  uint8_t Style() const { return data_.Style; }
  TCanvasColor Color() const { return data_.Color; }
  int32_t Angle() const { return data_.Angle; }
  bool AntiAlias() const { return data_.AntiAlias; }

  void SetName(const std::string& value);
  void SetSize(int32_t points);  // points at 96 dots per inch; clears a pixel height
  void SetHeight(int32_t pixels);
  void SetStyle(uint8_t value);
  void SetColor(TCanvasColor value);
  void SetAngle(int32_t value);
  void SetAntiAlias(bool value);
  void Assign(const TCanvasFont& font);
  void Assign(const TBitmapFont& font) { Assign(font.data_); }

  std::function<void()> OnChange;

 private:
  friend class TBitmap32;
  template <class F>
  void Modify(F&& f);
  TCanvasFont data_;
  std::recursive_mutex* ownerLock_ = nullptr;
};

// The clone rectangle of PaintStroke that clones nothing.
inline constexpr TRect kNoClone{-1, -1, -1, -1};

class TBitmap32 : public TCustomMap {
 public:
  TBitmap32();
  ~TBitmap32() override;

  // ---- size, events, assignment ----
  bool SetSize(int32_t newWidth, int32_t newHeight) override;
  void Delete() override { SetSize(0, 0); }
  bool Empty() const override;
  virtual void HandleChanged();

  void Assign(const TBitmap32* source);  // nullptr empties the bitmap
  // As Assign, taking the source's memory instead of copying it where the sizes differ (where
  // they agree the pixels are copied into this bitmap's own); the source is left empty.
  void TakePixels(TBitmap32& source);
  // A decoded picture of w x h pixels (alpha kept) as the bitmap's content: where the size
  // changes the buffer itself becomes the bitmap's memory, without a copy.
  void AdoptPicture(int32_t w, int32_t h, TPixelBuffer&& pixels) { AdoptPixels(w, h, std::move(pixels), false); }
  // From the windowing library's picture: pictures without 32 bits per pixel get alpha 255.
  void Assign(const QImage& source);
  void AssignTo(QImage& dest) const;  // 32-bit ARGB, alpha kept

  // ---- "Data" stream: width, height (little-endian int32), then the pixels row 0 first ----
  void WriteData(TStream& stream) const;
  // Raises EReadError "Stream read error" for a short or inconsistent stream (checked before the
  // bitmap is resized); Changed runs anyway.
  void ReadData(TStream& stream);
  // Whether "Data" is stored against an ancestor (nullptr: none): not when both hold the same picture.
  bool DataDiffers(const TBitmap32* ancestor) const;

  // ---- files ----
  // Loads every picture format the file readers know; a failed load raises and leaves the
  // bitmap as it was. Files without alpha get alpha 255.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;  // 32-bit Windows bitmap

  // ---- pixel access ----
  TColor32* Bits() const { return bits_; }
  TColor32* GetScanLine(int32_t y) const { return bits_ + ptrdiff_t(y) * width_; }
  TColor32* ScanLine(int32_t y) const { return GetScanLine(y); }
  TColor32* GetPixelPtr(int32_t x, int32_t y) const { return bits_ + ptrdiff_t(y) * width_ + x; }
  TColor32 GetPixel(int32_t x, int32_t y) const { return bits_[ptrdiff_t(y) * width_ + x]; }
  void SetPixel(int32_t x, int32_t y, TColor32 value) { bits_[ptrdiff_t(y) * width_ + x] = value; }
  TColor32 GetPixelS(int32_t x, int32_t y) const {
    return (x >= 0 && y >= 0 && x < width_ && y < height_) ? GetPixel(x, y) : OuterColor_;
  }
  void SetPixelS(int32_t x, int32_t y, TColor32 value) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) SetPixel(x, y, value);
  }
  void SetPixelT(int32_t x, int32_t y, TColor32 value);
  void SetPixelTS(int32_t x, int32_t y, TColor32 value);
  // X, Y in 24.8 fixed point; the caller calls EMMS afterwards.
  void SetPixelAA(int32_t x, int32_t y, TColor32 value);
  void SetPixelAAS(int32_t x, int32_t y, TColor32 value);
  // X, Y as TFixed.
  void SetPixelXS(TFixed x, TFixed y, TColor32 value);
  TRect BoundsRect() const { return {0, 0, width_, height_}; }

  // ---- fills ----
  void Clear(TColor32 color);
  void ClearBlack() { Clear(0xFF000000u); }
  void FillRectRaw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color);
  void FillRectS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color);
  void FillRectRegion(const TRect& rect, const TRegion& region, TColor32 color);
  void CanvasLine(const TRect& points, TColor color, int32_t penWidth);
  void ResetAlpha();

  // ---- font and text ----
  TBitmapFont& Font() { return font_; }
  const TBitmapFont& Font() const { return font_; }
  void SetFont(const TCanvasFont& font);
  void SetFont(const TBitmapFont& font) { SetFont(font.Data()); }
  void FontChanged();
  void UpdateFont();
  TSize TextExtent(const std::string& text);
  int32_t TextHeight(const std::string& text) { return TextExtent(text).cy; }
  int32_t TextWidth(const std::string& text) { return TextExtent(text).cx; }
  void Textout(int32_t x, int32_t y, const std::string& text);
  void TextoutRect(const TRect& rect, uint32_t flags, const std::string& text);

  // The drawing surface over the pixels (the device context); nullptr while the bitmap is empty.
  TCanvas* Canvas() const { return canvas_.get(); }

  // ---- transfers ----
  void Draw(int32_t x, int32_t y, TBitmap32* src);
  void DrawRects(const TRect& dstRect, const TRect& srcRect, TBitmap32* src);
  void DrawFromDC(const TRect& dstRect, const TRect& srcRect, const TCanvas& srcDC);
  void DrawTo(TBitmap32* dst);
  void DrawToAt(TBitmap32* dst, int32_t x, int32_t y);
  void DrawToRect(TBitmap32* dst, const TRect& dstRect);
  // Stretched transfer with the drop shadow; never lets an exception out.
  void DrawToRects(TBitmap32* dst, const TRect& dstRect, const TRect& srcRect);
  void DrawToDC(TCanvas& dc, int32_t x, int32_t y);
  void DrawToDCRects(TCanvas& dc, const TRect& dstRect, const TRect& srcRect, bool useDIB);
  void BlitToDC(TCanvas& dc, TBitmap32* other, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t dstW,
                int32_t dstH, int32_t srcW, int32_t srcH);
  // Clipped transfer with the global mask step; false when an exception was raised inside.
  bool DrawClipped(TBitmap32* dst, TRect dstRect, TRect srcRect, bool stretch);

  // ---- published properties ----
  TDrawMode DrawMode() const { return DrawMode_; }
  void SetDrawMode(TDrawMode value);
  uint32_t MasterAlpha() const { return MasterAlpha_; }
  void SetMasterAlpha(uint32_t value);
  TColor32 OuterColor() const { return OuterColor_; }
  void SetOuterColor(TColor32 value) { OuterColor_ = value; }
  TStretchFilter StretchFilter() const { return StretchFilter_; }
  void SetStretchFilter(TStretchFilter value);
  TTextDir textdir() const { return textdir_; }
  void Settextdir(TTextDir value);  // stores and calls Changed when it differs
  uint16_t linewidth() const { return linewidth_; }
  void Setlinewidth(uint16_t value) { linewidth_ = value; }

  TPersistentNotify OnHandleChanged;
  TPixelCombineEvent OnPixelCombine;
  TStampEvent OnStampEvent;

  // ---- plain fields ----
  TColor32 PenColor = 0xFFFFFFFFu;
  float StippleStep = 1.0f;
  int32_t PenPosX = 0, PenPosY = 0;
  TFixed PenPosXF = 0, PenPosYF = 0;

  // ---- drawing style ----
  float ArrowLength = 2.0f;  // base width of arrow heads as a multiple of linewidth
  float ArrowWidth = 2.0f;   // head length as a multiple of its base
  void SetArrowLength(float value) {
    if (value > 0) ArrowLength = value;
  }
  void SetArrowWidth(float value) {
    if (value > 0) ArrowWidth = value;
  }
  uint8_t ArrowEnds = 0;
  uint8_t ArrowClass = 1;
  // 256 x 256 light fall-off read by the lighting effects; one table shared by every bitmap.
  const uint8_t* LightTable = nullptr;
  int32_t ArrowHead[6] = {0, 0, 0, 0, 0, 0};
  std::string PatternFile;
  int32_t TextBounds[4] = {0, 0, 0, 0};
  int32_t StrokeStep = 0;
  TPoint TextExtrudeDir{1, -1};
  int32_t TextExtrudeOffset[2] = {20, 20};
  int32_t DabState = 0;
  int32_t TextExtrudeDepth = 20;
  bool TextExtrude = false;
  bool TextOutline = false;
  bool TextOption3 = false;
  bool PatternTile = true;
  bool FadeOn = false;
  long double FadeStep = 1.0L;
  long double FadeLevel = 0.0L;
  long double DabFadeLevel = 0.0L;
  std::string ButtonImageFile;
  BrushPtr BrushStamp = nullptr;  // not owned
  int32_t ShapeOption = 0;
  int32_t ShapeKind = 0;
  int32_t ShapeSides = 6;
  int32_t ShapeRadius = 50;
  int32_t PolygonRotation = 90;  // degrees: where a border polygon's first corner lies
  int32_t ShadowAlpha = 96;
  int32_t BevelDepth = 80;
  int32_t StrokeOption = 170;
  bool FrameFlag = false;
  bool FrameFlag2 = true;
  bool FrameInvert = false;
  uint8_t FrameBands = 3;
  uint8_t FrameStyle = 2;
  int32_t GradientStyle = 0;
  int32_t GradientParam = 90;
  int32_t GradientAngle = 0;
  int32_t ShadowDirection = 0;
  int32_t ShadowDistance = 8;
  int32_t FrameKind = 0;
  int32_t FrameScale = 100;
  int32_t Param416 = 100;
  int32_t AreaLeft = 0;
  int32_t AreaTop = 0;
  bool ToolFlag = false;  // the brush paints from the stroke source (retouch, effects brush, clone)
  bool AuxLayerOn = false;
  bool UsePattern = false;
  bool UseGradient = false;
  bool Hollow = false;
  bool WaterOnly = false;
  bool LightOn = false;  // a light-source marker is on the view (3D objects are lit)
  bool ArrowOnly = false;
  bool RandomRotate = false;
  // The tools' paint context; this bitmap frees the whole chain when it is destroyed.
  TPaintContext* PaintContext = nullptr;
  int32_t FrameWork[4] = {0, 0, 0, 0};
  TPoint GradientCenter{55, 50};  // percent of width and height
  // Where the gradient's centre was last clicked in the fill-style preview (preview pixels).
  TPoint GradientClickPoint{0, 0};
  // 255 minus the tools' intensity, kept beside it for the painting routines.
  uint8_t InverseIntensity = 0;
  TColor32 ShadowColor = 0xFF000000u;
  TColor32 BevelDark = 0xFF808080u;
  TColor32 BevelLight = 0xFFCFCFCFu;
  TColor32 FillColor = 0;
  std::unique_ptr<TBitmap32> PatternBitmap;  // owned
  int32_t BlendMode = 0;
  int32_t TextAntiAlias = 0;
  bool UpperLayer = false;

  // Stores the pattern file name and, when the file exists, loads it into PatternBitmap
  // (stretched to this bitmap's size when PatternTile is false).
  void SetPatternFile(const std::string& fileName);
  // PatternBitmap becomes a copy of from's (its picture, gradient style, angle and centre), or
  // none when from has none.
  void CopyPatternBitmap(const TBitmap32& from);

  // ---- painting (this bitmap carries the paint context; target nullptr paints into this one) ----
  // Applies the paint context's mode once at (x, y); cloneRect.Left = Right = -1: no clone source.
  void PaintStroke(TBitmap32* target, int32_t x, int32_t y, TColor32 color, TRect cloneRect);
  // Lays one colour dab of the brush at (x, y).
  void PaintDab(TBitmap32* target, int32_t x, int32_t y, TColor32 color);
  // One PaintDab at every pixel of the line, both ends included.
  void DabLine(TBitmap32* target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color);
  // Dabs along the cubic Bezier curve of the first four points (fewer: nothing).
  void DabBezier(TBitmap32* target, const std::vector<TPoint>& points, TColor32 color);
  // One PaintStroke at every pixel of the line, both ends included; moves cloneRect with the
  // point (unless its Left and Right are -1), records StrokeStep and signals Changed.
  void StrokeLine(TBitmap32* target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, TRect& cloneRect);

  // ---- pixel runs ----
  // PaintStroke at every pixel of the run (no target, no clone source); nothing when x2 < x1.
  void StrokeHorzLine(int32_t x1, int32_t y, int32_t x2, TColor32 color);
  void StrokeVertLine(int32_t x, int32_t y1, int32_t y2, TColor32 color);
  // BlendMem of the colour along the run, unclipped; nothing when x2 < x1.
  void BlendHorzLine(int32_t x1, int32_t y, int32_t x2, TColor32 color);
  void BlendVertLine(int32_t x, int32_t y1, int32_t y2, TColor32 color);
  // Ordered and clipped to the bitmap first.
  void BlendHorzLineS(int32_t x1, int32_t y, int32_t x2, TColor32 color);
  void BlendVertLineS(int32_t x, int32_t y1, int32_t y2, TColor32 color);

  // ---- lines (the end point only when last is set) ----
  void StrokeSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, bool last);
  void StrokeSegmentS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, bool last);
  void LineT(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, bool last);
  void LineTS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, bool last);
  void LineX(TFixed x1, TFixed y1, TFixed x2, TFixed y2, TColor32 color, bool last);
  void LineXS(TFixed x1, TFixed y1, TFixed x2, TFixed y2, TColor32 color, bool last);
  void LineAS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, bool last);
  void MoveTo(int32_t x, int32_t y) {
    PenPosX = x;
    PenPosY = y;
  }
  void LineToS(int32_t x, int32_t y);
  void LineToTS(int32_t x, int32_t y);
  void MoveToX(TFixed x, TFixed y) {
    PenPosXF = x;
    PenPosYF = y;
  }
  void LineToXS(TFixed x, TFixed y);

  // ---- arrow heads ----
  void SetArrowEnds(uint8_t value) { ArrowEnds = value; }
  // Paints the shaft and the heads of the line p1-p2 into target (nullptr: this bitmap).
  void DrawArrowHeads(TBitmap32* target, TPoint p1, TPoint p2, TColor32 color, int32_t width);
  void DrawArrowHead(TBitmap32* target, TPoint from, TPoint other, TPoint tip, bool isEnd, TColor32 color,
                     int32_t width);

 private:
  void FreePixels();
  void ReplacePixels(int32_t w, int32_t h, const uint32_t* src, bool resetAlpha);
  // As ReplacePixels, taking the buffer itself (w x h pixels) where the size changes: the
  // decoded picture becomes the bitmap's memory without a copy.
  void AdoptPixels(int32_t w, int32_t h, TPixelBuffer&& pixels, bool resetAlpha);
  // SetSize with the new memory given (taken over, freed on failure); nullptr: allocated here.
  bool Resize(int32_t newWidth, int32_t newHeight, TColor32* adopted);
  // Stores a property's new value and signals Changed when it differs.
  template <typename T>
  void StoreAndNotify(T& field, T value) {
    if (field != value) {
      field = value;
      Changed();
    }
  }

  TColor32* bits_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
  TBitmapFont font_;
  bool fontSelected_ = false;  // Font is selected into the canvas
  TDrawMode DrawMode_ = dmOpaque;
  uint32_t MasterAlpha_ = 255;
  TColor32 OuterColor_ = 0;
  TStretchFilter StretchFilter_ = sfNearest;
  TTextDir textdir_ = mvLeft;
  uint16_t linewidth_ = 1;
};

// The light fall-off table shared by every bitmap (65,536 bytes, row-major r x 256 + c).
const uint8_t* SharedLightTable();

// Mask bitmaps applied by every clipped transfer; nullptr until CreateGlobalMasks.
extern TBitmap32* GlobalMask;
extern TBitmap32* GlobalMaskScratch;
// Start-up and shut-down of the two mask bitmaps (the main window calls them).
void CreateGlobalMasks();
void FreeGlobalMasks();

}  // namespace brm
