// The clip-art library reached from the real main window: the stamp taken from the library at
// start-up, the clip-art tool opening the library window, its choice stamped in order or at
// random, the stamp settings the stamp reads, and the library's Add and Load choosers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTabletEvent>
#include <filesystem>
#include <memory>

#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "common/dialog_driving.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/skinned_dialogs.h"
#include "files/icon_test_util.h"
#include "files/icons/icon_library.h"
#include "mainwindow/editor_window.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/pen_panel.h"
#include "mainwindow/toolbox_host.h"
#include "palettes/library_form.h"
#include "palettes/tool_box.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "raster/picture_turns.h"
#include "shared/settings_section.h"
#include "views/image32.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

// Icon i of the test library: 8 x 8, opaque, blue 10 + 40 i, except its top-left pixel, which
// is pure red.
constexpr TColor32 kStampRed = 0xFFFF0000u;
TColor32 StampLibraryColor(int i) { return 0xFF000000u | uint32_t(10 + 40 * i); }

void WriteStampLibrary(const std::string& file, int n) {
  TLibChain chain;
  for (int i = 0; i < n; ++i) {
    icontest::TestImage image = icontest::Solid(8, 8, 32, StampLibraryColor(i));
    image.px[0] = kStampRed;
    const icontest::Bytes ico = icontest::IconFile({image});
    TMemoryStream s(ico);
    tLibRec* r = chain.Append();
    r->Icon.LoadFromStream(s);
    r->GroupId = 10 + i;
    r->Name = "S" + std::to_string(i);
  }
  WriteLibrary(file, chain);
}

// The real main window with its tool box, a library of three icons named by the settings before
// the window is made, and a 60 x 40 white picture opened as a document.
struct StampLibrary : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  TChildForm* doc = nullptr;
  int libraryIcons = 3;

  void Make() {
    if (libraryIcons > 0) {
      WriteStampLibrary(env / "stamps.icl", libraryIcons);
      TSettingsSection s(HKEY_CURRENT_USER, LibrarySettingsKey, true);
      s.WriteString("LibraryFile", env / "stamps.icl");
    }
    form = test::PaintingMainWindow();
    std::vector<uint32_t> px(60 * 40, 0xFFFFFFFFu);
    SaveBitmapFile(env / "white.bmp", px.data(), 60, 40);
    form->show();
    form->OpenImageFile(env / "white.bmp");
    doc = form->NewDocument;
    ASSERT_NE(doc, nullptr);
    form->MDIClient->setActiveSubWindow(doc);
    QApplication::processEvents();
  }
  void SetUp() override { Make(); }

  TDockableForm* Box() const { return dynamic_cast<TDockableForm*>(form->DockableForm); }
  TBitmap32& Layer() const { return *doc->ActiveLayer->Bitmap(); }
  const TBitmap32& Preview() const { return *form->DocumentHost()->StampPreviewBitmap(); }

  // The clip-art tool's list button clicked; the library window, when it opens, gets `drive`.
  bool RunLibrary(const std::function<void(TLibraryForm&)>& drive) {
    bool seen = false;
    form->RunModal = [&](QDialog& d) {
      auto* library = dynamic_cast<TLibraryForm*>(&d);
      if (!library) return 2;
      seen = true;
      drive(*library);
      return library->result();
    };
    Box()->ToolMouseUp(tiStamp, Qt::LeftButton, true);
    form->RunModal = nullptr;
    return seen;
  }
  // Exactly these icons selected (the window opens with the current stamps' icons selected), then OK.
  static void Choose(TLibraryForm& library, std::initializer_list<int> indexes) {
    for (int i = 0; i < library.IconCount; ++i) library.RecordAt(i)->Selected = false;
    for (int i : indexes) library.RecordAt(i)->Selected = true;
    library.OkClick();
  }

  void Mouse(QEvent::Type type, int32_t x, int32_t y) {
    const TPoint c = doc->ImgView321->BitmapToControl({x, y});
    const QPoint at = doc->PaintBox1->mapFrom(doc->ImgView321, QPoint(c.X, c.Y));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(at), QPointF(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(doc->PaintBox1, &e);
  }
  // One press and release at each point: each press lays one stamp.
  void StampAt(const std::vector<TPoint>& points) {
    for (const TPoint& p : points) {
      Mouse(QEvent::MouseButtonPress, p.X, p.Y);
      Mouse(QEvent::MouseButtonRelease, p.X, p.Y);
    }
  }
};

struct StampLibraryMissing : StampLibrary {
  void SetUp() override {
    libraryIcons = 0;
    Make();
  }
};

TEST_F(StampLibrary, StartUpTakesTheLibrarysFirstIconAsTheStamp) {
  ASSERT_EQ(form->Bitmap32List2.size(), 1u);
  EXPECT_EQ(form->StampIndex, 0);
  EXPECT_EQ(form->Bitmap32List2[0]->GetPixel(3, 3), StampLibraryColor(0));
  EXPECT_EQ(Preview().GetPixel(3, 3), StampLibraryColor(0));
  // The document's stamp overlay shows it too.
  ASSERT_NE(doc->StampOverlay, nullptr);
  EXPECT_EQ(doc->StampOverlay->Bitmap()->GetPixel(3, 3), StampLibraryColor(0));
}

TEST_F(StampLibraryMissing, WithoutALibraryNoStampIsTaken) { EXPECT_TRUE(form->Bitmap32List2.empty()); }

TEST_F(StampLibrary, TheClipArtToolOpensTheLibraryAndItsChoiceBecomesTheStamps) {
  ASSERT_NE(Box(), nullptr);
  ASSERT_TRUE(RunLibrary([&](TLibraryForm& library) {
    EXPECT_EQ(library.IconCount, 3);
    EXPECT_EQ(library.LibraryFile, env / "stamps.icl");
    // Advanced edits the main window's stamp settings.
    testing_tools::WhenModal<TStamprefForm>([](TStamprefForm& settings) {
      settings.CheckBox1->setChecked(true);
      settings.InOrder->setChecked(true);
      settings.OkClick();
    });
    library.BitBtn1Click();
    Choose(library, {1, 2});
  }));
  EXPECT_TRUE(form->PaintingHost()->Options().StampReplaceRightColor);
  EXPECT_EQ(form->PaintingHost()->Options().StampSelection, 1);
  ASSERT_EQ(form->Bitmap32List2.size(), 2u);
  EXPECT_EQ(form->Bitmap32List2[0]->GetPixel(3, 3), StampLibraryColor(1));
  EXPECT_EQ(form->Bitmap32List2[1]->GetPixel(3, 3), StampLibraryColor(2));
  EXPECT_EQ(form->StampIndex, 0);
  EXPECT_EQ(Preview().GetPixel(3, 3), StampLibraryColor(1));
  EXPECT_EQ(doc->StampOverlay->Bitmap()->GetPixel(3, 3), StampLibraryColor(1));
  EXPECT_TRUE(Box()->ToolDown(tiStamp));

  // OK with nothing chosen keeps the stamps.
  ASSERT_TRUE(RunLibrary([](TLibraryForm& library) { Choose(library, {}); }));
  ASSERT_EQ(form->Bitmap32List2.size(), 2u);
  EXPECT_EQ(Preview().GetPixel(3, 3), StampLibraryColor(1));
}

// In order of appearance each press lays the picture the preview shows and moves the preview to
// the next; after the settings are confirmed the sequence starts again from the first.
TEST_F(StampLibrary, StampsInOrderLayEachPictureInTurn) {
  ASSERT_TRUE(RunLibrary([](TLibraryForm& library) { Choose(library, {0, 1, 2}); }));
  TPaintingOptions& o = form->PaintingHost()->Options();
  o.StampSelection = 1;
  o.StampNext = 0;
  StampAt({{10, 10}, {30, 10}, {50, 10}, {10, 30}});
  EXPECT_EQ(Layer().GetPixel(10, 10), StampLibraryColor(0));
  EXPECT_EQ(Layer().GetPixel(30, 10), StampLibraryColor(1));
  EXPECT_EQ(Layer().GetPixel(50, 10), StampLibraryColor(2));
  EXPECT_EQ(Layer().GetPixel(10, 30), StampLibraryColor(0));
  EXPECT_EQ(form->StampIndex, 1);
  EXPECT_EQ(Preview().GetPixel(3, 3), StampLibraryColor(1));
  EXPECT_EQ(doc->StampOverlay->Bitmap()->GetPixel(3, 3), StampLibraryColor(1));
  // Confirmed settings: the next stamp after the current one is the first picture again.
  o.StampNext = 0;
  StampAt({{30, 30}, {50, 30}});
  EXPECT_EQ(Layer().GetPixel(30, 30), StampLibraryColor(1));
  EXPECT_EQ(Layer().GetPixel(50, 30), StampLibraryColor(0));
}

TEST_F(StampLibrary, AtRandomEveryStampIsOneOfTheChosenPictures) {
  ASSERT_TRUE(RunLibrary([](TLibraryForm& library) { Choose(library, {0, 1, 2}); }));
  form->PaintingHost()->Options().StampSelection = 0;
  std::vector<TPoint> points;
  for (int32_t i = 0; i < 5; ++i) points.push_back({6 + 12 * i, 20});
  StampAt(points);
  for (const TPoint& p : points) {
    const TColor32 c = Layer().GetPixel(p.X, p.Y);
    EXPECT_TRUE(c == StampLibraryColor(0) || c == StampLibraryColor(1) || c == StampLibraryColor(2))
        << std::hex << c << " at " << std::dec << p.X;
  }
}

// "Replace right mouse color with left mouse color": the stamp's pixels of the right colour are
// laid in the left colour.
TEST_F(StampLibrary, ReplacingTheRightColourLaysTheLeftOne) {
  ASSERT_TRUE(RunLibrary([](TLibraryForm& library) { Choose(library, {0}); }));
  doc->RightColor = 0x0000FF;  // red
  doc->LeftColor = 0x00FF00;   // green
  TPaintingOptions& o = form->PaintingHost()->Options();
  for (bool replace : {false, true}) {
    o.StampReplaceRightColor = replace;
    const int32_t y = replace ? 30 : 10;
    StampAt({{20, y}});
    // The stamp's top-left pixel lands 4 pixels up and left of the point.
    EXPECT_EQ(Layer().GetPixel(16, y - 4), replace ? 0xFF00FF00u : kStampRed) << replace;
    EXPECT_EQ(Layer().GetPixel(20, y), StampLibraryColor(0));
  }
}

// Add and Load ask through the program's own selector with UseMVStyle, else through the skinned
// picture dialog, each with the library's file types.
TEST_F(StampLibrary, AddAndLoadAskThroughTheProgramsChoosers) {
  TLibraryForm library(form.get());
  form->TMainSettings::UseMVStyle = true;
  std::string caption, filter;
  bool seen = false;
  testing_tools::WhenModal<TOpenSelectorDialog>(
      [&](TOpenSelectorDialog& d) {
        caption = d.windowTitle().toStdString();
        for (int i = 0; i < d.FilterList->count(); ++i)
          filter += d.FilterList->itemData(i).toString().toStdString() + ";";
        d.reject();
      },
      &seen);
  EXPECT_TRUE(library.ChooseIconFiles().empty());
  EXPECT_TRUE(seen);
  EXPECT_EQ(caption, "Select an Icon");
  EXPECT_EQ(filter, FileFilter(TFileFilter::LibraryIconSelector));

  form->TMainSettings::UseMVStyle = false;
  seen = false;
  size_t filters = 0;
  testing_tools::WhenModal<TspOpenDlgForm>(
      [&](TspOpenDlgForm& d) {
        caption = d.windowTitle().toStdString();
        filters = d.Filters.size();
        d.reject();
      },
      &seen);
  EXPECT_TRUE(library.ChooseLibraryFile().empty());
  EXPECT_TRUE(seen);
  EXPECT_EQ(caption, "Select a library file");
  EXPECT_EQ(filters, ParseDialogFilter(FileFilter(TFileFilter::LibraryFileDialog)).size());
  EXPECT_EQ(filters, 2u);
}

// The pixels of a picture turned by `angle` as the rotation bar turns stamps.
std::vector<TColor32> TurnedStampPixels(const TBitmap32& from, double angle) {
  TBitmap32 turned;
  turned.Assign(&from);
  TurnKeepingAlpha(turned, angle, 0, false);
  return std::vector<TColor32>(turned.Bits(), turned.Bits() + int64_t(turned.Width()) * turned.Height());
}
std::vector<TColor32> StampPixels(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + int64_t(b.Width()) * b.Height());
}

// The stamp list keeps the icon number of each library stamp: a turn starts from the icon in the
// library and the entry holds the turned picture, so a second turn does not add to the first. A
// picture from elsewhere has no icon number and turns from itself.
TEST_F(StampLibrary, ALibraryStampTurnsFromItsIconEveryTime) {
  ASSERT_TRUE(RunLibrary([](TLibraryForm& library) { Choose(library, {0, 2}); }));
  ASSERT_EQ(form->Bitmap32List2.size(), 2u);
  EXPECT_EQ(form->StampLibraryIndex(0), 0);
  EXPECT_EQ(form->StampLibraryIndex(1), 2);
  TBitmap32 icon;
  icon.Assign(form->Bitmap32List2[0].get());
  TPaintingOptions& o = form->PaintingHost()->Options();
  o.StampSelection = 1;
  o.StampNext = 0;

  form->Trackbar4->setValue(90);
  EXPECT_EQ(StampPixels(*doc->StampOverlay->Bitmap()), TurnedStampPixels(icon, 90));
  EXPECT_EQ(StampPixels(*form->Bitmap32List2[0]), TurnedStampPixels(icon, 90));
  EXPECT_EQ(StampPixels(Preview()), TurnedStampPixels(icon, 90));
  // Two stamps in order: the overlay goes on to the second entry and back to the turned first.
  StampAt({{10, 10}, {30, 10}});
  ASSERT_EQ(form->StampIndex, 0);
  EXPECT_EQ(StampPixels(*doc->StampOverlay->Bitmap()), TurnedStampPixels(icon, 90));
  form->Trackbar4->setValue(180);
  EXPECT_EQ(StampPixels(*doc->StampOverlay->Bitmap()), TurnedStampPixels(icon, 180));
  EXPECT_EQ(StampPixels(*form->Bitmap32List2[0]), TurnedStampPixels(icon, 180));

  // A region used as the brush replaces the entry: it turns from itself.
  TBitmap32 region;
  region.SetSize(6, 4);
  region.Clear(0xFF00FF00u);
  region.SetPixel(0, 0, kStampRed);
  form->UseAsStamp(region);
  EXPECT_EQ(form->StampLibraryIndex(0), -1);
  EXPECT_EQ(form->StampLibraryIndex(1), 2);
  doc->StampOverlay->Bitmap()->Assign(&region);
  doc->StampOverlay->BaseBitmap.reset();
  form->Trackbar4->setValue(90);
  EXPECT_EQ(StampPixels(*doc->StampOverlay->Bitmap()), TurnedStampPixels(region, 90));
}

// A library stamp whose icon the library no longer holds turns from its own picture: every turn
// starts again from the unturned stamp, so two turns do not add up.
TEST_F(StampLibrary, AStampWhoseIconIsGoneTurnsFromItsOwnPicture) {
  ASSERT_TRUE(RunLibrary([](TLibraryForm& library) { Choose(library, {0, 2}); }));
  ASSERT_EQ(form->StampLibraryIndex(0), 0);
  TBitmap32 icon;
  icon.Assign(form->Bitmap32List2[0].get());
  TPaintingOptions& o = form->PaintingHost()->Options();
  o.StampSelection = 1;
  o.StampNext = 0;
  std::filesystem::remove(env / "stamps.icl");

  form->Trackbar4->setValue(90);
  EXPECT_EQ(StampPixels(*doc->StampOverlay->Bitmap()), TurnedStampPixels(icon, 90));
  form->Trackbar4->setValue(180);
  EXPECT_EQ(StampPixels(*doc->StampOverlay->Bitmap()), TurnedStampPixels(icon, 180));
}

TEST_F(StampLibrary, TheLibraryWindowOpensWithTheCurrentStampsSelected) {
  ASSERT_TRUE(RunLibrary([](TLibraryForm& library) { Choose(library, {0, 2}); }));
  ASSERT_TRUE(RunLibrary([](TLibraryForm& library) {
    EXPECT_TRUE(library.RecordAt(0)->Selected);
    EXPECT_FALSE(library.RecordAt(1)->Selected);
    EXPECT_TRUE(library.RecordAt(2)->Selected);
    library.OkClick();
  }));
  // OK right away keeps the same stamps.
  ASSERT_EQ(form->Bitmap32List2.size(), 2u);
  EXPECT_EQ(form->StampLibraryIndex(1), 2);
  EXPECT_EQ(form->Bitmap32List2[1]->GetPixel(3, 3), StampLibraryColor(2));
}

// With "Use Tablet pad when placing image" the pen's pressure sets how opaque the stamp is laid;
// without it the pen's pressure leaves the stamp's intensity alone.
TEST_F(StampLibrary, PenPressureSetsTheStampsOpacityOnlyWithTheTabletOption) {
  ASSERT_TRUE(RunLibrary([](TLibraryForm& library) { Choose(library, {0}); }));
  ASSERT_NE(form->PenPanel, nullptr);
  form->TMainSettings::UseTablet = true;
  TPaintingOptions& o = form->PaintingHost()->Options();
  struct Case {
    bool UseTablet;
    TPoint At;
  } const cases[] = {{false, {10, 10}}, {true, {40, 20}}};
  for (const Case& c : cases) {
    o.StampUseTablet = c.UseTablet;
    form->PenPanel->trackbar5->setValue(255);
    QTabletEvent pen(QEvent::TabletPress, QPointingDevice::primaryPointingDevice(), QPointF(5, 5), QPointF(5, 5), 0.5,
                     0, 0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendEvent(doc->PaintBox1, &pen);
    StampAt({c.At});
    const TColor32 laid = Layer().GetPixel(c.At.X, c.At.Y);
    if (!c.UseTablet) {
      EXPECT_EQ(form->DocumentHost()->Settings().Intensity, 255);
      EXPECT_EQ(laid, StampLibraryColor(0));
      continue;
    }
    EXPECT_EQ(form->DocumentHost()->Settings().Intensity, 128);
    // Half the blue stamp over white.
    EXPECT_NEAR(int((laid >> 16) & 0xFF), 127, 8);
    EXPECT_NEAR(int(laid & 0xFF), (255 + int(StampLibraryColor(0) & 0xFF)) / 2, 8);
  }
  form->TMainSettings::UseTablet = false;
}

}  // namespace
}  // namespace brm
