// The software renderer of 3D objects (the cube, cone, sphere and pyramid of the 3D tool): one
// quad mesh (Mesh3D) per frame into a 16-bit 5-5-5 frame, faces filled row by row through an edge
// buffer, textured from a fixed 128 x 128 texture, shaded by one directional light and projected
// with a focal length of 700. Back faces are dropped by a normal test; there is no depth buffer.
//
// A caller sets the frame's size (the object's render size), the mode and the light, then
// ClearFrame, RenderObject and Flip; Flip hands the finished frame to BeforeFlip, whose handler
// copies it where it belongs. The main window keeps one hidden instance for every 3D command.
//
// Rendering allocates nothing: the edge buffer, texture and shade table are fixed arrays and the
// frame is written in place (a mesh's own work arrays take memory at its first render only).
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "raster/bitmap32.h"
#include "raster/bitmap_layer_mesh.h"
#include "raster/color32.h"
#include "scene3d/dib16.h"

namespace brm {

enum TRenderMode : int32_t { rmWireframe = 0, rmSolid = 1, rmSolidShade = 2, rmSolidTexture = 3, rmShadedTexture = 4 };

struct TVector3 {
  float X = 0, Y = 0, Z = 0;
};

class TGMP {
 public:
  static constexpr int32_t kMaxFrameHeight = 480;  // rows of the edge buffer
  static constexpr int32_t kTextureSize = 128;
  static constexpr int32_t kFocalLength = 700;
  static constexpr int32_t kAmbient = 4;

  // A 200 x 200 frame of colour 0, light from (100, 0, -100) toward the origin, wire frames.
  TGMP();
  TGMP(const TGMP&) = delete;
  TGMP& operator=(const TGMP&) = delete;

  // The frame's size. A change rebuilds both buffers at the new size (new pixels 0); a height
  // above 480 becomes 480, negative sizes 0. The same size again changes nothing.
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetSize(int32_t width, int32_t height);
  void SetWidth(int32_t width) { SetSize(width, height_); }
  void SetHeight(int32_t height) { SetSize(width_, height); }

  // Factor of the diffuse light.
  float LightStrength = 0.01f;
  // How RenderObject draws.
  TRenderMode RenderMode = rmWireframe;
  // Called by Flip with the frame (top-down, 5-5-5) before it is shown.
  std::function<void(const QImage& canvas)> BeforeFlip;

  // The background colour (a TColor); setting it repaints (Paint).
  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor color);
  // When on, RotateObject first lays the foreground buffer over the frame; setting it repaints.
  bool EnableForegroundBitmap() const { return enableForeground_; }
  void SetEnableForegroundBitmap(bool on);
  // A picture drawn into the foreground buffer by Paint (a copy is kept).
  const QImage& ForegroundBitmap() const { return foregroundPicture_; }
  void SetForegroundBitmap(const QImage& picture) { foregroundPicture_ = picture.copy(); }

  // The frame filled with ToColor15(BackColor).
  void ClearFrame();
  // Renders the mesh into the frame by RenderMode, over what the frame holds. Only the first
  // 0..101 faces of the face count are used, whatever the count says.
  void RenderObject(Mesh3D& mesh);
  // BeforeFlip with the frame, then the frame is shown (Screen()).
  void Flip();
  // The frame filled with the background, the foreground picture drawn into the foreground
  // buffer, then Flip.
  void Paint();
  void PaintWithForeground();
  // Every foreground pixel that is not 0 replaces the frame's pixel.
  void OverlayForeground();
  // The texture from the picture's top-left 128 x 128 pixels; white where it has none.
  void SetTexture(const QImage& picture);
  // The light shines along a - b (made unit length).
  void SetLightDirection(const TVector3& a, const TVector3& b);
  const TVector3& Light() const { return light_; }
  // Both colours into the mesh, FillColor15 from colour 1.
  static void SetObjectColor(Mesh3D& mesh, TColor color1, TColor color2);
  // Turns the model faces by the angle (radians) about each axis whose flag is not 0, in the
  // order z, x, y.
  void RotateObject(Mesh3D& mesh, float angle, float aboutX, float aboutY, float aboutZ);

  // A TColor as 5-5-5: each channel round(c x 0.12109375), halves to even.
  static uint16_t ToColor15(TColor color);
  // A 5-5-5 colour lit by a shade level 0..31 (15 leaves it, 0 black, 31 white).
  uint16_t ShadeColor15(uint16_t color, uint8_t level) const;
  int32_t ShadeTable(int32_t channel, int32_t level) const { return shade_[size_t(channel)][size_t(level)]; }

  // The frame being drawn, the foreground buffer and what the renderer shows after Flip.
  TDIB16bit& Frame() { return *frame_; }
  const TDIB16bit& Frame() const { return *frame_; }
  TDIB16bit& Foreground() { return *foreground_; }
  const TDIB16bit& Screen() const { return *screen_; }
  uint16_t Texel(int32_t u, int32_t v) const { return texture_[size_t(u * kTextureSize + v)]; }

 private:
  struct TEdgeRow {
    int32_t Left = -16000, Right = 0;
    int32_t LeftU = 0, LeftV = 0, RightU = 0, RightV = 0;
  };
  struct TProjected {
    int32_t Column = 0, SpanRow = 0, LineY = 0;
  };
  void BuildShadeTable();
  void ResetEdges();
  void SolidEdge(int32_t x1, int32_t r1, int32_t x2, int32_t r2);
  void TexturedEdge(int32_t x1, int32_t r1, int32_t u1, int32_t v1, int32_t x2, int32_t r2, int32_t u2, int32_t v2);
  void FillSolidSpans(uint16_t color);
  void FillTexturedSpans(bool shaded, uint8_t level);
  TProjected Project(const float* p) const;
  // A line on the frame in top-down coordinates, leaving out its last pixel (pens of 2 or more
  // pixels are round and cover both ends).
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color);
  void Dot(int32_t x, int32_t y, uint16_t color);
  void FaceLines(const MeshFace& face, uint16_t color);

  int32_t width_ = 0, height_ = 0, cx_ = 0, cy_ = 0;
  TColor backColor_ = 0;
  bool enableForeground_ = false;
  QImage foregroundPicture_;
  std::unique_ptr<TDIB16bit> frame_, foreground_, screen_;
  std::array<uint16_t, kTextureSize * kTextureSize> texture_{};
  std::array<TEdgeRow, kMaxFrameHeight> edges_{};
  std::array<std::array<int32_t, 32>, 32> shade_{};
  TVector3 light_{};
  TVector3 eye_{};
  int32_t penWidth_ = 1;  // the pen of the frame's canvas, kept between renders
};

// A rendered frame into an object's picture: the same size, opaque, and every pixel equal to the
// corner pixel transparent (colour kept).
void FrameToObjectPicture(const QImage& canvas, TBitmap32& picture);

// The render mode of a solid 3D object in construction: shaded with a light marker, textured
// when the texture file exists.
TRenderMode SolidRenderMode(bool hasLightMarker, bool textureExists);

}  // namespace brm
