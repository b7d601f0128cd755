// File > Open Image from Internet against a local web server, and File > Save as PDF File and
// File > Print.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>
#include <fstream>

#include "codecs/picture_io.h"
#include "common/local_http_server.h"
#include "document/child_form.h"
#include "files/image_pack.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "platform/alerts.h"
#include "publish/net/smtp_form.h"
#include "publish/net/url_download.h"
#include "publish/print/page_layout.h"
#include "publish/print/printer.h"
#include "raster/bitmap_layer.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using test::TMainWindowEnv;

// Fixture for the menu commands. SetUp swaps the form's modal loop for a hook, so a dialog is
// filled in and answered inside the click that opened it and no test waits for a user. A test sets
// the typed fields, clicks, then looks at the documents, the recorded prompts and the log-in
// texts.
struct InternetCommand : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  std::string site;  // the served folder
  // Stays null until Serve runs; tests that leave the site empty never start it.
  std::unique_ptr<test::TLocalHttpServer> server;
  std::string typedSite, typedName;
  std::string shownUser, shownPassword;
  void SetUp() override {
    site = env / "site";
    fs::create_directories(site + "/sub");
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
    form->ShowProgressWindows = false;
    // Reads the typed fields when the dialog appears, so a test can change them between clicks.
    // The log-in texts are captured before anything is typed. Returning 1 lets the download go
    // ahead; a dialog of another type fails the test and returns 2.
    form->RunModal = [this](QDialog& d) {
      auto* f = dynamic_cast<Thttpform*>(&d);
      EXPECT_NE(f, nullptr);
      if (!f) return 2;
      shownUser = f->edit4->text().toStdString();
      shownPassword = f->Edit3->text().toStdString();
      f->Edit1->setText(QString::fromStdString(typedSite));
      f->Edit2->setText(QString::fromStdString(typedName));
      return 1;
    };
  }
  bool Serve() {
    server = std::make_unique<test::TLocalHttpServer>(site);
    return server->Ready();
  }
  // Writes a 4 by 3 image whose pixels all differ, with the tint telling one file from another. A
  // tint above 35 overflows its byte in the last pixel: with 40, 11 * 20 + 40 = 260 leaves 4
  // there, and the carry lands in the top byte, whose bits are all set already.
  void Picture(const std::string& path, uint32_t tint) {
    TRawImage raw;
    raw.Width = 4, raw.Height = 3;
    for (uint32_t i = 0; i < 12; ++i)
      raw.Pixels.push_back(0xFF000000u | (i * 20 + tint) << 16 | (200 - i * 9) << 8 | (i * 5 + 1));
    WriteImageFile(path, raw, TImagePackParams{});
  }
  // The subwindow list is in creation order by default, so its last entry is the newest document.
  // Null means that no window is open or that the newest is not a TChildForm.
  TChildForm* Last() const {
    const auto list = form->MDIClient->subWindowList();
    return list.isEmpty() ? nullptr : dynamic_cast<TChildForm*>(list.last());
  }
};

TEST_F(InternetCommand, FetchesIntoTheWorkFolderAndOpensIt) {
  Picture(site + "/pic.png", 3);
  ASSERT_TRUE(Serve());
  // A site typed with or without its closing slash must lead to the same file.
  for (const std::string& s : {server->Url(), server->Url() + "/"}) {
    SCOPED_TRACE(s);
    // The first round leaves its download here; without the removal the second would raise the
    // overwrite question and the check for no prompts would fail.
    fs::remove(fs::path(form->TempDir) / "pic.png");
    typedSite = s, typedName = "pic.png";
    form->OpenImagefromInternet1Click();
    TChildForm* doc = Last();
    ASSERT_NE(doc, nullptr);
    const std::string local = (fs::path(form->TempDir) / "pic.png").string();
    EXPECT_EQ(doc->windowTitle().toStdString(), local);
    // Pixel 5 was written as 103, 155 and 26 from the high byte down; the mask leaves the top byte
    // out of the comparison.
    EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->Bits()[5] & 0xFFFFFFu, uint32_t((5 * 20 + 3) << 16 | (200 - 45) << 8 | 26));
  }
  EXPECT_TRUE(prompts.Records.empty());
  EXPECT_EQ(shownUser, "anonymous");
  EXPECT_EQ(shownPassword, "quimb");
}

TEST_F(InternetCommand, FolderPartsOfTheNameNeverLeaveTheWorkFolder) {
  Picture(site + "/sub/deep.png", 9);
  Picture(site + "/evil.png", 40);
  ASSERT_TRUE(Serve());
  typedSite = server->Url();
  typedName = "sub/deep.png";
  form->OpenImagefromInternet1Click();
  EXPECT_TRUE(fs::exists(fs::path(form->TempDir) / "deep.png"));
  EXPECT_FALSE(fs::exists(fs::path(form->TempDir) / "sub"));
  // The dots must not steer the local path: only the last part of the name is kept, and the second
  // check looks above the work folder for a stray copy.
  typedName = "../../evil.png";
  form->OpenImagefromInternet1Click();
  EXPECT_TRUE(fs::exists(fs::path(form->TempDir) / "evil.png"));
  EXPECT_FALSE(fs::exists(fs::path(form->TempDir).parent_path().parent_path() / "evil.png"));
  // Backslashes separate folders too, as slashes do.
  EXPECT_EQ(LocalNameOfDownload("a\\b\\c.png"), "c.png");
  // A last part of one or two dots names a folder, so no usable file name remains. The next test
  // types such a name and expects the error alert.
  EXPECT_EQ(LocalNameOfDownload("x/.."), "");
  EXPECT_EQ(LocalNameOfDownload("."), "");
}

TEST_F(InternetCommand, EmptyFieldsAndFailedDownloadsGiveTheErrorAlert) {
  ASSERT_TRUE(Serve());
  struct Case {
    std::string site, name;
  };
  // The failures come from different stages: nothing typed, a name that reduces to nothing, a file
  // the server lacks, and an address where no web server is expected to answer.
  for (const Case& c : {Case{"", "pic.png"}, Case{server->Url(), ""}, Case{server->Url(), ".."},
                        Case{server->Url(), "missing.png"}, Case{"https://127.0.0.1:1", "pic.png"}}) {
    SCOPED_TRACE(c.site + " " + c.name);
    prompts.Records.clear();
    typedSite = c.site, typedName = c.name;
    form->OpenImagefromInternet1Click();
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Error");
    // The alert quotes the name as typed, so it shows the two dots themselves and ends right after
    // the line break when the name is empty.
    EXPECT_EQ(prompts.Records[0].Text, "An error has occurred in trying to obtain the file\r" + c.name);
  }
  EXPECT_EQ(Last(), nullptr);
}

TEST_F(InternetCommand, AnExistingFileIsReplacedOnlyAfterYes) {
  Picture(site + "/pic.png", 3);
  ASSERT_TRUE(Serve());
  const std::string local = (fs::path(form->TempDir) / "pic.png").string();
  // The three bytes serve as a marker: a size of 3 after No shows the file untouched, while any
  // PNG is longer, its signature alone taking 8 bytes.
  TMainWindowEnv::Touch(local, "old");
  typedSite = server->Url(), typedName = "pic.png";
  prompts.Answers = {mrNo};
  form->OpenImagefromInternet1Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "File already exists");
  EXPECT_EQ(prompts.Records[0].Text, local + "\r already exists on the system, Overwrite?");
  EXPECT_EQ(fs::file_size(local), 3u);
  EXPECT_EQ(Last(), nullptr);
  prompts.Answers = {mrYes};
  form->OpenImagefromInternet1Click();
  EXPECT_GT(fs::file_size(local), 3u);
  EXPECT_NE(Last(), nullptr);
}

TEST_F(InternetCommand, TheFtpLogInComesFromTheSettings) {
  TMainWindowEnv::PutText("FtpUserName", "visitor");
  TMainWindowEnv::PutText("FtpPassword", "guest@example");
  // An empty site ends in the error alert, but the dialog has been shown by then, which is all
  // this test needs. The form was built before the settings were written, so they must be read at
  // the click.
  typedSite = "";
  form->OpenImagefromInternet1Click();
  EXPECT_EQ(shownUser, "visitor");
  EXPECT_EQ(shownPassword, "guest@example");
}

TEST_F(InternetCommand, ADownloadBeyondTheSizeLimitOfTheSettingsSaysSo) {
  TMainWindowEnv::PutText("DownloadLimitMB", "1");
  {
    std::ofstream big(site + "/big.png", std::ios::binary);
    // Ten bytes more than the limit of 1 MB, which counts as 1048576 bytes.
    big << std::string((1 << 20) + 10, 'x');
  }
  ASSERT_TRUE(Serve());
  typedSite = server->Url(), typedName = "big.png";
  form->OpenImagefromInternet1Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Text, "An error has occurred in trying to obtain the file\rbig.png\r" +
                                         std::string("The file is larger than the download limit of 1 MB: ") +
                                         server->Url() + "/big.png");
  // The refused download must leave no partial file behind.
  EXPECT_FALSE(fs::exists(fs::path(form->TempDir) / "big.png"));
  EXPECT_EQ(Last(), nullptr);
  // The settings' limits stay in force for the run's later downloads.
  EXPECT_EQ(DownloadLimits().MaxBytes, 1 << 20);
  EXPECT_EQ(DownloadLimits().FtpTimeLimitMs, 300000);
  // Text that is no number brings back the default size, while 20 seconds become 20000 ms. The
  // click with an empty site is enough to apply both.
  TMainWindowEnv::PutText("DownloadLimitMB", "none");
  TMainWindowEnv::PutText("FtpTimeLimitSeconds", "20");
  typedSite = "";
  form->OpenImagefromInternet1Click();
  EXPECT_EQ(DownloadLimits().MaxBytes, TDownloadLimits::kDefaultMaxBytes);
  EXPECT_EQ(DownloadLimits().FtpTimeLimitMs, 20000);
  // The limits are shared by the whole process and outlive the fixture, so they are put back for
  // the tests that follow.
  DownloadLimits() = TDownloadLimits();
}

// The limits' settings count only as whole positive numbers: text after the digits, zero, a sign
// or nothing leaves the default (256 MB, 300 s); larger values stop at 1 TB and at one day.
TEST_F(InternetCommand, DownloadLimitSettingsTakeWholePositiveNumbersUpToTheirCaps) {
  struct Case {
    const char* megabytes;
    const char* seconds;
    int64_t maxBytes;
    int32_t timeLimitMs;
  } cases[] = {
      {"", "", TDownloadLimits::kDefaultMaxBytes, TDownloadLimits::kDefaultFtpTimeLimitMs},
      {"1", "1", int64_t(1) << 20, 1000},
      {"12abc", "90s", TDownloadLimits::kDefaultMaxBytes, TDownloadLimits::kDefaultFtpTimeLimitMs},
      {"3 MB", "20.5", TDownloadLimits::kDefaultMaxBytes, TDownloadLimits::kDefaultFtpTimeLimitMs},
      {"0", "0", TDownloadLimits::kDefaultMaxBytes, TDownloadLimits::kDefaultFtpTimeLimitMs},
      {"-5", "-5", TDownloadLimits::kDefaultMaxBytes, TDownloadLimits::kDefaultFtpTimeLimitMs},
      {"1048576", "86400", int64_t(1) << 40, 86400000},
      {"2000000", "100000", int64_t(1) << 40, 86400000},
  };
  typedSite = "";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.megabytes << "\" \"" << c.seconds << '"');
    DownloadLimits() = TDownloadLimits();
    // 7 is neither a default nor an expected result, so a click that left an old value standing
    // would fail every row.
    DownloadLimits().MaxBytes = 7, DownloadLimits().FtpTimeLimitMs = 7;  // each run sets both anew
    TMainWindowEnv::PutText("DownloadLimitMB", c.megabytes);
    TMainWindowEnv::PutText("FtpTimeLimitSeconds", c.seconds);
    form->OpenImagefromInternet1Click();
    EXPECT_EQ(DownloadLimits().MaxBytes, c.maxBytes);
    EXPECT_EQ(DownloadLimits().FtpTimeLimitMs, c.timeLimitMs);
  }
  DownloadLimits() = TDownloadLimits();
}

TEST_F(InternetCommand, EMailImagesShowsTheEmailDialog) {
  QString caption;
  // Replaces the fixture's hook, which accepts only the download dialog. The caption stays empty
  // unless the right dialog appears, so the final comparison also proves that it was shown.
  form->RunModal = [&](QDialog& d) {
    auto* f = dynamic_cast<TSmtpForm*>(&d);
    EXPECT_NE(f, nullptr);
    if (!f) return 2;
    caption = f->windowTitle();
    EXPECT_EQ(f->parentWidget(), form.get());
    return 2;
  };
  ASSERT_NE(form->EMailImages1, nullptr);
  form->EMailImages1->trigger();
  EXPECT_EQ(caption, "E-Mail Files");
}

TEST_F(InternetCommand, SaveAsPdfLaysOutTheActiveDocument) {
  const std::string path = env / "photo.png";
  Picture(path, 7);
  form->OpenImageFile(path);
  ASSERT_NE(form->NewDocument, nullptr);
  form->MDIClient->setActiveSubWindow(form->NewDocument);
  const std::string pdf = env / "photo.pdf";
  std::string label, caption, proposed, title;
  // Notes the proposed name before overwriting it with the test's own path; returning true stands
  // for the user confirming.
  form->SaveDialog = [&](TSaveRequest& r) {
    proposed = r.FileName;
    title = r.Title;
    r.FileName = pdf;
    return true;
  };
  form->RunModal = [&](QDialog& d) {
    auto* f = dynamic_cast<TLayoutform*>(&d);
    EXPECT_NE(f, nullptr);
    if (!f) return 2;
    caption = f->windowTitle().toStdString();
    label = f->Label13->text().toStdString();
    // The click runs its handler at once, so the PDF is written inside the hook and the dialog's
    // result is already set when it is returned.
    f->BitBtn7->click();
    return f->result();
  };
  form->SaveasPDFFile1->trigger();
  EXPECT_EQ(caption, "Save image as PDF File");
  EXPECT_EQ(label, "photo.png");
  EXPECT_EQ(proposed, "photo.PDF");
  EXPECT_EQ(title, "Save PDF");
  ASSERT_TRUE(fs::exists(pdf));
  std::ifstream in(pdf, std::ios::binary);
  // Four bytes are read into five zeroed ones, which keeps the text terminated for the comparison.
  char head[5] = {};
  in.read(head, 4);
  EXPECT_EQ(std::string(head), "%PDF");
}

TEST_F(InternetCommand, PrintSendsEveryCopyThroughThePrinter) {
  TQtPagePrinter printer;
  fs::create_directories(env / "jobs");
  printer.SetPdfFolder(env / "jobs");
  // Only the address of a local object is handed over, so it has to be withdrawn before the
  // printer goes out of scope. Its list of files can still be read after that.
  SetPrinter(&printer);
  const std::string path = env / "card.png";
  Picture(path, 3);
  form->OpenImageFile(path);
  ASSERT_NE(form->NewDocument, nullptr);
  form->MDIClient->setActiveSubWindow(form->NewDocument);
  ASSERT_NE(form->SelectPrinter1, nullptr);
  EXPECT_TRUE(form->SelectPrinter1->isEnabled());
  EXPECT_EQ(form->SelectPrinter1->text().toStdString(), "Print");
  std::string caption;
  form->RunModal = [&](QDialog& d) {
    auto* f = dynamic_cast<TLayoutform*>(&d);
    if (!f) return 2;
    caption = f->windowTitle().toStdString();
    // Two copies must come out as two separate jobs, each a PDF file in the jobs folder; the size
    // check at the end rules out empty ones.
    f->SpinEdit2->setValue(2);
    f->BitBtn3->click();
    return f->result();
  };
  form->SelectPrinter1->trigger();
  SetPrinter(nullptr);
  EXPECT_EQ(caption, "  Print");
  ASSERT_EQ(printer.PdfFiles.size(), 2u);
  for (const std::string& job : printer.PdfFiles) EXPECT_GT(fs::file_size(job), 1000u) << job;
}

}  // namespace
}  // namespace brm
