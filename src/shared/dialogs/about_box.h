// The about box: product name in raised lettering, version, copyright, the maker's address and
// contact details, a notice on upgrades and protection, OK and Help. ShowAboutBox makes it, shows
// it modally and destroys it; as the start-up picture (splash) it waits a moment on closing.
#pragma once

#include <QDialog>
#include <string>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QScrollBar;
class QTimer;

namespace brm {

class TGlyphButton;
class TLabel3D;
class TPictureBox;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QFrame* spSkinPanel1;
  TPictureBox* Image3;
  TLabel3D* Label3D1;  // product name, raised
  TLabel3D* Label3D2;  // edition name, lowered
  QFrame* Bevel1;
  QLabel* Version;
  QLabel* Copyright;
  QLabel *Label4, *Label5, *Label6;
  QLabel* Label1;  // patent notice
  QFrame* BoxPanel;
  TPictureBox* Image1;
  QPlainTextEdit* ContactMemo;
  QLabel* Label3;  // hidden
  QFrame* Panel4;
  QPlainTextEdit* NoticeMemo;
  QScrollBar* slider1;
  QPlainTextEdit* Memo1;         // hidden
  QScrollBar* spSkinScrollBar1;  // hidden
  QFrame* Panel1;
  TGlyphButton* OkButton;
  TGlyphButton* HelpBtn;
  QTimer* Timer1;
  bool Splash = false;

  void FormShow();
  void HelpBtnClick();
  void Timer1Timer();
  // Closing with Splash set shows the hourglass for a 3-second wait first.
  void FormClose();
  int ShowModal() { return exec(); }
  // Every way of closing passes here.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The product's texts shown in the box.
extern const char* const AboutVersionNumber;
extern const char* const AboutReleaseDate;

// Makes the box, fills it (version, address, Splash), shows it modally and destroys it. An
// exception of the program's class on the way is reported with ShowExceptionMessage.
void ShowAboutBox(bool splash);

}  // namespace brm
