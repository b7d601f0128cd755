// The "3d Scene" dialog: the user composes a small OpenGL scene of shapes and extruded text lit
// by one light, watches it in a window, and on OK it is rendered into two bitmaps, a mask (white
// where the scene covers, black elsewhere) and the lit scene on white, which the caller turns
// into an object layer.
//
// Caller's contract: make the dialog, fill ComboBox3 with the fonts and select "Arial", set
// StartWithText for a text scene, SetPictureSize (or give Image1 and Image2 the view's picture),
// SetColor for the colour of new objects, then ShowModal; on 1 (OK) MaskBitmap() and
// ImageBitmap() hold the two pictures.
#pragma once

#include <QDialog>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/color32.h"
#include "scene3d/scene_gl.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTimer;
class QToolButton;

namespace brm {

class TFourWaySpinner;
class TMVShape;
class TObject3dForm;

// The scene's window: shows the scene's picture and reports the mouse to the dialog.
class TScenePanel : public QWidget {
 public:
  TScenePanel(TObject3dForm& form, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  TObject3dForm& form_;
  bool rightMoved_ = false;
};

class TObject3dForm : public QDialog {
  Q_OBJECT
 public:
  explicit TObject3dForm(QWidget* parent = nullptr);
  ~TObject3dForm() override;

  // ---- controls ----
  TScenePanel* Panel2;
  QToolButton *SpeedButton4, *SpeedButton5, *SpeedButton8, *SpeedButton10, *SpeedButton11, *SpeedButton15,
      *SpeedButton14;
  QToolButton *SpeedButton16, *SpeedButton1, *SpeedButton13, *SpeedButton2, *DupBtn, *FillPatternButton;
  QLabel *Label9, *Label13, *Label4, *Label12, *Label3, *Label5, *Label8, *Label10, *Label11, *Label1, *Label14;
  QLineEdit* Edit1;
  QComboBox* ComboBox3;
  QToolButton *spSkinSpeedButton1, *spSkinSpeedButton2;  // italic, bold (toggle)
  QWidget *Conepanel, *EPanel4, *EPanel5;
  QSpinBox *SpinEdit1, *SpinEdit2;
  QScrollBar *GaugeBar1, *GaugeBar2, *GaugeBar3, *GaugeBar4, *GaugeBar6, *GaugeBar7, *GaugeBar8, *GaugeBar9,
      *GaugeBar10, *GaugeBar11, *GaugeBar12;
  TFourWaySpinner* OvcFourWaySpinner1;
  QListWidget* ListBox1;
  QCheckBox *CheckBox1, *SRCheckBox1;
  TMVShape* ColorBtn;
  QPushButton *QelBitBtn1, *QelBitBtn2, *QelBitBtn3;
  QMenu* PopupMenu1;
  QAction *pc1, *rmbc1;
  QTimer* Timer1;

  // ---- the caller's side ----
  bool StartWithText = false;
  // The size of the mask and image bitmaps (and of the scene's window).
  void SetPictureSize(int32_t width, int32_t height);
  TBitmap32& MaskBitmap() { return image1_; }
  TBitmap32& ImageBitmap() { return image2_; }
  // The colour swatch (a TColor).
  TColor Color() const;
  void SetColor(TColor color);
  // The colour chooser of the fill button (default: the platform's colour dialog).
  std::function<bool(TColor& color)> ChooseColor;
  int ShowModal();

  // ---- state ----
  TsceneGL& Scene() { return *scene_; }
  Tlight& Light() { return *light_; }
  T3dMouse& Mouse() { return *mouse_; }
  const std::vector<std::unique_ptr<Tentity>>& Objects() const { return objects_; }
  int32_t SelectedIndex() const { return selected_; }
  Tentity* Selected() const;
  bool Dragging() const { return drag_; }

  // ---- handlers ----
  void FormShow();
  void FormActivate();
  void FormResize();
  void Timer1Timer();
  void Panel2MouseDown();
  void Panel2MouseMove(Qt::MouseButtons buttons, int32_t x, int32_t y);
  void Panel2MouseUp();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void SpeedButton8Click();
  void SpeedButton10Click();
  void SpeedButton11Click();
  void SpeedButton15Click();
  void SpeedButton14Click();
  void SpeedButton16Click();
  void SpeedButton1Click();
  void SpeedButton13Click();
  void SpeedButton2Click();
  void ListBox1ListBoxClick();
  void DupBtnClick();
  void CheckBox1Click();
  void Edit1Change();
  void ComboBox3Change();
  void spSkinSpeedButton1Click();
  void SpinEdit1Change();
  void GaugeBarChange(QScrollBar* bar);
  void OvcFourWaySpinner1Click(int32_t state);
  void FillPatternButtonClick();
  void SRCheckBox1Click();
  void pc1Click();
  void Label4Click();
  void QelBitBtn1Click();
  void QelBitBtn3Click();
  void RedrawScene();
  void UpdateControls();
  // The scene's window picture drawn last.
  QImage Picture() const { return picture_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void AddObject(std::unique_ptr<Tentity> object, const char* row);
  std::unique_ptr<Tentity> NewOfKind(TEntityKind kind);
  void ShowSideControls();

  std::unique_ptr<TsceneGL> scene_;
  std::unique_ptr<Tlight> light_;
  std::unique_ptr<T3dMouse> mouse_;
  std::vector<std::unique_ptr<Tentity>> objects_;
  int32_t selected_ = -1;
  bool firstShow_ = true;
  bool drag_ = false;
  TBitmap32 image1_, image2_;
  QImage picture_;
};

// The row text of an object kind in the dialog's list ("Cube", "Pyramid", ...).
const char* EntityRowText(TEntityKind kind);

}  // namespace brm
