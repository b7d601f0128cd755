/*
 * Edits a list of named folders that is kept in the settings as DirCount and the entries Dir0,
 * Dir1 and so on. Each list item holds its whole entry as "name|path"; a delegate splits that text
 * into two columns while drawing, and the edit and delete handlers split it with the same
 * EntryField. TAssociateDialog loads the list when it is built and stores it in OkButtonClick,
 * which every way of dismissing it through reject also reaches. Adding and editing go through
 * EditFavoriteEntry, which runs the smaller TAssociateEditDialog and hands back the two texts.
 */
#include "files/browsers/favorites_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "codecs/language_file.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/selector_dialog.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "platform/user_paths.h"
#include "shared/controls/back_image_panel.h"
#include "shared/controls/header_control.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/help_routing.h"
#include "shared/main_services.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

const char* const kBalloonText =
    "Use this feature to link a user defined NAME to a DIRECTORY path. This link allows quick access to "
    "favorite directories by simply selecting the name from a drop down list.";

// Field n (from 0) of an entry, taken by position between "|".
std::string EntryField(const std::string& entry, int32_t n) {
  // Skips n bars, then takes the text up to the next one. For "Work|/home/work/" and field 1,
  // start becomes 5 and the rest of the entry is returned. With too few bars the field is empty.
  size_t start = 0;
  for (int32_t i = 0; i < n; ++i) {
    const size_t bar = entry.find('|', start);
    if (bar == std::string::npos) return "";
    start = bar + 1;
  }
  const size_t end = entry.find('|', start);
  return entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Draws an entry as two columns split at the first header section.
class TEntryDelegate : public QStyledItemDelegate {
 public:
  TEntryDelegate(TMVHeader* header, QObject* parent) : QStyledItemDelegate(parent), header_(header) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const std::string entry = index.data().toString().toStdString();
    // Read at each paint, so the columns follow the header without the delegate storing a width.
    const int first = header_->sectionSize(0);
    QRect r = option.rect.adjusted(0, 0, 0, 2);
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(r, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The clip keeps a long name out of the directory column. The restore lifts it for the second
    // text, while the pen, set before the save, stays in force.
    painter->save();
    painter->setClipRect(QRect(r.left(), r.top(), first, r.height()));
    painter->drawText(QRect(r.left() + 2, r.top(), first - 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QString::fromStdString(EntryField(entry, 0)));
    painter->restore();
    painter->drawText(QRect(r.left() + first + 2, r.top(), r.width() - first - 2, r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(EntryField(entry, 1)));
    painter->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
    // The divider sits on the last pixel of the first column: at a width of 150 it is drawn at 149
    // and the directory text starts at 152.
    painter->drawLine(r.left() + first - 1, r.top(), r.left() + first - 1, r.bottom());
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Fixes the row height at 20 pixels whatever the font; just the width comes from the base
    // class.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 20);
  }

 private:
  // Borrowed, not owned; it must be valid whenever the list is painted.
  TMVHeader* header_;
};

// Adds the entry in the order of the texts, compared without regard to case, as a sorted list
// box does; an edited entry keeps its place instead.
void AddSorted(QListWidget* list, const QString& text) {
  // Stops at the first item that sorts after the text, so equal texts go behind those already
  // there. The whole entry is compared, so entries of the same name are ordered by path.
  int at = 0;
  while (at < list->count() && list->item(at)->text().compare(text, Qt::CaseInsensitive) <= 0) ++at;
  list->insertItem(at, text);
}

}  // namespace

TAssociateDialog::TAssociateDialog(QWidget* parent) : QDialog(parent) {
  // Leaves out the close button; the dialog ends through Done or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(553, 320);
  LeftPanel = new TEPanel(this);
  LeftPanel->setGeometry(0, 0, 434, 320);
  LeftPanel->SetBackImage(BrowserHost().BackImage());
  RightPanel = new TEPanel(this);
  RightPanel->setGeometry(434, 0, 119, 320);
  RightPanel->SetBackImage(BrowserHost().BackImage());
  auto* frame = new QFrame(LeftPanel);
  frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  frame->setGeometry(14, 16, 393, 181);
  Header = new TMVHeader(frame);
  Header->setGeometry(2, 2, 389, 18);
  {
    const int32_t memo = BrowserHost().MemoColor();
    QPalette p = Header->palette();
    // The colour has red in its low byte, so 0x102030 gives red 48, green 32 and blue 16.
    p.setColor(QPalette::Button, QColor(memo & 0xFF, (memo >> 8) & 0xFF, (memo >> 16) & 0xFF));
    Header->setPalette(p);
  }
  Applist = new QListWidget(frame);
  Applist->setGeometry(2, 20, 389, 159);
  Applist->setItemDelegate(new TEntryDelegate(Header, Applist));
  Image1 = new QLabel(LeftPanel);
  Image1->setGeometry(36, 212, 64, 64);
  Balloon1 = new TBalloon(LeftPanel);
  Balloon1->setGeometry(107, 212, 290, 77);
  auto button = [this](const char* caption, int y) {
    auto* b = new QPushButton(QString::fromLatin1(caption), RightPanel);
    b->setGeometry(11, y, 89, 25);
    // Without this, Qt would let Enter press one of these buttons as the automatic default.
    b->setAutoDefault(false);
    return b;
  };
  AddButton = button("&Add...", 12);
  EditButton = button("&Edit...", 40);
  DeleteButton = button("&Delete", 68);
  OkButton = button("Done", 236);
  HelpButton = button("&Help", 264);
  // Both act on the current item, so they wait for a click on the list to enable them.
  EditButton->setEnabled(false);
  DeleteButton->setEnabled(false);
  connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
  connect(EditButton, &QPushButton::clicked, this, [this] { EditButtonClick(); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  connect(Applist, &QListWidget::itemClicked, this, [this] { ApplistListBoxClick(); });
  connect(Applist, &QListWidget::itemDoubleClicked, this, [this] { ApplistListBoxDblClick(); });
  connect(Header, &QHeaderView::sectionResized, this, [this] { HeaderSized(); });
  // Must come last: it fills the header, balloon, picture and list created above.
  FormCreate();
}

void TAssociateDialog::FormCreate() {
  setWindowTitle(QStringLiteral("Favorite Directories"));
  Header->SetSections({"Name", "Directory"});
  Balloon1->SetCaption(kBalloonText);
  if (const TBitmap32* picture = BrowserHost().SkinPicture(); picture && picture->Width() > 0) {
    // This QImage merely wraps the host's pixels; the copy below gives the label's picture memory
    // of its own. At four bytes a pixel the rows need no padding.
    const QImage image(reinterpret_cast<const uchar*>(picture->Bits()), picture->Width(), picture->Height(),
                       QImage::Format_ARGB32);
    Image1->setPixmap(QPixmap::fromImage(image.copy()));
  }
  Applist->clear();
  TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, false);
  const int32_t count = section.ReadInteger("DirCount", 0);
  // Entries are sorted again on loading, so one that was renamed in place moves to its sorted
  // position the next time the dialog opens.
  for (int32_t n = 0; n < count; ++n)
    AddSorted(Applist, QString::fromStdString(section.ReadString("Dir" + std::to_string(n), "")));
  // Offers the program's folder as a first entry. This also happens after a list was saved empty,
  // since DirCount is then 0 as well.
  if (count == 0) AddSorted(Applist, QString::fromStdString("Brightmere|" + ProgramDir() + "/"));
}

// Called from ShowModal, not from a show event, so a dialog shown in another way keeps the
// header's own widths.
void TAssociateDialog::FormShow() { Header->resizeSection(0, 150); }

std::vector<std::string> TAssociateDialog::Entries() const {
  std::vector<std::string> entries;
  for (int i = 0; i < Applist->count(); ++i) entries.push_back(Applist->item(i)->text().toStdString());
  return entries;
}

// The delegate takes the column width from the header, so a repaint is enough to move the columns.
void TAssociateDialog::HeaderSized() { Applist->viewport()->update(); }

// Also called after a deletion, which can change the current row without a click.
void TAssociateDialog::ApplistListBoxClick() {
  const bool selected = Applist->currentRow() >= 0;
  EditButton->setEnabled(selected);
  DeleteButton->setEnabled(selected);
}

void TAssociateDialog::ApplistListBoxDblClick() { EditButtonClick(); }

void TAssociateDialog::AddButtonClick() {
  std::string name, path;
  // Both texts go in empty, which gives the dialog its "Add" caption; on Cancel the list is
  // untouched.
  if (!EditFavoriteEntry(name, path, 2)) return;
  AddSorted(Applist, QString::fromStdString(name + "|" + path));
}

void TAssociateDialog::EditButtonClick() {
  QListWidgetItem* item = Applist->currentItem();
  if (!item) return;
  const std::string entry = item->text().toStdString();
  // Works on copies, so the item changes only once the edit dialog is confirmed. Its text is then
  // replaced in place, keeping the row and the selection.
  std::string name = EntryField(entry, 0), path = EntryField(entry, 1);
  if (!EditFavoriteEntry(name, path, 2)) return;
  item->setText(QString::fromStdString(name + "|" + path));
}

void TAssociateDialog::DeleteButtonClick() {
  QListWidgetItem* item = Applist->currentItem();
  if (!item) return;
  const std::string name = EntryField(item->text().toStdString(), 0);
  if (!AskYesNo("Remove Directory", name + "\r\rDo you really want to remove this directory association?")) return;
  // takeItem hands the item over to the caller, so it has to be deleted here. The update after it
  // disables Edit and Delete when no row is left.
  delete Applist->takeItem(Applist->row(item));
  ApplistListBoxClick();
}

void TAssociateDialog::OkButtonClick() {
  TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, true);
  // The count decides how many entries are read back. When a list shrinks from 5 entries to 3,
  // this loop writes Dir0 to Dir2, and loading stops there whatever Dir3 and Dir4 hold.
  section.WriteInteger("DirCount", Applist->count());
  for (int n = 0; n < Applist->count(); ++n)
    section.WriteString("Dir" + std::to_string(n), Applist->item(n)->text().toStdString());
  done(mrOk);
}

// Escape saves the list just as Done does; this dialog has no way to discard changes.
// OkButtonClick ends with done, which does not call reject, so there is no recursion.
void TAssociateDialog::reject() { OkButtonClick(); }

void TAssociateDialog::HelpButtonClick() { ApplicationHelpContext(191); }

int TAssociateDialog::ShowModal() {
  FormShow();
  return exec();
}

TAssociateEditDialog::TAssociateEditDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(472, 133);
  NameLabel = new QLabel(QStringLiteral("Directory &Name:"), this);
  NameLabel->setGeometry(12, 19, 98, 16);
  Edit1 = new QLineEdit(this);
  Edit1->setMaxLength(128);
  Edit1->setGeometry(112, 16, 317, 22);
  NameLabel->setBuddy(Edit1);
  PathLabel = new QLabel(QStringLiteral("Directory Path:"), this);
  PathLabel->setGeometry(12, 51, 98, 16);
  AppPath = new QLineEdit(this);
  AppPath->setMaxLength(128);
  AppPath->setGeometry(112, 48, 317, 22);
  TempDirBrowse = new QToolButton(this);
  TempDirBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  TempDirBrowse->setGeometry(433, 48, 23, 23);
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setDefault(true);
  OkButton->setGeometry(99, 88, 87, 25);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setGeometry(191, 88, 87, 25);
  HelpButton = new QPushButton(QStringLiteral("&Help"), this);
  HelpButton->setGeometry(283, 88, 87, 25);
  connect(Edit1, &QLineEdit::textChanged, this, [this] { FileExtChange(); });
  connect(AppPath, &QLineEdit::textChanged, this, [this] { FileExtChange(); });
  connect(TempDirBrowse, &QToolButton::clicked, this, [this] { TempDirBrowseClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  // Sets the first state: both fields are empty, so OK starts disabled.
  FileExtChange();
}

void TAssociateEditDialog::FileExtChange() {
  // Tests for length alone; a single space counts as text, and the path is not checked for
  // existence.
  OkButton->setEnabled(!Edit1->text().isEmpty() && !AppPath->text().isEmpty());
}

void TAssociateEditDialog::TempDirBrowseClick() {
  // Browsing starts at the program's folder, not at the path already typed. Setting the chosen
  // path fires textChanged, which updates the OK button as well.
  std::string folder = ProgramDir();
  if (SelectFolder("Select a directory", folder, false, true, true, true))
    AppPath->setText(QString::fromStdString(folder));
}

void TAssociateEditDialog::HelpButtonClick() { ApplicationHelpContext(202); }

int TAssociateEditDialog::ShowModal() { return exec(); }

void EditFavorites(int32_t mode) {
  (void)mode;
  // The dialog is built inside the try because its constructor already reads the settings; an
  // Exception from there is reported to the user.
  try {
    TAssociateDialog dialog;
    dialog.ShowModal();
  } catch (const Exception& e) {
    ShowExceptionMessage(e);
  }
}

bool EditFavoriteEntry(std::string& name, std::string& path, int32_t mode) {
  (void)mode;
  try {
    TAssociateEditDialog dialog;
    // The fields are filled after the constructor has connected them, so OK becomes enabled when
    // both texts are present.
    dialog.AppPath->setText(QString::fromStdString(path));
    dialog.Edit1->setText(QString::fromStdString(name));
    // An empty name on entry selects the "Add" wording, here and in the language texts below.
    std::string pathLabel = "Directory Path:",
                caption = name.empty() ? "Add Favorite Directory" : "Edit Favorite Directory";
    std::string nameLabel = "Directory &Name:", ok = "OK", cancel = "Cancel", help = "&Help";
    const std::string languageFile = CurrentLanguageFile();
    // Without a language file the English texts set above stay in use.
    if (!languageFile.empty()) {
      TLanguageFile texts;
      texts.LoadFromFile(languageFile);
      pathLabel = texts.Text(989, pathLabel);
      caption = name.empty() ? texts.Text(990, caption) : texts.Text(991, caption);
      nameLabel = texts.Text(992, nameLabel);
      ok = texts.Text(10001, ok);
      cancel = texts.Text(10002, cancel);
      help = texts.Text(10003, help);
    }
    dialog.PathLabel->setText(QString::fromStdString(pathLabel));
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.NameLabel->setText(QString::fromStdString(nameLabel));
    dialog.OkButton->setText(QString::fromStdString(ok));
    dialog.CancelButton->setText(QString::fromStdString(cancel));
    dialog.HelpButton->setText(QString::fromStdString(help));
    // The caller's name and path are replaced only after OK; Cancel leaves both as they were.
    if (dialog.ShowModal() != mrOk) return false;
    name = dialog.Edit1->text().toStdString();
    path = dialog.AppPath->text().toStdString();
    return true;
  } catch (...) {
    // A failure gives the caller the same answer as Cancel, with no message shown.
    return false;
  }
}

}  // namespace brm
