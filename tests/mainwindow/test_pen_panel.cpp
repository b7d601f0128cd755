#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabletEvent>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "codecs/picture_io.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "mainwindow/document_mouse.h"
#include "mainwindow/drawing_colors.h"
#include "mainwindow/editor_window.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/pen_panel.h"
#include "mainwindow/toolbox_host.h"
#include "palettes/fill_palette.h"
#include "palettes/fuzzy_form.h"
#include "palettes/library_form.h"
#include "palettes/line_width_palette.h"
#include "palettes/tool_box.h"
#include "platform/alerts.h"
#include "platform/user_paths.h"
#include "raster/bitmap_layer.h"
#include "raster/clipart_file.h"
#include "raster/paint_context.h"
#include "raster/palette.h"
#include "raster/text_render.h"
#include "shared/controls/shape.h"
#include "views/image32.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

// The real main window with its tool box and pen panel, showing the pen tip, and a 40 x 30
// photo opened as the program opens it.
struct PenPanelTest : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  TChildForm* doc = nullptr;
  TPenPanel* pen = nullptr;

  void SetUp() override {
    form = test::PaintingMainWindow();
    form->TMainSettings::ShowShadow = true;
    std::vector<uint32_t> px(40 * 30);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
    SaveBitmapFile(env / "photo.bmp", px.data(), 40, 30);
    form->show();
    form->OpenImageFile(env / "photo.bmp");
    doc = form->NewDocument;
    ASSERT_NE(doc, nullptr);
    pen = form->PenPanel;
    ASSERT_NE(pen, nullptr);
    QApplication::processEvents();
  }
  TDockableForm* Box() const { return dynamic_cast<TDockableForm*>(form->DockableForm); }
  TMainDocumentHost& Host() const { return *form->DocumentHost(); }
  QWidget* Button(int32_t number) const { return Box()->Swatches[size_t(TDockableForm::SwatchOfButton(number))]; }
  // A clip-art file: colours on the left, the mask on the right.
  std::string ClipArtFile(const std::string& name, const std::vector<uint32_t>& px, int32_t w, int32_t h) {
    TBitmapWriteOptions options;
    options.BitsPerPixel = 24;
    const std::string path = env / name;
    SaveBitmapFile(path, px.data(), w, h, options);
    return path;
  }
};

TEST(TintBitmap, KeepsTheShadingOfTheBrightestChannel) {
  struct Case {
    uint32_t pixel;
    uint8_t r, g, b;
    uint32_t expected;
  };
  const Case cases[] = {
      {0xFFFFFFFFu, 255, 0, 0, 0xFFFF0000u},  // white tinted red is red
      {0x80808080u, 255, 0, 0, 0x80800000u},  // mid grey gives (128, 0, 0), its alpha kept
      {0xFF00FF00u, 10, 200, 30, 0xFF0AC81Eu},   {0xFFFFFFFFu, 0, 0, 0, 0xFF010000u},  // a black tint uses R = 1
      {0xFF000000u, 255, 255, 255, 0xFF000000u},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    b.SetSize(1, 1);
    b.ScanLine(0)[0] = c.pixel;
    TintBitmap(b, c.r, c.g, c.b);
    EXPECT_EQ(b.ScanLine(0)[0], c.expected) << std::hex << c.pixel;
  }
}

TEST_F(PenPanelTest, RecentColoursMoveToTheFrontAndTheNinthDropsTheOldest) {
  EXPECT_EQ(form->RecentColors, (std::array<int32_t, 8>{0, 0xFFFFFF, -1, -1, -1, -1, -1, -1}));
  // White is listed: it comes first, once.
  doc->LeftColor = 0xFFFFFF;
  Host().SetDrawingColor(dcLeft, 0xFFFFFF);
  EXPECT_EQ(form->RecentColors, (std::array<int32_t, 8>{0xFFFFFF, 0, -1, -1, -1, -1, -1, -1}));
  for (int32_t c = 1; c <= 7; ++c) Host().SetDrawingColor(dcRight, c * 0x10);
  EXPECT_EQ(form->RecentColors, (std::array<int32_t, 8>{0x70, 0x60, 0x50, 0x40, 0x30, 0x20, 0x10, 0xFFFFFF}));
  Host().SetDrawingColor(dcLeft, 0x30);
  EXPECT_EQ(form->RecentColors, (std::array<int32_t, 8>{0x30, 0x70, 0x60, 0x50, 0x40, 0x20, 0x10, 0xFFFFFF}));
  Host().SetDrawingColor(dcLeft, 0x99);  // new: white drops out
  EXPECT_EQ(form->RecentColors, (std::array<int32_t, 8>{0x99, 0x30, 0x70, 0x60, 0x50, 0x40, 0x20, 0x10}));
  // The pen panel's swatch shows both colours.
  EXPECT_EQ(TColor(pen->Patterns->Color()), TColor(0x99));
  EXPECT_EQ(TColor(pen->Patterns->Color2()), TColor(0x70));
  EXPECT_EQ(pen->Image321->Bitmap()->ScanLine(5)[5], Color32(TColor(0x99)));
}

// The style swatch stands 45 x 20 on the pen panel, and its picture covers it to the last column
// and row: after Reset it shows the left colour from edge to edge.
TEST_F(PenPanelTest, TheStyleSwatchIs45By20AndShowsTheLeftColourToItsEdges) {
  Host().SetDrawingColor(dcLeft, 0x2080C0);
  pen->SpeedButton3->click();
  EXPECT_EQ(pen->Image321->size(), QSize(45, 20));
  const TBitmap32& swatch = *pen->Image321->Bitmap();
  ASSERT_EQ(swatch.Width(), 45);
  ASSERT_EQ(swatch.Height(), 20);
  const QImage shown = pen->Image321->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(45, 20));
  for (const auto& [x, y] : {std::pair{0, 0}, {22, 10}, {44, 0}, {44, 19}, {0, 19}})
    EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFFu, 0xC08020u) << x << "," << y;
}

// Which 2 and 3 change the swatches only; in the Composite and Internet modes the objects keep
// their colours while the recent list, the pen colour and the pen tip change.
TEST_F(PenPanelTest, SwatchOnlyCallsAndCompositeModeLeaveTheDocumentsObjectsAlone) {
  // "Show Pen Tip" is on.
  form->TMainSettings::ShowShadow = Host().Settings().ShowShadow = true;
  form->TMainSettings::ShowShadowDefault = Host().Settings().ShowShadowDefault = true;
  const auto before = form->RecentColors;
  Host().SetDrawingColor(dcDocumentLeft, 0x123456);
  Host().SetDrawingColor(dcDocumentRight, 0x654321);
  EXPECT_EQ(TColor(pen->Patterns->Color()), TColor(0x123456));
  EXPECT_EQ(TColor(pen->Patterns->Color2()), TColor(0x654321));
  EXPECT_EQ(form->RecentColors, before);
  EXPECT_NE(doc->ImgView321->Bitmap()->PenColor, Color32(TColor(0x654321)));

  TBitmapLayer* line = doc->CreateObjectLayer(9, {2, 2, 20, 20});
  ASSERT_NE(line, nullptr);
  // An object of the Objects tab: leaving the Image tab draws only the Image tab's pending shapes
  // into the layer.
  line->OwnTab = tabObjects;
  line->SetSelected(true);
  const TColor32 kept = line->Color1;
  for (int32_t tab : {3, 4, 0}) {
    doc->SetTabIndex(tab);
    // Entering the Internet mode turns the pen tip off; the preference turns it on again.
    Host().Settings().ShowShadow = true;
    line->SetSelected(true);
    const TColor color = TColor(0x0000C0 + tab);
    doc->RightColor = color;
    Host().SetDrawingColor(dcRight, color);
    EXPECT_EQ(form->RecentColors[0], int32_t(color)) << tab;
    EXPECT_EQ(doc->ImgView321->Bitmap()->PenColor, Color32(color)) << tab;
    ASSERT_NE(doc->BrushOverlay, nullptr);
    const TBitmap32& tip = *doc->BrushOverlay->Bitmap();
    ASSERT_FALSE(tip.Empty());
    EXPECT_EQ(tip.ScanLine(tip.Height() / 2)[tip.Width() / 2] & 0xFFFFFFu, Color32(color) & 0xFFFFFFu) << tab;
    if (tab == 0)
      EXPECT_EQ(line->Color1, Color32(color));
    else
      EXPECT_EQ(line->Color1, kept) << tab;
  }
}

TEST_F(PenPanelTest, ColourButtonsFollowTheColourDepth) {
  TDockableForm* box = Box();
  ASSERT_NE(box, nullptr);
  doc->LeftColor = 0x112233;
  doc->RightColor = 0x445566;
  doc->ColorLabelTag = 0;
  Host().UpdateColorButtons();
  EXPECT_EQ(doc->LeftColor, TColor(0));
  EXPECT_EQ(doc->RightColor, TColor(0xFFFFFF));
  EXPECT_EQ(doc->StrokeColor, TColor(0));
  for (int32_t n = 1; n <= 16; ++n) EXPECT_EQ(!Button(n)->isHidden(), n == 8 || n == 16) << "QelBtn" << n;
  EXPECT_FALSE(box->spSkinSpeedButton15->isHidden());
  EXPECT_EQ(box->spSkinSpeedButton15->y(), 122);
  EXPECT_TRUE(box->PaintBox2->isHidden());
  EXPECT_TRUE(box->Image6->isHidden());

  // Sixteen colours: the buttons show the palette's entries.
  ASSERT_NE(ProgramPalette, nullptr);
  for (size_t i = 0; i < 16; ++i) ProgramPalette->palPalEntry[i] = {uint8_t(i * 16), uint8_t(i), 7, 0};
  doc->ColorLabelTag = 1;
  Host().UpdateColorButtons();
  EXPECT_EQ(box->ButtonColors[size_t(TDockableForm::SwatchOfButton(3))], TColor(16 | 1 << 8 | 7 << 16));
  EXPECT_EQ(box->ButtonColors[size_t(TDockableForm::SwatchOfButton(16))], TColor(240 | 15 << 8 | 7 << 16));
  for (int32_t n = 1; n <= 16; ++n) EXPECT_FALSE(Button(n)->isHidden()) << n;
  EXPECT_EQ(box->spSkinSpeedButton15->y(), 206);

  struct Chooser {
    int32_t code;
    bool grid, spectrum;
  };
  for (const Chooser c : {Chooser{2, true, false}, Chooser{3, false, true}, Chooser{4, false, true}}) {
    doc->ColorLabelTag = c.code;
    Host().UpdateColorButtons();
    EXPECT_EQ(!box->PaintBox2->isHidden(), c.grid) << c.code;
    EXPECT_EQ(!box->Image6->isHidden(), c.spectrum) << c.code;
  }
  // Other depths show the fixed colours, and a click gives the colour shown.
  EXPECT_EQ(box->ButtonColors[size_t(TDockableForm::SwatchOfButton(3))], TColor(0x000080));
  box->QelBtn8MouseUp(TDockableForm::SwatchOfButton(7), Qt::LeftButton);
  EXPECT_EQ(doc->LeftColor, TColor(0x008080));
}

TEST_F(PenPanelTest, TypedBrushSizesAreDigitsAtMost300AndZeroPaintsWithoutFault) {
  pen->Edit7->setText("12");
  EXPECT_EQ(form->LineWidth, 12);
  pen->Edit7->setText("12a");
  EXPECT_EQ(form->LineWidth, 12);
  EXPECT_EQ(pen->Edit7->text(), "12a");
  pen->Edit7->setText("400");
  EXPECT_EQ(form->LineWidth, 300);
  EXPECT_EQ(Host().Settings().LineWidth, 300);
  EXPECT_EQ(pen->Edit7->text(), "400");
  pen->Edit7->setText("0");
  EXPECT_EQ(form->LineWidth, 0);
  // A stroke with a zero-size brush runs (the sanitizers watch it).
  test::SurfaceMouse(*doc, QEvent::MouseButtonPress, {5, 5});
  test::SurfaceMouse(*doc, QEvent::MouseMove, {10, 8});
  test::SurfaceMouse(*doc, QEvent::MouseButtonRelease, {12, 9});
  EXPECT_EQ(form->LineWidth, 0);
}

// A size typed into the box gives a brush that paints: a stroke across the photo with the
// paint brush leaves the left colour under the middle of its path.
TEST_F(PenPanelTest, ABrushSizeTypedIntoTheBoxPaintsInTheLeftColour) {
  ASSERT_TRUE(Host().ToolButtonDown(tiDrawing));
  for (const char* size : {"1", "6", "12"}) {
    SCOPED_TRACE(size);
    form->OpenImageFile(env / "photo.bmp");
    doc = form->NewDocument;
    ASSERT_NE(doc, nullptr);
    pen->Edit7->setText("");
    pen->Edit7->setText(size);
    ASSERT_EQ(form->LineWidth, std::atoi(size));
    test::SurfaceMouse(*doc, QEvent::MouseButtonPress, {8, 15});
    for (int32_t x = 9; x <= 32; ++x) test::SurfaceMouse(*doc, QEvent::MouseMove, {x, 15});
    test::SurfaceMouse(*doc, QEvent::MouseButtonRelease, {32, 15});
    QApplication::processEvents();
    const TBitmap32& layer = *doc->ActiveLayer->Bitmap();
    for (int32_t x = 14; x <= 26; x += 4) EXPECT_EQ(layer.ScanLine(15)[x] & 0xFFFFFFu, 0u) << "x " << x;
  }
}

// A size typed with the paint brush in the chalk, pencil or crayon variant keeps that variant's
// tip at the new size; the other variants take the current brush picture.
TEST_F(PenPanelTest, ATypedSizeKeepsTheVariantsOwnTip) {
  ASSERT_TRUE(Host().ToolButtonDown(tiDrawing));
  const auto pixels = [](const TBitmap32& b) {
    return std::vector<TColor32>(b.Bits(), b.Bits() + b.Width() * b.Height());
  };
  struct Case {
    int32_t variant, picture;
  } cases[] = {{1, 6}, {3, 5}, {8, 4}, {0, 0}, {5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    Host().SetToolButtonTag(tiDrawing, c.variant);
    pen->Edit7->setText("");
    pen->Edit7->setText("20");
    const std::vector<TColor32> typed = pixels(*doc->PaintContext()->Brush);
    ASSERT_EQ(typed.size(), 400u);
    doc->SetBrushBitmap(Host().BrushImage(c.picture));
    EXPECT_EQ(typed, pixels(*doc->PaintContext()->Brush));
    doc->SetBrushBitmap(Host().BrushImage(c.picture == 0 ? 6 : 0));
    EXPECT_NE(typed, pixels(*doc->PaintContext()->Brush));
  }
}

// The pencil's built-in tip has a hard edge: full intensity a few pixels inside its round edge,
// nothing in the corners.
TEST_F(PenPanelTest, ThePencilTipIsHardEdged) {
  const auto level = [](const TBitmap32& tip, int32_t x, int32_t y) { return int32_t(tip.GetPixel(x, y) & 0xFF); };
  const TBitmap32& pencil = *Host().BrushImage(5);
  ASSERT_EQ(pencil.Width(), 100);
  for (const auto& [x, y] : {std::pair{3, 50}, {50, 50}, {96, 50}, {50, 3}, {50, 96}})
    EXPECT_EQ(level(pencil, x, y), 255) << x << "," << y;
  EXPECT_EQ(level(pencil, 2, 2), 0);
}

TEST_F(PenPanelTest, PenPressureDrivesTheIntensityOnlyForTheListedTools) {
  ASSERT_TRUE(Host().ToolButtonDown(tiDrawing));
  pen->Tablet1Packet(511);
  EXPECT_EQ(pen->trackbar5->value(), 255);
  pen->Tablet1Packet(200);
  EXPECT_EQ(pen->trackbar5->value(), 100);
  EXPECT_EQ(doc->PaintContext()->Alpha, 100);
  EXPECT_EQ(Host().Settings().Intensity, 100);
  // A tablet event through the application, with the tablet preference on.
  form->TMainSettings::UseTablet = true;
  QTabletEvent full(QEvent::TabletMove, QPointingDevice::primaryPointingDevice(), QPointF(1, 1), QPointF(1, 1), 1.0, 0,
                    0, 0, 0, 0, Qt::NoModifier, Qt::NoButton, Qt::NoButton);
  QCoreApplication::sendEvent(doc->PaintBox1, &full);
  EXPECT_EQ(pen->trackbar5->value(), 255);
  // The eyedropper is not listed: the pressure changes nothing.
  Box()->PressTool(tiNeedle);
  pen->Tablet1Packet(20);
  EXPECT_EQ(pen->trackbar5->value(), 255);
  form->TMainSettings::UseTablet = false;
}

// A new document's drawing style carries 255 minus the intensity it starts with.
TEST_F(PenPanelTest, ANewDocumentKeepsTheInverseOfItsIntensity) {
  pen->trackbar5->setValue(200);
  ASSERT_EQ(Host().Settings().Intensity, 200);
  form->OpenImageFile(env / "photo.bmp");
  TChildForm* second = form->NewDocument;
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, doc);
  EXPECT_EQ(second->PaintContext()->Alpha, 200);
  EXPECT_EQ(second->ImgView321->Bitmap()->InverseIntensity, 55);
}

TEST_F(PenPanelTest, PaintWithImageKeepsTheIntensityAboveZeroAndTheEraserTakesTheLayerAtZero) {
  Host().SetToolButtonTag(tiDrawing, 4);
  pen->trackbar5->setValue(0);
  EXPECT_EQ(pen->trackbar5->value(), 1);
  EXPECT_EQ(doc->PaintContext()->Alpha, 1);
  Host().SetToolButtonTag(tiDrawing, 0);
  Box()->PressTool(tiErase);
  pen->trackbar5->setValue(0);
  EXPECT_EQ(pen->trackbar5->value(), 0);
  const TBitmap32* source = doc->PaintContext()->StrokeSource();
  ASSERT_NE(source, nullptr);
  const TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  ASSERT_EQ(source->Width(), layer.Width());
  EXPECT_EQ(source->ScanLine(7)[9], layer.ScanLine(7)[9]);
  EXPECT_EQ(pen->Label17->text(), "Intensity:");
  EXPECT_EQ(form->PaintingHost()->StatusText(1), " Intensity: 0");
}

// "Reset" on the pen band makes objects solid again through the main window's one choice, which
// the text and 3D object renderers read.
TEST_F(PenPanelTest, ResetTicksTheMainWindowsObjectIsSolid) {
  form->RadioButton2->click();
  ASSERT_TRUE(form->RadioButton2->isChecked());
  TBitmap32& view = *doc->ImgView321->Bitmap();
  view.UseGradient = view.UsePattern = true;
  view.PatternTile = false;
  pen->SpeedButton3->click();
  EXPECT_TRUE(form->RadioButton1->isChecked());
  EXPECT_FALSE(form->RadioButton2->isChecked());
  EXPECT_FALSE(view.UseGradient);
  EXPECT_FALSE(view.UsePattern);
  EXPECT_TRUE(view.PatternTile);
  // The band holds no second pair of its own.
  EXPECT_TRUE(pen->findChildren<QRadioButton*>().isEmpty());
}

// "Reset" ends a fade and gives the brush back the intensity of the band.
TEST_F(PenPanelTest, ResetEndsAFade) {
  TBitmap32& view = *doc->ImgView321->Bitmap();
  TPaintContext* ctx = doc->PaintContext();
  ASSERT_NE(ctx, nullptr);
  pen->trackbar5->setValue(77);
  ctx->Alpha = 5;
  view.FadeOn = true;
  pen->SpeedButton3->click();
  EXPECT_FALSE(view.FadeOn);
  EXPECT_EQ(ctx->Alpha, 77);
  // Without a fade the intensity stays as it is.
  ctx->Alpha = 9;
  pen->SpeedButton3->click();
  EXPECT_EQ(ctx->Alpha, 9);
}

TEST_F(PenPanelTest, TheChannelListActsOnlyInTheChannelEraseVariant) {
  TPaintContext* ctx = doc->PaintContext();
  if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
  ctx->StrokeSource()->SetSize(2, 2);
  ctx->StrokeSource()->Clear(0xFF0000FFu);
  pen->ComboBox3->setCurrentIndex(1);  // "Red"
  Host().SetToolButtonTag(tiErase, 1);
  pen->ComboBox3Change();
  EXPECT_EQ(ctx->StrokeSource()->Width(), 2);
  Host().SetToolButtonTag(tiErase, 2);
  pen->ComboBox3Change();
  ASSERT_EQ(ctx->StrokeSource()->Width(), 40);
  EXPECT_NE(ctx->StrokeSource()->ScanLine(3)[3], doc->ActiveLayer->Bitmap()->ScanLine(3)[3]);
}

TEST_F(PenPanelTest, BrushStyleCancelChangesNothingAndOkAppliesTheGradient) {
  TBitmap32& view = *doc->ImgView321->Bitmap();
  doc->LeftColor = 0x0000FF;
  doc->RightColor = 0x00FF00;
  pen->RunFillPalette = [](TFillPalette& d) {
    d.Color1 = 0xFF123456u;
    d.CheckBox1->setChecked(true);
    d.GradientStyle = 1;
    return 2;
  };
  pen->FillPatternButtonClick();
  EXPECT_EQ(doc->LeftColor, TColor(0x0000FF));
  EXPECT_FALSE(view.UseGradient);
  EXPECT_FALSE(doc->InPopup);

  pen->RunFillPalette = [](TFillPalette& d) {
    d.Color1 = 0xFF123456u;
    d.CheckBox1->setChecked(true);
    d.RadioButton2->setChecked(true);
    d.GradientStyle = 4;
    d.Image321MouseUp(30, 41);  // the user clicks the gradient's centre in the preview
    return 1;
  };
  pen->FillPatternButtonClick();
  EXPECT_EQ(doc->LeftColor, TColor(0x563412));
  EXPECT_TRUE(view.UseGradient);
  EXPECT_TRUE(view.Hollow);
  EXPECT_TRUE(form->RadioButton2->isChecked());  // the main window's own choice
  EXPECT_FALSE(form->RadioButton1->isChecked());
  ASSERT_NE(view.PatternBitmap, nullptr);
  EXPECT_EQ(view.PatternBitmap->GradientStyle, 4);
  EXPECT_EQ(view.PatternBitmap->GradientClickPoint.X, 30);
  EXPECT_EQ(view.PatternBitmap->GradientClickPoint.Y, 41);
  // Style 4 is kept, but opening the dialog again presses no style button; the dialog gets the
  // click point back.
  int32_t pressed = -1, style = -1;
  TPoint click{-1, -1};
  pen->RunFillPalette = [&](TFillPalette& d) {
    pressed = 0;
    for (QToolButton* b : d.GradientButtons) pressed += b->isChecked();
    style = d.GradientStyle;
    click = d.ClickPoint;
    return 2;
  };
  pen->FillPatternButtonClick();
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(style, 4);
  EXPECT_EQ(click.X, 30);
  EXPECT_EQ(click.Y, 41);
}

// The brush style dialog's pattern list opens on the pattern chosen last; a row past the end of a
// list that has since shrunk opens on the last pattern, a row before it on the first. OK keeps the
// row shown, Cancel keeps the remembered one.
TEST_F(PenPanelTest, ThePatternListOpensOnThePatternChosenLast) {
  const std::string folder = env / "patterns";
  std::filesystem::create_directories(folder);
  const std::vector<uint32_t> px(8 * 8, 0xFF808080u);
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) SaveBitmapFile(folder + "/" + name, px.data(), 8, 8);
  form->TMainSettings::TextureDir = folder;
  struct TCase {
    int32_t remembered, shown;
  };
  for (const TCase c : {TCase{1, 1}, TCase{2, 2}, TCase{3, 2}, TCase{7, 2}, TCase{0, 0}, TCase{-1, 0}}) {
    SCOPED_TRACE(c.remembered);
    pen->PatternListIndex = c.remembered;
    int32_t shown = -2;
    std::string chosen, expected;
    pen->RunFillPalette = [&](TFillPalette& d) {
      EXPECT_EQ(d.ListBox1->count(), 3);
      shown = d.ListBox1->currentRow();
      chosen = d.SelectedPattern();
      if (QListWidgetItem* item = d.ListBox1->item(c.shown)) expected = item->text().toStdString();
      return 1;
    };
    pen->FillPatternButtonClick();
    EXPECT_EQ(shown, c.shown);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(chosen, expected);
    EXPECT_EQ(pen->PatternListIndex, c.shown);
  }
  pen->PatternListIndex = 2;
  pen->RunFillPalette = [](TFillPalette& d) {
    d.ListBox1->setCurrentRow(0);
    return 2;
  };
  pen->FillPatternButtonClick();
  EXPECT_EQ(pen->PatternListIndex, 2);
}

// "Angle:" is shown exactly when the angle bar is: hidden on a document that has no gradient yet,
// shown for the styles that have an angle, hidden for the others and while gradients are off.
TEST_F(PenPanelTest, TheAngleLabelShowsExactlyWithTheAngleBar) {
  struct TShown {
    bool bar = true, edit = true, label = true;
  };
  TShown seen;
  auto look = [&seen](TFillPalette& d) {
    seen = {d.Trackbar4->isVisibleTo(&d), d.Edit1->isVisibleTo(&d), d.Label1->isVisibleTo(&d)};
    return 2;
  };
  ASSERT_FALSE(bool(doc->ImgView321->Bitmap()->PatternBitmap));
  pen->RunFillPalette = look;
  pen->FillPatternButtonClick();
  EXPECT_FALSE(seen.bar);
  EXPECT_FALSE(seen.edit);
  EXPECT_FALSE(seen.label);
  struct TCase {
    bool on;
    int32_t style;
    bool angle;
  };
  for (const TCase c : {TCase{true, 1, true}, TCase{true, 5, false}, TCase{true, 9, true}, TCase{false, 1, false}}) {
    SCOPED_TRACE(c.style);
    pen->RunFillPalette = [c](TFillPalette& d) {
      d.CheckBox1->setChecked(c.on);
      d.GradientStyle = c.style;
      return 1;
    };
    pen->FillPatternButtonClick();
    ASSERT_TRUE(bool(doc->ImgView321->Bitmap()->PatternBitmap));
    seen = TShown{!c.angle, !c.angle, !c.angle};
    pen->RunFillPalette = look;
    pen->FillPatternButtonClick();
    EXPECT_EQ(seen.bar, c.angle);
    EXPECT_EQ(seen.edit, c.angle);
    EXPECT_EQ(seen.label, c.angle);
  }
}

// The crayon (picture 4) and chalk (picture 6) tips carry a grain that leaves pixels of the tip
// out, so that a dab shows the medium's texture: the waxy crayon keeps most of its tip, the chalk
// leaves more of it out.
TEST_F(PenPanelTest, CrayonAndChalkTipsAreGrainedAndTheCrayonKeepsMoreOfItsTip) {
  auto leftOut = [&](int32_t index) {
    const TBitmap32& tip = *Host().BrushImage(index);
    EXPECT_EQ(tip.Width(), 100);
    EXPECT_EQ(tip.Height(), 100);
    int32_t out = 0, all = 0;
    for (int32_t y = 30; y < 70; ++y)
      for (int32_t x = 30; x < 70; ++x) {
        ++all;
        out += tip.GetPixel(x, y) == 0xFF000000u;  // a grain pixel
      }
    return double(out) / all;
  };
  const double crayon = leftOut(4), chalk = leftOut(6);
  EXPECT_GT(crayon, 0.0);
  EXPECT_LT(crayon, 0.5);
  EXPECT_LT(crayon, chalk);
  EXPECT_LT(chalk, 1.0);
}

// With documents open but none of them active, accepted Brush Style still styles every open
// document; there is no active document to take the colours or a rebuilt gradient brush.
TEST_F(PenPanelTest, BrushStyleWithNoActiveDocumentStylesEveryOpenDocument) {
  TBitmap32& view = *doc->ImgView321->Bitmap();
  doc->LeftColor = 0x0000FF;
  form->MDIClient->setActiveSubWindow(nullptr);
  ASSERT_EQ(form->ActiveDocument(), nullptr);
  pen->RunFillPalette = [](TFillPalette& d) {
    d.Color1 = 0xFF123456u;
    d.CheckBox1->setChecked(true);
    d.GradientStyle = 2;
    return 1;
  };
  pen->FillPatternButtonClick();
  EXPECT_TRUE(view.UseGradient);
  ASSERT_NE(view.PatternBitmap, nullptr);
  EXPECT_EQ(view.PatternBitmap->GradientStyle, 2);
  EXPECT_EQ(doc->LeftColor, TColor(0x0000FF));
  EXPECT_FALSE(doc->InPopup);
}

// Accepted, Brush Style draws every selected text object again in its own colours and keeps that
// picture as the object's base; a selected object of another kind keeps its picture.
TEST_F(PenPanelTest, BrushStyleDrawsSelectedTextObjectsAgainAndNoOtherKind) {
  auto object = [&](int32_t kind) {
    auto* layer = new TBitmapLayer(doc->ImgView321->Layers());
    layer->ObjectKind = kind;
    layer->Text = "Ab";
    layer->Color1 = 0xFFC02010u;
    layer->Color2 = 0xFF1020C0u;
    layer->Bitmap()->SetSize(30, 30);
    layer->Bitmap()->Clear(0xFF00FF00u);
    layer->SetLocation(TFloatRect{2, 2, 32, 32});
    layer->SetSelected(true);
    return layer;
  };
  TBitmapLayer* text = object(15);
  TBitmapLayer* rounded = object(16);
  TBitmapLayer* box = object(3);
  TPaintingOptions& options = form->PaintingHost()->Options();
  options.TextRadius = 60;  // "Radius:"
  options.TextAngle = 45;   // "Angle:"
  pen->RunFillPalette = [](TFillPalette& d) {
    d.CheckBox1->setChecked(false);
    d.CheckBox2->setChecked(false);
    d.RadioButton1->setChecked(true);
    return 1;
  };
  pen->FillPatternButtonClick();

  TBitmap32 expected;
  expected.SetSize(1, 1);
  RenderText(expected, 0, 0, "Ab", 0, 0xFFC02010u, 0xFF1020C0u, false);
  const TBitmap32& drawn = *text->Bitmap();
  ASSERT_EQ(drawn.Width(), expected.Width());
  ASSERT_EQ(drawn.Height(), expected.Height());
  const int64_t n = int64_t(drawn.Width()) * drawn.Height();
  EXPECT_TRUE(std::equal(drawn.Bits(), drawn.Bits() + n, expected.Bits()));
  ASSERT_NE(text->BaseBitmap, nullptr);
  ASSERT_EQ(text->BaseBitmap->Width(), drawn.Width());
  EXPECT_TRUE(std::equal(drawn.Bits(), drawn.Bits() + n, text->BaseBitmap->Bits()));

  // Rounded text is drawn again on its circle with the text panel's radius and angle.
  TBitmap32 circle;
  circle.SetSize(30, 30);
  circle.Clear(0xFF00FF00u);
  TRect bounds{};
  DrawFilledText(circle, 60, 45, "Ab", 1, 0xFFC02010u, 0xFF1020C0u, false, bounds);
  const TBitmap32& round = *rounded->Bitmap();
  ASSERT_EQ(round.Width(), circle.Width());
  ASSERT_EQ(round.Height(), circle.Height());
  const int64_t m = int64_t(round.Width()) * round.Height();
  EXPECT_TRUE(std::equal(round.Bits(), round.Bits() + m, circle.Bits()));
  EXPECT_FALSE(std::all_of(round.Bits(), round.Bits() + m, [](TColor32 c) { return c == 0xFF00FF00u; }));

  const TBitmap32& kept = *box->Bitmap();
  ASSERT_EQ(kept.Width(), 30);
  ASSERT_EQ(kept.Height(), 30);
  EXPECT_TRUE(std::all_of(kept.Bits(), kept.Bits() + 900, [](TColor32 c) { return c == 0xFF00FF00u; }));
  EXPECT_EQ(box->BaseBitmap, nullptr);
}

TEST_F(PenPanelTest, CreateNewPatternOpensA32By32DocumentInThePaperColour) {
  form->TMainSettings::PaperColor = 0x00C08040;  // red 0x40, green 0x80, blue 0xC0
  const int32_t counter = form->UntitledCount;
  pen->RunFillPalette = [](TFillPalette& d) {
    d.Color1 = 0xFF0000FFu;
    d.Color2 = 0xFF00FF00u;
    return 5;
  };
  pen->FillPatternButtonClick();
  TChildForm* made = form->ActiveDocument();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, doc);
  EXPECT_EQ(made->windowTitle().toStdString(), "New Pattern " + std::to_string(counter));
  EXPECT_EQ(form->UntitledCount, counter + 1);
  const TBitmap32& picture = *made->ImgView321->Bitmap();
  EXPECT_EQ(picture.Width(), 32);
  EXPECT_EQ(picture.Height(), 32);
  EXPECT_EQ(picture.ScanLine(31)[31] & 0xFFFFFFu, 0x4080C0u);
  EXPECT_EQ(made->ColorDepthCode(), 4);
  EXPECT_EQ(made->LeftColor, TColor(0xFF0000));
  EXPECT_EQ(TColor(pen->Patterns->Color()), TColor(0xFF0000));
  // A cancelled dialog uses up no counter.
  pen->RunFillPalette = [](TFillPalette&) { return 2; };
  pen->FillPatternButtonClick();
  EXPECT_EQ(form->UntitledCount, counter + 1);
}

// "Create new brush": a 100 x 100 picture to draw a brush on, in white on black, shown at
// 90 dots per inch on both rulers, captioned with the next untitled number.
TEST_F(PenPanelTest, CreateNewBrushOpensABlack100By100DocumentAtNinetyDotsPerInch) {
  form->TMainSettings::newdpix = form->TMainSettings::newdpiy = 300;  // File > New's resolution is not taken
  const int32_t counter = form->UntitledCount;
  pen->SpeedButton2Click();
  TChildForm* made = form->ActiveDocument();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, doc);
  EXPECT_EQ(made->windowTitle().toStdString(), "New Brush " + std::to_string(counter));
  EXPECT_EQ(form->UntitledCount, counter + 1);
  EXPECT_EQ(made->RulerDpi().X, 90);
  EXPECT_EQ(made->RulerDpi().Y, 90);
  EXPECT_EQ(made->SizeText(), "100 x 100");
  EXPECT_EQ(made->ColorText(), "16M Colors");
  const TBitmap32& picture = *made->ImgView321->Bitmap();
  ASSERT_EQ(picture.Width(), 100);
  ASSERT_EQ(picture.Height(), 100);
  for (const auto& [x, y] : {std::pair{0, 0}, {50, 50}, {99, 99}}) EXPECT_EQ(picture.GetPixel(x, y), 0xFF000000u);
  ASSERT_NE(made->ActiveLayer, nullptr);
  EXPECT_EQ(made->ActiveLayer->Bitmap()->GetPixel(99, 0), 0xFF000000u);
}

TEST_F(PenPanelTest, TheFillStyleListShowsTheImageControlsOnlyForImage) {
  form->DocumentHost()->SetToolButtonTag(tiFill, 0);
  form->DocumentHost()->PressToolButton(tiFill);
  doc->UpdateToolState();
  form->UpdateCommandStates();
  for (int i = 0; i < 6; ++i) {
    pen->ComboBox4->setCurrentIndex(i);
    for (QWidget* w : {static_cast<QWidget*>(pen->edit3), static_cast<QWidget*>(pen->SpeedButton27),
                       static_cast<QWidget*>(pen->SpeedButton28), static_cast<QWidget*>(pen->Label13)})
      EXPECT_EQ(!w->isHidden(), i == 3) << i;
  }
}

// The panel shows what the tool in use works with, as the document's option bar says: the
// brush's intensity and fade, the ripple brush's radius, the fill's colour similarity and styles
// (its blend list for the blend fill), the watercolour brush's "Water Only ", the channel eraser's
// channels, the image brush's image; and the tools read the values set there.
TEST_F(PenPanelTest, TheControlsFollowTheToolAndReachIt) {
  struct Case {
    const char* name;
    int32_t tool, tag;
    std::vector<QWidget*> shown, hidden;
  };
  const std::vector<Case> cases = {
      {"brush",
       tiDrawing,
       0,
       {pen->trackbar5, pen->GaugeBar2},
       {pen->TrackBar3, pen->SRCheckBox2, pen->ComboBox3, pen->SpinEdit11}},
      {"watercolour brush", tiDrawing, 5, {pen->SRCheckBox2}, {pen->TrackBar3, pen->edit2}},
      {"image brush", tiDrawing, 4, {pen->edit2, pen->ImageBrowseButton}, {pen->SRCheckBox2, pen->ComboBox4}},
      {"fill", tiFill, 0, {pen->TrackBar3, pen->ComboBox4, pen->Label8}, {pen->GaugeBar2, pen->ComboBox10}},
      {"blend fill", tiFill, 2, {pen->TrackBar3, pen->ComboBox10}, {pen->ComboBox4}},
      {"channel eraser", tiErase, 2, {pen->ComboBox3}, {pen->TrackBar3, pen->SRCheckBox2}},
      {"ripple effect brush", tiEffect, 0, {pen->SpinEdit11, pen->RippleLabel}, {pen->TrackBar3}},
      {"noise effect brush", tiEffect, 1, {}, {pen->SpinEdit11, pen->RippleLabel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->DocumentHost()->SetToolButtonTag(c.tool, c.tag);
    form->DocumentHost()->PressToolButton(c.tool);
    doc->UpdateToolState();
    form->UpdateCommandStates();
    for (QWidget* w : c.shown) EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    for (QWidget* w : c.hidden) EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // The brush size and style are always there.
    EXPECT_FALSE(pen->Edit7->isHidden());
  }
  pen->GaugeBar2->setValue(35);
  pen->TrackBar3->setValue(42);
  pen->ComboBox4->setCurrentIndex(4);
  pen->ComboBox10->setCurrentIndex(13);
  pen->edit3->setEditText("/pictures/fill.png");
  pen->SpinEdit11->setValue(37);
  const TPaintingOptions& o = form->PaintingHost()->Options();
  EXPECT_EQ(o.Fade, 35);
  EXPECT_EQ(o.ColorSimilarity, 42);
  EXPECT_EQ(o.FillStyle, 4);
  EXPECT_EQ(o.FillBlendIndex, 13);
  EXPECT_EQ(o.FillImage, "/pictures/fill.png");
  EXPECT_EQ(o.RippleRadius, 37);
}

// A variant chosen from the tool box's menu shows its controls once the event loop runs, with
// nothing else to prompt the panel.
TEST_F(PenPanelTest, AVariantChosenFromTheToolBoxShowsItsControls) {
  // The tool's drop-down menu, as the tool box opens it, with the item a person picks.
  auto choose = [&](const std::string& caption) {
    Box()->PopupMenuAt = [&](QMenu* menu, const QPoint&) {
      for (QAction* a : menu->actions())
        if (a->text().toStdString() == caption) a->trigger();
    };
    // A click on the arrow beside the brush opens its menu.
    Box()->DrawingToolMouseDown(tiDrawing);
    Box()->ToolMouseUp(tiDrawing, Qt::LeftButton, true);
    QApplication::processEvents();
  };
  choose("Water Color");
  EXPECT_EQ(form->DocumentHost()->ToolButtonTag(tiDrawing), 5);
  EXPECT_FALSE(pen->SRCheckBox2->isHidden());
  choose("Normal");
  EXPECT_TRUE(pen->SRCheckBox2->isHidden());
}

TEST_F(PenPanelTest, ChosenImagesJoinBothListsAndTheSixthDropsTheOldest) {
  form->TMainSettings::UseMVStyle = false;
  form->TMainSettings::MaxMru = 5;
  std::string next;
  form->OpenPictureDialog = [&](TOpenRequest& r) {
    r.Files = {next};
    return true;
  };
  for (int i = 1; i <= 6; ++i) {
    next = env / ("paint" + std::to_string(i) + ".bmp");
    const uint32_t px[4] = {0xFF000000u + uint32_t(i), 0xFFFFFFFFu, 0xFF808080u, 0xFF000000u};
    SaveBitmapFile(next, px, 2, 2);
    pen->ImageBrowseButtonClick();
  }
  ASSERT_EQ(pen->edit2->count(), 6);
  ASSERT_EQ(pen->edit3->count(), 6);
  EXPECT_EQ(pen->edit2->itemText(0), "Use current image");
  EXPECT_EQ(pen->edit2->itemText(1).toStdString(), env / "paint6.bmp");
  EXPECT_EQ(pen->edit2->itemText(5).toStdString(), env / "paint2.bmp");
  EXPECT_EQ(pen->edit3->itemText(5).toStdString(), env / "paint2.bmp");
  EXPECT_EQ(pen->edit2->currentIndex(), 1);
  EXPECT_EQ(form->TMainSettings::ImageDir, env.Root());
  // The image brush was loaded from the chosen file.
  EXPECT_EQ(doc->PaintContext()->StrokeSource()->Width(), doc->ActiveLayer->Bitmap()->Width());

  // A chosen file that is gone is reported and changes nothing.
  next = env / "gone.bmp";
  pen->ImageBrowseButtonClick();
  ASSERT_FALSE(prompts.Records.empty());
  EXPECT_EQ(prompts.Records.back().Caption, "Error");
  EXPECT_EQ(prompts.Records.back().Text, "Unable to open file " + env / "gone.bmp");
  EXPECT_EQ(pen->edit2->count(), 6);
  EXPECT_EQ(pen->edit2->itemText(1).toStdString(), env / "paint6.bmp");
}

TEST_F(PenPanelTest, UseCurrentImageOnAnUnsavedDocumentShowsItsCaptionAndLoadsNothing) {
  pen->SpeedButton2Click();  // "Create new brush": an unsaved document
  TChildForm* unsaved = form->ActiveDocument();
  ASSERT_NE(unsaved, doc);
  EXPECT_EQ(unsaved->ImgView321->Bitmap()->Width(), 100);
  const std::string caption = unsaved->windowTitle().toStdString();
  EXPECT_EQ(caption.rfind("New Brush ", 0), 0u);
  TPaintContext* ctx = unsaved->PaintContext();
  ASSERT_NE(ctx, nullptr);
  if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
  ctx->StrokeSource()->SetSize(3, 3);
  pen->edit2->setCurrentIndex(1 < pen->edit2->count() ? 1 : 0);
  pen->edit2->setCurrentIndex(0);
  pen->Edit2Change();
  EXPECT_EQ(pen->edit2->currentText().toStdString(), caption);
  EXPECT_EQ(ctx->StrokeSource()->Width(), 3);
}

TEST_F(PenPanelTest, ClipArtEntriesBecomeTheStampWithTheirMaskAsAlpha) {
  const std::string folder = env / "art";
  std::filesystem::create_directory(folder);
  TBitmapWriteOptions options;
  options.BitsPerPixel = 24;
  // Width 3: column 0 the picture, column 1 the mask (pure green, then black), column 2 unused.
  const uint32_t px[6] = {0xFF102030u, 0xFF00FF00u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF777777u};
  SaveBitmapFile(folder + "/a.bmp", px, 3, 2, options);
  test::WriteFile(folder + "/b.bmp", std::string("not a picture"));
  test::WriteFile(folder + "/notes.txt", std::string("x"));
  form->ClipArtDir = folder;
  pen->loadclipart();
  ASSERT_EQ(form->listbox1->count(), 2);
  EXPECT_EQ(form->listbox1->item(0)->text().toStdString(), folder + "/a.bmp");
  form->listbox1->setCurrentRow(0);
  pen->listbox1Click();
  const TBitmap32* stamp = doc->PaintContext()->StampImage();
  ASSERT_NE(stamp, nullptr);
  ASSERT_EQ(stamp->Width(), 1);
  EXPECT_EQ(stamp->ScanLine(0)[0], 0xAD102030u);  // (174 x 255) shr 8 = 173
  EXPECT_EQ(stamp->ScanLine(1)[0], 0x00FFFFFFu);
  EXPECT_EQ(*form->Bitmap32List2[size_t(form->StampIndex)]->ScanLine(0), 0xAD102030u);
  // The damaged entry is reported and the stamp stays.
  const size_t before = prompts.Records.size();
  form->listbox1->setCurrentRow(1);
  pen->listbox1Click();
  EXPECT_GT(prompts.Records.size(), before);
  EXPECT_EQ(doc->PaintContext()->StampImage()->ScanLine(0)[0], 0xAD102030u);
}

// Saving a stamp writes it into the user's clip-art folder and lists it; with no document open
// nothing is reserved and nothing listed.
TEST_F(PenPanelTest, SavingClipArtWritesARealFileOrNothing) {
  const std::string folder = UserDataDir() + "/ClipArt";
  TPaintContext* ctx = doc->PaintContext();
  if (!ctx->StampImage()) ctx->StampImage() = new TBitmap32;
  ctx->StampImage()->SetSize(2, 1);
  ctx->StampImage()->ScanLine(0)[0] = 0xFF112233u;
  ctx->StampImage()->ScanLine(0)[1] = 0x80445566u;
  form->listbox1->clear();
  prompts.DefaultQuestionAnswer = mrYes;
  pen->MVSpeedButton1Click();
  ASSERT_EQ(form->listbox1->count(), 1);
  const std::string written = form->listbox1->item(0)->text().toStdString();
  EXPECT_EQ(written.rfind(folder + "/", 0), 0u);
  TBitmap32 back;
  ReadClipArt(written, back);
  EXPECT_EQ(back.ScanLine(0)[1], 0x80445566u);

  form->MDIClient->closeAllSubWindows();
  QApplication::processEvents();
  ASSERT_EQ(form->ActiveDocument(), nullptr);
  pen->MVSpeedButton1Click();
  EXPECT_EQ(form->listbox1->count(), 1);
  EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 1);
}

// The brush and line palette: what the user sets is applied on close; a tool click applies the
// current values again unseen, the chalk variant with its own tip.
TEST_F(PenPanelTest, TheLinePaletteAppliesItsValuesAndToolClicksApplyThemAgain) {
  pen->RunLineWidthPalette = [](TLineWidthPalette& p) {
    p.SetLineWidth(20);
    p.GaugeBar2->setValue(100);
    p.GaugeBar3->setValue(40);
    p.Checkbox1->setChecked(true);
    return 1;
  };
  pen->LineWidthButton->click();
  EXPECT_EQ(form->LineWidth, 20);
  EXPECT_EQ(pen->Edit7->text(), "20");
  EXPECT_EQ(pen->trackbar5->value(), 100);
  EXPECT_EQ(doc->PaintContext()->Alpha, 100);
  EXPECT_EQ(form->brushedge, 40);
  EXPECT_TRUE(doc->ImgView321->Bitmap()->RandomRotate);
  EXPECT_FALSE(doc->InPopup);
  const TBitmap32& tip = *doc->PaintContext()->Brush;
  EXPECT_EQ(tip.Width(), 20);

  // Item 0 keeps the palette's unscaled tip picture, so that preparing it again gives the same
  // tip: the brush size typed again, or a tool click of the tool box.
  const TBitmap32& item0 = *Host().BrushImage(0);
  EXPECT_EQ(item0.Width(), 100);
  form->BrushTempFile.clear();  // no work file to read the tip back from
  pen->Edit7->setText("20");
  EXPECT_EQ(doc->PaintContext()->Brush->Width(), 20);
  // A left click on the Paint Brush button while another tool is down.
  Box()->PressTool(tiLine);
  Box()->DrawingToolMouseDown(tiDrawing);
  Box()->PressTool(tiDrawing);
  Box()->ToolMouseUp(tiDrawing, Qt::LeftButton, false);
  ASSERT_TRUE(Box()->ToolDown(tiDrawing));
  EXPECT_EQ(doc->PaintContext()->Brush->Width(), 20);
  EXPECT_EQ(doc->PaintContext()->Brush->Height(), 20);

  // What every tool-button click runs first: the palette's values applied again, unseen.
  Host().SetToolButtonTag(tiDrawing, 1);  // chalk
  pen->LineWidthButtonClick(false);
  EXPECT_EQ(doc->BrushShape, 7);
  EXPECT_EQ(doc->PaintContext()->Brush->Width(), 20);
  auto same = [](const TBitmap32& a, const TBitmap32& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
      for (int32_t x = 0; x < a.Width(); ++x)
        if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
    return true;
  };
  EXPECT_TRUE(same(*Host().BrushImage(0), *Host().BrushImage(6)));  // the chalk picture
  TBitmap32 chalk;
  chalk.Assign(Host().BrushImage(0));
  Host().SetToolButtonTag(tiDrawing, 0);
  pen->LineWidthButtonClick(false);
  EXPECT_FALSE(same(*Host().BrushImage(0), chalk));
  EXPECT_EQ(doc->PaintContext()->Brush->Width(), 20);
}

// A custom tip (shape 7) with the pencil or crayon variant: the palette's hidden 100 x 100 tip
// image takes that variant's own picture, and its preview is the left colour at full master alpha
// whatever the intensity, with the tip's intensity as its alpha.
TEST_F(PenPanelTest, TheLinePaletteShowsThePencilOrCrayonPictureAsTheCustomTip) {
  ASSERT_TRUE(Host().ToolButtonDown(tiDrawing));
  doc->LeftColor = 0x3366CC;
  Host().SetDrawingColor(dcLeft, 0x3366CC);
  pen->trackbar5->setValue(100);
  struct Case {
    int32_t variant, picture;
  } cases[] = {{3, 5}, {8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    Host().SetToolButtonTag(tiDrawing, c.variant);
    doc->BrushShape = 7;
    const TBitmap32& picture = *Host().BrushImage(c.picture);
    ASSERT_EQ(picture.Width(), 100);
    ASSERT_EQ(picture.Height(), 100);
    bool shown = false;
    pen->RunLineWidthPalette = [&](TLineWidthPalette& p) {
      shown = true;
      const TBitmap32& tip = *p.Image322->Bitmap();
      EXPECT_EQ(tip.Width(), 100);
      EXPECT_EQ(tip.Height(), 100);
      const bool sized = tip.Width() == 100 && tip.Height() == 100;
      EXPECT_TRUE(sized && std::equal(tip.Bits(), tip.Bits() + 100 * 100, picture.Bits()));
      const TBitmap32& preview = *p.Image321->Bitmap();
      EXPECT_EQ(preview.MasterAlpha(), 255u);
      EXPECT_EQ(preview.DrawMode(), dmBlend);
      for (const auto& [x, y] : {std::pair{50, 50}, {2, 2}, {20, 70}}) {
        EXPECT_EQ(preview.GetPixel(x, y) & 0xFFFFFFu, Color32(TColor(0x3366CC)) & 0xFFFFFFu) << x << "," << y;
        EXPECT_EQ(preview.GetPixel(x, y) >> 24, picture.GetPixel(x, y) & 0xFFu) << x << "," << y;
      }
      return 1;
    };
    pen->LineWidthButton->click();
    EXPECT_TRUE(shown);
  }
}

// Sizes from the palette reach the 3D object being built and, in the Objects mode, every selected
// object; one with a paint context of its own takes a copy of the document's tip. Reset then turns
// the selected objects' gradient and pattern fill off.
TEST_F(PenPanelTest, TheLinePaletteSizesTheObjectInConstructionAndSelectedObjects) {
  Host().SetToolButtonTag(tiDrawing, 0);
  doc->SetTabIndex(tabObjects);
  auto* object3d = new TBitmapLayer(doc->ImgView321->Layers());
  test::SquareMesh(object3d->Mesh);
  doc->Object3DLayer = object3d;
  form->GMP1->SetSize(40, 40);
  // A line object: lines paint with a paint context of their own.
  TBitmapLayer* object = doc->CreateObjectLayer(9, {2, 2, 30, 12});
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->Bitmap()->PaintContext, nullptr);
  object->SetSelected(true);
  auto* unselected = new TBitmapLayer(doc->ImgView321->Layers());
  unselected->Bitmap()->SetSize(10, 10);
  unselected->OwnTab = unselected->CurrentTab = tabObjects;
  unselected->LineWidth = 3;
  unselected->SetSelected(false);
  pen->RunLineWidthPalette = [](TLineWidthPalette& p) {
    p.SetLineWidth(17);
    return 1;
  };
  pen->LineWidthButton->click();
  ASSERT_EQ(form->LineWidth, 17);
  EXPECT_EQ(object3d->Mesh.PenWidth, 17);
  EXPECT_EQ(object->LineWidth, 17);
  EXPECT_EQ(object->Bitmap()->linewidth(), 17);
  EXPECT_EQ(unselected->LineWidth, 3);
  const TBitmap32& tip = *doc->PaintContext()->Brush;
  const TBitmap32& own = *object->Bitmap()->PaintContext->Brush;
  ASSERT_EQ(tip.Width(), 17);
  ASSERT_EQ(own.Width(), tip.Width());
  ASSERT_EQ(own.Height(), tip.Height());
  EXPECT_TRUE(std::equal(own.Bits(), own.Bits() + own.Width() * own.Height(), tip.Bits()));

  object->Bitmap()->UseGradient = object->Bitmap()->UsePattern = true;
  unselected->Bitmap()->UseGradient = unselected->Bitmap()->UsePattern = true;
  // Reset with the pointer down, which keeps the objects selected.
  Box()->PressTool(tiPointer);
  ASSERT_TRUE(object->Selected());
  pen->SpeedButton3->click();
  EXPECT_TRUE(object->Selected());
  EXPECT_FALSE(object->Bitmap()->UseGradient);
  EXPECT_FALSE(object->Bitmap()->UsePattern);
  EXPECT_TRUE(unselected->Bitmap()->UseGradient);
  EXPECT_TRUE(unselected->Bitmap()->UsePattern);
  doc->Object3DLayer = nullptr;
  delete object3d;
}

// With "Show Pen Tip" on, the palette's values give every open document the variant's own tip,
// not only the active one.
TEST_F(PenPanelTest, TheLinePaletteGivesEveryOpenDocumentThePencilOrCrayonTip) {
  TChildForm* first = doc;
  form->OpenImageFile(env / "photo.bmp");
  TChildForm* second = form->NewDocument;
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  ASSERT_EQ(form->ActiveDocument(), second);
  pen->Edit7->setText("");
  pen->Edit7->setText("20");
  Host().Settings().ShowShadow = true;  // "Show Pen Tip"
  const auto pixels = [](const TBitmap32& b) {
    return std::vector<TColor32>(b.Bits(), b.Bits() + b.Width() * b.Height());
  };
  struct Case {
    int32_t variant, picture;
  } cases[] = {{3, 5}, {8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    first->SetBrushBitmap(Host().BrushImage(6));  // the chalk tip, before
    Host().SetToolButtonTag(tiDrawing, c.variant);
    pen->LineWidthButtonClick(false);
    const std::vector<TColor32> own = pixels(*first->PaintContext()->Brush);
    ASSERT_EQ(own.size(), 400u);
    first->SetBrushBitmap(Host().BrushImage(c.picture));
    EXPECT_EQ(own, pixels(*first->PaintContext()->Brush));
  }
}

// The clip-art panel's small preview shows the current stamp stretched over the whole box.
TEST_F(PenPanelTest, TheClipArtPreviewShowsTheStampStretched) {
  TBitmap32 stamp;
  stamp.SetSize(2, 1);
  stamp.ScanLine(0)[0] = 0xFFFF0000u;
  stamp.ScanLine(0)[1] = 0xFF0000FFu;
  Host().StampInverted(stamp);
  const QImage shot = pen->PaintBox1->grab().toImage();
  ASSERT_EQ(shot.width(), 41);
  EXPECT_EQ(shot.pixel(3, 10) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(shot.pixel(37, 10) & 0xFFFFFFu, 0x0000FFu);
}

// The clip-art pop-up's "Advanced settings": the stamp settings change only when the dialog is
// confirmed, and then the in-order sequence starts again from the first picture.
TEST_F(PenPanelTest, TheClipArtPopUpsAdvancedSettingsApplyOnlyOnOk) {
  struct Case {
    int result;  // how the settings dialog closes: 1 OK, 2 Cancel
    bool applied;
  } cases[] = {{1, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    TPaintingOptions& options = form->PaintingHost()->Options();
    options.StampReplaceRightColor = false;
    options.StampSelection = 0;
    options.StampNext = 3;
    bool shown = false;
    pen->RunClipartPopup = [](TClipartform&) { return 4; };
    form->RunModal = [&](QDialog& dialog) {
      auto* settings = dynamic_cast<TStamprefForm*>(&dialog);
      if (!settings) return 2;
      shown = true;
      settings->CheckBox1->setChecked(true);
      settings->InOrder->setChecked(true);
      return c.result;
    };
    pen->SpeedButton40Click();
    form->RunModal = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_EQ(options.StampReplaceRightColor, c.applied);
    EXPECT_EQ(options.StampSelection, c.applied ? 1 : 0);
    EXPECT_EQ(options.StampNext, c.applied ? 0 : 3);
  }
}

TEST(PenPanelSettings, TheClipArtFolderIsTheUsersOwnWhenThereIsOne) {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  const std::string own = UserDataDir() + "/clipart";
  std::filesystem::create_directories(own);
  const uint32_t px[2] = {0xFF0000FFu, 0xFFFFFFFFu};
  TBitmapWriteOptions options;
  options.BitsPerPixel = 24;
  SaveBitmapFile(own + "/dot.bmp", px, 2, 1, options);
  TMainForm form(std::vector<std::string>{"brightmere"}, TMainFormParts{});
  EXPECT_EQ(form.ClipArtDir, own);
  ASSERT_EQ(form.listbox1->count(), 1);
  EXPECT_EQ(form.listbox1->item(0)->text().toStdString(), own + "/dot.bmp");
}

TEST(FadeStyleList, ShowsFourSamplesWhoseFadeFollowsTheirIndex) {
  TfzyForm list;
  EXPECT_EQ(list.windowTitle(), "Fuzzyform");
  ASSERT_EQ(list.ListBox1->count(), 4);
  EXPECT_EQ(list.width(), 90);
  TBitmap32 single, reverse;
  TfzyForm::DrawSample(single, 90, TfzyForm::kItemHeight, 0);
  TfzyForm::DrawSample(reverse, 90, TfzyForm::kItemHeight, 2);
  EXPECT_NE(single.ScanLine(32)[3], reverse.ScanLine(32)[3]);
  list.ListBox1->setCurrentRow(2);
  list.ListBox1Click();
  EXPECT_EQ(list.ModalResult, 1);
  EXPECT_EQ(list.ItemIndex(), 2);
}

}  // namespace
}  // namespace brm
