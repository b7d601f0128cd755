// The main window's 3D object commands: the renderer's flip handler that turns every rendered
// frame into the pixels of a 3D object layer, the "Object is Solid" / "Object is Hollow" choice
// and the arrow pads that turn a 3D object while they are held down.
//
// A 3D object is the document's object in construction (Object3DLayer) or a finished object
// layer of kind 25 on the Objects tab. Each object rendered by these commands receives its own
// frame, also when several are selected.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scene3d/mesh_renderer.h"

class QTimer;

namespace brm {

class TCommandHost;
class TEditTarget;
class TBitmapLayer;

// The axis an arrow pad turns about: MVStar2 x, MVStar3 y, MVStar4 z.
enum class TPadAxis : uint8_t { X, Y, Z };

// The main window's settings a new 3D body reads: the depth follows the width (ObjectSame) or is
// ObjectDepth; the wire frame's pen is LineWidth.
struct T3DBodySettings {
  bool ObjectSame = true;
  int32_t ObjectDepth = 50;
  int32_t LineWidth = 1;
};

class TObject3dCommands {
 public:
  // Takes over the renderer's BeforeFlip.
  TObject3dCommands(TCommandHost& host, TGMP& renderer);
  ~TObject3dCommands();
  TObject3dCommands(const TObject3dCommands&) = delete;
  TObject3dCommands& operator=(const TObject3dCommands&) = delete;

  TGMP& Renderer() { return gmp_; }

  // The flip handler: the frame becomes the target object's bitmap, opaque, and every pixel equal
  // to its corner pixel turns transparent. The target is the object being rendered; for a frame
  // flipped by anyone else, the object in construction, else on the Objects tab the last selected
  // 3D object.
  void GMP1BeforeFlip(const QImage& canvas);

  // "Object is Solid" and "Object is Hollow": the option bar's radio buttons take the choice and
  // the hollow flags of the view, the active layer, the selected objects and the floating text
  // follow it; 3D objects are rendered again solid or as wire frames.
  void RadioButton1Click();
  void RadioButton2Click();

  // An arrow pad pressed: the 3D object starts turning by 0.1 radian a step (left button; -0.1
  // for any other), a step at once and then one whenever the program is idle, or every 100 ms
  // with Alt held at the press. Each step finds its object again and the turning stops when it is
  // gone. Mouse-up on any pad stops it.
  void MVStarMouseDown(TPadAxis axis, Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void MVStar4MouseUp();
  bool Rotating3D() const { return rotating_; }
  // One step of the held pad (the timer's); false once there is nothing left to turn.
  bool SpinStep();

  // Renders a 3D object into its own layer: its size, mode and colours, clear, render, flip. The
  // object in construction renders by the document's light marker and texture, a finished one
  // solid or as a wire frame by its fill alpha.
  void RenderObjectLayer(TEditTarget& doc, TBitmapLayer& layer);

  // The 3D tool's body (its variant 0 to 3) for the drag from the document's StartPoint to its
  // LastPoint: the object in construction (Object3DLayer, made on the edit view when there is
  // none) takes the body's mesh sized by the box (at most 199, at least 14 pixels a side), its
  // colours, the lamp's light or the texture, is rendered and centred on the box.
  void Build3DObject(TEditTarget& doc, const T3DBodySettings& settings);
  // Reads a texture picture for Build3DObject; a null picture when it cannot (replaceable).
  std::function<QImage(const std::string& fileName)> ReadTexture;

  // Whether the texture file named in the option bar's texture edit exists (replaceable).
  std::function<bool(const std::string& fileName)> TextureExists;

 private:
  void SolidOrHollow(bool hollow);
  void Render(TEditTarget& doc, TBitmapLayer& layer, bool turn);
  TBitmapLayer* SpinTarget(TEditTarget& doc) const;

  TCommandHost& host_;
  TGMP& gmp_;
  TBitmapLayer* flipTarget_ = nullptr;
  bool rotating_ = false;
  bool spinOnObjectsTab_ = false;
  TPadAxis axis_ = TPadAxis::Z;
  float angle_ = 0.1f;
  std::unique_ptr<QTimer> timer_;
};

// The last selected 3D object (kind 25) of the view's layers from index 1 up; nullptr when none.
TBitmapLayer* LastSelected3DObject(TEditTarget& doc);

}  // namespace brm
