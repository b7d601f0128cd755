// The "Shadow" dialog and the drop shadow it makes. An image layer's shadow is its silhouette,
// shifted in one of nine directions, darkened by the brightness, blurred by the fuzziness and
// filled with the shadow colour; it is kept as the layer's BaseBitmap and drawn beneath the
// layer. The dialog chooses the values and shows them live on a sample picture; the layer keeps
// the values used last so that the dialog reopens with them.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

#include "raster/bitmap32.h"
#include "raster/color32.h"
#include "raster/geometry.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;

namespace brm {

class TBitmapLayer;
class TColorPalette;
class TGlyphButton;
class TMVScrollBox;
class TMVShape;

// The directions of the list, in its order.
enum : int32_t { kShadowDirections = 9, kShadowDirectlyBehind = 8 };

// The shadow's values as the dialog chooses them and the layer keeps them.
struct TShadowValues {
  TColor32 Color = 0xFF000000u;
  int32_t Fuzziness = 0;   // blur passes, 0 to 32
  int32_t Brightness = 0;  // 0 to 250: how light the shadow is
  int32_t Direction = 0;   // 0 "Bottom Right" ... 8 "Directly Behind"
  int32_t Offset = 1;      // 1 to 30 pixels
};

// The signed shift of a direction at an offset; a direction outside the list is taken as 0.
TPoint ShadowShift(int32_t direction, int32_t offset);

// The shadow picture of `layer`: layer's size, the colour (alpha dropped) with alpha from the
// silhouette moved by the shift, darkened to alpha x (255 - brightness) / 255 and blurred by the
// fuzziness passes. The values are used as given (the dialog keeps them in range).
void MakeLayerShadow(const TBitmap32& layer, const TShadowValues& values, TBitmap32& shadow);

// Adds (or replaces) the layer's shadow and stores the values in it. `paper` is the paper colour
// a new shadow picture is first cleared to, transparent.
void ApplyLayerShadow(TBitmapLayer& layer, const TShadowValues& values, TColor32 paper);

// Frees the layer's shadow picture; its values stay. False when there was none.
bool RemoveLayerShadow(TBitmapLayer& layer);

// The preview of the dialog: a checkerboard of 4 x 4 squares, the view's paper-coloured picture
// in the middle, the shadow preview layer and the sample layer on it, in that order.
class TShadowPreview : public QWidget {
 public:
  explicit TShadowPreview(QWidget* parent);

  // The view's picture (the sample's size, paper colour) and its place in the view.
  TBitmap32 ViewBitmap;
  TPoint ImageOffset() const;
  // The two layers: a bitmap each, at a place in view coordinates.
  TBitmap32 ShadowLayer;
  TPoint ShadowLayerPos;
  TBitmap32 SampleLayer;
  TPoint SampleLayerPos;

  // The view as it is shown, at its own size, into `buffer`.
  void Compose(TBitmap32& buffer) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TShadowform : public QDialog {
  Q_OBJECT
 public:
  // The dialog with its initial values; the preview shows the sample on `paper`.
  explicit TShadowform(QWidget* owner = nullptr, TColor32 paper = 0xFFFFFFFFu);
  ~TShadowform() override;

  // ---- controls ----
  QWidget* Panel1;
  QWidget* Panel2;
  TMVScrollBox* MVScrollBox1;
  QLabel* Label1;
  QFrame* Bevel1;
  TShadowPreview* ImgView321;
  QLabel *Label3, *Label5, *Label7, *Label4, *Label6;
  QScrollBar* GaugeBar2;  // fuzziness 0-32
  QScrollBar* GaugeBar3;  // brightness 0-250
  QScrollBar* GaugeBar1;  // offset 1-30
  QLineEdit *Edit6, *Edit7, *Edit8;
  TMVShape* MVShape5;
  QToolButton* SpeedButton5;
  QComboBox* ComboBox1;
  TGlyphButton *QelBitBtn1, *QelBitBtn2, *QelBitBtn3;
  static constexpr int32_t kHelpContext = 3250;

  // The stored sample picture (75 x 53), reused as a work picture; the work pictures of the
  // preview.
  TBitmap32 Image1, Image321, Image322;

  // ---- fields ----
  int32_t ShadowDX = 2, ShadowDY = 2;
  TPoint BasePoint;  // the shadow preview layer's place before the shift of the offset and direction

  // ---- handlers ----
  void FormShow();
  void GaugeBar2Change();  // the preview shadow
  void GaugeBar1Change();  // offset and direction
  void ComboBox1Change() { GaugeBar1Change(); }
  void SpeedButton5Click();
  void QelBitBtn3Click();
  int ShowModal() { return exec(); }

  // The dialog takes the values a layer keeps; the bars clamp them to their ranges and a
  // direction outside the list becomes the first.
  void TakeValues(const TBitmapLayer& layer);
  // The values the dialog shows.
  TShadowValues Values() const;

  // The colour palette pop-up as the colour button runs it (its result); tests answer it.
  std::function<int32_t(TColorPalette&)> RunColorPalette;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TColor32 paper_;
};

}  // namespace brm
