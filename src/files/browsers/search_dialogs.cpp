/*
 * Builds the search dialog and the create-folder dialog in code, with fixed sizes and pixel
 * positions. The buttons close them through done, whose value exec hands back as the result of
 * ShowModal, and the user's input stays in the public edit boxes, where it can be read afterwards.
 * ShowCreateFolderDialog wraps that sequence for the folder dialog: it fills the box, runs the
 * dialog and copies the text out on OK.
 */
#include "files/browsers/search_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "files/browsers/selector_logic.h"
#include "platform/alerts.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/help_routing.h"

namespace brm {

TSearchform::TSearchform(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Search"));
  // With CustomizeWindowHint Qt shows just the decorations named here, so the window asks for a
  // title bar but no close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(424, 210);
  Label1 = new QLabel(QStringLiteral("Search for files named:"), this);
  Label1->setGeometry(16, 16, 200, 16);
  Edit1 = new QLineEdit(QStringLiteral("*.bmp"), this);
  Edit1->setGeometry(16, 34, 392, 22);
  Label2 = new QLabel(QStringLiteral("Look in:"), this);
  Label2->setGeometry(16, 68, 200, 16);
  // The search starts at the root of the one drive.
  Edit2 = new QLineEdit(QStringLiteral("/"), this);
  Edit2->setGeometry(16, 86, 364, 22);
  BrowseButton = new QToolButton(this);
  BrowseButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  BrowseButton->setGeometry(384, 86, 24, 22);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setMaxVisibleItems(8);
  ComboBox1->setGeometry(16, 120, 200, 22);
  BitBtn1 = new QPushButton(QStringLiteral("Search"), this);
  BitBtn1->setDefault(true);
  BitBtn1->setGeometry(130, 170, 87, 25);
  BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
  BitBtn2->setGeometry(222, 170, 87, 25);
  HelpButton = new QPushButton(QStringLiteral("&Help"), this);
  HelpButton->setGeometry(314, 170, 87, 25);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  connect(BrowseButton, &QToolButton::clicked, this, [this] { BrowseButtonClick(); });
  // The activated signal fires when the user picks an item, not when code changes the index, so
  // filling the list does not overwrite the folder in Edit2.
  connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this](int) { ComboBox1Change(); });
}

// Copies the picked entry to the Look in box, turning the two named entries into the user's real
// folder paths; other text goes over as it stands.
void TSearchform::ComboBox1Change() {
  std::string text = ComboBox1->currentText().toStdString();
  if (text == "My Documents")
    text = UserDocumentsFolder();
  else if (text == "My Pictures")
    text = UserPicturesFolder();
  Edit2->setText(QString::fromStdString(text));
}

void TSearchform::BrowseButtonClick() {
  // The string is both the proposal and the answer of SelectFolder; Edit2 is rewritten when the
  // call returns true and keeps its text otherwise.
  std::string folder = Edit2->text().toStdString();
  if (SelectFolder("Select a Directory Folder", folder, false, true, true, false))
    Edit2->setText(QString::fromStdString(folder));
}

void TSearchform::HelpButtonClick() { ApplicationHelpContext(194); }

int TSearchform::ShowModal() { return exec(); }

TDirForm::TDirForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Create Directory Folder"));
  setFixedSize(500, 141);
  Label1 = new QLabel(
      QStringLiteral("In the space provided below, please enter the name of the directory folder that you wish to "
                     "create. If the directories leading up to the specified directory do not exist, they will also "
                     "be created."),
      this);
  Label1->setWordWrap(true);
  Label1->setGeometry(12, 8, 476, 48);
  Label2 = new QLabel(QStringLiteral("Folder to Create:"), this);
  Label2->setGeometry(12, 66, 110, 16);
  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(124, 63, 364, 22);
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setDefault(true);
  OkButton->setGeometry(128, 104, 87, 25);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setGeometry(220, 104, 87, 25);
  HelpButton = new QPushButton(QStringLiteral("&Help"), this);
  HelpButton->setGeometry(312, 104, 87, 25);
  connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(HelpButton, &QPushButton::clicked, this, [] { ApplicationHelpContext(710); });
}

int TDirForm::ShowModal() { return exec(); }

bool ShowCreateFolderDialog(std::string& folder) {
  TDirForm form;
  form.Edit1->setText(QString::fromStdString(folder));
  // A result other than mrOk, which includes Escape with Qt's own rejected value, leaves folder
  // untouched. On OK the text is handed over as typed, even when it is empty.
  if (form.ShowModal() != mrOk) return false;
  folder = form.Edit1->text().toStdString();
  return true;
}

}  // namespace brm
