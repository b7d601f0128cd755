// The Edit menu's undo commands, its states and Paste From through the main window and real
// document windows: the Undo and Redo buttons' lists of states, Undo All, the states the menu
// takes when it opens, and pasting a picture file chosen through the file choosers.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>

#include "files/image_pack.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_painting.h"
#include "palettes/picture_lists.h"
#include "raster/paint_context.h"
#include "raster/rubberband_layer.h"

namespace brm {
namespace {

using UndoAndEditStates = test::LayeredDocuments;

QAction* EditItem(TMainForm& form, const char* name) {
  for (QAction* a : form.findChildren<QAction*>())
    if (a->objectName() == name) return a;
  return nullptr;
}

void ClipboardBitmap(bool bitmap) {
  auto* data = new QMimeData;
  if (bitmap) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    data->setImageData(image);
  } else {
    data->setText("text only");
  }
  QGuiApplication::clipboard()->setMimeData(data);
}

// One action of one state: the background's pixel (0, 0) takes `value`.
void OneStateAction(TChildForm& doc, TColor32 value) {
  doc.ActiveLayer->Bitmap()->SetPixel(0, 0, value);
  doc.SaveUndo();
}

// A history of the background's base state and three one-state actions setting pixel (0, 0) to
// 1, 2 and 3.
void BaseAndThreeActions(TChildForm& doc) {
  doc.History.Clear();
  doc.History.UndoId = -1;
  doc.SaveUndo();
  for (TColor32 v : {0xFF000001u, 0xFF000002u, 0xFF000003u}) OneStateAction(doc, v);
}

// The list's item texts, and a choice of one item, made while its pop-up runs.
struct TUndoListChoice {
  std::vector<std::string> Items;
  std::vector<TColor32> Corners;  // pixel (0, 0) of each item's picture as the list draws it
  int32_t Choose = -1;            // -1: cancel
  int32_t Width = -1;             // the list window's width and item height as it shows
  int32_t ItemHeight = -1;
  void Arm(TMainForm& form) {
    QTimer::singleShot(0, [this, &form] {
      TUndoListForm* list = form.UndoListForm;
      if (!list) return;
      Width = list->width();
      ItemHeight = list->ItemHeight();
      for (int32_t i = 0; i < list->ListBox1->count(); ++i) {
        Items.push_back(list->ListBox1->item(i)->text().toStdString());
        // A state of up to 80 x 40 is drawn at its size 6 below the row's top.
        TBitmap32 row;
        row.SetSize(90, 50);
        row.Clear(0xFFFFFFFFu);
        list->ListBox1DrawItem(i, row, TRect{0, 0, 90, 50});
        Corners.push_back(row.GetPixel(0, 6));
      }
      if (Choose < 0) {
        list->ModalResult = 2;
        return;
      }
      list->ListBox1->setCurrentRow(Choose);
      list->ListBox1ListBoxClick();
    });
  }
};

TEST_F(UndoAndEditStates, TheUndoListNamesStatesByPositionAndAChoiceUndoesToIt) {
  TChildForm* doc = NewDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  BaseAndThreeActions(*doc);
  ASSERT_TRUE(form->ToolButton5->isEnabled());
  struct Case {
    int32_t choose;
    int32_t statesLeft;
    TColor32 pixel;
  } cases[] = {{3, 4, 0xFF000003u}, {1, 2, 0xFF000001u}, {-1, 2, 0xFF000001u}};
  std::vector<std::string> expected = {"0", "1", "2", "3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choose);
    TUndoListChoice choice;
    choice.Choose = c.choose;
    choice.Arm(*form);
    form->ToolButton5MouseUp(Qt::RightButton);
    EXPECT_EQ(choice.Items, expected);
    EXPECT_EQ(TUndoHistory::ChainLength(doc->History.UndoList), c.statesLeft);
    EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(0, 0), c.pixel);
    EXPECT_EQ(form->UndoListForm, nullptr);
    expected.resize(size_t(c.statesLeft));
  }
  // The redo list, most recently undone first: its second item redoes both.
  TUndoListChoice redo;
  redo.Choose = 1;
  redo.Arm(*form);
  form->ToolButton6MouseUp(Qt::RightButton);
  EXPECT_EQ(redo.Items, (std::vector<std::string>{"0", "1"}));
  // Its pictures are the states a redo brings back, not those of the undo list.
  EXPECT_EQ(redo.Corners, (std::vector<TColor32>{0xFF000002u, 0xFF000003u}));
  EXPECT_EQ(TUndoHistory::ChainLength(doc->History.UndoList), 4);
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(0, 0), 0xFF000003u);
  EXPECT_FALSE(form->ToolButton6->isEnabled());
  // The left button is one step.
  form->ToolButton5MouseUp(Qt::LeftButton);
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(0, 0), 0xFF000002u);
  form->ToolButton6MouseUp(Qt::LeftButton);
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(0, 0), 0xFF000003u);
}

// Either list forgets itself when it closes, so that the next right click opens a list of its own
// rather than reaching for the one that is gone.
TEST_F(UndoAndEditStates, EachClosedListIsForgottenAndTheNextOneOpens) {
  TChildForm* doc = NewDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  BaseAndThreeActions(*doc);
  doc->Undo();
  doc->Undo();
  form->UpdateCommandStates();
  struct TCase {
    bool redo;
    std::vector<std::string> items;
  };
  for (const TCase& c :
       {TCase{true, {"0", "1"}}, TCase{true, {"0", "1"}}, TCase{false, {"0", "1"}}, TCase{true, {"0", "1"}}}) {
    SCOPED_TRACE(c.redo ? "redo" : "undo");
    TUndoListChoice choice;
    choice.Arm(*form);
    if (c.redo)
      form->ToolButton6MouseUp(Qt::RightButton);
    else
      form->ToolButton5MouseUp(Qt::RightButton);
    EXPECT_EQ(choice.Items, c.items);
    EXPECT_EQ(form->UndoListForm, nullptr);
  }
}

// A right click on the tool bar's Undo button drops down the undo list and one on its Redo button
// the redo list; a left click is the button's own one step and opens neither.
TEST_F(UndoAndEditStates, ARightClickOnEachToolBarButtonDropsDownItsOwnList) {
  TChildForm* doc = NewDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  BaseAndThreeActions(*doc);
  doc->Undo();
  form->UpdateCommandStates();
  auto release = [](QWidget* widget, Qt::MouseButton button) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
  };
  struct Case {
    QAction* button;
    Qt::MouseButton mouse;
    std::vector<std::string> items;
  };
  for (const Case& c :
       {Case{form->ToolButton5, Qt::RightButton, {"0", "1", "2"}}, Case{form->ToolButton6, Qt::RightButton, {"0"}},
        Case{form->ToolButton5, Qt::LeftButton, {}}, Case{form->ToolButton6, Qt::LeftButton, {}}}) {
    SCOPED_TRACE(c.button->objectName().toStdString() + (c.mouse == Qt::LeftButton ? " left" : " right"));
    QWidget* widget = form->ToolBar1->widgetForAction(c.button);
    ASSERT_NE(widget, nullptr);
    widget->resize(std::max(widget->width(), 20), std::max(widget->height(), 20));
    TUndoListChoice choice;
    choice.Arm(*form);
    release(widget, c.mouse);
    QCoreApplication::processEvents();
    EXPECT_EQ(choice.Items, c.items);
    EXPECT_EQ(form->UndoListForm, nullptr);
    // A cancelled list leaves the history where it was.
    EXPECT_EQ(TUndoHistory::ChainLength(doc->History.UndoList), 3);
    EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(0, 0), 0xFF000002u);
  }
}

TEST_F(UndoAndEditStates, ABaseStateOfAnUpperLayerIsNotListedButCounts) {
  TChildForm* doc = NewDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  BaseAndThreeActions(*doc);
  TUndoNode* second = doc->History.UndoList->Next;
  second->Id = -1;
  second->LayerIndex = 2;
  TUndoListChoice choice;
  choice.Arm(*form);
  form->ToolButton5MouseUp(Qt::RightButton);
  EXPECT_EQ(choice.Items, (std::vector<std::string>{"0", "2", "3"}));
}

// Each list fits its pictures: items as high as a state plus 12, the window as wide as a state
// plus 36 but never wider than 100, whatever the size of the picture.
TEST_F(UndoAndEditStates, EachListFitsItsStatesButIsNeverWiderThanAHundred) {
  struct Case {
    int32_t width, height;
    int32_t listWidth, itemHeight;
  } cases[] = {{20, 10, 56, 22}, {64, 30, 100, 42}, {65, 10, 100, 22}, {300, 200, 100, 212}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    TChildForm* doc = NewDocument(c.width, c.height, 1);
    ASSERT_NE(doc, nullptr);
    BaseAndThreeActions(*doc);
    // Opens the list of one of the two buttons; it holds `items` states and fits them.
    auto expectList = [&](void (TMainForm::*rightClick)(Qt::MouseButton), size_t items) {
      TUndoListChoice list;
      list.Arm(*form);
      ((*form).*rightClick)(Qt::RightButton);
      EXPECT_EQ(list.Items.size(), items);
      EXPECT_EQ(list.Width, c.listWidth);
      EXPECT_EQ(list.ItemHeight, c.itemHeight);
    };
    expectList(&TMainForm::ToolButton5MouseUp, 4);
    doc->Undo();
    form->UpdateCommandStates();
    expectList(&TMainForm::ToolButton6MouseUp, 1);
    delete doc;
  }
}

TEST_F(UndoAndEditStates, UndoAllUndoesEveryActionAndNothingWithOnlyBaseStates) {
  TChildForm* doc = NewDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  const TColor32 first = doc->ActiveLayer->Bitmap()->GetPixel(0, 0);
  for (TColor32 v : {0xFF000001u, 0xFF000002u}) OneStateAction(*doc, v);
  form->RunCommand("UndoALl1");
  EXPECT_FALSE(form->ToolButton5->isEnabled());
  // Only the base states are left: the picture as it was before the painting.
  const int32_t bases = TUndoHistory::ChainLength(doc->History.UndoList);
  for (const TUndoNode* n = doc->History.UndoList; n; n = n->Next) EXPECT_EQ(n->Id, -1);
  EXPECT_NE(doc->ActiveLayer->Bitmap()->GetPixel(0, 0), first);
  // Only base states: nothing changes.
  const TColor32 base = doc->ActiveLayer->Bitmap()->GetPixel(0, 0);
  form->RunCommand("UndoALl1");
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(0, 0), base);
  EXPECT_EQ(TUndoHistory::ChainLength(doc->History.UndoList), bases);
  EXPECT_FALSE(form->ToolButton5->isEnabled());
}

// Undo and Redo have nothing to act on before the first document and after the last one closes;
// with a state left to undo and one undone, both are on. The tool bar's buttons follow.
TEST_F(UndoAndEditStates, UndoAndRedoButtonsAreOffWithoutADocument) {
  QWidget* undo = form->ToolBar1->widgetForAction(form->ToolButton5);
  QWidget* redo = form->ToolBar1->widgetForAction(form->ToolButton6);
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(redo, nullptr);
  const auto buttons = [&] {
    EXPECT_EQ(undo->isEnabled(), form->ToolButton5->isEnabled());
    EXPECT_EQ(redo->isEnabled(), form->ToolButton6->isEnabled());
    return std::pair{form->ToolButton5->isEnabled(), form->ToolButton6->isEnabled()};
  };
  EXPECT_EQ(buttons(), std::pair(false, false));

  TChildForm* doc = NewDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  BaseAndThreeActions(*doc);
  form->ToolButton5MouseUp(Qt::LeftButton);
  EXPECT_EQ(buttons(), std::pair(true, true));

  // The painted document closes without saving.
  prompts.Answers = {mrNo};
  doc->setAttribute(Qt::WA_DeleteOnClose);
  EXPECT_TRUE(doc->close());
  QApplication::processEvents();
  EXPECT_EQ(form->DocumentCount(), 0);
  EXPECT_EQ(buttons(), std::pair(false, false));
}

// Which of the visible Edit items are enabled.
std::vector<std::string> EnabledEditItems(TMainForm& form) {
  const char* items[] = {"Undo2",
                         "UndoALl1",
                         "Redo1",
                         "Cut1",
                         "Copy1",
                         "Paste1",
                         "PasteasnewImage1",
                         "Pasteasnewselection1",
                         "Pastetrans",
                         "PasteFrom1",
                         "Delete1",
                         "SelectAllwithCopy1",
                         "SelectAll1",
                         "ShowClipboard1"};
  std::vector<std::string> on;
  for (const char* name : items) {
    QAction* a = EditItem(form, name);
    if (!a) {
      ADD_FAILURE() << "no item " << name;
      continue;
    }
    if (a->isEnabled()) on.push_back(name);
  }
  return on;
}

TEST_F(UndoAndEditStates, TheEditMenuTakesItsStatesFromTheClipboardTheTabAndTheButtons) {
  using Items = std::vector<std::string>;
  // Alone, with no document and a bitmap on the clipboard.
  ClipboardBitmap(true);
  form->Edit1Click();
  EXPECT_EQ(EnabledEditItems(*form), (Items{"UndoALl1", "Paste1", "PasteasnewImage1", "Delete1", "ShowClipboard1"}));
  // Opening the menu sets "Undo All" as the menu bar does: off without a document.
  emit form->Edit1->aboutToShow();
  EXPECT_FALSE(EditItem(*form, "UndoALl1")->isEnabled());

  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  doc->Host()->PressToolButton(tiPointer);
  struct Case {
    int32_t tab;
    bool bitmap;
    Items enabled;
  } cases[] = {
      {tabImage,
       true,
       {"Undo2", "UndoALl1", "Cut1", "Copy1", "Paste1", "PasteasnewImage1", "Pasteasnewselection1", "Pastetrans",
        "PasteFrom1", "Delete1", "SelectAllwithCopy1", "SelectAll1", "ShowClipboard1"}},
      {tabObjects, false, {"PasteFrom1", "Delete1", "ShowClipboard1"}},
      {tabMask,
       false,
       {"Undo2", "UndoALl1", "PasteFrom1", "Delete1", "SelectAllwithCopy1", "SelectAll1", "ShowClipboard1"}},
      {tabComposite, true, {"PasteasnewImage1", "Pasteasnewselection1", "Pastetrans", "Delete1", "ShowClipboard1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    doc->SetTabIndex(c.tab);
    doc->Host()->PressToolButton(tiPointer);
    // The painting left an action to undo.
    ASSERT_TRUE(form->ToolButton5->isEnabled());
    ClipboardBitmap(c.bitmap);
    emit form->Edit1->aboutToShow();
    EXPECT_EQ(EnabledEditItems(*form), c.enabled);
  }
  // "&Undo" follows the Undo button.
  doc->SetTabIndex(tabMask);
  form->RunCommand("UndoALl1");
  emit form->Edit1->aboutToShow();
  EXPECT_FALSE(EditItem(*form, "Undo2")->isEnabled());
  EXPECT_TRUE(EditItem(*form, "Redo1")->isEnabled());
}

TEST_F(UndoAndEditStates, CtrlCOnTheObjectsTabCopiesNothing) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  doc->Host()->PressToolButton(tiPointer);
  ClipboardBitmap(false);
  // The states are brought in line before a shortcut acts: a disabled item takes no shortcut.
  QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
  QCoreApplication::sendEvent(doc, &shortcut);
  QAction* copy = EditItem(*form, "Copy1");
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isEnabled());
  // Even with a selection to copy, the disabled item does nothing.
  auto* band = new TRubberbandLayer(doc->ImgView321->Layers());
  band->ShapeCode = 8;
  band->SetLocation({0, 0, 10, 10});
  doc->RubberBand = band;
  copy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text().toStdString(), "text only");
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  // On the Image tab the same key is allowed.
  doc->SetTabIndex(tabImage);
  doc->Host()->PressToolButton(tiPointer);
  QCoreApplication::sendEvent(doc, &shortcut);
  EXPECT_TRUE(copy->isEnabled());
}

TEST_F(UndoAndEditStates, EnterPlacesAndEscDeletesTheSelectionInADocumentWindowOnly) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  QAction* enter = EditItem(*form, "PlaceRegionKey1");
  QAction* esc = EditItem(*form, "DeleteKey1");
  ASSERT_NE(enter, nullptr);
  ASSERT_NE(esc, nullptr);
  // The keys belong to the document area, not to the whole main window.
  EXPECT_TRUE(form->MDIClient->actions().contains(enter));
  EXPECT_FALSE(form->actions().contains(esc));
  EXPECT_EQ(esc->shortcutContext(), Qt::WidgetWithChildrenShortcut);
  // Enter cuts the band's area out as a floating selection, Esc throws it away.
  doc->Host()->PressToolButton(tiPointer);
  auto* band = new TRubberbandLayer(doc->ImgView321->Layers());
  band->ShapeCode = 8;
  band->SetLocation({10, 10, 30, 20});
  doc->RubberBand = band;
  form->UpdateCommandStates();
  ASSERT_TRUE(enter->isEnabled());
  enter->trigger();
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->RubberBand, nullptr);
  esc->trigger();
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  struct Case {
    int32_t tab;
    bool typing;
    bool enabled;
  } cases[] = {{tabImage, false, true},
               {tabMask, false, true},
               {tabObjects, false, false},
               {tabComposite, false, false},
               {tabImage, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tab) + (c.typing ? " typing" : ""));
    doc->SetTabIndex(c.tab);
    doc->TextLayerPending = c.typing;
    form->UpdateCommandStates();
    EXPECT_EQ(enter->isEnabled(), c.enabled);
    EXPECT_EQ(esc->isEnabled(), c.enabled);
  }
}

TRect BandLocationOf(const TPositionedLayer& l) {
  const TFloatRect r = l.Location();
  return {int32_t(r.Left), int32_t(r.Top), int32_t(r.Right), int32_t(r.Bottom)};
}

QAction* MenuItem(QMenu* menu, const char* caption) {
  for (QAction* a : menu->actions())
    if (a->text() == caption) return a;
  return nullptr;
}

TEST_F(UndoAndEditStates, ARightClickOnTheSelectionOpensItsMenuOfEditCommands) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(form->PopupMenu2, nullptr);
  ASSERT_NE(form->PopupMenu3, nullptr);
  std::vector<std::string> captions;
  for (QAction* a : form->PopupMenu3->actions()) captions.push_back(a->text().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"Cut", "Copy", "Delete", "Select All", "Resize"}));
  doc->Host()->PressToolButton(tiPointer);
  auto* band = new TRubberbandLayer(doc->ImgView321->Layers());
  band->ShapeCode = 8;
  band->SetLocation({0, 0, 20, 10});
  doc->RubberBand = band;
  // The left button opens nothing, the right one the band's menu.
  doc->RubberbandMouseUp(band, mbLeft, TShiftState{}, 5, 5);
  EXPECT_FALSE(form->PopupMenu3->isVisible());
  doc->RubberbandMouseUp(band, mbRight, TShiftState{}, 5, 5);
  EXPECT_TRUE(form->PopupMenu3->isVisible());
  form->PopupMenu3->hide();
  QAction* copy = MenuItem(form->PopupMenu3, "Copy");
  ASSERT_NE(copy, nullptr);
  copy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text().toStdString(), "BRMMask30,8,20,10,");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  // On the floating selection: its own menu; "Place Region" places it.
  doc->SelectionMouseUp(doc->FloatingLayer, mbRight, TShiftState{}, 5, 5);
  EXPECT_TRUE(form->PopupMenu2->isVisible());
  form->PopupMenu2->hide();
  QAction* place = MenuItem(form->PopupMenu2, "Place Region");
  ASSERT_NE(place, nullptr);
  place->trigger();
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  // "Select All" on the band's menu.
  QAction* all = MenuItem(form->PopupMenu3, "Select All");
  ASSERT_NE(all, nullptr);
  all->trigger();
  ASSERT_NE(doc->RubberBand, nullptr);
  EXPECT_EQ(BandLocationOf(*doc->RubberBand), (TRect{0, 0, 60, 40}));
}

// ---------------------------------------------------------------- Paste From

QImage PasteFromPicture(int32_t w, int32_t h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 3) & 255, (y * 5) & 255, 77));
  return image;
}

void WritePicture(const std::string& path, const QImage& image, bool gifTransparent = false, TColor32 key = 0) {
  TRawImage raw;
  raw.Width = image.width();
  raw.Height = image.height();
  raw.Pixels.resize(size_t(raw.Width) * size_t(raw.Height));
  for (int32_t y = 0; y < raw.Height; ++y)
    for (int32_t x = 0; x < raw.Width; ++x) raw.Pixels[size_t(y * raw.Width + x)] = image.pixel(x, y) | 0xFF000000u;
  TImagePackParams params;
  params.GifTransparent = gifTransparent;
  params.GifTransparentColor = key;
  WriteImageFile(path, raw, params);
}

TRect LocationOf(const TPositionedLayer& l) {
  const TFloatRect r = l.Location();
  return {int32_t(r.Left), int32_t(r.Top), int32_t(r.Right), int32_t(r.Bottom)};
}

struct PasteFrom : UndoAndEditStates {
  // Answers the program's own selector with a file name; counts the questions.
  void Answer(const std::string& name) {
    form->TMainSettings::UseMVStyle = true;
    form->OpenSelector = [this, name](TOpenRequest& r) {
      ++asked;
      lastFilter = r.Filter;
      if (name.empty()) return false;
      r.FileName = name;
      return true;
    };
  }
  int asked = 0;
  std::string lastFilter;
};

TEST_F(PasteFrom, APictureLandsAtTheVisibleCornerAndOnTheObjectsTabAtTheImagesCorner) {
  const std::string path = env / "picture.png";
  WritePicture(path, PasteFromPicture(300, 200));
  TChildForm* doc = NewDocument(1200, 900, 1);
  ASSERT_NE(doc, nullptr);
  doc->Zoom = 2.0f;
  doc->SetScrollPosition({90, 40});
  Answer(path);
  form->RunCommand("Normal");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(lastFilter.substr(0, 27), "Brightmere files|*.BMP *.PC");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(LocationOf(*doc->FloatingLayer), (TRect{45, 20, 345, 220}));
  EXPECT_EQ(doc->FloatingLayer->Bitmap()->GetPixel(7, 3) & 0xFFFFFFu,
            PasteFromPicture(300, 200).pixel(7, 3) & 0xFFFFFFu);
  EXPECT_TRUE(doc->ToolDown(tiPointer));
  EXPECT_EQ(form->TMainSettings::ImageDir, env.Root());
  // The brush source is the pasted picture, and so is the shared selection buffer.
  TBitmap32* source = doc->PaintContext()->BrushSource();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Width(), 300);
  EXPECT_EQ(source->GetPixel(7, 3) & 0xFFFFFFu, PasteFromPicture(300, 200).pixel(7, 3) & 0xFFFFFFu);
  EXPECT_EQ(form->PaintingHost()->WorkImage().Width(), 300);

  // Pasting again first places the floating selection; on the Objects tab the picture is an
  // object at the image's corner.
  doc->SetTabIndex(tabObjects);
  TLayerCollection* layers = doc->ImgView321->Layers();
  form->RunCommand("Normal");
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  auto* object = dynamic_cast<TBitmapLayer*>(layers->Items(layers->Count() - 1));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(LocationOf(*object), (TRect{0, 0, 300, 200}));
}

TEST_F(PasteFrom, TransparentClearsTheKeyColourAndAGifsOwnColourWinsOverThePaper) {
  TChildForm* doc = NewDocument(100, 100, 1);
  ASSERT_NE(doc, nullptr);
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(qRgb(0, 0, 255));
  for (int32_t x = 0; x < 20; x += 3) picture.setPixel(x, 5, qRgb(255, 0, 0));
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(4, 4, qRgb(255, 255, 255));  // the paper colour
  const std::string png = env / "red.png";
  WritePicture(png, picture);
  Answer(png);
  form->RunCommand("Transparent1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const TBitmap32& f = *doc->FloatingLayer->Bitmap();
  EXPECT_EQ(f.GetPixel(0, 0), 0u);
  for (int32_t x = 0; x < 20; x += 3) EXPECT_EQ(f.GetPixel(x, 5), 0u) << x;
  EXPECT_EQ(f.GetPixel(1, 5), 0xFF0000FFu);
  EXPECT_EQ(f.GetPixel(4, 4), 0xFFFFFFFFu);

  // A GIF whose transparent colour is green, with the paper colour as key: green goes, the
  // paper-coloured pixel and the red corner stay.
  QImage gifPicture = picture;
  gifPicture.setPixel(7, 7, qRgb(0, 255, 0));
  gifPicture.setPixel(8, 7, qRgb(0, 255, 0));
  const std::string gif = env / "green.gif";
  WritePicture(gif, gifPicture, true, 0xFF00FF00u);
  Answer(gif);
  form->RunCommand("Usepapercolor");
  form->RunCommand("Transparent1");
  form->RunCommand("Usepapercolor");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const TBitmap32& g = *doc->FloatingLayer->Bitmap();
  EXPECT_EQ(g.GetPixel(7, 7), 0u);
  EXPECT_EQ(g.GetPixel(8, 7), 0u);
  EXPECT_EQ(g.GetPixel(4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(g.GetPixel(0, 0), 0xFFFF0000u);
}

// With the paper colour as key, a GIF that names no transparent colour of its own loses its
// paper-coloured pixels like any other picture; its black ones stay.
TEST_F(PasteFrom, AGifWithoutItsOwnTransparentColourTakesThePaperAsKey) {
  TChildForm* doc = NewDocument(100, 100, 1);
  ASSERT_NE(doc, nullptr);
  QImage picture(12, 8, QImage::Format_RGB32);
  picture.fill(qRgb(0, 0, 0));
  picture.setPixel(2, 3, qRgb(255, 255, 255));  // the paper colour
  picture.setPixel(5, 5, qRgb(255, 255, 255));
  picture.setPixel(0, 0, qRgb(0, 0, 255));
  const std::string gif = env / "plain.gif";
  WritePicture(gif, picture);
  Answer(gif);
  form->RunCommand("Usepapercolor");
  form->RunCommand("Transparent1");
  form->RunCommand("Usepapercolor");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const TBitmap32& f = *doc->FloatingLayer->Bitmap();
  ASSERT_EQ(f.Width(), 12);
  EXPECT_EQ(f.GetPixel(2, 3), 0u);
  EXPECT_EQ(f.GetPixel(5, 5), 0u);
  EXPECT_EQ(f.GetPixel(1, 1), 0xFF000000u);
  EXPECT_EQ(f.GetPixel(11, 7), 0xFF000000u);
  EXPECT_EQ(f.GetPixel(0, 0), 0xFF0000FFu);
}

TEST_F(PasteFrom, AMissingFileAlertsAndCancellingChangesNothing) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  const int32_t layers = doc->ImgView321->Layers()->Count();
  const std::string missing = env / "missing.png";
  Answer(missing);
  form->RunCommand("Normal");
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, "Unable to open file " + missing);
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  Answer("");
  form->RunCommand("Transparent1");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->ImgView321->Layers()->Count(), layers);
  // The picture dialog is asked with its own filter when the selector is off.
  form->TMainSettings::UseMVStyle = false;
  std::string filter;
  form->OpenPictureDialog = [&](TOpenRequest& r) {
    filter = r.Filter;
    return false;
  };
  form->RunCommand("Transparent1");
  EXPECT_EQ(filter,
            "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.AVI;*.GIF;*.ICO;*.DICOM;*.SKN|Animation files "
            "(AVI,GIF)|*.AVI;*.GIF|All files (*.*)|*.*");
  EXPECT_EQ(doc->FloatingLayer, nullptr);
}

TEST_F(PasteFrom, OnlyTheStandardPasteSnapsToTheDrawingGrid) {
  const std::string path = env / "tile.png";
  WritePicture(path, PasteFromPicture(30, 20));
  TChildForm* doc = NewDocument(200, 150, 1);
  ASSERT_NE(doc, nullptr);
  form->TMainSettings::GridX = 10;
  form->TMainSettings::GridY = 6;
  form->SnapCursortoDrawingGrid1->trigger();
  ASSERT_TRUE(form->TMainSettings::SnapToGrid);
  Answer(path);
  struct Case {
    const char* command;
    bool snaps;
  };
  for (const Case c : {Case{"Normal", true}, Case{"Transparent1", false}, Case{"Normal", true}}) {
    form->RunCommand(c.command);
    ASSERT_NE(doc->FloatingLayer, nullptr) << c.command;
    EXPECT_EQ(doc->FloatingLayer->SnapToGrid, c.snaps) << c.command;
    if (c.snaps) {
      EXPECT_EQ(doc->FloatingLayer->GridX, 10);
      EXPECT_EQ(doc->FloatingLayer->GridY, 6);
    }
  }
}

}  // namespace
}  // namespace brm
