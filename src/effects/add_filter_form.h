// The "New Filter" dialog: asks for the name of a new user filter. The caller reads Edit1's text
// after the modal loop.
#pragma once

#include <QDialog>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;

namespace brm {

class TGlyphButton;
class TUserFilterList;

class TAddFilterForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAddFilterForm(QWidget* owner = nullptr);

  QLabel* Label1;  // "Filter Name:"
  QLineEdit* Edit1;
  QFrame* Panel1;            // the bottom panel with the buttons
  TGlyphButton* BitBtn1;     // OK: the default button
  TGlyphButton* BitBtn2;     // Cancel
  TGlyphButton* helpbutton;  // "&Help": F1 opens the help topic
  static constexpr int32_t kHelpContext = 205;

  // OK is enabled exactly while the name is not empty. A comma typed into the name would end it
  // in the filter file, so it becomes a blank.
  void Edit1Change();
  // mrOk or mrCancel.
  int ShowModal();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The filter page's add button: the "New Filter" dialog owned by `owner`, its name edit showing
// "Filter" and its buttons captioned like the owner's OK, Cancel and Help; after OK with a name,
// the filter is added to the list and shown. True when a filter was added.
bool AddUserFilter(TUserFilterList& list, QWidget* owner, const std::string& okCaption = "OK",
                   const std::string& cancelCaption = "Cancel", const std::string& helpCaption = "&Help");

}  // namespace brm
