/*
 * Runs a small modal name prompt and adds the accepted name to a list of user filters.
 * AddUserFilter builds the dialog on the stack, captions it, runs ShowModal and reads Edit1 before
 * the dialog goes. While it is open, each text change passes through Edit1Change, which cleans the
 * name and switches OK.
 */
#include "effects/add_filter_form.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "effects/user_filters.h"
#include "platform/alerts.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

TAddFilterForm::TAddFilterForm(QWidget* owner) : QDialog(owner) {
  SetUpFixedDialog(this, "New Filter", 315, 131);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  Label1 = FormLabel(this, "Filter Name:", 24, 16, 260, 17);
  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(24, 38, 260, 24);
  Panel1 = new QFrame(this);
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setGeometry(0, 90, 315, 41);
  BitBtn1 = FormButton(this, Panel1, "OK", mrOk, 17, 8);
  BitBtn1->setDefault(true);
  BitBtn2 = FormButton(this, Panel1, "Cancel", mrCancel, 114, 8);
  helpbutton = FormButton(this, Panel1, "&Help", 0, 211, 8);
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  Edit1Change();
}

void TAddFilterForm::Edit1Change() {
  QString text = Edit1->text();
  // setText emits textChanged, so this method runs a second time inside itself, finds no comma and
  // returns. It also moves the cursor to the end; the saved position still fits because one blank
  // replaces one comma.
  if (text.contains(QLatin1Char(','))) {
    const int cursor = Edit1->cursorPosition();
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    Edit1->setText(text);
    Edit1->setCursorPosition(cursor);
  }
  BitBtn1->setEnabled(!text.isEmpty());
}

int TAddFilterForm::ShowModal() {
  const int result = exec();
  // Escape ends a QDialog with 0, which is reported as mrCancel here.
  return result == mrOk ? mrOk : mrCancel;
}

void TAddFilterForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ApplicationHelpContext(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

bool AddUserFilter(TUserFilterList& list, QWidget* owner, const std::string& okCaption,
                   const std::string& cancelCaption, const std::string& helpCaption) {
  TAddFilterForm form(owner);
  // Goes through Edit1Change, which enables OK.
  form.Edit1->setText(QStringLiteral("Filter"));
  form.setWindowTitle(QStringLiteral("New Filter"));
  form.Label1->setText(QStringLiteral("Filter Name:"));
  form.BitBtn1->SetCaption(okCaption);
  form.BitBtn2->SetCaption(cancelCaption);
  form.helpbutton->SetCaption(helpCaption);
  if (form.ShowModal() != mrOk) return false;
  const std::string name = form.Edit1->text().toStdString();
  if (name.empty()) return false;
  list.Add(name);
  return true;
}

}  // namespace brm
