// TLineWidthPalette: the pop-up under the line-width button. It sets the pen size, the intensity
// and the edge softness of the brush, one of seven built-in tip shapes or a custom tip taken from
// a bitmap of the brush folder, and random rotation; it also adds bitmaps to the brush folder and
// deletes them. It only edits its controls and the tip bitmap (Image322); the caller fills it,
// shows it with Popup, reads it back and applies what it read.
#pragma once

#include <QListWidget>
#include <array>
#include <functional>
#include <string>

#include "palettes/folder_lists.h"
#include "palettes/popup_form.h"

class QCheckBox;
class QLabel;
class QScrollBar;
class QToolButton;

namespace brm {

class TImage32;
struct TFileRequest;

class TLineWidthPalette : public TPopupForm {
 public:
  // brushDir: the brush folder, whose bitmaps fill the list.
  TLineWidthPalette(QWidget* owner, const std::string& brushDir);
  ~TLineWidthPalette() override;

  // The pen size chosen: 1 after creation; the size bar's position whenever the palette is hidden.
  int32_t LineWidth() const { return LineWidth_; }
  void SetLineWidth(int32_t value) { LineWidth_ = value; }
  // Tip shape: 0 circle, 1 square, 2 and 3 diagonal bands, 4 vertical bar, 5 horizontal bar,
  // 6 diamond, 7 the custom bitmap tip.
  int32_t BrushShape = 0;
  std::string BrushDir;

  // ---- handlers ----
  void FormCreate();
  void FormHide();
  void GaugeBar1Change();
  void GaugeBar2Change();
  void GaugeBar3Change();
  // A shape button, or no sender (the caller): the tip is drawn again with the shape code.
  void boxtoolClick(QToolButton* sender = nullptr);
  // The custom tip of the selected list entry (entry 0 when none is selected).
  void ListBox1ListBoxClick();
  void ListBox1ListBoxDblClick() { ModalResult = 1; }
  void MVSpeedButton1Click();  // add brushes
  void MVSpeedButton2Click();  // remove the selected brush
  void SpeedButton1Click() { ModalResult = 3; }
  void Image321MouseUp() { ModalResult = 1; }
  void MVImage4Click() { ModalResult = 1; }
  void GaugeBar1MouseDown() { Dragging = true; }
  void GaugeBar1MouseUp() { Dragging = false; }

  // The preview bitmap from the tip: black, its alpha the tip's grey level, master alpha 255.
  void RebuildPreview();
  // The full path of the selected list entry; empty when none is selected.
  std::string SelectedBrush() const;

  // The file chooser (the program's own selector or the picture dialog); tests answer it.
  std::function<bool(TFileRequest&)> ChooseFiles;

  // ---- controls ----
  QScrollBar *GaugeBar1 = nullptr, *GaugeBar2 = nullptr, *GaugeBar3 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  TImage32* Image321 = nullptr;  // the preview
  TImage32* Image322 = nullptr;  // hidden: the tip (white full paint, black none)
  QListWidget* ListBox1 = nullptr;
  QCheckBox* Checkbox1 = nullptr;
  QToolButton *SpeedButton1 = nullptr, *MVSpeedButton1 = nullptr, *MVSpeedButton2 = nullptr,
              *spSkinSpeedButton1 = nullptr;
  QToolButton *Circletool = nullptr, *boxtool = nullptr, *tlbrtool = nullptr, *bltrtool = nullptr, *tbtool = nullptr,
              *lrtool = nullptr, *DiamondTool = nullptr, *DrawingTool = nullptr;
  std::array<QToolButton*, 7> ShapeButtons{};

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void BuiltInShapeState();
  int32_t LineWidth_ = 1;
};

}  // namespace brm
