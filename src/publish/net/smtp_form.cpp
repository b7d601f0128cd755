/*
 * Runs the e-mail window and the small dialog that edits one of its three history lists
 * (recipients, senders, servers). The window loads the lists from the settings store when it is
 * built, copies a chosen or edited entry into the matching text field, and writes the lists back
 * when it finishes. A send checks the fields, gathers them into one message and makes a blocking
 * call that reports server replies and keeps the event loop turning through callbacks. A single
 * sending flag therefore guards closing, sending again and the status timer. Texts from the
 * language file go into one shared set that both dialogs read.
 */
#include "publish/net/smtp_form.h"

#include <sys/stat.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

#include "codecs/format_table.h"
#include "codecs/language_file.h"
#include "codecs/skin_data.h"
#include "files/browsers/browser_host.h"
#include "publish/net/url_download.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/balloon.h"
#include "shared/help_routing.h"
#include "shared/main_services.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

const char* const kEmailSettingsPath = "Software\\Morrowvane\\Quarrystone\\Email";

// One set for the whole process, built with the default English texts on first use. It is returned
// by reference because ReadLanguage overwrites its members in place, and a text replaced once
// stays replaced for later windows.
TMailTexts& MailTexts() {
  static TMailTexts texts;
  return texts;
}

namespace {

// Language-file entries whose text is a count of lines that belong to them.
const std::set<int32_t> kCountedIds = {605, 606, 1102, 1261, 1291, 1421};

// The three lists: their value names in the settings.
struct TListNames {
  // Count and Selected are complete value names, while Item is only a prefix: a 1-based number is
  // appended, so the recipients are EmailTo1, EmailTo2 and so on.
  const char* Count;
  const char* Item;
  const char* Selected;
};
// The row order is To, From, server. The `lists` arrays in FormCreate and FormClose, the `kind` of
// EditList and the help contexts of TAddressForm all use the same 0, 1, 2, so a change of order
// must be made in each of them.
constexpr TListNames kLists[3] = {{"EmailToNum", "EmailTo", "EmailToSel"},
                                  {"EmailFromNum", "EmailFrom", "EmailFromSel"},
                                  {"EmailServerNum", "EmailServer", "EmailServerSel"}};

std::string FieldText(const QLineEdit* edit) { return edit->text().toStdString(); }

// Without a skin, or when the skin has no such picture, the label is left as it was.
void ShowSkinPicture(QLabel* image) {
  const TMainServices& services = MainServices();
  if (const TSkinData* skin = services.SkinData()) {
    const QImage picture = skin->Picture(services.SkinFormPictureIndex());
    if (!picture.isNull()) image->setPixmap(QPixmap::fromImage(picture));
  }
}

QToolButton* MailToolButton(QWidget* parent, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setText(QString::fromLatin1(text));
  b->setToolTip(QString::fromLatin1(hint));
  return b;
}

}  // namespace

// ---------------------------------------------------------------- TAddressForm

TAddressForm::TAddressForm(QWidget* parent) : QDialog(parent) {
  // Wrapping is off so that one visible row is exactly one list entry; a wrapped long address
  // would look like two.
  Memo1 = new QPlainTextEdit(this);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Label1 = new QLabel(this);
  Balloon1 = new TBalloon(this);
  Image1 = new QLabel(this);
  OkBtn = new QPushButton("OK", this);
  HelpButton = new QPushButton("&Help", this);
  auto* column = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(Image1);
  top->addWidget(Balloon1, 1);
  column->addLayout(top);
  column->addWidget(Label1);
  column->addWidget(Memo1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(HelpButton);
  column->addLayout(buttons);
  Balloon1->setMinimumSize(260, 70);
  // 1 is the result that ShowModal looks for. Escape and the close box end the dialog with 0
  // instead.
  connect(OkBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  resize(380, 320);
  // Comes last because it fills Image1, which has to exist by then.
  FormCreate();
}

// Resets ListKind during construction, so a caller has to set the kind after the form is built, as
// EditList does.
void TAddressForm::FormCreate() {
  ShowSkinPicture(Image1);
  ListKind = -1;
}

// The help topic follows the list being edited. With ListKind still at -1 the range test keeps the
// array from being read out of bounds, and the button does nothing.
void TAddressForm::HelpButtonClick() {
  static constexpr int32_t kContexts[3] = {1960, 1970, 3280};
  if (ListKind >= 0 && ListKind <= 2) ApplicationHelpContext(kContexts[ListKind]);
}

// Splits at each line break, keeping blank lines. For "a\n\nb\n" it yields "a", "" and "b": after
// the last break `start` is 5, equal to the size, so the loop ends without adding a fourth line.
// An empty memo gives an empty list.
std::vector<std::string> TAddressForm::Lines() const {
  std::vector<std::string> lines;
  const std::string text = Memo1->toPlainText().toStdString();
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Ends each entry with a break, the last one too, which Lines() does not count as another entry.
// Two entries "a" and "b" become "a\nb\n" and are read back as two.
void TAddressForm::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  Memo1->setPlainText(QString::fromStdString(text));
}

// Folds every result other than 1 into 2, so callers see just two outcomes.
int TAddressForm::ShowModal() { return exec() == 1 ? 1 : 2; }

// ---------------------------------------------------------------- TSmtpForm

TSmtpForm::TSmtpForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("E-Mail Files");
  auto* grid = new QGridLayout;
  // The label, field and list arrive as references to the member pointers and are created here,
  // but the button is passed by value. The tool buttons must therefore be made before the calls
  // below, or the grid would be given an uninitialised pointer.
  auto row = [&](int r, QLabel*& label, const char* text, QLineEdit*& field, QComboBox*& list, QToolButton* button) {
    label = new QLabel(QString::fromLatin1(text), this);
    field = new QLineEdit(this);
    list = new QComboBox(this);
    grid->addWidget(label, r, 0);
    grid->addWidget(field, r, 1);
    grid->addWidget(list, r, 2);
    grid->addWidget(button, r, 3);
  };
  SpeedButton2 = MailToolButton(this, "...", "Add to Favorite directory list");
  SpeedButton1 = MailToolButton(this, "...", "Add to Favorite directory list");
  SpeedButton5 = MailToolButton(this, "...", "Add to Favorite directory list");
  row(0, lbl_to, "To:", mailto, ComboBox2, SpeedButton2);
  row(1, lbl_from, "From:", mailfrom, ComboBox1, SpeedButton1);
  row(2, lbl_host, "Mail Server:", MailServer, ComboBox3, SpeedButton5);
  lbl_subject = new QLabel("Subject:", this);
  subject = new QLineEdit(this);
  grid->addWidget(lbl_subject, 3, 0);
  grid->addWidget(subject, 3, 1, 1, 3);
  lbl_text = new QLabel("Message to Send:", this);
  Messagememo = new QPlainTextEdit(this);
  Messagememo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Label2 = new QLabel("Images to attach to message:", this);
  AttachList = new TspSkinTreeFileList(this);
  AttachList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  AttachList->Sorted = true;
  AttachList->SetTextCase(tcLowerCase);
  AttachList->SetFileDetails(fdsName);
  AttachList->TreeView = false;
  // The list holds only the files added to it, never a folder's listing.
  AttachList->ClearItems();
  AttachList->OnDrawItem = [this](QPainter& painter, int32_t index, const QRect& rect, bool selected) {
    AttachListDrawItem(painter, index, rect, selected);
  };
  SpeedButton3 = MailToolButton(this, "+", "Add files to split list");
  SpeedButton4 = MailToolButton(this, "-", "Remove files from split list");
  BitBtn2 = new QPushButton("Send", this);
  BitBtn3 = new QPushButton("Cancel", this);
  BitBtn4 = new QPushButton("&Help", this);
  BitBtn2->setDefault(true);
  Label1 = new QLabel(this);
  Timer1 = new QTimer(this);
  // The timer repeats. Its first tick comes ten seconds after SMTPTrace starts it and shows
  // "Done"; the next one clears the line.
  Timer1->setInterval(10000);

  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addWidget(lbl_text);
  column->addWidget(Messagememo, 1);
  auto* attachHeader = new QHBoxLayout;
  attachHeader->addWidget(Label2, 1);
  attachHeader->addWidget(SpeedButton3);
  attachHeader->addWidget(SpeedButton4);
  column->addLayout(attachHeader);
  column->addWidget(AttachList, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Label1, 1);
  for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn4}) buttons->addWidget(b);
  column->addLayout(buttons);
  resize(520, 560);

  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  // `activated` is emitted only when the user picks an entry, not when code sets the index. That
  // is why FormCreate and EditList copy the entry into the text field themselves.
  connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { reject(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // `finished` is emitted for whatever result ends the dialog, so the lists are saved after Cancel
  // as well.
  connect(this, &QDialog::finished, this, [this] { FormClose(); });

  // The two hooks and CaFile get their working defaults here and can be replaced after
  // construction, before the user acts.
  ChooseFile = [this](TFileRequest& request) { return RunFileRequest(this, request); };
  RunAddressForm = [](TAddressForm& form) { return form.ShowModal(); };
  CaFile = DownloadLimits().CaFile;
  FormCreate();
}

TSmtpForm::~TSmtpForm() = default;

// Replaces only those texts the language file has an entry for; the others keep what they already
// hold. FormCreate calls it once the widgets exist, since it writes straight into their captions.
void TSmtpForm::ReadLanguage() {
  const std::string file = CurrentLanguageFile();
  if (file.empty()) return;
  TLanguageFile language;
  language.CountedIds = kCountedIds;
  try {
    language.LoadFromFile(file);
  } catch (const std::exception&) {
    return;  // an unreadable file leaves the texts as they are
  }
  auto set = [&](int32_t id, std::string& text) {
    if (language.HasEntry(id)) text = language.Text(id, text);
  };
  auto label = [&](int32_t id, auto* widget) {
    if (language.HasEntry(id)) widget->setText(QString::fromStdString(language.Text(id, "")));
  };
  if (language.HasEntry(1950)) setWindowTitle(QString::fromStdString(language.Text(1950, "")));
  label(1951, lbl_to);
  label(1952, lbl_from);
  label(1953, lbl_subject);
  label(1954, lbl_host);
  label(1955, lbl_text);
  label(1956, Label2);
  label(1968, BitBtn2);
  label(10002, BitBtn3);
  label(10003, BitBtn4);
  TMailTexts& texts = MailTexts();
  set(1957, texts.AddressLabel);
  set(1958, texts.AddressBalloon);
  set(1959, texts.PleaseWait);
  set(1960, texts.ChooseTitle);
  set(1961, texts.ToCaption);
  set(1962, texts.FromCaption);
  set(1963, texts.ServerCaption);
  set(1964, texts.ServerLabel);
  set(1967, texts.NoRecipient);
  set(10001, texts.Ok);
  // This text is a block of several lines. They are joined with "\r", the same separator the
  // default text uses, so lines "a" and "b" become "a\rb".
  if (auto it = language.Blocks.find(20044); it != language.Blocks.end()) {
    std::string joined;
    for (size_t i = 0; i < it->second.size(); ++i) joined += (i ? "\r" : "") + it->second[i];
    texts.NoServer = joined;
  }
}

void TSmtpForm::FormCreate() {
  ReadLanguage();
  TSettingsSection section(HKEY_CURRENT_USER, kEmailSettingsPath, false);
  QComboBox* lists[3] = {ComboBox2, ComboBox1, ComboBox3};
  for (int32_t k = 0; k < 3; ++k) {
    QComboBox* list = lists[k];
    list->clear();
    const int32_t count = section.ReadInteger(kLists[k].Count, 0);
    // Stored entries are numbered from 1. A count of zero or less reads nothing, and the cap of
    // 10000 keeps a damaged count from holding up the window.
    for (int32_t i = 1; i <= count && i <= 10000; ++i)
      list->addItem(QString::fromStdString(section.ReadString(kLists[k].Item + std::to_string(i), "")));
    const int32_t selected = section.ReadInteger(kLists[k].Selected, -1);
    // The index is set even when there is no valid choice, because a combo box selects its first
    // entry by itself once one is added to an empty list. A stored index past the end also becomes
    // -1.
    list->setCurrentIndex(selected >= 0 && selected < list->count() ? selected : -1);
  }
  if (ComboBox2->currentIndex() < 0) {
    // The address an empty choice starts with is the user's own setting; none adds nothing.
    const std::string first = section.ReadString("DefaultTo", "");
    // IsSingleMailAddress passes an empty text, so emptiness needs its own test; otherwise a
    // missing setting would add a blank entry.
    if (!first.empty() && IsSingleMailAddress(first)) ComboBox2->addItem(QString::fromStdString(first));
    if (ComboBox2->count() > 0) ComboBox2->setCurrentIndex(0);
  }
  // A list with no selection leaves its field untouched.
  if (ComboBox2->currentIndex() >= 0) mailto->setText(ComboBox2->currentText());
  if (ComboBox1->currentIndex() >= 0) mailfrom->setText(ComboBox1->currentText());
  if (ComboBox3->currentIndex() >= 0) MailServer->setText(ComboBox3->currentText());
}

// Saves at most once in the life of the form: closed_ is set on the first call, and later calls
// return at once.
void TSmtpForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  TSettingsSection section(HKEY_CURRENT_USER, kEmailSettingsPath, true);
  QComboBox* lists[3] = {ComboBox2, ComboBox1, ComboBox3};
  for (int32_t k = 0; k < 3; ++k) {
    // The count decides how much is read back. After a list shrinks from five entries to three,
    // values 4 and 5 are not deleted here, but FormCreate stops at 3.
    section.WriteInteger(kLists[k].Count, lists[k]->count());
    for (int32_t i = 0; i < lists[k]->count(); ++i)
      section.WriteString(kLists[k].Item + std::to_string(i + 1), lists[k]->itemText(i).toStdString());
  }
  section.WriteInteger(kLists[1].Selected, ComboBox1->currentIndex());
  section.WriteInteger(kLists[0].Selected, ComboBox2->currentIndex());
  section.WriteInteger(kLists[2].Selected, ComboBox3->currentIndex());
}

void TSmtpForm::closeEvent(QCloseEvent* event) {
  // The conversation with the server runs inside this window's handlers: it closes after it.
  if (sending_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape and the Cancel button both arrive here. Events are still handled during a send, so
// without this test Escape could end the dialog while SendMailMessage is still calling back into
// it.
void TSmtpForm::reject() {
  if (!sending_) QDialog::reject();
}

void TSmtpForm::SpeedButton3Click() {
  TFileRequest request;
  request.Caption = request.DialogTitle = MailTexts().ChooseTitle;
  request.InitialDir = request.DialogInitialDir = BrowserHost().ImageDir();
  request.Filter = FileFilter(TFileFilter::MailSelector);
  request.DialogFilter = FileFilter(TFileFilter::MailDialog);
  request.PictureDialog = true;
  request.DialogMultiSelection = true;
  if (!ChooseFile(request)) return;
  AddAttachments(request.Files);
}

// A path that cannot be examined is still added, with time and size 0. Paths already in the list
// are not filtered out here.
void TSmtpForm::AddAttachments(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    struct stat st {};
    const bool found = stat(path.c_str(), &st) == 0;
    AttachList->AddItem('H', path, FileIconNumber(path), 0, found ? int64_t(st.st_mtime) : 0,
                        found ? int64_t(st.st_size) : 0, 0, 0);
  }
}

void TSmtpForm::SpeedButton4Click() {
  if (AttachList->ItemIndex() < 0 && AttachList->selectedItems().isEmpty()) return;
  int32_t index = 0;
  TspskinItemInfo info;
  std::vector<int32_t> rows;
  while (AttachList->NextSelectedFile(index, info)) rows.push_back(info.Index);
  // Rows are collected first and deleted from the highest down, because each deletion moves the
  // rows behind it up. With rows 1 and 3 selected, removing 1 first would turn row 3 into row 2,
  // and the wrong file would go next.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) AttachList->DeleteItem(*it);
}

// Runs one edit from start to end: the combo box entries become memo lines, the dialog runs, and
// its lines replace the entries. `kind` picks the caption, label and help topic and must match the
// list and field passed with it.
void TSmtpForm::EditList(int32_t kind, QComboBox* list, QLineEdit* field) {
  const TMailTexts& texts = MailTexts();
  TAddressForm form(this);
  const std::string captions[3] = {texts.ToCaption, texts.FromCaption, texts.ServerCaption};
  form.setWindowTitle(QString::fromStdString(captions[kind]));
  form.Label1->setText(QString::fromStdString(kind == 2 ? texts.ServerLabel : texts.AddressLabel));
  form.Balloon1->SetCaption(texts.AddressBalloon);
  form.OkBtn->setText(QString::fromStdString(texts.Ok));
  // Borrows the caption of this window's own Help button, which ReadLanguage may already have
  // translated.
  form.HelpButton->setText(BitBtn4->text());
  form.ListKind = kind;
  std::vector<std::string> entries;
  for (int32_t i = 0; i < list->count(); ++i) entries.push_back(list->itemText(i).toStdString());
  form.SetLines(entries);
  RunAddressForm(form);
  // The memo's lines are taken however the dialog closed.
  list->clear();
  // Blank lines come back as blank entries.
  for (const std::string& line : form.Lines()) list->addItem(QString::fromStdString(line));
  list->setCurrentIndex(-1);
  if (list->count() > 0) {
    // The first line becomes the choice and overwrites the field, whatever was selected before. If
    // the list was emptied, the field keeps its text.
    list->setCurrentIndex(0);
    field->setText(list->currentText());
  }
}

void TSmtpForm::SpeedButton2Click() { EditList(0, ComboBox2, mailto); }
void TSmtpForm::SpeedButton1Click() { EditList(1, ComboBox1, mailfrom); }
void TSmtpForm::SpeedButton5Click() { EditList(2, ComboBox3, MailServer); }

void TSmtpForm::ComboBox2Change() { mailto->setText(ComboBox2->currentText()); }
void TSmtpForm::ComboBox1Change() { mailfrom->setText(ComboBox1->currentText()); }
void TSmtpForm::ComboBox3Change() { MailServer->setText(ComboBox3->currentText()); }

// Checks the input, takes a snapshot of the fields and stays in this function until the
// conversation ends. The recipient is tested three ways because each test misses something: an
// empty text passes IsSingleMailAddress, and "<>" is not empty yet yields an empty address. The
// sender may be left empty.
void TSmtpForm::BitBtn2Click() {
  if (sending_) return;
  const TMailTexts& texts = MailTexts();
  // One recipient and at most one sender, with nothing that could start another header line or
  // name a second address.
  if (FieldText(mailto).empty() || !IsSingleMailAddress(FieldText(mailto)) ||
      !IsSingleMailAddress(FieldText(mailfrom)) || MailAddressOf(FieldText(mailto)).empty()) {
    ShowAlert("", texts.NoRecipient);
    return;
  }
  std::string host;
  int32_t port = 0;
  // Host and port are parsed only to refuse a malformed server early. The message carries the text
  // as typed.
  if (FieldText(MailServer).empty() || !ParseMailServer(FieldText(MailServer), host, port)) {
    ShowAlert("", texts.NoServer);
    return;
  }
  Label1->setText(QString::fromStdString(texts.PleaseWait));
  TMailMessage message;
  message.From = FieldText(mailfrom);
  message.To = FieldText(mailto);
  message.Subject = subject->text().toStdString();
  const std::string body = Messagememo->toPlainText().toStdString();
  // Same splitting as TAddressForm::Lines: blank lines are kept and a closing line break adds
  // none, so "a\n\nb\n" gives "a", "" and "b". An empty body enters the loop once, finds no break
  // and leaves BodyLines empty.
  for (size_t start = 0; start <= body.size();) {
    const size_t end = body.find('\n', start);
    if (end == std::string::npos) {
      if (start < body.size()) message.BodyLines.push_back(body.substr(start));
      break;
    }
    message.BodyLines.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  for (int32_t i = 0; i < AttachList->Count(); ++i) message.Attachments.push_back(AttachList->GetItemPath(i));
  message.Server = FieldText(MailServer);
  ProcessMessagesThrottled(0);
  // From here until the call returns, closing, cancelling, a second send and the timer's "Done"
  // are all held off. The flag has to be set before the call, because its callbacks process events
  // that can reach those handlers.
  sending_ = true;
  for (QPushButton* b : {BitBtn2, BitBtn3}) b->setEnabled(false);
  std::string error;
  // Does not return until the conversation is over. Meanwhile each server line goes to SMTPTrace,
  // and the idle callback keeps the window painting and responding.
  const bool sent = SendMailMessage(
      message, CaFile, [this](const std::string& line) { SMTPTrace(line); }, [] { ProcessMessagesThrottled(50); },
      error);
  sending_ = false;
  for (QPushButton* b : {BitBtn2, BitBtn3}) b->setEnabled(true);
  if (!sent) {
    // An earlier "250 ok" reply may have started the timer; left running, it would show "Done" for
    // a message that failed.
    Timer1->stop();
    Label1->clear();
    ProcessMessagesThrottled(0);
    ShowAlert("Error", error);
  }
}

void TSmtpForm::BitBtn4Click() { ApplicationHelpContext(kHelpContext); }

// Each reply replaces the status text and stops the timer. One containing "250 ok", in exactly
// that case, shows the waiting text instead and starts a fresh ten-second wait, so the timer can
// only fire after the replies pause.
void TSmtpForm::SMTPTrace(const std::string& text) {
  Label1->setText(QString::fromStdString(text));
  Timer1->stop();
  if (text.find("250 ok") != std::string::npos) {
    Label1->setText(QString::fromStdString(MailTexts().PleaseWait));
    Timer1->start();
  }
  ProcessMessagesThrottled(50);
}

void TSmtpForm::AttachListDrawItem(QPainter& painter, int32_t index, const QRect& rect, bool selected) {
  AttachList->DrawFileItem(painter, index, rect, selected);
}

// Works in two ticks, with the label's own text as the state: the first writes "Done", the second
// finds it there, stops the timer and clears the line. A tick during a send is skipped without
// stopping the timer, so it comes round again ten seconds later.
void TSmtpForm::Timer1Timer() {
  // "Done" only once the message has gone.
  if (sending_) return;
  if (Label1->text() != "Done") {
    Label1->setText("Done");
  } else {
    Timer1->stop();
    Label1->clear();
  }
}

}  // namespace brm
