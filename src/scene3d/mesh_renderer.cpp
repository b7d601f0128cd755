/*
 * Draws one mesh of quads and triangles into a 16-bit frame. RenderObject first moves the faces by
 * the mesh's position, drops those too near or turned away and works out their light, then draws
 * the rest in the mesh's own order. For each filled face ResetEdges clears the shared edge buffer,
 * SolidEdge or TexturedEdge records the leftmost and rightmost column of the rows it crosses, and
 * a span filler paints between them. Outlines go through Line and Dot instead, which use the width
 * held in penWidth_. The frame reaches screen_ through Flip.
 */
#include "scene3d/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brm {

namespace {

// Halves to even; values far outside any frame (or not numbers) are pulled in first, so that a
// damaged mesh cannot overflow the conversion.
int32_t RoundInFrame(double value) {
  // Clamping leaves a NaN as it is, and converting one to int32_t is undefined, so it becomes 0
  // here.
  if (std::isnan(value)) return 0;
  value = std::clamp(value, -1.0e9, 1.0e9);
  return int32_t(std::nearbyint(value));
}

uint8_t ClampChannel(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// How many rows an edge steps one at a time before its first row in the frame; beyond that it
// jumps (only edges reaching far outside the frame are affected).
constexpr int32_t kExactLeadRows = 100000;

}  // namespace

TRenderMode SolidRenderMode(bool hasLightMarker, bool textureExists) {
  if (hasLightMarker) return textureExists ? rmShadedTexture : rmSolidShade;
  return textureExists ? rmSolidTexture : rmSolid;
}

void FrameToObjectPicture(const QImage& canvas, TBitmap32& b) {
  const QImage frame = canvas.convertToFormat(QImage::Format_RGB888);
  b.SetSize(frame.width(), frame.height());
  TColor32* px = b.Bits();
  if (!px) return;
  for (int32_t y = 0; y < frame.height(); ++y) {
    const uchar* line = frame.constScanLine(y);
    for (int32_t x = 0; x < frame.width(); ++x) *px++ = Color32FromRGBA(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
  }
  // The background becomes transparent (and object pixels that happen to have its colour).
  const int64_t n = int64_t(b.Width()) * b.Height();
  TColor32* bits = b.Bits();
  // A copy, not a reference: the loop clears the alpha of bits[0] first, and later pixels must
  // still be compared with the unchanged colour.
  const TColor32 corner = bits[0];
  for (int64_t i = 0; i < n; ++i)
    if (bits[i] == corner) bits[i] = SetAlpha(corner, 0);
}

TGMP::TGMP() {
  SetSize(200, 200);
  SetLightDirection({100, 0, -100}, {0, 0, 0});
  BuildShadeTable();
}

// The height limit matters because edges_ is indexed by frame row and has 480 entries. A real
// change replaces all three buffers, so references taken earlier from Frame, Foreground, Screen or
// their images no longer hold.
void TGMP::SetSize(int32_t width, int32_t height) {
  width = std::max(0, width);
  height = std::clamp(height, 0, kMaxFrameHeight);
  if (frame_ && width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  cx_ = width_ / 2;
  cy_ = height_ / 2;
  frame_ = std::make_unique<TDIB16bit>(height_, width_);
  foreground_ = std::make_unique<TDIB16bit>(height_, width_);
  screen_ = std::make_unique<TDIB16bit>(height_, width_);
}

void TGMP::SetBackColor(TColor color) {
  backColor_ = color;
  Paint();
}

void TGMP::SetEnableForegroundBitmap(bool on) {
  enableForeground_ = on;
  Paint();
}

// The factor is 31/256, so 255 gives 30.88 and rounds to 31, and 128 gives exactly 15.5 and rounds
// to 16. A TColor holds red in its low byte while 5-5-5 has it on top: 0x0000FF becomes 0x7C00.
uint16_t TGMP::ToColor15(TColor color) {
  auto five = [](int32_t c) { return uint16_t(std::nearbyint(double(c & 0xFF) * 0.12109375)); };
  return uint16_t(five(color) << 10 | five(color >> 8) << 5 | five(color >> 16));
}

// Two straight ramps per channel value c meet at level 15: from 0 up to c, then from c up to 31.
// For c = 10, level 6 gives 4, level 15 gives 10, level 19 gives 15.25 and so 15, and level 31
// gives 31.
void TGMP::BuildShadeTable() {
  for (int32_t c = 0; c < 32; ++c) {
    const double fc = double(float(c / 15.0)), gc = double(float((31 - c) / 16.0));
    for (int32_t k = 0; k < 32; ++k)
      shade_[size_t(c)][size_t(k)] =
          k <= 15 ? int32_t(std::nearbyint(k * fc)) : int32_t(std::nearbyint((k - 15) * gc + 15 * fc));
  }
}

uint16_t TGMP::ShadeColor15(uint16_t color, uint8_t level) const {
  const auto& t = shade_;
  const size_t k = std::min<size_t>(level, 31);
  return uint16_t(t[(color >> 10) & 31][k] << 10 | t[(color >> 5) & 31][k] << 5 | t[color & 31][k]);
}

void TGMP::ClearFrame() { frame_->Fill(ToColor15(backColor_)); }

void TGMP::Flip() {
  if (BeforeFlip) BeforeFlip(frame_->Image());
  frame_->Draw(*screen_);
}

void TGMP::Paint() {
  frame_->Fill(ToColor15(backColor_));
  if (!foregroundPicture_.isNull()) {
    const int32_t w = std::min(width_, int32_t(foregroundPicture_.width()));
    const int32_t h = std::min(height_, int32_t(foregroundPicture_.height()));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const QRgb p = foregroundPicture_.pixel(x, y);
        foreground_->SetPixel(x, height_ - 1 - y, ToColor15(TColor(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16)));
      }
  }
  Flip();
}

void TGMP::PaintWithForeground() {
  Paint();
  OverlayForeground();
}

void TGMP::OverlayForeground() {
  for (int32_t r = 0; r < height_; ++r) {
    const uint16_t* from = foreground_->Row(r);
    uint16_t* to = frame_->Row(r);
    for (int32_t x = 0; x < width_; ++x)
      if (from[x] != 0) to[x] = from[x];
  }
}

// texture_ is stored column by column with v counted from the picture's bottom: pixel (0, 0) lands
// at index 127, which is Texel(0, 127). The UV tables in RenderObject and the lookup in
// FillTexturedSpans rely on this layout.
void TGMP::SetTexture(const QImage& picture) {
  for (int32_t x = 0; x < kTextureSize; ++x)
    for (int32_t y = 0; y < kTextureSize; ++y) {
      TColor c = clWhite;
      if (x < picture.width() && y < picture.height()) {
        const QRgb p = picture.pixel(x, y);
        c = TColor(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
      }
      texture_[size_t(x * kTextureSize + (kTextureSize - 1 - y))] = ToColor15(c);
    }
}

// The stored vector points from b to a, so faces turned toward a are the bright ones; (100, 0,
// -100) against the origin gives about (0.707, 0, -0.707). For equal points the tiny length avoids
// a division by zero and gives a zero vector, which leaves just the ambient level.
void TGMP::SetLightDirection(const TVector3& a, const TVector3& b) {
  const float dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
  double length = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
  if (length == 0) length = 1e-7;
  light_ = {float(dx / length), float(dy / length), float(dz / length)};
}

void TGMP::SetObjectColor(Mesh3D& mesh, TColor color1, TColor color2) {
  mesh.Color1 = color1;
  mesh.Color2 = color2;
  mesh.FillColor15 = ToColor15(color1);
}

// Turns the stored model itself about its own origin, so repeated calls add up and their rounding
// errors stay in the vertices. Each turn works on the result of the one before it, so another
// order would give another pose.
void TGMP::RotateObject(Mesh3D& mesh, float angle, float aboutX, float aboutY, float aboutZ) {
  if (enableForeground_) OverlayForeground();
  const float c = float(std::cos(double(angle))), s = float(std::sin(double(angle)));
  const int32_t count = std::clamp(mesh.FaceCount, 0, kMeshMaxFaces);
  if (count == 0) return;
  MeshFace* faces = mesh.ModelFaces.data();
  for (int32_t f = 0; f < count; ++f) {
    MeshFace& face = faces[f];
    const int32_t n = std::clamp(face.VertexCount, 0, 4);
    for (int32_t i = 0; i < n; ++i) {
      float& x = face.Vertices[i][0];
      float& y = face.Vertices[i][1];
      float& z = face.Vertices[i][2];
      if (aboutZ != 0) {
        const float nx = c * x - s * y, ny = s * x + c * y;
        x = nx, y = ny;
      }
      if (aboutX != 0) {
        const float ny = c * y - s * z, nz = s * y + c * z;
        y = ny, z = nz;
      }
      if (aboutY != 0) {
        const float nz = c * z - s * x, nx = c * x + s * z;
        z = nz, x = nx;
      }
    }
  }
}

// The eye looks along negative z, so the division flips signs and the subtractions turn them back.
// With cx_ and cy_ at 100, the point (1, 1, -7) gives q = -100: column 200, SpanRow 200 counted up
// from the bottom, LineY 0 counted down from the top. Callers must pass a z of -1 or less;
// RenderObject drops other faces before drawing.
TGMP::TProjected TGMP::Project(const float* p) const {
  const double q = kFocalLength * double(p[1]) / double(p[2]);
  return {cx_ - RoundInFrame(kFocalLength * double(p[0]) / double(p[2])), RoundInFrame(cy_ - q), RoundInFrame(cy_ + q)};
}

// Only Left is reset: -16000 marks a row that no edge has crossed yet, and the first edge to cross
// it writes the other fields it needs.
void TGMP::ResetEdges() {
  for (int32_t r = 0; r < height_; ++r) edges_[size_t(r)].Left = -16000;
}

// Walks one edge upward, both end rows included, and widens each row's span to hold it. From (0,
// 0) to (10, 4) the step is 2.5, and rows 0 to 4 get columns 0, 2, 5, 8 and 10, since halves round
// to even. A level edge adds nothing, because the edges joined to it already mark its two ends.
void TGMP::SolidEdge(int32_t x1, int32_t r1, int32_t x2, int32_t r2) {
  if (r1 == r2) return;
  if (r1 > r2) std::swap(x1, x2), std::swap(r1, r2);
  const float dx = float(x2 - x1) / float(r2 - r1);
  float x = float(x1);
  int32_t r = r1;
  if (r < 0 && -int64_t(r) > kExactLeadRows) {
    x = float(double(x1) + double(dx) * (0.0 - r1));
    r = 0;
  }
  const int32_t last = std::min(r2, height_ - 1);
  for (; r <= last; ++r, x += dx) {
    if (r < 0) continue;
    TEdgeRow& e = edges_[size_t(r)];
    const int32_t rx = RoundInFrame(x);
    if (e.Left == -16000) {
      e.Left = e.Right = rx;
    } else {
      if (x < float(e.Left)) e.Left = rx;
      if (x > float(e.Right)) e.Right = rx;
    }
  }
}

// The same walk as SolidEdge with texture coordinates carried along in 1/256 steps. From u = 0 to
// 127 over 10 rows, du is 32512 / 10 = 3251, so the last row holds 32510, which >> 8 turns into
// 126. The swap must take u and v with their end, or the texture would run backwards.
void TGMP::TexturedEdge(int32_t x1, int32_t r1, int32_t u1, int32_t v1, int32_t x2, int32_t r2, int32_t u2,
                        int32_t v2) {
  if (r1 == r2) return;
  if (r1 > r2) std::swap(x1, x2), std::swap(r1, r2), std::swap(u1, u2), std::swap(v1, v2);
  const float dx = float(x2 - x1) / float(r2 - r1);
  const int64_t du = int64_t(u2 - u1) * 256 / (int64_t(r2) - r1), dv = int64_t(v2 - v1) * 256 / (int64_t(r2) - r1);
  float x = float(x1);
  int64_t u = int64_t(u1) * 256, v = int64_t(v1) * 256;
  int32_t r = r1;
  if (r < 0 && -int64_t(r) > kExactLeadRows) {
    x = float(double(x1) + double(dx) * (0.0 - r1));
    u += du * (0 - int64_t(r1));
    v += dv * (0 - int64_t(r1));
    r = 0;
  }
  const int32_t last = std::min(r2, height_ - 1);
  for (; r <= last; ++r, x += dx, u += du, v += dv) {
    if (r < 0) continue;
    TEdgeRow& e = edges_[size_t(r)];
    const int32_t rx = RoundInFrame(x);
    const int32_t tu = int32_t(u >> 8), tv = int32_t(v >> 8);
    if (e.Left == -16000) {
      e.Left = e.Right = rx;
      e.LeftU = e.RightU = tu;
      e.LeftV = e.RightV = tv;
    } else {
      if (x < float(e.Left)) e.Left = rx, e.LeftU = tu, e.LeftV = tv;
      if (x > float(e.Right)) e.Right = rx, e.RightU = tu, e.RightV = tv;
    }
  }
}

void TGMP::FillSolidSpans(uint16_t color) {
  for (int32_t r = 0; r < height_; ++r) {
    const TEdgeRow& e = edges_[size_t(r)];
    if (e.Left == -16000) continue;
    // FillSpan does not check its columns, so the span is cut to the frame here.
    const int32_t left = std::max(e.Left, 0), right = std::min(e.Right, width_ - 1);
    if (left <= right) frame_->FillSpan(r, left, right, color);
  }
}

// Spreads the texture evenly over each span, with no correction for depth. The step divides by the
// number of pixels: columns 0 to 127 with u from 0 to 127 give 32512 / 128 = 254, so the last
// pixel reads u = 126.
void TGMP::FillTexturedSpans(bool shaded, uint8_t level) {
  for (int32_t r = 0; r < height_; ++r) {
    const TEdgeRow& e = edges_[size_t(r)];
    if (e.Left == -16000) continue;
    const int64_t n = int64_t(e.Right) - e.Left + 1;
    if (n <= 0) continue;
    const int64_t du = int64_t(e.RightU - e.LeftU) * 256 / n, dv = int64_t(e.RightV - e.LeftV) * 256 / n;
    int64_t u = int64_t(e.LeftU) * 256, v = int64_t(e.LeftV) * 256;
    // Texels left of the frame are stepped over in one go: the same values, no writes.
    const int32_t first = std::max(e.Left, 0), last = std::min(e.Right, width_ - 1);
    u += du * (int64_t(first) - e.Left);
    v += dv * (int64_t(first) - e.Left);
    uint16_t* row = frame_->Row(r);
    for (int32_t x = first; x <= last; ++x, u += du, v += dv) {
      const int64_t tu = std::clamp<int64_t>(u >> 8, 0, kTextureSize - 1);
      const int64_t tv = std::clamp<int64_t>(v >> 8, 0, kTextureSize - 1);
      const uint16_t texel = texture_[size_t(tu * kTextureSize + tv)];
      row[x] = shaded ? ShadeColor15(texel, level) : texel;
    }
  }
}

// A wide pen sets the pixels of a small square whose centres lie within the pen's radius. Width 4
// covers offsets -1 to 2 around 0.5; the four corners, at 4.5 against a squared radius of 4, drop
// out and leave 12 pixels.
void TGMP::Dot(int32_t x, int32_t y, uint16_t color) {
  // Frame rows are top-down here: top row y is row H - 1 - y from the bottom.
  if (penWidth_ <= 1) {
    frame_->SetPixel(x, height_ - 1 - y, color);
    return;
  }
  const int32_t lo = -(penWidth_ - 1) / 2, hi = penWidth_ / 2;
  const double radius2 = double(penWidth_) * penWidth_ / 4.0;
  for (int32_t dy = lo; dy <= hi; ++dy)
    for (int32_t dx = lo; dx <= hi; ++dx) {
      const double ox = dx - (hi + lo) / 2.0, oy = dy - (hi + lo) / 2.0;
      if (ox * ox + oy * oy <= radius2) frame_->SetPixel(x + dx, height_ - 1 - (y + dy), color);
    }
}

void TGMP::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t color) {
  // Ends far outside the frame are pulled toward it along the line's own direction only when
  // they are absurdly far (damaged meshes), so that the walk stays bounded.
  const int64_t span = std::max(std::llabs(int64_t(x2) - x1), std::llabs(int64_t(y2) - y1));
  // A line spanning more than 400000 pixels in x or y is left out whole, which also keeps 2 * err
  // below within int32_t.
  if (span > 4 * int64_t(kExactLeadRows)) return;
  const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int32_t err = dx + dy, x = x1, y = y1;
  const bool wide = penWidth_ > 1;
  const int32_t reach = penWidth_ + 1;
  while (true) {
    if (x == x2 && y == y2) {
      if (wide) Dot(x, y, color);  // a wide pen's round end covers its last point
      break;
    }
    if (x >= -reach && x < width_ + reach && y >= -reach && y < height_ + reach) Dot(x, y, color);
    const int32_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

void TGMP::FaceLines(const MeshFace& face, uint16_t color) {
  const int32_t n = face.VertexCount == 4 ? 4 : 3;
  TProjected p[4];
  for (int32_t i = 0; i < n; ++i) p[i] = Project(face.Vertices[i]);
  for (int32_t i = 0; i < n; ++i) {
    const TProjected& a = p[i];
    const TProjected& b = p[(i + 1) % n];
    Line(a.Column, a.LineY, b.Column, b.LineY, color);
  }
}

void TGMP::RenderObject(Mesh3D& mesh) {
  const int32_t count = std::clamp(mesh.FaceCount, 0, kMeshMaxFaces);
  if (count == 0 || width_ == 0 || height_ == 0) return;
  const MeshFace* model = mesh.ModelFaces.data();
  MeshFace* world = mesh.WorldFaces.data();
  MeshFace* view = mesh.ViewFaces.data();
  const bool textured = RenderMode == rmSolidTexture || RenderMode == rmShadedTexture;

  for (int32_t f = 0; f < count; ++f) {
    // World step: the model moved by the position; view step: the eye sits at the origin.
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t k = 0; k < 3; ++k) world[f].Vertices[i][k] = model[f].Vertices[i][k] + mesh.Position[k];
    world[f].VertexCount = model[f].VertexCount;
    MeshFace& face = view[f];
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t k = 0; k < 3; ++k) face.Vertices[i][k] = world[f].Vertices[i][k];
    face.VertexCount = world[f].VertexCount;

    // Faces reaching in front of z = -1 are dropped whole.
    const int32_t n = face.VertexCount == 4 ? 4 : 3;
    bool inFront = true;
    for (int32_t i = 0; i < n; ++i) inFront = inFront && face.Vertices[i][2] <= -1.0f;
    // ViewFaces lives on between renders, so an old mark must be cleared before the face can be
    // skipped.
    face.Visible = 0;
    if (!inFront) continue;
    const float* p0 = face.Vertices[0];
    const float* p1 = face.Vertices[1];
    const float* p2 = face.Vertices[2];
    const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
    const float bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
    const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double toEye = double(nx) * (eye_.X - p0[0]) + double(ny) * (eye_.Y - p0[1]) + double(nz) * (eye_.Z - p0[2]);
    // The negated test also drops a face whose product is NaN.
    if (!(toEye > 0)) continue;
    face.Visible = 1;
    double length = std::sqrt(double(nx) * nx + double(ny) * ny + double(nz) * nz);
    if (length == 0) length = 1e-7;
    const double lit = double(nx) * light_.X + double(ny) * light_.Y + double(nz) * light_.Z;
    // A face turned straight to the light at strength 0.4 gets 31 x 0.4 = 12.4; the ambient 4
    // makes it 16.4 and thus shade level 16.
    double b = 31.0 / length * lit * double(LightStrength);
    if (!(b > 0)) b = 0;
    b = kAmbient + b;
    if (b > 31) b = 31;
    if (!textured) {
      // Moves a channel toward white by b / 31 of what it lacks: c = 0 at the ambient 4 becomes
      // 33, and b = 31 gives 255 whatever c is.
      auto lift = [b](int32_t c) { return ClampChannel(RoundInFrame((255 - c) * 0.032258 * b) + c); };
      const TColor c1 = mesh.Color1;
      face.ShadedColor = TColor(lift(c1 & 0xFF) | lift((c1 >> 8) & 0xFF) << 8 | lift((c1 >> 16) & 0xFF) << 16);
      face.ShadedColor15 = ToColor15(face.ShadedColor);
    }
    face.ShadeLevel = uint8_t(RoundInFrame(b));
  }

  switch (RenderMode) {
    case rmWireframe: {
      penWidth_ = mesh.PenWidth;
      const uint16_t pen = ToColor15(mesh.Color1);
      for (int32_t f = 0; f < count; ++f)
        if (view[f].Visible) FaceLines(view[f], pen);
      break;
    }
    case rmSolid: {
      const uint16_t outline = ToColor15(mesh.Color2);
      for (int32_t f = 0; f < count; ++f) {
        const MeshFace& face = view[f];
        if (!face.Visible) continue;
        ResetEdges();
        const int32_t n = face.VertexCount == 4 ? 4 : 3;
        TProjected p[4];
        for (int32_t i = 0; i < n; ++i) p[i] = Project(face.Vertices[i]);
        for (int32_t i = 0; i < n; ++i) {
          const TProjected& a = p[i];
          const TProjected& c = p[(i + 1) % n];
          SolidEdge(a.Column, a.SpanRow, c.Column, c.SpanRow);
          Line(a.Column, a.LineY, c.Column, c.LineY, outline);
        }
        FillSolidSpans(mesh.FillColor15);
      }
      // Later fills cover outlines drawn earlier, so the outlines are drawn again once the last
      // face is filled.
      penWidth_ = mesh.PenWidth;
      for (int32_t f = 0; f < count; ++f)
        if (view[f].Visible) FaceLines(view[f], outline);
      break;
    }
    case rmSolidShade:
    case rmSolidTexture:
    case rmShadedTexture: {
      // v = 0 is the picture's bottom row, so a quad's vertex 0 takes the bottom right corner, 1
      // the top right, 2 the top left and 3 the bottom left; a triangle's vertex 0 takes the
      // middle of the bottom edge.
      static constexpr int32_t kQuadUV[4][2] = {{127, 0}, {127, 127}, {0, 127}, {0, 0}};
      static constexpr int32_t kTriangleUV[3][2] = {{63, 0}, {0, 127}, {127, 127}};
      for (int32_t f = 0; f < count; ++f) {
        const MeshFace& face = view[f];
        if (!face.Visible) continue;
        ResetEdges();
        const int32_t n = face.VertexCount == 4 ? 4 : 3;
        TProjected p[4];
        for (int32_t i = 0; i < n; ++i) p[i] = Project(face.Vertices[i]);
        const int32_t(*uv)[2] = n == 4 ? kQuadUV : kTriangleUV;
        for (int32_t i = 0; i < n; ++i) {
          const int32_t j = (i + 1) % n;
          if (RenderMode == rmSolidShade)
            SolidEdge(p[i].Column, p[i].SpanRow, p[j].Column, p[j].SpanRow);
          else
            TexturedEdge(p[i].Column, p[i].SpanRow, uv[i][0], uv[i][1], p[j].Column, p[j].SpanRow, uv[j][0], uv[j][1]);
        }
        if (RenderMode == rmSolidShade)
          FillSolidSpans(face.ShadedColor15);
        else
          FillTexturedSpans(RenderMode == rmShadedTexture, face.ShadeLevel);
      }
      break;
    }
  }
}

}  // namespace brm
