// The main window's side of the Edit menu: Paste as new Image (the clipboard's picture in a new
// untitled document), Paste From (a picture file as a new floating selection), the stamp list's
// side of "Use region as a Brush", the Undo and Redo buttons with their lists of states and Undo
// All, the menu's states, and the selection panel's spinners and size dialog.
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <tuple>

#include "codecs/format_table.h"
#include "commands/edit_menu.h"
#include "commands/selection_spinners.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "files/image_pack.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "palettes/picture_lists.h"
#include "platform/file_names.h"
#include "platform/file_paths.h"
#include "raster/filters.h"
#include "raster/paint_context.h"
#include "shared/controls/four_way_spinner.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// Runs a handler when the mouse button goes up over a widget.
class TMouseUpWatcher : public QObject {
 public:
  TMouseUpWatcher(QObject* parent, std::function<void(Qt::MouseButton)> onUp)
      : QObject(parent), onUp_(std::move(onUp)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (widget->rect().contains(mouse->position().toPoint())) onUp_(mouse->button());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(Qt::MouseButton)> onUp_;
};

std::string PasteFromDialogFilter(bool transparent) {
  return FileFilter(transparent ? TFileFilter::PasteFromTransparentDialog : TFileFilter::PasteFromDialog);
}

}  // namespace

void TMainForm::PasteasnewImage1Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct TRestoreCursor {
    ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  TChildForm* doc = MakeDocument();
  doc->setWindowTitle(QString::fromStdString("UNTITLED" + std::to_string(UntitledCount)));
  ++UntitledCount;
  TBitmap32* view = doc->ImgView321->Bitmap();
  view->SetSize(100, 100);
  view->Clear(OpaqueOfWinColor(PaperColor));
  AddLayer(*doc);
  TColor first = 0, second = 0xFFFFFF;
  documentHost_->SwatchColors(first, second);
  doc->LeftColor = first;
  doc->RightColor = second;
  documentHost_->SetDrawingColor(dcDocumentLeft, first);
  documentHost_->SetDrawingColor(dcDocumentRight, second);
  doc->SizeLabel->setFixedWidth(81);
  doc->RsRuler1->SetDPI(90);
  doc->RsRuler2->SetDPI(90);
  doc->ColorLabel->setText("16M Colors");
  doc->ColorLabel->setFixedWidth(81);
  doc->ColorLabelTag = 4;
  TBitmap32 picture;
  if (ClipboardPicture(picture)) {
    view->Assign(&picture);
    doc->ActiveLayer->Bitmap()->Assign(&picture);
    if (TPaintContext* ctx = doc->PaintContext()) {
      if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
      // The last of the three copies takes the picture's memory.
      ctx->StrokeSource()->TakePixels(picture);
    }
  }
  doc->SizeLabel->setText(
      QString::fromStdString(std::to_string(view->Width()) + " x " + std::to_string(view->Height())));
  doc->History.SaveUndo();
  UpdateToolbarButtons();
  FitDocumentWindow(doc, view->Width(), view->Height(), 44, 0);
  documentHost_->UpdateColorButtons();
  doc->Modified = true;
  ShowNewDocument(doc);
  if (DockableForm) DockableForm->show();
}

void TMainForm::PutCurrentStamp(const TBitmap32& picture) {
  // A list too short for the index takes the picture as a new entry.
  if (StampIndex < 0 || size_t(StampIndex) >= Bitmap32List2.size()) {
    Bitmap32List2.push_back(std::make_unique<TBitmap32>());
    StampIndex = int32_t(Bitmap32List2.size()) - 1;
  }
  Bitmap32List2[size_t(StampIndex)]->Assign(&picture);
  ForgetStampLibraryIndex(StampIndex);
}

void TMainForm::UseAsStamp(const TBitmap32& picture) {
  PutCurrentStamp(picture);
  documentHost_->StampInverted(picture);
  listbox1->setCurrentRow(-1);
}

void TMainForm::BuildEditCommands() {
  UndoALl1 = Edit1->findChild<QAction*>("UndoALl1");
  if (!UndoALl1)
    for (QAction* a : Edit1->actions())
      if (a->objectName() == "UndoALl1") UndoALl1 = a;
  // The history enables them; before the first document both are disabled.
  for (QAction* button : {ToolButton5, ToolButton6}) {
    if (!button) continue;
    button->setEnabled(false);
    QWidget* widget = ToolBar1->widgetForAction(button);
    if (!widget) continue;
    const bool undo = button == ToolButton5;
    // The right button drops the list down instead of the tool bar's own menu.
    widget->setContextMenuPolicy(Qt::PreventContextMenu);
    widget->installEventFilter(new TMouseUpWatcher(widget, [this, undo](Qt::MouseButton b) {
      if (b == Qt::LeftButton) return;  // the button's own click runs the step
      undo ? ToolButton5MouseUp(b) : ToolButton6MouseUp(b);
    }));
  }
  // Enter and Esc act in the document windows only, never in the main window's other controls.
  for (const char* name : {"PlaceRegionKey1", "PlaceRegionKey2", "DeleteKey1"}) {
    for (QAction* a : actions()) {
      if (a->objectName() != name) continue;
      removeAction(a);
      MDIClient->addAction(a);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
  }
  connect(Edit1, &QMenu::aboutToShow, this, [this] {
    MenuBarMainMenuItemClick();
    Edit1Click();
  });

  // The selection panel: the resize spinner, then the move spinner.
  auto* bar = new QToolBar("CutPanel", this);
  bar->setObjectName("CutPanel");
  CutPanel = bar;
  // The selection's commands, then the spinners.
  const std::tuple<QToolButton**, const char*, const char*, const char*, const char*> buttons[] = {
      {&SpeedButton5, "SpeedButton5", "SpeedButton5", "Place", "Extract/Place selected area"},
      {&SpeedButton38, "SpeedButton38", "SpeedButton38", "Replicate", "Replicate selected area"},
      {&SpeedButton15, "SpeedButton15", "SpeedButton15", "Brush", "Use region as a Brush"},
      {&SpeedButton54, "SpeedButton54", "Crop1", "Crop", "Crop selected area"}};
  for (const auto& [member, objectName, command, caption, hint] : buttons) {
    auto* button = new QToolButton(bar);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    const std::string name = command;
    connect(button, &QToolButton::clicked, this, [this, name] { RunCommand(name); });
    bar->addWidget(button);
    *member = button;
  }
  OvcFourWaySpinner2 = new TFourWaySpinner(bar);
  OvcFourWaySpinner2->setObjectName("OvcFourWaySpinner2");
  OvcFourWaySpinner2->setToolTip("Resize selection");
  OvcFourWaySpinner1 = new TFourWaySpinner(bar);
  OvcFourWaySpinner1->setObjectName("OvcFourWaySpinner1");
  OvcFourWaySpinner1->setToolTip("Move selection");
  for (TFourWaySpinner* spinner : {OvcFourWaySpinner2, OvcFourWaySpinner1}) {
    spinner->Acceleration = 10;
    spinner->Delta = 1;
    spinner->ForceSquare = true;
    spinner->setFixedSize(24, 24);
    bar->addWidget(spinner);
  }
  OvcFourWaySpinner1->OnClick = [this](TFourWayState state, double, int32_t) { OvcFourWaySpinner1Click(state); };
  OvcFourWaySpinner2->OnClick = [this](TFourWayState state, double, int32_t) { OvcFourWaySpinner2Click(state); };
  OvcFourWaySpinner2->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int32_t, int32_t) {
    OvcFourWaySpinner2MouseUp();
  };
  addToolBar(Qt::TopToolBarArea, bar);
  bar->hide();

  // The selection's pop-up menus.
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  const std::pair<const char*, const char*> floatingItems[] = {{"Place Region", "SpeedButton5"},
                                                               {"Replicate Region", "SpeedButton38"},
                                                               {"Make Region a Brush", "SpeedButton15"},
                                                               {"Crop Region", "Crop1"}};
  for (const auto& [caption, command] : floatingItems) {
    const std::string name = command;
    PopupMenu2->addAction(caption, this, [this, name] { RunCommand(name); });
  }
  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName("PopupMenu3");
  const std::pair<const char*, const char*> bandItems[] = {
      {"Cut", "Cut1"}, {"Copy", "Copy1"}, {"Delete", "Delete1"}, {"Select All", "SelectAll1"}};
  for (const auto& [caption, command] : bandItems) {
    const std::string name = command;
    PopupMenu3->addAction(caption, this, [this, name] { RunCommand(name); });
  }
  PopupMenu3->addAction("Resize", this, [this] { spSkinStatusPanel1Click(); });

  // A click on the main status panel opens the selection size dialog.
  if (auto* panel = StatusBar1->findChild<QLabel*>("StatusPanel1"))
    panel->installEventFilter(new TMouseUpWatcher(panel, [this](Qt::MouseButton b) {
      if (b == Qt::LeftButton) spSkinStatusPanel1Click();
    }));
}

void TMainForm::PopupSelectionMenu(bool floating, int32_t screenX, int32_t screenY) {
  QMenu* menu = floating ? PopupMenu2 : PopupMenu3;
  if (menu) menu->popup(QPoint(screenX, screenY));
}

void TMainForm::SyncCutPanel() {
  if (!CutPanel || !documentHost_) return;
  const TOptionBar& options = documentHost_->OptionBar();
  const bool shown = ActiveDocument() && options.Get(osCutPanel).Visible;
  // Hidden, not merely unseen: the window itself may not be shown yet.
  if (CutPanel->isHidden() == shown) CutPanel->setVisible(shown);
  if (!shown) return;
  // Each button as its command allows; crop and brush as the option bar shows them (not while a
  // text's glyphs are being typed), the brush only with a floating selection or glyphs to take.
  const TCommandState state = CurrentCommandState();
  auto allowed = [&](const char* name) {
    const TCommand* c = FindCommand(name);
    return c && (!c->Enabled || c->Enabled(state));
  };
  // A tool bar shows or hides its widgets through their actions.
  auto show = [this](QWidget* w, bool visible) {
    for (QAction* a : CutPanel->actions())
      if (CutPanel->widgetForAction(a) == w && a->isVisible() != visible) a->setVisible(visible);
  };
  SpeedButton5->setEnabled(allowed("SpeedButton5"));
  SpeedButton38->setEnabled(allowed("SpeedButton38"));
  show(SpeedButton54, options.Visible(osSpeedButton54));
  SpeedButton54->setEnabled(allowed("Crop1"));
  show(SpeedButton15, options.Visible(osSpeedButton15));
  SpeedButton15->setEnabled(options.Get(osSpeedButton15).Enabled);
}

void TMainForm::Edit1Click() {
  const TCommandState state = CurrentCommandState();
  const std::vector<TCommand>& table = CommandTable();
  for (size_t i = 0; i < table.size() && i < commandActions_.size(); ++i) {
    const TCommand& c = table[i];
    const bool edit = c.Place == TCommandPlace::Edit ||
                      (c.Place == TCommandPlace::HiddenKeys && std::string(c.Name).find("Hide") != std::string::npos);
    if (!edit || !commandActions_[i] || !c.Enabled) continue;
    commandActions_[i]->setEnabled(c.Enabled(state));
  }
  // The hidden "Use paper color as transparent color" shows its setting as its tick.
  if (const TCommand* paper = FindCommand("Usepapercolor"))
    if (QAction* tick = commandActions_[size_t(paper - CommandTable().data())]) tick->setChecked(UsePaperColorAsKey());
}

void TMainForm::ToolButton5MouseUp(Qt::MouseButton button) {
  if (button == Qt::LeftButton) {
    RunCommand("ToolButton5");
    return;
  }
  if (button != Qt::RightButton) return;
  // One list at a time: an open one ends (and is freed by its own caller) first.
  if (UndoListForm) UndoListForm->ModalResult = 2;
  auto list = std::make_unique<TUndoListForm>(this);
  UndoListForm = list.get();
  TChildForm* doc = ActiveDocument();
  list->Document = doc;
  if (doc) {
    int32_t position = 0;
    for (const TUndoNode* n = doc->History.UndoList; n; n = n->Next, ++position) {
      // The base states of layers other than the background are not listed.
      if (n->Id == -1 && n->LayerIndex != 0) continue;
      list->ListBox1->addItem(QString::number(position));
      list->SetItemHeight(n->Snapshot.Height() + 12);
      list->resize(std::min(100, n->Snapshot.Width() + 36), list->height());
    }
  }
  QWidget* widget = ToolBar1->widgetForAction(ToolButton5);
  const QPoint at = widget ? widget->mapToGlobal(QPoint(0, widget->height())) : mapToGlobal(QPoint(0, 0));
  const int32_t result = list->Popup(at.x(), at.y());
  doc = ActiveDocument();
  if (result == 1 && doc && list->Document == doc) {
    const int32_t n = list->ListBox1->count(), i = list->ListBox1->currentRow();
    for (int32_t k = 0; k < n - i - 1; ++k) doc->Undo();
    RefreshAfterUndo(*doc);
    doc->setFocus();
  }
  if (UndoListForm == list.get()) UndoListForm = nullptr;
  UpdateCommandStates();
}

void TMainForm::ToolButton6MouseUp(Qt::MouseButton button) {
  if (button == Qt::LeftButton) {
    RunCommand("ToolButton6");
    return;
  }
  if (button != Qt::RightButton) return;
  if (UndoListForm) UndoListForm->ModalResult = 2;
  auto list = std::make_unique<TUndoListForm>(this);
  UndoListForm = list.get();
  list->ShowRedo = true;
  TChildForm* doc = ActiveDocument();
  list->Document = doc;
  if (doc) {
    int32_t position = 0;
    for (const TUndoNode* n = doc->History.RedoList; n; n = n->Next, ++position) {
      list->ListBox1->addItem(QString::number(position));
      list->SetItemHeight(n->Snapshot.Height() + 12);
      list->resize(std::min(100, n->Snapshot.Width() + 36), list->height());
    }
  }
  QWidget* widget = ToolBar1->widgetForAction(ToolButton6);
  const QPoint at = widget ? widget->mapToGlobal(QPoint(0, widget->height())) : mapToGlobal(QPoint(0, 0));
  const int32_t result = list->Popup(at.x(), at.y());
  doc = ActiveDocument();
  if (result == 1 && doc && list->Document == doc) {
    const int32_t i = list->ListBox1->currentRow();
    for (int32_t k = 0; k < i + 1; ++k) doc->Redo();
    RefreshAfterUndo(*doc);
    doc->setFocus();
  }
  if (UndoListForm == list.get()) UndoListForm = nullptr;
  UpdateCommandStates();
}

void TMainForm::UndoALl1Click() {
  TChildForm* doc = ActiveDocument();
  if (!doc) return;
  // At most one step per state held, so that a step that changes nothing cannot loop forever.
  const int32_t most = TUndoHistory::ChainLength(doc->History.UndoList);
  try {
    for (int32_t step = 0; step < most && ToolButton5 && ToolButton5->isEnabled(); ++step) doc->Undo();
  } catch (const std::exception&) {
    // An undo that fails ends the loop without a message.
  }
  RefreshAfterUndo(*doc);
  doc->setFocus();
}

void TMainForm::NormalClick() { PasteFromFile(false); }
void TMainForm::Transparent1Click() { PasteFromFile(true); }

void TMainForm::PasteFromFile(bool transparent) {
  std::vector<std::string> names;
  if (!ChoosePictures(false, FileFilter(TFileFilter::PasteFromSelector), PasteFromDialogFilter(transparent), false,
                      names))
    return;
  for (const std::string& name : names) {
    if (!QFileInfo(QString::fromStdString(name)).isFile()) {
      ShowAlert("Error", "Unable to open file " + name);
      continue;
    }
    ImageDir = ExtractDir(name);
    TChildForm* doc = ActiveDocument();
    if (!doc) continue;
    try {
      TImagePackParams params;
      params.GifFillColor = params.PngBackground = OpaqueOfWinColor(PaperColor);
      params.IconBackground = OpaqueOfWinColor(PaperColor) & 0x00FFFFFFu;
      // A GIF's transparent pixels keep its own transparent colour, so that it can be the key.
      const TPictureFormat* format = FormatOfExtension(UpperExtension(name));
      const bool gif = format && format->Id == TFormatId::Gif;
      if (gif) {
        ReadImageParams(name, params);
        if (params.GifTransparent) params.GifFillColor = params.GifTransparentColor | 0xFF000000u;
      }
      TBitmap32 picture;
      ReadImageBitmap(name, picture, params);
      const TColor32 gifKey = params.GifTransparentColor | 0xFF000000u;
      PastePictureFile(*doc, picture, transparent, gif && params.GifTransparent ? &gifKey : nullptr);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  }
  UpdateCommandStates();
}

void TMainForm::OvcFourWaySpinner1Click(int32_t state) { brm::OvcFourWaySpinner1Click(*this, state); }
void TMainForm::OvcFourWaySpinner2Click(int32_t state) { brm::OvcFourWaySpinner2Click(*this, state); }
void TMainForm::spSkinStatusPanel1Click() { brm::spSkinStatusPanel1Click(*this); }

}  // namespace brm
