/*
 * Draws solid shapes and extruded text with fixed-function OpenGL and GLU into off-screen
 * framebuffers. InitRC must succeed before the window calls do anything; after that DrawWindow
 * sets the camera, then the lights, then lets each entity draw itself, and WindowPicture reads the
 * result back. RenderToBitmaps follows a separate path with a new context for each of its two
 * passes, placing the entities itself but sharing their DrawShape. Display lists belong to one
 * context, so text glyphs are compiled once for the window and again in each bitmap pass.
 */
#include "scene3d/scene_gl.h"

#include <QFont>
#include <QFontMetricsF>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QString>
#include <QSurfaceFormat>
#include <cfenv>
#include <cstring>
#include <deque>

// After Qt's OpenGL headers, which bring the system's gl.h.
#include <GL/glu.h>

#include "raster/glyph_outline.h"

namespace brm {

static_assert(sizeof(fenv_t) <= sizeof(TFPUState::Saved), "the saved environment must fit");

// The environment is copied out before feholdexcept changes it, so Saved holds the caller's own
// masks and flags. Pair each call with RestoreFPUControl.
TFPUState MaskFPUExceptions() {
  TFPUState state;
  fenv_t env;
  fegetenv(&env);
  std::memcpy(state.Saved.data(), &env, sizeof env);
  // Holding the environment masks every exception (they are then only flagged).
  feholdexcept(&env);
  return state;
}

void RestoreFPUControl(const TFPUState& state) {
  fenv_t env;
  std::memcpy(&env, state.Saved.data(), sizeof env);
  feclearexcept(FE_ALL_EXCEPT);
  fesetenv(&env);
}

namespace {

// The caller owns the result. It is null when GLU has no memory, which the shapes' DrawShape
// methods test for.
GLUquadric* FillQuadric() {
  GLUquadric* q = gluNewQuadric();
  if (q) gluQuadricDrawStyle(q, GLU_FILL);
  return q;
}

// Stacks and loops: 100 for filled shapes, 1 for wire frames in the window; 1 in the bitmaps.
GLint Stacks(const Tentity& e, bool bitmapPass) { return bitmapPass || e.Style == 1 ? 1 : 100; }

// Closed disks at both ends of a tube of height h from radius r0 (at z = 0) to r1.
void Tube(GLUquadric* q, double r0, double r1, double h, GLint slices, GLint stacks) {
  gluCylinder(q, r0, r1, h, slices, stacks);
  // A GLU disk faces +z. Turned inside, the bottom disk faces -z, away from the tube, so face
  // culling keeps it when seen from below.
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0, r0, slices, stacks);
  // The matrix stays moved by h on return, so callers must draw between a matrix push and pop.
  glTranslatef(0, 0, float(h));
  // This also leaves the quadric facing outwards for the next draw, since an entity reuses its own
  // quadric.
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluDisk(q, 0, r1, slices, stacks);
}

// ---- glyph extrusion: outlines tessellated by GLU into a front, a back and the sides ----

using TTessVertex = std::array<GLdouble, 3>;

void GLAPIENTRY TessBegin(GLenum type) { glBegin(type); }
void GLAPIENTRY TessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void GLAPIENTRY TessEnd() { glEnd(); }
// GLU calls this where contours cross and needs a new vertex. It keeps the returned address until
// the polygon ends; a deque's push_back leaves earlier elements in place, so those addresses stay
// valid.
void GLAPIENTRY TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* polygonData) {
  auto* extra = static_cast<std::deque<TTessVertex>*>(polygonData);
  extra->push_back({coords[0], coords[1], coords[2]});
  *out = extra->back().data();
}
void GLAPIENTRY TessError(GLenum) {}

// Points of an em: the outlines come at 1024 points on a 96-dot-per-inch surface.
constexpr double kOutlineEm = 1024.0 * 96.0 / 72.0;

void TessellateFace(GLUtesselator* tess, const TStrokeCollection& strokes, double z, bool front) {
  std::vector<TTessVertex> points;
  // GLU holds pointers into this vector until gluTessEndPolygon. Reserving room for every stroke
  // keeps push_back from moving the points; the contours together must not exceed Count().
  points.reserve(size_t(strokes.Count()));
  std::deque<TTessVertex> extra;
  glNormal3f(0, 0, front ? 1.0f : -1.0f);
  // GLU winds its triangles counterclockwise about this normal, so the back face needs -1 to
  // survive face culling when seen from behind.
  gluTessNormal(tess, 0, 0, front ? 1 : -1);
  gluTessBeginPolygon(tess, &extra);
  for (int32_t c = 0; c < strokes.ContourCount(); ++c) {
    const int32_t first = strokes.FirstStrokeOfContour(c), n = strokes.ContourStrokeCount(c);
    if (first < 0 || n < 2) continue;
    gluTessBeginContour(tess);
    for (int32_t i = 0; i < n; ++i) {
      const TStrokeRecord& s = strokes.Strokes()[size_t(first + i)];
      // Only the start of each stroke is passed on: its end is the next stroke's start, and GLU
      // closes the contour. With about 1365.33 outline units to the em, an x1 of 683 becomes about
      // 0.5.
      points.push_back({s.x1 / kOutlineEm, s.y1 / kOutlineEm, z});
      gluTessVertex(tess, points.back().data(), points.back().data());
    }
    gluTessEndContour(tess);
  }
  // The tessellation callbacks may run as late as this call, so points and extra must still be
  // alive here.
  gluTessEndPolygon(tess);
}

}  // namespace

// ---- entities ----

Tentity::Tentity() = default;
Tentity::~Tentity() {
  if (quadric_) gluDeleteQuadric(quadric_);
}

// The alpha in Color[3] stays as it was.
void Tentity::SetColor(uint8_t r, uint8_t g, uint8_t b) { Color[0] = r, Color[1] = g, Color[2] = b; }
void Tentity::SetPosition(float x, float y, float z) { Position[0] = x, Position[1] = y, Position[2] = z; }

// OpenGL applies the last matrix call to the vertices first: the shape turns about z, then y, then
// x around its own origin, and is moved last.
void Tentity::Place() const {
  glTranslatef(Position[0], Position[1], Position[2]);
  glRotatef(Rotation[0], 1, 0, 0);
  glRotatef(Rotation[1], 0, 1, 0);
  glRotatef(Rotation[2], 0, 0, 1);
}

void Tentity::Redraw() {
  glPushMatrix();
  glPolygonMode(GL_FRONT_AND_BACK, Style == 1 ? GL_LINE : GL_FILL);
  Place();
  // Scaling after Place stretches the shape along its own axes before it is turned.
  if (Scaled()) glScalef(Scale[0], Scale[1], Scale[2]);
  glColor4ub(Color[0], Color[1], Color[2], Color[3]);
  DrawShape(quadric_, false);
  glPopMatrix();
}

T3DCube::T3DCube() { quadric_ = FillQuadric(); }
void T3DCube::DrawShape(GLUquadric* q, bool bitmapPass) {
  // Four slices turn the round tube into a square prism. With radius 1 the corners lie on the unit
  // circle, so a side is about 1.414 long, against a height of 1.5.
  if (q) Tube(q, 1, 1, 1.5, 4, Stacks(*this, bitmapPass));
}

T3DCylinder::T3DCylinder() {
  quadric_ = FillQuadric();
  // DrawShape makes a tube of height 1, so this scale gives it a length of 4.
  Scale[2] = 4;
}
void T3DCylinder::DrawShape(GLUquadric* q, bool bitmapPass) {
  if (q) Tube(q, 1, 1, 1, Sides, Stacks(*this, bitmapPass));
}

T3DCone::T3DCone() { quadric_ = FillQuadric(); }
void T3DCone::DrawShape(GLUquadric* q, bool bitmapPass) {
  if (q) Tube(q, BottomRadius, TopRadius, 1, Sides, Stacks(*this, bitmapPass));
}

T3DSphere::T3DSphere() { quadric_ = FillQuadric(); }
void T3DSphere::DrawShape(GLUquadric* q, bool bitmapPass) {
  if (!q) return;
  // Sides sets the stacks in both branches. Only the bitmap pass uses it for the slices too; the
  // window takes 200 when filled and 20 otherwise.
  if (bitmapPass)
    gluSphere(q, 1, Sides, Sides);
  else
    gluSphere(q, 1, Style == 2 ? 200 : 20, Sides);
}

T3DDisk::T3DDisk() { quadric_ = FillQuadric(); }
void T3DDisk::DrawShape(GLUquadric* q, bool bitmapPass) {
  if (!q) return;
  const GLint stacks = Stacks(*this, bitmapPass);
  // The same disk is drawn twice, facing opposite ways, so that culling leaves one visible from
  // either side.
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0, 1.5, Sides, stacks);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluDisk(q, 0, 1.5, Sides, stacks);
}

T3Dpyramid::T3Dpyramid() { quadric_ = FillQuadric(); }
void T3Dpyramid::DrawShape(GLUquadric* q, bool bitmapPass) {
  if (!q) return;
  const GLint stacks = Stacks(*this, bitmapPass);
  // Three slices growing from radius 0 to 1 make a three-sided pyramid with its tip at z = 0 and
  // its base at z = 1, closed by the last disk.
  gluCylinder(q, 0, 1, 1, 3, stacks);
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0, 0, 3, stacks);
  glTranslatef(0, 0, 1);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluDisk(q, 0, 1, 3, stacks);
}

// The font name must be set before BuildFont reads it. A later change to the font, weight, italic
// or extrusion shows in the window only after another BuildFont, whereas a new text needs none,
// because the lists are per character.
T3Dtext::T3Dtext(TsceneGL* scene, int32_t listBase) : ListBase(listBase), scene_(scene) {
  Font.Name = "Arial";
  SetText("Morrowvane");
  BuildFont();
}

T3Dtext::~T3Dtext() {
  // glDeleteLists acts on whichever context is current, hence MakeCurrent first. The scene must
  // therefore outlive its text objects.
  if (!KeepLists && scene_ && scene_->MakeCurrent()) glDeleteLists(GLuint(ListBase), 256);
}

void T3Dtext::SetText(const std::string& text) {
  // The text buffer holds 255 characters: a longer text is cut there.
  text_ = text.substr(0, kMaxText);
}

// Each byte returned selects one glyph list. An "é" takes two bytes in text_ but becomes the
// single byte 233 here.
std::string T3Dtext::AnsiText() const {
  const QByteArray bytes = QString::fromUtf8(text_.data(), qsizetype(text_.size())).toLatin1();
  return std::string(bytes.constData(), size_t(bytes.size())).substr(0, kMaxText);
}

void T3Dtext::BuildFont() {
  if (scene_ && scene_->MakeCurrent()) BuildGlyphLists(ListBase);
}

void T3Dtext::BuildGlyphLists(int32_t base) const {
  // Clearing the old range first lets the font be rebuilt at the same base; unused list numbers
  // are ignored.
  glDeleteLists(GLuint(base), 256);
  TCanvasFont font = Font;
  font.Style = uint8_t((Weight >= 700 ? fsBold : 0) | (Italic ? fsItalic : 0));
  TTTFToVectorConverter converter;
  converter.SetFont(font);
  QFont qfont(QString::fromStdString(font.Name));
  // Measuring at the outlines' own scale lets the advance below be divided by the same em as the
  // coordinates.
  qfont.setPixelSize(int(kOutlineEm));
  qfont.setBold(Weight >= 700);
  qfont.setItalic(Italic);
  const QFontMetricsF metrics(qfont);
  GLUtesselator* tess = gluNewTess();
  if (!tess) return;
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&TessBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&TessVertex));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&TessEnd));
  // The DATA form of the callback receives the pointer given to gluTessBeginPolygon, which is how
  // TessCombine reaches the deque of its face.
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombine));
  gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(&TessError));
  // Under the odd rule a contour inside another cuts a hole whichever way it runs, as in the
  // letter "o".
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  const double depth = Extrusion;
  for (int32_t code = 0; code < 255; ++code) {
    glNewList(GLuint(base + code), GL_COMPILE);
    // Control codes below 32 get a list with no shape and no advance.
    std::unique_ptr<TStrokeCollection> strokes = code >= 32 ? converter.CharacterOutline(uint32_t(code)) : nullptr;
    if (strokes && strokes->Count() > 0) {
      TessellateFace(tess, *strokes, 0, true);
      TessellateFace(tess, *strokes, -depth, false);
      // The sides face either way round: drawn from both sides.
      glDisable(GL_CULL_FACE);
      glBegin(GL_QUADS);
      for (const TStrokeRecord& s : strokes->Strokes()) {
        const double x1 = s.x1 / kOutlineEm, y1 = s.y1 / kOutlineEm, x2 = s.x2 / kOutlineEm, y2 = s.y2 / kOutlineEm;
        // The normal is perpendicular to the stroke in the xy plane: a stroke from (0, 0) to (0.5,
        // 0) gives (0, -0.5, 0).
        glNormal3d(y2 - y1, x1 - x2, 0);
        glVertex3d(x1, y1, 0);
        glVertex3d(x2, y2, 0);
        glVertex3d(x2, y2, -depth);
        glVertex3d(x1, y1, -depth);
      }
      glEnd();
      // This is recorded in the list, so culling is on after each drawn glyph. Both InitRC and
      // RenderToBitmaps work with it on.
      glEnable(GL_CULL_FACE);
    }
    const double advance = code >= 32 ? metrics.horizontalAdvance(QChar(char16_t(code))) / kOutlineEm : 0.0;
    // The recorded move shifts the origin for the next glyph, so calling the lists in a row sets
    // the text. The caller's matrix pop undoes the sum.
    glTranslated(advance, 0, 0);
    glEndList();
  }
  gluDeleteTess(tess);
}

void T3Dtext::DrawShape(GLUquadric*, bool bitmapPass) {
  const std::string bytes = AnsiText();
  // The base is added to each byte: in the bitmap pass "M", code 77, calls list 1077.
  // RenderToBitmaps must have built the lists at 1000 in its own context beforehand.
  glListBase(GLuint(bitmapPass ? 1000 : ListBase));
  glCallLists(GLsizei(bytes.size()), GL_UNSIGNED_BYTE, bytes.data());
  glListBase(0);
}

// ---- camera, light, manipulator ----

void Tcamera::Apply() const { gluLookAt(Eye[0], Eye[1], Eye[2], Centre[0], Centre[1], Centre[2], Up[0], Up[1], Up[2]); }

Tlight::Tlight(int32_t type) : quadric_(FillQuadric()) {
  // Type 3 gives GL_LIGHT2. Any type outside 1 to 8 leaves LightId at -1, and Apply then does
  // nothing.
  if (type >= 1 && type <= 8) LightId = int32_t(GL_LIGHT0) + type - 1;
}
Tlight::~Tlight() {
  if (quadric_) gluDeleteQuadric(quadric_);
}

void Tlight::SetAmbient(float r, float g, float b, float a) {
  Ambient[0] = r, Ambient[1] = g, Ambient[2] = b, Ambient[3] = a;
}
void Tlight::SetDiffuse(float r, float g, float b, float a) {
  Diffuse[0] = r, Diffuse[1] = g, Diffuse[2] = b, Diffuse[3] = a;
}
void Tlight::SetSpecular(float r, float g, float b, float a) {
  Specular[0] = r, Specular[1] = g, Specular[2] = b, Specular[3] = a;
}
void Tlight::SetDirection(float x, float y, float z) { Vertex.X = x, Vertex.Y = y, Vertex.Z = z; }

// OpenGL transforms the position and spot direction by the modelview matrix at the time of the
// call, so the camera must be applied first for them to count as scene coordinates.
void Tlight::Apply() const {
  if (LightId < 0) return;
  const GLenum id = GLenum(LightId);
  glPushMatrix();
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  const GLfloat position[4] = {Vertex.Point.X, Vertex.Point.Y, Vertex.Point.Z, 1};
  GLfloat direction[3] = {0, 0, -1};
  // A cut-off of 180 means no cone, so a plain light also undoes spot settings left from an
  // earlier draw.
  GLfloat cutOff = 180, exponent = 0;
  if (Kind == 1) {
    cutOff = SpotCutOff;
    exponent = SpotExponent;
    direction[0] = Vertex.X, direction[1] = Vertex.Y, direction[2] = Vertex.Z;
  }
  glLightf(id, GL_SPOT_CUTOFF, cutOff);
  glLightf(id, GL_SPOT_EXPONENT, exponent);
  glLightfv(id, GL_SPOT_DIRECTION, direction);
  glLightfv(id, GL_POSITION, position);
  glLightfv(id, GL_AMBIENT, Ambient);
  glLightfv(id, GL_DIFFUSE, Diffuse);
  glLightfv(id, GL_SPECULAR, Specular);
  // Only the chosen factor is set and the others keep the context's values. With OpenGL's defaults
  // and linear 0.01, a light 50 units away is divided by 1 + 0.5, leaving about two thirds.
  switch (AttenuationKind) {
    case 1: glLightf(id, GL_CONSTANT_ATTENUATION, Attenuation); break;
    case 2: glLightf(id, GL_LINEAR_ATTENUATION, Attenuation); break;
    case 3: glLightf(id, GL_QUADRATIC_ATTENUATION, Attenuation); break;
    default: break;
  }
  glEnable(id);
  // The material is shared by the whole scene, so the last light applied decides the shininess and
  // specular colour. With GL_COLOR_MATERIAL on, each entity's glColor supplies ambient and
  // diffuse.
  glMaterialf(GL_FRONT, GL_SHININESS, 128);
  glMaterialfv(GL_FRONT, GL_AMBIENT, Ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, Diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, Specular);
  glPopMatrix();
}

void T3dMouse::SetScale(float x, float y, float z, float rx, float ry, float rz) {
  Factor[0] = x, Factor[1] = y, Factor[2] = z, Factor[3] = rx, Factor[4] = ry, Factor[5] = rz;
}

// The first move of a drag only sets anchors, chosen so that the later formula starts from the
// present value. With Rotation[0] 30, factor 0.5 and q 100, a[3] is 40; a move to q 110 then gives
// (110 - 40) * 0.5 = 35. The factors are divisors, so they must not be 0.
void T3dMouse::Move(bool leftDown, bool rightDown, float p, float q, float r) {
  if (!Entity) return;
  Tentity& e = *Entity;
  float* a = Anchor;
  const float* f = Factor;
  if (leftDown) {
    if (!LeftDrag) {
      // This anchor is taken from p but later subtracted from r, so it fits only while the caller
      // passes the same value for both.
      a[5] = p - e.Rotation[2] / f[5];
      a[3] = q - e.Rotation[0] / f[3];
      LeftDrag = true;
    } else {
      e.Rotation[0] = (p - a[3]) * f[3];
      e.Rotation[1] = (q - a[4]) * f[4];
      e.Rotation[2] = (r - a[5]) * f[5];
    }
  } else {
    // Releasing the button ends the drag, so the next press measures new anchors.
    LeftDrag = false;
  }
  if (rightDown) {
    if (!RightDrag) {
      a[2] = q - e.Position[2] / f[2];
      a[4] = p - e.Rotation[1] / f[4];
      RightDrag = true;
    } else {
      e.Position[2] = (q - a[2]) * f[2];
      // While both drags run, this later assignment overrides the left drag's Rotation[1].
      e.Rotation[1] = (p - a[4]) * f[4];
    }
  } else {
    RightDrag = false;
  }
}

// ---- the scene ----

TsceneGL::TsceneGL() = default;

TsceneGL::~TsceneGL() {
  if (Active) FreeRC();
}

QSurfaceFormat TsceneGL::PixelFormat() const {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  // Matrix stacks, display lists and glBegin exist only outside the core profile.
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setVersion(2, 1);
  f.setRedBufferSize(8);
  f.setGreenBufferSize(8);
  f.setBlueBufferSize(8);
  f.setDepthBufferSize(24);
  f.setSwapBehavior(BitmapMode ? QSurfaceFormat::SingleBuffer : QSurfaceFormat::DoubleBuffer);
  return f;
}

bool TsceneGL::InitRC(int32_t width, int32_t height) {
  if (Active) FreeRC();
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->setFormat(PixelFormat());
  surface_->create();
  context_ = std::make_unique<QOpenGLContext>();
  context_->setFormat(PixelFormat());
  // On failure both objects are dropped and Active stays false, so MakeCurrent keeps refusing.
  if (!surface_->isValid() || !context_->create() || !context_->makeCurrent(surface_.get())) {
    context_.reset();
    surface_.reset();
    return false;
  }
  // Active must be set before UpdateArea, whose MakeCurrent fails without it.
  Active = true;
  width_ = height_ = 0;
  UpdateArea(std::max(1, width), std::max(1, height));
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  return true;
}

void TsceneGL::FreeRC() {
  // The framebuffer's OpenGL objects are released through their own context, so it is made current
  // before window_ goes.
  if (context_ && surface_) context_->makeCurrent(surface_.get());
  window_.reset();
  if (context_) context_->doneCurrent();
  context_.reset();
  surface_.reset();
  Active = false;
}

bool TsceneGL::MakeCurrent() {
  if (!Active || !context_ || !context_->makeCurrent(surface_.get())) return false;
  if (window_) {
    // Making the context current may set the viewport to the surface's size: the window's again.
    window_->bind();
    glViewport(0, 0, width_, height_);
  }
  return true;
}

void TsceneGL::DoneCurrent() {
  if (context_) context_->doneCurrent();
}

std::string TsceneGL::Renderer() const {
  if (!Active || !const_cast<TsceneGL*>(this)->MakeCurrent()) return {};
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

void TsceneGL::UpdateArea(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || !MakeCurrent()) return;
  // The framebuffer is replaced only when the size changes, and a new one starts without the old
  // picture. The projection is redone on each call, so a changed field of view or clip plane takes
  // effect here.
  if (!window_ || width != width_ || height != height_) {
    window_ = std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::CombinedDepthStencil);
    window_->bind();
    width_ = width;
    height_ = height;
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The field of view is vertical; a 400 by 200 window gets the aspect ratio 2 and sees twice as
  // wide as high.
  gluPerspective(FieldOfView, double(width) / double(height), NearPlane, FarPlane);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_MODELVIEW);
}

bool TsceneGL::DrawWindow() {
  if (!MakeCurrent()) return false;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  Camera.Apply();
  // Lights follow the camera because their positions pass through its matrix.
  for (const Tlight* light : Lights) light->Apply();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_COLOR_MATERIAL);
  for (Tentity* e : Entities) e->Redraw();
  glFinish();
  return true;
}

QImage TsceneGL::WindowPicture() const {
  if (!window_ || !const_cast<TsceneGL*>(this)->MakeCurrent()) return {};
  return window_->toImage().convertToFormat(QImage::Format_RGB32);
}

namespace {

// The picture of a framebuffer into a bitmap of the same size, opaque.
void TakePicture(QOpenGLFramebufferObject& fbo, TBitmap32& target) {
  // Qt returns the image with its top row first, so rows are copied without flipping.
  const QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
  target.SetSize(image.width(), image.height());
  if (!target.Bits()) return;
  for (int32_t y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int32_t x = 0; x < image.width(); ++x)
      target.Bits()[size_t(y) * size_t(image.width()) + size_t(x)] = line[x] | 0xFF000000u;
  }
  target.Changed();
}

}  // namespace

void TsceneGL::RenderToBitmaps() {
  if (!Active || !MaskBitmap || !ImageBitmap || !surface_) return;
  // The mask's size rules both passes; TakePicture resizes the image bitmap to match.
  const int32_t w = MaskBitmap->Width(), h = MaskBitmap->Height();
  if (w <= 0 || h <= 0) return;
  const TFPUState fpu = MaskFPUExceptions();
  // PixelFormat reads this flag, so it must be set before the contexts are made and cleared
  // afterwards.
  BitmapMode = true;
  for (const bool maskPass : {true, false}) {
    // A new context starts with default state and no display lists, so neither pass inherits
    // anything from the window or the other pass. If it can't be made, that pass is skipped and
    // its bitmap is left alone.
    QOpenGLContext context;
    context.setFormat(PixelFormat());
    if (!context.create() || !context.makeCurrent(surface_.get())) continue;
    {
      // The inner block destroys the framebuffer while its context is still current.
      QOpenGLFramebufferObject fbo(w, h, QOpenGLFramebufferObject::CombinedDepthStencil);
      fbo.bind();
      auto projection = [&] {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(FieldOfView, double(w) / double(h), NearPlane, FarPlane);
        glViewport(0, 0, w, h);
        glMatrixMode(GL_MODELVIEW);
      };
      if (maskPass) {
        glEnable(GL_COLOR_MATERIAL);
        projection();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(0, 0, 0, 0, 0, -100, 0, 1, 0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        // Without lighting the entities take one flat colour, giving a silhouette on the black
        // clear.
        glDisable(GL_LIGHTING);
      } else {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Here the camera matters only to the lights. The view is reset below, and the entities
        // are seen from the origin along -z, as in the mask, so both pictures line up.
        Camera.Apply();
        for (const Tlight* light : Lights) light->Apply();
        glEnable(GL_COLOR_MATERIAL);
        projection();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(0, 0, 0, 0, 0, -100, 0, 1, 0);
      }
      for (Tentity* e : Entities) {
        // Each text rebuilds the lists at 1000 just before it is drawn, so several texts with
        // different fonts can use the same numbers in turn.
        if (auto* text = dynamic_cast<T3Dtext*>(e)) text->BuildGlyphLists(1000);
        glPushMatrix();
        GLUquadric* q = FillQuadric();
        glPolygonMode(GL_FRONT_AND_BACK, e->Style == 1 ? GL_LINE : GL_FILL);
        // These steps must match Place and the scaling in Redraw, or the bitmaps would differ from
        // the window.
        glTranslatef(e->Position[0], e->Position[1], e->Position[2]);
        glRotatef(e->Rotation[0], 1, 0, 0);
        glRotatef(e->Rotation[1], 0, 1, 0);
        glRotatef(e->Rotation[2], 0, 0, 1);
        if (maskPass)
          glColor4ub(255, 255, 255, 100);
        else
          glColor4ub(e->Color[0], e->Color[1], e->Color[2], e->Color[3]);
        if (e->Scaled()) glScalef(e->Scale[0], e->Scale[1], e->Scale[2]);
        e->DrawShape(q, true);
        if (q) gluDeleteQuadric(q);
        glPopMatrix();
      }
      glFinish();
      TakePicture(fbo, maskPass ? *MaskBitmap : *ImageBitmap);
    }
    // No context is current after this; window calls get theirs back through MakeCurrent.
    context.doneCurrent();
  }
  BitmapMode = false;
  RestoreFPUControl(fpu);
}

}  // namespace brm
