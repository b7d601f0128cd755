// The fill tool's seed fill by colour tolerance: from a clicked pixel, every 4-connected pixel
// whose red, green and blue each lie within the tolerance of a reference colour is recoloured by
// one of the fill modes (colour, colourize, darken, lighten, picture, region, gradient or
// texture), and the preparation of the fill picture (placement, tint, light-source emboss).
//
// The bitmap is treated as a 24-bit picture: only red, green and blue are read and written, the
// alpha byte of every pixel is kept.
#pragma once

#include <cstdint>
#include <string>

#include "raster/bitmap32.h"
#include "raster/color32.h"

namespace brm {

// Fill modes.
enum : uint8_t {
  fmColor = 0,       // old x Keep + fill x (1 - Keep)
  fmHue = 1,         // the fill colour's hue, the pixel's saturation and lightness
  fmSaturation = 2,  // c - Amount x (1 - c)
  fmImage = 3,       // the fill picture's pixel at (x, y), blended as fmColor; marks the mask
  fmDarken = 4,      // (1 - Amount) x c
  fmLighten = 5,     // Amount x 255 + (1 - Amount) x v
  fmLighten1 = 6,    // Amount x 1 + (1 - Amount) x v
  fmRegion = 7,      // blended as fmColor; the region is collected white on black
  fmGradient = 10    // the fill picture's pixel at (x - MinX, y - MinY); marks the mask
};

// What the fill needs of the windows above the engine: the image-attribute settings of the main
// window, the active document, the picture reader and the resampler. The main window installs
// its own; until then the defaults answer (no document, tile placement, no tint or emboss).
class TToleranceFillServices {
 public:
  virtual ~TToleranceFillServices() = default;
  // 0 tile, 1 stretch, 2 centre, 3 at (MergeStartX, MergeStartY).
  virtual int32_t MergePlacement() const { return 0; }
  virtual int32_t MergeStartX() const { return 0; }
  virtual int32_t MergeStartY() const { return 0; }
  virtual bool MergeTint() const { return false; }
  virtual bool MergeEmboss() const { return false; }
  virtual int32_t MergeIntensity() const { return 50; }  // 0..100
  // The active document window, when one is active: its drawing colours, its caption (the file
  // name) and its edit view's bitmap (pattern settings and pattern bitmap).
  virtual bool HasActiveDocument() const { return false; }
  virtual TColor LeftColor() const { return clBlack; }
  virtual TColor RightColor() const { return clWhite; }
  virtual std::string DocumentCaption() const { return ""; }
  virtual TBitmap32* DocumentViewBitmap() const { return nullptr; }
  // Reads a picture file; raises when it cannot.
  virtual void LoadPicture(const std::string& fileName, TBitmap32& picture) const;
  // Resamples src into dst (already sized) with the Lanczos-3 filter, support 3. The engine has
  // no such filter of its own: the default raises Exception("No resampler installed").
  virtual void StretchPicture(TBitmap32& dst, const TBitmap32& src) const;
};

// The installed services (the defaults when none are installed).
TToleranceFillServices& ToleranceFillServices();
// Installs services; nullptr restores the defaults. Not owned.
void SetToleranceFillServices(TToleranceFillServices* services);

// The region box of the last region fill: MaxX and MaxY are one past the last filled column and
// row. A region fill starts it at (32000, 32000, 0, 0); the gradient fill reads it.
struct TFillRegionBox {
  int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};
TFillRegionBox& FillRegionBox();

// Fills from (X, Y) (nothing when it lies outside Bitmap). FillColor and RefColor are the class
// library's colours; Tolerance 0..1 reaches 150 per channel at 1; Keep is the share of the old
// colour in the blending modes; Amount the strength of modes 2, 4, 5 and 6. Modes 3 and 10 set
// MaskBitmap's pixel of every filled point that lies on it to opaque white. PatternFile names the
// fill picture of the other modes (the active document's file when it names no file; Bitmap
// itself when neither exists). An unreadable picture file raises.
void ToleranceFill(TBitmap32& MaskBitmap, TBitmap32& Bitmap, int32_t X, int32_t Y, TColor FillColor, TColor RefColor,
                   double Tolerance, double Amount, double Keep, uint8_t Mode, const std::string& PatternFile);

// Lays the fill picture out to W x H by the placement of the services (see MergePlacement).
void LayOutFillSource(TBitmap32& source, int32_t W, int32_t H, const TToleranceFillServices& services);

// The light-source emboss of the whole bitmap: light at its centre, radii its width and height.
void LightEffect(TBitmap32& Bitmap, TColor Color, int32_t Intensity);
// Emboss of the rectangle (Left, Top)-(Right, Bottom), inclusive, with a light at (LightX,
// LightY); Color is packed as a TColor32 (red in bits 16-23). Nothing for zero radii.
void EmbossWithLight(TBitmap32& Bitmap, int32_t LightX, int32_t LightY, int32_t RadiusX, int32_t RadiusY,
                     int32_t Intensity, TColor32 Color, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
// Every pixel becomes (R, G, B) scaled by its brightest channel.
void TintFillSource(TBitmap32& Bitmap, uint8_t R, uint8_t G, uint8_t B);

}  // namespace brm
