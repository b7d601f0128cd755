// TChildForm: the document window, one multiple-document child of the main window per open image
// or animation. It holds the image layers (in the hidden Image322), the edit view ImgView321 with
// its overlays, the mask, the side panel with the zoom slider and the small preview, and the two
// rulers with their menu. It reaches the main window, tool box, layers palette and navigator
// through a TDocumentHost.
#pragma once

#include <QMdiSubWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/mouse_mapping.h"
#include "document/navigator_target.h"
#include "document/undo.h"
#include "raster/bitmap32.h"
#include "raster/bitmap_layer.h"
#include "raster/paint_context.h"
#include "raster/palette.h"
#include "raster/rubberband_layer.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QScrollBar;
class QTabBar;
class QToolButton;

namespace brm {

class TPaintingHost;
class TImage32;
class TImgView32;
class TRsRuler;
class TRsRulerCorner;
class TChildForm;
class TAnimationStrip;
class TMyPicShow;
struct TToolStateSync;

// The small preview of the side panel: shows PreviewPicture, and hands its mouse to the form.
class TPreviewBox : public QWidget {
 public:
  TPreviewBox(TChildForm* form, QWidget* parent);
  TBitmap32 Picture;  // what the box shows, of the box's size

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TChildForm* Form_;
};

// The side panel, rulers and tab strip hand their right-button release and mouse moves to the
// form.
class TEventPanel : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(QMouseEvent*)> OnMouseUp, OnMouseMove;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
};

// The undo history's and the preview navigator's view of a document window.
class TChildUndoHost : public TUndoHost {
 public:
  explicit TChildUndoHost(TChildForm& form) : Form_(form) {}
  int32_t UndoLevels() const override;
  bool UndoOn() const override;
  TBitmap32* ActiveLayerBitmap() override;
  int32_t ActiveLayerTag() const override;
  TBitmap32& ViewBitmap() override;
  TBitmap32* ImageLayerBitmap(int32_t index) override;
  int32_t ColorDepthCode() const override;
  TPaletteEntries ProgramPaletteEntries() const override;
  void StateRestored(const TColorDepthRestore& depth) override;
  int32_t EditTab() const override;
  TBitmap32* MaskBitmap() override;
  void SetUndoEnabled(bool enabled) override;
  void SetRedoEnabled(bool enabled) override;
  void RepaintView() override;

 private:
  TChildForm& Form_;
};

class TChildNavigatorTarget : public TNavigatorTarget {
 public:
  explicit TChildNavigatorTarget(TChildForm& form) : Form_(form) {}
  int32_t MouseSurfaceWidth() const override;
  int32_t MouseSurfaceHeight() const override;
  double Zoom() const override;
  void SetViewScroll(int32_t horz, int32_t vert) override;

 private:
  TChildForm& Form_;
};

class TChildForm : public QMdiSubWindow, public TEditTarget {
 public:
  // Runs FormCreate.
  explicit TChildForm(TDocumentHost* host, QWidget* parent = nullptr);
  ~TChildForm() override;

  // Calls WMNCActivate(true) on the document window that the area activates; deactivation
  // changes nothing.
  static void ConnectActivation(QMdiArea* area);
  // Whether this is the active window of its MDI area (a window outside any area counts as active).
  bool IsActiveDocument() const;

  // ---- form events ----
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormDestroy();
  void FormResize();
  void FormCloseQuery(bool& CanClose);
  // The message result: 1 for a deactivation, else 0.
  int32_t WMNCActivate(bool active);
  // A key released (Qt key code): the arrow keys nudge like the layers palette's nudge spinner;
  // F5 to F10 step the shape tools' settings within their limits, F7 also shows or hides the
  // clone crosshair. The key is not consumed.
  void FormKeyUp(int key);

  // ---- view, zoom, rulers and preview ----
  void Slider1Change();
  void SpeedButton20Click();
  void ImgView321Scroll();
  void ImgView321PaintStage(TBitmap32* Buffer, uint32_t StageNum);
  void PaintBox2Paint();
  // Fills the preview box's picture from the active layer (or the mask) by the preview mode.
  void FillPreview();
  void SpeedButton29Click();
  void PaintBox2MouseDown(int32_t X, int32_t Y);
  void PaintBox2MouseMove(int32_t X, int32_t Y);
  void PaintBox2MouseUp();
  // The side panel's picture show has finished a transition: it hides again.
  void MyPicShow1Complete();
  void Inches1Click();
  void Centimeters1Click();
  void Pixels1Click();
  void ShowRulers1Click();
  void Showguidelines1Click();
  void ChangeDPI1Click();
  void ShowPreviewPanel1Click();
  void RsRulerCorner1MouseDown(const QPoint& globalPos);
  void TabSet1MouseUp(Qt::MouseButton button, const QPoint& globalPos);
  void EPanel1MouseUp(Qt::MouseButton button, const QPoint& globalPos);
  void EPanel1MouseMove();

  // ---- mouse surface and painting tools (child_form_mouse.cpp, child_form_painting.cpp) ----
  void PaintBox1MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void PaintBox1MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void PaintBox1MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // Window point to image pixel with grid snapping (and the Alt rounding when altRound is set
  // and Alt is held).
  TPoint MapWindowPoint(int32_t X, int32_t Y, TShiftState Shift, bool altRound);
  // ---- objects (child_form_objects.cpp) ----
  TBitmapLayer* CreateObjectLayer(int32_t Kind, TRect Rect) override;
  void ShowObjectProperties(int32_t X, int32_t Y, TBitmapLayer* Layer) override;
  void LayerMouseDown(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void LayerMouseMove(TCustomLayer* Sender, TShiftState Shift, int32_t X, int32_t Y);
  void ObjectMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void SelectionMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void RubberbandMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ImgView321MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, TCustomLayer* Layer);
  void FillRegionToObject(int32_t X, int32_t Y) override;
  // ---- edit modes and pending edits (child_form_modes.cpp) ----
  void TabSet1Change(int32_t NewTab);
  void LineWidthButtonClick(int32_t Tag);
  void CommitPendingEdits() override;
  void MergePendingEdits() override;
  // Sets the tab strip's index, running TabSet1Change first (as the strip's change event does).
  void SetTabIndex(int32_t tab) override;

  // The image layers (TBitmapLayer) kept in Image322, bottom first.
  int32_t ImageLayerCount() const override;
  TBitmapLayer* ImageLayer(int32_t index) const override;
  TBitmapLayer* AddImageLayer() override;
  // The scroll positions of the edit view.
  TPoint ScrollPosition() const override;
  TLayerCollection* ViewLayers() const override;
  void AttachBandEvents(TRubberbandLayer& band) override;
  void SetScrollPosition(const TPoint& p);
  int32_t ZoomPosition() const override;
  void SetZoomPosition(int32_t position) override;
  void SetViewScroll(const TPoint& scroll) override { SetScrollPosition(scroll); }
  TPoint DisplaySize() override;
  TColor32 DisplayPixel(int32_t X, int32_t Y) override;
  // The pop-up menu opens at a point through this (a test may replace it).
  std::function<void(QMenu*, const QPoint&)> PopupAt;

  // ---- components ----
  QWidget* Panel4 = nullptr;
  QTabBar* TabSet1 = nullptr;
  QWidget* MVPanel1 = nullptr;
  TImgView32* ImgView321 = nullptr;
  QWidget* PaintBox1 = nullptr;
  TEventPanel* EPanel2 = nullptr;
  TRsRuler* RsRuler1 = nullptr;
  TRsRulerCorner* RsRulerCorner1 = nullptr;
  TEventPanel* EPanel3 = nullptr;
  TRsRuler* RsRuler2 = nullptr;
  TEventPanel* EPanel1 = nullptr;
  QLabel* SizeLabel = nullptr;
  QLabel* ColorLabel = nullptr;
  int32_t ColorLabelTag = 0;  // DocumentColorDepth
  TPreviewBox* PaintBox2 = nullptr;
  // The transition control the frame effects' Wipe plays in; hidden between runs.
  TMyPicShow* MyPicShow1 = nullptr;
  QToolButton* SpeedButton29 = nullptr;  // "Standard preview window"
  QToolButton* SpeedButton1 = nullptr;   // "Enlarged preview window"
  QToolButton* SpeedButton20 = nullptr;  // magnification toggle
  QScrollBar* slider1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  TImage32* Image322 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Inches1 = nullptr;
  QAction* Centimeters1 = nullptr;
  QAction* Pixels1 = nullptr;
  QAction* ShowRulers1 = nullptr;
  QAction* Showguidelines1 = nullptr;
  QAction* ChangeDPI1 = nullptr;
  QAction* ShowPreviewPanel1 = nullptr;
  // The object menu of a right click on an object of the Image or Objects tab
  // (child_form_object_menu.cpp): each item runs a command of the main tool bar or a button of
  // the layers palette's Objects panel.
  QMenu* PopupMenu2 = nullptr;
  void BuildObjectMenu();
  void FlipHorizontal1Click();  // "Flip Horizontal"
  void FlipVertical1Click();    // "Flip Vertical"
  void Rotate1Click();          // "Rotate"
  void Invert1Click();          // "Invert"
  void Clear1Click();           // "Effects"
  void BringtoFront1Click();    // "Bring to Front"
  void SendtoBack1Click();      // "Send to Back"
  void Place1Click();           // "Paste": merged into the image
  void PasteandDelete1Click();  // "Paste and Delete"
  void Delete1Click();          // "Delete"
  // The frame strip of an animation (hidden for still documents).
  TAnimationStrip* AniPanel = nullptr;

  // ---- fields of the window (the document's editing state is the edit target's) ----
  TPoint SavedScroll{0, 0};
  TPoint PreviewDragPoint{0, 0};
  bool Activating = false;
  bool PreviewDragging = false;
  HPALETTE Palette;
  // The cursor of the mouse surface PaintBox1 (a program cursor number).
  TCursor PaintBox1Cursor = crDefault;
  TCursor SurfaceCursor() const override { return PaintBox1Cursor; }
  void SetSurfaceCursor(TCursor cursor) override;
  void SetSurfaceVisible(bool visible) override;

  // The undo and redo lists (UndoList, RedoList, UndoCursor, UndoId).
  TChildUndoHost UndoHost{*this};
  TUndoHistory History{UndoHost};

  TChildNavigatorTarget NavigatorTarget{*this};

  // ---- tool state ----
  // Rebuilds the brush tip from source at the LineWidth setting into BrushTip, BrushMask and
  // BrushSource of the paint context. source may be the BrushTip itself.
  void SetBrushBitmap(TBitmap32* source) override;
  // Fills StrokeSource with the picture to paint with, placed by the image attributes; without
  // the file, StrokeSource takes the first undo state's picture. A picture that cannot be read
  // leaves StrokeSource as it was; false then (out of memory raises EOutOfMemory).
  bool LoadBrushImage(const std::string& fileName) override;
  // Fills MaskImage from the picture file, placed by the image attributes; nothing when the
  // file does not exist. Reading errors reach the caller.
  void LoadMaskImage(const std::string& fileName);
  // Brings the option bar, the cursor of PaintBox1, the overlays and the Save button in line with
  // the tool box's tool and this document; commits a floating selection and drops a finished
  // rubber band when a tool other than the pointer is down.
  void UpdateToolState() override;

  TDocumentHost* Host() const override { return Host_; }
  TPaintContext* PaintContext() const override;
  // The edit mode shown.
  int32_t TabIndex() const override;
  // The undo history of this document.
  void SaveUndo() override { History.SaveUndo(); }
  void Undo() override { History.Undo(); }
  void Redo() override { History.Redo(); }
  void RepaintView() override;
  TBitmap32* DrawBitmap() const override;
  void ViewChanged() override;
  void RepaintSurface() override;
  int32_t SurfaceWidth() const override;
  int32_t SurfaceHeight() const override;
  void Save(TSaveMode mode, TSaveHost& host) override;
  void CloseWindow() override { close(); }
  TBitmapLayer* AddLayer(const std::string& name) override;
  bool DeleteCurrentLayer() override;
  void MoveImageLayer(int32_t from, int32_t to) override;
  // The rubber band keeps the view's scroll position (and its remainder at the band's zoom).
  void SetRubberBandScroll(TPoint scroll);
  void SetFrameCounter(int32_t number) override;
  void FlattenLayers(bool merge) override;
  void ChangeAllLayers(const std::function<void(TBitmapLayer& layer)>& change) override;
  void RefreshCanvas() override;
  void RepaintPreview() override { PaintBox2Paint(); }
  std::string FileName() const override;
  std::string SizeText() const override;
  std::string ColorText() const override;
  int32_t ColorDepthCode() const override { return ColorLabelTag; }
  void SetColorDepthCode(int32_t code) override;
  void SetDocumentPalette(const TPaletteEntries& entries) override;
  TPoint RulerDpi() const override;
  std::vector<TBitmapLayer*> PictureObjects() const override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Typed characters of the window and its controls go to FormKeyPress.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildComponents();
  void UntoggledClick(QAction* item, const std::function<void()>& handler);
  void SetLayerScroll(TPoint scroll, bool resetOptions);
  void ApplyCursorOfTool();
  void ShowArrowCursor() override;
  // The stages of UpdateToolState.
  void SyncPointerTool(TToolStateSync& sync);
  void SyncOtherTool(TToolStateSync& sync);
  void SyncOptionPanels(TToolStateSync& sync);
  void SyncPanelLayout(TToolStateSync& sync);
  void PaintStandardPreview(const TBitmap32& src);
  void PaintEnlargedPreview(const TBitmap32& src);
  void ObjectMouseUpKind(TBitmapLayer* layer);
  void AttachObjectEvents(TBitmapLayer* layer, bool floating);
  void AttachFloatingEvents(TBitmapLayer& layer) override { AttachObjectEvents(&layer, true); }
  void AttachObjectLayerEvents(TBitmapLayer& layer) override { AttachObjectEvents(&layer, false); }
  // The steps of CreateObjectLayer.
  bool PlaceSceneObject(TRect& Rect);
  void StyleObjectLayer(TBitmapLayer& objectLayer, int32_t tab);
  void SetObjectArrows(TBitmapLayer& layer, TRect& Rect, int32_t direction);
  void GiveObjectPaintContext(TBitmap32& objectBitmap);
  int32_t FillObjectOfKind(TBitmapLayer& objectLayer, int32_t Kind, const TRect& Rect, TPoint scroll);
  // CommitPendingEdits (commit: the pieces are freed) and MergePendingEdits (kept).
  void MergePieces(bool commit);

  TDocumentHost* Host_;
  bool Shown_ = false;
  bool Destroyed_ = false;
};

// The buffer background of the view: 4 x 4 squares of 0xFF66FFFF and 0xFFFFFFFF.
void FillCheckerboard(TBitmap32& buffer);

// The magnification grid: every buffer pixel of the image area (p x width by p x height) on a
// whole-pixel line, with the scroll offsets taken into account, takes the grid colour.
void DrawMagnificationGrid(TBitmap32& buffer, int32_t p, TPoint scroll, int32_t imageWidth, int32_t imageHeight,
                           TColor32 color);

}  // namespace brm
