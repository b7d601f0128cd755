// The small OpenGL scene of the "3d Scene" dialog: solid shapes and extruded text (the entities),
// one camera, lights, a mouse manipulator, and the scene that draws them through OpenGL 1.1's
// fixed functions and GLU into its window picture, and finally into two bitmaps (a mask and the
// lit image).
//
// The scene draws off-screen through Qt's OpenGL module (a compatibility-profile context over an
// off-screen surface, framebuffer objects for the pictures); the window shows the picture of the
// last draw. Entities and lights are owned by their creator; the scene only lists them.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "raster/bitmap32.h"

struct GLUquadric;
class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLFramebufferObject;
class QSurfaceFormat;

namespace brm {

// The floating-point environment: all floating-point exceptions masked while the scene draws,
// the caller's environment restored afterwards (pending exceptions cleared).
struct TFPUState {
  std::array<unsigned char, 64> Saved{};
};
TFPUState MaskFPUExceptions();
void RestoreFPUControl(const TFPUState& state);

class TsceneGL;

// The kinds of scene object (their list rows in the dialog).
enum class TEntityKind : uint8_t { Cube, Pyramid, Cone, Sphere, Text, Cylinder, Disk };

class Tentity {
 public:
  Tentity();
  virtual ~Tentity();
  Tentity(const Tentity&) = delete;
  Tentity& operator=(const Tentity&) = delete;

  uint8_t Color[4] = {128, 128, 128, 255};  // R, G, B, A
  float Position[3] = {0, 0, 0};
  float Rotation[3] = {0, 0, 0};  // degrees about x, y, z
  uint8_t Style = 2;              // 1 lines (wire frame), 2 filled
  float Scale[3] = {1, 1, 1};
  int32_t Sides = 12;  // slices of round shapes, stacks of the sphere
  std::string Caption;

  void SetColor(uint8_t r, uint8_t g, uint8_t b);
  void SetPosition(float x, float y, float z);
  // Draws the entity in the current context: matrix pushed, polygon mode by style, moved and
  // turned, scaled (not text), its colour, its shape, matrix popped. The base draws no shape.
  virtual void Redraw();
  // The shape only, with the quadric and the counts of the pass: `bitmapPass` uses 1 for every
  // stacks and loops count and the sphere's sides for its slices and stacks.
  virtual void DrawShape(GLUquadric* quadric, bool bitmapPass) {}
  virtual TEntityKind Kind() const = 0;
  virtual bool Scaled() const { return true; }

 protected:
  void Place() const;
  GLUquadric* quadric_ = nullptr;  // the shapes' own quadric (fill style)
};

class T3DCube : public Tentity {
 public:
  T3DCube();
  void DrawShape(GLUquadric* q, bool bitmapPass) override;
  TEntityKind Kind() const override { return TEntityKind::Cube; }
};

class T3DCylinder : public Tentity {
 public:
  T3DCylinder();
  void DrawShape(GLUquadric* q, bool bitmapPass) override;
  TEntityKind Kind() const override { return TEntityKind::Cylinder; }
};

class T3DCone : public Tentity {
 public:
  T3DCone();
  float BottomRadius = 1.0f;
  float TopRadius = 1.5f;
  void DrawShape(GLUquadric* q, bool bitmapPass) override;
  TEntityKind Kind() const override { return TEntityKind::Cone; }
};

class T3DSphere : public Tentity {
 public:
  T3DSphere();
  void DrawShape(GLUquadric* q, bool bitmapPass) override;
  TEntityKind Kind() const override { return TEntityKind::Sphere; }
};

class T3DDisk : public Tentity {
 public:
  T3DDisk();
  void DrawShape(GLUquadric* q, bool bitmapPass) override;
  TEntityKind Kind() const override { return TEntityKind::Disk; }
};

class T3Dpyramid : public Tentity {
 public:
  T3Dpyramid();
  void DrawShape(GLUquadric* q, bool bitmapPass) override;
  TEntityKind Kind() const override { return TEntityKind::Pyramid; }
};

// Text extruded along z from the glyph outlines of its font: 256 display lists from the list
// base, one per character code (ANSI), each advancing by the character's width. An em is one
// scene unit.
class T3Dtext : public Tentity {
 public:
  static constexpr size_t kMaxText = 255;
  // The font "Arial" of height -10, weight 400; extrusion 0.3; text "Morrowvane"; glyphs built
  // on the scene's window context.
  T3Dtext(TsceneGL* scene, int32_t listBase);
  ~T3Dtext() override;
  TCanvasFont Font;  // face, weight (fsBold) and italic (fsItalic)
  int32_t FontHeight = -10;
  int32_t Weight = 400;
  bool Italic = false;
  float Extrusion = 0.3f;
  int32_t ListBase = 0;
  // Leave the glyph lists when destroyed (other text objects share them).
  bool KeepLists = false;
  // The text, cut to 255 characters.
  void SetText(const std::string& text);
  const std::string& Text() const { return text_; }
  int32_t TextLength() const { return int32_t(text_.size()); }
  // Builds the glyph lists at the list base on the scene's window context.
  void BuildFont();
  // Builds them at `base` in the context current now.
  void BuildGlyphLists(int32_t base) const;
  void DrawShape(GLUquadric* q, bool bitmapPass) override;
  TEntityKind Kind() const override { return TEntityKind::Text; }
  bool Scaled() const override { return false; }
  // The bytes drawn: the text as single-byte characters.
  std::string AnsiText() const;

 private:
  TsceneGL* scene_;
  std::string text_;
};

struct Tmypoint {
  float X = 0, Y = 0, Z = 0;
  uint8_t R = 128, G = 128, B = 128;
};

struct Tvertex {
  float X = 0, Y = 0, Z = 0;
  Tmypoint Point;
  void SetPosition(float x, float y, float z) { Point.X = x, Point.Y = y, Point.Z = z; }
};

class Tcamera {
 public:
  double Eye[3] = {0, 0, 0};
  double Centre[3] = {0, 0, -100};
  double Up[3] = {0, 1, 0};
  void SetPosition(double x, double y, double z) { Eye[0] = x, Eye[1] = y, Eye[2] = z; }
  void SetTarget(double x, double y, double z) { Centre[0] = x, Centre[1] = y, Centre[2] = z; }
  void SetUp(double x, double y, double z) { Up[0] = x, Up[1] = y, Up[2] = z; }
  void Apply() const;
};

class Tlight {
 public:
  // Type 1..8 picks GL_LIGHT0..GL_LIGHT7; another type has no light.
  explicit Tlight(int32_t type);
  ~Tlight();
  Tlight(const Tlight&) = delete;
  Tlight& operator=(const Tlight&) = delete;
  Tvertex Vertex;  // spot direction; its point is the position
  float Ambient[4] = {1, 1, 1, 1};
  float Diffuse[4] = {0.25f, 0.25f, 0.25f, 1};
  float Specular[4] = {0.1f, 0.1f, 0.1f, 1};
  int32_t LightId = -1;
  int32_t Kind = 2;  // 1 spot, any other plain
  float SpotCutOff = 60;
  float SpotExponent = 100;
  float Attenuation = 0.01f;
  int32_t AttenuationKind = 2;  // 1 constant, 2 linear, 3 quadratic
  void SetAmbient(float r, float g, float b, float a);
  void SetDiffuse(float r, float g, float b, float a);
  void SetSpecular(float r, float g, float b, float a);
  void SetDirection(float x, float y, float z);
  void Apply() const;

 private:
  GLUquadric* quadric_ = nullptr;
};

// Turns (left drag) and moves in depth (right drag) one entity by mouse moves.
class T3dMouse {
 public:
  explicit T3dMouse(Tentity* entity) : Entity(entity) {}
  Tentity* Entity = nullptr;
  bool LeftDrag = false, RightDrag = false;
  // Anchors and factors in the order x, y, z, rotation x, y, z.
  float Anchor[6] = {0, 0, 0, 0, 0, 0};
  float Factor[6] = {1, 1, 1, 1, 1, 1};
  void SetScale(float x, float y, float z, float rx, float ry, float rz);
  // A mouse move with the buttons held (left, right) at p, q, r (the dialog passes x, y, x).
  void Move(bool leftDown, bool rightDown, float p, float q, float r);
};

class TsceneGL {
 public:
  TsceneGL();
  ~TsceneGL();
  TsceneGL(const TsceneGL&) = delete;
  TsceneGL& operator=(const TsceneGL&) = delete;

  // The two bitmaps RenderToBitmaps draws (set by the dialog; their sizes fix the pictures').
  TBitmap32* ImageBitmap = nullptr;
  TBitmap32* MaskBitmap = nullptr;
  std::vector<Tentity*> Entities;
  std::vector<Tlight*> Lights;
  bool Active = false;
  float FieldOfView = 30, NearPlane = 1, FarPlane = 100;
  bool BitmapMode = false;
  Tcamera Camera;

  // The window's rendering context: made current, depth test, face culling and lighting on.
  // False (and not active) when no OpenGL is to be had.
  bool InitRC(int32_t width, int32_t height);
  void FreeRC();
  // The surface format of a window or bitmap context: RGBA, 24 colour bits, a depth buffer.
  QSurfaceFormat PixelFormat() const;
  // Makes the window context current (false when there is none).
  bool MakeCurrent();
  void DoneCurrent();
  // The window picture's size, the projection and the viewport; nothing unless both are positive.
  void UpdateArea(int32_t width, int32_t height);
  // Draws the window picture: the camera, every light, a black clear, each entity in list order.
  bool DrawWindow();
  // The window picture drawn last.
  QImage WindowPicture() const;
  // Draws both passes into the mask and image bitmaps (nothing unless active).
  void RenderToBitmaps();
  // Whether the context offers OpenGL at all (after InitRC).
  std::string Renderer() const;

 private:
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLContext> context_;
  std::unique_ptr<QOpenGLFramebufferObject> window_;
  int32_t width_ = 0, height_ = 0;
};

}  // namespace brm
