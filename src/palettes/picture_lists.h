// Three small pop-ups, each one owner-drawn list of pictures that ends as soon as an item is
// clicked: the undo list (a thumbnail of every undo or redo state of a document), the 3D button
// and bevel frame styles, and the nine shadow directions. The caller reads ListBox1's row.
#pragma once

#include <QListWidget>

#include "palettes/popup_form.h"
#include "raster/bitmap32.h"

class QFrame;

namespace brm {

class TChildForm;

class TPictureListForm : public TPopupForm {
 public:
  TPictureListForm(QWidget* owner, int32_t width, int32_t itemHeight);
  // Draws item `index` into `target` within `rect` (the item's rectangle on target).
  virtual void ListBox1DrawItem(int32_t index, TBitmap32& target, const TRect& rect) = 0;
  // Ends the pop-up with OK.
  void ListBox1ListBoxClick();
  void SetItemHeight(int32_t height);
  int32_t ItemHeight() const { return ItemHeight_; }

  QFrame* Panel1 = nullptr;
  QListWidget* ListBox1 = nullptr;

 private:
  int32_t ItemHeight_;
};

class TUndoListForm : public TPictureListForm {
 public:
  explicit TUndoListForm(QWidget* owner = nullptr);
  void ListBox1DrawItem(int32_t index, TBitmap32& target, const TRect& rect) override;
  bool ShowRedo = false;
  // The active document window (nothing is drawn without one).
  TChildForm* Document = nullptr;
};

class TButtonForm : public TPictureListForm {
 public:
  explicit TButtonForm(QWidget* owner = nullptr);
  void ListBox1DrawItem(int32_t index, TBitmap32& target, const TRect& rect) override;
};

class TShadwForm : public TPictureListForm {
 public:
  explicit TShadwForm(QWidget* owner = nullptr);
  void ListBox1DrawItem(int32_t index, TBitmap32& target, const TRect& rect) override;
};

}  // namespace brm
