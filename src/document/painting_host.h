// What the document's mouse surface, painting tools, objects and edit modes need of the windows
// above the document (main window option bar, tool box, layers palette, 3D renderer and the
// tool families of other units). The main window fills one at start-up; tests hand in a double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/tool_state.h"
#include "platform/canvas.h"
#include "raster/bitmap32.h"
#include "raster/glyph_outline.h"
#include "raster/layers.h"

namespace brm {

class TChildForm;
class TEditTarget;
class TBitmapLayer;

// Option-bar values and menu flags of the main window that the mouse surface reads (and the two
// flags it writes).
struct TPaintingOptions {
  bool NoCursor = false;
  int32_t GridX = 1, GridY = 1;
  bool SnaptoGrid1 = false;         // "Snap Cursor to Drawing Grid"
  bool SnapToGridItem = false;      // "Snap to Grid" (objects released on the grid)
  bool DrawfromCenter1 = false;     // hidden flag: Shift at mouse-down, or the menu tick below
  bool DrawFromCenterTick = false;  // "Draw from Center" of the Options menu
  bool DrawSquare1 = false;         // hidden flag: Ctrl at mouse-down
  bool StatusIsHex = false;
  int32_t ShadowPercent = 96;
  bool RandomlyRotateBrush = false;
  bool UpdateAfterEveryOperation = false;  // SpeedButton44
  int32_t Fade = 0;                        // GaugeBar2, 0..100
  int32_t ColorSimilarity = 0;             // "Color Similarity:", 0..100
  int32_t RippleRadius = 100;              // SpinEdit11, 5..600
  int32_t FillStyle = 0;                   // "Fill Style:" index
  std::string FillImage;                   // "Fill Image:"
  int32_t ArrowLengthSpin = 4, ArrowWidthSpin = 20, ArrowEndsIndex = 1;
  bool JustArrowhead = false;
  int32_t SidesSpin = 5, RadiusSpin = 50;  // "# of Sides:", "Radius %:"
  int32_t Style3DIndex = 0;                // "3D Style:"
  int32_t FadeStyleTag = 0;                // "Fade Style" button Tag
  bool ObjectHollow = false;               // "Object is Hollow" (else "Object is Solid")
  bool UseHomePosition = false;            // "Use Home Position": rectangles start at (0, 0)
  int32_t RotationBar = 0;                 // Trackbar4
  int32_t TextRadius = 35, TextAngle = 0;  // "Radius:", "Angle:"
  TCanvasFont Font;                        // the font dialog's font
  int32_t FillBlendIndex = 0;              // the fill's blend list (ComboBox10), -1 when none is chosen
  bool CloneFixedPoint = true;             // "Fixed Point" of the clone panel
  // Stamp settings ("Advanced settings" of the stamp tool).
  int32_t StampFlowRate = 1;            // 1 to 40
  bool StampWhileIdle = false;          // "Constantly place image even when mouse is idle "
  bool StampContinuousFlow = false;     // "Place image using a continuous flow brush"
  bool StampReplaceRightColor = false;  // "Replace right mouse color with left mouse color"
  bool StampUseTablet = false;          // "Use Tablet pad when placing image"
  int32_t StampSelection = 0;           // 0 images chosen at random, 1 in order of appearance
  int32_t StampNext = 0;                // the next image of the in-order sequence
  // Written by the tools and kept: the clone point (the shared marker's top-left), the stamp
  // point of the last mouse event and the timer's request for the next stamp.
  TPoint ClonePoint{0, 0};
  TPoint StampPoint{0, 0};
  bool StampDue = false;
};

// The moments at which another unit's tool is handed the gesture: the three steps of a gesture,
// a move without one (the eyedropper's readout, the stamp overlay, the slice-edge hover of the
// pointer on the Internet tab) and the slice hit test after a mouse-down on the Internet tab.
enum class TToolPhase : uint8_t { Down, Move, Up, Hover, SliceHitTest };

class TPaintingHost {
 public:
  virtual ~TPaintingHost() = default;

  virtual TPaintingOptions& Options() = 0;
  // Status panels 1 and 2.
  virtual void SetStatusText(int32_t panel, const std::string& text) = 0;
  // The main window's auto-scroll timer (Timer1).
  virtual void SetAutoScrollTimer(bool enabled) = 0;
  // The main window's work image (its Image322 bitmap).
  virtual TBitmap32& WorkImage() = 0;
  // Layers palette: renders the objects of a tab into the active layer, deleting them when asked;
  // true when any was found.
  virtual bool MergeObjectsIntoLayer(TChildForm* document, int32_t tab, bool deleteAfter) = 0;
  // The "3d Scene" dialog with the font list, the first flag, the view picture and the colour;
  // true on OK with the dialog's two pictures.
  virtual bool RunSceneDialog(TChildForm* document, const std::vector<std::string>& fonts, bool firstFlag,
                              const TBitmap32& view, TColor color, TBitmap32& picture1, TBitmap32& picture2) = 0;
  // Builds the pending 3D object (Object3DLayer) of the 3D tool.
  virtual void Build3DObject(TEditTarget* document) = 0;
  // Renders a kind-25 object's mesh into the layer (clear, line width, colours, render, flip).
  virtual void Render3DObject(TChildForm* document, TBitmapLayer* layer) = 0;
  // The rotation bar's change handler (re-applies the rotation to the selected object).
  virtual void TrackBar4Change(TChildForm* document) = 0;
  // The tool families of other units (shapes, rubber bands, fill, eyedropper, text, clone,
  // stamp, magnifier, 3D tool, slices) at each phase of the gesture.
  virtual void OtherTool(TEditTarget* document, int32_t toolId, TToolPhase phase, TMouseButton button,
                         TShiftState shift, const TPoint& p) = 0;
  // Tool box: a tool button enabled or not; its glyph taken from a variant menu item ("Normal1").
  virtual void SetToolEnabled(int32_t toolId, bool enabled) = 0;
  virtual void SetToolGlyph(int32_t toolId, const std::string& menuItem) = 0;
  // A speed button of the layers palette or main window pressed or released by name ("HorzBtn",
  // "SpeedButton24").
  virtual void SetButtonDown(const std::string& name, bool down) = 0;
  // Whether such a button is down ("VertBtn": cuts run down the picture).
  virtual bool ButtonDown(const std::string& name) {
    (void)name;
    return false;
  }
  // The main window's glyph-outline converter, which turns typed characters into polygon objects.
  virtual TTTFToVectorConverter& GlyphConverter() {
    static TTTFToVectorConverter converter;
    return converter;
  }
  // The main window's stamp timer: its interval in milliseconds, running or stopped.
  virtual void SetStampTimer(int32_t intervalMs, bool enabled) = 0;
  // The scissor's "Select Shape": the outline of the first object of an object file becomes the
  // selection being drawn.
  virtual void SelectShape(TEditTarget* document) = 0;
  // A right click on the floating selection (PopupMenu2) or on a rubber band (PopupMenu3): the
  // main window's pop-up menu of selection commands at the screen point.
  virtual void PopupSelectionMenu(bool floating, int32_t screenX, int32_t screenY) {
    (void)floating;
    (void)screenX;
    (void)screenY;
  }
  // The main window's stamp list (Bitmap32List2): how many pictures it holds, picture n, and the
  // current entry (StampIndex).
  virtual int32_t StampCount() { return 0; }
  virtual const TBitmap32* StampPicture(int32_t index) {
    (void)index;
    return nullptr;
  }
  virtual int32_t StampIndex() { return 0; }
  virtual void SetStampIndex(int32_t index) { (void)index; }
  // Entry `index` of the stamp list loaded again from the clip-art library by the icon number it
  // came from; false, nothing changed, for a picture from elsewhere or an icon no longer there.
  virtual bool ReloadLibraryStamp(int32_t index) {
    (void)index;
    return false;
  }
  // Entry `index` of the stamp list takes the picture; the icon number it came from stays.
  virtual void SetStampPicture(int32_t index, const TBitmap32& picture) {
    (void)index;
    (void)picture;
  }
};

}  // namespace brm
