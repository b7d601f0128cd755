// The layers palette's Mask panel and its Composite merge panel through the real main window:
// keeping and restoring the mask, clearing it, loading a picture into it, saving it; merging the
// objects over the kept base picture, the blend weight, the preview and the merge image file.
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "codecs/format_table.h"
#include "document/document_saving.h"
#include "document/painting_host.h"
#include "files/image_pack.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "raster/paint_context.h"
#include "shared/dialogs/size_dialogs.h"

namespace brm {
namespace {

struct MaskMergePanels : test::LayeredDocuments {
  // A document of w x h with two layers, the upper one active, in the Mask mode.
  TChildForm* MaskDocument(int32_t w, int32_t h) {
    TChildForm* doc = NewDocument(w, h, 2);
    if (!doc) return nullptr;
    doc->ActiveLayer = doc->ImageLayer(1);
    Palette().spSkinSpeedButton6->click();
    return doc->TabIndex() == tabMask && doc->MaskBitmap ? doc : nullptr;
  }
  // Every pixel of the mask from f(x, y).
  template <class F>
  static void PaintMask(TChildForm& doc, F&& f) {
    TBitmap32& m = *doc.MaskBitmap;
    for (int32_t y = 0; y < m.Height(); ++y)
      for (int32_t x = 0; x < m.Width(); ++x) m.SetPixel(x, y, f(x, y));
  }
  static std::vector<TColor32> PixelsOf(const TBitmap32& b) {
    return std::vector<TColor32>(b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()));
  }
  static TColor32 PicturePixel(int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 9 & 255) << 16 | uint32_t(y * 13 & 255) << 8 | uint32_t((x + y) * 5 & 255);
  }
  // A PNG file of w x h pixels from PicturePixel (or one colour when given).
  std::string WritePicture(const std::string& name, int32_t w, int32_t h, TColor32 solid = 0) const {
    TRawImage raw;
    raw.Width = w;
    raw.Height = h;
    raw.Pixels.resize(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        raw.Pixels[size_t(y) * size_t(w) + size_t(x)] = solid ? solid : PicturePixel(x, y);
    const std::string path = env / name;
    WriteImageFile(path, raw, TImagePackParams{});
    return path;
  }
  // The picture dialog answers with one file and records what it was asked.
  void AnswerPictureDialog(const std::string& path) {
    form->OpenPictureDialog = [this, path](TOpenRequest& request) {
      asked.push_back(request);
      request.Files = {path};
      return true;
    };
  }
  TDocumentSettings& Settings() const { return form->DocumentHost()->Settings(); }
  std::vector<TOpenRequest> asked;
};

// ---------------------------------------------------------------- the Mask panel

// The Mask panel's buttons stand in a row where a person finds them, each with its hint.
TEST_F(MaskMergePanels, TheMaskPanelButtonsStandInARowWithTheirHints) {
  TLayersForm& p = Palette();
  struct Case {
    QWidget* Control;
    QRect Geometry;
    const char* Hint;
  };
  const Case cases[] = {
      {p.SpeedButton21, {1, 1, 24, 25}, "Save Transparent Mask"},
      {p.spSkinSpeedButton5, {25, 1, 24, 25}, "Restore Transparent Mask"},
      {p.SpeedButton32, {54, 1, 24, 24}, "Preview the merging of the Image and Mask layers"},
      {p.SpeedButton39, {80, 1, 24, 24}, "Clear Mask"},
      {p.Bevel12, {106, 1, 5, 24}, ""},
      {p.SpeedButton37, {116, 1, 24, 24}, "Save Mask to Image"},
      {p.SpeedButton36, {141, 1, 24, 24}, "Load Mask from Image"},
      {p.SpeedButton35, {166, 1, 24, 24}, "Specifies how to apply the image to the mask"},
      {p.Edit5, {9, 33, 190, 20}, ""},
      {p.SpeedButton34, {199, 32, 24, 24}, "Select an image file to use in the mask"},
      {p.SpeedButton33, {173, 41, 24, 24}, "Merge the Image and Mask layers together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Hint);
    ASSERT_NE(c.Control, nullptr);
    EXPECT_EQ(c.Control->parentWidget(), p.Maskpanel);
    EXPECT_EQ(c.Control->geometry(), c.Geometry);
    EXPECT_EQ(c.Control->toolTip().toStdString(), c.Hint);
  }
  // The label naming the active layer stands under the row, 210 pixels wide.
  ASSERT_NE(p.Label2, nullptr);
  EXPECT_EQ(p.Label2->parentWidget(), p.Maskpanel);
  EXPECT_EQ(p.Label2->pos(), QPoint(16, 52));
  EXPECT_EQ(p.Label2->width(), 210);
}

TEST_F(MaskMergePanels, AMaskKeptOnOneDocumentIsRestoredOnAnotherAtItsSize) {
  TChildForm* a = MaskDocument(30, 20);
  ASSERT_NE(a, nullptr);
  PaintMask(*a, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 8) << 8 | uint32_t(y * 12); });
  const std::vector<TColor32> kept = PixelsOf(*a->MaskBitmap);
  Palette().SpeedButton21->click();
  // The holder is a copy: later changes of A's mask do not reach it.
  a->MaskBitmap->Clear(0xFF123456u);

  TChildForm* b = MaskDocument(12, 10);
  ASSERT_NE(b, nullptr);
  Palette().spSkinSpeedButton5->click();
  EXPECT_EQ(b->MaskBitmap->Width(), 30);
  EXPECT_EQ(b->MaskBitmap->Height(), 20);
  EXPECT_EQ(PixelsOf(*b->MaskBitmap), kept);
}

TEST_F(MaskMergePanels, RestoreWithAnEmptyHolderLeavesTheMask) {
  TChildForm* doc = MaskDocument(9, 7);
  ASSERT_NE(doc, nullptr);
  PaintMask(*doc, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x + 16 * y); });
  const std::vector<TColor32> before = PixelsOf(*doc->MaskBitmap);
  ASSERT_TRUE(Palette().Maskholder.Empty());
  Palette().spSkinSpeedButton5->click();
  EXPECT_EQ(PixelsOf(*doc->MaskBitmap), before);
  EXPECT_EQ(doc->MaskBitmap->Width(), 9);
}

TEST_F(MaskMergePanels, ClearMaskKeepsTheSizeAllOpaqueBlack) {
  TChildForm* doc = MaskDocument(11, 6);
  ASSERT_NE(doc, nullptr);
  PaintMask(*doc, [](int32_t x, int32_t y) { return uint32_t(x * 20) << 24 | uint32_t(y * 30) << 8 | 7u; });
  Palette().SpeedButton39->click();
  ASSERT_EQ(doc->MaskBitmap->Width(), 11);
  ASSERT_EQ(doc->MaskBitmap->Height(), 6);
  EXPECT_EQ(PixelsOf(*doc->MaskBitmap), std::vector<TColor32>(66, 0xFF000000u));
}

TEST_F(MaskMergePanels, MaskPreviewShowsTheBackgroundUnderTheMaskAtHalfAlpha) {
  TChildForm* doc = MaskDocument(6, 5);
  ASSERT_NE(doc, nullptr);
  doc->ImageLayer(0)->Bitmap()->Clear(0xFF204060u);
  doc->MaskBitmap->Clear(0xFFA0C0E0u);
  auto paintedPixel = [&] {
    TBitmap32 buffer;
    buffer.SetSize(6, 5);
    buffer.Clear(0xFF000000u);
    doc->ImgView321PaintStage(&buffer, 4);
    return buffer.GetPixel(2, 2);
  };
  EXPECT_EQ(paintedPixel(), 0xFFA0C0E0u);
  Palette().SpeedButton32->click();
  ASSERT_TRUE(Palette().SpeedButton32->isChecked());
  const TColor32 merged = paintedPixel();
  EXPECT_NEAR(int(merged >> 16 & 255), (0x20 * 127 + 0xA0 * 128) / 255, 1);
  EXPECT_NEAR(int(merged & 255), (0x60 * 127 + 0xE0 * 128) / 255, 1);
  Palette().SpeedButton32->click();
  EXPECT_EQ(paintedPixel(), 0xFFA0C0E0u);
}

TEST_F(MaskMergePanels, LoadPlacesThePictureByTheImageAttributes) {
  struct Case {
    const char* what;
    int32_t placement, pw, ph, startX, startY;
    // Where the picture's (0, 0) lands and whether it repeats.
    int32_t atX, atY;
    bool tiled;
  };
  // The view is 20 x 15.
  const Case cases[] = {
      {"tiled, smaller", 0, 8, 6, 0, 0, 0, 0, true},
      {"tiled, larger: one copy at (0, 0)", 0, 40, 30, 0, 0, 0, 0, true},
      {"centred", 2, 6, 4, 0, 0, 20 / 2 - 6 / 2, 15 / 2 - 4 / 2, false},
      {"start point", 3, 5, 5, 13, 9, 13, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TChildForm* doc = MaskDocument(20, 15);
    ASSERT_NE(doc, nullptr);
    doc->MaskBitmap->Clear(0xFF000000u);
    Settings().MergePlacement = c.placement;
    Settings().MergeStartX = c.startX;
    Settings().MergeStartY = c.startY;
    Settings().MergeTint = Settings().MergeEmboss = false;
    const std::string path = WritePicture("p.png", c.pw, c.ph);
    AnswerPictureDialog(path);
    Palette().SpeedButton36->click();
    const TBitmap32& m = *doc->MaskBitmap;
    ASSERT_EQ(m.Width(), 20);
    ASSERT_EQ(m.Height(), 15);
    for (int32_t y = 0; y < 15; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        const int32_t px = x - c.atX, py = y - c.atY;
        TColor32 expected = 0xFF000000u;
        if (c.tiled)
          expected = PicturePixel(px % c.pw, py % c.ph);
        else if (px >= 0 && py >= 0 && px < c.pw && py < c.ph)
          expected = PicturePixel(px, py);
        ASSERT_EQ(m.GetPixel(x, y), expected) << x << "," << y;
      }
    delete doc;
  }
  // The picture dialog was asked the Mask panel's question, and the image folder follows it.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().Title, "Select an Image");
  EXPECT_EQ(asked.back().Filter, FileFilter(TFileFilter::MaskImageDialog));
  EXPECT_EQ(form->TMainSettings::ImageDir,
            QFileInfo(QString::fromStdString(env / "p.png")).absolutePath().toStdString());
}

TEST_F(MaskMergePanels, ALoadKeepsThePreviousMaskSoThatRestoreUndoesIt) {
  TChildForm* doc = MaskDocument(16, 12);
  ASSERT_NE(doc, nullptr);
  PaintMask(*doc, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 15) << 16 | uint32_t(y); });
  const std::vector<TColor32> before = PixelsOf(*doc->MaskBitmap);
  Settings().MergePlacement = 1;
  AnswerPictureDialog(WritePicture("s.png", 4, 4));
  Palette().SpeedButton36->click();
  ASSERT_NE(PixelsOf(*doc->MaskBitmap), before);
  EXPECT_EQ(PixelsOf(Palette().Maskholder), before);
  Palette().spSkinSpeedButton5->click();
  EXPECT_EQ(PixelsOf(*doc->MaskBitmap), before);
}

TEST_F(MaskMergePanels, AFileThatCannotBeReadIsReportedAndChangesNothing) {
  TChildForm* doc = MaskDocument(10, 8);
  ASSERT_NE(doc, nullptr);
  PaintMask(*doc, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 3 + y); });
  const std::vector<TColor32> before = PixelsOf(*doc->MaskBitmap);
  const std::string broken = env / "broken.png";
  std::ofstream(broken, std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture at all";
  const std::string missing = env / "missing.png";
  for (const std::string& name : {broken, missing}) {
    SCOPED_TRACE(name);
    prompts.Records.clear();
    AnswerPictureDialog(name);
    Palette().SpeedButton36->click();
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Error");
    EXPECT_EQ(prompts.Records[0].Text, "Unable to open file " + name);
    EXPECT_EQ(PixelsOf(*doc->MaskBitmap), before);
    EXPECT_TRUE(Palette().Maskholder.Empty());
  }
}

TEST_F(MaskMergePanels, SaveMaskToImageWritesTheMask) {
  TChildForm* doc = MaskDocument(7, 5);
  ASSERT_NE(doc, nullptr);
  PaintMask(*doc, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 30) << 8 | uint32_t(y * 40); });
  const std::string path = env / "mask.png";
  form->SaveDialog = [&](TSaveRequest& request) {
    request.FileName = path;
    return true;
  };
  Palette().SpeedButton37->click();
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
  TRawImage raw;
  TImagePackParams params;
  ReadImageFile(path, raw, params);
  ASSERT_EQ(raw.Width, 7);
  ASSERT_EQ(raw.Height, 5);
  EXPECT_EQ(std::vector<TColor32>(raw.Pixels), PixelsOf(*doc->MaskBitmap));
}

TEST_F(MaskMergePanels, ImageAttributesTakeTheDialogsValues) {
  int32_t shown = 0;
  auto answer = [&shown](QDialog& d) {
    ++shown;
    if (auto* f = dynamic_cast<TmergeImageForm*>(&d)) {
      f->RadioButton4->setChecked(true);
      f->SpinEdit1->setValue(17);
      f->SpinEdit2->setValue(23);
      f->CheckBox2->setChecked(true);
    }
    return 1;
  };
  // Without a document the buttons do nothing.
  form->RunModal = answer;
  Palette().SpeedButton35->click();
  EXPECT_EQ(shown, 0);
  ASSERT_NE(NewDocument(8, 8, 1), nullptr);
  form->RunModal = answer;
  for (QToolButton* button : {Palette().SpeedButton35, Palette().SpeedButton18}) {
    Settings().MergePlacement = 0;
    Settings().MergeStartX = Settings().MergeStartY = 0;
    Settings().MergeTint = false;
    button->click();
    EXPECT_EQ(Settings().MergePlacement, 3);
    EXPECT_EQ(Settings().MergeStartX, 17);
    EXPECT_EQ(Settings().MergeStartY, 23);
    EXPECT_TRUE(Settings().MergeTint);
  }
}

// ---------------------------------------------------------------- the Merge panel

TEST(MergePanelWeight, TransparencyGivesTheBlendWeight) {
  struct Case {
    int32_t percent;
    uint32_t weight;
  };
  for (const Case c : {Case{100, 0}, Case{50, 128}, Case{1, 253}, Case{25, 192}, Case{99, 3}})
    EXPECT_EQ(TLayersForm::MergeBlendWeight(c.percent), c.weight) << c.percent;
}

struct CompositeMerge : MaskMergePanels {
  static constexpr TColor32 kBase = 0xFF204080u;
  static constexpr TColor32 kMergeColor = 0xFFE0C000u;
  // A document of 24 x 16 with a single layer of kBase and one rectangle object on the Objects
  // tab, in the Composite mode; an animation when `frames`.
  TChildForm* CompositeDocument(bool frames = false) {
    TChildForm* doc = NewDocument(24, 16, 1, frames);
    if (!doc) return nullptr;
    doc->ImageLayer(0)->Bitmap()->Clear(kBase);
    doc->ImgView321->Bitmap()->Clear(kBase);
    doc->SetTabIndex(tabObjects);
    object = doc->CreateObjectLayer(5, TRect{4, 4, 14, 12});
    if (!object) return nullptr;
    object->OwnTab = tabObjects;
    object->Color1 = object->Color2 = 0xFF00FF00u;
    doc->SetTabIndex(tabComposite);
    return doc->TabIndex() == tabComposite ? doc : nullptr;
  }
  static int32_t ObjectsOnTheObjectsTab(TChildForm& doc) {
    int32_t n = 0;
    TLayerCollection* view = doc.ImgView321->Layers();
    for (int32_t i = 1; i < view->Count(); ++i)
      if (auto* l = dynamic_cast<TBitmapLayer*>(view->Items(i)); l && l->OwnTab == tabObjects) ++n;
    return n;
  }
  static const TUndoNode* NewestState(TChildForm& doc) {
    const TUndoNode* n = doc.History.UndoList;
    while (n && n->Next) n = n->Next;
    return n;
  }
  // The merge image: one colour over the whole view.
  void UseMergeImage() {
    Settings().MergePlacement = 1;
    Settings().MergeTint = Settings().MergeEmboss = false;
    Palette().Command->setText(QString::fromStdString(WritePicture("merge.png", 3, 3, kMergeColor)));
  }
  static int Channel(TColor32 c, int shift) { return int(c >> shift & 255); }
  // base blended under the merge colour with master alpha w.
  static void ExpectBlend(TColor32 got, uint32_t w) {
    for (int shift : {16, 8, 0}) {
      const int expected = (Channel(kMergeColor, shift) * int(w) + Channel(kBase, shift) * (255 - int(w)) + 127) / 255;
      EXPECT_NEAR(Channel(got, shift), expected, 2) << "weight " << w << " shift " << shift;
    }
  }
  TBitmapLayer* object = nullptr;
};

TEST_F(CompositeMerge, TheMergeImageIsBlendedWithTheTransparencyWeight) {
  TChildForm* doc = CompositeDocument();
  ASSERT_NE(doc, nullptr);
  UseMergeImage();
  for (const int32_t percent : {100, 50, 1}) {
    SCOPED_TRACE(percent);
    Palette().SpinEdit4->setValue(percent);
    prompts.Answers = {mrNo};
    // Each merge starts from the base it stored, so it is put back to the plain picture first.
    doc->Painting->WorkImage().Clear(kBase);
    Palette().SpeedButton8->click();
    const TColor32 outside = doc->ImgView321->Bitmap()->GetPixel(20, 14);
    ExpectBlend(outside, TLayersForm::MergeBlendWeight(percent));
    // The merge keeps its result as the new base.
    EXPECT_EQ(doc->Painting->WorkImage().GetPixel(20, 14), outside);
  }
}

// The transparency is a whole percentage from 1 to 100; a value typed beyond either end is held
// at that end, so the blend weight never leaves 0..253.
TEST_F(CompositeMerge, TheTransparencyIsHeldBetweenOneAndAHundredPercent) {
  ASSERT_NE(CompositeDocument(), nullptr);
  QSpinBox* transparency = Palette().SpinEdit4;
  EXPECT_EQ(transparency->minimum(), 1);
  EXPECT_EQ(transparency->maximum(), 100);
  struct Case {
    int32_t typed, kept;
  };
  for (const Case c : {Case{-5, 1}, Case{0, 1}, Case{1, 1}, Case{100, 100}, Case{101, 100}, Case{250, 100}}) {
    transparency->setValue(c.typed);
    EXPECT_EQ(transparency->value(), c.kept) << c.typed;
  }
}

TEST_F(CompositeMerge, TheMergeAsksAndNoKeepsTheObjectsWhileYesDeletesThem) {
  for (const int answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer);
    TChildForm* doc = CompositeDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(ObjectsOnTheObjectsTab(*doc), 1);
    prompts.Records.clear();
    prompts.Answers = {answer};
    Palette().SpeedButton8->click();
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Merge layers");
    EXPECT_EQ(prompts.Records[0].Text, "Delete all objects after the layers have merged?");
    EXPECT_EQ(ObjectsOnTheObjectsTab(*doc), answer == mrNo ? 1 : 0);
    EXPECT_TRUE(doc->Modified);
    delete doc;
  }
}

TEST_F(CompositeMerge, InFramesModeTheMergeDrawsNoObjectsButBlendsAndRecordsAState) {
  TChildForm* doc = CompositeDocument(true);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->IsAnimation, 1);
  UseMergeImage();
  Palette().SpinEdit4->setValue(50);
  const TUndoNode* newest = NewestState(*doc);
  doc->Modified = false;
  prompts.Answers = {mrNo};
  Palette().SpeedButton8->click();
  EXPECT_NE(NewestState(*doc), newest);
  EXPECT_TRUE(doc->Modified);
  // Inside the object's rectangle the picture is the blend of the base alone.
  for (const TPoint p : {TPoint{8, 8}, TPoint{20, 14}}) ExpectBlend(doc->ImgView321->Bitmap()->GetPixel(p.X, p.Y), 128);
  EXPECT_EQ(ObjectsOnTheObjectsTab(*doc), 1);
}

TEST_F(CompositeMerge, MergeWithoutObjectsAsksNothingAndKeepsThePicture) {
  TChildForm* doc = CompositeDocument();
  ASSERT_NE(doc, nullptr);
  delete object;
  prompts.Records.clear();
  Palette().SpinEdit4->setValue(50);
  Palette().SpeedButton8->click();
  EXPECT_TRUE(prompts.Records.empty());
  // The initial "Merge Image File" names no file: the base blended over itself stays.
  EXPECT_EQ(doc->ImgView321->Bitmap()->GetPixel(3, 3), kBase);
}

TEST_F(CompositeMerge, ThePreviewDoesNotAccumulateAndLeavesTheDocumentAlone) {
  TChildForm* doc = CompositeDocument();
  ASSERT_NE(doc, nullptr);
  UseMergeImage();
  const TUndoNode* newest = NewestState(*doc);
  doc->Modified = false;
  Palette().SpinEdit4->setValue(50);
  Palette().SpeedButton24->click();
  ASSERT_TRUE(Palette().SpeedButton24->isChecked());
  ExpectBlend(doc->ImgView321->Bitmap()->GetPixel(20, 14), 128);
  // Changed twice: each change starts again from the base.
  Palette().SpinEdit4->setValue(25);
  Palette().SpinEdit4->setValue(50);
  ExpectBlend(doc->ImgView321->Bitmap()->GetPixel(20, 14), 128);
  EXPECT_EQ(doc->Painting->WorkImage().GetPixel(20, 14), kBase);
  EXPECT_EQ(NewestState(*doc), newest);
  EXPECT_FALSE(doc->Modified);
  EXPECT_EQ(ObjectsOnTheObjectsTab(*doc), 1);
  // The painting brush is not left with the merge image.
  TPaintContext* ctx = doc->PaintContext();
  ASSERT_TRUE(ctx && ctx->StrokeSource());
  EXPECT_NE(ctx->StrokeSource()->GetPixel(0, 0), kMergeColor);
  // Raised, the view is the base again.
  Palette().SpeedButton24->click();
  EXPECT_EQ(doc->ImgView321->Bitmap()->GetPixel(20, 14), kBase);
}

TEST_F(CompositeMerge, LeavingTheCompositeModeRaisesThePreviewAndRestoresTheView) {
  TChildForm* doc = CompositeDocument();
  ASSERT_NE(doc, nullptr);
  UseMergeImage();
  Palette().SpinEdit4->setValue(1);
  Palette().SpeedButton24->click();
  ASSERT_NE(doc->ImgView321->Bitmap()->GetPixel(20, 14), kBase);
  doc->SetTabIndex(tabImage);
  EXPECT_FALSE(Palette().SpeedButton24->isChecked());
  EXPECT_EQ(doc->ImgView321->Bitmap()->GetPixel(20, 14), kBase);
}

TEST_F(CompositeMerge, ChoosingTheMergeImageShowsItsFullName) {
  ASSERT_NE(CompositeDocument(), nullptr);
  const std::string path = WritePicture("chosen.png", 2, 2);
  AnswerPictureDialog(path);
  Palette().SpeedButton11->click();
  EXPECT_EQ(Palette().Command->text().toStdString(), path);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Filter, FileFilter(TFileFilter::MergeImageDialog));
  // Cancelled, the name stays.
  form->OpenPictureDialog = [](TOpenRequest&) { return false; };
  Palette().SpeedButton11->click();
  EXPECT_EQ(Palette().Command->text().toStdString(), path);
}

// Needs the object renderer of the Objects panel: the object is part of the merged picture (and,
// answered No, still an object).
TEST_F(CompositeMerge, TheMergedPictureShowsTheObjectsOverTheBase) {
  TChildForm* doc = CompositeDocument();
  ASSERT_NE(doc, nullptr);
  Palette().SpinEdit4->setValue(100);
  prompts.Answers = {mrNo};
  Palette().SpeedButton8->click();
  EXPECT_NE(doc->ImgView321->Bitmap()->GetPixel(8, 8), kBase);
  EXPECT_EQ(doc->ImgView321->Bitmap()->GetPixel(20, 14), kBase);
  EXPECT_EQ(ObjectsOnTheObjectsTab(*doc), 1);
  // The active layer itself is not changed by the composite merge.
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(8, 8), kBase);
}

// Saving keeps the mask only when there is one: without a document, or on a document that has no
// mask, the holder keeps what it held.
TEST_F(MaskMergePanels, SavingWithoutAMaskKeepsTheHolder) {
  Palette().SpeedButton21->click();
  EXPECT_TRUE(Palette().Maskholder.Empty());

  TChildForm* a = MaskDocument(6, 4);
  ASSERT_NE(a, nullptr);
  PaintMask(*a, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 60); });
  const std::vector<TColor32> kept = PixelsOf(*a->MaskBitmap);
  Palette().SpeedButton21->click();
  ASSERT_EQ(PixelsOf(Palette().Maskholder), kept);

  TChildForm* b = NewDocument(9, 5, 2);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->MaskBitmap, nullptr);
  Palette().SpeedButton21->click();
  EXPECT_EQ(Palette().Maskholder.Width(), 6);
  EXPECT_EQ(Palette().Maskholder.Height(), 4);
  EXPECT_EQ(PixelsOf(Palette().Maskholder), kept);
}

}  // namespace
}  // namespace brm
