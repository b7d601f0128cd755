// Picture > "Separate Color Channels" and "Combine Color Channels" through the real main window:
// the channel documents of each split, their pixels, captions, layers and codes, the combine
// dialog, a combination giving the picture back, and documents of differing sizes refused.
#include <QAction>
#include <QComboBox>
#include <QLabel>

#include "document/layer_commands.h"
#include "effects/channels/combine_form.h"
#include "mainwindow/layered_document_fixture.h"

namespace brm {
namespace {

// The tests count the open documents, trigger a menu item and find the new documents from the
// former count onward, so `docs[before + i]` is the document of channel i. This depends on
// `Documents` listing windows in the order they were created.
struct ChannelCommands : test::LayeredDocuments {
  // Fires the action by its object name, as a click on the menu item would. The assertion leaves
  // only this helper, so after a missing name the calling test records the failure and still runs
  // on.
  void Trigger(const char* name) {
    QAction* a = form->findChild<QAction*>(name);
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
  }
  // `subWindowList` gives creation order by default, which keeps new documents at the end; a
  // subwindow of another type is skipped by the cast.
  std::vector<TChildForm*> Documents() const {
    std::vector<TChildForm*> out;
    for (QMdiSubWindow* w : form->MDIClient->subWindowList())
      if (auto* d = dynamic_cast<TChildForm*>(w)) out.push_back(d);
    return out;
  }
  // A one-layer 3 x 1 document of yellow, orange and a dark grey.
  TChildForm* ThreeColours() {
    TChildForm* doc = NewDocument(3, 1, 1);
    // A fatal assertion can't be used in a function that returns a value, so null goes back to the
    // caller, which asserts on it.
    if (!doc) return nullptr;
    TBitmap32& b = *doc->ImageLayer(0)->Bitmap();
    b.SetPixel(0, 0, 0xFFFFFF00u);
    b.SetPixel(1, 0, 0xFFFF8000u);
    b.SetPixel(2, 0, 0xFF333333u);
    return doc;
  }
};

// Reads row 0 of the bottom layer without its alpha, so expected values can be written as plain
// RGB.
uint32_t ChannelRgb(const TChildForm& doc, int32_t x) {
  return doc.ImageLayer(0)->Bitmap()->GetPixel(x, 0) & 0x00FFFFFFu;
}

TEST_F(ChannelCommands, RgbInColourAndInGreyGiveOneDocumentPerChannel) {
  struct Case {
    const char* item;
    uint32_t yellow[3];
  };
  // Yellow is red 255, green 255, blue 0. The colour split leaves each level in its own byte
  // (0xFF0000, 0x00FF00, 0), while the grey split repeats it in all three, so red and green both
  // turn white.
  for (const Case c :
       {Case{"RGB1", {0xFF0000u, 0x00FF00u, 0x000000u}}, Case{"RGBblackwhite1", {0xFFFFFFu, 0xFFFFFFu, 0x000000u}}}) {
    SCOPED_TRACE(c.item);
    TChildForm* source = ThreeColours();
    ASSERT_NE(source, nullptr);
    source->Modified = false;
    const std::string caption = source->windowTitle().toStdString();
    // Counted anew on each pass, because nothing in the loop closes the documents of the pass
    // before.
    const size_t before = Documents().size();
    Trigger(c.item);
    const std::vector<TChildForm*> docs = Documents();
    ASSERT_EQ(docs.size(), before + 3);
    const char* names[] = {"Red", "Green", "Blue"};
    for (size_t i = 0; i < 3; ++i) {
      const TChildForm& d = *docs[before + i];
      EXPECT_EQ(d.windowTitle().toStdString(), caption + " (" + names[i] + ")");
      ASSERT_EQ(d.ImageLayerCount(), 1);
      EXPECT_EQ(LayerDisplayName(d.ImageLayer(0)->Name), names[i]);
      EXPECT_EQ(ChannelRgb(d, 0), c.yellow[i]) << names[i];
      EXPECT_EQ(d.ImageLayer(0)->Bitmap()->GetPixel(0, 0) >> 24, 255u);
      EXPECT_FALSE(d.Modified);
      EXPECT_EQ(d.ColorLabelTag, 4);
    }
    EXPECT_FALSE(source->Modified);
    EXPECT_EQ(source->ImageLayer(0)->Bitmap()->GetPixel(0, 0), 0xFFFFFF00u);
  }
}

TEST_F(ChannelCommands, CmykGivesTheGreyLevelsAndTheSourcesCode) {
  TChildForm* source = ThreeColours();
  ASSERT_NE(source, nullptr);
  source->SetColorDepthCode(0);  // a two-colour document's code goes with its channels
  const size_t before = Documents().size();
  Trigger("CMYK1");
  const std::vector<TChildForm*> docs = Documents();
  ASSERT_EQ(docs.size(), before + 4);
  // Black is 255 less the largest channel, and the other inks are what remains. Orange (255, 128,
  // 0) has black 0, so cyan 0, magenta 255 - 128 = 127 and yellow 255. Grey 51 is black alone: 255
  // - 51 = 204.
  const uint32_t orange[4] = {0, 127, 255, 0}, grey[4] = {0, 0, 0, 204};
  for (size_t i = 0; i < 4; ++i) {
    const TChildForm& d = *docs[before + i];
    // Multiplying by 0x010101 repeats a level in all three bytes: 127 becomes 0x7F7F7F.
    EXPECT_EQ(ChannelRgb(d, 1), orange[i] * 0x010101u) << i;
    EXPECT_EQ(ChannelRgb(d, 2), grey[i] * 0x010101u) << i;
    EXPECT_EQ(d.ColorLabelTag, 0);
    EXPECT_EQ(d.ColorLabel->text().toStdString(), "2 Colors");
  }
}

TEST_F(ChannelCommands, TheSplitReadsTheComposedPictureOfAllLayers) {
  TChildForm* source = NewDocument(6, 4, 3);
  ASSERT_NE(source, nullptr);
  // The composed picture is put into a bitmap of the test's own before the split runs, so the
  // comparison doesn't depend on what the command does to the source's drawing.
  source->FlattenLayers(false);
  TBitmap32 shown;
  shown.Assign(source->DrawBitmap());
  const size_t before = Documents().size();
  Trigger("RGB1");
  const std::vector<TChildForm*> docs = Documents();
  ASSERT_EQ(docs.size(), before + 3);
  EXPECT_EQ(docs[before]->ImageLayerCount(), 1);
  // The first new document is the red one: each pixel must be the red byte of the composed picture
  // with full alpha, not that of any single layer.
  for (int32_t x = 0; x < 6; ++x)
    EXPECT_EQ(docs[before]->ImageLayer(0)->Bitmap()->GetPixel(x, 1), 0xFF000000u | (shown.GetPixel(x, 1) & 0xFF0000u));
}

// Combining the split documents gives the picture back exactly, as a new modified document.
TEST_F(ChannelCommands, CombiningTheSplitGivesThePictureBack) {
  struct Case {
    const char* split;
    const char* combine;
    std::vector<const char*> suffixes;
    // Left empty where the captions are not checked again; the loop over the labels then does
    // nothing.
    std::vector<const char*> labels;
  };
  for (const Case& c :
       {Case{"RGB1",
             "RGB2",
             {"(Red)", "(Green)", "(Blue)"},
             {"Image to use for the Red color channel:", "Image to use for the Green color channel:",
              "Image to use for the Blue color channel:"}},
        Case{"RGBblackwhite1", "RGB2", {"(Red)", "(Green)", "(Blue)"}, {}},
        Case{"CMYK1",
             "CMYK2",
             {"(Cyan)", "(Magenta)", "(Yellow)", "(Black)"},
             {"Image to use for the Cyan color channel:", "Image to use for the Magenta color channel:",
              "Image to use for the Yellow color channel:", "Image to use for the Black color channel:"}}}) {
    SCOPED_TRACE(c.split);
    TChildForm* source = NewDocument(9, 7, 1);
    ASSERT_NE(source, nullptr);
    const std::string caption = source->windowTitle().toStdString();
    TBitmap32 picture;
    picture.Assign(source->ImageLayer(0)->Bitmap());
    Trigger(c.split);
    // Filled in by the dialog callback and checked after the command has returned, when the dialog
    // may be gone.
    size_t listed = 0;
    bool fourthShown = false;
    std::vector<std::string> labels;
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TCombineForm*>(&d);
      // Any other dialog is answered with 2, the cancel result; 1 stands for OK.
      if (!f) return 2;
      EXPECT_EQ(f->windowTitle().toStdString(), "Combine Color Channels");
      listed = size_t(f->ComboBox3->count());
      fourthShown = !f->ComboBox4->isHidden();
      labels = {f->Label1->text().toStdString(), f->Label2->text().toStdString(), f->Label3->text().toStdString(),
                f->Label4->text().toStdString()};
      // Channel order, not the order of the names: the first channel is chosen in `ComboBox3`,
      // then come 1, 2 and 4. With three suffixes the loop never touches `ComboBox4`.
      QComboBox* lists[] = {f->ComboBox3, f->ComboBox1, f->ComboBox2, f->ComboBox4};
      for (size_t i = 0; i < c.suffixes.size(); ++i)
        lists[i]->setCurrentIndex(lists[i]->findText(QString::fromStdString(caption + " " + c.suffixes[i])));
      return 1;
    };
    // Taken after the split, so it includes the source and its channel documents; the dialog must
    // list exactly this many.
    const size_t before = Documents().size();
    Trigger(c.combine);
    // The callback holds references to variables of this pass, so it must be removed before they
    // go out of scope.
    form->RunModal = nullptr;
    EXPECT_EQ(listed, before);
    EXPECT_EQ(fourthShown, c.suffixes.size() == 4);
    for (size_t i = 0; i < c.labels.size(); ++i) EXPECT_EQ(labels[i], c.labels[i]);
    const std::vector<TChildForm*> docs = Documents();
    ASSERT_EQ(docs.size(), before + 1);
    const TChildForm& combined = *docs.back();
    // The caption is the source's own, without the channel suffix and with two spaces before the
    // bracket; it says RGB after a CMYK combination too.
    EXPECT_EQ(combined.windowTitle().toStdString(), caption + "  (Combined RGB)");
    ASSERT_EQ(combined.ImageLayerCount(), 1);
    EXPECT_EQ(LayerDisplayName(combined.ImageLayer(0)->Name), "Combined RGB");
    EXPECT_TRUE(combined.Modified);
    const TBitmap32& back = *combined.ImageLayer(0)->Bitmap();
    ASSERT_EQ(back.Width(), 9);
    // Every pixel must match exactly, alpha included, with no tolerance for rounding on the way
    // through the channels.
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 9; ++x) ASSERT_EQ(back.GetPixel(x, y), picture.GetPixel(x, y)) << x << "," << y;
  }
}

TEST_F(ChannelCommands, DocumentsOfDifferingSizesAreRefused) {
  // The two heights are equal and only the widths differ, so a comparison of heights alone would
  // not refuse this pair.
  ASSERT_NE(NewDocument(8, 8, 1), nullptr);
  ASSERT_NE(NewDocument(4, 8, 1), nullptr);
  form->RunModal = [&](QDialog& d) {
    auto* f = dynamic_cast<TCombineForm*>(&d);
    if (!f) return 2;
    f->ComboBox1->setCurrentIndex(1);  // the first list chose the newest, 4 x 8
    return 1;
  };
  const size_t before = Documents().size();
  Trigger("RGB2");
  EXPECT_EQ(Documents().size(), before);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Combine Color Channels");
  EXPECT_EQ(prompts.Records[0].Text, "All images used must be open and of the same size.");

  // Cancel makes nothing and says nothing.
  form->RunModal = [](QDialog&) { return 2; };
  // The records are not cleared after the refusal above, so a count still at 1 shows that
  // cancelling added no message.
  Trigger("HSV1");
  EXPECT_EQ(Documents().size(), before);
  EXPECT_EQ(prompts.Records.size(), 1u);
}

}  // namespace
}  // namespace brm
