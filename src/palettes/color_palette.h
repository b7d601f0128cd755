// TColorPalette: the editor's colour chooser, a pop-up with a palette grid (or a full-spectrum
// picture), a hue ring with a saturation and lightness square, red, green and blue bars with
// edits, and hue, saturation and value bars with edits. Left and Right choose which drawing
// colour is edited; both travel in and out through QelBtn1. The program palette shown by the
// presets is put back when the pop-up is freed.
#pragma once

#include <QWidget>
#include <array>

#include "palettes/popup_form.h"
#include "raster/bitmap32.h"
#include "raster/color_models.h"  // HslToColor, ColorToHsv, HsvToColor
#include "raster/palette.h"

class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;

namespace brm {

// The HSL model of the picker: bytes and doubles in 0..1.
class TPSPColor {
 public:
  void SetRGB(uint8_t r, uint8_t g, uint8_t b);
  void SetHSL(double h, double s, double l);
  void SetHSLBytes(uint8_t h, uint8_t s, uint8_t l);
  void Assign(const TPSPColor& other) { *this = other; }
  TColor Color() const { return TColor(Red | (Green << 8) | (Blue << 16)); }
  uint8_t Red = 0, Green = 0, Blue = 0;
  double Hue = 0, Saturation = 0, Lightness = 0;
  uint8_t HueByte = 0, SaturationByte = 0, LightnessByte = 0;
};

// The clockwise angle in whole degrees from straight up about (cx, cy); 360 counts as 0.
int32_t ClockwiseAngle(int32_t x, int32_t y, int32_t cx, int32_t cy);

// The full-spectrum picture of the colour pickers, 160 x 160: hues across, from white at the top
// through the pure hue to black at row 139; rows 140 to 159 are white, the place of the strip.
void MakeSpectrumPicture(TBitmap32& picture);
// Paints the strip from the left to the right colour into rows 140 to 159 of the picture: with
// W = width - 2, column 1 in the left colour and each column up to W one step of |left - right| / W
// further per channel (rounded to even), never past the right colour.
void DrawSpectrumStrip(TBitmap32& picture, TColor left, TColor right);

class TColorGrid;
class TColorPictureBox;

class TColorPalette : public TPopupForm {
 public:
  explicit TColorPalette(QWidget* owner = nullptr);
  ~TColorPalette() override;

  void SetColorCount(int32_t requested);

  // ---- handlers ----
  void PaintBoxMouseDown(Qt::MouseButton button, int32_t X, int32_t Y);
  void PaintBoxMouseMove(int32_t X, int32_t Y);
  void PaintBoxMouseUp(int32_t X, int32_t Y);
  void PaintBoxDblClick() { ModalResult = 1; }
  void FormKeyDown(int key);
  void ImageHSMouseDown(Qt::MouseButton button, int32_t X, int32_t Y);
  void ImageHSMouseMove(int32_t X, int32_t Y);
  void ImageHSMouseUp(Qt::MouseButton button, int32_t X, int32_t Y);
  void GaugeBarRGBChange();
  void GaugeBarHSVChange();
  void GaugeBar4Change();
  void RedEditChange();
  void GreenEditChange();
  void BlueEditChange();
  void HsvEditChange(int32_t which);  // 0 hue, 1 saturation, 2 value
  void SpeedButton1Click();           // Left
  void SpeedButton2Click();           // Right
  void PresetClick(int32_t button);   // 0 All Colors ... 5 Actual Image Palette
  void FormShow();

  // The entry the grid shows in a cell: column-major.
  int32_t EntryAt(int32_t X, int32_t Y) const;
  // The colour being edited: QelBtn1's Color2 when "Right" is down, else its Color.
  TColor EditedColor() const;
  bool RightDown() const;

  // ---- fields ----
  TColor CurrentColor = 0;
  TColor LeftColor = 0;
  TColor RightColor = 0xFFFFFF;
  int32_t ImagePaletteSize = 256;
  bool ShowLeftRight = true;
  int32_t ColorCount = 257;
  // The screen's colour count, taken at creation: 2 to the power of the depth up to 8 bits,
  // else 16777216.
  int32_t ScreenColors = 16777216;
  struct {
    TColor Color = 0;
    TColor Color2 = 0xFFFFFF;
  } QelBtn1;

  // ---- controls ----
  QWidget* PaintBox = nullptr;                // the palette grid
  TColorPictureBox* QelImage1 = nullptr;      // the full-spectrum picture
  TColorPictureBox* ImageHS = nullptr;        // hue ring and square
  std::array<QToolButton*, 6> ModeButtons{};  // SpeedButton5, 3, 4, 15, 6, 7
  QScrollBar *GaugeBar1 = nullptr, *GaugeBar2 = nullptr, *GaugeBar3 = nullptr, *GaugeBar4 = nullptr,
             *GaugeBar5 = nullptr, *GaugeBar6 = nullptr, *GaugeBar7 = nullptr;
  QLineEdit *RedEdit = nullptr, *GreenEdit = nullptr, *BlueEdit = nullptr, *BrightEdit = nullptr, *Edit1 = nullptr,
            *Edit2 = nullptr, *Edit3 = nullptr;
  QLabel *Label8 = nullptr, *Label9 = nullptr;
  QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton8 = nullptr, *spSkinSpeedButton1 = nullptr;
  QWidget* PaintBox2 = nullptr;  // preview
  TBitmap32 Spectrum;            // QelImage1's picture, 160 x 160
  TBitmap32 RingPicture;         // ImageHS's picture
  TPSPColor Model;
  // "Intensity:" (0-255), hidden unless a caller asks for an opacity with the colour.
  QLabel* IntensityLabel = nullptr;
  QScrollBar* IntensityBar = nullptr;
  // Shows the intensity bar and its label at the position.
  void ShowIntensity(int32_t position);

  int32_t CellSize() const { return Cell_; }
  int32_t Columns() const { return Columns_; }
  int32_t SelectedEntry() const { return Selected_; }
  int32_t DragMode() const { return DragMode_; }
  bool AllColorsMode() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildRing();
  void DrawSquare();
  void PushPickerColor();
  void UpdateModelFromColor(TColor c);
  void SetBarsFromColor(TColor c);
  void ShowNumbers();
  void SetValueText(TColor c);
  void DrawGradientStrip();
  void PickedColor(TColor c);
  void HsDrag(int32_t X, int32_t Y);
  int32_t ReadEdit(QLineEdit* edit, int32_t maximum);
  void SelectCell(int32_t X, int32_t Y);
  void PreviewColor(TColor c);
  void ChooseSide(bool right);

  TPaletteEntries Saved_{};
  int32_t SavedSize_ = 256;
  int32_t Cell_ = 10, Columns_ = 16;
  int32_t SelCol_ = 0, SelRow_ = 0, Selected_ = 0;
  bool GridDown_ = false;
  int32_t DragMode_ = 0;
  bool RingBuilt_ = false;
  bool GuardRgbFromHsv_ = false, GuardHsvFromRgb_ = false, GuardPicker_ = false, Loading_ = false;
  TColor Preview_ = 0;
};

}  // namespace brm
