// The page layout: where pictures sit on the page, the page image, printing through the printer
// seam (to PDF files), the exported page picture and the PDF file, read back with poppler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "codecs/raw_deflate.h"
#include "codecs/tif_lzw.h"
#include "common/test_util.h"
#include "files/browsers/selector_logic.h"
#include "platform/alerts.h"
#include "publish/print/jpeg_pdf.h"
#include "publish/print/page_layout.h"
#include "publish/print/printer.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/size_dialogs.h"
#include "shared/help_routing.h"
#include "views/image32.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

// A smooth picture (JPEG keeps it close): red across, green down, blue by the frame.
uint32_t Smooth(int32_t x, int32_t y, int32_t w, int32_t h, int32_t frame) {
  return 0xFF000000u | uint32_t(x * 255 / std::max(1, w - 1)) << 16 | uint32_t(y * 255 / std::max(1, h - 1)) << 8 |
         uint32_t(frame * 50 & 0xFF);
}

std::string Tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return "<failed>";
  return QString::fromUtf8(p.readAllStandardOutput()).toStdString();
}

std::string Field(const std::string& info, const std::string& name) {
  const auto at = info.find(name);
  if (at == std::string::npos) return {};
  auto start = info.find_first_not_of(' ', at + name.size());
  return info.substr(start, info.find('\n', start) - start);
}

// Mean absolute difference of the colour channels of `page` and `rendered` shifted by (dx, dy).
double MeanDifference(const TBitmap32& page, const TRawImage& rendered, int32_t dx, int32_t dy) {
  double sum = 0;
  int64_t n = 0;
  for (int32_t y = 0; y < page.Height() && y + dy < rendered.Height; ++y)
    for (int32_t x = 0; x < page.Width() && x + dx < rendered.Width; ++x) {
      const uint32_t a = page.GetPixel(x, y), b = rendered.Pixels[int64_t(y + dy) * rendered.Width + x + dx];
      for (int shift : {0, 8, 16}) sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
      n += 3;
    }
  return n ? sum / double(n) : 1e9;
}

struct PageLayout : ::testing::Test {
  test::TTempDir dir;
  TPromptRecorder prompts;
  TQtPagePrinter printer;
  std::vector<std::unique_ptr<TBitmap32>> pictures;

  void SetUp() override {
    printer.SetPdfFolder(dir.Path());
    printer.PrintDialogAnswer = true;
    SetPrinter(&printer);
  }
  void TearDown() override { SetPrinter(nullptr); }

  const TBitmap32* Make(int32_t w, int32_t h, int32_t frame = 0) {
    auto b = std::make_unique<TBitmap32>();
    b->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) b->SetPixel(x, y, Smooth(x, y, w, h, frame));
    pictures.push_back(std::move(b));
    return pictures.back().get();
  }
  TLayoutDocument Still(int32_t w, int32_t h, int32_t dpi, bool active) {
    TLayoutDocument d;
    d.Picture = Make(w, h);
    d.Layers = {d.Picture};
    d.ImageWidth = w, d.ImageHeight = h;
    d.DpiX = d.DpiY = dpi;
    d.Active = active;
    return d;
  }
  TLayoutDocument Animation(int32_t w, int32_t h, int32_t frames) {
    TLayoutDocument d;
    d.IsAnimation = true;
    for (int32_t f = 0; f < frames; ++f) d.Layers.push_back(Make(w, h, f));
    d.Picture = d.Layers[0];
    d.ImageWidth = w, d.ImageHeight = h;
    d.Active = true;
    return d;
  }
  static TRect Loc(const MultiPrintRec& rec) {
    const TFloatRect r = rec.PageLayer->Location();
    return TRect{int32_t(r.Left), int32_t(r.Top), int32_t(r.Right), int32_t(r.Bottom)};
  }
  std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }
  // "Export..." to a typed name.
  TLayoutSaveRequest asked;  // what the last Export asked for
  void Export(TLayoutform& form, const std::string& typed) {
    form.ChooseName = [&](TLayoutSaveRequest& r) {
      asked = r;
      r.FileName = typed;
      return true;
    };
    form.BitBtn4Click();
  }
};

TEST_F(PageLayout, OnlyTheActivePictureShowsUntilAllWindowsAreShown) {
  TLayoutform form(
      {Still(96, 48, 96, false), Still(150, 75, 150, true), Still(0, 0, 96, false), Still(10, 10, 96, false)}, {});
  EXPECT_EQ(form.windowTitle().toStdString(), "  Print");
  EXPECT_EQ(form.Image321->Bitmap()->Width(), 170);
  EXPECT_EQ(form.Image321->Bitmap()->Height(), 220);
  EXPECT_EQ(form.PageDpi, 20);
  EXPECT_EQ(form.RsRuler1->DPI(), 20);
  EXPECT_EQ(form.RsRuler1->Units(), ruInch);
  EXPECT_EQ(form.RsRulerCorner1->UnitText(), "in");
  // The empty picture is left out; the active document comes last, on top.
  ASSERT_EQ(form.PrintList.size(), 3u);
  const MultiPrintRec& active = form.PrintList.back();
  EXPECT_EQ(form.CurrentPrintRec, &active);
  EXPECT_EQ(active.DocumentIndex, 1);
  // 150 x 75 at 150 DPI is 1 x 0.5 inch: 20 x 10 page-view pixels in the top-left corner.
  EXPECT_EQ(Loc(active), (TRect{0, 0, 20, 10}));
  EXPECT_EQ(form.ImageDpiX, 150);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit3->value(), 1.0);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit4->value(), 0.5);
  std::set<int32_t> groups;
  for (const MultiPrintRec& rec : form.PrintList) {
    EXPECT_EQ(rec.PageLayer->Visible(), &rec == &active);
    EXPECT_NE(LayerGroup(rec.PageLayer), 0);
    groups.insert(LayerGroup(rec.PageLayer));
  }
  EXPECT_EQ(groups.size(), 3u);
  form.SpeedButton9->click();
  for (const MultiPrintRec& rec : form.PrintList) EXPECT_TRUE(rec.PageLayer->Visible());
  form.SpeedButton9->click();
  for (const MultiPrintRec& rec : form.PrintList) EXPECT_EQ(rec.PageLayer->Visible(), &rec == &active);
}

// The header and footer boxes are narrower than their default texts and show them from the start;
// the grid colour's drop-down button sits right of its swatch, on the grid size's row.
TEST_F(PageLayout, HeaderFooterAndGridColourRows) {
  TLayoutform form({Still(96, 48, 96, false)}, {});
  for (QLineEdit* e : {form.Edit1, form.Edit2}) {
    EXPECT_TRUE(e->text().startsWith("Place "));
    EXPECT_EQ(e->cursorPosition(), 0);
  }
  form.layout()->activate();
  const QRect swatch = form.Patterns->geometry(), drop = form.FillPatternButton->geometry();
  EXPECT_EQ(drop.left(), swatch.right() + 1);
  EXPECT_EQ(drop.center().y(), swatch.center().y());
  EXPECT_EQ(swatch.center().y(), form.SpinEdit1->geometry().center().y());
}

TEST_F(PageLayout, PaperAndResolutionDialogs) {
  TLayoutform form({Still(96, 96, 0, true)}, {});
  // A ruler DPI of 0 sizes at 96: one inch is 20 page-view pixels.
  EXPECT_EQ(Loc(form.PrintList.front()), (TRect{0, 0, 20, 20}));
  EXPECT_EQ(form.ImageDpiX, 96);
  struct Case {
    double x, y;
    bool paper;
    int32_t pageDpi, viewW, viewH, imageDpiX;
  } cases[] = {
      {13, 8, true, 15, 195, 120, 96},    // a side above 12 inches: 15 DPI
      {8.5, 11, true, 20, 170, 220, 96},  // back to 20
      {0.5, 11, true, 20, 170, 220, 96},  // below 1 changes nothing
      {48, 0, false, 20, 170, 220, 96},   // nor does a DPI of 0
      {48, 48, false, 20, 170, 220, 48},
  };
  for (const Case& c : cases) {
    form.AskSizes = [&](double& x, double& y, bool paper) {
      EXPECT_EQ(paper, c.paper);
      x = c.x, y = c.y;
      return true;
    };
    if (c.paper)
      form.ChangePaperDimensions1Click();
    else
      form.ChangeDPI1Click();
    EXPECT_EQ(form.PageDpi, c.pageDpi) << c.x << " x " << c.y;
    EXPECT_EQ(form.Image321->Bitmap()->Width(), c.viewW) << c.x << " x " << c.y;
    EXPECT_EQ(form.Image321->Bitmap()->Height(), c.viewH) << c.x << " x " << c.y;
    EXPECT_EQ(form.ImageDpiX, c.imageDpiX);
  }
  // At 48 DPI the 96-pixel picture is two inches.
  EXPECT_EQ(Loc(form.PrintList.front()), (TRect{0, 0, 40, 40}));
}

TEST_F(PageLayout, BoxesUnitsProportionsAndNextImage) {
  TLayoutform form({Still(200, 100, 100, true), Still(50, 50, 50, false)}, {});
  MultiPrintRec& rec = *form.CurrentPrintRec;
  form.SpinFloatEdit1->setValue(1.5);  // left, in inches: the width stays
  EXPECT_EQ(Loc(rec), (TRect{30, 0, 70, 20}));
  // Centimetres and back give the inch values again; the picture does not move.
  form.Centimeters1->trigger();
  EXPECT_FALSE(form.InchUnits);
  EXPECT_EQ(form.RsRuler2->Units(), ruCenti);
  EXPECT_EQ(form.RsRulerCorner1->UnitText(), "cm");
  EXPECT_NEAR(form.SpinFloatEdit1->value(), 3.81, 1e-9);
  EXPECT_NEAR(form.SpinFloatEdit3->value(), 5.08, 1e-9);
  form.Inches1->trigger();
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit1->value(), 1.5);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit3->value(), 2.0);
  EXPECT_EQ(Loc(rec), (TRect{30, 0, 70, 20}));
  // A typed width with proportions kept sets the height box once.
  form.CheckBox4->setChecked(true);
  form.SpinFloatEdit3->setValue(3);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit4->value(), 1.5);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit3->value(), 3.0);
  EXPECT_EQ(Loc(rec), (TRect{30, 0, 90, 30}));
  EXPECT_EQ(rec.PageLayer->Bitmap()->Width(), 60);
  // Stretched over the page, then back to the natural size in the corner.
  form.StretchImg->click();
  EXPECT_EQ(Loc(rec), (TRect{0, 0, 170, 220}));
  form.StretchImg->click();
  EXPECT_EQ(Loc(rec), (TRect{0, 0, 40, 20}));
  // "Next Image" on the last entry selects the first; the current entry stays.
  ASSERT_EQ(&form.PrintList.back(), &rec);
  form.NextImage1->trigger();
  EXPECT_TRUE(form.PrintList.front().PageLayer->Selected());
  EXPECT_FALSE(rec.PageLayer->Selected());
  EXPECT_EQ(form.CurrentPrintRec, &rec);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit3->value(), 1.0);  // 50 pixels at 50 DPI
  // Send to Back puts the current entry first in the drawing order.
  form.SendtoBack1->trigger();
  EXPECT_EQ(&form.PrintList.front(), &rec);
}

TEST_F(PageLayout, DraggingAndCentringFollowThePicture) {
  TLayoutform form({Still(200, 100, 100, true)}, {});
  MultiPrintRec& rec = *form.CurrentPrintRec;
  // A drag ends with the layer's new place: its picture is redrawn at the size and the boxes follow.
  form.RBMouseDown(rec.PageLayer);
  rec.PageLayer->SetLocation(TFloatRect{10, 20, 70, 50});
  form.RBMouseup(rec.PageLayer);
  EXPECT_EQ(rec.PageLayer->Bitmap()->Width(), 60);
  EXPECT_EQ(rec.PageLayer->Bitmap()->Height(), 30);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit1->value(), 0.5);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit2->value(), 1.0);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit3->value(), 3.0);
  // Centred on the 170 x 220 page: horizontally, then both ways.
  form.SpeedButton2->click();
  EXPECT_EQ(Loc(rec), (TRect{55, 20, 115, 50}));
  form.SpeedButton3->click();
  EXPECT_EQ(Loc(rec), (TRect{55, 95, 115, 125}));
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit2->value(), 4.75);
  // Nothing selected: the boxes move nothing.
  form.deselect();
  form.SpinFloatEdit1->setValue(2);
  EXPECT_EQ(Loc(rec), (TRect{55, 95, 115, 125}));
  // Centred vertically only: the left edge stays.
  form.RBMouseDown(rec.PageLayer);
  rec.PageLayer->SetLocation(TFloatRect{10, 20, 70, 50});
  form.RBMouseup(rec.PageLayer);
  form.SpeedButton1->click();
  EXPECT_EQ(Loc(rec), (TRect{10, 95, 70, 125}));
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit1->value(), 0.5);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit2->value(), 4.75);
}

// "Bring to Front" and "Send to Back" move the chosen picture over or under the others, on the
// page view and in the page that is printed.
TEST_F(PageLayout, TheOrderMenuPutsThePictureOverOrUnderTheOthers) {
  const TLayoutDocument red = Still(96, 96, 96, false), blue = Still(96, 96, 96, true);
  pictures[0]->Clear(0xFFFF0000u);
  pictures[1]->Clear(0xFF0000FFu);
  TLayoutform form({red, blue}, {});
  form.SpeedButton9->click();  // every picture shown
  ASSERT_EQ(form.PrintList.size(), 2u);
  MultiPrintRec& under = form.PrintList.front();
  MultiPrintRec& over = form.PrintList.back();
  ASSERT_EQ(form.CurrentPrintRec, &over);  // the active document, blue, lies on top
  const auto front = [&] {
    form.RenderPage();
    return form.Image322.GetPixel(48, 48);
  };
  EXPECT_EQ(front(), 0xFF0000FFu);
  form.RBMouseDown(under.PageLayer);
  form.BringtoFront1->trigger();
  EXPECT_EQ(&form.PrintList.back(), &under);
  EXPECT_GT(under.PageLayer->Index(), over.PageLayer->Index());
  EXPECT_EQ(front(), 0xFFFF0000u);
  form.SendtoBack1->trigger();
  EXPECT_EQ(&form.PrintList.front(), &under);
  EXPECT_LT(under.PageLayer->Index(), over.PageLayer->Index());
  EXPECT_EQ(front(), 0xFF0000FFu);
}

// A new font or text redraws the selected header or footer at the page scale (its size in
// pixels at the picture resolution, 20 page-view pixels an inch), where it stands.
TEST_F(PageLayout, FontAndTextChangesRedrawTheSelectedHeaderOrFooterInPlace) {
  TLayoutform form({Still(4, 4, 96, true)}, {});
  form.Edit1->setText("Header");
  form.Edit2->setText("Footer");
  form.CheckBox2->click();
  form.CheckBox3->click();
  ASSERT_NE(form.HeaderLayer, nullptr);
  ASSERT_NE(form.FooterLayer, nullptr);
  const auto sizeOf = [](const std::string& text, const TCanvasFont& font) {
    TBitmap32 measure;
    measure.SetSize(1, 1);
    measure.SetFont(font);
    const TSize t = measure.TextExtent(text);
    return std::pair<float, float>{float(t.cx * 20 / 96), float(t.cy * 20 / 96)};
  };
  const auto sizeIs = [](TBitmapLayer* layer, std::pair<float, float> size) {
    const TFloatRect r = layer->Location();
    return r.Right - r.Left == size.first && r.Bottom - r.Top == size.second;
  };
  const TCanvasFont start = form.Settings.Font;
  // The footer dragged to a place of its own, then chosen.
  form.FooterLayer->SetLocation(
      TFloatRect{30, 100, 30 + sizeOf("Footer", start).first, 100 + sizeOf("Footer", start).second});
  form.RBMouseDown(form.FooterLayer);
  TCanvasFont large = start;
  large.Size = 30;
  bool asked = false;
  form.ChooseFont = [&](TCanvasFont& f) {
    asked = true;
    EXPECT_EQ(f.Size, form.Settings.Font.Size);
    f = large;
    return true;
  };
  form.FontStyleButton->click();
  ASSERT_TRUE(asked);
  EXPECT_EQ(form.Settings.Font.Size, 30);
  EXPECT_EQ(form.FooterLayer->Location().Left, 30);
  EXPECT_EQ(form.FooterLayer->Location().Top, 100);
  EXPECT_TRUE(sizeIs(form.FooterLayer, sizeOf("Footer", large)));
  EXPECT_TRUE(sizeIs(form.HeaderLayer, sizeOf("Header", start)));  // not chosen: as it was
  // Typing into the footer's box redraws it in place too.
  form.Edit2->setText("Footer, longer");
  EXPECT_EQ(form.FooterLayer->Location().Left, 30);
  EXPECT_TRUE(sizeIs(form.FooterLayer, sizeOf("Footer, longer", large)));
  // The header chosen: a smaller font redraws it where it stands.
  const TFloatRect header = form.HeaderLayer->Location();
  form.RBMouseDown(form.HeaderLayer);
  large.Size = 16;
  form.FontStyleButton->click();
  EXPECT_EQ(form.HeaderLayer->Location().Left, header.Left);
  EXPECT_EQ(form.HeaderLayer->Location().Top, header.Top);
  EXPECT_TRUE(sizeIs(form.HeaderLayer, sizeOf("Header", large)));
  // A font dialog closed without a choice changes nothing.
  form.ChooseFont = [](TCanvasFont& f) {
    f.Size = 72;
    return false;
  };
  form.FontStyleButton->click();
  EXPECT_EQ(form.Settings.Font.Size, 16);
  EXPECT_TRUE(sizeIs(form.HeaderLayer, sizeOf("Header", large)));
}

// With the program palette asked for, a GIF or BMP export holds only the palette's colours.
TEST_F(PageLayout, ExportsWithTheProgramPaletteHoldOnlyItsColours) {
  InstallLzwCodecs();  // as the program does on starting
  TLayoutSettings settings;
  settings.OptPal = true;
  settings.ProgramPalette = {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u};
  TLayoutform form({Still(40, 30, 96, true)}, settings);
  const std::set<uint32_t> palette(settings.ProgramPalette.begin(), settings.ProgramPalette.end());
  for (const char* name : {"p.gif", "p.bmp"}) {
    SCOPED_TRACE(name);
    Export(form, Path(name));
    EXPECT_TRUE(prompts.Records.empty());
    const TRawImage page = LoadPictureFile(Path(name));
    ASSERT_EQ(page.Width, 816);
    EXPECT_EQ(page.BitsPerPixel, 8);
    std::set<uint32_t> used;
    for (uint32_t p : page.Pixels) used.insert(p | 0xFF000000u);
    EXPECT_TRUE(std::includes(palette.begin(), palette.end(), used.begin(), used.end()));
    EXPECT_GT(used.size(), 2u);  // the picture's gradient takes several of them
  }
}

TEST_F(PageLayout, ThePageImageAndItsGrid) {
  TLayoutform form({Still(10, 10, 96, true)}, {});
  form.RenderPage();
  EXPECT_EQ(form.Image322.Width(), 816);
  EXPECT_EQ(form.Image322.Height(), 1056);
  // The layout keeps page-view pixels (2 x 2 for this picture), mapped back to 9 x 9.
  EXPECT_EQ(form.Image322.GetPixel(0, 0), Smooth(0, 0, 10, 10, 0));
  EXPECT_EQ(form.Image322.GetPixel(9, 0), 0xFFFFFFFFu);
  form.GridColor = 0xFF00FF01u;  // a colour the picture does not hold
  form.SpinEdit1->setValue(5);   // a grid size change also ticks the grid box
  form.SpinEdit1->setValue(3);
  ASSERT_TRUE(form.CheckBox1->isChecked());
  form.RenderPage();
  const TBitmap32& page = form.Image322;
  auto grid = [&](int32_t x, int32_t y) { return page.GetPixel(x, y) == 0xFF00FF01u; };
  int32_t vertical = 0, horizontal = 0;
  for (int32_t x = 0; x < 40; ++x) vertical += grid(x, 1);
  for (int32_t y = 0; y < 40; ++y) horizontal += grid(1, y);
  EXPECT_EQ(vertical, 10);
  EXPECT_EQ(horizontal, 10);
  for (int32_t k = 0; k < 10; ++k) EXPECT_TRUE(grid(3 * k, 29)) << k;
  // Each picture pixel is a 3 x 3 cell: 30 x 30 covered, white beyond.
  EXPECT_EQ(page.GetPixel(29, 29), Smooth(9, 9, 10, 10, 0));
  EXPECT_EQ(page.GetPixel(30, 5), 0xFFFFFFFFu);
  EXPECT_EQ(page.GetPixel(5, 30), 0xFFFFFFFFu);
}

TEST_F(PageLayout, AHeaderInTheCornerIsDrawnOneLower) {
  TLayoutform form({Still(4, 4, 96, true)}, {});
  form.Edit1->setText("Title");
  form.CheckBox2->click();
  ASSERT_NE(form.HeaderLayer, nullptr);
  EXPECT_TRUE(form.HeaderLayer->Visible());
  EXPECT_EQ(form.HeaderLayer->Location().Top, 2);
  form.PrintList.front().PageLayer->SetLayerOptions(0x60000000u);  // the picture out of the way
  const TFloatRect r = form.HeaderLayer->Location();
  form.HeaderLayer->SetLocation(TFloatRect{0, 0, r.Right - r.Left, r.Bottom - r.Top});
  form.RenderPage();
  TBitmap32 expected;
  expected.SetSize(form.Image322.Width(), form.Image322.Height());
  expected.Clear(0xFFFFFFFFu);
  expected.SetFont(form.Settings.Font);
  expected.Textout(0, 1, "Title");
  int32_t dark = 0, differ = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      dark += form.Image322.GetPixel(x, y) != 0xFFFFFFFFu;
      differ += form.Image322.GetPixel(x, y) != expected.GetPixel(x, y);
    }
  EXPECT_GT(dark, 20);
  EXPECT_EQ(differ, 0);
  // Unticked, the header is hidden and left out of the page.
  form.CheckBox2->click();
  EXPECT_FALSE(form.HeaderLayer->Visible());
  form.RenderPage();
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(form.Image322.GetPixel(x, y), 0xFFFFFFFFu);
}

TEST_F(PageLayout, ExportWritesByExtension) {
  TLayoutSettings settings;
  settings.PaperColor = 0xFFFFFFFFu;
  TLayoutform form({Still(20, 10, 96, true)}, settings);
  // No extension: ".BMP" is added.
  Export(form, Path("page"));
  EXPECT_EQ(asked.Title, "Save Page as...");
  EXPECT_EQ(asked.FileName, "  Print");  // the file-name part of the layout's caption
  EXPECT_EQ(asked.Filter, FileFilter(TFileFilter::PageExportDialog));
  ASSERT_TRUE(fs::exists(Path("page.BMP")));
  EXPECT_EQ(form.windowTitle().toStdString(), Path("page.BMP"));
  EXPECT_EQ(form.Settings.SaveImageDir, dir.Path());
  TRawImage bmp = LoadPictureFile(Path("page.BMP"));
  EXPECT_EQ(bmp.Width, 816);
  EXPECT_EQ(bmp.Pixels[0] | 0xFF000000u, Smooth(0, 0, 20, 10, 0));
  // A transparent PNG: only the paper-coloured pixels become transparent.
  prompts.Answers = {mrYes};
  Export(form, Path("t.png"));
  ASSERT_FALSE(prompts.Records.empty());
  EXPECT_EQ(prompts.Records.back().Caption, "PNG Format");
  EXPECT_EQ(prompts.Records.back().Text,
            "Do you wish to save this file as a transparent PNG?\rNOTE: The Paper color will be used as the "
            "transparent color.");
  TRawImage png = LoadPictureFile(Path("t.png"));
  ASSERT_TRUE(png.HasAlpha);
  EXPECT_EQ(png.Pixels[5] >> 24, 0xFFu);                      // picture
  EXPECT_EQ(png.Pixels[int64_t(100) * 816 + 500] >> 24, 0u);  // paper
  // JPEG through the picture dialog: the option pages' start values, quality 100.
  Export(form, Path("q.jpg"));
  EXPECT_EQ(Tool("identify", {"-format", "%Q", QString::fromStdString(Path("q.jpg"))}), "100");
  // Extensions the filter offers without a writer of their own name.
  Export(form, Path("a.JIF"));
  Export(form, Path("a.DIB"));
  std::ifstream jif(Path("a.JIF"), std::ios::binary), dib(Path("a.DIB"), std::ios::binary);
  EXPECT_EQ(jif.get(), 0xFF);
  EXPECT_EQ(jif.get(), 0xD8);
  EXPECT_EQ(dib.get(), 'B');
  EXPECT_EQ(dib.get(), 'M');
  // ".SKN": the page's BMP in one raw deflate stream.
  Export(form, Path("a.skn"));
  std::ifstream skn(Path("a.skn"), std::ios::binary);
  const std::vector<uint8_t> packed((std::istreambuf_iterator<char>(skn)), {});
  const std::vector<uint8_t> inflated = InflateRaw(packed.data(), packed.size());
  const TRawImage sknPage = LoadPictureStream(inflated.data(), inflated.size());
  EXPECT_EQ(sknPage.Width, 816);
  EXPECT_EQ(sknPage.Height, 1056);
  // Another extension alerts and writes nothing.
  prompts.Records.clear();
  Export(form, Path("a.xyz"));
  EXPECT_FALSE(fs::exists(Path("a.xyz")));
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Warning");
  EXPECT_EQ(prompts.Records[0].Text, "Sorry, at this time Brightmere is unable to save .XYZ format files.");
  // An existing file is kept when the user says No.
  const auto before = fs::last_write_time(Path("a.DIB"));
  prompts.Answers = {mrNo};
  Export(form, Path("a.DIB"));
  EXPECT_EQ(prompts.Records.back().Caption, "File already exists");
  EXPECT_EQ(fs::last_write_time(Path("a.DIB")), before);
}

TEST_F(PageLayout, ExportedPngFollowsTheChosenCompression) {
  TLayoutSettings settings;
  settings.PaperColor = 0xFFFFFFFFu;
  TLayoutform form({Still(20, 10, 96, true)}, settings);
  form.RenderPage();
  // The mostly white page: stored it takes at least its raw bytes, packed it takes a small part.
  const uintmax_t raw = uintmax_t(form.Image322.Width()) * uintmax_t(form.Image322.Height()) * 3;
  struct Case {
    int32_t compression;
    bool stored;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
    const std::string name = Path("c" + std::to_string(c.compression) + ".png");
    TSaveOptionValues values;
    values.PngCompression = c.compression;
    prompts.Answers = {mrNo};  // not a transparent PNG
    ASSERT_TRUE(form.ExportPage(name, PackSaveOptions(name, values), true));
    const uintmax_t size = fs::file_size(name);
    if (c.stored) {
      EXPECT_GE(size, raw) << c.compression;
    } else {
      EXPECT_LT(size, raw / 10) << c.compression;
    }
    EXPECT_EQ(LoadPictureFile(name).Width, form.Image322.Width()) << c.compression;
  }
}

TEST_F(PageLayout, EveryCopyIsOneJobThroughThePrinter) {
  TLayoutform form({Still(96, 96, 96, true)}, {});
  form.Label13->setText("photo.png");
  form.SpinEdit2->setValue(3);
  form.BitBtn3->click();
  EXPECT_EQ(form.result(), 1);
  ASSERT_EQ(printer.PdfFiles.size(), 3u);
  for (const std::string& job : printer.PdfFiles) {
    const std::string info = Tool("pdfinfo", {QString::fromStdString(job)});
    EXPECT_EQ(Field(info, "Pages:"), "1") << job;
    EXPECT_EQ(Field(info, "Title:"), "photo.png") << job;
  }
}

// A printer that fails while drawing.
class TFailingPrinter : public TPagePrinter {
 public:
  int Jobs = 0;
  std::string PrinterName() const override { return "broken"; }
  int32_t DpiX() const override { return 300; }
  int32_t DpiY() const override { return 300; }
  int32_t PageWidth() const override { return 2550; }
  int32_t PageHeight() const override { return 3300; }
  void SetTitle(const std::string&) override {}
  void BeginDoc() override { ++Jobs; }
  void NewPage() override {}
  void EndDoc() override {}
  bool Aborted() const override { return false; }
  void StretchDraw(const TRect&, const QImage&) override { throw Exception("The printer is out of paper"); }
  void UseFixedFont() override {}
  QSize TextExtent(const std::string&) override { return {}; }
  void TextOut(int32_t, int32_t, const std::string&) override {}
  bool ExecutePrintDialog() override { return true; }
  void ExecuteSetupDialog() override {}
};

TEST_F(PageLayout, AJobThatCannotStartIsShownAndEndsTheCopies) {
  printer.SetPdfFolder(Path("missing"));
  TLayoutform form({Still(8, 8, 96, true)}, {});
  form.SpinEdit2->setValue(3);
  form.BitBtn3Click();
  EXPECT_EQ(form.result(), 1);
  EXPECT_FALSE(fs::exists(Path("missing")));
  EXPECT_EQ(prompts.Texts(TPromptKind::Alert).size(), 1u);
}

TEST_F(PageLayout, APrintingFailureIsShownAndEndsTheCopies) {
  TFailingPrinter failing;
  SetPrinter(&failing);
  TLayoutform form({Still(8, 8, 96, true)}, {});
  form.SpinEdit2->setValue(4);
  form.BitBtn3Click();
  EXPECT_EQ(failing.Jobs, 1);
  const auto texts = prompts.Texts(TPromptKind::Alert);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("out of paper"), std::string::npos);
}

TEST_F(PageLayout, APdfOfASelectedAnimationHasAPagePerFrame) {
  TLayoutDocument anim = Animation(40, 30, 5);
  TLayoutform form({anim, Still(20, 20, 96, false)}, {});
  form.SetUpForPdf();
  form.Label13->setText("walk.gif");
  form.Edit2->setText("Page &p");
  form.CheckBox3->click();
  form.deselect();
  form.PrintList.back().PageLayer->SetSelected(true);  // the animation
  EXPECT_EQ(form.PdfPageCount(), 5);
  const std::string pdf = Path("walk.pdf");
  std::string proposed;
  form.ChooseName = [&](TLayoutSaveRequest& r) {
    proposed = r.FileName;
    EXPECT_EQ(r.Title, "Save PDF");
    r.FileName = pdf;
    return true;
  };
  form.BitBtn7->click();
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(proposed, "walk.PDF");
  const std::string info = Tool("pdfinfo", {QString::fromStdString(pdf)});
  EXPECT_EQ(Field(info, "Pages:"), "5");
  EXPECT_EQ(Field(info, "Page size:").substr(0, 16), "818 x 1058 pts");
  // One JPEG of the page's size a page.
  const std::string images = Tool("pdfimages", {"-list", QString::fromStdString(pdf)});
  int jpegs = 0;
  std::istringstream lines(images);
  for (std::string line; std::getline(lines, line);)
    if (line.find(" jpeg ") != std::string::npos && line.find(" 816  1056 ") != std::string::npos) ++jpegs;
  EXPECT_EQ(jpegs, 5) << images;
  // Pages 1 and 5 as our page images (frame 0 and 4, footer "Page 1" and "Page 5").
  for (int32_t page : {1, 5}) {
    const QString prefix = QString::fromStdString(Path("p"));
    Tool("pdftoppm", {"-r", "72", "-f", QString::number(page), "-l", QString::number(page), "-png",
                      QString::fromStdString(pdf), prefix});
    const TRawImage shown = LoadPictureFile(Path("p-" + std::to_string(page) + ".png"));
    ASSERT_EQ(shown.Width, 818);
    form.RenderPage(page - 1);
    EXPECT_LT(MeanDifference(form.Image322, shown, 1, 1), 1.5) << page;
    // The right frame: its blue channel.
    EXPECT_NEAR(int(shown.Pixels[2 * 818 + 2] & 0xFF), (page - 1) * 50, 6) << page;
  }
  TBitmap32 first, last;
  form.RenderPage(0);
  first.Assign(&form.Image322);
  form.RenderPage(4);
  last.Assign(&form.Image322);
  const int32_t footerTop = int32_t(form.FooterLayer->Location().Top / form.PageDpi * form.ImageDpiY);
  int32_t differ = 0;
  for (int32_t y = footerTop; y < first.Height(); ++y)
    for (int32_t x = 0; x < first.Width(); ++x) differ += first.GetPixel(x, y) != last.GetPixel(x, y);
  EXPECT_GT(differ, 0);
}

TEST_F(PageLayout, AStillDocumentsPdfPageShowsItsActiveLayer) {
  TLayoutDocument d = Still(30, 20, 96, true);
  d.Layers.push_back(Make(30, 20, 2));
  d.Layers.push_back(Make(30, 20, 4));
  d.Picture = d.Layers[1];
  TLayoutform form({d}, {});
  EXPECT_EQ(form.PdfPageCount(), 1);
  form.RenderPage(0);
  EXPECT_EQ(form.Image322.GetPixel(3, 0), Smooth(3, 0, 30, 20, 2));
  const std::string pdf = Path("still.pdf");
  form.WritePdf(pdf);
  Tool("pdftoppm", {"-r", "72", "-png", QString::fromStdString(pdf), QString::fromStdString(Path("s"))});
  const TRawImage shown = LoadPictureFile(Path("s-1.png"));
  EXPECT_NEAR(int(shown.Pixels[2 * shown.Width + 2] & 0xFF), 100, 6);
}

TEST_F(PageLayout, APdfThatCannotBeMadeIsReportedAndLeavesNoFile) {
  // A folder that is missing, and a name taken by a folder that holds a file (no file can
  // replace it, whoever runs the test).
  fs::create_directories(Path("busy.pdf"));
  test::WriteFile(Path("busy.pdf/inside"), std::string("x"));
  for (const std::string& target : {Path("no/such/x.pdf"), Path("busy.pdf")}) {
    TLayoutform form({Still(10, 10, 96, true)}, {});
    form.SetUpForPdf();
    form.ChooseName = [&](TLayoutSaveRequest& r) {
      r.FileName = target;
      return true;
    };
    prompts.Records.clear();
    form.BitBtn7Click();
    EXPECT_NE(form.result(), 1) << target;
    ASSERT_EQ(prompts.Records.size(), 1u) << target;
    EXPECT_EQ(prompts.Records[0].Caption, "Error in creating PDF");
    EXPECT_EQ(prompts.Records[0].Text,
              "The PDF file cannot be created because the file\ris either in use by the system or set to read-only.");
  }
  EXPECT_FALSE(fs::exists(Path("no")));
  // Nothing but the folder and what it held before.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.Path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"busy.pdf"});
}

TEST(JpegPdf, PagesThatAreNoJpegOfTheirSizeAreRefused) {
  test::TTempDir dir;
  const std::string pdf = dir.Path() + "/bad.pdf";
  EXPECT_THROW(WriteJpegPdf(pdf, 1, [](int32_t) { return TJpegPdfPage{{1, 2, 3}, 1, 1}; }), Exception);
  EXPECT_FALSE(fs::exists(pdf));
  std::vector<uint32_t> px(16 * 8, 0xFF808080u);
  TJpegPdfPage page{EncodeJpeg(px.data(), 16, 8), 16, 9};  // the size given differs from the JPEG's
  EXPECT_THROW(WriteJpegPdf(pdf, 1, [&](int32_t) { return page; }), Exception);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// The frame header gives the size; a frame of no width or no height, a file that ends or starts
// its scan before any frame, and a cut frame header give none.
TEST(JpegPdf, FrameSizeComesFromTheFrameHeader) {
  std::vector<uint32_t> px(16 * 8, 0xFF808080u);
  const std::vector<uint8_t> baseline = EncodeJpeg(px.data(), 16, 8);
  TJpegWriteOptions progressive;
  progressive.Progressive = true;
  const std::vector<uint8_t> multiScan = EncodeJpeg(px.data(), 16, 8, progressive);
  size_t sof = 0;
  for (size_t i = 2; i + 1 < baseline.size() && !sof; ++i)
    if (baseline[i] == 0xFF && baseline[i + 1] == 0xC0) sof = i;
  ASSERT_GT(sof, 0u);
  const auto patched = [&](size_t at, uint8_t high, uint8_t low) {
    std::vector<uint8_t> j = baseline;
    j[sof + at] = high;
    j[sof + at + 1] = low;
    return j;
  };
  std::vector<uint8_t> padded = baseline;  // fill bytes before the first marker after the start
  padded.insert(padded.begin() + 2, {0xFF, 0xFF});
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Jpeg;
    bool Found;
    int32_t Width, Height;
  };
  const TCase cases[] = {
      {"baseline", baseline, true, 16, 8},
      {"progressive", multiScan, true, 16, 8},
      {"fill bytes", padded, true, 16, 8},
      {"height 2", patched(5, 0, 2), true, 16, 2},
      {"no width", patched(7, 0, 0), false, 0, 0},
      {"no height", patched(5, 0, 0), false, 0, 0},
      {"end before the frame", {0xFF, 0xD8, 0xFF, 0xD9, 0, 0}, false, 0, 0},
      {"scan before the frame", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0, 0}, false, 0, 0},
      {"cut frame header", std::vector<uint8_t>(baseline.begin(), baseline.begin() + std::ptrdiff_t(sof + 8)), false, 0,
       0},
      {"no start marker", std::vector<uint8_t>(baseline.begin() + 2, baseline.end()), false, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int32_t w = 0, h = 0;
    EXPECT_EQ(JpegFrameSize(c.Jpeg, w, h), c.Found);
    if (c.Found) {
      EXPECT_EQ(w, c.Width);
      EXPECT_EQ(h, c.Height);
    }
  }
  // A page of no width is refused even when it says so itself, and no file is left.
  test::TTempDir dir;
  const std::string pdf = dir.Path() + "/empty.pdf";
  const TJpegPdfPage page{patched(7, 0, 0), 0, 8};
  EXPECT_THROW(WriteJpegPdf(pdf, 1, [&](int32_t) { return page; }), EInvalidGraphic);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// Only an animation shown on the page gives the PDF a page per frame: one left off the page adds
// none, whatever its frame count.
TEST_F(PageLayout, AnAnimationLeftOffThePageAddsNoPdfPages) {
  TLayoutform form({Animation(40, 30, 5), Still(20, 20, 96, false)}, {});
  form.SetUpForPdf();
  form.deselect();
  EXPECT_EQ(form.PdfPageCount(), 1);
  form.PrintList.front().PageLayer->SetSelected(true);  // the still picture
  EXPECT_EQ(form.PdfPageCount(), 1);
  const std::string pdf = Path("still.pdf");
  form.WritePdf(pdf);
  EXPECT_EQ(Field(Tool("pdfinfo", {QString::fromStdString(pdf)}), "Pages:"), "1");
  form.PrintList.back().PageLayer->SetSelected(true);  // and the animation
  EXPECT_EQ(form.PdfPageCount(), 5);
}

// A printer chosen in the setup dialog, with its page size.
class TChosenPrinter : public TFailingPrinter {
 public:
  bool Answer = true;
  int32_t Width = 0, Height = 0;
  std::string PrinterName() const override { return "office laser"; }
  int32_t PageWidth() const override { return Width; }
  int32_t PageHeight() const override { return Height; }
  bool ExecutePrintDialog() override { return Answer; }
};

// "Setup..." takes the chosen printer's page (its pixels over its pixels an inch) as the paper and
// puts every picture back in the corner at its own size; a page under an inch changes nothing.
TEST_F(PageLayout, SetupTakesThePrintersPageAndPutsThePicturesBack) {
  TChosenPrinter chosen;
  SetPrinter(&chosen);
  TLayoutform form({Still(50, 50, 50, false), Still(200, 100, 100, true)}, {});
  MultiPrintRec& rec = *form.CurrentPrintRec;
  form.RBMouseDown(rec.PageLayer);
  rec.PageLayer->SetLocation(TFloatRect{10, 20, 70, 50});
  form.RBMouseup(rec.PageLayer);
  const QString before = form.Label14->text();
  // Cancelled: nothing changes.
  chosen.Answer = false;
  form.BitBtn5->click();
  EXPECT_EQ(form.Label14->text(), before);
  EXPECT_EQ(Loc(rec), (TRect{10, 20, 70, 50}));
  // 3900 x 2400 at 300 DPI is 13 x 8 inches: a side above 12 inches views at 15 DPI.
  chosen.Answer = true;
  chosen.Width = 3900, chosen.Height = 2400;
  form.BitBtn5->click();
  EXPECT_EQ(form.Label14->text().toStdString(), "office laser");
  EXPECT_EQ(form.PageDpi, 15);
  EXPECT_EQ(form.Image321->Bitmap()->Width(), 195);
  EXPECT_EQ(form.Image321->Bitmap()->Height(), 120);
  EXPECT_EQ(Loc(rec), (TRect{0, 0, 30, 15}));  // 2 x 1 inches
  EXPECT_EQ(Loc(form.PrintList.front()), (TRect{0, 0, 15, 15}));
  // A page narrower than an inch keeps the paper and the places.
  form.RBMouseDown(rec.PageLayer);
  rec.PageLayer->SetLocation(TFloatRect{10, 20, 40, 35});
  form.RBMouseup(rec.PageLayer);
  chosen.Width = 290;
  form.BitBtn5->click();
  EXPECT_EQ(form.PageDpi, 15);
  EXPECT_EQ(form.Image321->Bitmap()->Width(), 195);
  EXPECT_EQ(Loc(rec), (TRect{10, 20, 40, 35}));
}

// Without a host's question the DPI dialog asks: for the resolution in whole numbers, and again,
// retitled and with boxes of two decimals holding the paper's inches, for the paper size.
TEST_F(PageLayout, TheResolutionAndPaperDialogsAskThemselves) {
  TLayoutform form({Still(96, 96, 96, true)}, {});
  struct Answer {
    bool ok;
    double a, b;
  };
  std::string title, label1, label2;
  std::vector<double> shown;
  std::vector<int> decimals;
  const auto answerWith = [&](Answer answer) {
    title.clear(), label1.clear(), label2.clear(), shown.clear(), decimals.clear();
    QTimer::singleShot(0, [&, answer] {
      auto* dialog = qobject_cast<TdpiForm*>(QApplication::activeModalWidget());
      if (!dialog) return;
      title = dialog->windowTitle().toStdString();
      label1 = dialog->Label1->text().toStdString();
      label2 = dialog->Label2->text().toStdString();
      const QList<QDoubleSpinBox*> boxes = dialog->findChildren<QDoubleSpinBox*>();
      if (boxes.size() == 2) {
        for (QDoubleSpinBox* b : boxes) shown.push_back(b->value()), decimals.push_back(b->decimals());
        boxes[0]->setValue(answer.a), boxes[1]->setValue(answer.b);
      } else {
        shown = {double(dialog->SpinEdit1->value()), double(dialog->SpinEdit2->value())};
        dialog->SpinEdit1->setValue(int(answer.a)), dialog->SpinEdit2->setValue(int(answer.b));
      }
      if (answer.ok)
        dialog->accept();
      else
        dialog->reject();
    });
  };
  // The paper: 8.5 x 11 inches to start; 13 x 8.25 views at 15 DPI.
  answerWith({true, 13, 8.25});
  form.ChangePaperDimensions1Click();
  EXPECT_EQ(title, "Change Paper Size");
  EXPECT_EQ(label1, "Paper Width (x):");
  EXPECT_EQ(label2, "Paper Height (y):");
  EXPECT_EQ(shown, (std::vector<double>{8.5, 11}));
  EXPECT_EQ(decimals, (std::vector<int>{2, 2}));
  EXPECT_EQ(form.PageDpi, 15);
  EXPECT_EQ(form.Image321->Bitmap()->Width(), 195);
  EXPECT_EQ(form.Image321->Bitmap()->Height(), 123);
  // Cancelled: nothing changes.
  answerWith({false, 8.5, 11});
  form.ChangePaperDimensions1Click();
  // The paper shown is the page view over its DPI: 195 x 123 at 15 is 13 x 8.2 inches.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NEAR(shown[0], 13, 1e-9);
  EXPECT_NEAR(shown[1], 8.2, 1e-9);
  EXPECT_EQ(form.Image321->Bitmap()->Width(), 195);
  // The resolution: the picture's 96 DPI to start; at 48 it is two inches, 30 page-view pixels.
  answerWith({true, 48, 48});
  form.ChangeDPI1Click();
  EXPECT_EQ(shown, (std::vector<double>{96, 96}));
  EXPECT_EQ(form.ImageDpiX, 48);
  EXPECT_EQ(Loc(form.PrintList.front()), (TRect{0, 0, 30, 30}));
  answerWith({false, 24, 24});
  form.ChangeDPI1Click();
  EXPECT_EQ(form.ImageDpiX, 48);
}

// Help opens the print page, or the PDF page when the dialog saves a PDF file.
TEST_F(PageLayout, HelpOpensThePageOfTheDialogsMode) {
  std::vector<int64_t> pages;
  SetHtmlHelpViewer([&](const std::string&, uint32_t, const THelpData& data) { pages.push_back(data.Number); });
  TLayoutform print({Still(8, 8, 96, true)}, {});
  print.HelpButton->click();
  TLayoutform pdf({Still(8, 8, 96, true)}, {});
  pdf.SetUpForPdf();
  pdf.HelpButton->click();
  SetHtmlHelpViewer(nullptr);
  EXPECT_EQ(pages, (std::vector<int64_t>{470, 3500}));
}

// A header dragged to a new size is drawn again from its text at that size.
TEST_F(PageLayout, AResizedHeaderIsDrawnAgainAtItsSize) {
  TLayoutform form({Still(4, 4, 96, true)}, {});
  form.Edit1->setText("Header");
  form.Edit2->setText("A much longer footer line");
  form.CheckBox2->click();
  form.CheckBox3->click();
  ASSERT_NE(form.HeaderLayer, nullptr);
  TBitmapLayer* header = form.HeaderLayer;
  TBitmap32 before;
  before.Assign(header->Bitmap());
  const TFloatRect at = header->Location();
  const float w = at.Right - at.Left, h = at.Bottom - at.Top;
  ASSERT_GT(w, 4);
  // Twice the size: the bitmap follows.
  form.RBMouseDown(header);
  header->SetLocation(TFloatRect{10, 30, 10 + 2 * w, 30 + 2 * h});
  form.RBMouseup(header);
  EXPECT_EQ(header->Bitmap()->Width(), int32_t(2 * w));
  EXPECT_EQ(header->Bitmap()->Height(), int32_t(2 * h));
  // Back to its own size elsewhere: the header's picture as it was, not the footer's.
  form.RBMouseDown(header);
  header->SetLocation(TFloatRect{40, 60, 40 + w, 60 + h});
  form.RBMouseup(header);
  ASSERT_EQ(header->Bitmap()->Width(), before.Width());
  ASSERT_EQ(header->Bitmap()->Height(), before.Height());
  int32_t differing = 0;
  for (int32_t y = 0; y < before.Height(); ++y)
    for (int32_t x = 0; x < before.Width(); ++x) differing += header->Bitmap()->GetPixel(x, y) != before.GetPixel(x, y);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace brm
