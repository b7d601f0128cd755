// "E-Mail Files": a message with image files attached, sent to one recipient through an SMTP
// server, with history lists of recipients, senders and servers kept in the settings store; and
// the dialog that edits one of those lists as plain text.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/browsers/file_request.h"
#include "publish/net/mail_send.h"

class QComboBox;
class QPainter;
class QRect;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace brm {

class TBalloon;
class TspSkinTreeFileList;

// Where the lists live: HKEY_CURRENT_USER, this key.
extern const char* const kEmailSettingsPath;

// The texts the e-mail dialogs share for the rest of the run once a language file gave them.
struct TMailTexts {
  std::string AddressLabel = "E-Mail Address:";  // 1957
  std::string AddressBalloon =
      "Please enter the mail address in the field provided above. Place only one address per line (Note: Use the "
      "Enter key to obtain a new line).";               // 1958
  std::string PleaseWait = "Please Wait...";            // 1959
  std::string ChooseTitle = "Select a File to E-Mail";  // 1960
  std::string ToCaption = "E-Mail To...";               // 1961
  std::string FromCaption = "E-Mail From...";           // 1962
  std::string ServerCaption = "Mail Server";            // 1963
  std::string ServerLabel = "Mail Server Address:";     // 1964
  std::string NoRecipient =                             // 1967
      "Sorry, You must first specify an E-Mail address in which to send the message.";
  std::string Ok = "OK";  // 10001
  std::string NoServer =  // 20044
      "Sorry, You must specify a mail server before you can\rsend E-Mail. (Example: mail.example.com)";
};
TMailTexts& MailTexts();

// Edits one history list, one entry per line.
class TAddressForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAddressForm(QWidget* parent = nullptr);
  QPlainTextEdit* Memo1;
  QLabel* Label1;
  TBalloon* Balloon1;
  QLabel* Image1;
  QPushButton* OkBtn;
  QPushButton* HelpButton;
  // 0 To, 1 From, 2 Mail Server, -1 none.
  int32_t ListKind = -1;
  void FormCreate();
  void HelpButtonClick();
  // The memo's lines, blank ones included; a closing line break makes no extra line.
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  // 1 OK, 2 closed otherwise.
  int ShowModal();
};

class TSmtpForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSmtpForm(QWidget* parent = nullptr);
  ~TSmtpForm() override;

  QLabel* lbl_to;
  QLineEdit* mailto;
  QComboBox* ComboBox2;
  QLabel* lbl_from;
  QLineEdit* mailfrom;
  QComboBox* ComboBox1;
  QLabel* lbl_host;
  QLineEdit* MailServer;
  QComboBox* ComboBox3;
  QLabel* lbl_subject;
  QLineEdit* subject;
  QLabel* lbl_text;
  QPlainTextEdit* Messagememo;
  QLabel* Label2;
  TspSkinTreeFileList* AttachList;
  QToolButton* SpeedButton3;  // add attachments
  QToolButton* SpeedButton4;  // remove the selected ones
  QToolButton* SpeedButton2;  // edit the To list
  QToolButton* SpeedButton1;  // edit the From list
  QToolButton* SpeedButton5;  // edit the server list
  QPushButton* BitBtn2;       // Send
  QPushButton* BitBtn3;       // Cancel
  QPushButton* BitBtn4;       // Help
  QLabel* Label1;             // the status line
  QTimer* Timer1;
  static constexpr int32_t kHelpContext = 3280;

  // Asks for files to attach; tests answer it. By default the main window's kind of chooser.
  std::function<bool(TFileRequest&)> ChooseFile;
  // Shows an address dialog modally (1 OK, 2 otherwise); tests answer it.
  std::function<int(TAddressForm&)> RunAddressForm;
  // The certificates the mail server's is checked against; empty: the system's.
  std::string CaFile;

  void FormCreate();
  void FormClose();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton2Click();
  void SpeedButton1Click();
  void SpeedButton5Click();
  void ComboBox2Change();
  void ComboBox1Change();
  void ComboBox3Change();
  void BitBtn2Click();
  void BitBtn4Click();
  void SMTPTrace(const std::string& text);
  void Timer1Timer();
  void AttachListDrawItem(QPainter& painter, int32_t index, const QRect& rect, bool selected);
  // Adds files to the attachments; the list keeps itself sorted.
  void AddAttachments(const std::vector<std::string>& paths);
  bool Sending() const { return sending_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void EditList(int32_t kind, QComboBox* list, QLineEdit* field);
  void ReadLanguage();
  bool sending_ = false;
  bool closed_ = false;
};

}  // namespace brm
