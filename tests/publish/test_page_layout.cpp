// The page layout in its PDF mode: where pictures sit on the page, the page rendered, the PDF.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QProcess>
#include <QPushButton>
#include <fstream>

#include "common/test_util.h"
#include "platform/alerts.h"
#include "publish/print/page_layout.h"

namespace brm {
namespace {

uint32_t Pixel(int32_t x, int32_t y) {
  return 0xFF000000u | uint32_t((x * 9 + 1) & 0xFF) << 16 | uint32_t((y * 13 + 2) & 0xFF) << 8 |
         uint32_t((x + y * 3) & 0xFF);
}

struct PageLayout : ::testing::Test {
  test::TTempDir dir;
  TPromptRecorder prompts;
  std::vector<std::unique_ptr<TBitmap32>> pictures;
  const TBitmap32* Make(int32_t w, int32_t h, uint32_t offset = 0) {
    auto b = std::make_unique<TBitmap32>();
    b->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) b->Bits()[y * w + x] = Pixel(x, y) ^ offset;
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
  static int PdfPages(const std::string& file, std::string* size = nullptr) {
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(file)});
    if (!info.waitForFinished(20000) || info.exitCode() != 0) return -1;
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    int pages = -1;
    for (const QString& line : out.split('\n')) {
      if (line.startsWith("Pages:")) pages = line.mid(6).trimmed().toInt();
      if (size && line.startsWith("Page size:")) *size = line.mid(10).trimmed().toStdString();
    }
    return pages;
  }
};

TEST_F(PageLayout, OnlyTheActivePictureShowsAtItsNaturalSize) {
  TLayoutform form({Still(96, 48, 96, false), Still(150, 75, 150, true), Still(10, 10, 96, false)});
  form.SetUpForPdf();
  EXPECT_EQ(form.windowTitle().toStdString(), "Save image as PDF File");
  EXPECT_TRUE(form.BitBtn3->isHidden());
  EXPECT_FALSE(form.BitBtn7->isHidden());
  EXPECT_EQ(form.CheckBox1->text().toStdString(), "Save with Grid Lines");
  ASSERT_EQ(form.PrintList.size(), 3u);
  // The active document is drawn last, on top; 150 x 75 at 150 DPI is 1 x 0.5 inch: 20 x 10.
  const MultiPrintRec& active = form.PrintList.back();
  EXPECT_EQ(active.DocumentIndex, 1);
  EXPECT_TRUE(active.Visible);
  EXPECT_EQ(active.Location.Right, 20);
  EXPECT_EQ(active.Location.Bottom, 10);
  EXPECT_FALSE(form.PrintList[0].Visible);
  EXPECT_EQ(form.ImageDpiX, 150);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit3->value(), 1.0);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit4->value(), 0.5);
  // The page at the image resolution: the picture pixel for pixel in the corner, white beside.
  TBitmap32 page;
  form.RenderPage(0, page);
  ASSERT_EQ(page.Width(), 1275);   // 8.5 x 150
  ASSERT_EQ(page.Height(), 1650);  // 11 x 150
  EXPECT_EQ(page.Bits()[0], Pixel(0, 0));
  EXPECT_EQ(page.Bits()[74 * 1275 + 149], Pixel(149, 74));
  EXPECT_EQ(page.Bits()[149 + 1], 0xFFFFFFFFu);
  EXPECT_EQ(page.Bits()[75 * 1275], 0xFFFFFFFFu);
}

TEST_F(PageLayout, BoxesMoveAndSizeThePictureProportionally) {
  TLayoutform form({Still(200, 100, 100, true)});
  form.SpinFloatEdit1->setValue(1.5);  // left, in inches
  EXPECT_EQ(form.PrintList[0].Location.Left, 30);
  EXPECT_EQ(form.PrintList[0].Location.Right, 70);
  form.CheckBox4->setChecked(true);
  form.SpinFloatEdit3->setValue(3);  // width 3 inches: the height follows at 1.5
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit4->value(), 1.5);
  EXPECT_EQ(form.PrintList[0].Location.Right, 90);
  EXPECT_EQ(form.PrintList[0].Location.Bottom, 30);
  form.StretchImg->click();
  EXPECT_EQ(form.PrintList[0].Location.Right, 170);
  EXPECT_EQ(form.PrintList[0].Location.Bottom, 220);
  TBitmap32 page;
  form.RenderPage(0, page);
  ASSERT_EQ(page.Width(), 850);
  // Stretched over the whole page: the last page pixel comes from the last picture pixel.
  EXPECT_EQ(page.Bits()[int64_t(page.Width()) * page.Height() - 1], Pixel(199, 99));
  form.StretchImg->click();
  EXPECT_EQ(form.PrintList[0].Location.Right, 40);
  EXPECT_EQ(form.PrintList[0].Location.Bottom, 20);
}

TEST_F(PageLayout, APdfHasAPagePerFrameOfAShownAnimation) {
  TLayoutDocument anim;
  anim.IsAnimation = true;
  for (uint32_t f = 0; f < 3; ++f) anim.Layers.push_back(Make(40, 30, f * 0x00102030u));
  anim.Picture = anim.Layers[1];
  anim.ImageWidth = 40, anim.ImageHeight = 30;
  anim.Active = true;
  TLayoutDocument still = Still(20, 20, 96, false);
  TLayoutform form({anim, still});
  EXPECT_EQ(form.PdfPageCount(), 3);
  TBitmap32 page;
  form.RenderPage(2, page);
  EXPECT_EQ(page.Bits()[5], Pixel(5, 0) ^ 0x00204060u);
  form.RenderPage(7, page);  // past the end: the last frame
  EXPECT_EQ(page.Bits()[5], Pixel(5, 0) ^ 0x00204060u);
  const std::string pdf = dir.Path() + "/anim.pdf";
  form.ChoosePdfName = [&](std::string& name) {
    EXPECT_EQ(name, ".PDF");
    name = pdf;
    return true;
  };
  form.BitBtn7Click();
  EXPECT_EQ(form.result(), 1);
  std::string size;
  EXPECT_EQ(PdfPages(pdf, &size), 3);
  EXPECT_EQ(size.substr(0, 13), "612 x 792 pts");
}

TEST_F(PageLayout, AStillDocumentGivesOnePageOfItsBottomLayer) {
  TLayoutDocument d = Still(30, 20, 96, true);
  d.Layers.push_back(Make(30, 20, 0x00FFFFFFu));
  d.Picture = d.Layers[1];
  TLayoutform form({d});
  EXPECT_EQ(form.PdfPageCount(), 1);
  TBitmap32 page;
  form.RenderPage(0, page);
  EXPECT_EQ(page.Bits()[3], Pixel(3, 0));
}

TEST_F(PageLayout, AFileThatCannotBeMadeIsReportedAndTheDialogStays) {
  TLayoutform form({Still(10, 10, 96, true)});
  form.ChoosePdfName = [&](std::string& name) {
    name = dir.Path() + "/no/such/folder/x.pdf";
    return true;
  };
  form.BitBtn7Click();
  EXPECT_NE(form.result(), 1);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error in creating PDF");
  EXPECT_EQ(prompts.Records[0].Text,
            "The PDF file cannot be created because the file\ris either in use by the system or set to read-only.");
}

}  // namespace
}  // namespace brm
