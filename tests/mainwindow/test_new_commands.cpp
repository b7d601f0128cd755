// File > New with its dialog, and the Reopen submenu of recent files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include "codecs/picture_io.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "files/image_pack.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/new_image_form.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "raster/palette.h"
#include "shared/controls/ruler.h"
#include "shared/help_recorder.h"
#include "views/image32.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

// A fresh fixture is built for each test, so documents, prompts and the untitled count don't carry
// over from one test to the next. The window is declared last and is therefore destroyed first,
// while the prompt recorder and the environment still exist; keep that member order.
struct NewCommand : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  void SetUp() override {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
  }
  // Runs File > New, answering the dialog with `fill` and OK.
  TChildForm* New(const std::function<void(TNewForm&)>& fill = {}) {
    // This handler holds `fill` by reference and stays installed after New returns, so it is only
    // good for the dialog opened by this call. A test that triggers a command by itself installs
    // its own handler first.
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TNewForm*>(&d);
      // EXPECT is needed here because ASSERT can't be used in a lambda that returns a value; the
      // null check on the next line then keeps a wrong dialog from being dereferenced.
      EXPECT_NE(f, nullptr);
      if (f && fill) fill(*f);
      return 1;
    };
    // The count is compared so that a refused or cancelled New gives nullptr and not the window of
    // an earlier call.
    const int32_t before = form->DocumentCount();
    form->New1->trigger();
    if (form->DocumentCount() != before + 1) return nullptr;
    // QMdiArea lists its windows in creation order by default, so the last one is the document
    // just made.
    return dynamic_cast<TChildForm*>(form->MDIClient->subWindowList().last());
  }
};

TEST_F(NewCommand, DefaultsMakeAWhiteTrueColourUntitledDocument) {
  TChildForm* doc = New();
  ASSERT_NE(doc, nullptr);
  const TBitmap32* view = doc->ImgView321->Bitmap();
  EXPECT_EQ(view->Width(), 640);
  EXPECT_EQ(view->Height(), 480);
  EXPECT_EQ(doc->windowTitle().toStdString(), "UNTITLED1");
  ASSERT_EQ(doc->ImageLayerCount(), 1);
  EXPECT_EQ(LayerDisplayName(doc->ImageLayer(0)->Name), "Background");
  const TBitmap32* layer = doc->ImageLayer(0)->Bitmap();
  // The loop below indexes the raw pixels on the assumption of 640 to a row, so a wrong width has
  // to stop the test here.
  ASSERT_EQ(layer->Width(), 640);
  // 97 shares no factor with 640, so the samples drift across all the columns instead of hitting
  // the same ones in each row. 97 x 3167 is 307199, so the last sample lands on the final pixel.
  // ASSERT stops at the first wrong pixel instead of reporting thousands.
  for (int64_t p = 0; p < 640 * 480; p += 97) ASSERT_EQ(layer->Bits()[p], 0xFFFFFFFFu) << p;
  EXPECT_EQ(layer->Bits()[640 * 480 - 1], 0xFFFFFFFFu);
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "16M Colors");
  EXPECT_EQ(doc->ColorLabelTag, 4);
  EXPECT_EQ(doc->SizeLabel->text().toStdString(), "640 x 480");
  EXPECT_EQ(doc->RsRuler1->DPI(), 96);
  EXPECT_EQ(doc->RsRuler2->DPI(), 96);
  EXPECT_EQ(doc->IsAnimation, 0);
  EXPECT_FALSE(doc->Modified);

  TChildForm* second = New();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->windowTitle().toStdString(), "UNTITLED2");
  // The count holds the number the next untitled document will get: it starts at 1, and two
  // documents move it to 3.
  EXPECT_EQ(form->UntitledCount, 3);
}

// The modal result 2 stands for Cancel, where the fixture answers 1 for OK. The count must still
// be 1, so the next document is UNTITLED1 and no number is skipped.
TEST_F(NewCommand, CancelMakesNothingAndKeepsTheCount) {
  form->RunModal = [](QDialog&) { return 2; };
  form->New1->trigger();
  EXPECT_EQ(form->DocumentCount(), 0);
  EXPECT_EQ(form->UntitledCount, 1);
}

TEST_F(NewCommand, ColourItemsGiveTheirLabelCodeAndPalette) {
  struct Case {
    int32_t item;
    const char* label;
    const TPaletteEntries* palette;
  };
  // Items 2 and 3 show the same label, so only the code and the palette tell them apart; items 2
  // and 4 share a palette and differ in label and code.
  for (const Case c : {Case{1, "16 Colors", &DefaultPalette16}, Case{2, "256 colors", &DefaultPalette256},
                       Case{3, "256 colors", &GreyRampPalette}, Case{4, "16M Colors", &DefaultPalette256}}) {
    SCOPED_TRACE(c.item);
    TChildForm* doc = New([&](TNewForm& f) { f.ComboBox1->setCurrentIndex(c.item); });
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->ColorLabelTag, c.item);
    EXPECT_EQ(doc->ColorLabel->text().toStdString(), c.label);
    EXPECT_EQ(form->newcolor, c.item);
    // A new document sets its own palette and the program-wide one, and both must match the chosen
    // item.
    for (const HPALETTE& p : {doc->Palette, ProgramPalette}) {
      ASSERT_TRUE(p);
      ASSERT_EQ(p->palPalEntry.size(), 256u);
      // Entries 100 and 255 are compared for the 16 colour item too, so that table must also be
      // filled out to 256 entries.
      for (size_t i : {size_t(0), size_t(7), size_t(100), size_t(255)}) {
        EXPECT_EQ(p->palPalEntry[i].peRed, (*c.palette)[i].peRed) << i;
        EXPECT_EQ(p->palPalEntry[i].peGreen, (*c.palette)[i].peGreen) << i;
        EXPECT_EQ(p->palPalEntry[i].peBlue, (*c.palette)[i].peBlue) << i;
      }
    }
  }
  // The loop above only compares palettes with the table itself, so the table's content is pinned
  // here: grey entry 100 has the value 100.
  EXPECT_EQ(GreyRampPalette[100].peRed, 100);
  EXPECT_EQ(GreyRampPalette[100].peBlue, 100);
}

TEST_F(NewCommand, TwoAndSixteenColoursSetTheBrushEdge) {
  for (int32_t item : {0, 1}) {
    // 7 is a marker that New must overwrite with 255. It is set again in each pass, or the second
    // item would pass on the value left by the first.
    form->brushedge = 7;
    ASSERT_NE(New([&](TNewForm& f) { f.ComboBox1->setCurrentIndex(item); }), nullptr);
    EXPECT_EQ(form->brushedge, 255) << item;
  }
  // With 256 colours the marker has to survive, which shows that the edge is left alone and not
  // reset to some default.
  form->brushedge = 7;
  ASSERT_NE(New([&](TNewForm& f) { f.ComboBox1->setCurrentIndex(2); }), nullptr);
  EXPECT_EQ(form->brushedge, 7);
}

TEST_F(NewCommand, AnAnimationHasOneFrameAndItsStrip) {
  TChildForm* doc = New([](TNewForm& f) { f.CheckBox1->setChecked(true); });
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->IsAnimation, 1);
  ASSERT_EQ(doc->ImageLayerCount(), 1);
  EXPECT_EQ(LayerDisplayName(doc->ImageLayer(0)->Name), "Frame 1");
  // isHidden tells whether the panel itself was hidden. isVisible would be false here in any case,
  // because this test never shows the main window.
  EXPECT_FALSE(doc->AniPanel->isHidden());
}

TEST_F(NewCommand, SizeAndResolutionAreStoredAndCentimetresSetTheRulers) {
  TChildForm* doc = New([](TNewForm& f) {
    f.SpinEdit3->setValue(72);
    f.SpinEdit4->setValue(150);
    // Switching the unit converts the values already in the fields, so the lengths are entered
    // after it; entered before, 5 and 2 would be taken as pixels and converted.
    f.spSkinComboBox1->setCurrentIndex(2);
    f.SpinEdit1->setValue(5);
    f.SpinEdit2->setValue(2);
  });
  ASSERT_NE(doc, nullptr);
  // 5 cm at 72 DPI: trunc(141.73); 2 cm at 150 DPI: trunc(118.11).
  EXPECT_EQ(doc->ImgView321->Bitmap()->Width(), 141);
  EXPECT_EQ(doc->ImgView321->Bitmap()->Height(), 118);
  EXPECT_EQ(form->NewWidth, 141);
  EXPECT_EQ(form->NewHeight, 118);
  EXPECT_EQ(form->newdpix, 72);
  EXPECT_EQ(form->newdpiy, 150);
  EXPECT_EQ(doc->RsRuler1->DPI(), 72);
  EXPECT_EQ(doc->RsRuler2->DPI(), 150);
  EXPECT_EQ(doc->RsRuler1->Units(), ruCenti);
  EXPECT_EQ(doc->RsRuler2->Units(), ruCenti);
}

// A size no memory holds (the dialog allows 999999 pixels a side) is refused with the size
// commands' alert: no window, no untitled number used, the last size kept. Making it anyway ended
// the program, and with it every open document.
TEST_F(NewCommand, ASizeBeyondWhatABitmapHoldsIsRefusedWithAnAlert) {
  struct Case {
    double width, height;
  };
  // Each side is within the dialog's limit and only the product is too large. 40000 x 30000 is 1.2
  // billion pixels, which still fits a signed 32-bit count, but at four bytes a pixel it is 4.8
  // billion bytes, more than 32 bits can hold.
  for (const Case c : {Case{999999, 999999}, Case{40000, 30000}, Case{999999, 2000}}) {
    SCOPED_TRACE(std::to_string(int(c.width)) + " x " + std::to_string(int(c.height)));
    // The passes share one recorder, so it is emptied for the check that exactly one alert appears
    // per refusal.
    prompts.Records.clear();
    TChildForm* doc = New([&](TNewForm& f) {
      f.SpinEdit1->setValue(c.width);
      f.SpinEdit2->setValue(c.height);
    });
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(form->DocumentCount(), 0);
    EXPECT_EQ(form->UntitledCount, 1);
    EXPECT_EQ(form->NewWidth, 640);
    EXPECT_EQ(form->NewHeight, 480);
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Error");
    EXPECT_NE(prompts.Records[0].Text.find("too large to fit in available memory"), std::string::npos);
    EXPECT_NE(prompts.Records[0].Text.find("\"New\""), std::string::npos);
  }
  // A size that fits is still made after a refusal.
  ASSERT_NE(New([](TNewForm& f) {
              // One side is far beyond a usual picture, but the whole is only 65536 pixels: the
              // refusal goes by the total and not by a long side.
              f.SpinEdit1->setValue(32768);
              f.SpinEdit2->setValue(2);
            }),
            nullptr);
  EXPECT_EQ(form->NewWidth, 32768);
}

// A picture larger than the main window's client area: the new window fills the area from its own
// top-left corner less 10 pixels on the right and, below, 64 pixels for New and 44 for Paste as
// new Image.
TEST_F(NewCommand, ALargePictureFitsTheWindowToTheClientArea) {
  form->resize(1000, 760);
  form->show();
  // A first window brings up what the frame shows while documents are open.
  TChildForm* first = New([](TNewForm& f) {
    f.SpinEdit1->setValue(40);
    f.SpinEdit2->setValue(30);
  });
  ASSERT_NE(first, nullptr);
  // Pending layout and show events are handled first, so that the client area has its final size
  // before the large windows are fitted to it.
  QApplication::processEvents();
  struct Case {
    const char* command;
    int32_t bottomMargin;
  };
  for (const Case c : {Case{"New1", 64}, Case{"PasteasnewImage1", 44}}) {
    SCOPED_TRACE(c.command);
    // The clipboard picture has the same size as the dialog answer below, so both commands end in
    // a 2400 x 1800 document and only the bottom margin differs.
    QImage picture(2400, 1800, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    QGuiApplication::clipboard()->setImage(picture);
    form->RunModal = [](QDialog& d) {
      if (auto* f = dynamic_cast<TNewForm*>(&d)) {
        f->SpinEdit1->setValue(2400);
        f->SpinEdit2->setValue(1800);
      }
      return 1;
    };
    form->RunCommand(c.command);
    form->RunModal = nullptr;
    ASSERT_EQ(form->DocumentCount(), 2);
    auto* doc = dynamic_cast<TChildForm*>(form->MDIClient->subWindowList().last());
    ASSERT_NE(doc, first);
    ASSERT_EQ(doc->ImgView321->Bitmap()->Height(), 1800);
    // A maximized window would take its size from the area itself, and the margins below would say
    // nothing.
    ASSERT_FALSE(doc->isMaximized());
    const QSize area = form->MDIClient->viewport()->size();
    // The window's own position counts: at x = 20 in an area 980 wide, the width must be 980 - 20
    // - 10 = 950.
    EXPECT_EQ(doc->width(), area.width() - doc->x() - 10);
    EXPECT_EQ(doc->height(), area.height() - doc->y() - c.bottomMargin);
    // Deleting the window brings the count back to one, which the next pass relies on when it
    // expects two documents.
    delete doc;
  }
}

// ---------------------------------------------------------------- the dialog

struct NewImageForm : ::testing::Test {
  // The environment is declared before the dialog so that it is already in place when the dialog
  // is constructed.
  TMainWindowEnv env;
  TNewForm form;
};

TEST_F(NewImageForm, StartsInPixelsWithTrueColour) {
  EXPECT_EQ(form.windowTitle().toStdString(), "New Image");
  EXPECT_EQ(form.CurrentUnits, 0);
  EXPECT_EQ(form.ComboBox1->currentIndex(), 4);
  EXPECT_EQ(form.ComboBox1->currentText().toStdString(), "16.7M Colors");
  // The dialog by itself starts at 100, while an untouched dialog opened through File > New gives
  // 640 x 480.
  EXPECT_EQ(form.SpinEdit1->value(), 100);
  EXPECT_EQ(form.SpinEdit3->value(), 96);
  EXPECT_EQ(form.SpinEdit1->maximum(), 999999);
  EXPECT_EQ(form.SpinEdit1->minimum(), 1);
}

TEST_F(NewImageForm, LengthsConvertWithTwoPointFiveFourCentimetresPerInch) {
  struct Case {
    int32_t units;
    double width, height;
    int32_t dpi;
    int32_t pixelsW, pixelsH;
  };
  // Results are cut off, not rounded: 5 cm at 96 DPI is 188.98 and gives 188, and 29.7 cm is
  // 1122.52 and gives 1122. 6.6667 inches is 640.003 and gives 640.
  for (const Case c : {Case{2, 5, 5, 96, 188, 188}, Case{1, 2, 2, 72, 144, 144}, Case{2, 21, 29.7, 96, 793, 1122},
                       Case{2, 2.54, 5.08, 100, 100, 200}, Case{1, 6.6667, 5, 96, 640, 480}}) {
    SCOPED_TRACE(c.width);
    TNewForm f;
    f.SpinEdit3->setValue(c.dpi);
    f.SpinEdit4->setValue(c.dpi);
    f.spSkinComboBox1->setCurrentIndex(c.units);
    f.SpinEdit1->setValue(c.width);
    f.SpinEdit2->setValue(c.height);
    // The OK handler replaces the lengths in the fields with pixels but leaves CurrentUnits alone,
    // so the chosen unit can still be read afterwards.
    f.QelBitBtn1Click();
    EXPECT_EQ(f.SpinEdit1->value(), c.pixelsW);
    EXPECT_EQ(f.SpinEdit2->value(), c.pixelsH);
    EXPECT_EQ(f.CurrentUnits, c.units);
  }
}

TEST_F(NewImageForm, UnitRoundTripsKeepThePixels) {
  form.SpinEdit1->setValue(640);
  form.SpinEdit2->setValue(480);
  form.spSkinComboBox1->setCurrentIndex(1);
  // The fields keep four decimals: 640 / 96 = 6.66667 shows as 6.6667.
  EXPECT_DOUBLE_EQ(form.SpinEdit1->value(), 6.6667);
  EXPECT_DOUBLE_EQ(form.SpinEdit2->value(), 5);
  form.spSkinComboBox1->setCurrentIndex(0);
  EXPECT_EQ(form.SpinEdit1->value(), 640);
  EXPECT_EQ(form.SpinEdit2->value(), 480);
  // Through centimetres (16.9333 x 12.7) and back: not 639 after the rounding of the fields.
  form.spSkinComboBox1->setCurrentIndex(2);
  EXPECT_DOUBLE_EQ(form.SpinEdit1->value(), 16.9333);
  // Recomputed from the rounded field, 16.9333 / 2.54 x 96 is 639.9987 and would be cut to 639.
  // Getting 640 back, even by way of inches, means the pixel count can't be derived from the
  // displayed text alone.
  form.spSkinComboBox1->setCurrentIndex(1);
  form.spSkinComboBox1->setCurrentIndex(0);
  EXPECT_EQ(form.SpinEdit1->value(), 640);
  EXPECT_EQ(form.SpinEdit2->value(), 480);
  // Small sizes stay exact in inches although below one inch.
  form.SpinEdit1->setValue(48);
  form.spSkinComboBox1->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(form.SpinEdit1->value(), 0.5);
  // PixelWidth answers in pixels whatever unit the field shows: 0.5 inch at 96 DPI is 48.
  EXPECT_EQ(form.PixelWidth(), 48);
}

TEST_F(NewImageForm, CommonSizesSetTheirUnitsFirst) {
  struct Case {
    const char* item;
    int32_t units;
    double w, h;
  };
  // The captions give whole centimetres, but the sizes set are the exact ones: "29cm" stands for
  // 29.7 and "59cm x 84cm" for 59.4 x 84.1. The unit must change before the values are set, or the
  // switch would convert them.
  for (const Case c : {Case{"800x600", 0, 800, 600}, Case{"5\" x 7\"", 1, 5, 7}, Case{"A4 (21cm x 29cm)", 2, 21, 29.7},
                       Case{"A1 (59cm x 84cm)", 2, 59.4, 84.1}}) {
    SCOPED_TRACE(c.item);
    const int index = form.ComboBox2->findText(QString::fromUtf8(c.item));
    ASSERT_GE(index, 0);
    form.ComboBox2->setCurrentIndex(index);
    form.ComboBox2Change();
    EXPECT_EQ(form.CurrentUnits, c.units);
    EXPECT_EQ(form.spSkinComboBox1->currentIndex(), c.units);
    EXPECT_DOUBLE_EQ(form.SpinEdit1->value(), c.w);
    EXPECT_DOUBLE_EQ(form.SpinEdit2->value(), c.h);
  }
  // The empty last item changes nothing.
  form.ComboBox2->setCurrentIndex(form.ComboBox2->count() - 1);
  EXPECT_TRUE(form.ComboBox2->currentText().isEmpty());
  form.ComboBox2Change();
  // Unit and width are still those of A1, the last size chosen in the loop.
  EXPECT_EQ(form.CurrentUnits, 2);
  EXPECT_DOUBLE_EQ(form.SpinEdit1->value(), 59.4);
}

TEST_F(NewImageForm, AResolutionChangeKeepsTheLengthInInches) {
  form.spSkinComboBox1->setCurrentIndex(1);
  form.SpinEdit1->setValue(4);
  form.SpinEdit2->setValue(6);
  form.SpinEdit3->setValue(200);
  form.SpinEdit4->setValue(50);
  // A new resolution leaves the length alone and takes effect only in the pixels: 4 x 200 = 800
  // across and 6 x 50 = 300 down, each side with its own DPI.
  EXPECT_DOUBLE_EQ(form.SpinEdit1->value(), 4);
  form.QelBitBtn1Click();
  EXPECT_EQ(form.SpinEdit1->value(), 800);
  EXPECT_EQ(form.SpinEdit2->value(), 300);
}

TEST_F(NewCommand, TheA4PresetAt96DpiMakesAPageOfTwoPointFiveFourCentimetresToTheInch) {
  TChildForm* doc = New([](TNewForm& f) {
    f.SpinEdit3->setValue(96);
    f.SpinEdit4->setValue(96);
    f.ComboBox2->setCurrentIndex(f.ComboBox2->findText("A4 (21cm x 29cm)"));
    f.ComboBox2Change();
  });
  ASSERT_NE(doc, nullptr);
  // Trunc(96 x 21 / 2.54) by Trunc(29.7 / 2.54 x 96): the page is 29.7 cm high, as A4 is.
  EXPECT_EQ(doc->ImgView321->Bitmap()->Width(), 793);
  EXPECT_EQ(doc->ImgView321->Bitmap()->Height(), 1122);
  // The preset alone changed the unit, and the ruler of the finished document must follow it.
  EXPECT_EQ(doc->RsRuler1->Units(), ruCenti);
}

TEST_F(NewImageForm, HelpOpensContextEightyAndTheInchPresetsKeepTheirCaptions) {
  // The recorder has to exist before the click, since it collects the topics opened from then on.
  test::THelpRecorder help;
  form.QelBitBtn3->click();
  EXPECT_EQ(help.Topics, (std::vector<int32_t>{80}));
  for (const char* caption : {"3\" x 5\"", "4\" x 6\"", "5\" x 7\"", "8\" x 11\""})
    EXPECT_GE(form.ComboBox2->findText(caption), 0) << caption;
  // The empty item at index 14 is part of the count; it is the last entry, the one that must
  // change nothing when chosen.
  EXPECT_EQ(form.ComboBox2->count(), 15);
  EXPECT_TRUE(form.ComboBox2->itemText(14).isEmpty());
}

// ---------------------------------------------------------------- recent files

struct RecentFiles : NewCommand {
  // Writes a small picture into the test environment and returns its path. The six opaque pixels
  // all differ, and the channel formulas stay within a byte: the last one, i = 5, has red 200,
  // green 50 and blue 38.
  std::string Picture(const std::string& name) {
    TRawImage raw;
    raw.Width = 3, raw.Height = 2;
    for (uint32_t i = 0; i < 6; ++i)
      raw.Pixels.push_back(0xFF000000u | (i * 40) << 16 | (200 - i * 30) << 8 | (i * 7 + 3));
    const std::string path = env / name;
    WriteImageFile(path, raw, TImagePackParams{});
    return path;
  }
};

TEST_F(RecentFiles, TheListKeepsMaxMruNamesAndTheMenuFollowsIt) {
  form->MaxMru = 3;
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) files.push_back(Picture("p" + std::to_string(i) + ".png"));
  for (const std::string& f : files) form->OpenImageFile(f);
  // Four files were opened with room for three, newest first: p3, p2, p1. The oldest, p0, has
  // dropped out.
  ASSERT_EQ(form->RecentFiles.size(), 3u);
  EXPECT_EQ(form->RecentFiles[0], files[3]);
  EXPECT_EQ(form->RecentFiles[2], files[1]);
  const QList<QAction*> items = form->Reopen1->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text().toStdString(), "&1 " + files[3]);
  // Reopening an entry opens it and moves it to the top.
  const int32_t before = form->DocumentCount();
  // The third entry is p1. It is opened as a further document although it is open already, and the
  // menu's actions are read anew afterwards because the order has changed.
  items[2]->trigger();
  EXPECT_EQ(form->DocumentCount(), before + 1);
  EXPECT_EQ(form->RecentFiles[0], files[1]);
  EXPECT_EQ(form->Reopen1->actions()[0]->text().toStdString(), "&1 " + files[1]);
}

TEST_F(RecentFiles, LimitsAtZeroAndThirty) {
  // The setting is held between 0 and 30: 31 gives 30 and -1 gives 0, so a negative setting can't
  // turn into a huge unsigned limit.
  for (const auto& [setting, limit] : {std::pair{0, 0}, std::pair{30, 30}, std::pair{31, 30}, std::pair{-1, 0}}) {
    form->MaxMru = setting;
    EXPECT_EQ(form->RecentFileLimit(), size_t(limit)) << setting;
  }
  // With a limit of zero an opened file leaves no entry, and the submenu is disabled instead of
  // opening empty.
  form->MaxMru = 0;
  form->OpenImageFile(Picture("a.png"));
  EXPECT_TRUE(form->RecentFiles.empty());
  EXPECT_FALSE(form->Reopen1->isEnabled());
}

TEST_F(RecentFiles, AMissingFileIsIgnoredSilently) {
  const std::string gone = env / "gone.png";
  // The handler is called directly with a path that was never written, as if the file had vanished
  // after it was listed; neither a document nor an alert may result.
  form->MRUFileList1MRUItemClick(gone);
  EXPECT_EQ(form->DocumentCount(), 0);
  EXPECT_TRUE(prompts.Records.empty());
}

TEST_F(RecentFiles, TheListSurvivesARestartInItsOwnKey) {
  form->MaxMru = 5;
  const std::string a = Picture("a.png"), b = Picture("b.png");
  form->OpenImageFile(a);
  form->OpenImageFile(b);
  form->SaveRecentFiles();
  // The first window is gone before the limit is changed, and the second is built after it, so the
  // new window reads both the saved list and the new limit at startup.
  form.reset();
  TMainWindowEnv::PutText("MaxMru", "1");
  form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
  // Two names were saved, but the limit is now 1, so only the most recent one, b, is taken over.
  ASSERT_EQ(form->RecentFiles.size(), 1u);
  EXPECT_EQ(form->RecentFiles[0], b);
  ASSERT_EQ(form->Reopen1->actions().size(), 1);
}

}  // namespace
}  // namespace brm
