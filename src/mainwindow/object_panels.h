// The main window's object property panels of the option bar: sides and radius of polygons and
// stars, the rounded rectangle's curve, arrow sizes and ends, the direction of lines, the 3D
// style, the fade style of faded rectangles, the drop shadow (direction, depth and colour) and
// the style of polygon text. Each control sets the style of new shapes and, where it says so,
// changes the selected objects of the active document at once.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollBar;
class QSlider;
class QSpinBox;
class QToolBar;
class QToolButton;
class QWidget;

namespace brm {

class TBitmapLayer;
class TChildForm;
class TColorPalette;
class TMainForm;
class TPopupForm;
struct TPaintingOptions;

class TObjectPanels : public QObject {
 public:
  explicit TObjectPanels(TMainForm& form);
  ~TObjectPanels() override;

  // ---- the bar and its panels ----
  QToolBar* EPanel9 = nullptr;  // the bar holding the panels
  QWidget *PolygonPanel = nullptr, *RRPanel = nullptr, *LinePanel = nullptr, *dirpanel = nullptr;
  QWidget *Panel3dstyle = nullptr, *RectPanel = nullptr, *Shadowpanel = nullptr, *PolyTextPanel = nullptr;
  // The text panels: the font ("ABC" sample and its button), rounded text's radius and angle, and
  // the extrusion direction of normal text.
  QWidget *fontpanel = nullptr, *circletextpanel = nullptr, *OvcFourWaySpinner5 = nullptr;
  // "Use Home Position" of the rectangle, circle and selector tools; the clone tool's panel.
  QWidget *HomePanel = nullptr, *clonepanel = nullptr;

  // ---- controls ----
  QSpinBox* SpinEdit2 = nullptr;           // "# of Sides:", 3-100
  QLabel* Label3 = nullptr;                // "Radius %:"
  QSpinBox* SpinEdit3 = nullptr;           // 1-100
  QScrollBar* spSkinScrollBar1 = nullptr;  // "Curve", 0-200
  QSpinBox* SpinEdit5 = nullptr;           // "Arrow Thickness Rate:", 1-100
  QSpinBox* SpinEdit8 = nullptr;           // arrow width, 1-100
  QComboBox* ComboBox6 = nullptr;          // "Left", "Right", "Both", "Auto"
  QCheckBox* SRCheckBox4 = nullptr;        // "Just Arrowhead"
  QComboBox* ComboBox9 = nullptr;          // "Direction:"
  QComboBox* ComboBox1 = nullptr;          // the 29 3D styles (hidden)
  QToolButton* SpeedButton10 = nullptr;    // "3D Style"
  QToolButton* SpeedButton26 = nullptr;    // "Fade Style"
  QComboBox* ComboBox7 = nullptr;          // shadow directions (hidden)
  QLabel* Label21 = nullptr;               // "Depth:"
  QSlider* GaugeBar1 = nullptr;            // shadow depth, 1-30 (hidden)
  QSpinBox* spSkinTrackEdit1 = nullptr;    // "Depth of Shadow", 1-30
  QToolButton* SpeedButton43 = nullptr;    // "Shadow"
  QToolButton* SpeedButton1 = nullptr;     // "Shadow Color"
  QComboBox* ComboBox8 = nullptr;          // "Text Style:": "Flat", "Contoured"
  QToolButton* SpeedButton6 = nullptr;     // "Light Source"
  QLabel* FontStylePanel = nullptr;        // the "ABC" sample in the text font
  QToolButton* FontStyleButton = nullptr;  // "Font"
  QSpinBox* SpinEdit9 = nullptr;           // "Radius:", 0-360
  QSpinBox* SpinEdit10 = nullptr;          // "Angle:", -360-360
  QCheckBox* SRCheckBox3 = nullptr;        // "Use Home Position"
  QCheckBox* SRCheckBox1 = nullptr;        // "Fixed Point", checked at start
  QToolButton* SpeedButton44 = nullptr;    // "Update drawing area after every operation", a toggle
  // "Extrude Text - Direction": up, down, left and right.
  QToolButton* ExtrudeArrows[4] = {};
  // The Tag of the buttons that keep the last choice of their pop-up.
  int32_t SpeedButton10Tag = 0, SpeedButton43Tag = 0, SpeedButton6Tag = 0;

  // ---- handlers ----
  void SpinEdit2Change();
  void SpinEdit3Change();
  void spSkinScrollBar1Change();
  void SpinEdit5Change();
  void SpinEdit8Change();
  void ComboBox6Change();
  void SRCheckBox4Click();
  void ComboBox9Change();
  void ComboBox1Change();
  void SpeedButton10Click();
  void SpeedButton26Click();
  void ComboBox7Change();
  void GaugeBar1Change();
  void spSkinTrackEdit1Change();
  void SpeedButton43Click();
  void SpeedButton1Click();
  void ComboBox8Change();
  void SpeedButton6Click();
  // The texture edit of the 3D panel: the 3D object worked on (on the Objects tab the last
  // selected one, else the one being built) takes the texture file and is rendered again.
  void Edit6Change();

  // The panels show as the active document's option bar says, and the controls show the values
  // the document last took from a selected object.
  void Sync();
  // The sides and the curve start from the settings read at start-up.
  void TakeSettings();
  // The "ABC" sample takes the text font of the settings.
  void ShowTextFont();

  // Seams the tests answer; empty: the pop-up below its button. Each returns the pop-up's result.
  std::function<int(TPopupForm&)> RunPopup;
  std::function<int(TColorPalette&)> RunColorPalette;

 private:
  void BuildControls();
  // The painting option follows the check of the button, from now on.
  void BindOption(QAbstractButton* button, bool TPaintingOptions::*option);
  int Popup(TPopupForm& popup, QToolButton* button);
  // The drawing style's shape style becomes the 3D style list's index.
  void Prologue(TChildForm& doc);
  // The keyboard focus goes back to the document window.
  void Focus(TChildForm* doc);
  TChildForm* Active() const;

  TMainForm& form_;
};

}  // namespace brm
