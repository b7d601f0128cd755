// TClipartform: the clip-art pop-up of the stamp tool. It shows the clip-art files as a column of
// thumbnails with check boxes; choosing turns the ticked files and the selected one, in list
// order, into ready-to-stamp pictures (the left half of a file is the picture, its right half the
// mask that becomes the alpha) in the main window's stamp list, shows the last in the stamp
// preview and gives it to the active document. A click on a check box keeps the pop-up open so
// that several pictures can be ticked; a click on a picture chooses and closes. Results: 1 OK,
// 2 Cancel, 3 "Change ClipArt Directory", 4 "Change ClipArt Attributes" (the choice is applied
// first).
#pragma once

#include <QListWidget>
#include <string>

#include "palettes/folder_lists.h"
#include "palettes/library_form.h"
#include "palettes/popup_form.h"
#include "raster/clipart_file.h"

class QPushButton;
class QToolButton;

namespace brm {

class TBitmapLayer;
class TChildForm;
class TClipartform;

// What the pop-up works on, owned by the main window; the caller fills it. Every member may be
// missing: without a stamp preview layer nothing is prepared.
struct TClipArtTarget {
  QListWidget* listbox1 = nullptr;            // the clip-art file paths
  TStampList* Bitmap32List2 = nullptr;        // the stamp list; its Index is StampIndex
  TBitmapLayer* StampPreviewLayer = nullptr;  // previews the current stamp
  int32_t* ClipArtIndex = nullptr;            // index in listbox1 of the last prepared picture
  TBitmap32* MVImage1 = nullptr;              // the main window's small picture of the stamp
  TChildForm* ActiveDocument = nullptr;
  std::string ClipArtDir;  // read by loadclipart
};

// The check list: a column of pictures, each with its check box at the left.
class TClipArtList : public QListWidget {
 public:
  static constexpr int32_t kCheckWidth = 16;
  TClipArtList(TClipartform& form, QWidget* parent);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TClipartform& form_;
};

class TClipartform : public TPopupForm {
 public:
  TClipartform(QWidget* owner, const TClipArtTarget& target);

  // Fills the pop-up's own list from the "*.bmp" files of the clip-art folder and selects the
  // first entry when there is one.
  void loadclipart();

  // ---- handlers ----
  void CheckListBox1ClickCheck() { CheckClicked = true; }
  void CheckListBox1ListBoxClick();
  void CheckListBox1DrawItem(QPainter& painter, int32_t index, const QRect& rect);
  void SpeedButton3Click();  // "Change ClipArt Directory"
  void SpeedButton1Click();  // "Change ClipArt Attributes"
  void BitBtn1Click() { ModalResult = 1; }

  // Set when the last click in the list was on a check box rather than on a picture.
  bool CheckClicked = false;
  TClipArtTarget Target;

  TClipArtList* CheckListBox1 = nullptr;
  QToolButton *SpeedButton3 = nullptr, *SpeedButton1 = nullptr;
  QPushButton* BitBtn1 = nullptr;

 private:
  TListPictureCache pictures_;
};

}  // namespace brm
