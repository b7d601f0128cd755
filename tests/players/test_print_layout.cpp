#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/alerts.h"
#include "platform/arith.h"
#include "players/albumviewer/album_viewer_form.h"
#include "players/common/print_layout.h"
#include "players/player_fixtures.h"
#include "publish/print/printer.h"

namespace brm {
namespace {

using namespace players_test;

// An album holding one text item of numbered lines ("<prefix>1" ... "<prefix>200").
std::string TextAlbum(const std::string& folder, const std::string& name, const std::string& prefix, bool finalNewline,
                      int lines = 200) {
  std::vector<uint8_t> text;
  for (int i = 1; i <= lines; ++i) {
    const std::string line = prefix + std::to_string(i) + "\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  if (!finalNewline) text.pop_back();
  AlbumTrailer t;
  t.Options = aoShowPrint;
  return MakeAlbum(FreshDir(folder), {{name, text}}, t);
}

// A printer that records what it is asked to print.
class TRecordingPrinter : public TPagePrinter {
 public:
  int32_t Dpi = 600;
  int32_t Width = 5100, Height = 6600;  // 8.5 x 11 inches at 600 dpi
  int32_t LineHeight = 100;
  int32_t CharWidth = 50;
  bool DialogAnswer = true;
  size_t CancelJob = 0;                           // the job (from 1) the user cancels in the abort dialog; 0 for none
  std::function<void(TRecordingPrinter&)> Setup;  // what the setup dialog changes

  struct TJob {
    std::string Title;
    std::vector<TRect> Pictures;
    std::vector<QSize> PictureSizes;
    // One list of (x, y, text) per page.
    std::vector<std::vector<std::tuple<int32_t, int32_t, std::string>>> Pages;
  };
  std::vector<TJob> Jobs;
  std::string title_;

  std::string PrinterName() const override { return "Recorder"; }
  int32_t DpiX() const override { return Dpi; }
  int32_t DpiY() const override { return Dpi; }
  int32_t PageWidth() const override { return Width; }
  int32_t PageHeight() const override { return Height; }
  void SetTitle(const std::string& title) override { title_ = title; }
  void BeginDoc() override { Jobs.push_back({title_, {}, {}, {{}}}); }
  void NewPage() override { Jobs.back().Pages.emplace_back(); }
  void EndDoc() override {}
  bool Aborted() const override { return CancelJob != 0 && Jobs.size() >= CancelJob; }
  void StretchDraw(const TRect& rect, const QImage& picture) override {
    Jobs.back().Pictures.push_back(rect);
    Jobs.back().PictureSizes.push_back(picture.size());
  }
  void UseFixedFont() override {}
  QSize TextExtent(const std::string& text) override { return {int(text.size()) * CharWidth, LineHeight}; }
  void TextOut(int32_t x, int32_t y, const std::string& text) override {
    Jobs.back().Pages.back().push_back({x, y, text});
  }
  bool ExecutePrintDialog() override { return DialogAnswer; }
  void ExecuteSetupDialog() override {
    if (Setup) Setup(*this);
  }
};

class PrintLayout : public ::testing::Test {
 protected:
  void SetUp() override { SetPrinter(&printer_); }
  void TearDown() override { SetPrinter(nullptr); }
  // A dialog opened for a picture of w x h on a 96-dpi screen.
  std::unique_ptr<tBRMprintdialog> Open(int w, int h, const std::string& name = "/x/pictures/harbour.png") {
    auto dialog = std::make_unique<tBRMprintdialog>();
    dialog->ScreenDpiX = dialog->ScreenDpiY = 96;
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(QColor(0x30, 0x60, 0x90));
    dialog->Prepare(picture, name);
    return dialog;
  }
  TRecordingPrinter printer_;
};

TEST_F(PrintLayout, TheMiniaturePageIsATenthOfThePrintablePage) {
  auto dialog = Open(95, 40);
  EXPECT_EQ(dialog->PaintBox1->size(), QSize(82, 106));
  EXPECT_EQ(dialog->Panel4->width(), 102);
  EXPECT_EQ(dialog->Panel4->height(), 126);
  EXPECT_EQ(dialog->Panel4->x(), 426 / 2 - 82 / 2 - 10);
  EXPECT_FLOAT_EQ(dialog->PageInchesX, 8.5f);
  EXPECT_FLOAT_EQ(dialog->PageInchesY, 11.0f);
  EXPECT_EQ(dialog->Label4->text().toStdString(), "harbour.png");
  EXPECT_EQ(dialog->Label5->text().toStdString(), "Recorder");
}

// The two players' layouts: the album viewer's zoom bar stands beside the miniature page, the
// icon viewer's lies across 10 pixels under it, following it when the page is sized again. The
// copies label's accelerator focuses the copies box (it shows no '&').
TEST_F(PrintLayout, EachPlayerPlacesTheZoomBarItsWay) {
  for (const TPrintLayoutBuild build : {TPrintLayoutBuild::AlbumViewer, TPrintLayoutBuild::IconViewer}) {
    const bool icons = build == TPrintLayoutBuild::IconViewer;
    SCOPED_TRACE(icons ? "icon viewer" : "album viewer");
    tBRMprintdialog dialog(nullptr, build);
    dialog.ScreenDpiX = dialog.ScreenDpiY = 96;
    QImage picture(95, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    dialog.Prepare(picture, "/x/a.png");
    EXPECT_EQ(dialog.Label2->buddy(), dialog.Copies);
    EXPECT_EQ(dialog.trackbar1->orientation(), icons ? Qt::Horizontal : Qt::Vertical);
    EXPECT_EQ(dialog.Panel4->y(), icons ? 64 : 68);
    if (icons) {
      EXPECT_EQ(dialog.trackbar1->geometry(), QRect(82, 64 + 126 + 10, 225, 16));
      // A longer page (legal paper) moves the bar down with the page's foot.
      printer_.Height = 14 * printer_.Dpi;
      dialog.ReadPrinter(false);
      dialog.SizePage();
      EXPECT_EQ(dialog.trackbar1->y(), 64 + 154 + 10);
    } else {
      EXPECT_EQ(dialog.trackbar1->geometry(), QRect(86, 66, 19, 173));
    }
    printer_.Height = 11 * printer_.Dpi;
  }
}

// The dialog's controls stand where the layout puts them, in both players: the labels and the
// divider at the head of the inner panel, the check boxes and the copies box at its foot, and the
// buttons of the right part.
TEST_F(PrintLayout, TheControlsStandAtTheirPlaces) {
  for (const TPrintLayoutBuild build : {TPrintLayoutBuild::AlbumViewer, TPrintLayoutBuild::IconViewer}) {
    SCOPED_TRACE(build == TPrintLayoutBuild::IconViewer ? "icon viewer" : "album viewer");
    tBRMprintdialog dialog(nullptr, build);
    EXPECT_EQ(dialog.size(), QSize(532, 382));
    EXPECT_EQ(dialog.InnerPanel->geometry(), QRect(16, 16, 389, 337));
    struct Place {
      const char* name;
      QWidget* control;
      QPoint at;
    };
    const Place places[] = {{"Label1", dialog.Label1, {16, 12}},          {"Label4", dialog.Label4, {56, 12}},
                            {"Label3", dialog.Label3, {16, 28}},          {"Label5", dialog.Label5, {56, 28}},
                            {"Bevel1", dialog.Bevel1, {14, 44}},          {"CenterImg", dialog.CenterImg, {16, 264}},
                            {"StretchImg", dialog.StretchImg, {16, 284}}, {"CheckBox6", dialog.CheckBox6, {16, 304}},
                            {"Label2", dialog.Label2, {332, 288}},        {"Copies", dialog.Copies, {331, 302}}};
    for (const Place& p : places) {
      EXPECT_EQ(p.control->parentWidget(), dialog.InnerPanel) << p.name;
      EXPECT_EQ(p.control->pos(), p.at) << p.name;
    }
    EXPECT_EQ(dialog.Label1->text(), "Print:");
    EXPECT_EQ(dialog.Label3->text(), "Using:");
    EXPECT_EQ(dialog.Bevel1->width(), 359);
    EXPECT_EQ(dialog.Copies->size(), QSize(42, 20));
    // The right part begins 426 pixels in.
    EXPECT_EQ(dialog.BitBtn4->pos(), QPoint(426 + 8, 16));
    EXPECT_EQ(dialog.BitBtn3->pos(), QPoint(426 + 8, 300));
    EXPECT_EQ(dialog.BitBtn1->pos(), QPoint(426 + 9, 328));
  }
}

TEST_F(PrintLayout, ZoomStepsScaleThePicture) {
  struct TCase {
    int Step;
    int W, H;
  } cases[] = {{0, 10, 4}, {10, 57, 24}, {-10, 2, 1}, {1, 14, 6}, {-1, 6, 3}, {2, 19, 8}};
  auto dialog = Open(95, 40);
  const PlacedPicture& p = *dialog->CurrentPicture;
  EXPECT_EQ(p.Left, 10);
  EXPECT_EQ(p.Top, 10);
  EXPECT_EQ(p.Width, 9);  // integer tenth on opening
  EXPECT_EQ(p.Height, 4);
  for (const TCase& c : cases) {
    dialog->trackbar1->setValue(c.Step == 0 ? 1 : 0);
    dialog->trackbar1->setValue(c.Step);
    EXPECT_EQ(p.Width, c.W) << c.Step;
    EXPECT_EQ(p.Height, c.H) << c.Step;
    EXPECT_EQ(p.ZoomStep, c.Step);
  }
}

TEST_F(PrintLayout, StretchAndCentreExcludeEachOther) {
  auto dialog = Open(95, 40);
  PlacedPicture& p = *dialog->CurrentPicture;
  dialog->trackbar1->setValue(4);
  dialog->SetCheck(dialog->StretchImg, true);
  EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), QRect(0, 0, 82, 106));
  EXPECT_FALSE(dialog->trackbar1->isEnabled());
  EXPECT_EQ(dialog->trackbar1->value(), 0);

  // Centring unchecks stretching and centres the zoom-0 size.
  dialog->SetCheck(dialog->CenterImg, true);
  EXPECT_FALSE(dialog->StretchImg->isChecked());
  EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), QRect(41 - 5, 53 - 2, 10, 4));
  EXPECT_TRUE(dialog->trackbar1->isEnabled());

  // Unchecking stretch restores the zoom-0 size where the picture stands.
  dialog->SetCheck(dialog->CenterImg, false);
  dialog->SetCheck(dialog->StretchImg, true);
  dialog->SetCheck(dialog->StretchImg, false);
  EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), QRect(0, 0, 10, 4));
}

TEST_F(PrintLayout, DraggingMovesWithoutLimitAndShowsTheOutline) {
  auto dialog = Open(400, 300);  // 40 x 30 at (10, 10)
  dialog->SetCheck(dialog->CheckBox6, true);
  dialog->PaintBox1MouseDown(10, 20);  // on the edge: no hit (strict)
  EXPECT_FALSE(dialog->Dragging);
  dialog->PaintBox1MouseDown(11, 11);
  EXPECT_TRUE(dialog->Dragging);
  dialog->PaintBox1MouseMove(-60, 1);
  EXPECT_EQ(dialog->CurrentPicture->Left, -61);
  EXPECT_EQ(dialog->CurrentPicture->Top, 0);
  // While dragging only the red outline shows, even with the preview on.
  QImage page(dialog->PaintBox1->size(), QImage::Format_RGB32);
  dialog->CurrentPicture->Left = 20;
  {
    QPainter painter(&page);
    dialog->PaintBox1Paint(painter);
  }
  EXPECT_EQ(page.pixel(20, 0), qRgb(255, 0, 0));
  EXPECT_EQ(page.pixel(30, 10), qRgb(255, 255, 255));
  dialog->PaintBox1MouseUp();
  {
    QPainter painter(&page);
    dialog->PaintBox1Paint(painter);
  }
  EXPECT_EQ(page.pixel(30, 10), qRgb(0x30, 0x60, 0x90));
}

TEST_F(PrintLayout, EachCopyIsAJobIntoTheComputedRectangle) {
  auto dialog = Open(95, 40, "/album/harbour.png");
  dialog->Copies->setText("3");
  dialog->BitBtn3Click();
  ASSERT_EQ(printer_.Jobs.size(), 3u);
  for (const auto& job : printer_.Jobs) {
    EXPECT_EQ(job.Title, "harbour.png");
    ASSERT_EQ(job.Pictures.size(), 1u);
    // (10, 10) 9 x 4 on an 82 x 106 page of 5100 x 6600.
    EXPECT_EQ(job.Pictures[0].Left, Round(5100.0 * 10 / 82));
    EXPECT_EQ(job.Pictures[0].Top, Round(6600.0 * 10 / 106));
    EXPECT_EQ(job.Pictures[0].Width(), Round(5100.0 * 9 / 82));
    EXPECT_EQ(job.Pictures[0].Height(), Round(6600.0 * 4 / 106));
    EXPECT_EQ(job.PictureSizes[0], QSize(90, 40));
  }
  EXPECT_EQ(dialog->result(), mrOk);
}

TEST_F(PrintLayout, ACancelledJobEndsTheCopies) {
  struct TCase {
    size_t Cancel;
    size_t Jobs;
  } cases[] = {{0, 3}, {1, 1}, {2, 2}, {3, 3}};
  for (const TCase& c : cases) {
    printer_.Jobs.clear();
    printer_.CancelJob = c.Cancel;
    TPromptRecorder prompts;
    auto dialog = Open(95, 40);
    dialog->Copies->setText("3");
    dialog->BitBtn3Click();
    ASSERT_EQ(printer_.Jobs.size(), c.Jobs) << c.Cancel;
    // Copies before the cancelled one print their picture; the cancelled job draws nothing.
    for (size_t j = 0; j < c.Jobs; ++j)
      EXPECT_EQ(printer_.Jobs[j].Pictures.size(), j + 1 == c.Cancel ? 0u : 1u) << c.Cancel << " job " << j;
    EXPECT_TRUE(prompts.Records.empty()) << c.Cancel;  // no message for a cancelled job
    EXPECT_EQ(dialog->result(), mrOk);
  }
}

TEST_F(PrintLayout, ACopyCountThatIsNoNumberIsReportedAndNothingPrints) {
  struct TCase {
    const char* Text;
    size_t Jobs;
    size_t Reports;
  } cases[] = {{"0", 0, 0}, {"-2", 0, 0}, {"two", 0, 1}, {"", 0, 1}, {"1", 1, 0}};
  for (const TCase& c : cases) {
    printer_.Jobs.clear();
    TPromptRecorder prompts;
    auto dialog = Open(95, 40);
    dialog->Copies->setText(c.Text);
    dialog->BitBtn3Click();
    EXPECT_EQ(printer_.Jobs.size(), c.Jobs) << c.Text;
    EXPECT_EQ(prompts.Records.size(), c.Reports) << c.Text;
    EXPECT_EQ(dialog->result(), mrOk);
  }
}

TEST_F(PrintLayout, TextPagesRepeatTheCentredTitle) {
  // Pages of 60 printable lines of 100 dots between margins of 450 (0.75 inch at 600 dpi): the
  // title takes 3 of them, the text 57.
  printer_.Height = 450 + 60 * 100 + 450 - 100;
  TForm1 form(TextAlbum("print_text", "story.txt", "line ", false));
  form.FormCreate();
  form.SpeedButton2Click();
  ASSERT_EQ(printer_.Jobs.size(), 1u);
  const auto& job = printer_.Jobs[0];
  EXPECT_EQ(job.Title, "story.txt");
  // 57 lines on each page after the title's three: 200 lines fill 4 pages.
  ASSERT_EQ(job.Pages.size(), 4u);
  int printed = 0;
  for (const auto& page : job.Pages) {
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page[0], std::make_tuple(5100 / 2 - 9 * 50 / 2, 450, std::string("story.txt")));
    EXPECT_EQ(std::get<1>(page[1]), 450 + 300);
    EXPECT_EQ(std::get<0>(page[1]), 300);
    printed += int(page.size()) - 1;
  }
  EXPECT_EQ(printed, 200);
  EXPECT_EQ(std::get<2>(job.Pages[3].back()), "line 200");

  // Cancel in the print dialog prints nothing.
  printer_.DialogAnswer = false;
  form.SpeedButton2Click();
  EXPECT_EQ(printer_.Jobs.size(), 1u);
}

// A page ends once y + the top margin exceeds the page height; equal to it, the page goes on.
// Margins 450, line height 100: after the title y is 750 and each line adds 100, so a page of
// height 1200 + 100k holds k + 1 lines, and one of 1199 + 100k holds k. No empty page ends the job.
TEST_F(PrintLayout, TextPagesEndOnlyPastTheFootOfThePage) {
  struct Case {
    int32_t height;
    int lines;
    std::vector<size_t> perPage;
  } cases[] = {
      {1700, 6, {6}},    {1700, 7, {6, 1}},  {1699, 5, {5}},        {1699, 6, {5, 1}}, {1701, 6, {6}},
      {1701, 7, {6, 1}}, {1700, 12, {6, 6}}, {1700, 13, {6, 6, 1}}, {1300, 3, {2, 1}}, {1200, 3, {1, 1, 1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines on pages " << c.height << " high");
    printer_.Jobs.clear();
    printer_.Height = c.height;
    TForm1 form(TextAlbum("print_foot" + std::to_string(n++), "foot.txt", "row ", false, c.lines));
    form.FormCreate();
    form.SpeedButton2Click();
    ASSERT_EQ(printer_.Jobs.size(), 1u);
    const auto& pages = printer_.Jobs[0].Pages;
    ASSERT_EQ(pages.size(), c.perPage.size());
    int row = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
      ASSERT_EQ(pages[p].size(), c.perPage[p] + 1) << "page " << p;  // the title and the lines
      EXPECT_EQ(std::get<2>(pages[p][0]), "foot.txt");
      for (size_t k = 1; k < pages[p].size(); ++k) {
        EXPECT_EQ(std::get<1>(pages[p][k]), 750 + 100 * int32_t(k - 1));
        EXPECT_EQ(std::get<2>(pages[p][k]), "row " + std::to_string(++row));
      }
    }
  }
}

TEST_F(PrintLayout, IconsPrintWithWhiteForTransparentAndGifsNotAtAll) {
  const std::string dir = FreshDir("print_items");
  // A 2 x 2 24-bit icon whose AND mask makes the top-left pixel transparent.
  std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 22, 0, 0, 0};
  std::vector<uint8_t> header(40, 0);
  header[0] = 40;
  header[4] = 2;
  header[8] = 4;
  header[12] = 1;
  header[14] = 24;
  ico.insert(ico.end(), header.begin(), header.end());
  const uint8_t rows[] = {10, 20, 30, 40, 50, 60, 0, 0,  // bottom row, padded
                          70, 80, 90, 11, 22, 33, 0, 0};
  ico.insert(ico.end(), std::begin(rows), std::end(rows));
  const uint8_t mask[] = {0, 0, 0, 0, 0x80, 0, 0, 0};  // bottom row clear, top row: first pixel set
  ico.insert(ico.end(), std::begin(mask), std::end(mask));
  AlbumTrailer t;
  t.Options = aoShowPrint;
  const std::string album = MakeAlbum(dir, {{"pin.ico", ico}, {"anim.gif", {'G', 'I', 'F'}}}, t);
  TForm1 form(album);
  form.FormCreate();
  form.ListBox1->setCurrentRow(0);
  // The layout dialog runs modally: once it is up, keep its picture and press Print.
  QImage composed;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<tBRMprintdialog*>(w); dialog && dialog->isVisible()) {
        composed = dialog->Drawingimage;
        dialog->BitBtn3Click();
      }
  });
  form.SpeedButton2Click();
  ASSERT_EQ(composed.size(), QSize(2, 2));
  EXPECT_EQ(composed.pixel(0, 0), qRgb(255, 255, 255));  // transparent: white on paper
  EXPECT_EQ(composed.pixel(1, 0), qRgb(33, 22, 11));
  EXPECT_EQ(composed.pixel(0, 1), qRgb(30, 20, 10));
  EXPECT_EQ(composed.pixel(1, 1), qRgb(60, 50, 40));
  ASSERT_EQ(printer_.Jobs.size(), 1u);
  EXPECT_EQ(printer_.Jobs[0].Title, "pin.ico");
  EXPECT_EQ(form.Items()[0].IconWidth, 2);
  EXPECT_EQ(form.Items()[0].IconColors, 257);
  form.ListBox1->setCurrentRow(1);
  printer_.Jobs.clear();
  form.SpeedButton2Click();
  EXPECT_TRUE(printer_.Jobs.empty());
}

// Real print jobs through Qt's printer, written as PDF files.
class PdfPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshDir("pdf_jobs");
    printer_.SetPdfFolder(dir_);
    printer_.PrintDialogAnswer = true;
    SetPrinter(&printer_);
  }
  void TearDown() override { SetPrinter(nullptr); }
  static std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }
  // The value of one "Name:   value" line of pdfinfo.
  static std::string InfoField(const std::string& info, const std::string& name) {
    const size_t at = info.find(name + ":");
    if (at == std::string::npos) return "";
    size_t from = info.find_first_not_of(' ', at + name.size() + 1);
    const size_t end = info.find('\n', at);
    return info.substr(from, end - from);
  }
  std::string dir_;
  TQtPagePrinter printer_;
};

TEST_F(PdfPrint, ThreeCopiesAreThreeFilesTitledWithTheItem) {
  tBRMprintdialog dialog;
  QImage picture(95, 40, QImage::Format_RGB32);
  picture.fill(QColor(0x20, 0x80, 0x40));
  dialog.Prepare(picture, "/album/harbour view.png");
  dialog.Copies->setText("3");
  dialog.BitBtn3Click();
  ASSERT_EQ(printer_.PdfFiles.size(), 3u);
  for (const std::string& file : printer_.PdfFiles) {
    const std::string info = Run("pdfinfo '" + file + "' 2>&1");
    EXPECT_EQ(InfoField(info, "Title"), "harbour view.png") << info;
    EXPECT_EQ(InfoField(info, "Pages"), "1") << info;
  }
}

TEST(PrinterlessPrint, EachJobGoesIntoThePdfFileTheUserNames) {
  TQtPagePrinter printer;
  if (printer.PrinterName() != "PDF file") GTEST_SKIP() << "this machine has a printer";
  SetPrinter(&printer);
  const std::string dir = FreshDir("printerless");
  std::vector<std::string> offered, answers = {dir + "/first", ""};
  printer.ChoosePdfFile = [&](const std::string& suggested) {
    offered.push_back(suggested);
    return offered.size() <= answers.size() ? answers[offered.size() - 1] : std::string();
  };
  TPromptRecorder prompts;
  tBRMprintdialog dialog;
  QImage picture(95, 40, QImage::Format_RGB32);
  picture.fill(QColor(0x20, 0x80, 0x40));
  dialog.Prepare(picture, "/album/harbour view.png");
  EXPECT_EQ(dialog.Label5->text(), "PDF file");
  // Two copies: the first goes where the user says (".pdf" added), the second is cancelled.
  dialog.Copies->setText("2");
  dialog.BitBtn3Click();
  SetPrinter(nullptr);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], QDir::homePath().toStdString() + "/harbour view.pdf");
  std::ifstream first(dir + "/first.pdf", std::ios::binary);
  std::string head(5, '\0');
  first.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_TRUE(prompts.Records.empty());  // a cancelled file question is no failure
  EXPECT_EQ(printer.PdfFiles, std::vector<std::string>{dir + "/first.pdf"});
  // The next job asks again rather than overwrite the last file.
  answers.push_back(dir + "/second.pdf");
  printer.BeginDoc();
  EXPECT_FALSE(printer.Aborted());
  printer.EndDoc();
  EXPECT_EQ(offered.size(), 3u);
  EXPECT_TRUE(std::ifstream(dir + "/second.pdf").good());
}

TEST_F(PdfPrint, LongTextsRepeatTheTitleOnEveryPage) {
  TForm1 form(TextAlbum("pdf_text", "Ledger.txt", "row ", true));
  form.FormCreate();
  form.SpeedButton2Click();
  ASSERT_EQ(printer_.PdfFiles.size(), 1u);
  const std::string file = printer_.PdfFiles[0];
  const std::string info = Run("pdfinfo '" + file + "' 2>&1");
  const std::string pageCount = InfoField(info, "Pages");
  ASSERT_FALSE(pageCount.empty()) << info;
  const int pages = std::stoi(pageCount);
  EXPECT_GE(pages, 2);
  const std::string body = Run("pdftotext -layout '" + file + "' - 2>&1");
  size_t titles = 0;
  for (size_t p = body.find("Ledger.txt"); p != std::string::npos; p = body.find("Ledger.txt", p + 1)) ++titles;
  EXPECT_EQ(titles, size_t(pages));
  EXPECT_NE(body.find("row 1\n"), std::string::npos);
  EXPECT_NE(body.find("row 200"), std::string::npos);
}

TEST_F(PrintLayout, OnlyADragBegunOnThePictureMovesIt) {
  auto dialog = Open(400, 300);  // 40 x 30 at (10, 10)
  const PlacedPicture& p = *dialog->CurrentPicture;
  auto send = [&](QEvent::Type type, int x, int y, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(x, y), QPointF(x, y), button, held, Qt::NoModifier);
    QApplication::sendEvent(dialog->PaintBox1, &e);
  };
  // Pressed on the empty page and dragged across: the picture stays.
  send(QEvent::MouseButtonPress, 5, 5, Qt::LeftButton);
  send(QEvent::MouseMove, 30, 40, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, 30, 40, Qt::NoButton);
  EXPECT_EQ(QPoint(p.Left, p.Top), QPoint(10, 10));
  // Pressed on the picture it follows the hand.
  send(QEvent::MouseButtonPress, 20, 20, Qt::LeftButton);
  send(QEvent::MouseMove, 25, 28, Qt::LeftButton);
  EXPECT_EQ(QPoint(p.Left, p.Top), QPoint(15, 18));
  send(QEvent::MouseButtonRelease, 25, 28, Qt::NoButton);
  // After the release a drag from the empty page leaves it again.
  send(QEvent::MouseButtonPress, 70, 90, Qt::LeftButton);
  send(QEvent::MouseMove, 60, 70, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, 60, 70, Qt::NoButton);
  EXPECT_EQ(QPoint(p.Left, p.Top), QPoint(15, 18));
}

TEST_F(PrintLayout, ACentredPictureStaysCentredThroughZoomAndPrinterSetup) {
  auto dialog = Open(95, 40);
  const PlacedPicture& p = *dialog->CurrentPicture;
  dialog->SetCheck(dialog->CenterImg, true);
  dialog->trackbar1->setValue(2);  // 19 x 8 on the 82 x 106 page
  EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), QRect(41 - 9, 53 - 4, 19, 8));
  // The printer turned to landscape in its setup: the page turns and the picture is centred on it.
  printer_.Setup = [](TRecordingPrinter& printer) { std::swap(printer.Width, printer.Height); };
  dialog->SetupButtonClick();
  EXPECT_EQ(dialog->PaintBox1->size(), QSize(106, 82));
  EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), QRect(53 - 9, 41 - 4, 19, 8));
  // Not centred, the picture stays where it was put.
  dialog->SetCheck(dialog->CenterImg, false);
  dialog->PaintBox1MouseDown(50, 40);
  dialog->PaintBox1MouseMove(47, 38);
  dialog->PaintBox1MouseUp();
  ASSERT_EQ(QPoint(p.Left, p.Top), QPoint(41, 35));
  dialog->SetupButtonClick();
  EXPECT_EQ(dialog->PaintBox1->size(), QSize(82, 106));
  EXPECT_EQ(QPoint(p.Left, p.Top), QPoint(41, 35));
  dialog->trackbar1->setValue(1);
  EXPECT_EQ(QPoint(p.Left, p.Top), QPoint(41, 35));
}

// The page menu's "Bring to Front" and "Send to Back" move the picture last clicked, and only it,
// to the front or the back of the placed pictures; the front one is the one shown and printed.
TEST_F(PrintLayout, TheMenuMovesTheClickedPictureToTheFrontOrTheBack) {
  auto dialog = Open(400, 300);  // 40 x 30 at (10, 10)
  QImage small(100, 100, QImage::Format_RGB32);
  small.fill(Qt::white);
  dialog->Prepare(small, "/x/pictures/small.png");  // 10 x 10 at (10, 10), in front
  const QList<QAction*> items = dialog->PopupMenu1->actions();
  ASSERT_EQ(items.size(), 2);
  ASSERT_EQ(items[0]->text(), QStringLiteral("Bring to Front"));
  ASSERT_EQ(items[1]->text(), QStringLiteral("Send to Back"));
  const auto order = [&] {
    std::vector<int32_t> widths;
    for (const PlacedPicture& p : dialog->Pictures) widths.push_back(p.ImageWidth);
    return widths;
  };
  ASSERT_EQ(order(), (std::vector<int32_t>{100, 400}));
  dialog->PaintBox1MouseDown(40, 35);  // only the large picture lies there
  dialog->PaintBox1MouseUp();
  ASSERT_NE(dialog->CurrentPicture, nullptr);
  EXPECT_EQ(dialog->CurrentPicture->ImageWidth, 400);
  struct Step {
    int item;
    std::vector<int32_t> order;
  } steps[] = {{1, {100, 400}}, {0, {400, 100}}, {0, {400, 100}}, {1, {100, 400}}};
  for (const Step& s : steps) {
    items[s.item]->trigger();
    EXPECT_EQ(order(), s.order) << items[s.item]->text().toStdString();
    EXPECT_EQ(dialog->CurrentPicture->ImageWidth, 400);
  }
}

}  // namespace
}  // namespace brm
