// The size commands of the Picture menu through the main window: Enlarge Canvas, Resize, Resample
// and Magnify Canvas change every layer with one undo step, and leave the document as it is on a
// size of no pixels or one too large for memory.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

#include "commands/canvas_size.h"
#include "mainwindow/layered_document_fixture.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/size_dialogs.h"

namespace brm {
namespace {

struct SizeCommands : test::LayeredDocuments {
  // Runs a command whose size dialog `fill` answers with OK.
  void Run(const char* command, const std::function<void(TEnlargeForm&)>& fill) {
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TEnlargeForm*>(&d);
      EXPECT_NE(f, nullptr);
      if (f) fill(*f);
      return 1;
    };
    form->RunCommand(command);
    form->RunModal = nullptr;
  }
  static std::vector<std::vector<TColor32>> Shot(const TChildForm& doc) {
    std::vector<std::vector<TColor32>> s;
    for (int32_t i = 0; i < doc.ImageLayerCount(); ++i) {
      const TBitmap32* b = doc.ImageLayer(i)->Bitmap();
      s.emplace_back(b->Bits(), b->Bits() + int64_t(b->Width()) * b->Height());
      s.back().push_back(TColor32(b->Width()));
    }
    return s;
  }
};

TEST_F(SizeCommands, EnlargeCanvasCentredPlacesOrCropsEveryLayerAndOneUndoRestoresAll) {
  struct Case {
    int32_t w, h, x, y;
  };
  for (const Case c : {Case{120, 100, 10, 10}, Case{90, 70, -5, -5}}) {
    SCOPED_TRACE(c.w);
    TChildForm* doc = NewDocument(100, 80, 2);
    ASSERT_NE(doc, nullptr);
    const auto before = Shot(*doc);
    Run("EnlargeCanvas1", [&](TEnlargeForm& f) {
      EXPECT_FALSE(f.CheckBox1->isHidden());
      EXPECT_EQ(f.SpinEdit1->value(), 100);
      f.SpinEdit1->setValue(c.w);
      f.SpinEdit2->setValue(c.h);
      f.CheckBox1->setChecked(true);
    });
    for (int32_t i = 0; i < 2; ++i) {
      const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
      ASSERT_EQ(b->Width(), c.w);
      ASSERT_EQ(b->Height(), c.h);
      for (int32_t y = 0; y < c.h; y += 7)
        for (int32_t x = 0; x < c.w; x += 3) {
          const int32_t sx = x - c.x, sy = y - c.y;
          const bool inside = sx >= 0 && sy >= 0 && sx < 100 && sy < 80;
          ASSERT_EQ(b->GetPixel(x, y), inside ? Pixel(i, sx, sy) : 0x00FFFFFFu) << x << "," << y;
        }
    }
    EXPECT_EQ(doc->SizeLabel->text().toStdString(), std::to_string(c.w) + " x " + std::to_string(c.h));
    doc->Undo();
    EXPECT_EQ(Shot(*doc), before);
  }
}

TEST_F(SizeCommands, PercentagesScaleEveryLayerOnceFromTheWidthBox) {
  TChildForm* doc = NewDocument(30, 20, 3);
  ASSERT_NE(doc, nullptr);
  Run("EnlargeCanvas1", [](TEnlargeForm& f) {
    f.ComboBox2->setCurrentIndex(suPercent);
    f.SpinEdit1->setValue(200);
  });
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc->ImageLayer(i)->Bitmap()->Width(), 60) << i;
    EXPECT_EQ(doc->ImageLayer(i)->Bitmap()->Height(), 40) << i;
    EXPECT_EQ(doc->ImageLayer(i)->Bitmap()->GetPixel(0, 0), Pixel(i, 0, 0));
  }
}

TEST_F(SizeCommands, ResizeOfAnAnimationScalesEveryFrameAndOneUndoRestoresBoth) {
  TChildForm* doc = NewDocument(20, 10, 2, true);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  const auto before = Shot(*doc);
  Run("Resize1", [](TEnlargeForm& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), "Resize Image");
    EXPECT_TRUE(f.CheckBox1->isHidden());
    f.CheckBox2->setChecked(false);
    f.SpinEdit1->setValue(40);
    f.SpinEdit2->setValue(5);
  });
  for (int32_t i = 0; i < 2; ++i) {
    const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    ASSERT_EQ(b->Width(), 40);
    ASSERT_EQ(b->Height(), 5);
    // Nearest neighbour: every source column twice, every other source row.
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {39, 4}, {17, 3}})
      EXPECT_EQ(b->GetPixel(x, y), Pixel(i, x / 2, y * 2));
  }
  doc->Undo();
  EXPECT_EQ(Shot(*doc), before);
}

TEST_F(SizeCommands, ASizeOfNoPixelsLeavesTheDocumentAsItIs) {
  struct Case {
    const char* command;
    int32_t unit, w, h;
  };
  for (const Case c : {Case{"EnlargeCanvas1", suPixels, 0, 50}, Case{"Resize1", suPixels, 40, 0},
                       Case{"Resample1", suPercent, 0, 0}, Case{"Resize1", suCentimeters, 0, 0}}) {
    SCOPED_TRACE(c.command);
    TChildForm* doc = NewDocument(30, 20, 2);
    ASSERT_NE(doc, nullptr);
    const auto before = Shot(*doc);
    doc->Modified = false;
    Run(c.command, [&](TEnlargeForm& f) {
      f.ComboBox2->setCurrentIndex(c.unit);
      f.SpinEdit1->setValue(c.w);
      f.SpinEdit2->setValue(c.h);
      f.SpinFloatEdit1->setValue(0);
    });
    EXPECT_EQ(Shot(*doc), before);
    EXPECT_FALSE(doc->Modified);
  }
}

TEST_F(SizeCommands, LengthsConvertAtTwoPointFiveFourCentimetresAnInch) {
  TEnlargeForm f;
  f.ImageWidth = 300, f.ImageHeight = 200;
  f.DpiX = 100, f.DpiY = 50;
  f.ComboBox2->setCurrentIndex(suCentimeters);
  f.CheckBox2->setChecked(false);
  f.SpinFloatEdit1->setValue(2.54);
  f.SpinFloatEdit2->setValue(5.08);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(DialogTargetSize(f, w, h));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 100);
  f.ComboBox2->setCurrentIndex(suInches);
  f.SpinFloatEdit1->setValue(1.5);
  f.SpinFloatEdit2->setValue(3);
  ASSERT_TRUE(DialogTargetSize(f, w, h));
  EXPECT_EQ(w, 150);
  EXPECT_EQ(h, 150);
}

TEST_F(SizeCommands, EachResampleItemRunsTheKernelItsCaptionNames) {
  TEnlargeForm f;
  for (int32_t item = 0; item < f.ComboBox1->count(); ++item) {
    const std::string caption = f.ComboBox1->itemText(item).toStdString();
    const std::string kernel = ResampleKernelOfItem(item).Name;
    EXPECT_EQ(caption == "Spline" ? "B-Spline" : caption, kernel) << item;
  }
  EXPECT_EQ(ResampleKernelOfItem(2).Filter, &FilterBox);
  EXPECT_FLOAT_EQ(ResampleKernelOfItem(3).Support, 1.0f);
  // An index outside the seven items (an empty list gives -1) keeps to the nearer end.
  EXPECT_EQ(ResampleKernelOfItem(-1).Filter, ResampleKernelOfItem(0).Filter);
  EXPECT_EQ(ResampleKernelOfItem(7).Filter, ResampleKernelOfItem(6).Filter);
  EXPECT_EQ(ResampleKernelOfItem(1000).Filter, ResampleKernelOfItem(6).Filter);
}

TEST_F(SizeCommands, ResampleKeepsEachLayersAlphaAndOneUndoRestoresAll) {
  TChildForm* doc = NewDocument(40, 20, 2);
  ASSERT_NE(doc, nullptr);
  const auto before = Shot(*doc);
  Run("Resample1", [](TEnlargeForm& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), "Resample Image");
    EXPECT_FALSE(f.ComboBox1->isHidden());
    f.ComboBox1->setCurrentIndex(5);
    f.CheckBox2->setChecked(false);
    f.SpinEdit1->setValue(20);
    f.SpinEdit2->setValue(10);
  });
  for (int32_t i = 0; i < 2; ++i) {
    const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    ASSERT_EQ(b->Width(), 20);
    ASSERT_EQ(b->Height(), 10);
    const uint32_t alpha = i == 0 ? 255u : 129u;
    for (auto [x, y] : {std::pair{0, 0}, {10, 5}, {19, 9}}) EXPECT_NEAR(int(b->GetPixel(x, y) >> 24), int(alpha), 1);
    // A smooth ramp stays a ramp: green follows the rows (5 per source row, 10 per target row).
    EXPECT_NEAR(int((b->GetPixel(10, 6) >> 8) & 255) - int((b->GetPixel(10, 5) >> 8) & 255), 10, 2);
  }
  doc->Undo();
  EXPECT_EQ(Shot(*doc), before);
}

// Without layers over a background (a single picture, or animation frames) each layer's alpha is
// looked at whole: an opaque picture stays opaque, a picture with a transparent part keeps it
// transparent, and a half-transparent frame keeps its alpha.
TEST_F(SizeCommands, ResampleOfASinglePictureOrFramesKeepsWhatIsOpaqueAndWhatIsTransparent) {
  struct Case {
    const char* name;
    int32_t layers;
    bool frames;
    bool clearLeftHalf;  // of layer 0
  };
  for (const Case c : {Case{"opaque picture", 1, false, false}, Case{"picture with a clear half", 1, false, true},
                       Case{"two frames", 2, true, false}}) {
    SCOPED_TRACE(c.name);
    TChildForm* doc = NewDocument(40, 20, c.layers, c.frames);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->ImageLayerCount(), c.layers);
    if (c.clearLeftHalf) {
      TBitmap32& b = *doc->ImageLayer(0)->Bitmap();
      for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) b.SetPixel(x, y, b.GetPixel(x, y) & 0xFFFFFFu);
    }
    Run("Resample1", [](TEnlargeForm& f) {
      f.ComboBox1->setCurrentIndex(2);  // Box
      f.CheckBox2->setChecked(false);
      f.ComboBox2->setCurrentIndex(suPixels);
      f.SpinEdit1->setValue(20);
      f.SpinEdit2->setValue(10);
    });
    for (int32_t i = 0; i < c.layers; ++i) {
      const TBitmap32& b = *doc->ImageLayer(i)->Bitmap();
      ASSERT_EQ(b.Width(), 20);
      ASSERT_EQ(b.Height(), 10);
      for (auto [x, y] : {std::pair{0, 0}, {7, 4}, {12, 5}, {19, 9}}) {
        const int want = c.clearLeftHalf && x < 10 ? 0 : int(Pixel(i, 0, 0) >> 24);
        EXPECT_NEAR(int(b.GetPixel(x, y) >> 24), want, 1) << "layer " << i << " at " << x << "," << y;
      }
    }
  }
}

// A picture one pixel wide or one pixel high is a picture like any other: resampling it spreads
// its one column (or row) over the new size, on every layer, and brings in no paper.
TEST_F(SizeCommands, ResampleSpreadsAPictureOnePixelWideOrHighOverTheNewSize) {
  struct Case {
    int32_t w, h, W, H;
  };
  for (const Case c : {Case{1, 4, 3, 4}, Case{4, 1, 4, 3}, Case{1, 1, 2, 3}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " to " << c.W << " x " << c.H);
    TChildForm* doc = NewDocument(c.w, c.h, 2);
    ASSERT_NE(doc, nullptr);
    Run("Resample1", [&](TEnlargeForm& f) {
      f.ComboBox1->setCurrentIndex(2);  // Box: every new pixel takes the one source pixel under it
      f.CheckBox2->setChecked(false);
      f.ComboBox2->setCurrentIndex(suPixels);
      f.SpinEdit1->setValue(c.W);
      f.SpinEdit2->setValue(c.H);
    });
    for (int32_t i = 0; i < 2; ++i) {
      const TBitmap32& b = *doc->ImageLayer(i)->Bitmap();
      ASSERT_EQ(b.Width(), c.W);
      ASSERT_EQ(b.Height(), c.H);
      for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
          const TColor32 want = Pixel(i, c.w == 1 ? 0 : x, c.h == 1 ? 0 : y);
          EXPECT_EQ(b.GetPixel(x, y) & 0xFFFFFFu, want & 0xFFFFFFu) << "layer " << i << " at " << x << "," << y;
          EXPECT_NEAR(int(b.GetPixel(x, y) >> 24), int(want >> 24), 1) << "layer " << i << " at " << x << "," << y;
        }
    }
  }
}

// The sharpen kernel (0,-1,-2,-1,0 / 0,-2,16,-2,0 / 0,-1,-2,-1,0) over 4: its weights add up to 4,
// so flat parts keep their colour, and across a step of columns the dark side drops to
// 8 dark - 4 light and the light side rises to 8 light - 4 dark (both over 4). Only layer 0.
TEST_F(SizeCommands, ResampleSharpenKeepsFlatPartsAndSteepensAnEdgeOfTheBackgroundOnly) {
  TChildForm* doc = NewDocument(12, 8, 2);
  ASSERT_NE(doc, nullptr);
  constexpr TColor32 kDark = 0xFF283C50u, kLight = 0xFF5078A0u;  // (40, 60, 80) and (80, 120, 160)
  TBitmap32& bottom = *doc->ImageLayer(0)->Bitmap();
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 12; ++x) bottom.SetPixel(x, y, x < 6 ? kDark : kLight);
  TBitmap32& upper = *doc->ImageLayer(1)->Bitmap();
  upper.Clear(0xFF102030u);  // opaque and flat: resampling and sharpening it would keep it anyway
  for (int32_t y = 0; y < 8; ++y) upper.SetPixel(5, y, 0xFFC0C0C0u);
  Run("Resample1", [](TEnlargeForm& f) {
    EXPECT_FALSE(f.spSkinCheckRadioBox1->isHidden());
    f.ComboBox1->setCurrentIndex(2);  // Box: at the same size every pixel is copied as it is
    f.CheckBox2->setChecked(false);
    f.SpinEdit1->setValue(12);
    f.SpinEdit2->setValue(8);
    f.spSkinCheckRadioBox1->setChecked(true);
  });
  ASSERT_EQ(bottom.Width(), 12);
  ASSERT_EQ(bottom.Height(), 8);
  struct Case {
    int32_t x;
    TColor32 rgb;
  };
  for (const int32_t y : {0, 3, 7})
    for (const Case c : {Case{0, 0x283C50u}, Case{4, 0x283C50u}, Case{5, 0x000000u}, Case{6, 0x78B4F0u},
                         Case{7, 0x5078A0u}, Case{11, 0x5078A0u}})
      EXPECT_EQ(bottom.GetPixel(c.x, y) & 0xFFFFFFu, c.rgb) << c.x << "," << y;
  // Layer 1 is not sharpened: its light column keeps its dark neighbours as they were.
  for (const int32_t x : {4, 5, 6}) EXPECT_EQ(upper.GetPixel(x, 4) & 0xFFFFFFu, x == 5 ? 0xC0C0C0u : 0x102030u) << x;
}

TEST_F(SizeCommands, MagnifyByThreeGivesOnePixelMoreThanThreeTimesAndDrawsTheGrid) {
  for (const bool grid : {false, true}) {
    SCOPED_TRACE(grid);
    TChildForm* doc = NewDocument(10, 10, 2);
    ASSERT_NE(doc, nullptr);
    const auto before = Shot(*doc);
    Run("MagnifyCanvas1", [&](TEnlargeForm& f) {
      EXPECT_FALSE(f.Panel3->isHidden());
      EXPECT_TRUE(f.ComboBox2->isHidden());
      EXPECT_EQ(f.SpinEdit3->value(), 3);
      f.CheckBox3->setChecked(grid);
      f.Patterns->SetColor(0x0000FF);  // red
    });
    for (int32_t i = 0; i < 2; ++i) {
      const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
      ASSERT_EQ(b->Width(), 31);
      ASSERT_EQ(b->Height(), 31);
      if (!grid) {
        EXPECT_EQ(b->GetPixel(0, 0), Pixel(i, 0, 0));
        EXPECT_EQ(b->GetPixel(30, 30), Pixel(i, 9, 9));
        continue;
      }
      int32_t vertical = 0, horizontal = 0;
      for (int32_t x = 0; x < 31; ++x) vertical += b->GetPixel(x, 16) == 0xFFFF0000u;
      for (int32_t y = 0; y < 31; ++y) horizontal += b->GetPixel(16, y) == 0xFFFF0000u;
      EXPECT_EQ(vertical, 11);
      EXPECT_EQ(horizontal, 11);
      // Between the lines each source pixel fills its 3 x 3 square of the 30 x 30 picture.
      EXPECT_EQ(b->GetPixel(1, 1), Pixel(i, 0, 0));
      EXPECT_EQ(b->GetPixel(29, 28), Pixel(i, 9, 9));
      EXPECT_EQ(b->GetPixel(14, 8), Pixel(i, 4, 2));
      // Column 30 of the last row lies past the horizontal lines.
      EXPECT_EQ(b->GetPixel(30, 30), 0xFFFF0000u);
    }
    doc->Undo();
    EXPECT_EQ(Shot(*doc), before);
  }
}

TEST_F(SizeCommands, MagnifyWithGridPutsEverySourcePixelInItsOwnSquareBetweenTheLines) {
  // A 10 x 8 picture by 3 becomes 31 x 25: lines at every third column and row up to 30 and 24,
  // the source pixel (x, y) filling the 2 x 2 square between them at (3x + 1, 3y + 1).
  TChildForm* doc = NewDocument(10, 8, 2);
  ASSERT_NE(doc, nullptr);
  Run("MagnifyCanvas1", [&](TEnlargeForm& f) {
    f.CheckBox3->setChecked(true);
    f.Patterns->SetColor(0x00FF00);  // green
  });
  for (int32_t i = 0; i < 2; ++i) {
    const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    ASSERT_EQ(b->Width(), 31);
    ASSERT_EQ(b->Height(), 25);
    for (int32_t y = 0; y < 25; ++y)
      for (int32_t x = 0; x < 31; ++x) {
        const bool onLine = x % 3 == 0 || y % 3 == 0;
        ASSERT_EQ(b->GetPixel(x, y), onLine ? 0xFF00FF00u : Pixel(i, x / 3, y / 3)) << i << ": " << x << "," << y;
      }
  }
}

TEST_F(SizeCommands, AMagnificationTooLargeForMemoryIsReportedAndChangesNothing) {
  TChildForm* doc = NewDocument(1000, 1000, 1);
  ASSERT_NE(doc, nullptr);
  const auto before = Shot(*doc);
  doc->Modified = false;
  Run("MagnifyCanvas1", [](TEnlargeForm& f) { f.SpinEdit3->setValue(65530); });
  EXPECT_EQ(Shot(*doc), before);
  EXPECT_FALSE(doc->Modified);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, TooLargeText("Magnify Canvas"));
  EXPECT_TRUE(prompts.Records[0].Text.starts_with("The resulting size of the image is currently too large"));
  // Beyond one bitmap, or beyond memory, whatever the factor.
  EXPECT_FALSE(LayersFit(65530001, 65530001, 1));
  EXPECT_FALSE(LayersFit(40000, 40000, 1));
  EXPECT_FALSE(LayersFit(20000, 20000, int32_t(AvailableMemoryBytes() / (int64_t(20000) * 20000 * 8) + 1)));
  EXPECT_TRUE(LayersFit(31, 31, 3));
}

TEST_F(SizeCommands, ASizeTooLargeForMemoryIsReportedAndChangesNothing) {
  struct Case {
    const char* command;
    const char* name;  // the command's name in the message
  };
  for (const Case c :
       {Case{"EnlargeCanvas1", "Enlarge Canvas"}, Case{"Resize1", "Resize"}, Case{"Resample1", "Resample"}}) {
    SCOPED_TRACE(c.command);
    prompts.Records.clear();
    TChildForm* doc = NewDocument(30, 20, 2);
    ASSERT_NE(doc, nullptr);
    const auto before = Shot(*doc);
    doc->Modified = false;
    Run(c.command, [](TEnlargeForm& f) {
      f.ComboBox2->setCurrentIndex(suPixels);
      f.CheckBox2->setChecked(false);
      f.SpinEdit1->setValue(40000);
      f.SpinEdit2->setValue(40000);
    });
    EXPECT_EQ(Shot(*doc), before);
    EXPECT_FALSE(doc->Modified);
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Error");
    EXPECT_EQ(prompts.Records[0].Text, TooLargeText(c.name));
  }
}

}  // namespace
}  // namespace brm
