// TMergeForm ("Merge Animations..."): edits the frame sequence of the active animation while it
// is open. It inserts the frames of another file (a GIF or AVI animation, or any single picture
// the image pack reads) at the beginning or the end of the document's frames, adds blank frames,
// deletes frames and moves them up and down. Animated cursors (ANI) are read and their first
// frame shown. Every change goes straight into the document; the caller marks it modified when
// the dialog returns OK ("Done").
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QImage>

#include "files/icons/icon_records.h"
#include "raster/bitmap32.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace brm {

class TDCAVIPlay;
class TEditTarget;

class TMergeForm : public QDialog {
 public:
  // `document` may be nullptr: the append, add, delete and move buttons then do nothing.
  explicit TMergeForm(QWidget* owner = nullptr, TEditTarget* document = nullptr);
  ~TMergeForm() override;

  // ---- what the caller gives ----
  TEditTarget* Document;
  TColor32 PaperColor = 0xFFFFFFFFu;
  // The merge-file chooser (the caller's own selector or picture dialog, titled "Load Animation"
  // with the dialog's filters); false on Cancel.
  std::function<bool(std::string& fileName)> ChooseFile;

  int ShowModal();

  // ---- state ----
  std::string MergeFileName;
  // The current source frame: what an append draws.
  TBitmap32 Image322;
  // The frames of an animated cursor (its first is shown in the ANI view).
  TIconChain AniChain;

  // ---- controls ----
  QListWidget* spSkinListBox1;  // the merge file's frames
  QListWidget* ListBox1;        // the document's frames
  QRadioButton *RadioButton1, *RadioButton2;
  QCheckBox *CheckBox1, *CheckBox2;
  QPushButton *TempBrowseButton, *MVButton2, *MVButton1, *DoneBtn, *HelpBtn;
  QToolButton *SpeedButton3, *SpeedButton4, *spSkinSpeedButton1, *spSkinSpeedButton2;
  QWidget* AppendPanel;  // the append buttons, options and source picture
  QLabel* SourcePicture;
  QWidget* AniView;  // the ANI view, shown instead of AppendPanel for an ANI file
  QLabel* AniIcon;
  QLabel* Image6;  // the hint picture
  TDCAVIPlay* DCAVIPlay1;

  // ---- handlers ----
  void FormCreate();
  void FormShow();
  // The browse button: chooses the merge file and reads it.
  void TempBrowseButtonClick();
  // Reads a merge file into the source strip (after a choice).
  void OpenMergeFile(const std::string& fileName);
  void MVButton2Click();  // "Append To Beginning"
  void MVButton1Click();  // "Append To End "
  void SpeedButton3Click();
  void SpeedButton4Click();
  void spSkinSpeedButton1Click();
  void spSkinSpeedButton2Click();
  void ListBox1Click();
  void spSkinListBox1Click();
  // Reads an animated cursor into AniChain. A file that is not RIFF leaves the chain empty and
  // the icon box plain; a damaged one is reported and leaves the chain empty.
  void ReadAniFile(const std::string& fileName);

 protected:
  void done(int result) override;

 private:
  enum class TSource { None, Gif, Avi, Single, Ani };
  // Frame k of the merge file into `into`; false when it cannot be had.
  bool ReadFrame(int32_t k, TBitmap32& into);
  // Frame k becomes Image322 (the source picture shows it).
  void FetchFrame(int32_t k);
  void Append(int32_t p);
  // A new frame on top, moved to position p and cleared to the paper colour.
  TBitmapLayer* InsertFrame(int32_t p);
  void FinishChange(int32_t p);
  void FillFrameList();
  void ShowSourcePicture();
  void ReleaseSource();
  int32_t SelectedRow() const;

  TSource source_ = TSource::None;
  std::unique_ptr<TBitmap32> aviFrame_;
  // The strip's drawn items by frame index.
  std::map<int32_t, QImage> thumbs_;

 public:
  // The strip's picture of frame k, fetched when first drawn.
  QImage StripThumb(int32_t k);
};

}  // namespace brm
