// The "Effects" dialog: one page per effect, built from the page's description; a live preview of
// the page's effect on a 122 x 89 thumbnail, Apply on the full picture as often as asked, one step
// of Undo and Redo, the result view with its zoom and progress gauge. The dialog holds the
// picture and its alpha (a grey picture) of one source; the caller loads them before showing it
// and writes the result back after OK (effect_run.h).
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_page.h"
#include "effects/user_filters.h"
#include "raster/bitmap32.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace brm {

class TColorPalette;
class TMVShape;
class TEffectsForm;

// The thumbnail with the page's effect, shown stretched to its control; a mouse press picks a
// centre (TEffectsForm::Image321MouseDown).
class TEffectPreviewBox : public QWidget {
 public:
  TEffectPreviewBox(QWidget* parent, TEffectsForm& form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TEffectsForm& form_;
};

// The result image at the view's zoom (per cent), or fitted into the view.
class TEffectResultView : public QWidget {
 public:
  TEffectResultView(QWidget* parent, const TBitmap32& picture);
  void SetZoom(int32_t zoom, bool fit);
  int32_t Zoom() const { return zoom_; }
  bool Fit() const { return fit_; }
  void PictureChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TBitmap32& picture_;
  int32_t zoom_ = 100;
  bool fit_ = false;
};

// A colour swatch with its chooser picture (161 x 160: a colour field over a ramp from the
// swatch's Color to its Color2 in rows 140 and below) and its palette button.
class TEffectSwatch : public QWidget {
 public:
  TEffectSwatch(QWidget* parent, TEffectsForm& form, const std::string& name, bool redraws, bool clickOpensPalette);
  // A swatch of another dialog: a changed colour calls onChange; the palette pop-up goes through
  // *runPalette when that is set (tests answer it), else it pops up.
  TEffectSwatch(QWidget* parent, const std::string& name, std::function<void()> onChange,
                const std::function<int32_t(TColorPalette&)>* runPalette);
  TMVShape* Shape;
  QLabel* Chooser;
  QToolButton* PaletteButton;
  TBitmap32 ChooserPicture;
  // The chooser's mouse-up: the colour under the point becomes Color (left button) or Color2;
  // above the ramp the ramp is drawn again; then the preview redraws when the swatch says so.
  void ChooserMouseUp(Qt::MouseButton button, int32_t X, int32_t Y);
  // The palette button (and a click on the swatch where the page allows it).
  void PaletteClick();
  void DrawRamp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build(const std::string& name);
  void Changed();
  TEffectsForm* form_ = nullptr;
  std::function<void()> onChange_;
  const std::function<int32_t(TColorPalette&)>* runPalette_ = nullptr;
  std::string name_;
  bool redraws_ = false;
  bool clickOpensPalette_ = false;
};

class TEffectsForm : public QDialog {
  Q_OBJECT
 public:
  // The pages come from `pages` by caption (FindEffectPage when empty); a caption without a
  // description gets an empty page whose Apply changes nothing.
  explicit TEffectsForm(QWidget* owner = nullptr,
                        std::function<const TEffectPage*(const std::string&)> pages = nullptr);
  ~TEffectsForm() override;

  // ---- images ----
  TEffectImages Images;
  // The alpha at page entry and the alpha Redo brings back (Undo and Redo restore them with the
  // picture). Each is kept only once the alpha differs from it; until then it is the alpha as it
  // is (BaseAlpha).
  TBitmap32 PageBaseAlpha, WorkAlpha;
  const TBitmap32& BaseAlpha() const;

  // ---- controls ----
  TEffectPreviewBox* Image321;
  QListWidget* ListBox1;
  QStackedWidget* Notebook1;
  QLabel* NotebookCaption;
  QScrollArea* ResultScroll;
  TEffectResultView* ImageEn1;
  QProgressBar* ProgressGauge;
  QToolButton *SpeedButton29, *SpeedButton1, *SpeedButton2;
  QPushButton *BitBtn5, *UndoBtn, *spSkinButton1, *BitBtn2, *BitBtn3, *BitBtn4;

  // ---- state ----
  bool Loading = true;
  // The user filters, read from their file at creation and written back on closing.
  TUserFilterList Filters;
  // The folder settings the folder pages start from (and report when their page is missing).
  std::string TextureDir, PluginDir;
  // The main window's picture folder (the watermark chooser starts there).
  std::string ImageDir;

  // ---- what the dialog asks of its surroundings (tests answer them) ----
  // The colour palette pop-up: its result.
  std::function<int32_t(TColorPalette&)> RunColorPalette;
  // A folder for a folder page (empty: cancelled); the start folder is given.
  std::function<std::string(const std::string& start)> ChooseFolder;
  // A picture file for a file edit (empty: cancelled); the start folder is given.
  std::function<std::string(const std::string& start)> ChoosePicture;
  // The clip-art library; the stamps chosen there reach the routines.
  std::function<void()> ChooseClipArt;
  std::function<std::vector<const TBitmap32*>()> ClipArt;
  // The browse buttons of the folder pages store the chosen folder at once.
  std::function<void(const std::string&folder)> OnTextureDir, OnPluginDir;

  // ---- opening ----
  // Takes the source's picture (the result image, the effect image and the page base become its
  // opaque copy) and, with keepAlpha, its alpha as a grey picture; makes the thumbnail.
  void LoadSource(const TBitmap32& picture, bool keepAlpha);
  // Shows the page of a caption (compared without regard to case) and selects its list entry.
  void ShowPage(const std::string& caption);
  int ShowModal();

  // ---- handlers ----
  void FormShow();
  bool FormCloseQuery();
  void ListBox1Click();
  void Notebook1PageChanged();
  void adjustpreview();
  void ApplyEffect(TBitmap32& target);
  void BitBtn5Click();
  void UndoBtnClick();
  void spSkinButton1Click();
  void BitBtn4Click();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton29Click();
  void Image321MouseDown(int32_t X, int32_t Y);

  // ---- the shown page ----
  std::string PageCaption() const;
  const TEffectPage* CurrentPage() const;
  // The control values of the shown page (of any page by caption).
  TEffectValues PageValues() const;
  TEffectValues PageValues(const std::string& caption) const;
  // A control of any page by name: its widget (the row the caption shares with it), and its
  // value widget; nullptr when no page has it.
  QWidget* ControlRow(const std::string& name) const;
  QWidget* ControlWidget(const std::string& name) const;
  // Sets an integer or text value of a control as a user would (its change handling runs).
  void SetControlValue(const std::string& name, int32_t value);
  void SetControlText(const std::string& name, const std::string& text);
  TEffectSwatch* Swatch(const std::string& name) const;
  // A control of the shown page changed (or a button was pressed): the page's rules, then the
  // preview when the control redraws.
  void ControlChanged(const std::string& name);

  // The folder edits' texts (the settings' values when their page is missing).
  std::string TextureFolder() const;
  std::string PluginFolder() const;
  // Folder page lists: "*.bmp" files of a folder (matched without regard to case), full paths.
  static std::vector<std::string> BitmapFiles(const std::string& folder);

  // The filter list of the User Defined page.
  void ComboBox3Change();
  void SpeedButton3Click();  // asks for a new filter's name and adds it
  void SpeedButton4Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  struct TPageControl {
    const TEffectControl* Control = nullptr;
    QWidget* Row = nullptr;
    QWidget* Widget = nullptr;  // the value widget
    QLineEdit* Echo = nullptr;
    QListWidget* List = nullptr;  // folder pages
    QButtonGroup* Buttons = nullptr;
  };
  struct TBuiltPage {
    std::string Caption;
    const TEffectPage* Page = nullptr;
    QWidget* Widget = nullptr;
    std::vector<TPageControl> Controls;
    std::map<std::string, QGroupBox*> Groups;
    std::map<std::string, QButtonGroup*> RadioGroups;
  };
  void BuildPage(TBuiltPage& built);
  void AlignRowLabels(TBuiltPage& built);
  void BuildControl(TBuiltPage& built, const TEffectControl& control);
  TPageControl* FindControl(const std::string& name);
  const TPageControl* FindControl(const std::string& name) const;
  const TBuiltPage* FindPage(const std::string& caption) const;
  void ReadControl(const TPageControl& c, TEffectValues& values) const;
  void ApplyState(TBuiltPage& page, const TEffectPageState& state);
  void FillFolderList(TPageControl& c);
  void BrowseFolder(TPageControl& c);
  void BrowseFile(TPageControl& c);
  // The folder and picture choosers as the main window's style says (or the tests' answers).
  std::string AskFolder();
  std::string AskPicture();
  void ShowFilterValues();
  void ReadFilterControls();
  void MakeThumb();
  void MakeResultOpaque();
  TEffectContext Context();
  void RepaintResult();
  void EnableUndo(bool undo, bool redo);
  void KeepBaseAlpha();

  std::function<const TEffectPage*(const std::string&)> pages_;
  std::vector<TBuiltPage> built_;
  int32_t shownPage_ = -1;
  bool building_ = false;
  bool baseAlphaKept_ = false, workAlphaKept_ = false;
  QComboBox* filterList_ = nullptr;
  QLineEdit* filterName_ = nullptr;
};

}  // namespace brm
