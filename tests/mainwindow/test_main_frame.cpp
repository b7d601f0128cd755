// The main window's frame: its size limits, the tool bar's small and large buttons, the tool
// box's lists, place and auto-hide, the Window and Options menus, and the Help and Tools
// commands that lead to outside programs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <optional>

#include "commands/edit_menu.h"
#include "commands/help_commands.h"
#include "mainwindow/layered_document_fixture.h"
#include "palettes/preview_navigator.h"
#include "palettes/tool_box.h"
#include "platform/stream.h"
#include "shared/controls/check_box.h"
#include "shared/controls/mdi_tabs_bar.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/info_dialog.h"
#include "shared/dialogs/size_dialogs.h"
#include "shared/dialogs/tips_dialog.h"
#include "shared/help_routing.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using test::LayeredDocuments;

using MainFrame = LayeredDocuments;

std::vector<QToolButton*> Buttons(QToolBar* bar) {
  std::vector<QToolButton*> out;
  for (QAction* a : bar->actions())
    if (!a->isSeparator())
      if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) out.push_back(b);
  return out;
}

// A menu's items as a person reads them: "-" for a separator, else the text and its shortcut, and
// " >" after an item that opens a sub-menu rather than running a command.
std::vector<std::string> MenuItems(const QMenu* menu) {
  std::vector<std::string> items;
  for (QAction* a : menu->actions()) {
    std::string item = a->isSeparator() ? "-" : a->text().toStdString();
    if (!a->shortcut().isEmpty()) item += " " + a->shortcut().toString().toStdString();
    if (a->menu()) item += " >";
    items.push_back(item);
  }
  return items;
}

TEST_F(MainFrame, TheWindowKeepsWithinItsSizeLimits) {
  // A bare frame is held at 640 x 480; with the tool box docked, at what the tool box needs.
  TMainForm bare({"brightmere"}, TMainFormParts{});
  for (TMainForm* f : {&bare, form.get()}) {
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(f->maximumSize(), QSize(5640, 5480));
    f->resize(100, 100);
    EXPECT_GE(f->width(), 640);
    EXPECT_GE(f->height(), 480);
    f->resize(9000, 9000);
    EXPECT_LE(f->width(), 5640);
    EXPECT_LE(f->height(), 5480);
  }
  EXPECT_EQ(bare.minimumSize(), QSize(640, 480));
  EXPECT_GE(form->minimumHeight(), form->DockableForm->minimumSizeHint().height());
}

// The main tool bar is a band of the cool bar at the top: the user can drag it to another place,
// as every band of the frame.
TEST_F(MainFrame, TheMainToolBarCanBeMovedByTheUser) {
  ASSERT_NE(form->ToolBar1, nullptr);
  EXPECT_TRUE(form->ToolBar1->isMovable());
  EXPECT_EQ(form->toolBarArea(form->ToolBar1), Qt::TopToolBarArea);
}

TEST_F(MainFrame, SmallAndLargeButtonsTakeTheirSizesAndTicks) {
  form->SetButtonBar(0);
  ASSERT_FALSE(Buttons(form->ToolBar1).empty());
  for (QToolButton* b : Buttons(form->ToolBar1)) {
    const std::string caption = b->defaultAction()->text().toStdString();
    EXPECT_EQ(b->size(), QSize(26, 26)) << caption;
    // Small buttons show their picture alone, so every one needs a picture.
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << caption;
    EXPECT_FALSE(b->icon().pixmap(QSize(16, 16)).isNull()) << caption;
  }
  EXPECT_EQ(form->ToolBar1->height(), 28);
  EXPECT_TRUE(form->Small1->isChecked());
  EXPECT_FALSE(form->Large1->isChecked());
  // Large from small and from large alike: 41 high, at least 49 wide and the caption plus 10 in
  // the window's font, and wide enough that the caption (and the split arrow of "Clear") shows whole.
  const QFontMetrics m(form->font());
  for (int pass = 0; pass < 2; ++pass) {
    form->SetButtonBar(1);
    for (QToolButton* b : Buttons(form->ToolBar1)) {
      const QString caption = b->defaultAction()->text();
      EXPECT_EQ(b->height(), 41) << caption.toStdString();
      EXPECT_GE(b->width(), std::max(49, m.horizontalAdvance(caption) + 10)) << caption.toStdString();
      EXPECT_GE(b->width(), b->sizeHint().width()) << caption.toStdString();
      EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
  }
  // The short captions keep the narrowest width.
  for (QToolButton* b : Buttons(form->ToolBar1)) {
    if (b->defaultAction()->text() == "New") {
      EXPECT_EQ(b->width(), 49);
    }
  }
  EXPECT_EQ(form->ToolBar1->height(), 43);
  EXPECT_TRUE(form->Large1->isChecked());
  // Another size changes nothing but unticks both, and is stored as small.
  form->SetButtonBar(7);
  EXPECT_FALSE(form->Small1->isChecked());
  EXPECT_FALSE(form->Large1->isChecked());
  EXPECT_EQ(form->ToolBar1->height(), 43);
}

// A person sees what a button does by its caption or its picture: no visible button of the main
// window, its tool box, its bars or an open document shows blank.
TEST_F(MainFrame, NoVisibleButtonIsBlank) {
  form->show();
  ASSERT_NE(NewDocument(40, 30, 2), nullptr);
  QApplication::processEvents();
  std::vector<std::string> blank;
  int32_t seen = 0;
  for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(form.get()) || b->width() < 4 || b->height() < 4) continue;
    ++seen;
    if (!b->text().trimmed().isEmpty() || !b->icon().isNull()) continue;
    // A drop-down arrow, or a colour swatch filled with its colour.
    if (auto* t = qobject_cast<QToolButton*>(b); t && t->arrowType() != Qt::NoArrow) continue;
    if (b->styleSheet().contains("background")) continue;
    // Check boxes and radio buttons show their mark; buttons of their own class paint themselves.
    if (std::string(b->metaObject()->className()) != "QToolButton" &&
        std::string(b->metaObject()->className()) != "QPushButton")
      continue;
    std::string where;
    for (QWidget* w = b->parentWidget(); w; w = w->parentWidget())
      where += std::string("/") + w->metaObject()->className() + ":" + w->objectName().toStdString();
    blank.push_back(b->objectName().toStdString() + " \"" + b->toolTip().toStdString() + "\" " +
                    std::to_string(b->width()) + "x" + std::to_string(b->height()) + where);
  }
  EXPECT_GT(seen, 20);
  EXPECT_TRUE(blank.empty()) << ::testing::PrintToString(blank);
}

// A document that is not the active one may repaint (uncovered by another window, or changed by
// a command): the preview palette keeps showing the active document.
TEST_F(MainFrame, ThePreviewPaletteIgnoresOtherDocumentsRepaints) {
  form->show();
  form->ShowPreviewPalette1->setChecked(true);
  form->ShowPreviewPalette1->triggered(true);
  TChildForm* other = NewDocument(120, 80, 1);
  TChildForm* active = NewDocument(300, 200, 1);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(active, nullptr);
  form->MDIClient->setActiveSubWindow(active);
  QApplication::processEvents();
  // The other document's view paints its picture stage.
  TBitmap32 buffer;
  buffer.SetSize(120, 80);
  other->ImgView321PaintStage(&buffer, 2);
  EXPECT_EQ(form->DropForm->ImgView321->Bitmap()->Width(), 300);
  EXPECT_EQ(form->DropForm->ImgView321->Bitmap()->Height(), 200);
  // Its own repaint still updates it.
  active->ActiveLayer->Bitmap()->SetPixel(5, 5, 0xFF654321u);
  active->ImgView321->Changed();
  active->ImgView321->repaint();
  EXPECT_EQ(form->DropForm->ImgView321->Bitmap()->GetPixel(5, 5), 0xFF654321u);
}

// The preview palette is the main window's own: its tick shows and hides it, it shows the active
// document's layer, a click in it scrolls that document, and it empties when the last closes.
TEST_F(MainFrame, ThePreviewPaletteFollowsTheActiveDocument) {
  ASSERT_NE(form->DropForm, nullptr);
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(form->DropForm->isVisible(), form->ShowPaintCan);
  form->ShowPreviewPalette1->setChecked(true);
  form->ShowPreviewPalette1->triggered(true);
  EXPECT_TRUE(form->DropForm->isVisible());
  EXPECT_EQ(form->DropForm->ActiveDocument(), nullptr);

  TChildForm* doc = NewDocument(300, 200, 1);
  ASSERT_NE(doc, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(form->DropForm->ActiveDocument(), &doc->NavigatorTarget);
  const TBitmap32* shown = form->DropForm->ImgView321->Bitmap();
  const TBitmap32* layer = doc->ActiveLayer->Bitmap();
  ASSERT_EQ(shown->Width(), 300);
  ASSERT_EQ(shown->Height(), 200);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{299, 0}, std::pair{150, 199}})
    EXPECT_EQ(shown->GetPixel(x, y), layer->GetPixel(x, y)) << x << "," << y;

  // Unticked it hides; ticked again it shows the layer as it is now.
  form->ShowPreviewPalette1->setChecked(false);
  form->ShowPreviewPalette1->triggered(false);
  EXPECT_FALSE(form->DropForm->isVisible());
  doc->ActiveLayer->Bitmap()->SetPixel(10, 10, 0xFF123456u);
  form->ShowPreviewPalette1->setChecked(true);
  form->ShowPreviewPalette1->triggered(true);
  EXPECT_TRUE(form->DropForm->isVisible());
  EXPECT_EQ(form->DropForm->ImgView321->Bitmap()->GetPixel(10, 10), 0xFF123456u);

  // The last document closed leaves it empty.
  doc->setAttribute(Qt::WA_DeleteOnClose);
  doc->close();
  QApplication::processEvents();
  EXPECT_TRUE(form->DropForm->ImgView321->Bitmap()->Empty());
  EXPECT_EQ(form->DropForm->ActiveDocument(), nullptr);
}

// The rulers' "Change DPI" asks the DPI dialog, which opens at the rulers' values; OK gives
// each ruler its value, Cancel leaves both.
TEST_F(MainFrame, ChangeDpiSetsTheRulersThroughTheDialog) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  doc->RsRuler1->SetDPI(96);
  doc->RsRuler2->SetDPI(72);
  struct Case {
    int Answer;
    int32_t Horz, Vert;
    int32_t WantHorz, WantVert;
  };
  const Case cases[] = {{1, 150, 300, 150, 300}, {2, 600, 600, 150, 300}};
  for (const Case& c : cases) {
    std::pair<int, int> offered{-1, -1};
    form->RunModal = [&](QDialog& d) {
      auto* dpi = dynamic_cast<TdpiForm*>(&d);
      if (!dpi) return 2;
      offered = {dpi->SpinEdit1->value(), dpi->SpinEdit2->value()};
      dpi->SpinEdit1->setValue(c.Horz);
      dpi->SpinEdit2->setValue(c.Vert);
      return c.Answer;
    };
    const std::pair<int, int> before{doc->RsRuler1->DPI(), doc->RsRuler2->DPI()};
    doc->ChangeDPI1->trigger();
    EXPECT_EQ(offered, before) << c.Answer;
    EXPECT_EQ(doc->RsRuler1->DPI(), c.WantHorz) << c.Answer;
    EXPECT_EQ(doc->RsRuler2->DPI(), c.WantVert) << c.Answer;
  }
  form->RunModal = nullptr;
}

// The pen band shows only while a document is open: hidden at start, shown with the first
// document, hidden again when the last one closes.
TEST_F(MainFrame, ThePenBandShowsWhileADocumentIsOpen) {
  form->show();
  QApplication::processEvents();
  EXPECT_FALSE(form->PenBar->isVisibleTo(form.get()));
  TChildForm* first = NewDocument(40, 30, 1);
  TChildForm* second = NewDocument(20, 10, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(form->PenBar->isVisibleTo(form.get()));
  for (TChildForm* doc : {second, first}) {
    doc->setAttribute(Qt::WA_DeleteOnClose);
    doc->close();
    QApplication::processEvents();
    EXPECT_EQ(form->PenBar->isVisibleTo(form.get()), doc == second) << (doc == second ? "one left" : "none left");
  }
}

TEST_F(MainFrame, ToolListsWidenTheToolBoxAndMoveItsColumns) {
  auto* box = dynamic_cast<TDockableForm*>(form->DockableForm);
  ASSERT_NE(box, nullptr);
  struct TCase {
    bool Lists;
    int32_t Width, Pointer, Right;
  };
  for (const TCase c : {TCase{true, 86, 28, 42}, TCase{false, 60, 18, 30}, TCase{true, 86, 28, 42}}) {
    SCOPED_TRACE(c.Lists);
    if (form->DisplayToolLists1->isChecked() != c.Lists) form->DisplayToolLists1->trigger();
    EXPECT_EQ(form->DisplayToolList, c.Lists);
    EXPECT_EQ(box->EPanel2->width(), c.Width);
    EXPECT_EQ(box->Tools[tiPointer]->x(), c.Pointer);
    for (int32_t id : {tiNeedle, tiCircle, tiFill, tiClone, tiLight, tiErase, tiEffect, tiPutty})
      EXPECT_EQ(box->Tools[size_t(id)]->x(), c.Right) << id;
    int32_t lists = 0;
    for (TToolBoxButton* l : box->Lists)
      if (l) {
        ++lists;
        EXPECT_EQ(l->isHidden(), !c.Lists);
      }
    EXPECT_EQ(lists, 14);
  }
}

TEST_F(MainFrame, TheToolBarSubmenuTicksWhereTheToolBoxStands) {
  struct TCase {
    int32_t Align;
    bool Left, Right, Floating;
  };
  for (const TCase c : {TCase{0, true, false, false}, TCase{1, false, true, false}, TCase{2, false, false, true},
                        TCase{5, false, false, true}, TCase{-1, false, false, true}}) {
    SCOPED_TRACE(c.Align);
    form->AlignBarLeft = c.Align;
    form->MenuBarMainMenuItemClick();
    EXPECT_EQ(form->Left1->isChecked(), c.Left);
    EXPECT_EQ(form->Right1->isChecked(), c.Right);
    EXPECT_EQ(form->Floating1->isChecked(), c.Floating);
  }
  // Docking through the items moves the tool box and narrows the other site.
  form->Left1->trigger();
  EXPECT_EQ(form->AlignBarLeft, 0);
  EXPECT_EQ(form->DockableForm->parentWidget(), form->Panel2);
  EXPECT_EQ(form->spSkinPanel1->width(), 6);
  form->Right1->trigger();
  EXPECT_EQ(form->AlignBarLeft, 1);
  EXPECT_EQ(form->DockableForm->parentWidget(), form->spSkinPanel1);
  EXPECT_EQ(form->Panel2->width(), 6);
  form->Floating1->trigger();
  EXPECT_EQ(form->AlignBarLeft, 2);
  EXPECT_TRUE(form->DockableForm->isWindow());
  // Floating, both sites narrow to 6.
  EXPECT_EQ(form->Panel2->width(), 6);
  EXPECT_EQ(form->spSkinPanel1->width(), 6);
}

TEST_F(MainFrame, AutoHideHidesTheToolBoxBarOnlyForMovesOutsideIt) {
  auto* box = dynamic_cast<TDockableForm*>(form->DockableForm);
  ASSERT_NE(box, nullptr);
  const auto move = [&](QObject* target) {
    QMouseEvent e(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(form->AppMessage(target, &e));  // never handled
  };
  form->AutoHide = true;
  move(form->MDIClient);  // no document open: nothing hides
  EXPECT_FALSE(box->GroupBox1->isHidden());
  TChildForm* doc = NewDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(box->GroupBox1->isHidden());  // a document opened with auto-hide on hides it
  move(box);                                // back over the tool box: it shows
  EXPECT_FALSE(box->GroupBox1->isHidden());
  QObject* const own[] = {box->EPanel1, box->EPanel2, box->EPanel3, box->ComboBox2};
  for (QObject* o : own) {
    move(o);
    EXPECT_FALSE(box->GroupBox1->isHidden());
  }
  move(doc->ImgView321);
  EXPECT_TRUE(box->GroupBox1->isHidden());
  move(box);  // back over the tool box
  EXPECT_FALSE(box->GroupBox1->isHidden());
  form->AutoHide = false;
  move(doc->ImgView321);
  EXPECT_FALSE(box->GroupBox1->isHidden());
}

TEST_F(MainFrame, TheWindowMenuTilesTheDocuments) {
  form->MenuBarMainMenuItemClick();
  for (QAction* a : {form->Tile1, form->TileVertical1, form->Cascade1, form->ArrangeIcons1})
    EXPECT_FALSE(a->isEnabled());
  NewDocument(600, 500, 1);
  NewDocument(600, 500, 1);
  form->MenuBarMainMenuItemClick();
  for (QAction* a : {form->Tile1, form->TileVertical1, form->Cascade1}) EXPECT_TRUE(a->isEnabled());
  form->resize(900, 700);
  form->show();
  QApplication::processEvents();
  const QSize area = form->MDIClient->viewport()->size();
  form->TileVertical1->trigger();
  const QList<QMdiSubWindow*> w = form->MDIClient->subWindowList();
  ASSERT_EQ(w.size(), 2);
  // Side by side, each as high as the area (a window keeps its own least width).
  EXPECT_EQ(w[0]->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(w[0]->width(), std::max(area.width() / 2, w[0]->minimumWidth()));
  EXPECT_EQ(w[0]->height(), area.height());
  EXPECT_EQ(w[1]->geometry().topLeft(), QPoint(area.width() / 2, 0));
  form->Tile1->trigger();
  EXPECT_EQ(w[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
  EXPECT_EQ(w[1]->geometry(), QRect(0, area.height() / 2, area.width(), area.height() - area.height() / 2));
}

// Arranging the windows leaves the active document active, and the tool bar's Undo and Save
// buttons keep telling its state, not that of a window arranged on the way.
TEST_F(MainFrame, ArrangingTheWindowsKeepsTheActiveDocumentsButtons) {
  form->resize(900, 700);
  form->show();
  std::vector<TChildForm*> docs;
  for (int i = 0; i < 4; ++i) docs.push_back(NewDocument(60, 50, 1));
  for (TChildForm* doc : docs) {
    ASSERT_NE(doc, nullptr);
    doc->Modified = false;
    doc->UpdateToolState();
  }
  TChildForm* edited = docs.back();
  edited->SaveUndo();
  edited->Modified = true;
  for (TChildForm* doc : docs) doc->showMaximized();
  form->MDIClient->setActiveSubWindow(edited);
  edited->UpdateToolState();
  QApplication::processEvents();
  ASSERT_TRUE(form->ToolButton5->isEnabled());
  for (QAction* arrange : {form->Tile1, form->Cascade1, form->Tile1, form->TileVertical1, form->Cascade1}) {
    SCOPED_TRACE(arrange->objectName().toStdString());
    arrange->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->MDIClient->activeSubWindow(), edited);
    EXPECT_TRUE(form->ToolButton5->isEnabled());  // Undo
    EXPECT_TRUE(form->ToolButton3->isEnabled());  // Save
  }
}

// A left click on tab `index` of the status bar's document tabs, as the mouse gives it.
void ClickTab(QTabBar& tabs, int index) {
  const QPointF at = tabs.tabRect(index).center();
  const QPointF global = tabs.mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&tabs, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&tabs, &release);
}

TEST_F(MainFrame, TheStatusBarsTabsSwitchBetweenTheOpenDocuments) {
  form->resize(900, 700);
  form->show();
  QApplication::processEvents();
  TMdiTabsBar* tabs = form->spSkinMDITabsBar1;
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->parentWidget(), static_cast<QWidget*>(form->StatusBar1));
  EXPECT_FALSE(tabs->isVisible());
  TChildForm* a = NewDocument(200, 100, 1);
  TChildForm* b = NewDocument(200, 100, 1);
  TChildForm* c = NewDocument(200, 100, 1);
  ASSERT_TRUE(a && b && c);
  a->setWindowTitle("/tmp/pictures/first.png");
  b->setWindowTitle("/tmp/pictures/Black & White.png (Black)");
  QApplication::processEvents();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_TRUE(tabs->isVisible());
  // In the order opened, each the last part of its caption, the whole caption as its hint.
  EXPECT_EQ(tabs->tabText(0), "first.png");
  EXPECT_EQ(tabs->tabToolTip(0), "/tmp/pictures/first.png");
  EXPECT_EQ(tabs->tabText(1), "Black && White.png (Black)");
  EXPECT_EQ(tabs->tabText(2), c->windowTitle());
  EXPECT_EQ(tabs->currentIndex(), 2);
  // A minimised document comes back when its tab is clicked.
  form->MDIClient->setActiveSubWindow(a);
  c->showMinimized();
  QApplication::processEvents();
  ASSERT_TRUE(c->isMinimized());
  ClickTab(*tabs, 2);
  EXPECT_EQ(form->MDIClient->activeSubWindow(), c);
  EXPECT_FALSE(c->isMinimized());
  // A document maximised over the others: a tab brings another to the front.
  a->showMaximized();
  form->MDIClient->setActiveSubWindow(a);
  QApplication::processEvents();
  EXPECT_EQ(tabs->currentIndex(), 0);
  ClickTab(*tabs, 1);
  EXPECT_EQ(form->MDIClient->activeSubWindow(), b);
  EXPECT_TRUE(b->isMaximized());
  EXPECT_EQ(tabs->currentIndex(), 1);
  // The current tab follows the active window whichever way it becomes active.
  form->MDIClient->setActiveSubWindow(a);
  EXPECT_EQ(tabs->currentIndex(), 0);
  // However else the current tab moves (the wheel over the bar), its document comes forward.
  tabs->setCurrentIndex(2);
  EXPECT_EQ(form->MDIClient->activeSubWindow(), c);
  tabs->setCurrentIndex(0);
  EXPECT_EQ(form->MDIClient->activeSubWindow(), a);
  // A closed document takes its tab with it; the last one closed hides the bar.
  b->close();
  QApplication::processEvents();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->WindowAt(0), a);
  EXPECT_EQ(tabs->WindowAt(1), c);
  EXPECT_EQ(tabs->tabText(1), c->windowTitle());
  a->close();
  c->close();
  QApplication::processEvents();
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_FALSE(tabs->isVisible());
}

// Moves a window sideways until the right (or left) edge of its frame stands at x; the window
// system may settle the frame a step later, so it is moved until it stands.
void MoveFrameEdgeTo(QWidget& window, bool rightEdge, int32_t x) {
  for (int32_t tries = 0; tries < 5; ++tries) {
    const QRect frame = window.frameGeometry();
    const int32_t at = rightEdge ? frame.right() : frame.left();
    if (at == x) return;
    window.move(window.pos() + QPoint(x - at, 0));
    QApplication::processEvents();
  }
}

// Shows the main window at `size` and gives its tool box (docked, it stands inside the window).
QWidget* ShowWithToolBox(TMainForm& form, QSize size) {
  form.resize(size);
  form.show();
  QApplication::processEvents();
  return form.DockableForm;
}

// Shows a palette put just inside the tool box's rectangle (screen coordinates) and gives the
// place it takes: never over the tool box.
QRect ShowPaletteOver(QWidget& palette, const QRect& tools) {
  palette.move(tools.left() + 10, tools.top() + 10);
  palette.show();
  QApplication::processEvents();
  const QRect place = palette.frameGeometry();
  EXPECT_FALSE(place.intersects(tools));
  return place;
}

// A palette put over the docked tool box moves to the right of the main window when it fits there
// to the last pixel of the screen's free area; one pixel short, it goes elsewhere.
TEST_F(MainFrame, APaletteOverTheToolBoxGoesRightOfTheWindowWhenItJustFits) {
  QWidget* box = ShowWithToolBox(*form, {500, 400});
  ASSERT_TRUE(box && box->isVisible() && !box->isWindow());
  ASSERT_NE(form->screen(), nullptr);
  const QRect room = form->screen()->availableGeometry();
  QWidget* palette = form->DropForm;
  form->LayersForm->hide();
  for (const int32_t shortBy : {0, 1}) {
    SCOPED_TRACE(shortBy);
    palette->hide();
    palette->resize(256, 191);
    const int32_t width = palette->frameGeometry().width();
    MoveFrameEdgeTo(*form, true, room.right() + shortBy - width);
    const QRect frame = form->frameGeometry();
    ASSERT_EQ(frame.right() + width, room.right() + shortBy);
    const QRect tools(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QRect place = ShowPaletteOver(*palette, tools);
    if (shortBy == 0)
      EXPECT_EQ(place.left(), frame.right() + 1);
    else
      EXPECT_NE(place.left(), frame.right() + 1);
  }
}

// A palette put over the docked tool box that has no room right of the main window goes left of
// it when it fits there to the last pixel of the screen's free area, its right edge just left of
// the window's frame; one pixel short, it goes beside the tool box on the side away from the
// window's edge the tool box is docked at.
TEST_F(MainFrame, APaletteOverTheToolBoxGoesLeftOfTheWindowOrBesideTheToolBox) {
  ASSERT_NE(form->screen(), nullptr);
  const QRect room = form->screen()->availableGeometry();
  QWidget* palette = form->DropForm;
  form->LayersForm->hide();
  palette->resize(256, 191);
  // Its frame as it stands once shown.
  palette->show();
  QApplication::processEvents();
  const int32_t width = palette->frameGeometry().width();
  // Narrower than the room by less than the palette: it never fits right of the window.
  form->resize(room.width() - width - 20, 400);
  form->show();
  QApplication::processEvents();
  struct TCase {
    QAction* Dock;
    int32_t ShortBy;
  };
  for (const TCase c : {TCase{form->Right1, 0}, TCase{form->Left1, 0}, TCase{form->Right1, 1}, TCase{form->Left1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.Dock->text().toStdString() << " short by " << c.ShortBy);
    palette->hide();
    c.Dock->trigger();
    QApplication::processEvents();
    QWidget* box = form->DockableForm;
    ASSERT_TRUE(box && box->isVisible() && !box->isWindow());
    MoveFrameEdgeTo(*form, false, room.left() - c.ShortBy + width);
    const QRect frame = form->frameGeometry();
    ASSERT_EQ(frame.left() - width, room.left() - c.ShortBy);
    ASSERT_GT(frame.right() + width, room.right());
    const QRect tools(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QRect place = ShowPaletteOver(*palette, tools);
    EXPECT_EQ(place.size().width(), width);
    if (c.ShortBy == 0) {
      EXPECT_EQ(place.right(), frame.left() - 1);
      EXPECT_EQ(place.left(), room.left());
    } else if (form->AlignBarLeft == 0) {
      EXPECT_EQ(place.left(), tools.right() + 1);
    } else {
      EXPECT_EQ(place.right(), tools.left() - 1);
    }
  }
}

TEST_F(MainFrame, PalettesComeUpBesideTheDockedToolBoxNotOverIt) {
  QWidget* box = ShowWithToolBox(*form, {660, 560});
  ASSERT_TRUE(box && box->isVisible() && !box->isWindow());
  const QRect tools(box->mapToGlobal(QPoint(0, 0)), box->size());
  // Both palettes come up where the settings put them, over the tool box and over each other.
  QWidget* palettes[] = {form->DropForm, form->LayersForm};
  for (QWidget* p : palettes) {
    p->hide();
    p->setGeometry(tools.left() + 10, tools.top() + 10, 256, 191);
  }
  for (QWidget* p : palettes) {
    p->show();
    QApplication::processEvents();
  }
  for (QWidget* p : palettes) EXPECT_FALSE(p->frameGeometry().intersects(tools)) << p->objectName().toStdString();
  EXPECT_FALSE(form->DropForm->frameGeometry().intersects(form->LayersForm->frameGeometry()));
  // A palette that leaves the tool box free stays where it was put.
  form->DropForm->hide();
  const QPoint free(tools.left() - 300, tools.bottom() - 100);
  form->DropForm->move(free);
  form->DropForm->show();
  QApplication::processEvents();
  EXPECT_EQ(form->DropForm->pos(), free);
}

TEST_F(MainFrame, OptionTicksSetTheirSettings) {
  struct TCase {
    QAction* Item;
    bool* Setting;
  };
  const TCase cases[] = {
      {form->AntiAliasimageRotation1, &form->AntiAlias},   {form->AntiAliasLine1, &form->AntiAliasLine},
      {form->SnapCursortoDrawingGrid1, &form->SnapToGrid}, {form->SetSelectionToolstoAutoCrop1, &form->AutoCrop},
      {form->DrawfromCenter1, &form->DrawfromCenter},      {form->ShowMagnificationGrid1, &form->ShowGrid}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Item->text().toStdString());
    const bool before = *c.Setting;
    EXPECT_EQ(c.Item->isChecked(), before);
    c.Item->trigger();
    EXPECT_EQ(*c.Setting, !before);
    c.Item->trigger();
    EXPECT_EQ(*c.Setting, before);
  }
  // The grid item shows only with a grid dialog, which sets the spacing cut to whole pixels.
  form->MenuBarMainMenuItemClick();
  EXPECT_TRUE(form->SetGrid1->isVisible());
  form->RunGridDialog = nullptr;
  form->MenuBarMainMenuItemClick();
  EXPECT_FALSE(form->SetGrid1->isVisible());
  form->RunGridDialog = [](double& x, double& y, bool& snap) {
    x = 12.9;
    y = 7.2;
    snap = true;
    return true;
  };
  form->MenuBarMainMenuItemClick();
  EXPECT_TRUE(form->SetGrid1->isVisible());
  form->SetGrid1->trigger();
  EXPECT_EQ(form->GridX, 12);
  EXPECT_EQ(form->GridY, 7);
  EXPECT_TRUE(form->SnapCursortoDrawingGrid1->isChecked());
}

TEST_F(MainFrame, UndoOffEmptiesTheActiveDocumentsUndoList) {
  TChildForm* doc = NewDocument(20, 10, 2);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->History.CanUndo());
  form->UndoOn1->trigger();
  EXPECT_FALSE(form->UndoOn);
  EXPECT_FALSE(doc->History.CanUndo());
  EXPECT_EQ(doc->History.UndoList, nullptr);  // no base state while undo is off
  form->UndoOn1->trigger();
  EXPECT_TRUE(form->UndoOn);
  EXPECT_NE(doc->History.UndoList, nullptr);  // a base state again
  EXPECT_FALSE(doc->History.CanUndo());
}

TEST_F(MainFrame, OpeningAMenuSetsTheItemsFromTheActiveDocument) {
  form->MenuBarMainMenuItemClick();
  for (QAction* a : {form->Save1, form->SaveasPDFFile1, form->SetPalette1, form->Close2, form->ToolBar2->menuAction()})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_FALSE(form->SaveFrameAs1->isVisible());
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  struct TCase {
    int32_t Code;
    bool Animation, Modified;
    bool Palette, FrameItem, Save;
  };
  const TCase cases[] = {{0, false, false, false, false, false},
                         {4, false, true, false, false, true},
                         {1, false, true, true, false, true},
                         {2, true, false, true, true, false},
                         {3, true, true, true, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Code << c.Animation << c.Modified);
    doc->ColorLabelTag = c.Code;
    doc->IsAnimation = c.Animation ? 1 : 0;
    doc->Modified = c.Modified;
    form->MenuBarMainMenuItemClick();
    EXPECT_EQ(form->SetPalette1->isEnabled(), c.Palette);
    EXPECT_EQ(form->SaveFrameAs1->isVisible(), c.FrameItem);
    EXPECT_EQ(form->Save1->isEnabled(), c.Save);
    EXPECT_TRUE(form->SaveasPDFFile1->isEnabled());
    EXPECT_TRUE(form->ToolBar2->menuAction()->isEnabled());
  }
  doc->IsAnimation = 0;
}

// Opening a menu sets the Edit and Layers items from the active document's tab, its active
// layer, the Undo button and the clipboard (the Edit menu's own handler runs after).
TEST_F(MainFrame, OpeningTheMenusSetsTheEditAndLayerItems) {
  auto item = [&](const char* name) {
    QAction* a = form->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
  };
  auto open = [&] {
    emit form->Edit1->aboutToShow();
    emit form->Layers1->aboutToShow();
  };
  const char* const offWithoutDocument[] = {"Undo2",
                                            "Redo1",
                                            "Cut1",
                                            "Copy1",
                                            "SelectAll1",
                                            "SelectAllwithCopy1",
                                            "PasteFrom1",
                                            "Pasteasnewselection1",
                                            "Pastetrans",
                                            "PasteasNewLayer1",
                                            "UndoALl1",
                                            "AddNewLayer1",
                                            "ImportLayer1",
                                            "ImageNewLayer1",
                                            "ExportLayer1",
                                            "DeleteSelectedLayer1",
                                            "MoveSelectedLayer1",
                                            "CopySelectedLayer1",
                                            "MergeSelectedLayer1"};
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture);
    if (picture) {
      QImage image(4, 3, QImage::Format_RGB32);
      image.fill(Qt::red);
      QGuiApplication::clipboard()->setImage(image);
    } else {
      QGuiApplication::clipboard()->setText("no picture");
    }
    open();
    for (const char* name : offWithoutDocument) EXPECT_FALSE(item(name)->isEnabled()) << name;
    EXPECT_TRUE(item("Delete1")->isEnabled());
    EXPECT_EQ(item("Paste1")->isEnabled(), picture);
    EXPECT_EQ(item("PasteasnewImage1")->isEnabled(), picture);
  }

  TChildForm* doc = NewDocument(40, 30, 2);
  ASSERT_NE(doc, nullptr);
  struct TCase {
    int32_t Tab;
    bool UndoButton, TopLayer;
    bool SelectAll, AddLayer, NewLayerImage, Undo, LayerCommands;
  };
  const TCase cases[] = {{tabImage, true, false, true, true, true, true, false},
                         {tabImage, false, true, true, true, true, false, true},
                         {tabObjects, true, true, false, true, false, false, true},
                         {tabMask, true, true, true, false, false, true, false},
                         {tabMask, false, false, true, false, false, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Tab << c.UndoButton << c.TopLayer);
    doc->SetTabIndex(c.Tab);
    ASSERT_EQ(doc->TabIndex(), c.Tab);
    doc->ActiveLayer = doc->ImageLayer(c.TopLayer ? 1 : 0);
    form->ToolButton5->setEnabled(c.UndoButton);
    open();
    EXPECT_EQ(item("SelectAll1")->isEnabled(), c.SelectAll);
    EXPECT_EQ(item("AddNewLayer1")->isEnabled(), c.AddLayer);
    EXPECT_EQ(item("ImportLayer1")->isEnabled(), c.AddLayer);
    EXPECT_EQ(item("ImageNewLayer1")->isEnabled(), c.NewLayerImage);
    EXPECT_EQ(item("Undo2")->isEnabled(), c.Undo);
    EXPECT_EQ(item("UndoALl1")->isEnabled(), c.Undo);
    for (const char* name :
         {"ExportLayer1", "DeleteSelectedLayer1", "MoveSelectedLayer1", "CopySelectedLayer1", "MergeSelectedLayer1"})
      EXPECT_EQ(item(name)->isEnabled(), c.LayerCommands) << name;
    EXPECT_TRUE(item("PasteasNewLayer1")->isEnabled());  // the clipboard holds a picture
  }
}

// The hidden "Use paper color as transparent color" carries its setting as its tick.
// "File Selector" chooses between the program's own browser and the picture dialog for opening
// pictures, and ticks the one in use when it opens.
TEST_F(MainFrame, TheFileSelectorItemsChooseTheBrowserAndTickTheOneInUse) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  std::string asked;
  form->OpenSelector = [&](TOpenRequest&) {
    asked = "browser";
    return false;
  };
  form->OpenPictureDialog = [&](TOpenRequest&) {
    asked = "dialog";
    return false;
  };
  struct TCase {
    QAction* Item;
    bool Browser;
  };
  for (const TCase& c :
       {TCase{form->EnhancedStyle1, true}, TCase{form->WindowsStyle1, false}, TCase{form->EnhancedStyle1, true}}) {
    SCOPED_TRACE(c.Item->text().toStdString());
    form->TMainSettings::UseMVStyle = !c.Browser;
    c.Item->trigger();
    EXPECT_EQ(form->TMainSettings::UseMVStyle, c.Browser);
    emit form->FileSelector1->aboutToShow();
    EXPECT_EQ(form->EnhancedStyle1->isChecked(), c.Browser);
    EXPECT_EQ(form->WindowsStyle1->isChecked(), !c.Browser);
    asked.clear();
    form->RunCommand("Normal");  // Paste From asks for its picture
    EXPECT_EQ(asked, c.Browser ? "browser" : "dialog");
  }
}

TEST_F(MainFrame, UsePaperColorIsATick) {
  QAction* tick = form->findChild<QAction*>("Usepapercolor");
  ASSERT_NE(tick, nullptr);
  EXPECT_TRUE(tick->isCheckable());
  EXPECT_FALSE(tick->isVisible());
  const bool before = UsePaperColorAsKey();
  form->RunCommand("Usepapercolor");
  emit form->Edit1->aboutToShow();
  EXPECT_EQ(UsePaperColorAsKey(), !before);
  EXPECT_EQ(tick->isChecked(), !before);
  tick->trigger();
  emit form->Edit1->aboutToShow();
  EXPECT_EQ(UsePaperColorAsKey(), before);
  EXPECT_EQ(tick->isChecked(), before);
}

// ---- Help and Tools ----

// One add-on list record: name, version, address, each a length byte and its characters.
std::string Record(const std::string& name, const std::string& address, int nameLength = -1) {
  std::string r(1063, '\0');
  r[0] = char(nameLength < 0 ? name.size() : size_t(nameLength));
  r.replace(1, name.size(), name);
  r[46] = 3;
  r.replace(47, 3, "1.0");
  r[812] = char(address.size());
  r.replace(813, address.size(), address);
  return r;
}

TEST(HtmlAddonList, TheLastHtmlRecordWithAnAddressWins) {
  const std::string fallback = "http://fallback/td/addon03.exe";
  const std::string longName(60, 'H');
  struct TCase {
    const char* What;
    std::string List;
    std::string Expected;
  };
  const TCase cases[] = {
      {"empty list", "", fallback},
      {"two html records: the later", Record("html", "http://a/1") + Record("HTML", "http://b/2"), "http://b/2"},
      {"an empty address keeps the earlier", Record("Html", "http://a/1") + Record("html", ""), "http://a/1"},
      {"other names are passed over", Record("paint", "http://p") + Record("htmlx", "http://x"), fallback},
      // A length byte of 200 reads the field's 45 characters: "HTML" plus 41 more is not "HTML".
      {"a long name byte is kept within its field", Record("HTML", "http://l", 200), fallback},
      {"a partial last record is ignored", Record("html", "http://a/1") + Record("html", "http://b/2").substr(0, 437),
       "http://a/1"},
      {"1,500 bytes read one record", (Record("html", "http://one") + std::string(437, 'x')).substr(0, 1500),
       "http://one"},
  };
  for (const TCase& c : cases) EXPECT_EQ(HtmlAddonAddress(c.List, fallback), c.Expected) << c.What;
  // An address length byte of 255 reads the field's 250 characters, not the next record's.
  std::string full = Record("html", std::string(250, 'a'));
  full[812] = char(255);
  EXPECT_EQ(HtmlAddonAddress(full + Record("other", "bbbbb"), fallback), std::string(250, 'a'));
  // The 45 characters of a long name field are read, and no more.
  std::string r = Record(std::string(45, 'A') + "HTML", "http://z", 200);
  EXPECT_EQ(HtmlAddonAddress(r, fallback), fallback);
}

// Where the editor is the desktop's opener (no text editor installed), the menu item has no
// page to hand it: it says so and starts nothing, rather than starting a program that does nothing.
TEST_F(MainFrame, HtmlEditorWithoutAnEditorSaysSoAndStartsNothing) {
  std::vector<std::string> started;
  TMainFormParts parts;
  parts.StartProgram = [&](const std::string& p) {
    started.push_back(p);
    return true;
  };
  form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, parts);
  for (const std::string& opener : {std::string("xdg-open"), std::string("/usr/bin/xdg-open")}) {
    prompts.Records.clear();
    form->HtmlEditor = opener;
    form->HtmlEditor1->trigger();
    EXPECT_TRUE(started.empty()) << opener;
    ASSERT_EQ(prompts.Records.size(), 1u) << opener;
    EXPECT_EQ(prompts.Records[0].Caption, "Html Editor");
    EXPECT_NE(prompts.Records[0].Text.find("No HTML editor was found"), std::string::npos);
  }
}

TEST_F(MainFrame, HtmlEditorOffersTheAddOnAndKeepsItUnrun) {
  std::vector<std::string> started, fetched;
  bool startWorks = false;
  TMainFormParts parts;
  parts.StartProgram = [&](const std::string& p) {
    started.push_back(p);
    return startWorks;
  };
  form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, parts);
  form->HtmlEditor = "/usr/bin/my-html-editor";
  // The user's download folder.
  const std::string downloads = env / "downloads";
  fs::create_directories(downloads);
  std::ofstream(env / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << downloads << "\"\n";
  bool addonFails = false;
  form->DownloadUrl = [&](std::string&, const std::string& url, TMemoryStream& s) {
    fetched.push_back(url);
    const std::string bytes = fetched.size() == 1 ? Record("html", "ftp://files.example/html.exe") : "ADDON";
    if (fetched.size() == 2 && addonFails) return false;
    s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    return true;
  };
  // The editor starts: nothing else happens.
  startWorks = true;
  form->HtmlEditor1->trigger();
  EXPECT_EQ(started, std::vector<std::string>{"/usr/bin/my-html-editor"});
  EXPECT_TRUE(prompts.Records.empty());
  // It does not start, and the user declines the download.
  startWorks = false;
  prompts.Answers = {mrNo};
  form->HtmlEditor1->trigger();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error in running");
  EXPECT_EQ(prompts.Records[0].Text.rfind("Unable to run the Html Editor!\r\r", 0), 0u);
  EXPECT_TRUE(fetched.empty());
  // Accepted: the list, then the add-on from the address it names, saved in the download folder.
  prompts.Records.clear();
  prompts.Answers = {mrYes};
  form->HtmlEditor1->trigger();
  ASSERT_EQ(fetched.size(), 2u);
  EXPECT_EQ(fetched[0], MakerWebServer + "patch/upgrades.txt");
  EXPECT_EQ(fetched[1], "ftp://files.example/html.exe");
  const std::string saved = downloads + "/Html_Addon.exe";
  std::ifstream in(saved);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "ADDON");
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_NE(prompts.Records[1].Text.find(saved), std::string::npos);
  // The add-on itself is never run: every start was the editor's.
  EXPECT_EQ(started, std::vector<std::string>(3, "/usr/bin/my-html-editor"));
  // A failed add-on download says so.
  prompts.Records.clear();
  fetched.clear();
  addonFails = true;
  prompts.Answers = {mrYes};
  form->HtmlEditor1->trigger();
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[1].Caption, "Downloading Html Editor failed");
  EXPECT_EQ(prompts.Records[1].Text, "The process has been terminated.");
}

TEST_F(MainFrame, HelpItemsReachTheBrowserAndTheTipsSetting) {
  std::vector<std::string> opened;
  form->OpenUrl = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  auto* visit = form->findChild<QAction*>("VisitMorrowvane1");
  ASSERT_NE(visit, nullptr);
  visit->trigger();
  EXPECT_EQ(opened, std::vector<std::string>{MakerWebPage});
  for (bool tips : {true, false}) {
    form->ShowTips = tips;
    form->RunModal = [](QDialog& d) {
      auto* tips = dynamic_cast<TTipform*>(&d);
      EXPECT_NE(tips, nullptr);
      if (tips) tips->spSkinCheckRadioBox1->SetChecked(!tips->spSkinCheckRadioBox1->Checked());
      return 1;
    };
    form->findChild<QAction*>("TechTips1")->trigger();
    EXPECT_EQ(form->ShowTips, !tips);
  }
}

TEST(SystemInfo, TheDialogShowsTheSystemValuesInTheirLabels) {
  TSystemInfo info = ReadSystemInfo();
  EXPECT_EQ(info.Organisation, "unknown");
  EXPECT_EQ(info.Owner, "unknown");
  EXPECT_NE(info.MemoryTotal.find(" KB"), std::string::npos);
  EXPECT_NE(info.DiskSize.find(" MB"), std::string::npos);
  EXPECT_FALSE(info.User.empty());
  EXPECT_FALSE(info.Version.empty());
  EXPECT_EQ(info.Processor, QSysInfo::currentCpuArchitecture().toStdString());
  EXPECT_EQ(info.Platform, "Linux");
  TInfoForm form;
  FillSystemInfo(form, info);
  EXPECT_EQ(form.Label23->text().toStdString(), info.Processor);
  EXPECT_EQ(form.Label25->text().toStdString(), info.Platform);
  // No row shows a caption without a value: free resources and planes are hidden.
  for (QLabel* l :
       {form.Label1, form.Label10, form.Label2, form.Label13, form.Label7, form.Label11, form.Label8, form.Label12})
    EXPECT_TRUE(l->isHidden()) << l->text().toStdString();
  // Each value's letters stand level with its caption's, also the two-line memory value.
  auto inkTop = [](QLabel* l) {
    const QImage image = l->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 96) return l->y() + y;
    return -1;
  };
  for (auto [caption, value] : {std::pair{form.Label3, form.Label14}, std::pair{form.Label6, form.Label16},
                                std::pair{form.Label17, form.Label23}}) {
    ASSERT_GE(inkTop(caption), 0) << caption->text().toStdString();
    EXPECT_NEAR(inkTop(value), inkTop(caption), 2) << caption->text().toStdString();
  }
  EXPECT_EQ(form.Label9->text().toStdString(), "unknown");
  EXPECT_EQ(form.Label14->text().toStdString(), info.MemoryTotal);
  EXPECT_EQ(form.Label26->text().toStdString(), info.DiskSize);
  EXPECT_EQ(form.Label24->text().toStdString(), info.User);
  EXPECT_EQ(form.Label27->text().toStdString(), info.Version);
  EXPECT_FALSE(form.Label24->isHidden());
  EXPECT_TRUE(form.Image321->isHidden());
}

// The Help menu in its groups: the help and the guides, then the repair, the web page and the
// about box each set apart; F1 and F2 reach the help topics and the about box.
TEST_F(MainFrame, TheHelpMenuShowsItsItemsInTheirGroups) {
  const std::vector<std::string> want = {"&Help Topics F1",
                                         "How To...",
                                         "Assistants...",
                                         "Tech Tips...",
                                         "-",
                                         "Repair Brightmere",
                                         "-",
                                         "&Visit Morrowvane on the Internet...",
                                         "-",
                                         "&About... F2"};
  EXPECT_EQ(MenuItems(form->Help1), want);
}

// The Edit menu in its groups: undo and redo, the clipboard and selection items, the object
// files, then the clipboard viewer; the separators stand after Redo, Select All and Save Image
// with Objects only.
TEST_F(MainFrame, TheEditMenuShowsItsItemsInTheirGroups) {
  const std::vector<std::string> want = {"&Undo Ctrl+Z",
                                         "Undo All",
                                         "&Redo",
                                         "-",
                                         "Use paper color as transparent color",
                                         "Cut Ctrl+X",
                                         "&Copy Ctrl+C",
                                         "&Paste >",
                                         "Paste From... >",
                                         "Delete Del",
                                         "Select All with Copy Ctrl+Alt+A",
                                         "Select &All Ctrl+A",
                                         "-",
                                         "Save Object",
                                         "Open Object Ctrl+Alt+O",
                                         "Save Image with Objects",
                                         "-",
                                         "&Show Clipboard"};
  EXPECT_EQ(MenuItems(form->Edit1), want);
}

// The Layers menu in its groups: the layer's own commands (add, delete, move, copy), then the
// layer files and the shadow and merge commands; the one separator stands before Import Layer.
TEST_F(MainFrame, TheLayersMenuShowsItsItemsInTheirGroups) {
  const std::vector<std::string> want = {"Add New Layer",
                                         "Delete Selected Layer",
                                         "Move Selected Layer",
                                         "Copy Selected Layer",
                                         "-",
                                         "Import Layer",
                                         "Export Layer",
                                         "Add Shadow to Selected Layer",
                                         "Remove Shadow from Selected Layer",
                                         "Merge  Selected  Layer",
                                         "Apply Effect to Shadow of Selected Layer"};
  EXPECT_EQ(MenuItems(form->Layers1), want);
}

// "How To..." and "Help Topics" open pages the program ships: How To's own topic page and the
// contents page, each an existing file of the program data.
TEST_F(MainFrame, HelpItemsOpenTheShippedPages) {
  std::vector<std::string> opened;
  SetHtmlHelpViewer([&](const std::string& file, uint32_t command, const THelpData& data) {
    if (command != HH_CLOSE_ALL) opened.push_back(HelpPageUrl(file, command, data).toLocalFile().toStdString());
  });
  // Closing the help shows nothing; it tells whether a router answers, else one is made.
  std::optional<TUseHTMLHelp> router;
  if (!ApplicationHelpCommand(HELP_QUIT, {})) router.emplace();
  for (QAction* a : form->Help1->actions())
    if (a->text() == "How To..." || a->text() == "&Help Topics") a->trigger();
  SetHtmlHelpViewer(nullptr);
  ASSERT_EQ(opened.size(), 2u);
  for (const std::string& page : opened) EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
  EXPECT_TRUE(opened[0].ends_with("/help/index.html")) << opened[0];
  EXPECT_TRUE(opened[1].ends_with("/help/600.html")) << opened[1];
}

}  // namespace
}  // namespace brm
