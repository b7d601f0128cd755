// The layers palette through the main window: its rows, the routines that add, delete and flatten
// layers, the clicks on a row's eye and arrows, the edit-mode buttons, and the tool variants with
// the hidden keys that the tool box and every document take.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <functional>
#include <set>

#include "document/animation_frames.h"
#include "document/layer_commands.h"
#include "document/tool_state.h"
#include "mainwindow/layered_document_fixture.h"
#include "palettes/tool_box.h"
#include "raster/color32.h"

namespace brm {
namespace {

using LayersPalette = test::LayeredDocuments;

// The item of that name in the main window's variant menus.
QAction* VariantMenuItem(TMainForm& form, const char* name);

std::vector<std::string> LayerStoredNames(const TChildForm& doc) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < doc.ImageLayerCount(); ++i) names.push_back(doc.ImageLayer(i)->Name);
  return names;
}

// A left click on the list at x, `dy` pixels into row `row`, as the mouse gives it.
void ClickRow(TLayerListBox& list, int32_t row, int32_t x, int32_t dy) {
  test::LayeredDocuments::PressRow(list, row, x, dy);
}

TEST_F(LayersPalette, OneLayerRowAndNothingToDelete) {
  struct Case {
    bool frames;
    const char* row;
  };
  for (const Case c : {Case{false, "++0|Background"}, Case{true, "++0|Frame 1"}}) {
    SCOPED_TRACE(c.row);
    TChildForm* doc = NewDocument(20, 10, 1, c.frames);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Palette().Rows(), std::vector<std::string>{c.row});
    EXPECT_EQ(Palette().windowTitle().toStdString(), c.frames ? "Frames" : "Layers");
    EXPECT_FALSE(Palette().spSkinTrackEdit1->isEnabled());
    Palette().DeleteCurrentLayer();
    EXPECT_EQ(doc->ImageLayerCount(), 1);
    EXPECT_EQ(Palette().Rows(), std::vector<std::string>{c.row});
    delete doc;
  }
}

// The palette as "Add New Layer" shows it: the list fills the Image panel down to 10 pixels above
// its foot, so the background's row and the new layer's row are both in sight.
TEST_F(LayersPalette, TheListFillsTheImagePanelAndShowsEveryRow) {
  form->show();
  TChildForm* doc = NewDocument(12, 8, 1);
  ASSERT_NE(doc, nullptr);
  Palette().hide();
  QAction* add = form->findChild<QAction*>("AddNewLayer1");
  ASSERT_NE(add, nullptr);
  add->trigger();
  ASSERT_TRUE(Palette().isVisible());
  QApplication::processEvents();
  TLayerListBox& list = *Palette().spSkinListBox1;
  EXPECT_EQ(list.height(), Palette().EPanel2->height() - list.y() - 10);
  ASSERT_EQ(list.count(), 2);
  for (int32_t row = 0; row < 2; ++row) {
    const QRect r = list.visualItemRect(list.item(row));
    EXPECT_TRUE(list.viewport()->rect().contains(r))
        << "row " << row << " at " << r.top() << ", list " << list.viewport()->height() << " high";
  }
  Palette().resize(Palette().width(), Palette().height() + 60);
  QApplication::processEvents();
  EXPECT_EQ(list.height(), Palette().EPanel2->height() - list.y() - 10);
}

// The side panel's preview shows the active layer: the new one after "Add New Layer", the
// background again after "Delete Selected Layer".
TEST_F(LayersPalette, ThePreviewFollowsTheLayerAddedOrDeleted) {
  TChildForm* doc = NewDocument(12, 8, 1);
  ASSERT_NE(doc, nullptr);
  const TBitmap32& preview = doc->PaintBox2->Picture;
  const TColor32 background = doc->ImageLayer(0)->Bitmap()->GetPixel(5, 3);
  doc->PaintBox2Paint();
  ASSERT_EQ(preview.GetPixel(5, 3), background);

  form->findChild<QAction*>("AddNewLayer1")->trigger();
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  const TColor32 added = doc->ActiveLayer->Bitmap()->GetPixel(5, 3);
  ASSERT_NE(added, background);
  EXPECT_EQ(preview.GetPixel(5, 3), added);

  prompts.DefaultQuestionAnswer = mrYes;  // "Are you sure that you wish to Delete Layer 1?"
  form->findChild<QAction*>("DeleteSelectedLayer1")->trigger();
  ASSERT_EQ(doc->ImageLayerCount(), 1);
  EXPECT_EQ(preview.GetPixel(5, 3), background);
}

// The intensity edit follows the active document: hidden while frames are shown, back for layers.
TEST_F(LayersPalette, IntensityEditHidesForFrames) {
  TChildForm* image = NewDocument(12, 8, 2);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(Palette().spSkinTrackEdit1->isHidden());
  TChildForm* frames = NewDocument(12, 8, 2, true);
  ASSERT_NE(frames, nullptr);
  EXPECT_TRUE(Palette().spSkinTrackEdit1->isHidden());
  for (TChildForm* doc : {image, frames, image}) {
    form->MDIClient->setActiveSubWindow(doc);
    EXPECT_EQ(Palette().windowTitle().toStdString(), doc == frames ? "Frames" : "Layers");
    EXPECT_EQ(Palette().spSkinTrackEdit1->isHidden(), doc == frames);
  }
}

TEST_F(LayersPalette, AddLayerHidesEarlierRowsAndTakesTheNameAfterTheFirstBar) {
  TChildForm* doc = NewDocument(12, 8, 3);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* added = Palette().AddLayer();
  ASSERT_EQ(doc->ImageLayerCount(), 4);
  const std::vector<std::string> rows = {"--0|Background", "--1|Layer 1", "--2|Layer 2", "++3|Layer 3"};
  EXPECT_EQ(Palette().Rows(), rows);
  EXPECT_EQ(LayerStoredNames(*doc), rows);
  EXPECT_EQ(doc->ActiveLayer, added);
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(doc->ImageLayer(i)->Selected()) << i;
  EXPECT_TRUE(added->Selected());
  EXPECT_TRUE(Palette().spSkinTrackEdit1->isEnabled());
  // Transparent paper colour (white paper with alpha 0) all over.
  const TBitmap32* b = added->Bitmap();
  ASSERT_EQ(b->Width(), 12);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(b->GetPixel(x, y), 0x00FFFFFFu) << x << "," << y;

  Palette().AddLayer("--7|Sky");
  EXPECT_EQ(Palette().Rows().back(), "++4|Sky");
  Palette().AddLayer("a|b|c");
  EXPECT_EQ(LayerDisplayName(doc->ActiveLayer->Name), "b|c");
}

TEST_F(LayersPalette, ARowDrawsTheWholeNameAfterItsFirstBar) {
  TChildForm* doc = NewDocument(12, 8, 2);
  ASSERT_NE(doc, nullptr);
  doc->ImageLayer(1)->SetName("++1|Sky|Sea");
  Palette().RefreshLayerList();
  TLayerListBox& list = *Palette().spSkinListBox1;
  const QRect rect(0, 0, 200, 18);
  auto draw = [&](const std::function<void(QPainter&)>& paint) {
    QImage image(200, 18, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    QPainter p(&image);
    p.setFont(list.font());
    paint(p);
    return image.copy(60, 0, 140, 18);
  };
  const QImage row = draw([&](QPainter& p) { Palette().spSkinListBox1DrawItem(p, 1, rect); });
  const QImage whole = draw([&](QPainter& p) {
    p.fillRect(QRect(-2, -2, 203, 22), list.palette().base());
    p.setPen(list.palette().text().color());
    p.drawText(QRect(60, 2, 140, 16), Qt::AlignLeft | Qt::AlignTop, "Sky|Sea");
  });
  EXPECT_EQ(row, whole);
}

// The arrows beside the eye, in the 13 x 16 cell 30 pixels into the row: an up arrow over a down
// arrow, both solid. Every row has them but the background's, which has them only among frames.
TEST_F(LayersPalette, RowsShowSolidUpAndDownArrowsButTheBackgroundOnlyAmongFrames) {
  struct Case {
    bool frames;
    int32_t row;
    bool arrows;
  };
  for (const Case c : {Case{false, 1, true}, Case{false, 0, false}, Case{true, 0, true}}) {
    SCOPED_TRACE(testing::Message() << c.frames << " row " << c.row);
    TChildForm* doc = NewDocument(12, 8, 2, c.frames);
    ASSERT_NE(doc, nullptr);
    QImage image(200, 18, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    {
      QPainter p(&image);
      Palette().spSkinListBox1DrawItem(p, c.row, QRect(0, 0, 200, 18));
    }
    const QRgb ground = Palette().spSkinListBox1->palette().base().color().rgba();
    // The run of drawn pixels in each line of the cell; a gap in a line fails.
    std::vector<int> widths;
    for (int y = 1; y < 17; ++y) {
      int first = -1, last = -1, count = 0;
      for (int x = 30; x < 43; ++x)
        if (image.pixel(x, y) != ground) {
          if (first < 0) first = x;
          last = x;
          ++count;
        }
      EXPECT_TRUE(count == 0 || count == last - first + 1) << "line " << y;
      widths.push_back(count);
    }
    if (!c.arrows) {
      EXPECT_EQ(std::count(widths.begin(), widths.end(), 0), 16);
    } else {
      // Upper half: narrow at its tip, widening down to a broad base; lower half the other way.
      const std::vector<int> up(widths.begin(), widths.begin() + 8), down(widths.begin() + 8, widths.end());
      auto drawn = [](const std::vector<int>& w) {
        std::vector<int> out;
        for (int n : w)
          if (n > 0) out.push_back(n);
        return out;
      };
      const std::vector<int> u = drawn(up), d = drawn(down);
      ASSERT_GE(u.size(), 4u);
      ASSERT_GE(d.size(), 4u);
      EXPECT_TRUE(std::is_sorted(u.begin(), u.end())) << testing::PrintToString(u);
      EXPECT_TRUE(std::is_sorted(d.rbegin(), d.rend())) << testing::PrintToString(d);
      EXPECT_LE(u.front(), 3);
      EXPECT_GE(u.back(), 9);
      EXPECT_GE(d.front(), 9);
      EXPECT_LE(d.back(), 3);
    }
    delete doc;
  }
}

// The edited row (its name starts with "+") has the marker in the 13 x 16 cell at the row's start:
// a solid triangle pointing right, its upright side on the left. Line by line its drawn pixels are
// one unbroken run from that side, widening down to the point's line and narrowing after it. Other
// rows leave the cell empty.
TEST_F(LayersPalette, TheEditedRowAloneShowsASolidTriangleMarker) {
  TChildForm* doc = NewDocument(12, 8, 3);
  ASSERT_NE(doc, nullptr);
  const std::vector<std::string> rows = Palette().Rows();
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r[0] == '+'; }), 1);
  const QRgb ground = Palette().spSkinListBox1->palette().base().color().rgba();
  for (int32_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(rows[size_t(row)]);
    QImage image(200, 18, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    {
      QPainter p(&image);
      Palette().spSkinListBox1DrawItem(p, row, QRect(0, 0, 200, 18));
    }
    std::vector<int> widths;
    std::set<int> lefts;
    for (int y = 0; y < 16; ++y) {
      int first = -1, last = -1, count = 0;
      for (int x = 0; x < 13; ++x)
        if (image.pixel(x, y) != ground) {
          if (first < 0) first = x;
          last = x;
          ++count;
        }
      EXPECT_TRUE(count == 0 || count == last - first + 1) << "line " << y;
      if (count > 0) {
        widths.push_back(count);
        lefts.insert(first);
      }
    }
    if (rows[size_t(row)][0] != '+') {
      EXPECT_TRUE(widths.empty()) << testing::PrintToString(widths);
      continue;
    }
    ASSERT_GE(widths.size(), 8u) << testing::PrintToString(widths);
    EXPECT_EQ(lefts.size(), 1u) << testing::PrintToString(lefts);
    const auto widest = std::max_element(widths.begin(), widths.end());
    EXPECT_TRUE(std::is_sorted(widths.begin(), widest + 1)) << testing::PrintToString(widths);
    EXPECT_TRUE(std::is_sorted(widest, widths.end(), std::greater<int>())) << testing::PrintToString(widths);
    EXPECT_GE(*widest, 6) << testing::PrintToString(widths);
    EXPECT_LE(widths.front(), 2);
    EXPECT_LE(widths.back(), 2);
  }
}

TEST_F(LayersPalette, FlattenComposesHiddenLayersAndMergeLeavesOneRowAndOneUndoState) {
  TChildForm* doc = NewDocument(6, 4, 3);
  ASSERT_NE(doc, nullptr);
  // The top layer opaque blue and hidden: the composition still shows it.
  doc->ImageLayer(2)->Bitmap()->Clear(0xFF0000FFu);
  doc->ImageLayer(2)->SetSelected(false);
  std::vector<std::vector<TColor32>> before;
  for (int32_t i = 0; i < 3; ++i) {
    const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    before.emplace_back(b->Bits(), b->Bits() + 24);
  }
  const std::vector<std::string> rows = Palette().Rows();
  Palette().FlattenLayers(false);
  EXPECT_EQ(doc->ImgView321->Bitmap()->GetPixel(3, 2), 0xFF0000FFu);
  ASSERT_EQ(doc->ImageLayerCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    EXPECT_EQ(std::vector<TColor32>(b->Bits(), b->Bits() + 24), before[size_t(i)]) << i;
  }
  EXPECT_EQ(Palette().Rows(), rows);

  doc->ImageLayer(2)->Bitmap()->Clear(0x00000000u);  // layer 1 shows through now
  TBitmap32 composed;
  FlattenImageLayers(*doc, composed);
  Palette().FlattenLayers(true);
  EXPECT_EQ(Palette().Rows(), std::vector<std::string>{"++0|Background"});
  ASSERT_EQ(doc->ImageLayerCount(), 1);
  EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(0));
  EXPECT_EQ(std::vector<TColor32>(doc->ImageLayer(0)->Bitmap()->Bits(), doc->ImageLayer(0)->Bitmap()->Bits() + 24),
            std::vector<TColor32>(composed.Bits(), composed.Bits() + 24));
  EXPECT_EQ(TUndoHistory::ChainLength(doc->History.UndoList), 1);
  EXPECT_FALSE(doc->History.CanUndo());
}

TEST_F(LayersPalette, EyeClickFlipsOnlyThatRowAndSelectsOnlyAFrame) {
  for (bool frames : {false, true}) {
    SCOPED_TRACE(frames);
    TChildForm* doc = NewDocument(6, 4, 3, frames);
    ASSERT_NE(doc, nullptr);
    Palette().show();
    TBitmapLayer* active = doc->ActiveLayer;
    ASSERT_EQ(active, doc->ImageLayer(2));
    std::vector<std::string> rows = Palette().Rows();
    const bool wasShown = rows[1][1] == '+';
    ClickRow(*Palette().spSkinListBox1, 1, 20, 5);
    const std::vector<std::string> after = Palette().Rows();
    int32_t marked = 0;
    for (const std::string& row : after) marked += row[0] == '+';
    EXPECT_EQ(marked, 1);
    if (frames) {
      // The frame becomes the current one: the frame strip shows it alone.
      EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(1));
      EXPECT_EQ(after[1].substr(0, 2), "++");
    } else {
      EXPECT_EQ(after[1][1], wasShown ? '-' : '+');
      EXPECT_EQ(doc->ImageLayer(1)->Selected(), !wasShown);
      EXPECT_EQ(doc->ImageLayer(1)->Name[1], after[1][1]);
      EXPECT_EQ(after[0], rows[0]);
      EXPECT_EQ(after[2], rows[2]);
      EXPECT_EQ(doc->ActiveLayer, active);
    }
    delete doc;
  }
}

TEST_F(LayersPalette, ASelectionClickRewritesTheRowsButNotTheStoredNames) {
  TChildForm* doc = NewDocument(6, 4, 3);
  ASSERT_NE(doc, nullptr);
  Palette().show();
  const std::vector<std::string> stored = LayerStoredNames(*doc);
  ClickRow(*Palette().spSkinListBox1, 1, 60, 5);
  EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(1));
  const std::vector<std::string> rows = Palette().Rows();
  EXPECT_EQ(rows[1].substr(0, 2), "++");
  EXPECT_EQ(rows[2][0], '-');
  EXPECT_EQ(LayerStoredNames(*doc), stored);
  // The rows built again take the marker from the active layer.
  Palette().RefreshLayerList();
  EXPECT_EQ(Palette().Rows()[1].substr(0, 2), "++");
  EXPECT_EQ(Palette().Rows()[2][0], '-');
}

// Rebuilding the rows puts "++" on the active layer's row and "-" first on every other, keeps each
// other row's shown flag, stores the text back in the layer and leaves the selected row alone; a
// stored name of the two flags alone has them too.
TEST_F(LayersPalette, RefreshMarksTheActiveLayerKeepsTheShownFlagsAndStoresTheRows) {
  struct Case {
    int32_t active;
    std::vector<std::string> stored, rows;
  };
  const Case cases[] = {
      {1, {"+-0|Background", "-+", "++2|Sky"}, {"--0|Background", "++", "-+2|Sky"}},
      {0, {"--0|Background", "+-", "x+"}, {"++0|Background", "--", "-+"}},
      {2, {"++0|Background", "--1|Layer 1", "-+"}, {"-+0|Background", "--1|Layer 1", "++"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    TChildForm* doc = NewDocument(6, 4, 3);
    ASSERT_NE(doc, nullptr);
    for (int32_t i = 0; i < 3; ++i) doc->ImageLayer(i)->SetName(c.stored[size_t(i)]);
    doc->ActiveLayer = doc->ImageLayer(c.active);
    Palette().spSkinListBox1->setCurrentRow(1);
    Palette().RefreshLayerList();
    EXPECT_EQ(Palette().Rows(), c.rows);
    EXPECT_EQ(LayerStoredNames(*doc), c.rows);
    EXPECT_EQ(Palette().spSkinListBox1->currentRow(), 1);
    // The intensity edit is for layers above the background only.
    EXPECT_EQ(Palette().spSkinTrackEdit1->isEnabled(), c.active > 0);
    delete doc;
  }
}

TEST_F(LayersPalette, TheChannelEraserFollowsTheLayerChosen) {
  auto* box = dynamic_cast<TDockableForm*>(form->DockableForm);
  ASSERT_NE(box, nullptr);
  TChildForm* doc = NewDocument(6, 4, 2);
  ASSERT_NE(doc, nullptr);
  VariantMenuItem(*form, "ChannelErase1")->trigger();
  box->PressTool(tiErase);
  Palette().show();
  ClickRow(*Palette().spSkinListBox1, 0, 60, 5);
  ASSERT_EQ(doc->ActiveLayer, doc->ImageLayer(0));
  const TBitmap32* source = doc->PaintContext()->StrokeSource();
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->Width(), 6);
  // The background's grey (the channel list's first item), its own alpha.
  EXPECT_EQ(source->GetPixel(2, 1), Gray32(uint8_t(Intensity(Pixel(0, 2, 1))), 255));
}

TEST_F(LayersPalette, UpperArrowsOfRowOneMoveOnlyFrames) {
  for (bool frames : {false, true}) {
    SCOPED_TRACE(frames);
    TChildForm* doc = NewDocument(6, 4, 3, frames);
    ASSERT_NE(doc, nullptr);
    Palette().show();
    TBitmapLayer* first = doc->ImageLayer(0);
    TBitmapLayer* second = doc->ImageLayer(1);
    ClickRow(*Palette().spSkinListBox1, 1, 36, 3);
    if (frames) {
      EXPECT_EQ(doc->ImageLayer(0), second);
      EXPECT_EQ(doc->ImageLayer(1), first);
      EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->GetPixel(2, 1), Pixel(1, 2, 1));
      EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(1));
      EXPECT_EQ(Palette().spSkinListBox1->currentRow(), 1);
      EXPECT_EQ(doc->AniPanel->Label12->text().toStdString(), "Frame 2/3");
    } else {
      EXPECT_EQ(doc->ImageLayer(0), first);
      EXPECT_EQ(doc->ImageLayer(1), second);
    }
    EXPECT_EQ(LayerStoredNames(*doc), Palette().Rows());
    delete doc;
  }
}

TEST_F(LayersPalette, MaskIsRefusedOnTheBackgroundAndNamesTheActiveLayerElsewhere) {
  TChildForm* doc = NewDocument(6, 4, 2);
  ASSERT_NE(doc, nullptr);
  doc->ActiveLayer = doc->ImageLayer(0);
  Palette().spSkinSpeedButton6->click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Warning");
  EXPECT_EQ(prompts.Records[0].Text, "Sorry, the Mask option may not be used on the background layer");
  EXPECT_EQ(doc->TabIndex(), tabImage);
  EXPECT_FALSE(Palette().spSkinExPanel1->isVisibleTo(&Palette()));

  doc->ActiveLayer = doc->ImageLayer(1);
  Palette().spSkinSpeedButton6->click();
  EXPECT_EQ(doc->TabIndex(), tabMask);
  EXPECT_TRUE(Palette().spSkinExPanel1->isVisibleTo(&Palette()));
  EXPECT_EQ(Palette().Label2->text().toStdString(),
            "Layer 1 is the active layer and will be used when manipulating the mask.");
  Palette().spSkinSpeedButton9->click();
  EXPECT_EQ(doc->TabIndex(), tabImage);
  EXPECT_TRUE(Palette().spSkinExPanel11->isVisibleTo(&Palette()));
}

// ---------------------------------------------------------------- tool variants and hidden keys

QAction* VariantMenuItem(TMainForm& form, const char* name) {
  for (QMenu* menu : form.VariantPopupMenus)
    if (menu)
      for (QAction* a : menu->actions())
        if (a->objectName() == name) return a;
  return nullptr;
}

TEST_F(LayersPalette, VariantItemsWriteTheirTagEvenWithoutADocument) {
  auto* box = dynamic_cast<TDockableForm*>(form->DockableForm);
  ASSERT_NE(box, nullptr);
  struct Case {
    const char* item;
    int32_t tool, tag;
  };
  for (const Case c :
       {Case{"Crayon1", tiDrawing, 8}, Case{"Sphere1", tiRect3d, 2}, Case{"Cone1", tiRect3d, 1},
        Case{"Scatter1", tiSpecial, 1}, Case{"Splatter1", tiSpecial, 0}, Case{"SelectShape1", tiSelector, 12}}) {
    SCOPED_TRACE(c.item);
    QAction* a = VariantMenuItem(*form, c.item);
    ASSERT_NE(a, nullptr);
    a->trigger();
    EXPECT_EQ(box->Tools[size_t(c.tool)]->Tag, c.tag);
    EXPECT_EQ(box->Tools[size_t(c.tool)]->icon().pixmap(20, 20).toImage(),
              VariantGlyph(c.tool, c.tag).pixmap(20, 20).toImage());
  }
  // "Crayon" is the third item of the brush's menu; "Scratch Board" is there but hidden.
  EXPECT_EQ(form->VariantPopupMenus[tiDrawing]->actions().at(2)->text().toStdString(), "Crayon");
  EXPECT_FALSE(VariantMenuItem(*form, "ScratchBoard1")->isVisible());
  int menus = 0;
  for (QMenu* m : form->VariantPopupMenus) menus += m != nullptr;
  EXPECT_EQ(menus, 13);
}

TEST_F(LayersPalette, ShiftF3GivesEveryDocumentTheCircleWithItsVariantAndSkipsOtherChildren) {
  auto* box = dynamic_cast<TDockableForm*>(form->DockableForm);
  ASSERT_NE(box, nullptr);
  TChildForm* first = NewDocument(6, 4, 1);
  TChildForm* second = NewDocument(6, 4, 1);
  ASSERT_TRUE(first && second);
  auto* other = new QMdiSubWindow;
  other->setWidget(new QWidget);
  form->MDIClient->addSubWindow(other);
  VariantMenuItem(*form, "Star1")->trigger();
  box->PressTool(tiDrawing);
  QAction* key = nullptr;
  for (QAction* a : form->actions())
    if (a->objectName() == "f11") key = a;
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->shortcut(), QKeySequence("Shift+F3"));
  for (int press = 0; press < 2; ++press) {
    key->trigger();
    EXPECT_TRUE(box->ToolDown(tiCircle));
    for (TChildForm* doc : {first, second}) {
      EXPECT_EQ(doc->CurrentTool, tiCircle);
      EXPECT_EQ(doc->ToolVariant, 2);
      EXPECT_FALSE(doc->InPopup);
    }
  }
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

std::vector<TColor32> LpPixels(const TBitmap32& b) { return {b.Bits(), b.Bits() + b.Width() * b.Height()}; }

// An edit of one layer, then the layers reordered (or one below deleted): undo gives that layer,
// wherever it now stands, its picture from before the edit and leaves every other layer as it
// was; redo gives the edit back.
TEST_F(LayersPalette, UndoStatesFollowTheirLayerWhenTheLayersAreReordered) {
  struct Case {
    const char* what;
    void (*reorder)(TChildForm& doc);
  };
  const Case cases[] = {
      {"moved down a place", [](TChildForm& doc) { doc.MoveImageLayer(2, 1); }},
      {"moved to the bottom", [](TChildForm& doc) { doc.MoveImageLayer(2, 0); }},
      {"another layer moved over it", [](TChildForm& doc) { doc.MoveImageLayer(1, 3); }},
      {"another layer brought to the front",
       [](TChildForm& doc) {
         TBitmapLayer* edited = doc.ActiveLayer;
         doc.ActiveLayer = doc.ImageLayer(1);
         BringActiveLayerToFront(doc);
         doc.ActiveLayer = edited;
       }},
      {"a layer below deleted",
       [](TChildForm& doc) {
         doc.ActiveLayer = doc.ImageLayer(1);
         ASSERT_TRUE(DeleteCurrentLayer(doc));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TChildForm* doc = NewDocument(40, 30, 4);
    ASSERT_NE(doc, nullptr);
    TBitmapLayer* edited = doc->ImageLayer(2);
    doc->ActiveLayer = edited;
    const std::vector<TColor32> before = LpPixels(*edited->Bitmap());
    edited->Bitmap()->FillRectS(5, 5, 25, 20, 0xFF123456u);
    doc->SaveUndo();
    const std::vector<TColor32> after = LpPixels(*edited->Bitmap());
    c.reorder(*doc);
    std::vector<std::vector<TColor32>> others;
    for (int32_t i = 0; i < doc->ImageLayerCount(); ++i)
      if (doc->ImageLayer(i) != edited) others.push_back(LpPixels(*doc->ImageLayer(i)->Bitmap()));
    doc->ActiveLayer = edited;
    doc->Undo();
    EXPECT_EQ(LpPixels(*edited->Bitmap()), before);
    for (int32_t i = 0, k = 0; i < doc->ImageLayerCount(); ++i)
      if (doc->ImageLayer(i) != edited) {
        EXPECT_EQ(LpPixels(*doc->ImageLayer(i)->Bitmap()), others[size_t(k++)]) << i;
      }
    doc->Redo();
    EXPECT_EQ(LpPixels(*edited->Bitmap()), after);
  }
}

// "LayersRollUp" folds the palette when the main window is first shown: the panels close and only
// the row of mode buttons stays. Unrolled, it comes back at the height it had; at exit the state
// is written back.
TEST(LayersPaletteRollUp, TheStoredStateFoldsThePaletteAndExitWritesItBack) {
  test::TMainWindowEnv env;
  TPromptRecorder prompts;
  test::TMainWindowEnv::PutText("LayersRollUp", "1");
  test::TMainWindowEnv::PutText("LayersH", "240");
  TMainForm form({"brightmere"}, TMainFormParts{});
  form.show();
  TLayersForm& palette = *form.LayersForm;
  EXPECT_TRUE(palette.RolledUp());
  EXPECT_EQ(palette.height(), palette.spSkinSpeedButton9->height() + 8);
  EXPECT_EQ(palette.spSkinExPanel1->maximumHeight(), 0);
  palette.SetRolledUp(false);
  EXPECT_FALSE(palette.RolledUp());
  EXPECT_EQ(palette.height(), 240);
  EXPECT_EQ(palette.spSkinExPanel1->maximumHeight(), QWIDGETSIZE_MAX);
  palette.SetRolledUp(true);
  EXPECT_TRUE(palette.RolledUp());
  EXPECT_TRUE(form.close());
  std::string stored;
  ASSERT_TRUE(test::TMainWindowEnv::Stored("LayersRollUp", stored));
  EXPECT_EQ(stored, "1");
}

}  // namespace
}  // namespace brm
