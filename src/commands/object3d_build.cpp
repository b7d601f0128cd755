// The 3D object tool's body: a cube, cone, sphere or pyramid sized by the dragged box, rendered
// into the document's object in construction and centred on the box.
#include <algorithm>
#include <cstdlib>
#include <exception>

#include "commands/object3d_commands.h"
#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/painting_host.h"
#include "document/tool_state.h"
#include "platform/arith.h"
#include "scene3d/body_meshes.h"

namespace brm {

namespace {

constexpr int32_t kLargestSide = 199;
constexpr int32_t kSmallestSide = 14;

// The picture of a texture file through the program's readers; null when it cannot be read.
QImage ReadTexturePicture(const std::string& fileName) {
  TBitmap32 picture;
  try {
    picture.LoadFromFile(fileName);
  } catch (const std::exception&) {
    return {};
  }
  QImage image;
  picture.AssignTo(image);
  return image;
}

// The object in construction, made on the edit view at the box: scaled, selected, hollow or
// solid, pressed and moved with the document's object events (its release is the surface's).
TBitmapLayer* NewObjectInConstruction(TEditTarget& doc, const TRect& box, bool hollow) {
  TLayerCollection* layers = doc.ViewLayers();
  if (!layers) return nullptr;
  auto* layer = new TBitmapLayer(layers);
  layer->SetScaled(true);
  layer->SetSelected(true);
  layer->FillAlpha = hollow ? 0 : 255;
  const TFloatRect at = doc.RubberBand
                            ? doc.RubberBand->Location()
                            : TFloatRect{float(box.Left), float(box.Top), float(box.Right), float(box.Bottom)};
  layer->SetLocation(at);
  layer->SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);
  doc.AttachObjectLayerEvents(*layer);
  layer->OnMouseUp = nullptr;
  return layer;
}

}  // namespace

void TObject3dCommands::Build3DObject(TEditTarget& doc, const T3DBodySettings& settings) {
  const int32_t variant = doc.ToolTag(tiRect3d);
  if (variant < bdCube || variant > bdPyramid) return;
  const bool hollow = doc.Painting && doc.Painting->Options().ObjectHollow;

  // The box, put in order first: a drag up or left builds the same body as the same drag down
  // and right.
  TPoint S{std::min(doc.StartPoint.X, doc.LastPoint.X), std::min(doc.StartPoint.Y, doc.LastPoint.Y)};
  TPoint L{std::max(doc.StartPoint.X, doc.LastPoint.X), std::max(doc.StartPoint.Y, doc.LastPoint.Y)};
  if (L.X - S.X > kLargestSide) L.X = S.X + kLargestSide;
  if (L.Y - S.Y > kLargestSide) L.Y = S.Y + kLargestSide;
  if (L.X - S.X < kSmallestSide) L.X = S.X + kSmallestSide;
  if (L.Y - S.Y < kSmallestSide) L.Y = S.Y + kSmallestSide;
  const int32_t w = L.X - S.X, h = L.Y - S.Y;
  const int32_t d = settings.ObjectSame ? w : settings.ObjectDepth;

  TBitmapLayer* layer = doc.Object3DLayer;
  if (!layer) {
    layer = NewObjectInConstruction(doc, {S.X, S.Y, L.X, L.Y}, hollow);
    if (!layer) return;
    doc.Object3DLayer = layer;
  }

  // The mesh, in front of the eye.
  Mesh3D& mesh = layer->Mesh;
  BuildBodyMesh(mesh, variant, w, h, d);
  mesh.Position[0] = 0;
  mesh.Position[1] = 0;
  mesh.Position[2] = -10;
  mesh.PenWidth = uint16_t(std::clamp(settings.LineWidth, 0, 0xFFFF));

  const int32_t side = std::max(2 * h, 2 * w);
  gmp_.SetSize(side, side);

  // Colours, light and texture.
  if (hollow) {
    TGMP::SetObjectColor(mesh, doc.LeftColor, doc.RightColor);
    gmp_.RenderMode = rmWireframe;
  } else {
    TGMP::SetObjectColor(mesh, doc.RightColor, doc.LeftColor);
    const std::string texture = doc.Host() ? doc.Host()->OptionBar().Get(osEdit6).Text : std::string();
    const bool textureExists = TextureExists && TextureExists(texture);
    if (TBitmapLayer* lamp = doc.LightLayer) {
      const TFloatRect& at = lamp->Location();
      gmp_.RenderMode = SolidRenderMode(true, textureExists);
      gmp_.LightStrength = float(std::abs(Trunc(at.Bottom - at.Top))) * 0.01f;
      doc.LightPosition[0] = float(Trunc(at.Left) + 16 - w / 2 - S.X);
      doc.LightPosition[1] = float(h / 2 + S.Y - Trunc(at.Top) - 24);
      gmp_.SetLightDirection({doc.LightPosition[0], doc.LightPosition[1], doc.LightPosition[2]}, {0, 0, 0});
    } else {
      // A texture that cannot be read renders solid, as a missing one does.
      const QImage picture =
          textureExists ? (ReadTexture ? ReadTexture(texture) : ReadTexturePicture(texture)) : QImage();
      if (!picture.isNull()) {
        layer->MeshName = texture;
        gmp_.SetTexture(TextureFromPicture(picture));
        gmp_.RenderMode = rmSolidTexture;
      } else {
        gmp_.RenderMode = rmSolid;
      }
    }
  }

  // Render into the layer.
  layer->Color1 = Color32(doc.LeftColor);
  layer->Color2 = Color32(doc.RightColor);
  flipTarget_ = layer;
  gmp_.PaintWithForeground();
  gmp_.ClearFrame();
  gmp_.RotateObject(mesh, 0, 0, 1, 1);
  gmp_.RenderObject(mesh);
  gmp_.Flip();
  flipTarget_ = nullptr;

  // Centred on the box, at the renderer's size.
  const int32_t hw = gmp_.Width() / 2, hh = gmp_.Height() / 2;
  const float left = float(w / 2 + S.X - hw), top = float(h / 2 + S.Y - hh);
  layer->SetLocation({left, top, left + float(2 * hw), top + float(2 * hh)});
  layer->SurfaceWidth = gmp_.Width();
  layer->SurfaceHeight = gmp_.Height();
  layer->Changed();
  doc.RepaintView();
}

}  // namespace brm
