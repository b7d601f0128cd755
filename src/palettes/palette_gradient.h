// TGradForm: the "Generate Gradient" dialog of the palette editor. Two grids of the program
// palette's 256 entries choose a start and an end location (or the two spin edits do), and two
// swatches hold the start and end colours, taken from the chosen entries or from the colour
// palette pop-up. The editor reads the locations and colours after OK and fills the entries
// between them with a ramp (PaletteRamp).
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

#include "raster/color32.h"

class QLabel;
class QSpinBox;
class QToolButton;

namespace brm {

class TColorPalette;
class TGlyphButton;
class TMVShape;
class TGradForm;

// One of the dialog's two palette grids (16 x 16 cells of 10 pixels, entries down the columns).
class TGradGrid : public QWidget {
 public:
  TGradGrid(TGradForm* form, QWidget* parent, bool start);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TGradForm* Form_;
  bool Start_;
};

class TGradForm : public QDialog {
  Q_OBJECT
 public:
  explicit TGradForm(QWidget* parent = nullptr);

  // ---- fields ----
  int32_t CellSize = 10;
  int32_t Columns = 16;
  int32_t FromIndex = 16;
  int32_t ToIndex = 100;
  int32_t FromColumn = 1, FromRow = 0;
  int32_t ToColumn = 6, ToRow = 4;

  // ---- controls ----
  TGradGrid* PaintBox1 = nullptr;          // start
  TGradGrid* PaintBox2 = nullptr;          // end
  TMVShape* MVShape1 = nullptr;            // start colour
  TMVShape* MVShape2 = nullptr;            // end colour
  QToolButton* FontStyleButton = nullptr;  // start colour picker
  QToolButton* SpeedButton1 = nullptr;     // end colour picker
  QSpinBox* SpinEdit1 = nullptr;           // "From:"
  QSpinBox* SpinEdit2 = nullptr;           // "To:"
  QWidget* Panel = nullptr;                // the panel the picker buttons sit on
  TGlyphButton *OkBtn = nullptr, *CancelBtn = nullptr, *HelpButton = nullptr;

  // ---- handlers ----
  // A mouse button released on the start (PaintBox1) or the end grid.
  void PaintBox1MouseUp(int32_t X, int32_t Y);
  void PaintBox2MouseUp(int32_t X, int32_t Y);
  void SpinEdit1Change();
  void SpinEdit2Change();
  void FontStyleButtonClick();  // start colour from the colour palette pop-up
  void SpeedButton1Click();     // end colour
  void HelpButtonClick();
  int ShowModal() { return exec(); }

  // The colour palette pop-up as the colour buttons run it (its result); tests answer it.
  std::function<int32_t(TColorPalette&)> RunColorPalette;

  // The colours of the two swatches.
  TColor StartColor() const;
  TColor EndColor() const;

 private:
  void PickColor(QToolButton* button, TMVShape* swatch);
  void Locate(bool start, int32_t index);
};

}  // namespace brm
