// The layers palette's own commands through the main window: the Image panel's buttons, the
// intensity edit, renaming by double-click and the list's pop-up menu.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "document/animation_frames.h"
#include "document/layer_commands.h"
#include "files/browsers/search_dialogs.h"
#include "mainwindow/layered_document_fixture.h"

namespace brm {
namespace {

using PaletteCommands = test::LayeredDocuments;

std::vector<std::string> StoredLayerNames(const TChildForm& doc) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < doc.ImageLayerCount(); ++i) names.push_back(doc.ImageLayer(i)->Name);
  return names;
}

TEST_F(PaletteCommands, IntensityGivesTheActiveLayerItsOpacity) {
  TChildForm* doc = NewDocument(10, 10, 2);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ActiveLayer, doc->ImageLayer(1));
  struct Case {
    int value, opacity;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{50, 127}, Case{100, 255}}) {
    Palette().spSkinTrackEdit1->setValue(c.value);
    EXPECT_EQ(doc->ActiveLayer->Opacity(), c.opacity) << c.value;
  }
  EXPECT_EQ(doc->ImageLayer(0)->Opacity(), 255);
  // Choosing a row shows its opacity back without changing it.
  doc->ImageLayer(1)->SetOpacity(200);
  PressRow(*Palette().spSkinListBox1, 1, 60, 5, false);
  EXPECT_EQ(Palette().spSkinTrackEdit1->value(), 78);
  EXPECT_EQ(doc->ImageLayer(1)->Opacity(), 200);
}

TEST_F(PaletteCommands, SendToBackStopsAboveTheBackgroundOrMakesTheFirstFrame) {
  for (const bool frames : {false, true}) {
    SCOPED_TRACE(frames);
    TChildForm* doc = NewDocument(8, 6, 4, frames);
    ASSERT_NE(doc, nullptr);
    TBitmapLayer* third = doc->ImageLayer(2);
    TBitmapLayer* background = doc->ImageLayer(0);
    doc->ActiveLayer = third;
    Palette().RefreshLayerList();
    Palette().spSkinSpeedButton2->click();
    const int32_t expected = frames ? 0 : 1;
    EXPECT_EQ(doc->ImageLayer(expected), third);
    if (!frames) {
      EXPECT_EQ(doc->ImageLayer(0), background);
    }
    EXPECT_EQ(doc->ActiveLayer, third);
    // The rows follow the layers, numbered by position, the moved layer's row marked.
    const std::vector<std::string> rows = Palette().Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[size_t(expected)], "++" + std::to_string(expected) + "|Layer 2");
    EXPECT_EQ(Palette().spSkinListBox1->currentRow(), expected);
    EXPECT_EQ(StoredLayerNames(*doc), rows);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(doc->ImageLayer(i)->Tag, i);
    // Bring to front takes it to the top again.
    Palette().spSkinSpeedButton1->click();
    EXPECT_EQ(doc->ImageLayer(3), third);
    EXPECT_EQ(Palette().Rows().back().substr(0, 3), "++3");
    delete doc;
  }
}

TEST_F(PaletteCommands, SendToBackOfTheBackgroundOrASingleLayerDoesNothing) {
  TChildForm* doc = NewDocument(8, 6, 3);
  ASSERT_NE(doc, nullptr);
  doc->ActiveLayer = doc->ImageLayer(0);
  Palette().RefreshLayerList();
  const std::vector<std::string> before = Palette().Rows();
  std::vector<TBitmapLayer*> layers{doc->ImageLayer(0), doc->ImageLayer(1), doc->ImageLayer(2)};
  Palette().spSkinSpeedButton2Click();
  Palette().SpeedButton6Click();
  EXPECT_EQ(Palette().Rows(), before);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(doc->ImageLayer(i), layers[size_t(i)]);
}

TEST_F(PaletteCommands, OrderingMovesSelectedObjectsFirstAndLeavesTheLayersAlone) {
  TChildForm* doc = NewDocument(60, 40, 3);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* a = doc->CreateObjectLayer(1, TRect{2, 2, 20, 20});
  TBitmapLayer* b = doc->CreateObjectLayer(1, TRect{10, 10, 30, 30});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  TLayerCollection* view = doc->ImgView321->Layers();
  for (int32_t i = 0; i < view->Count(); ++i)
    if (auto* l = dynamic_cast<TBitmapLayer*>(view->Items(i))) l->SetSelected(false);
  a->SetSelected(true);
  std::vector<TCustomLayer*> order;
  for (int32_t i = 0; i < view->Count(); ++i) order.push_back(view->Items(i));
  TBitmapLayer* active = doc->ActiveLayer;
  std::vector<TBitmapLayer*> images{doc->ImageLayer(0), doc->ImageLayer(1), doc->ImageLayer(2)};

  Palette().SpeedButton6Click();
  std::vector<TCustomLayer*> expected = order;
  expected.erase(std::find(expected.begin(), expected.end(), a));
  expected.push_back(a);
  for (int32_t i = 0; i < view->Count(); ++i) EXPECT_EQ(view->Items(i), expected[size_t(i)]) << i;
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(doc->ImageLayer(i), images[size_t(i)]);
  EXPECT_EQ(doc->ActiveLayer, active);

  // A shape still pending on the Image tab goes to the lowest place above the two overlays.
  a->OwnTab = tabImage;
  TCustomLayer* overlay0 = view->Items(0);
  TCustomLayer* overlay1 = view->Items(1);
  Palette().spSkinSpeedButton2Click();
  EXPECT_EQ(view->Items(2), a);
  EXPECT_EQ(view->Items(0), overlay0);
  EXPECT_EQ(view->Items(1), overlay1);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(doc->ImageLayer(i), images[size_t(i)]);
  // Of the Objects tab, a selected object is not sent back: the active layer goes instead.
  a->OwnTab = tabObjects;
  Palette().spSkinSpeedButton2Click();
  EXPECT_EQ(doc->ImageLayer(1), active);
}

TEST_F(PaletteCommands, HideAllKeepsTheActiveRowAndShowAllShowsEveryLayer) {
  TChildForm* doc = NewDocument(8, 6, 3);
  ASSERT_NE(doc, nullptr);
  // Layer 1 chosen on its name: active and shown.
  PressRow(*Palette().spSkinListBox1, 1, 60, 5, false);
  ASSERT_EQ(doc->ActiveLayer, doc->ImageLayer(1));
  Palette().RefreshLayerList();
  Palette().HideAllLayers1->trigger();
  const std::vector<std::string> hidden = {"--0|Background", "++1|Layer 1", "--2|Layer 2"};
  EXPECT_EQ(Palette().Rows(), hidden);
  EXPECT_EQ(StoredLayerNames(*doc), hidden);
  EXPECT_FALSE(doc->ImageLayer(0)->Selected());
  EXPECT_TRUE(doc->ImageLayer(1)->Selected());
  EXPECT_FALSE(doc->ImageLayer(2)->Selected());
  Palette().ShowAllLayers1->trigger();
  const std::vector<std::string> shown = {"-+0|Background", "++1|Layer 1", "-+2|Layer 2"};
  EXPECT_EQ(Palette().Rows(), shown);
  EXPECT_EQ(StoredLayerNames(*doc), shown);
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(doc->ImageLayer(i)->Selected()) << i;
}

// Show All rewrites the two state characters of every stored name that holds them, however short
// the rest; a name too short to hold both is left as it is, and its layer is still shown.
TEST_F(PaletteCommands, ShowAllRewritesTheStateCharactersOfShortNames) {
  struct Case {
    const char* name;
    bool active;
    const char* shown;
  };
  const Case cases[] = {{"", false, ""},    {"-", false, "-"},  {"--", false, "-+"},  {"++", false, "-+"},
                        {"--", true, "-+"}, {"+-", true, "++"}, {"---", false, "-+-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.name << '"' << c.active);
    TChildForm* doc = NewDocument(8, 6, 2);
    ASSERT_NE(doc, nullptr);
    TBitmapLayer* layer = doc->ImageLayer(1);
    doc->ActiveLayer = c.active ? layer : doc->ImageLayer(0);
    layer->SetName(c.name);
    layer->SetSelected(false);
    Palette().ShowAllLayers1->trigger();
    EXPECT_EQ(layer->Name, c.shown);
    EXPECT_TRUE(layer->Selected());
    delete doc;
  }
}

TEST_F(PaletteCommands, RenamingKeepsTheFlagsAndNumberAndAnEyeClickOpensNoNameBox) {
  TChildForm* doc = NewDocument(8, 6, 3);
  ASSERT_NE(doc, nullptr);
  TLayerListBox& list = *Palette().spSkinListBox1;
  int32_t boxes = 0;
  std::string shownName;
  Palette().RunModal = [&](QDialog& d) {
    ++boxes;
    auto* box = dynamic_cast<TSearchform*>(&d);
    EXPECT_NE(box, nullptr);
    if (!box) return 2;
    EXPECT_EQ(box->windowTitle().toStdString(), "Layers");
    EXPECT_EQ(box->Label1->text().toStdString(), "Layer Name:");
    EXPECT_EQ(box->BitBtn1->text().toStdString(), "Ok");
    for (QWidget* w :
         std::initializer_list<QWidget*>{box->Edit2, box->ComboBox1, box->BrowseButton, box->Label2, box->HelpButton})
      EXPECT_TRUE(w->isHidden());
    shownName = box->Edit1->text().toStdString();
    box->Edit1->setText("Sky|high");
    return 1;
  };
  // An eye click shows layer 1 again; the double-click that follows it opens no box.
  ASSERT_EQ(Palette().Rows()[1], "--1|Layer 1");
  PressRow(list, 1, 20, 5, true);
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(Palette().Rows()[1], "-+1|Layer 1");
  // Nor one that follows a click on the arrows.
  PressRow(list, 1, 36, 3, true);
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(doc->ImageLayer(1)->Name, "-+1|Layer 1");
  // A hidden layer renamed: only the name after the first "|" changes.
  PressRow(list, 1, 20, 5, false);
  ASSERT_EQ(Palette().Rows()[1], "--1|Layer 1");
  Palette().VisibilityToggled = false;
  Palette().spSkinListBox1ListBoxDblClick();
  ASSERT_EQ(boxes, 1);
  EXPECT_EQ(shownName, "Layer 1");
  EXPECT_EQ(Palette().Rows()[1], "--1|Sky|high");
  EXPECT_EQ(doc->ImageLayer(1)->Name, "--1|Sky|high");
  EXPECT_FALSE(doc->ImageLayer(1)->Selected());
  // A double-click on a row's name opens the box for that row.
  PressRow(list, 2, 80, 5, true);
  ASSERT_EQ(boxes, 2);
  EXPECT_EQ(shownName, "Layer 2");
  EXPECT_EQ(doc->ImageLayer(2)->Name, "++2|Sky|high");
  const std::string flags = "--1|";
  // Cancel changes nothing.
  Palette().RunModal = [&](QDialog& d) {
    if (auto* box = dynamic_cast<TSearchform*>(&d)) box->Edit1->setText("Not this");
    return 2;
  };
  PressRow(list, 1, 80, 5, true);
  EXPECT_EQ(doc->ImageLayer(1)->Name, flags + "Sky|high");
}

TEST_F(PaletteCommands, ThePopUpMenuAddsDeletesWithoutAskingMovesAndCopies) {
  TChildForm* doc = NewDocument(8, 6, 2);
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> captions;
  for (QAction* a : Palette().PopupMenu2->actions())
    captions.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"Add New Layer", "Delete Layer", "Move Layer", "Copy Layer", "-",
                                                "Show All Layers", "Hide All Layers"}));
  Palette().Place1->trigger();
  EXPECT_EQ(doc->ImageLayerCount(), 3);
  Palette().Replicate1->trigger();
  EXPECT_EQ(doc->ImageLayerCount(), 2);
  EXPECT_TRUE(prompts.Records.empty());
  // On the background it ends silently.
  doc->ActiveLayer = doc->ImageLayer(0);
  Palette().Replicate1->trigger();
  EXPECT_EQ(doc->ImageLayerCount(), 2);
  EXPECT_TRUE(prompts.Records.empty());
  doc->ActiveLayer = doc->ImageLayer(1);
  Palette().MakeRegionaBrush1->trigger();
  ASSERT_EQ(doc->ImageLayerCount(), 3);
  EXPECT_EQ(doc->ImageLayer(2)->Bitmap()->GetPixel(3, 3), Pixel(1, 3, 3));
  Palette().Crop2->trigger();
  EXPECT_EQ(doc->ImageLayer(2)->Bitmap()->GetPixel(3, 3) >> 24, 0u);
  ASSERT_NE(doc->FloatingLayer, nullptr);
}

TEST_F(PaletteCommands, AddDeleteAndMergeAllFollowFramesMode) {
  TChildForm* doc = NewDocument(12, 9, 2, true);
  ASSERT_NE(doc, nullptr);
  Palette().SpeedButton3->click();
  EXPECT_EQ(doc->ImageLayerCount(), 3);
  // The main window offers its merge-animations dialog; without one, Merge all has nothing to do
  // on frames.
  EXPECT_TRUE(Palette().spSkinSpeedButton4->isEnabled());
  form->MergeAnimationsDialog = nullptr;
  Palette().RefreshLayerList();
  EXPECT_FALSE(Palette().spSkinSpeedButton4->isEnabled());
  int32_t merges = 0;
  form->MergeAnimationsDialog = [&](TChildForm& d, int32_t w, int32_t h) {
    ++merges;
    EXPECT_EQ(&d, doc);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 9);
  };
  Palette().RefreshLayerList();
  EXPECT_TRUE(Palette().spSkinSpeedButton4->isEnabled());
  Palette().spSkinSpeedButton4->click();
  EXPECT_EQ(merges, 1);
  EXPECT_EQ(doc->ImageLayerCount(), 3);

  TChildForm* layered = NewDocument(12, 9, 3);
  ASSERT_NE(layered, nullptr);
  Palette().spSkinSpeedButton4->click();
  EXPECT_EQ(merges, 1);
  EXPECT_EQ(layered->ImageLayerCount(), 1);
  Palette().SpeedButton3->click();
  EXPECT_EQ(layered->ImageLayerCount(), 2);
  prompts.Answers = {mrYes};
  Palette().SpeedButton4->click();
  EXPECT_EQ(layered->ImageLayerCount(), 1);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Text, "Are you sure that you wish to Delete Layer 1?");
}

// The intensity edit takes 0 to 100: a value past either end stops there, and the layer's
// opacity with it.
TEST_F(PaletteCommands, IntensityStopsAtZeroAndAHundred) {
  TChildForm* doc = NewDocument(10, 10, 2);
  ASSERT_NE(doc, nullptr);
  struct Case {
    int asked, shown, opacity;
  };
  for (const Case c : {Case{150, 100, 255}, Case{101, 100, 255}, Case{-4, 0, 1}}) {
    Palette().spSkinTrackEdit1->setValue(50);
    Palette().spSkinTrackEdit1->setValue(c.asked);
    EXPECT_EQ(Palette().spSkinTrackEdit1->value(), c.shown) << c.asked;
    EXPECT_EQ(doc->ActiveLayer->Opacity(), c.opacity) << c.asked;
  }
}

}  // namespace
}  // namespace brm
