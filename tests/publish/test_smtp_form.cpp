// The e-mail dialog against a mail server on 127.0.0.1 started by the tests: the message as the
// server stores it, decoded by Python's email package; the refusals; STARTTLS; the history lists
// in the settings store and the address dialog; the status line.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "codecs/format_table.h"
#include "common/local_peer.h"
#include "common/test_util.h"
#include "net_test_support.h"
#include "platform/alerts.h"
#include "platform/registry_store.h"
#include "platform/user_paths.h"
#include "publish/net/mail_send.h"
#include "publish/net/smtp_form.h"
#include "shared/controls/tree_file_list.h"
#include "shared/settings_section.h"
#include "shared/test_services.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

// The reader's JSON carries binary parts as base64 text, which is pure ASCII, so toLatin1 loses
// nothing. A missing key gives an empty vector, which shows up as a failed comparison.
std::vector<uint8_t> Bytes(const QJsonValue& base64) {
  const QByteArray b = QByteArray::fromBase64(base64.toString().toLatin1());
  return {b.begin(), b.end()};
}

// Forgets the lists of earlier tests.
void ClearEmailSettings() { TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, kEmailSettingsPath); }

// Each test gets its own folder and prompt recorder, while the settings key and MailTexts() are
// shared by the whole process and so are reset in SetUp. The order of members matters: maildir is
// built from dir, and server is destroyed before the folder it stores into. No server runs until a
// test calls Start.
struct Mail : ::testing::Test {
  test::TTempDir dir;
  TPromptRecorder prompts;
  std::unique_ptr<test::TLocalPeer> server;
  std::string maildir = dir / "mail";
  void SetUp() override {
    ClearEmailSettings();
    // The language test leaves translated texts here, and other tests compare against the built-in
    // English ones.
    MailTexts() = TMailTexts();
    ASSERT_TRUE(test::MakeTestCertificates(dir.Path()));
  }
  void TearDown() override { ClearEmailSettings(); }
  // Pass both certificate and key or neither, since key is used whenever certificate is set. A
  // second call reuses the same maildir, so Received() then counts the messages of both servers.
  void Start(const char* certificate = nullptr, const char* key = nullptr) {
    QStringList args{test::NetPeer("smtp_peer.py"), "{port}", QString::fromStdString(maildir)};
    if (certificate) args << QString::fromStdString(dir / certificate) << QString::fromStdString(dir / key);
    server = std::make_unique<test::TLocalPeer>(test::TLocalPeer::Python(), args);
    ASSERT_TRUE(server->Ready());
  }
  std::string Server() const { return "127.0.0.1:" + std::to_string(server->Port()); }
  // The messages the server stored, decoded.
  QJsonArray Received() const {
    // A folder that was not created counts as no mail, so the refusal tests get size 0 without
    // running Python.
    if (!fs::exists(maildir)) return {};
    QProcess reader;
    reader.start(test::TLocalPeer::Python(), {test::NetPeer("read_mail.py"), QString::fromStdString(maildir)});
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
    // Output that is not a JSON array gives an empty result.
    EXPECT_TRUE(reader.waitForFinished(20000));
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
  }
  // Sets the edit fields directly, leaving the history lists alone. The parameter server hides the
  // fixture's member of the same name, so callers pass the text of Server() or a deliberately bad
  // one.
  void Fill(TSmtpForm& form, const std::string& to, const std::string& from, const std::string& server) {
    form.mailto->setText(QString::fromStdString(to));
    form.mailfrom->setText(QString::fromStdString(from));
    form.MailServer->setText(QString::fromStdString(server));
  }
};

TEST_F(Mail, OneMessageArrivesWithItsSubjectBodyAndAttachmentsInListOrder) {
  Start();
  // One attachment is larger than 64 KiB and one is tiny. Neither length is a multiple of 3 (both
  // leave 2 over), so the base64 form of each ends in padding.
  const std::vector<uint8_t> first = test::NetPattern(70001, 3), second = test::NetPattern(5, 9);
  test::PutFile(dir / "b_second.png", second);
  test::PutFile(dir / "a_first.bmp", first);
  // A file name may hold a line break; it must not start a header line of its own.
  test::PutFile(dir / "c\r\nX-Evil: 1.bin", second);
  TSmtpForm form;
  Fill(form, "Pat Reader <pat@example.org>", "me@example.org", Server());
  // Holds a two-byte and a three-byte UTF-8 character, quotes, and enough text to need folding in
  // a header. The decoded subject must equal this string exactly.
  const std::string subject = "Pictures \xC3\xBC\xE2\x82\xAC of the \"trip\" and a long tail to wrap around more";
  // The line break at the end has to be gone on arrival, since the check below compares with
  // subject alone.
  form.subject->setText(QString::fromStdString(subject + "\r\n"));
  // A line holding only a dot ends the message in SMTP, so it must be escaped on the way out. The
  // equals sign, the space before a line break and the accented letter are what a transfer
  // encoding could damage.
  form.Messagememo->setPlainText(QString::fromUtf8(".\nHello,\n\nhere they are: caf\xC3\xA9 = 1 \nBye"));
  // Added in the order b, c, a; the list sorts them to a, b, c, and the message must follow the
  // list rather than this call.
  form.AddAttachments({dir / "b_second.png", dir / "c\r\nX-Evil: 1.bin", dir / "a_first.bmp"});
  ASSERT_EQ(form.AttachList->Count(), 3);
  ASSERT_EQ(form.AttachList->GetItemPath(0), dir / "a_first.bmp");
  // Sending is finished when the handler returns, so the label and the stored mail can be checked
  // at once without running an event loop.
  form.BitBtn2Click();
  // The streamed text is evaluated only when the check fails, that is when Records has an entry,
  // so front() is valid there.
  EXPECT_TRUE(prompts.Records.empty()) << prompts.Records.front().Text;
  // The status line shows the server's last reply, its acceptance of the message.
  EXPECT_EQ(form.Label1->text().left(3), "250");

  const QJsonArray mails = Received();
  ASSERT_EQ(mails.size(), 1);
  const QJsonObject m = mails[0].toObject();
  EXPECT_EQ(m["rcpt_to"].toString().toStdString(), "pat@example.org");
  EXPECT_EQ(m["mail_from"].toString().toStdString(), "me@example.org");
  EXPECT_EQ(m["to"].toString().toStdString(), "Pat Reader <pat@example.org>");
  EXPECT_EQ(m["from"].toString().toStdString(), "me@example.org");
  EXPECT_EQ(m["subject"].toString().toStdString(), subject);
  std::vector<uint8_t> body = Bytes(m["body"]);
  std::string text(body.begin(), body.end());
  // Removes carriage returns one at a time, so CRLF line ends compare equal to the plain line
  // feeds typed into the memo.
  for (size_t cr; (cr = text.find('\r')) != std::string::npos;) text.erase(cr, 1);
  EXPECT_EQ(text, ".\nHello,\n\nhere they are: caf\xC3\xA9 = 1 \nBye");
  const QJsonArray files = m["attachments"].toArray();
  ASSERT_EQ(files.size(), 3);
  EXPECT_EQ(files[0].toObject()["name"].toString(), "a_first.bmp");
  EXPECT_TRUE(Bytes(files[0].toObject()["data"]) == first);
  EXPECT_EQ(files[1].toObject()["name"].toString(), "b_second.png");
  EXPECT_TRUE(Bytes(files[1].toObject()["data"]) == second);
  // CR and LF each turn into one underscore, hence two of them after the c; the rest of the name
  // is unchanged.
  EXPECT_EQ(files[2].toObject()["name"].toString(), "c__X-Evil: 1.bin");
  EXPECT_TRUE(Bytes(files[2].toObject()["data"]) == second);
}

// Each row spoils one field and leaves the other two valid, so the alert can only come from that
// field.
TEST_F(Mail, WhatCannotBeOneAddressOrAServerIsRefusedAndNothingIsSent) {
  Start();
  const std::string noRecipient = "Sorry, You must first specify an E-Mail address in which to send the message.";
  const std::string noServer = MailTexts().NoServer;
  struct Case {
    std::string to, from, server, alert;
  };
  const std::string ok = Server();
  // A recipient is refused when empty, when holding a line break, or when naming two addresses by
  // comma or semicolon. A bad sender brings the same alert as a bad recipient. A server is refused
  // when empty, or with a space, a port above 65535, a line break or a URL scheme.
  for (const Case& c :
       {Case{"", "me@x.org", ok, noRecipient}, Case{"ab\r\nRCPT TO:<cd>", "me@x.org", ok, noRecipient},
        Case{"ab\nRCPT TO:<cd>", "me@x.org", ok, noRecipient}, Case{"a@x.org, b@y.org", "me@x.org", ok, noRecipient},
        Case{"a@x.org;b@y.org", "me@x.org", ok, noRecipient},
        Case{"a@x.org", "me@x.org\r\nBcc: c@z.org", ok, noRecipient}, Case{"a@x.org", "me@x.org", "", noServer},
        Case{"a@x.org", "me@x.org", "mail host", noServer}, Case{"a@x.org", "me@x.org", "127.0.0.1:99999", noServer},
        Case{"a@x.org", "me@x.org", "127.0.0.1:25\r\nQUIT", noServer},
        Case{"a@x.org", "me@x.org", "smtp://127.0.0.1", noServer}}) {
    SCOPED_TRACE(c.to + " | " + c.from + " | " + c.server);
    // The recorder lives as long as the fixture, so it is emptied to make the count of one apply
    // to this row.
    prompts.Records.clear();
    TSmtpForm form;
    // QLineEdit keeps line breaks given in code, as a paste could bring them.
    Fill(form, c.to, c.from, c.server);
    form.BitBtn2Click();
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Text, c.alert);
    // Refusals by the form have no caption, whereas failed sends in the tests below are shown
    // under "Error".
    EXPECT_EQ(prompts.Records[0].Caption, "");
  }
  // The rows with a bad address name a running server, so an empty store shows they were stopped
  // before delivery.
  EXPECT_EQ(Received().size(), 0);
}

// The sender itself refuses a server text that names no server, and addresses that are not one
// address each, with false and its message: nothing reaches the server and no reply is traced.
TEST_F(Mail, TheSenderReportsWhatItRefusesAsAFailure) {
  Start();
  struct Case {
    std::string to, from, server, error;
  };
  const std::string ok = Server();
  // A refused server is quoted after the colon, so the empty one leaves the message ending in a
  // space. The address error does not say whether To or From was at fault.
  for (const Case& c : {Case{"a@x.org", "me@x.org", "", "Not a mail server: "},
                        Case{"a@x.org", "me@x.org", "mail host", "Not a mail server: mail host"},
                        Case{"a@x.org", "me@x.org", "127.0.0.1:99999", "Not a mail server: 127.0.0.1:99999"},
                        Case{"a@x.org", "me@x.org", "smtp://127.0.0.1", "Not a mail server: smtp://127.0.0.1"},
                        Case{"a@x.org, b@y.org", "me@x.org", ok, "Not a single mail address"},
                        Case{"a@x.org", "me@x.org\r\nBcc: c@z.org", ok, "Not a single mail address"},
                        Case{"", "me@x.org", ok, "Not a single mail address"}}) {
    SCOPED_TRACE(c.to + " | " + c.from + " | " + c.server);
    TMailMessage message;
    message.To = c.to;
    message.From = c.from;
    message.Subject = "refused";
    message.BodyLines = {"not sent"};
    message.Server = c.server;
    int traced = 0;
    std::string error;
    EXPECT_FALSE(SendMailMessage(
        message, "", [&traced](const std::string&) { ++traced; }, [] {}, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(traced, 0);
  }
  EXPECT_EQ(Received().size(), 0);
}

// The same CA file is used against two servers: the certificate in self.pem must be rejected, then
// the one in server.pem accepted.
TEST_F(Mail, StartTlsIsUsedWithTheCertificateChecked) {
  Start("self.pem", "self.key");
  {
    TSmtpForm form;
    form.CaFile = dir / "ca.pem";
    Fill(form, "a@x.org", "me@x.org", Server());
    form.BitBtn2Click();
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Error");
    EXPECT_NE(prompts.Records[0].Text.find("certificate"), std::string::npos) << prompts.Records[0].Text;
    // A failed send leaves the status line empty and the timer stopped, so no "Done" can appear
    // later.
    EXPECT_EQ(form.Label1->text(), "");
    EXPECT_FALSE(form.Timer1->isActive());
  }
  EXPECT_EQ(Received().size(), 0);
  // Destroys the first peer before the next is created; assigning in Start alone would build the
  // new one while the old still existed.
  server.reset();
  prompts.Records.clear();
  Start("server.pem", "server.key");
  TSmtpForm form;
  form.CaFile = dir / "ca.pem";
  Fill(form, "a@x.org", "me@x.org", Server());
  form.BitBtn2Click();
  EXPECT_TRUE(prompts.Records.empty());
  EXPECT_EQ(Received().size(), 1);
}

TEST_F(Mail, AStoppedServerIsReported) {
  Start();
  // The port is read from the peer, so the address is taken while it is still running.
  const std::string address = Server();
  server->Stop();
  TSmtpForm form;
  Fill(form, "a@x.org", "me@x.org", address);
  form.BitBtn2Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_FALSE(prompts.Records[0].Text.empty());
  EXPECT_EQ(form.Label1->text(), "");
}

TEST_F(Mail, ListsAreKeptInTheSettingsAndEditedAsLines) {
  {
    // First use: nothing chosen for the user.
    TSmtpForm form;
    EXPECT_EQ(form.ComboBox2->count(), 0);
    EXPECT_EQ(form.mailto->text(), "");
    std::string caption, label;
    // Starts at a value the dialog is not expected to give, so the 0 checked below must have been
    // read from it.
    int32_t kind = -2;
    // This hook stands in for showing the dialog: it receives the prepared form, edits it as a
    // user would and returns the dialog's result, so no window waits for input.
    form.RunAddressForm = [&](TAddressForm& f) {
      caption = f.windowTitle().toStdString();
      label = f.Label1->text().toStdString();
      kind = f.ListKind;
      f.Memo1->setPlainText("first@x.org\n\nthird@x.org\n");
      return 2;  // closed with the title-bar button
    };
    form.SpeedButton2Click();
    EXPECT_EQ(caption, "E-Mail To...");
    EXPECT_EQ(label, "E-Mail Address:");
    EXPECT_EQ(kind, 0);
    ASSERT_EQ(form.ComboBox2->count(), 3);
    EXPECT_EQ(form.ComboBox2->itemText(1), "");
    EXPECT_EQ(form.mailto->text(), "first@x.org");
    form.RunAddressForm = [&](TAddressForm& f) {
      caption = f.windowTitle().toStdString();
      label = f.Label1->text().toStdString();
      f.Memo1->setPlainText("mail.x.org:2525");
      return 1;
    };
    form.SpeedButton5Click();
    EXPECT_EQ(caption, "Mail Server");
    EXPECT_EQ(label, "Mail Server Address:");
    EXPECT_EQ(form.MailServer->text(), "mail.x.org:2525");
    form.ComboBox2->setCurrentIndex(2);
    form.ComboBox2Change();
    EXPECT_EQ(form.mailto->text(), "third@x.org");
    form.BitBtn3->click();
  }
  // Read only after the block has ended, when the button has been clicked and the dialog
  // destroyed.
  TSettingsSection section(HKEY_CURRENT_USER, kEmailSettingsPath, false);
  // The fallbacks -5 and "?" differ from every expected value, so a missing entry fails instead of
  // passing. This matters for the selection, where -1 is a real value.
  EXPECT_EQ(section.ReadInteger("EmailToNum", -5), 3);
  EXPECT_EQ(section.ReadString("EmailTo1", "?"), "first@x.org");
  EXPECT_EQ(section.ReadString("EmailTo2", "?"), "");
  EXPECT_EQ(section.ReadString("EmailTo3", "?"), "third@x.org");
  // Selections count from 0 but the entry names from 1, so 2 means EmailTo3.
  EXPECT_EQ(section.ReadInteger("EmailToSel", -5), 2);
  // The sender list was never edited; it is still written, as zero entries with nothing selected.
  EXPECT_EQ(section.ReadInteger("EmailFromNum", -5), 0);
  EXPECT_EQ(section.ReadInteger("EmailFromSel", -5), -1);
  EXPECT_EQ(section.ReadInteger("EmailServerNum", -5), 1);
  EXPECT_EQ(section.ReadString("EmailServer1", "?"), "mail.x.org:2525");
  EXPECT_EQ(section.ReadInteger("EmailServerSel", -5), 0);
  // The next dialog starts where this one ended.
  TSmtpForm again;
  EXPECT_EQ(again.ComboBox2->count(), 3);
  EXPECT_EQ(again.mailto->text(), "third@x.org");
  EXPECT_EQ(again.MailServer->text(), "mail.x.org:2525");
  EXPECT_EQ(again.mailfrom->text(), "");
}

TEST_F(Mail, AnAddressForAnEmptyChoiceComesOnlyFromTheSetting) {
  {
    // The block closes the section before the form is built, because the form reads its lists on
    // construction.
    TSettingsSection section(HKEY_CURRENT_USER, kEmailSettingsPath, true);
    section.WriteInteger("EmailToNum", 1);
    section.WriteString("EmailTo1", "kept@x.org");
    section.WriteString("DefaultTo", "sales@shop.example");
  }
  TSmtpForm form;
  // The one stored entry plus DefaultTo, which is added behind it. With no selection stored, the
  // first entry is chosen.
  ASSERT_EQ(form.ComboBox2->count(), 2);
  EXPECT_EQ(form.ComboBox2->itemText(1), "sales@shop.example");
  EXPECT_EQ(form.mailto->text(), "kept@x.org");
}

TEST_F(Mail, AttachmentsComeFromTheChooserAndGoBySelection) {
  for (const char* name : {"b.png", "a.bmp", "c.gif"}) test::PutFile(dir / name, test::NetPattern(10));
  TSmtpForm form;
  TFileRequest asked;
  form.ChooseFile = [&](TFileRequest& r) {
    // Copied before Files is filled in, so the checks below see the request as the form made it.
    asked = r;
    r.Files = {dir / "b.png", dir / "a.bmp", dir / "c.gif"};
    return true;
  };
  form.SpeedButton3->click();
  EXPECT_EQ(asked.Caption, "Select a File to E-Mail");
  EXPECT_EQ(asked.DialogTitle, "Select a File to E-Mail");
  EXPECT_EQ(asked.Filter, FileFilter(TFileFilter::MailSelector));
  EXPECT_EQ(asked.DialogFilter, FileFilter(TFileFilter::MailDialog));
  EXPECT_TRUE(asked.DialogMultiSelection);
  ASSERT_EQ(form.AttachList->Count(), 3);
  EXPECT_EQ(form.AttachList->GetItemPath(0), dir / "a.bmp");
  EXPECT_EQ(form.AttachList->GetItemPath(2), dir / "c.gif");
  form.AttachList->item(0)->setSelected(true);
  // Rows 0 and 2 are not adjacent: once row 0 is gone, c.gif moves up to row 1, so removal must
  // not rely on the old row numbers.
  form.AttachList->item(2)->setSelected(true);
  form.SpeedButton4->click();
  ASSERT_EQ(form.AttachList->Count(), 1);
  EXPECT_EQ(form.AttachList->GetItemPath(0), dir / "b.png");
}

TEST_F(Mail, TheStatusLineFollowsTheTraceAndTheTimer) {
  TSmtpForm form;
  form.SMTPTrace("250 OK");
  EXPECT_EQ(form.Label1->text(), "250 OK");
  EXPECT_FALSE(form.Timer1->isActive());
  form.SMTPTrace("250 ok queued");
  EXPECT_EQ(form.Label1->text(), "Please Wait...");
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 10000);
  // The timer's handler is called directly instead of waiting ten seconds. The first tick shows
  // "Done" and keeps the timer running; the second clears the line and stops it.
  form.Timer1Timer();
  EXPECT_EQ(form.Label1->text(), "Done");
  form.Timer1Timer();
  EXPECT_EQ(form.Label1->text(), "");
  EXPECT_FALSE(form.Timer1->isActive());
}

TEST_F(Mail, TextsComeFromTheLanguageFileAndStayForTheRun) {
  test::TTestServices services;
  services.LanguageNumber = 2;
  // Language numbers count from 1, so 2 selects "Testish" and with it the file Testish.lng.
  services.LanguageCaptions = {"English", "Testish"};
  fs::create_directories(UserDataDir());
  const std::string file = UserDataDir() + "/Testish.lng";
  {
    std::ofstream out(file, std::ios::binary);
    // A number followed by a count owns that many following lines. After "605 2" the next two
    // lines are its content, though they look like texts 1957 and 1967; the real ones come later.
    // The stream is binary so the CRLF ends are written as given.
    out << "1950 Dateien senden\r\n1951 An:\r\n605 2\r\n1957 not a text\r\n1967 not one either\r\n"
           "1957 Adresse:\r\n1967 Keine Adresse.\r\n20041 2\r\nfirst\r\nsecond\r\n"
           "20044 2\r\nKein Server\r\n(mail.example.org)\r\n1968 Senden\r\n";
  }
  {
    TSmtpForm form;
    EXPECT_EQ(form.windowTitle(), "Dateien senden");
    EXPECT_EQ(form.lbl_to->text(), "An:");
    EXPECT_EQ(form.BitBtn2->text(), "Senden");
    EXPECT_EQ(MailTexts().AddressLabel, "Adresse:");
    // The two lines of entry 20044 are joined by a single carriage return.
    EXPECT_EQ(MailTexts().NoServer, "Kein Server\r(mail.example.org)");
    // The recipient is empty, so the translated refusal appears and no server is needed.
    form.BitBtn2Click();
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Text, "Keine Adresse.");
  }
  fs::remove(file);
  // Back to the first language: the window's own texts are English again, the shared ones stay.
  services.LanguageNumber = 1;
  TSmtpForm form;
  EXPECT_EQ(form.windowTitle(), "E-Mail Files");
  // MailTexts() keeps what the first form loaded, while window captions are set anew for each
  // form. SetUp restores the defaults for the next test.
  EXPECT_EQ(MailTexts().AddressLabel, "Adresse:");
}

}  // namespace
}  // namespace brm
