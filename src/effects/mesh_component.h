// The mesh component: reads mesh files, draws their cells into bitmaps of any size and, as a
// visible control, shows the mesh tiled in a square box with scroll bars, shift arrows, a zoom
// edit and the buttons "Load Mesh", "Save Bitmap" and "&Close". Pointing at the box finds the
// cell under the pointer and reports it through the cell events.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "codecs/mesh_file.h"
#include "platform/canvas.h"
#include "raster/bitmap32.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;

namespace brm {

class TMesh;
using TCellClickEvent =
    std::function<void(TMesh* sender, int32_t cellIndex, Qt::MouseButton button, Qt::KeyboardModifiers shift)>;
using TCellMouseMoveEvent =
    std::function<void(TMesh* sender, int32_t cellIndex, Qt::KeyboardModifiers shift, int32_t x, int32_t y)>;

class TMesh : public QWidget {
  Q_OBJECT
 public:
  explicit TMesh(QWidget* parent = nullptr);
  ~TMesh() override;

  // Reads a mesh file. A missing section shows its message and leaves the mesh unloaded; a
  // count beyond the capacities shows its message and keeps the mesh as it was; a line that is no
  // number where one is expected raises EConvertError and keeps the mesh as it was. True when the
  // file was loaded: every cell white, scrolls 0, zoom 100 %, the buffer rebuilt.
  bool LoadMesh(const std::string& fileName);
  // Every cell of the loaded mesh filled white with a black outline on a bitmap of any size.
  void DrawMesh(TBitmap32& bitmap);
  // Draws a cell into the buffer in its own colour; a brush style other than solid covers it
  // again with a white hatch of that style.
  void DrawCell(int32_t cell, TBrushStyle style = bsSolid);
  // Stores the cell's colour, redraws it into the buffer and shows it.
  void SetCellColor(int32_t cell, TColor color, TBrushStyle style = bsSolid);
  // The cell under a point of the box (1..), or 0 where the point lies outside the nearest
  // generator's polygon; 0 without a loaded mesh.
  int32_t CellAt(int32_t x, int32_t y) const;

  const TMeshData& Mesh() const { return *mesh_; }
  bool Loaded() const { return loaded_; }
  int32_t HoverCell() const { return hoverCell_; }
  const TBitmap32& Buffer() const { return buffer_; }
  // The bounding rectangle of the last cells drawn.
  TRect CellBounds() const { return cellBounds_; }

  // Published properties.
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  bool LoadEnabled() const;
  void SetLoadEnabled(bool value);
  bool SaveEnabled() const;
  void SetSaveEnabled(bool value);
  bool CloseEnabled() const;
  void SetCloseEnabled(bool value);
  // The zoom edit and arrows, both scroll bars and both shift arrows together; reads true only
  // when all of them and the component are enabled.
  bool ZoomScroll() const;
  void SetZoomScroll(bool value);
  double HorzScroll() const { return horzScroll_; }
  void SetHorzScroll(double value);  // 0..1, other values ignored
  double VertScroll() const { return vertScroll_; }
  void SetVertScroll(double value);
  double ZoomFactor() const { return zoom_; }
  void SetZoomFactor(double value);  // 0 or more: writes round(value * 100) into the zoom edit
  double HorzShift() const { return horzShift_; }
  double VertShift() const { return vertShift_; }
  // The canvas of the buffer bitmap (nullptr before a mesh is drawn).
  TCanvas* meshCanvas() const { return buffer_.Canvas(); }

  TCellClickEvent OnCellClick;
  TCellClickEvent OnCellDblClick;
  TCellMouseMoveEvent OnCellMouseMove;
  std::function<void(TMesh* sender)> OnCloseClick;
  // The file dialogs of the two buttons (replaceable by tests): the chosen file, or empty.
  std::function<std::string(const std::string& mask)> ChooseOpenFile;
  std::function<std::string(const std::string& mask)> ChooseSaveFile;

  // The controls.
  QWidget* PaintBox;
  QScrollBar* VertScrollBar;
  QScrollBar* HorzScrollBar;
  QWidget* Panel;
  QLabel* ZoomLabel;          // "zoom factor (in %)"
  QLineEdit* ZoomEdit;        // the zoom in per cent
  QSpinBox* ZoomArrows;       // 1 to 500, step 50
  QSpinBox* HorzShiftArrows;  // -20 to 20
  QSpinBox* VertShiftArrows;
  QPushButton* LoadButton;   // "Load Mesh"
  QPushButton* SaveButton;   // "Save Bitmap"
  QPushButton* CloseButton;  // "&Close"

  // Handlers.
  void ZoomEditChange();
  void LoadButtonClick();
  void SaveButtonClick();
  void CloseButtonClick();
  // Writes the buffer tiled with the shifts into a BMP file the buffer's size; an empty name or
  // no loaded mesh writes nothing.
  void SaveBitmap(const std::string& fileName);
  // Draws the box: the buffer (rebuilt when flagged) nine times, then blue beyond the scrolled
  // buffer.
  void PaintMesh(QPainter& painter);
  // The pointer over the box.
  void BoxMouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift);
  void BoxMouseDown(int32_t x, int32_t y, Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Places the box, the bars and the panel for the component's size (also while it is hidden,
  // when no resize event comes).
  void LayOut() const;
  void RebuildBuffer();
  void Redraw();

  std::unique_ptr<TMeshData> mesh_;
  bool loaded_ = false;
  bool rebuild_ = true;
  TBitmap32 buffer_;
  TRect cellBounds_;
  double zoom_ = 10, previousZoom_ = 10;
  double horzScroll_ = 0, vertScroll_ = 0;
  double horzShift_ = 0, vertShift_ = 0;
  int32_t hoverCell_ = -1;
  std::string caption_;
};

}  // namespace brm
