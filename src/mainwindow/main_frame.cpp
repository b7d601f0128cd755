// The main window's frame: the tool bar's small and large buttons, the size limits, where the
// tool box stands and how it lays out its lists, auto-hide of its bar, the Options and Window
// menus, and the outside programs and addresses the Help and Tools commands reach.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "commands/edit_menu.h"
#include "document/child_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/set_grid_form.h"
#include "palettes/tool_box.h"
#include "publish/net/url_download.h"
#include "raster/bitmap_layer.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// Gives null both for a null widget and for one of another class, so callers test the result
// before touching the tool box.
TDockableForm* ToolBoxOf(QWidget* w) { return dynamic_cast<TDockableForm*>(w); }

// The handlers in this file listen to triggered, which setChecked does not send. A tick can
// therefore be set from code without running its command.
QAction* Tick(QMenu* menu, const char* name, const char* caption, bool on) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setCheckable(true);
  a->setChecked(on);
  return a;
}

QAction* Item(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  return a;
}

}  // namespace

// expandedTo takes the larger value for each side on its own: a layout that needs 700 x 300 gives
// a limit of 700 x 480.
void TMainForm::KeepSizeLimits() {
  // At least 640 x 480, and never less than the frame's own layout needs.
  const QSize least = layout() ? layout()->totalMinimumSize().expandedTo(QSize(640, 480)) : QSize(640, 480);
  if (minimumSize() != least) setMinimumSize(least);
}

// Tools1, File1, Picture1, Layers1, Effects1, Help1 and ToolBar1 must exist before this runs,
// since they are used without a test. The ticks start from the settings as they stand now;
// ApplyFrameSettings brings them up to date later.
void TMainForm::BuildFrame() {
  KeepSizeLimits();
  setMaximumSize(5640, 5480);
  ToolBar1->setMovable(true);

  Options1 = new QMenu("&Options", this);
  Options1->setObjectName("Options1");
  Window1 = new QMenu("&Window", this);
  Window1->setObjectName("Window1");
  // Both menus go in before Tools1, so the bar reads Options, Window, Tools.
  menuBar()->insertMenu(Tools1->menuAction(), Options1);
  menuBar()->insertMenu(Tools1->menuAction(), Window1);

  ButtonBar1 = Options1->addMenu("&Button Bar");
  // Both start unticked because SetButtonBar decides which of the two gets the tick.
  Small1 = Tick(ButtonBar1, "Small1", "&Small", false);
  Large1 = Tick(ButtonBar1, "Large1", "&Large", false);
  connect(Small1, &QAction::triggered, this, [this] { SetButtonBar(0); });
  connect(Large1, &QAction::triggered, this, [this] { SetButtonBar(1); });
  ToolBar2 = Options1->addMenu("ToolBar");
  ToolBar2->setObjectName("ToolBar2");
  Left1 = Tick(ToolBar2, "Left1", "Left", false);
  Right1 = Tick(ToolBar2, "Right1", "Right", false);
  Floating1 = Tick(ToolBar2, "Floating1", "Floating", false);
  connect(Left1, &QAction::triggered, this, [this] { Left1Click(); });
  connect(Right1, &QAction::triggered, this, [this] { Right1Click(); });
  connect(Floating1, &QAction::triggered, this, [this] { Floating1Click(); });
  // A click on a checkable item flips its own tick, so choosing Left twice would leave it
  // unticked. Setting the three ticks from AlignBarLeft each time the menu opens keeps exactly one
  // of them on.
  connect(ToolBar2, &QMenu::aboutToShow, this, [this] { ToolBar2Click(); });
  DisplayToolLists1 = Tick(Options1, "DisplayToolLists1", "Display Tool Lists", DisplayToolList);
  // Only the "AutoHide" setting switches it: the item is never shown.
  AutoHideToolBar1 = Tick(Options1, "AutoHideToolBar1", "Auto Hide Tool Bar", AutoHide);
  AutoHideToolBar1->setVisible(false);
  ShowPreviewPalette1 = Tick(Options1, "ShowPreviewPalette1", "Show Preview Palette", ShowPaintCan);
  ShowLayersToolPalette1 = Tick(Options1, "ShowLayersToolPalette1", "Show Layers Tool Palette", ShowLayers);
  Options1->addSeparator();
  SnapCursortoDrawingGrid1 = Tick(Options1, "SnapCursortoDrawingGrid1", "Snap Cursor to Drawing Grid", SnapToGrid);
  SetGrid1 = Item(Options1, "SetGrid1", "Set Drawing Grid");
  connect(SetGrid1, &QAction::triggered, this, [this] { SetGrid1Click(); });
  // Held as a callable so that the dialog can be replaced or left empty; SetGrid1Click and
  // Options1Click both test for the empty case. The three values go in and come back through the
  // references.
  RunGridDialog = [this](double& x, double& y, bool& snap) {
    return RunSetGridForm(
        this, [this](QDialog& d) { return RunDialog(d); }, x, y, snap);
  };
  ShowMagnificationGrid1 = Tick(Options1, "ShowMagnificationGrid1", "&Show Magnification Grid", ShowGrid);
  UndoOn1 = Tick(Options1, "UndoOn1", "&Undo On", UndoOn);
  SetSelectionToolstoAutoCrop1 =
      Tick(Options1, "SetSelectionToolstoAutoCrop1", "Set Selection Tools to Auto Crop", AutoCrop);
  AntiAliasimageRotation1 = Tick(Options1, "AntiAliasimageRotation1", "Anti-Alias image Rotation", AntiAlias);
  AntiAliasLine1 = Tick(Options1, "AntiAliasLine1", "Anti-Alias Line", AntiAliasLine);
  DrawfromCenter1 = Tick(Options1, "DrawfromCenter1", "Draw from Center", DrawfromCenter);
  Options1->addSeparator();
  SetPreferences1 = Item(Options1, "SetPreferences1", "Set Preferences...");
  connect(SetPreferences1, &QAction::triggered, this, [this] { SetPreferences1Click(); });
  // t is captured by value, as each connection must keep its own item after the loop moves on. An
  // item added here also needs a row in ApplyOption, or its tick would change without its setting.
  for (QAction* t : {DisplayToolLists1, ShowPreviewPalette1, ShowLayersToolPalette1, SnapCursortoDrawingGrid1,
                     ShowMagnificationGrid1, UndoOn1, SetSelectionToolstoAutoCrop1, AntiAliasimageRotation1,
                     AntiAliasLine1, DrawfromCenter1})
    connect(t, &QAction::triggered, this, [this, t] { OptionToggled(t); });

  Tile1 = Item(Window1, "Tile1", "Tile &Horizontal");
  TileVertical1 = Item(Window1, "TileVertical1", "Tile &Vertical");
  Cascade1 = Item(Window1, "Cascade1", "&Cascade");
  ArrangeIcons1 = Item(Window1, "ArrangeIcons1", "&Arrange Icons");
  ArrangeIcons1->setVisible(false);
  connect(Tile1, &QAction::triggered, this, [this] { Tile1Click(); });
  connect(TileVertical1, &QAction::triggered, this, [this] { TileVertical1Click(); });
  connect(Cascade1, &QAction::triggered, this, [this] { Cascade1Click(); });
  connect(ArrangeIcons1, &QAction::triggered, this, [this] { ArrangeIcons1Click(); });

  FileSelector1 = new QMenu("File Selector", this);
  FileSelector1->setObjectName("FileSelector1");
  // With no Reopen1 the null position makes Qt add the submenu at the end of the File menu.
  File1->insertMenu(Reopen1 ? Reopen1->menuAction() : nullptr, FileSelector1);
  WindowsStyle1 = Tick(FileSelector1, "WindowsStyle1", "Windows Style", false);
  EnhancedStyle1 = Tick(FileSelector1, "EnhancedStyle1", "Enhanced Style", false);
  // Only the shared setting changes here. The two ticks follow it when FileSelector1Click runs as
  // the submenu opens.
  connect(WindowsStyle1, &QAction::triggered, this, [this] { TMainSettings::UseMVStyle = false; });
  connect(EnhancedStyle1, &QAction::triggered, this, [this] { TMainSettings::UseMVStyle = true; });
  connect(FileSelector1, &QMenu::aboutToShow, this, [this] { FileSelector1Click(); });

  // Opening any of these menus refreshes all the states together, so no command has to update the
  // items when it changes something.
  for (QMenu* menu : {File1, Picture1, Layers1, Effects1, Options1, Window1, Tools1, Help1})
    connect(menu, &QMenu::aboutToShow, this, [this] { MenuBarMainMenuItemClick(); });
}

// Needs BuildFrame to have run, as the items are used without a test. Setting the ticks does not
// pass through OptionToggled, so the documents are not handed the settings from here.
void TMainForm::ApplyFrameSettings() {
  const std::pair<QAction*, bool> ticks[] = {{DisplayToolLists1, DisplayToolList},
                                             {AutoHideToolBar1, AutoHide},
                                             {ShowPreviewPalette1, ShowPaintCan},
                                             {ShowLayersToolPalette1, ShowLayers},
                                             {SnapCursortoDrawingGrid1, SnapToGrid},
                                             {ShowMagnificationGrid1, ShowGrid},
                                             {UndoOn1, UndoOn},
                                             {SetSelectionToolstoAutoCrop1, AutoCrop},
                                             {AntiAliasimageRotation1, AntiAlias},
                                             {AntiAliasLine1, AntiAliasLine},
                                             {DrawfromCenter1, DrawfromCenter}};
  for (const auto& [item, on] : ticks) item->setChecked(on);
  SetButtonBar(ButtonBar);
  // Comes after the ticks are set, because it reads the state of DisplayToolLists1 rather than the
  // setting.
  ArrangeToolLists();
}

// Sizes are 0 for small and 1 for large. Any other value leaves both items unticked and the
// buttons as they were.
void TMainForm::SetButtonBar(int32_t size) {
  Small1->setChecked(false);
  Large1->setChecked(false);
  ButtonBar = size;  // any value but 1 is stored as small buttons
  if (size != 0 && size != 1) return;
  const QFontMetrics metrics(font());
  for (QAction* action : ToolBar1->actions()) {
    QWidget* w = ToolBar1->widgetForAction(action);
    // Hidden actions are passed over, so a button shown later keeps its old size until this runs
    // again.
    if (!w || !action->isVisible()) continue;
    auto* button = qobject_cast<QToolButton*>(w);
    if (!button || action->isSeparator()) continue;
    if (size == 0) {
      button->setToolButtonStyle(Qt::ToolButtonIconOnly);
      button->setFixedSize(26, 26);
    } else {
      // Wide enough for the caption in the window's font, and never narrower than the button
      // needs to show its caption (and the drop-down arrow of "Clear") whole.
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      // Read only after the style is set, since the hint depends on whether the caption is shown.
      const int32_t fit = button->sizeHint().width();
      // The widest of three wins: a caption 60 pixels wide with a hint of 64 gives max(49, 70, 64)
      // = 70.
      button->setFixedSize(std::max({49, metrics.horizontalAdvance(action->text()) + 10, fit}), 41);
    }
  }
  // Two pixels more than the buttons in both cases: 28 for 26 and 43 for 41.
  ToolBar1->setFixedHeight(size == 0 ? 28 : 43);
  (size == 0 ? Small1 : Large1)->setChecked(true);
}

void TMainForm::ArrangeToolLists() {
  TDockableForm* box = ToolBoxOf(DockableForm);
  if (!box) return;
  // The tick is the authority once the menu exists; before that the stored setting stands in for
  // it.
  const bool lists = DisplayToolLists1 ? DisplayToolLists1->isChecked() : DisplayToolList;
  box->EPanel2->resize(lists ? 86 : 60, box->EPanel2->height());
  for (TToolBoxButton* l : box->Lists)
    if (l) l->setVisible(lists);
  // These tools can have a list button beside them. With lists the tool stands at 42 and its list
  // at 42 + 26 = 68, inside the panel's 86; without, the tool moves to 30 in a panel of 60. Only
  // the horizontal place changes.
  for (int32_t id : {tiNeedle, tiCircle, tiFill, tiClone, tiLight, tiErase, tiEffect, tiPutty}) {
    TToolBoxButton* b = box->Tools[size_t(id)];
    b->move(lists ? 42 : 30, b->y());
    // A tool may lack a list button, so the entry is tested. The tool's own entry is not, and must
    // exist.
    if (TToolBoxButton* l = box->Lists[size_t(id)]) l->move(b->x() + 26, l->y());
  }
  TToolBoxButton* pointer = box->Tools[tiPointer];
  pointer->move(lists ? 28 : 18, pointer->y());
}

namespace {

// Docks the tool box into a side panel of the main window, or lets it float.
void PlaceToolBox(QWidget* box, QWidget* site, QMainWindow* window, int32_t x, int32_t y) {
  if (!box) return;
  if (site) {
    // This form of setParent also resets the window flags, which turns a floating box back into a
    // plain child widget.
    box->setParent(site);
    if (site->layout()) site->layout()->addWidget(box);
  } else {
    // Qt::Tool keeps the box a window of its own although the main window is its parent. The
    // position counts only in this branch.
    box->setParent(window, Qt::Tool);
    box->move(x, y);
  }
  // Changing the parent hides a widget, so without this the box would vanish after each move.
  box->show();
}

}  // namespace

// Acts only when the tool box is docked and visible; a floating one is a window the user can move
// aside. A palette that does not overlap the box keeps its place.
void TMainForm::KeepPaletteOffToolBox(QWidget* palette) {
  if (!palette || !palette->isVisible() || !DockableForm || !DockableForm->isVisible() || DockableForm->isWindow())
    return;
  // Turned into screen coordinates, because the palette's frame is measured in those as well.
  const QRect tools(DockableForm->mapToGlobal(QPoint(0, 0)), DockableForm->size());
  QRect place = palette->frameGeometry();
  if (!place.intersects(tools)) return;
  const QScreen* screen = palette->screen() ? palette->screen() : QGuiApplication::primaryScreen();
  const QRect room = screen ? screen->availableGeometry() : QRect();
  const QRect frame = frameGeometry();
  // Tries right of the main window, then left of it, and last the inner side of the tool box.
  // QRect::right() is the last pixel inside: with the frame ending at 1199, a palette 200 wide and
  // a screen ending at 1399, the test is 1399 <= 1399 and the palette fills 1200 to 1399.
  if (frame.right() + place.width() <= room.right())
    place.moveLeft(frame.right() + 1);
  else if (frame.left() - place.width() >= room.left())
    place.moveRight(frame.left() - 1);
  else if (AlignBarLeft == 0)
    place.moveLeft(tools.right() + 1);
  else
    place.moveRight(tools.left() - 1);
  // The preview and layers palettes start at one place: the later one goes under the other.
  for (TPaletteWindow* other : {Palette(parts_.DropForm), Palette(parts_.LayersForm)}) {
    QWidget* w = other ? other->Window() : nullptr;
    if (!w || w == palette || !w->isVisible()) continue;
    const QRect o = w->frameGeometry();
    // Moves down only if the whole palette still fits: with the other ending at 399, a height of
    // 300 and a screen bottom of 1039, the top becomes 400. Otherwise the overlap stays.
    if (o.intersects(place) && o.bottom() + place.height() <= room.bottom()) place.moveTop(o.bottom() + 1);
  }
  palette->move(place.topLeft() + (palette->pos() - palette->frameGeometry().topLeft()));
}

// The watcher is a child of the palette and is deleted with it. Call this once for each palette,
// as every call installs another watcher.
void TMainForm::WatchPaletteShows(QWidget* palette) {
  // Placed once the window system has put it up, so that its frame is known.
  struct TShowWatcher : QObject {
    TMainForm* Form;
    explicit TShowWatcher(TMainForm* form, QObject* parent) : QObject(parent), Form(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show) {
        QPointer<QWidget> w = static_cast<QWidget*>(watched);
        // The palette may be deleted before the timer fires, so it is held in a QPointer and
        // tested. Form as the context drops the call if the main window goes first.
        QTimer::singleShot(0, Form, [form = Form, w] {
          if (w) form->KeepPaletteOffToolBox(w);
        });
      }
      // False lets the palette handle its own show event as usual.
      return false;
    }
  };
  if (palette) palette->installEventFilter(new TShowWatcher(this, palette));
}

// AlignBarLeft holds 0 for left, 1 for right and 2 for floating. The opposite panel shrinks to 6
// pixels, and the box is already in its new panel when SizeDockPanel is called.
void TMainForm::Left1Click() {
  AlignBarLeft = 0;
  spSkinPanel1->setFixedWidth(6);
  PlaceToolBox(DockableForm, Panel2, this, ToolBarx, ToolBary);
  SizeDockPanel(Panel2, true, DockableForm);
}

void TMainForm::Right1Click() {
  AlignBarLeft = 1;
  Panel2->setFixedWidth(6);
  PlaceToolBox(DockableForm, spSkinPanel1, this, ToolBarx, ToolBary);
  SizeDockPanel(spSkinPanel1, true, DockableForm);
}

// Neither panel holds the box now, so both shrink to 6 pixels.
void TMainForm::Floating1Click() {
  AlignBarLeft = 2;
  Panel2->setFixedWidth(6);
  spSkinPanel1->setFixedWidth(6);
  PlaceToolBox(DockableForm, nullptr, this, ToolBarx, ToolBary);
}

// Any value other than 0 and 1 counts as floating, so one tick is on whatever was stored.
void TMainForm::ToolBar2Click() {
  Right1->setChecked(AlignBarLeft == 1);
  Left1->setChecked(AlignBarLeft == 0);
  Floating1->setChecked(AlignBarLeft != 0 && AlignBarLeft != 1);
}

void TMainForm::Options1Click() {
  const bool open = !MDIClient->subWindowList().isEmpty();
  AutoHideToolBar1->setEnabled(open);
  ToolBar2->menuAction()->setEnabled(open);
  AntiAliasimageRotation1->setChecked(AntiAlias);
  AntiAliasLine1->setChecked(AntiAliasLine);
  // The item disappears when there is no dialog to run.
  SetGrid1->setVisible(bool(RunGridDialog));
}

void TMainForm::Window1Click() {
  const bool open = DocumentCount() > 0;
  for (QAction* a : {Tile1, TileVertical1, Cascade1, ArrangeIcons1}) a->setEnabled(open);
}

void TMainForm::FileSelector1Click() {
  EnhancedStyle1->setChecked(TMainSettings::UseMVStyle);
  WindowsStyle1->setChecked(!TMainSettings::UseMVStyle);
}

void TMainForm::Tile1Click() {
  // One above the other, each as wide as the area.
  const QList<QMdiSubWindow*> windows = MDIClient->subWindowList();
  const int32_t n = int32_t(windows.size());
  if (n == 0) return;
  const QSize area = MDIClient->viewport()->size();
  // Whole-number division can leave pixels over, and the last window takes them: 500 high with
  // three windows gives 166, 166 and 168.
  const int32_t h = area.height() / n;
  for (int32_t i = 0; i < n; ++i) {
    // Brings a minimised or maximised window back to its normal state before it gets its new
    // place.
    windows[i]->showNormal();
    windows[i]->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
  }
}

void TMainForm::TileVertical1Click() {
  // Side by side, each as high as the area.
  const QList<QMdiSubWindow*> windows = MDIClient->subWindowList();
  const int32_t n = int32_t(windows.size());
  if (n == 0) return;
  const QSize area = MDIClient->viewport()->size();
  const int32_t w = area.width() / n;
  for (int32_t i = 0; i < n; ++i) {
    windows[i]->showNormal();
    // As in Tile1Click, the remainder goes to the last window: 1000 wide with three windows gives
    // 333, 333 and 334.
    windows[i]->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
  }
}

void TMainForm::Cascade1Click() { MDIClient->cascadeSubWindows(); }

void TMainForm::ArrangeIcons1Click() {
  // The minimised documents in a row along the area's foot.
  int32_t x = 0;
  const int32_t bottom = MDIClient->viewport()->height();
  for (QMdiSubWindow* w : MDIClient->subWindowList()) {
    if (!w->isMinimized()) continue;
    w->move(x, bottom - w->height());
    // Advances only past minimised windows, so the row has no gaps for the open ones: three of
    // width 160 stand at 0, 160 and 320.
    x += w->width();
  }
}

// Qt has already flipped the tick when this runs, so isChecked gives the new state. The setting is
// stored first, then handed to the documents, and only then do the item's own effects follow.
void TMainForm::OptionToggled(QAction* item) {
  const bool on = item->isChecked();
  ApplyOption(item, on);
  // The documents read the settings the main window hands them.
  documentHost_->TakeSettings();
  if (item == ShowMagnificationGrid1) {
    for (TEditTarget* t : Targets())
      if (auto* doc = dynamic_cast<TChildForm*>(t)) doc->ImgView321->update();
  } else if (item == UndoOn1) {
    // Switching undo on and switching it off both restart the active document's history; documents
    // in the background are not touched here.
    if (TChildForm* doc = ActiveDocument()) {
      doc->History.Clear();
      doc->History.UndoId = -1;
      doc->History.SaveUndo();
    }
  } else if (item == ShowPreviewPalette1) {
    if (TPaletteWindow* drop = Palette(parts_.DropForm)) drop->Window()->setVisible(on);
    // Shown, it takes the active document's layer at once.
    if (TChildForm* doc = ActiveDocument(); on && doc && doc->ActiveLayer)
      documentHost_->NavigatorShow(doc->ActiveLayer->Bitmap());
  } else if (item == ShowLayersToolPalette1) {
    if (TPaletteWindow* layers = Palette(parts_.LayersForm)) layers->Window()->setVisible(on);
  } else if (item == DisplayToolLists1) {
    ArrangeToolLists();
  }
  if (item == UndoOn1) {
    // Both buttons are disabled whichever way undo was switched. They are looked up by object name
    // under the tool bar, and one that is not found is skipped.
    for (const char* name : {"ToolButton5", "ToolButton6"})
      if (auto* a = ToolBar1->findChild<QAction*>(name)) a->setEnabled(false);
  }
}

// Pairs each item with the field it controls. An item without a row changes nothing.
void TMainForm::ApplyOption(QAction* item, bool on) {
  const std::pair<QAction*, bool*> settings[] = {
      {ShowMagnificationGrid1, &ShowGrid},       {UndoOn1, &UndoOn},
      {ShowPreviewPalette1, &ShowPaintCan},      {ShowLayersToolPalette1, &ShowLayers},
      {DisplayToolLists1, &DisplayToolList},     {AntiAliasimageRotation1, &AntiAlias},
      {AntiAliasLine1, &AntiAliasLine},          {SnapCursortoDrawingGrid1, &SnapToGrid},
      {SetSelectionToolstoAutoCrop1, &AutoCrop}, {DrawfromCenter1, &DrawfromCenter}};
  for (const auto& [action, setting] : settings)
    if (action == item) *setting = on;
}

void TMainForm::SetGrid1Click() {
  if (!RunGridDialog) return;
  try {
    // The dialog works on copies, so cancelling leaves the grid and the snap setting as they were.
    double x = GridX, y = GridY;
    bool snap = SnapCursortoDrawingGrid1->isChecked();
    if (!RunGridDialog(x, y, snap)) return;
    // The fraction is cut off, not rounded: 12.7 becomes 12.
    GridX = int32_t(std::trunc(x));
    GridY = int32_t(std::trunc(y));
    // setChecked does not run OptionToggled, so the setting is stored and handed to the documents
    // by hand below.
    SnapCursortoDrawingGrid1->setChecked(snap);
    SnapToGrid = snap;
    documentHost_->TakeSettings();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Looks at mouse moves only while auto-hide is on and a document is open. It returns false on
// every path, so the event still reaches its target.
bool TMainForm::AppMessage(QObject* target, QEvent* event) {
  if (event->type() != QEvent::MouseMove || !AutoHide || DocumentCount() == 0) return false;
  TDockableForm* box = ToolBoxOf(DockableForm);
  if (!box) return false;
  if (target == box) {
    // The mouse is back over the tool box: its bar shows again.
    box->GroupBox1->show();
    return false;
  }
  // While the bar is hidden, only a move over the tool box itself, tested above, brings it back.
  if (box->GroupBox1->isHidden()) return false;
  // Moves over these parts arrive with the part as target, not the box. Without the list the bar
  // would hide while the mouse is still on it.
  const QObject* own[] = {box->GroupBox1, box->EPanel2, box->EPanel3, box->EPanel1, box->ComboBox2, box->PaintBox2};
  for (const QObject* o : own)
    if (target == o) return false;
  box->GroupBox1->hide();
  return false;
}

void TMainForm::MenuBarMainMenuItemClick() {
  UpdateCommandStates();
  // Set after UpdateCommandStates, from the command state as it stands now.
  if (UndoALl1) UndoALl1->setEnabled(UndoAllAllowed(CurrentCommandState()));
  const bool open = !MDIClient->subWindowList().isEmpty();
  ToolBar2Click();
  Options1Click();
  Window1Click();
  AutoHideToolBar1->setEnabled(open);
  // A palette's visibility can change without its menu item, so the ticks follow the windows
  // themselves. The stored ShowLayers and ShowPaintCan settings are not changed here.
  if (TPaletteWindow* layers = Palette(parts_.LayersForm))
    ShowLayersToolPalette1->setChecked(layers->Window()->isVisible());
  if (TPaletteWindow* drop = Palette(parts_.DropForm)) ShowPreviewPalette1->setChecked(drop->Window()->isVisible());
}

// A callable in parts_ takes over the start completely, the empty name included. Otherwise an
// empty name gives false, and the result tells only whether the program started, not how it ended.
bool TMainForm::StartProgram(const std::string& program) {
  if (parts_.StartProgram) return parts_.StartProgram(program);
  // Started directly with no arguments, never through a shell.
  return !program.empty() && QProcess::startDetached(QString::fromStdString(program), {});
}

// OpenUrl, when set, replaces the desktop's own handler and its result is passed on.
bool TMainForm::OpenWebAddress(const std::string& url) {
  if (OpenUrl) return OpenUrl(url);
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

// DownloadUrl, when set, replaces the download and is not given the user name, password or
// timeout. Both ways fill the caller's stream and error text.
bool TMainForm::FetchUrl(std::string& errorText, const std::string& url, const std::string& userName,
                         const std::string& password, int32_t timeoutMs, TMemoryStream& stream) {
  if (DownloadUrl) return DownloadUrl(errorText, url, stream);
  return FetchUrlToStream(errorText, url, userName, password, timeoutMs, "", stream, "", ShowProgressWindows);
}

}  // namespace brm
