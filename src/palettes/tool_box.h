// TDockableForm: the tool box. Eighteen tool buttons (fourteen with a list button that opens the
// tool's variant menu), the colour bar (recent colours, the left and right colour indicator, the
// palette button, sixteen swatches, "Paper") and the grid of the program palette's 256 colours.
// Choosing a tool writes it and its variant into every open document window and prepares their
// paint contexts; the documents' mouse handlers act on those values.
#pragma once

#include <QDockWidget>
#include <QIcon>
#include <QToolButton>
#include <array>
#include <functional>
#include <vector>

#include "document/tool_state.h"
#include "raster/bitmap32.h"

class QComboBox;
class QGroupBox;
class QMenu;

namespace brm {

class TChildForm;
class TColorPalette;
class TDockableForm;

// What the tool box needs of the main window, the layers palette and the renderer.
class TToolBoxHost {
 public:
  virtual ~TToolBoxHost() = default;
  // The active document window, nullptr when the active child is none; every document window,
  // last to first.
  virtual TChildForm* ActiveDocument() = 0;
  virtual std::vector<TChildForm*> Documents() = 0;
  // Main window settings: 0 left, 1 right, 2 floating.
  virtual int32_t AlignBarLeft() { return 0; }
  virtual void SetAlignBarLeft(int32_t value) { (void)value; }
  virtual TColor32 PaperColor() { return 0xFFFFFFFFu; }
  virtual bool StatusIsHex() { return false; }
  virtual void SetStatusText(const std::string& text) { (void)text; }
  virtual bool TabletInUse() { return false; }
  // Main window commands.
  virtual void SetDrawingColor(TDrawingColorSlot which, TColor color) { (void)which, (void)color; }
  virtual void LineWidthButtonClick() {}
  virtual void ResetBrushLineStyle() {}  // "Reset Brush/Line Style"
  virtual void SetPalette1Click() {}     // the palette editor
  // The right button on the colour indicator: the main window's timer shows the slide-out picker.
  virtual void RequestSlideout() {}
  virtual std::array<int32_t, 8> RecentColors() { return {0, 0xFFFFFF, -1, -1, -1, -1, -1, -1}; }
  // The channel list of "Channel Erase" (item index) and "Water Only ".
  virtual int32_t ChannelIndex() { return 0; }
  // The brush picture list: 0 brush (100 x 100), 3 light marker, 4 crayon, 5 pencil, 6 chalk.
  virtual TBitmap32* BrushImage(int32_t index) {
    (void)index;
    return nullptr;
  }
  // The work file that carries the current brush tip picture.
  virtual std::string BrushFile() { return ""; }
  // The clip-art library dialog: true on OK (the stamp preview has taken its first picture).
  virtual bool RunClipArtLibrary(TChildForm* document) {
    (void)document;
    return false;
  }
  // The layers palette: the selector's "Move/Resize objects" and the line tool's "Split image
  // horizontally" buttons.
  virtual void PressMoveResizeObjects() {}
  virtual void PressSplitHorizontally() {}
  // The 3D renderer draws the object under construction or the selected 3D object again with the
  // light moved (or removed).
  virtual void LightChanged(TChildForm* document) { (void)document; }
  // The variant menu of a tool; nullptr: the tool box's own.
  virtual QMenu* VariantMenu(int32_t toolId) {
    (void)toolId;
    return nullptr;
  }
};

// A tool, list or colour button that reports its mouse buttons to the tool box.
class TToolBoxButton : public QToolButton {
 public:
  using QToolButton::QToolButton;
  std::function<void(Qt::MouseButton)> OnMouseDown, OnMouseUp;
  int32_t Tag = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The drop zone of a dock source over the tool box: where it docks and the rectangle proposed.
enum TDockZone : int32_t { dzLeft, dzTop, dzRight, dzBottom, dzTab };
struct TDockProposal {
  TDockZone Zone = dzTab;
  QRect Rect;
};
TDockProposal DockZoneAt(QPoint p, QSize client);

// The picture the program draws for a tool (where no icon theme has one).
QIcon DrawnToolIcon(int32_t toolId);
// The glyph of a tool's variant: the tool's picture with the variant's initial.
QIcon VariantGlyph(int32_t toolId, int32_t variant);

// The program-wide grey picture of the alpha of what the retouch, distort and effects brushes
// paint from.
TBitmap32& SavedAlpha();

class TDockableForm : public QDockWidget {
 public:
  TDockableForm(TToolBoxHost* host, QWidget* parent = nullptr);
  ~TDockableForm() override;

  // ---- handlers ----
  void DrawingToolClick(int32_t toolId);
  void DrawingToolMouseDown(int32_t toolId);
  // The mouse-up of a tool button or (fromList) of its list button.
  void ToolMouseUp(int32_t toolId, Qt::MouseButton button, bool fromList);
  void LightToolClick();
  void LightToolMouseUp();
  void SpeedButton1Click();
  void QelBtn8MouseUp(int32_t swatch, Qt::MouseButton button);
  void spSkinSpeedButton15MouseUp(Qt::MouseButton button);
  void Image5Click();
  // A right click on the colour indicator asks for the slide-out colour picker.
  void Image5RightClick();
  // Shows a drawing colour in the colour indicator: which 0 or 2 the left colour, else the right.
  void ShowDrawingColor(int32_t which, TColor color);
  // The recent colours' list shows the host's colours again, the newest chosen.
  void RefreshRecentColors();
  // The colours the indicator shows (the main window's swatch).
  TColor ShownLeftColor = 0, ShownRightColor = 0xFFFFFF;
  void ComboBox2Change();
  void PaintBox2MouseMove(int32_t X, int32_t Y);
  void PaintBox2MouseUp(Qt::MouseButton button, int32_t X, int32_t Y);
  void FormEndDock(int32_t where);  // 0 left panel, 1 right panel, 2 elsewhere
  // The mouse over one of the three bands: the default cursor, and the active document's stamp
  // preview hidden.
  void EPanel2MouseMove();
  bool FormCloseQuery() const { return false; }

  // The palette grid's entry at a point.
  static int32_t PaletteEntryAt(int32_t X, int32_t Y);

  // ---- components ----
  QGroupBox* GroupBox1 = nullptr;
  QWidget *EPanel1 = nullptr, *EPanel2 = nullptr, *EPanel3 = nullptr;
  std::array<TToolBoxButton*, ToolCount> Tools{};  // by ToolId
  std::array<TToolBoxButton*, ToolCount> Lists{};  // list buttons (nullptr where none)
  std::array<QMenu*, ToolCount> Menus{};           // the tool box's own variant menus
  QComboBox* ComboBox2 = nullptr;
  QWidget* Image5 = nullptr;               // the left and right colour indicator
  TToolBoxButton* SpeedButton1 = nullptr;  // "Select from entire color palette"
  std::array<TToolBoxButton*, 16> Swatches{};
  // The colour each swatch shows and gives: the fixed colours, or a sixteen-colour document's
  // palette entries.
  std::array<TColor, 16> ButtonColors{};
  void SetSwatchColor(int32_t swatch, TColor color);
  // The swatch of colour button QelBtn1 .. QelBtn16 (number 1 to 16); -1 for another number.
  static int32_t SwatchOfButton(int32_t number);
  // The colour spectrum of true-colour documents (the palette grid serves the others).
  QWidget* Image6 = nullptr;
  void Image6MouseUp(Qt::MouseButton button, int32_t X, int32_t Y);
  // The spectrum's colour at a point of its area: the hue across, from white at the top through
  // the full colour in the middle to black at the bottom.
  static TColor SpectrumColorAt(int32_t X, int32_t Y, int32_t width, int32_t height);
  TToolBoxButton* spSkinSpeedButton15 = nullptr;  // "Paper"
  QWidget* PaintBox2 = nullptr;

  // ---- state ----
  bool ToolWasDown = false;
  bool SkinMenuOpen = false;
  int32_t LastPickedEntry = -1;
  // Pops a variant menu up at a screen point (QMenu::exec); a test may replace it.
  std::function<void(QMenu*, const QPoint&)> PopupMenuAt;
  // Runs the colour palette pop-up; a test may replace it.
  std::function<int32_t(TColorPalette&)> RunColorPalette;
  // The swatch colours, row by row.
  static const std::array<TColor, 16> SwatchColors;

  // The tool that is down; its variant.
  int32_t CurrentTool() const;
  bool ToolDown(int32_t toolId) const;
  void PressTool(int32_t toolId);
  // The channel eraser's stroke source from the document's active layer (the layer without the
  // chosen channel, its alpha kept).
  void ChannelErase(TChildForm& document);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTools();
  void BuildColorBar();
  void HandOver(int32_t toolId, int32_t variant);
  void PrepareTool(TChildForm& document, int32_t toolId, int32_t variant);
  void PrepareBrush(TChildForm& document, int32_t variant);
  void RefreshBrushFile();
  void SetSideColor(TChildForm& document, Qt::MouseButton button, TColor color);
  bool MenuAllowed(int32_t toolId, int32_t tab) const;
  void OpenMenu(int32_t toolId, QWidget* at);

  TToolBoxHost* Host_;
  bool ClickWasDown_ = false;
};

}  // namespace brm
